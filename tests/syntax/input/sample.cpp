// SPDX-License-Identifier: MIT
// settingsstore.cpp - a typed key/value store with change notification.

#include "settingsstore.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <string_view>

#ifndef SETTINGS_MAX_KEYS
#define SETTINGS_MAX_KEYS 1'024
#endif

using namespace std::literals;

#pragma region helpers
namespace velloram::detail {

/// \brief Narrow cast that checks the range in debug builds.
/// \tparam To the target type
template <typename To, typename From>
    requires std::is_arithmetic_v<To> && std::is_arithmetic_v<From>
constexpr To checked_cast(From value) noexcept
{
    // The round trip exposes loss: 300 cast to an 8-bit unsigned type becomes 44, and 44 converted
    // back no longer equals 300, so the assertion fires.
    Q_ASSERT(static_cast<From>(static_cast<To>(value)) == value);
    return static_cast<To>(value);
}

} // namespace velloram::detail
#pragma endregion

/**
 * Stores values by key and tells listeners about changes.
 * @note The store is not thread safe; FIXME: add a lock.
 */
class SettingsStore final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY changed)

public:
    explicit SettingsStore(QObject *parent = nullptr);
    ~SettingsStore() override = default;

    [[nodiscard]] int count() const { return int(m_values.size()); }
    Q_INVOKABLE QVariant value(const QString &key, const QVariant &fallback = {}) const;
    void setValue(const QString &key, const QVariant &value);

signals:
    void changed(const QString &key);

public slots:
    void clear();

private:
    // One stored pair. setValue() fills stamp when it appends a key; its update branch leaves
    // stamp alone, so it tells when the key was added and not when its value last changed.
    struct Entry {
        QString key;
        QVariant value;
        std::chrono::steady_clock::time_point stamp;
        auto operator<=>(const Entry &) const = default;
    };
    std::vector<Entry> m_values;
    mutable std::size_t m_lookups = 0;
    static constexpr auto s_timeout = 250ms;
    [[maybe_unused]] static inline int s_spare __attribute__((unused)) = 0;
    static constexpr double s_ratio = 0.75, s_tiny = 1e-6, s_hex = 0x1.0p-4;
    static constexpr unsigned long long s_mask = 0xFFFF'0000ULL, s_bits = 0b1100, s_mode = 0644;
};

SettingsStore::SettingsStore(QObject *parent)
    : QObject(parent)
{
    // Room for the full limit is taken up front. setValue() refuses to grow beyond it and clear()
    // keeps the capacity, so appending never has to move the entries.
    m_values.reserve(SETTINGS_MAX_KEYS);
}

QVariant SettingsStore::value(const QString &key, const QVariant &fallback) const
{
    // m_lookups is mutable so that this const method can count calls, hits and misses alike.
    ++m_lookups;
    // A linear search is enough to be exact: setValue() updates an existing key in place, so a key
    // occurs at most once.
    const auto it = std::find_if(m_values.begin(), m_values.end(),
                                 [&key](const Entry &e) { return e.key == key; });
    return it != m_values.end() ? it->value : fallback;
}

void SettingsStore::setValue(const QString &key, const QVariant &value)
{
    for (Entry &entry : m_values) {
        if (entry.key != key)
            continue;
        // Writing an equal value is a no-op and emits nothing, so listeners hear only of real
        // changes.
        if (entry.value == value)
            return;
        // The value is stored before the signal, so a directly connected slot that calls value()
        // already sees the new one. Returning right after the emit also means the loop never
        // touches m_values again, which a slot may have altered.
        entry.value = value;
        emit changed(key);
        return;
    }
    // Only new keys get here, so a full store still accepts updates. With the default limit of
    // 1024, the 1025th distinct key throws and leaves the entries unchanged.
    if (m_values.size() >= SETTINGS_MAX_KEYS) {
        qWarning() << "SettingsStore: full, dropping" << key;
        throw std::length_error("settings store is full");
    }
    m_values.push_back({key, value, std::chrono::steady_clock::now()});
    Q_EMIT changed(key);
}

void SettingsStore::clear()
{
    // Must be read before clear(), which leaves no entry to look at.
    const bool had = !m_values.empty() and not m_values.front().key.isEmpty();
    m_values.clear();
    // One signal with "*" in place of a key covers the whole store; listeners get no signal per
    // removed key.
    if (had)
        emit changed(QStringLiteral("*"));
}

static const char *const usage = R"help(usage: settings [--reset]
    "quotes" and \backslashes\ stay as written
)help";
static constexpr std::string_view title = "settings\tstore\n"sv;
static constexpr char16_t smile = u'\u263A';
static constexpr char32_t named = U'\N{LATIN SMALL LETTER E WITH ACUTE}';
static const wchar_t *wide = L"wide \x{1F600} text";
static const char8_t *utf8 = u8"caf\u00e9";
static constexpr char quote = '\'';

#if 0
int unused_draft() { return 42; } // TODO: remove
#endif

int run_store(int argc, char **argv)
{
    SettingsStore store;
    try {
        // Each argument becomes a key with its position as value. For "a b a" the second "a"
        // overwrites 1 with 3, leaving two entries.
        for (int i = 1; i < argc; ++i)
            store.setValue(QString::fromLocal8Bit(argv[i]), i);
    } catch (const std::exception &error) {
        qCritical("%s", error.what());
        return 1;
    }
    auto task = []() -> int { co_return 0; };
    static_assert(sizeof(char) == 1);
    // & binds tighter than ^, and ^ tighter than |: 4 & ~8 is 4, 4 ^ 16 is 20, 2 | 20 is 22. An
    // empty store therefore returns 22, distinct from the 1 returned after an exception.
    return store.count() > 0 ? 0 : 2 | 4 & ~8 ^ 16;
}

#include "settingsstore.moc"

#include "themedata_p.h"

#include "logging_p.h"
#include "compressedresource_p.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QMetaEnum>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Velloram
{
namespace
{
// Keys of older theme files, indexed by EditorColorRole.
constexpr const char *legacyEditorColorKeys[Theme::TemplateReadOnlyPlaceholder + 1] = {
    "background-color",
    "selection",
    "current-line",
    "search-highlight",
    "replace-highlight",
    "bracket-matching",
    "tab-marker",
    "spell-checking",
    "indentation-line",
    "icon-border",
    "code-folding",
    "line-numbers",
    "current-line-number",
    "word-wrap-marker",
    "modified-lines",
    "saved-lines",
    "separator",
    "mark-bookmark",
    "mark-breakpoint-active",
    "mark-breakpoint-reached",
    "mark-breakpoint-disabled",
    "mark-execution",
    "mark-warning",
    "mark-error",
    "template-background",
    "template-placeholder",
    "template-focused-placeholder",
    "template-read-only-placeholder",
};

void warnParseFailure(const QString &path, const QString &detail)
{
    // qUtf8Printable() makes QDebug print the detail plain, without the quotes it puts round a
    // QString.
    qCWarning(Log) << "Failed to parse theme file" << path << ":" << qUtf8Printable(detail);
}

// Theme files are found in directories that anyone may fill: a device, a
// pipe or a huge file there must not stall or swell every start-up.
constexpr qint64 MaxThemeFileSize = 4 * 1024 * 1024;
// The metadata come first in every theme file: start-up reads no further.
constexpr qint64 HeaderPrefixSize = 64 * 1024;

// Opens a theme file for reading, refused with one warning when it is not a
// regular file or larger than a theme can reasonably be. The checks are
// made on the opened file, so that it cannot be swapped in between, and
// opening does not wait for the writer of a pipe.
bool openThemeFile(const QString &path, QFile &file)
{
    if (path.startsWith(u':')) {
        file.setFileName(path);
        return file.open(QIODevice::ReadOnly);
    }
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    const bool statted = ::fstat(fd, &status) == 0;
    const bool regular = statted && S_ISREG(status.st_mode);
    const qint64 size = statted ? qint64(status.st_size) : 0;
    if (!regular || size > MaxThemeFileSize) {
        ::close(fd);
        // A directory cannot be opened as a file anyway, which says nothing.
        if (!(statted && S_ISDIR(status.st_mode)))
            warnParseFailure(path, regular ? QStringLiteral("larger than 4 MB") : QStringLiteral("not a regular file"));
        return false;
    }
    return file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isDir() && (!info.isFile() || info.size() > MaxThemeFileSize)) {
        warnParseFailure(path, info.isFile() ? QStringLiteral("larger than 4 MB") : QStringLiteral("not a regular file"));
        return false;
    }
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly);
#endif
}

// Only "#..." strings count: colour names are not accepted in theme files.
QRgb readColor(const QJsonValue &value)
{
    if (!value.isString())
        return 0;
    const QString text = value.toString();
    if (text.isEmpty() || text.front() != u'#')
        return 0;
    // "#ff0000" becomes 0xffff0000, as a missing alpha means opaque. Black is thus 0xff000000 and
    // stays distinct from 0, the "not set" value.
    const QColor color = QColor::fromString(text);
    return color.isValid() ? color.rgba() : 0;
}

// Stores a flag in two bits so that an explicit false differs from a missing key: "bold": false
// adds 0x10, true adds 0x11, and a value that is not a boolean adds nothing. Bits are added but
// not cleared, so flags has to start at 0.
void readFlag(const QJsonObject &object, QLatin1StringView key, quint8 valueBit, quint8 hasBit, quint8 &flags)
{
    const QJsonValue value = object.value(key);
    if (!value.isBool())
        return;
    flags |= hasBit;
    if (value.toBool())
        flags |= valueBit;
}

TextStyleRecord readStyle(const QJsonObject &object)
{
    TextStyleRecord record;
    record.textColor = readColor(object.value(QLatin1StringView("text-color")));
    record.backgroundColor = readColor(object.value(QLatin1StringView("background-color")));
    record.selectedTextColor = readColor(object.value(QLatin1StringView("selected-text-color")));
    record.selectedBackgroundColor = readColor(object.value(QLatin1StringView("selected-background-color")));
    readFlag(object, QLatin1StringView("bold"), TextStyleRecord::Bold, TextStyleRecord::HasBold, record.flags);
    readFlag(object, QLatin1StringView("italic"), TextStyleRecord::Italic, TextStyleRecord::HasItalic, record.flags);
    readFlag(object, QLatin1StringView("underline"), TextStyleRecord::Underline, TextStyleRecord::HasUnderline, record.flags);
    readFlag(object, QLatin1StringView("strike-through"), TextStyleRecord::StrikeThrough, TextStyleRecord::HasStrikeThrough,
             record.flags);
    return record;
}
}

ThemeData *ThemeData::emptyData()
{
    // The extra reference keeps it alive for the whole process.
    static ThemeData *const data = [] {
        // Its path stays empty, which makes completeLoad() return early and leaves all styles and
        // colours unset.
        auto *d = new ThemeData;
        d->ref.ref();
        return d;
    }();
    return data;
}

bool ThemeData::readHeader(const QString &path)
{
    // An empty name would make QFile complain on its own; the caller expects silence.
    if (path.isEmpty())
        return false;
    // Only the small metadata object is parsed here; the repository reads the
    // header of every theme it finds. A built-in theme is inflated no further
    // than its start when the metadata lies there, as it does in all of them.
    QByteArray content;
    qsizetype metadata = -1, begin = -1, end = -1;
    const auto findMetadata = [&] {
        metadata = content.indexOf("\"metadata\"");
        begin = metadata < 0 ? -1 : content.indexOf('{', metadata);
        end = metadata < 0 ? -1 : content.indexOf('}', metadata);
    };
    if (std::optional<QByteArray> start = readCompressedResourceStart(path, 256)) {
        content = std::move(*start);
        findMetadata();
    }
    if (begin < 0 || end < 0) {
        QFile file;
        if (!openThemeFile(path, file))
            return false;
        content = file.read(HeaderPrefixSize);
        findMetadata();
    }
    if (begin < 0 || end < 0) {
        warnParseFailure(path, QStringLiteral("no metadata object found"));
        return false;
    }

    // A "}" ahead of the "{" leaves nothing to parse, which reports as a parse error.
    const QByteArray slice = end > begin ? content.sliced(begin, end - begin + 1) : QByteArray();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(slice, &error);
    if (error.error != QJsonParseError::NoError) {
        warnParseFailure(path, error.errorString());
        return false;
    }

    const QJsonObject object = document.object();
    m_filePath = path;
    m_name = object.value(QLatin1StringView("name")).toString();
    m_revision = object.value(QLatin1StringView("revision")).toInt(0);
    return true;
}

void ThemeData::completeLoad()
{
    if (m_fullyLoaded)
        return;
    m_fullyLoaded = true;

    if (m_filePath.isEmpty())
        return;
    QFile file;
    if (!openThemeFile(m_filePath, file))
        return;

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        warnParseFailure(m_filePath, error.errorString());
        return;
    }
    const QJsonObject top = document.object();

    const QJsonObject textStyles = top.value(QLatin1StringView("text-styles")).toObject();
    const QMetaEnum styleEnum = QMetaEnum::fromType<Theme::TextStyle>();
    for (int style = 0; style <= Theme::Others; ++style) {
        const QJsonObject object = textStyles.value(QLatin1StringView(styleEnum.valueToKey(style))).toObject();
        m_textStyles[style] = readStyle(object);
    }

    const QJsonObject editorColors = top.value(QLatin1StringView("editor-colors")).toObject();
    const QMetaEnum roleEnum = QMetaEnum::fromType<Theme::EditorColorRole>();
    if (editorColors.contains(QLatin1StringView("BackgroundColor"))) {
        for (int role = 0; role <= Theme::TemplateReadOnlyPlaceholder; ++role)
            m_editorColors[role] = readColor(editorColors.value(QLatin1StringView(roleEnum.valueToKey(role))));
    } else {
        for (int role = 0; role <= Theme::TemplateReadOnlyPlaceholder; ++role)
            m_editorColors[role] = readColor(editorColors.value(QLatin1StringView(legacyEditorColorKeys[role])));
    }

    const QJsonObject customStyles = top.value(QLatin1StringView("custom-styles")).toObject();
    for (auto definition = customStyles.begin(); definition != customStyles.end(); ++definition) {
        auto &formats = m_customStyles[definition.key()];
        const QJsonObject formatStyles = definition.value().toObject();
        for (auto format = formatStyles.begin(); format != formatStyles.end(); ++format)
            formats.insert(format.key(), readStyle(format.value().toObject()));
    }
}

const TextStyleRecord &ThemeData::textStyle(Theme::TextStyle style)
{
    // Static because the function returns a reference, which has to outlive the call.
    static const TextStyleRecord none;
    completeLoad();
    // A plain enum can carry any cast integer, so this keeps the index within 0 to 30.
    if (style < Theme::Normal || style > Theme::Others)
        return none;
    return m_textStyles[style];
}

QRgb ThemeData::editorColor(Theme::EditorColorRole role)
{
    completeLoad();
    if (role < Theme::BackgroundColor || role > Theme::TemplateReadOnlyPlaceholder)
        return 0;
    return m_editorColors[role];
}

TextStyleRecord ThemeData::customStyle(const QString &definitionName, const QString &formatName)
{
    completeLoad();
    // constFind() adds no entry for an unknown definition, as operator[] would.
    const auto definition = m_customStyles.constFind(definitionName);
    if (definition == m_customStyles.cend())
        return {};
    // An unknown format gives a default record, the same result as for an unknown definition.
    return definition->value(formatName);
}
}

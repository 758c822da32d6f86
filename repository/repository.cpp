/*
 * Collects syntax definitions and themes from data directories, built-in resources and custom
 * paths, keeps one per name, and serves lookups from the resulting tables. Loading reads headers
 * or an index entry for each definition, admits the highest version, sorts the survivors and only
 * then builds the table of lower-case names. Themes go straight into a list held in name order,
 * which the binary searches rely on. A reload empties all these tables and runs the same loading
 * again, while weak references keep track of definitions that callers still hold, so that
 * destruction can detach them from the repository.
 */
#include "repository.h"
#include "repository_p.h"

#include "definitiondata_p.h"
#include "themedata_p.h"
#include "wildcardmatcher.h"

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QStandardPaths>

#include <algorithm>
#include <climits>

// Registration routine of the built-in themes bundle; run again by every
// repository so the data is there even when static initialisers were skipped.
extern int qInitResources_velloram_themes();
extern int qInitResources_velloram_syntax();

namespace Velloram
{
namespace
{
// Returns only directories that exist, the user's own ahead of the system-wide ones. As the first
// one read stays at equal versions, the user's copy wins a tie.
QStringList dataDirectories(const QString &subdirectory)
{
    return QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, subdirectory, QStandardPaths::LocateDirectory);
}

// Theme names sort by UTF-16 code units, as QString's operator< does.
QList<Theme>::const_iterator lowerBoundByName(const QList<Theme> &themes, const QString &name)
{
    // Needs a list already sorted by this same comparison. The result is the first theme whose
    // name is not less than the wanted one, so callers must still check for the end and for
    // equality.
    return std::lower_bound(themes.cbegin(), themes.cend(), name, [](const Theme &theme, const QString &n) {
        return ThemeData::get(theme)->name() < n;
    });
}

// One matching pattern is enough; a definition without extensions never matches.
bool matchesFileName(const DefinitionData *data, QStringView fileName)
{
    return std::any_of(data->extensions.cbegin(), data->extensions.cend(), [fileName](const QString &pattern) {
        return WildcardMatcher::exactMatch(fileName, pattern);
    });
}

bool byPriorityDescending(const Definition &left, const Definition &right)
{
    return DefinitionData::get(left)->priority > DefinitionData::get(right)->priority;
}
}

RepositoryPrivate *RepositoryPrivate::get(const Repository *repository)
{
    return repository->d.get();
}

// Fills tables that must be empty beforehand, as the constructor and reload() ensure. The order of
// the sources decides ties: a file in a data directory beats a built-in definition of the same
// version, while one in a custom path, read last, needs a strictly higher version to replace
// either.
void RepositoryPrivate::loadEverything()
{
    // The default-constructed definition goes through the same admission as the rest, so a file
    // bearing its name replaces it only with a higher version.
    admitDefinition(Definition());

    const QStringList syntaxDirectories = dataDirectories(QStringLiteral("vellodata/syntax"));
    for (const QString &directory : syntaxDirectories)
        scanSyntaxDirectory(directory);
    // The built-in set is known through its index alone; its XML files are never scanned.
    readSyntaxIndex(QStringLiteral(":/vellodata/syntax"));
    scanSyntaxDirectory(QStringLiteral(":/vellodata/syntax-addons"));
    for (const QString &path : std::as_const(m_customSearchPaths))
        scanSyntaxDirectory(path + QStringLiteral("/syntax"));

    // Must come before the loop below, which walks the sorted list and would otherwise enter no
    // names at all.
    sortDefinitions();

    // Later definitions take shared keys, alternative names included.
    for (const Definition &definition : std::as_const(m_sortedDefinitions)) {
        const DefinitionData *data = DefinitionData::get(definition);
        // Names that differ only in case are separate entries in m_definitionsByName but meet in
        // one key here, where the one sorted later wins.
        m_definitionsByLowerName.insert(data->name.toLower(), definition);
        for (const QString &alternativeName : data->alternativeNames)
            m_definitionsByLowerName.insert(alternativeName.toLower(), definition);
    }

    const QStringList themeDirectories = dataDirectories(QStringLiteral("vellodata/themes"));
    for (const QString &directory : themeDirectories)
        scanThemeDirectory(directory);
    scanThemeDirectory(QStringLiteral(":/vellodata/themes"));
    scanThemeDirectory(QStringLiteral(":/vellodata/themes-addons"));
    for (const QString &path : std::as_const(m_customSearchPaths))
        scanThemeDirectory(path + QStringLiteral("/themes"));
}

void RepositoryPrivate::sortDefinitions()
{
    // By section, then by name, both without regard to case. The few sections
    // are ranked first, so that each comparison of definitions compares two
    // numbers and, within a section, two names; and handles are moved only
    // once, not at every swap.
    struct Key {
        int section;
        QString sectionName;
        QString name;
        // Points into m_definitionsByName, which must not change until the handles have been
        // copied into the sorted list.
        const Definition *definition;
    };
    std::vector<Key> keys;
    keys.reserve(m_definitionsByName.size());
    QStringList sections;
    for (const Definition &definition : std::as_const(m_definitionsByName)) {
        keys.push_back({0, definition.translatedSection(), definition.translatedName(), &definition});
        if (!sections.contains(keys.back().sectionName))
            sections.push_back(keys.back().sectionName);
    }
    std::sort(sections.begin(), sections.end(), [](const QString &left, const QString &right) {
        return left.compare(right, Qt::CaseInsensitive) < 0;
    });
    // Sections equal but for case share a rank.
    QHash<QString, int> rankOf;
    // Sorting has put equal sections side by side, so comparing neighbours is enough: "Markup",
    // "Scripts", "scripts" get the ranks 0, 1 and 1.
    int rank = 0;
    for (qsizetype i = 0; i < sections.size(); ++i) {
        if (i > 0 && sections[i - 1].compare(sections[i], Qt::CaseInsensitive) != 0)
            ++rank;
        rankOf.insert(sections[i], rank);
    }
    for (Key &key : keys)
        key.section = rankOf.value(key.sectionName);
    std::sort(keys.begin(), keys.end(), [](const Key &left, const Key &right) {
        if (left.section != right.section)
            return left.section < right.section;
        return left.name.compare(right.name, Qt::CaseInsensitive) < 0;
    });
    m_sortedDefinitions.clear();
    m_sortedDefinitions.reserve(qsizetype(keys.size()));
    for (const Key &key : keys)
        m_sortedDefinitions.push_back(*key.definition);
}

// Looks at the directory itself, not at its subdirectories, and reads only each file's header. A
// file whose header cannot be read is left out.
void RepositoryPrivate::scanSyntaxDirectory(const QString &directory)
{
    QDirIterator it(directory, QStringList{QStringLiteral("*.xml")}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        // Shared ownership is needed from the start: reload() later calls weak_from_this(), which
        // yields an empty pointer for an object no shared_ptr owns.
        auto data = std::make_shared<DefinitionData>();
        data->registry = this;
        if (data->readDefinitionHeader(path))
            admitDefinition(data->toDefinition());
    }
}

// Enters definitions from the index without opening their XML files. False means the index could
// not be opened, in which case nothing was admitted.
bool RepositoryPrivate::readSyntaxIndex(const QString &directory)
{
    QFile file(directory + QStringLiteral("/index.marlsyntax"));
    if (!file.open(QFile::ReadOnly))
        return false;

    for (const std::shared_ptr<DefinitionData> &data : DefinitionData::readIndex(file.readAll(), directory)) {
        data->registry = this;
        admitDefinition(data->toDefinition());
    }
    return true;
}

// Keeps one definition per exact name. With version 3 stored, another 3 is dropped and a 4 takes
// its place.
void RepositoryPrivate::admitDefinition(const Definition &definition)
{
    const DefinitionData *data = DefinitionData::get(definition);
    const auto it = m_definitionsByName.constFind(data->name);
    // At equal versions the first one read stays.
    if (it != m_definitionsByName.constEnd() && DefinitionData::get(*it)->version >= data->version)
        return;
    m_definitionsByName.insert(data->name, definition);
}

void RepositoryPrivate::scanThemeDirectory(const QString &directory)
{
    QDirIterator it(directory, QStringList{QStringLiteral("*.theme")}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        const Theme theme = ThemeData::toTheme(new ThemeData);
        if (ThemeData::get(theme)->readHeader(path))
            admitTheme(theme);
    }
}

// Inserts at the position the binary search gives, which keeps the list sorted without a later
// pass: "B" arriving in a list of "A" and "C" goes in at index 1.
void RepositoryPrivate::admitTheme(const Theme &theme)
{
    const ThemeData *data = ThemeData::get(theme);
    const auto it = lowerBoundByName(m_themeList, data->name());
    // Taken as a number before the list is modified, since inserting or writing through the list
    // can detach it and invalidate the iterator.
    const qsizetype index = it - m_themeList.cbegin();
    if (it == m_themeList.cend() || ThemeData::get(*it)->name() != data->name()) {
        m_themeList.insert(index, theme);
        return;
    }
    // At equal revisions the first one read stays.
    if (ThemeData::get(*it)->revision() < data->revision())
        m_themeList[index] = theme;
}

Definition RepositoryPrivate::definitionForName(const QString &name) const
{
    return q->definitionForName(name);
}

QList<Definition> RepositoryPrivate::definitions() const
{
    return q->definitions();
}

// Gives the same number for the same pair until the next reload. The definition's name is part of
// the key, so regions of the same name in two definitions get different numbers.
quint16 RepositoryPrivate::regionIdFor(const QString &definitionName, const QString &regionName)
{
    const QPair<QString, QString> key(definitionName, regionName);
    const auto it = m_foldingRegionIds.constFind(key);
    if (it != m_foldingRegionIds.constEnd())
        return *it;
    const int id = ++m_foldingRegionCounter;
    m_foldingRegionIds.insert(key, id);
    return id;
}

Repository::Repository()
    : QObject(nullptr)
    , d(std::make_unique<RepositoryPrivate>())
{
    // Set before loading, because definitionForName() and definitions() of the private object
    // forward through this pointer.
    d->q = this;
    // Both bundles have to be registered before loadEverything() looks into the ":/vellodata"
    // paths.
    qInitResources_velloram_themes();
    qInitResources_velloram_syntax();
    d->loadEverything();
}

Repository::~Repository()
{
    // Handles held elsewhere outlive us; they must not keep a dangling pointer.
    for (const Definition &definition : std::as_const(d->m_sortedDefinitions))
        DefinitionData::get(definition)->registry = nullptr;
    // Definitions dropped by earlier reloads are no longer in the sorted list but may still be
    // held; lock() gives null for those already gone.
    for (const auto &retired : d->m_retiredDefinitions) {
        if (const auto data = retired.lock())
            data->registry = nullptr;
    }
}

// Lowers the name just as loading did for the keys; an unknown name yields a default-constructed
// Definition.
Definition Repository::definitionForName(const QString &defName) const
{
    return d->m_definitionsByLowerName.value(defName.toLower());
}

Definition Repository::definitionForFileName(const QString &fileName) const
{
    const QString name = QFileInfo(fileName).fileName();
    Definition best;
    int bestPriority = INT_MIN;
    for (const Definition &definition : std::as_const(d->m_definitionsByName)) {
        const DefinitionData *data = DefinitionData::get(definition);
        // The cheap priority test comes first, so patterns are tried only for a definition that
        // could win. Being strict, it keeps the first one met on a tie: matches of priority 5, 8
        // and 8 give the first 8.
        if (data->priority > bestPriority && matchesFileName(data, name)) {
            best = definition;
            bestPriority = data->priority;
        }
    }
    return best;
}

QList<Definition> Repository::definitionsForFileName(const QString &fileName) const
{
    const QString name = QFileInfo(fileName).fileName();
    QList<Definition> result;
    for (const Definition &definition : std::as_const(d->m_definitionsByName)) {
        if (matchesFileName(DefinitionData::get(definition), name))
            result.push_back(definition);
    }
    // The stable sort leaves equal priorities in the order visited, so for priorities above
    // INT_MIN the first entry is the one definitionForFileName() returns.
    std::stable_sort(result.begin(), result.end(), byPriorityDescending);
    return result;
}

Definition Repository::definitionForMimeType(const QString &mimeType) const
{
    Definition best;
    int bestPriority = INT_MIN;
    for (const Definition &definition : std::as_const(d->m_definitionsByName)) {
        const DefinitionData *data = DefinitionData::get(definition);
        if (data->priority > bestPriority && data->mimetypes.contains(mimeType)) {
            best = definition;
            bestPriority = data->priority;
        }
    }
    return best;
}

QList<Definition> Repository::definitionsForMimeType(const QString &mimeType) const
{
    QList<Definition> result;
    for (const Definition &definition : std::as_const(d->m_definitionsByName)) {
        if (DefinitionData::get(definition)->mimetypes.contains(mimeType))
            result.push_back(definition);
    }
    std::stable_sort(result.begin(), result.end(), byPriorityDescending);
    return result;
}

QList<Definition> Repository::definitions() const
{
    return d->m_sortedDefinitions;
}

QList<Theme> Repository::themes() const
{
    return d->m_themeList;
}

Theme Repository::theme(const QString &themeName) const
{
    const auto it = lowerBoundByName(d->m_themeList, themeName);
    // The search may stop at the next greater name, so equality has to be checked too.
    if (it != d->m_themeList.cend() && ThemeData::get(*it)->name() == themeName)
        return *it;
    return Theme();
}

// Looks the theme up by name, so a higher revision found elsewhere is what callers get, and an
// invalid Theme if none of that name was loaded.
Theme Repository::defaultTheme(DefaultTheme t) const
{
    return theme(t == DarkTheme ? QStringLiteral("Solvene Dark") : QStringLiteral("Solvene Light"));
}

Theme Repository::themeForPalette(const QPalette &palette) const
{
    const QColor baseColor = palette.color(QPalette::Base);
    // rgb() gives an opaque value whatever the palette colour's alpha, and the comparison below
    // covers alpha as well.
    const QRgb base = baseColor.rgb();
    const QRgb highlight = palette.color(QPalette::Highlight).rgb();

    const Theme *firstWithBase = nullptr;
    for (const Theme &theme : std::as_const(d->m_themeList)) {
        if (theme.editorColor(Theme::BackgroundColor) != base)
            continue;
        if (theme.editorColor(Theme::TextSelection) == highlight)
            return theme;
        if (!firstWithBase)
            firstWithBase = &theme;
    }
    if (firstWithBase)
        return *firstWithBase;
    // Lightness runs from 0 to 255: a base colour of 127 selects the dark theme, 128 the light
    // one.
    return defaultTheme(baseColor.lightness() < 128 ? DarkTheme : LightTheme);
}

void Repository::reload()
{
    Q_EMIT aboutToReload();

    // Has to run while the list still holds the definitions. Each is cleared, which reaches every
    // handle sharing it, and remembered weakly, so the destructor can find it without keeping it
    // alive.
    for (const Definition &definition : std::as_const(d->m_sortedDefinitions)) {
        DefinitionData *data = DefinitionData::get(definition);
        data->clear();
        d->m_retiredDefinitions.push_back(data->weak_from_this());
    }

    d->m_definitionsByName.clear();
    d->m_sortedDefinitions.clear();
    d->m_definitionsByLowerName.clear();
    d->m_themeList.clear();
    // Numbering restarts with the emptied table, so region ids obtained before a reload must not
    // be compared with those given out after it.
    d->m_foldingRegionCounter = 0;
    d->m_foldingRegionIds.clear();
    d->m_formatIdCounter = 0;

    // Only what callers still hold is worth remembering.
    std::erase_if(d->m_retiredDefinitions, [](const std::weak_ptr<DefinitionData> &retired) {
        // Works only after the tables have been cleared: until then the repository's own handles
        // would keep every definition from expiring.
        return retired.expired();
    });

    d->loadEverything();

    Q_EMIT reloaded();
}

// Every call reads all sources again and invalidates handles held elsewhere. Adding a path twice
// scans it twice, but equal versions and revisions replace nothing.
void Repository::addCustomSearchPath(const QString &path)
{
    d->m_customSearchPaths.append(path);
    reload();
}

QStringList Repository::customSearchPaths() const
{
    return d->m_customSearchPaths;
}
}

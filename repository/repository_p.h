/*
 * Holds the state behind a Repository: definitions under two name indexes and in a list, themes,
 * folding region ids and the format id counter. It implements DefinitionRegistry, so code that
 * knows only that interface can look up definitions, draw ids and share one pattern cache.
 */
#pragma once

#include "compiledpatterncache_p.h"
#include "definition.h"
#include "definitionregistry_p.h"
#include "theme.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Velloram
{
class DefinitionData;
class Repository;

class RepositoryPrivate final : public DefinitionRegistry
{
public:
    static RepositoryPrivate *get(const Repository *repository);

    Definition definitionForName(const QString &name) const override;
    QList<Definition> definitions() const override;
    // The counter starts at 0 and is raised before it is returned, so the ids run 1, 2, 3 and this
    // method does not hand out 0.
    int allocateFormatId() override { return ++m_formatIdCounter; }
    quint16 regionIdFor(const QString &definitionName, const QString &regionName) override;
    CompiledPatternCache &patternCache() override { return m_patternCache; }

    void loadEverything();
    void sortDefinitions();
    void scanSyntaxDirectory(const QString &directory);
    bool readSyntaxIndex(const QString &directory);
    void admitDefinition(const Definition &definition);
    void scanThemeDirectory(const QString &directory);
    void admitTheme(const Theme &theme);


    Repository *q = nullptr;
    QStringList m_customSearchPaths;
    QMap<QString, Definition> m_definitionsByName;
    QHash<QString, Definition> m_definitionsByLowerName;
    QList<Definition> m_sortedDefinitions;
    QList<Theme> m_themeList;
    // The key is a pair of strings, so a region name used by two definitions gets an entry for
    // each.
    QHash<QPair<QString, QString>, int> m_foldingRegionIds;
    int m_foldingRegionCounter = 0;
    int m_formatIdCounter = 0;
    CompiledPatternCache m_patternCache;
    // Definitions cleared by a reload but still held by callers: they keep
    // naming this repository, so its destructor must reach them too.
    std::vector<std::weak_ptr<DefinitionData>> m_retiredDefinitions;
};
}

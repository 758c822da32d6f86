#pragma once

#include "context_p.h"
#include "contextdata_p.h"
#include "definition.h"
#include "delimiterset_p.h"
#include "keywordlist_p.h"
#include "state.h"

#include <QCborMap>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <vector>

namespace Velloram
{
class XmlReader;

class DefinitionRegistry;

// Engine version that definition files are checked against.
constexpr int EngineVersionMajor = 6;
constexpr int EngineVersionMinor = 3;

// Everything known about one syntax definition, filled in stages: metadata,
// keyword lists, then the full contents on first use.
class DefinitionData final : public std::enable_shared_from_this<DefinitionData>, public ContextLoader
{
public:
    DefinitionData();
    ~DefinitionData();
    Q_DISABLE_COPY(DefinitionData)

    // Contexts are resolved when first entered, switches into other
    // definitions when first taken.
    void prepareContext(Context &context) override;
    Context *lookUpSwitchTarget(const PendingSwitch &pending) override;

    static DefinitionData *get(const Definition &def) { return def.d.get(); }
    // A handle sharing this data.
    Definition toDefinition();

    enum class OnlyKeywords : bool { No = false, Yes = true };
    // A full load creates the contexts and rules; other definitions are
    // loaded as highlighting reaches them.
    bool load(OnlyKeywords onlyKeywords = OnlyKeywords::No);
    // Loads and resolves this definition and everything it reaches.
    void resolveEverything();
    bool isLoaded() const { return !contexts.empty(); }
    void clear();

    // Metadata from the file's language element.
    // One warning when reading a user's file stopped at an error, or when its
    // bytes are not UTF-8: whatever came before is used as read.
    static void reportUnreadable(const QString &fileName, const XmlReader &reader, QByteArrayView bytes);
    static bool reportNotUtf8(const QString &fileName, QByteArrayView bytes);
    bool readDefinitionHeader(const QString &fileName);
    // Metadata from an index entry.
    bool readDefinitionHeader(const QString &fileName, const QCborMap &map);
    // The definitions an index lists for the directory holding it, in its order.
    static std::vector<std::shared_ptr<DefinitionData>> readIndex(const QByteArray &index, const QString &directory);

    bool readLanguageElement(XmlReader &reader);
    bool acceptEngineVersion(QStringView marlversion);
    void readHighlightingSection(XmlReader &reader, OnlyKeywords onlyKeywords);
    void readContextsSection(XmlReader &reader);
    void readItemDatas(XmlReader &reader);
    void readGeneralSection(XmlReader &reader);
    void mergeAllKeywordIncludes();
    // Looks up the lists that includes of this definition's lists name.
    KeywordListFinder keywordListFinder();
    // Whether including, one of this definition's lists, took the words of
    // list other of otherDefinition through an include.
    bool keywordListIncludes(const KeywordList &including, const KeywordList &other, const DefinitionData &otherDefinition) const;

    Context *initialContext() { return &contexts.front(); }
    Context *contextByName(QStringView contextName);
    Format formatByName(QStringView formatName) const;
    KeywordList *keywordList(QStringView listName);
    quint16 regionIdFor(const QString &regionName);
    void addDirectInclude(DefinitionData *definition);

    quint64 id = 0;
    // The repository holding the definition; null once it is gone.
    DefinitionRegistry *registry = nullptr;

    // Never inserted into once rules exist: keyword rules point at the lists.
    // A map, not a hash: a hash sets aside room for dozens of entries on the
    // first insert, and most definitions have a handful of lists.
    QMap<QString, KeywordList> keywordLists;
    // Reserved before the first context is made, so pointers stay valid.
    std::vector<Context> contexts;
    QHash<QString, Format> formats;
    QList<ContextData> loadedContexts;
    QList<std::weak_ptr<DefinitionData>> directIncludes;
    // Switches into other definitions not looked up yet; a deque, so that
    // the rules and contexts pointing at them can.
    std::deque<PendingSwitch> pendingSwitches;
    // Every context of this definition and of those it reaches resolved, as
    // the queries that need all of them ask for.
    bool complete = false;

    DelimiterSet wordDelimiters;
    DelimiterSet wordWrapDelimiters;
    bool keywordsReady = false;
    bool usesFoldingRegions = false;
    bool indentationBasedFolding = false;
    QStringList foldingIgnoreList;
    QString singleLineCommentMarker;
    CommentPosition singleLineCommentPosition = CommentPosition::StartOfLine;
    QString multiLineCommentStartMarker;
    QString multiLineCommentEndMarker;
    QList<QPair<QChar, QString>> characterEncodings;

    QString fileName;
    QString name = QStringLiteral("None");
    QStringList alternativeNames;
    QString translatedName;
    QString section;
    QString translatedSection;
    QString style;
    QString indenter;
    QString author;
    QString license;
    QStringList mimetypes;
    QStringList extensions;
    Qt::CaseSensitivity caseSensitive = Qt::CaseSensitive;
    int version = 0;
    int priority = 0;
    bool hidden = false;

    // Empties canonicalStates, whose states stop counting as canonical.
    void clearCanonicalStates();
    QSet<State> canonicalStates;
    // Stack entries held by canonicalStates, which bound it as well as its size.
    qsizetype canonicalStackEntries = 0;
};
}

#include "definitiondata_p.h"

#include "contextresolver_p.h"
#include "definitionregistry_p.h"
#include "compressedresource_p.h"
#include "statedata_p.h"
#include "xmlreader_p.h"

#include <QFile>

#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace Velloram
{
namespace
{
// Shared by every repository, so ids of different loads never collide;
// only uniqueness matters, hence relaxed ordering.
std::atomic<quint64> loadCounter{1};
}

DefinitionData::DefinitionData() = default;

DefinitionData::~DefinitionData() = default;

Definition DefinitionData::toDefinition()
{
    return Definition(weak_from_this().lock());
}

bool DefinitionData::load(OnlyKeywords onlyKeywords)
{
    if (fileName.isEmpty()) {
        return false;
    }
    // Also answers the nested loads of definitions that include this one
    // while its contexts are being resolved.
    if (isLoaded()) {
        return true;
    }
    if (onlyKeywords == OnlyKeywords::Yes && keywordsReady) {
        return true;
    }
    // Format ids, region ids and other definitions all come from the repository.
    if (!registry) {
        return false;
    }

    // Built-in definitions are inflated straight into the buffer the reader
    // takes; QFile would inflate them into one of its own and copy that.
    std::optional<QByteArray> document = readCompressedResource(fileName);
    if (!document) {
        QFile file(fileName);
        if (!file.open(QFile::ReadOnly)) {
            return false;
        }
        document = file.readAll();
    }

    XmlReader reader(*document);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (reader.name() == "highlighting"_L1) {
            readHighlightingSection(reader, onlyKeywords);
            if (onlyKeywords == OnlyKeywords::Yes) {
                return true;
            }
        } else if (reader.name() == "general"_L1) {
            readGeneralSection(reader);
        }
    }
    // Checked once, on the full load. A document read up front is
    // well-formed UTF-8, but an element inside a keyword item stops it too.
    if (onlyKeywords == OnlyKeywords::No && (!reader.isPreRead() || reader.hasError()))
        reportUnreadable(fileName, reader, *document);

    for (KeywordList &list : keywordLists) {
        list.applyCaseSensitivity(caseSensitive);
    }

    ContextResolver::resolveContexts(*this);

    id = loadCounter.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void DefinitionData::clear()
{
    id = 0;
    // Rules point at the keyword lists and at contexts, so they go first.
    contexts.clear();
    pendingSwitches.clear();
    complete = false;
    keywordLists.clear();
    formats.clear();
    loadedContexts.clear();
    directIncludes.clear();

    wordDelimiters = DelimiterSet();
    wordWrapDelimiters = wordDelimiters;

    keywordsReady = false;
    usesFoldingRegions = false;
    indentationBasedFolding = false;

    foldingIgnoreList.clear();
    singleLineCommentMarker.clear();
    singleLineCommentPosition = CommentPosition::StartOfLine;
    multiLineCommentStartMarker.clear();
    multiLineCommentEndMarker.clear();
    characterEncodings.clear();

    fileName.clear();
    translatedName.clear();
    section.clear();
    translatedSection.clear();
    style.clear();
    indenter.clear();
    author.clear();
    license.clear();
    mimetypes.clear();
    extensions.clear();
    caseSensitive = Qt::CaseSensitive;
    version = 0;
    priority = 0;
    hidden = false;

    clearCanonicalStates();
}

void DefinitionData::clearCanonicalStates()
{
    for (const State &state : std::as_const(canonicalStates))
        StateData::get(state)->canonical = false;
    canonicalStates.clear();
    canonicalStackEntries = 0;
}

void DefinitionData::resolveEverything()
{
    ContextResolver::resolveEverything(*this);
}

Context *DefinitionData::contextByName(QStringView contextName)
{
    for (Context &context : contexts) {
        if (sameText(context.name(), contextName)) {
            return &context;
        }
    }
    return nullptr;
}

Format DefinitionData::formatByName(QStringView formatName) const
{
    // A key that borrows the characters: the hash copies nothing to look up.
    return formats.value(QString::fromRawData(formatName.data(), formatName.size()));
}

KeywordList *DefinitionData::keywordList(QStringView listName)
{
    const auto it = keywordLists.find(QString::fromRawData(listName.data(), listName.size()));
    return it == keywordLists.end() ? nullptr : &it.value();
}

quint16 DefinitionData::regionIdFor(const QString &regionName)
{
    usesFoldingRegions = true;
    return registry ? registry->regionIdFor(name, regionName) : 0;
}

void DefinitionData::addDirectInclude(DefinitionData *definition)
{
    if (!definition || definition == this) {
        return;
    }
    for (const auto &include : directIncludes) {
        if (include.lock().get() == definition) {
            return;
        }
    }
    directIncludes.push_back(definition->weak_from_this());
}

void DefinitionData::prepareContext(Context &context)
{
    ContextResolver::prepareContext(context, *this);
}

Context *DefinitionData::lookUpSwitchTarget(const PendingSwitch &pending)
{
    return ContextResolver::lookUpSwitchTarget(*this, pending);
}

}

/*
 * Answers questions about a syntax definition through a light handle whose copies share one
 * DefinitionData. Descriptive getters such as name() return what is stored, while queries about
 * content first bring the shared data as far as they need: the keywords, a load of this
 * definition, or the resolution of everything it reaches. Const methods may therefore still change
 * that data, and every copy of the handle sees the result. Replacing a keyword list goes further
 * and updates lists and contexts in the registry's other definitions.
 */
#include "definition.h"

#include "context_p.h"
#include "definitiondata_p.h"
#include "definitionregistry_p.h"

#include <QCoreApplication>
#include <QMetaType>

#include <algorithm>

namespace Velloram
{
namespace
{
// Registering the list type also registers its conversion to a sequential
// iterable, which QML and generic QVariant code need to walk it.
void registerDefinitionMetaTypes()
{
    qRegisterMetaType<Definition>();
    qRegisterMetaType<QList<Definition>>();
}
// Runs during static initialization, so the types are registered without anyone having to ask for
// it.
Q_CONSTRUCTOR_FUNCTION(registerDefinitionMetaTypes)
}

Definition::Definition()
    : d(std::make_shared<DefinitionData>())
{
}

// A null pointer is replaced by a fresh, empty DefinitionData, because the methods dereference d
// without checking it.
Definition::Definition(std::shared_ptr<DefinitionData> dd)
    : d(dd ? std::move(dd) : std::make_shared<DefinitionData>())
{
}

Definition::Definition(const Definition &other) = default;
// Moving empties the source's d, so a moved-from handle may only be assigned to or destroyed.
Definition::Definition(Definition &&other) noexcept = default;
Definition::~Definition() = default;
Definition &Definition::operator=(const Definition &other) = default;
Definition &Definition::operator=(Definition &&other) noexcept = default;

// Compares file names, not the shared data: separately created definitions without a file name are
// equal. includedDefinitions() relies on this to spot duplicates.
bool Definition::operator==(const Definition &other) const
{
    return d->fileName == other.d->fileName;
}

bool Definition::isValid() const
{
    return d->registry && !d->fileName.isEmpty() && !d->name.isEmpty();
}

QString Definition::filePath() const
{
    return d->fileName;
}

QString Definition::name() const
{
    return d->name;
}

QStringList Definition::alternativeNames() const
{
    return d->alternativeNames;
}

QString Definition::translatedName() const
{
    // Translated on first use and kept in the shared data; a stored text is returned as it is,
    // whatever translator is installed by then.
    if (d->translatedName.isEmpty()) {
        d->translatedName = QCoreApplication::translate("Language", d->name.toUtf8().constData());
    }
    return d->translatedName;
}

QString Definition::section() const
{
    return d->section;
}

QString Definition::translatedSection() const
{
    if (d->translatedSection.isEmpty()) {
        d->translatedSection = QCoreApplication::translate("Language Section", d->section.toUtf8().constData());
    }
    return d->translatedSection;
}

QStringList Definition::mimeTypes() const
{
    return d->mimetypes;
}

QStringList Definition::extensions() const
{
    return d->extensions;
}

int Definition::version() const
{
    return d->version;
}

int Definition::priority() const
{
    return d->priority;
}

bool Definition::isHidden() const
{
    return d->hidden;
}

QString Definition::style() const
{
    return d->style;
}

QString Definition::indenter() const
{
    return d->indenter;
}

QString Definition::author() const
{
    return d->author;
}

QString Definition::license() const
{
    return d->license;
}

bool Definition::isWordDelimiter(QChar c) const
{
    d->load();
    return d->wordDelimiters.contains(c);
}

bool Definition::isWordWrapDelimiter(QChar c) const
{
    d->load();
    return d->wordWrapDelimiters.contains(c);
}

bool Definition::foldingEnabled() const
{
    // Everything it reaches counts: resolved whole, as includedDefinitions() does.
    d->resolveEverything();
    if (d->usesFoldingRegions || d->indentationBasedFolding) {
        return true;
    }
    // includedDefinitions() already holds everything reachable, so no recursion.
    const QList<Definition> included = includedDefinitions();
    for (const Definition &definition : included) {
        DefinitionData *data = definition.d.get();
        data->load();
        if (data->usesFoldingRegions || data->indentationBasedFolding) {
            // Keeps the answer in this definition's own flag, so the next call returns before
            // walking the included definitions.
            d->usesFoldingRegions = true;
            return true;
        }
    }
    return false;
}

bool Definition::indentationBasedFoldingEnabled() const
{
    d->load();
    return d->indentationBasedFolding;
}

QStringList Definition::foldingIgnoreList() const
{
    d->load();
    return d->foldingIgnoreList;
}

QStringList Definition::keywordLists() const
{
    d->load(DefinitionData::OnlyKeywords::Yes);
    return d->keywordLists.keys();
}

QStringList Definition::keywordList(const QString &name) const
{
    d->load(DefinitionData::OnlyKeywords::Yes);
    const KeywordList *list = d->keywordList(name);
    // An unknown name gives an empty list, just as a list without words does; setKeywordList()
    // tells the two apart by returning false.
    return list ? list->ownedKeywords() : QStringList();
}

bool Definition::setKeywordList(const QString &name, const QStringList &content)
{
    d->load(DefinitionData::OnlyKeywords::Yes);
    KeywordList *list = d->keywordList(name);
    if (!list) {
        return false;
    }
    list->setKeywordList(content);

    QList<DefinitionData *> definitions;
    if (d->registry) {
        for (const Definition &definition : d->registry->definitions())
            definitions.append(DefinitionData::get(definition));
    } else {
        definitions.append(d.get());
    }
    // Lists that include the changed one take its words again, and so on to
    // the lists that include those; contexts that index the old words of any
    // of them, here and wherever their rules were included, index the new ones.
    std::vector<std::pair<KeywordList *, DefinitionData *>> changed{{list, d.get()}};
    // The vector grows while it is walked, hence the index. If B includes A and C includes B,
    // changing A appends B in the first round and C in the second; the third appends nothing and
    // the loop ends.
    for (size_t i = 0; i < changed.size(); ++i) {
        // A copy, not a reference: emplace_back below may reallocate the vector.
        const auto [changedList, owner] = changed[i];
        for (DefinitionData *data : std::as_const(definitions)) {
            for (const Context &context : data->contexts)
                context.keywordListChanged(changedList);
            // Checked only after the contexts were told, so a definition without ready keywords
            // still has its contexts updated while its lists are left alone.
            if (!data->keywordsReady)
                continue;
            for (KeywordList &including : data->keywordLists) {
                // Each list enters at most once, so lists that include each other cannot keep the
                // loop going.
                const bool known = std::any_of(changed.cbegin(), changed.cend(), [&](const auto &entry) {
                    return entry.first == &including;
                });
                if (!known && data->keywordListIncludes(including, *changedList, *owner)) {
                    including.mergeKeywordIncludesAgain(data->keywordListFinder());
                    changed.emplace_back(&including, data);
                }
            }
        }
    }
    return true;
}

QList<Format> Definition::formats() const
{
    d->load();
    QList<Format> result = d->formats.values();
    // Sorting by id makes the result independent of the order in which the container hands out its
    // values.
    std::sort(result.begin(), result.end(), [](const Format &a, const Format &b) {
        return a.id() < b.id();
    });
    return result;
}

QList<Definition> Definition::includedDefinitions() const
{
    // Other definitions are otherwise loaded only as highlighting reaches them.
    d->resolveEverything();

    // Starts with this definition, so that an include cycle leading back here does not add it
    // again.
    QList<Definition> result{*this};
    std::vector<std::shared_ptr<DefinitionData>> pending{d};
    while (!pending.empty()) {
        const std::shared_ptr<DefinitionData> data = std::move(pending.back());
        pending.pop_back();
        for (const auto &include : data->directIncludes) {
            const Definition definition(include.lock());
            if (!result.contains(definition)) {
                result.push_back(definition);
                pending.push_back(definition.d);
            }
        }
    }

    // This definition leaves the list; the last one found takes its place.
    result.front() = result.back();
    // With A including B and C, [A, B, C] has become [C, B, C] and now ends as [C, B], so callers
    // must not count on the order. Without includes, the single entry is assigned to itself and
    // removed, leaving an empty list.
    result.pop_back();
    return result;
}

// The getters from here on load first, unlike name() or section(), so the first call can cost
// reading the file.
QString Definition::singleLineCommentMarker() const
{
    d->load();
    return d->singleLineCommentMarker;
}

CommentPosition Definition::singleLineCommentPosition() const
{
    d->load();
    return d->singleLineCommentPosition;
}

QPair<QString, QString> Definition::multiLineCommentMarker() const
{
    d->load();
    return {d->multiLineCommentStartMarker, d->multiLineCommentEndMarker};
}

QList<QPair<QChar, QString>> Definition::characterEncodings() const
{
    d->load();
    return d->characterEncodings;
}
}

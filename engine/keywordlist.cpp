#include "keywordlist_p.h"
#include "definitiondata_p.h"
#include "logging_p.h"
#include "repository.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <string_view>

using namespace Qt::Literals::StringLiterals;

namespace Velloram
{
namespace
{
// Length first: most comparisons in a lookup stop at one integer comparison.
struct KeywordLess {
    Qt::CaseSensitivity caseSensitivity;
    bool operator()(QStringView a, QStringView b) const
    {
        if (a.size() != b.size())
            return a.size() < b.size();
        return a.compare(b, caseSensitivity) < 0;
    }
};

// The same order for exact comparison, by UTF-16 code units, without the call into Qt.
struct ExactKeywordLess {
    bool operator()(QStringView a, QStringView b) const
    {
        if (a.size() != b.size())
            return a.size() < b.size();
        return std::u16string_view(a.utf16(), std::size_t(a.size())) < std::u16string_view(b.utf16(), std::size_t(b.size()));
    }
};

inline quint64 lengthBit(qsizetype length)
{
    return quint64(1) << std::min<qsizetype>(length, 63);
}
}

void KeywordList::load(QXmlStreamReader &reader)
{
    m_name = reader.attributes().value("name"_L1).toString();

    while (!reader.atEnd()) {
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartElement: {
            const bool isItem = reader.name() == u"item";
            if (isItem || reader.name() == u"include") {
                const QString text = reader.readElementText().trimmed();
                (isItem ? m_keywords : m_includes).append(text);
                reader.readNextStartElement();
            } else {
                reader.readNext();
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            reader.readNext();
            return;
        default:
            reader.readNext();
            break;
        }
    }
}

void KeywordList::applyCaseSensitivity(Qt::CaseSensitivity caseSensitivity)
{
    m_caseSensitivity = caseSensitivity;
    buildLookup(caseSensitivity);
}

void KeywordList::buildLookup(Qt::CaseSensitivity caseSensitivity)
{
    auto &lookup = caseSensitivity == Qt::CaseSensitive ? m_caseSensitiveLookup : m_caseInsensitiveLookup;
    if (!lookup.empty())
        return;
    lookup.reserve(m_keywords.size());
    quint64 lengths = 0;
    for (const QString &keyword : std::as_const(m_keywords)) {
        lookup.emplace_back(keyword);
        lengths |= lengthBit(keyword.size());
    }
    if (caseSensitivity == Qt::CaseSensitive)
        std::sort(lookup.begin(), lookup.end(), ExactKeywordLess{});
    else
        std::sort(lookup.begin(), lookup.end(), KeywordLess{caseSensitivity});
    (caseSensitivity == Qt::CaseSensitive ? m_caseSensitiveLengths : m_caseInsensitiveLengths) = lengths;
}

bool KeywordList::contains(QStringView word, Qt::CaseSensitivity caseSensitivity) const
{
    if (caseSensitivity == Qt::CaseSensitive) {
        if (!(m_caseSensitiveLengths & lengthBit(word.size())))
            return false;
        const ExactKeywordLess less;
        const auto it = std::lower_bound(m_caseSensitiveLookup.begin(), m_caseSensitiveLookup.end(), word, less);
        return it != m_caseSensitiveLookup.end() && !less(word, *it);
    }
    if (!(m_caseInsensitiveLengths & lengthBit(word.size())))
        return false;
    const KeywordLess less{caseSensitivity};
    const auto it = std::lower_bound(m_caseInsensitiveLookup.begin(), m_caseInsensitiveLookup.end(), word, less);
    return it != m_caseInsensitiveLookup.end() && !less(word, *it);
}

void KeywordList::setKeywordList(const QStringList &keywords)
{
    m_caseSensitiveLookup.clear();
    m_caseInsensitiveLookup.clear();
    m_caseSensitiveLengths = m_caseInsensitiveLengths = 0;
    m_keywords = keywords;
    buildLookup(m_caseSensitivity);
}

void KeywordList::mergeKeywordIncludes(DefinitionData &definition)
{
    // Each include is taken out before it is followed, so cycles end.
    while (!m_includes.isEmpty()) {
        const QString include = m_includes.takeLast();

        KeywordList *list = nullptr;
        const qsizetype separator = include.indexOf("##"_L1);
        if (separator >= 0) {
            const QString definitionName = include.mid(separator + 2);
            Definition other;
            if (definition.ownerRepository)
                other = definition.ownerRepository->definitionForName(definitionName);
            if (other.isValid()) {
                DefinitionData *otherData = DefinitionData::get(other);
                otherData->load(DefinitionData::OnlyKeywords::Yes);
                list = otherData->keywordList(include.left(separator));
            } else {
                qCWarning(Log) << "Unable to resolve external include keyword for definition" << definitionName << "in" << definition.name;
            }
        } else {
            list = definition.keywordList(include);
        }

        if (!list) {
            qCWarning(Log) << "Unresolved include keyword" << include << "in" << definition.name;
            continue;
        }
        if (list != this)
            list->mergeKeywordIncludes(definition);
        // A copy, so that a list including itself appends its words once.
        const QStringList words = list->m_keywords;
        m_keywords += words;
    }
}
}

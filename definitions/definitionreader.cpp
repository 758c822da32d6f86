/*
 * Turns the XML of syntax definition files into the fields of DefinitionData, in stages:
 * readDefinitionHeader() takes the metadata from the language element, and load() later drives the
 * section readers for keyword lists, contexts, formats and general settings. They share one
 * forward-moving reader, so a method relies on where the one before it left off: some stop on
 * their section's end tag, readKeywordList() goes past it. The flag keywordsReady links the
 * stages, since once the lists are merged they are neither read nor merged again. Merging can
 * reach other definitions through the registry and load their lists on the way. Problems are
 * logged as warnings, and what was read up to then stays in use.
 */
#include "definitionreader_p.h"

#include "contextdata_p.h"
#include "definitiondata_p.h"
#include "format_p.h"
#include "logging_p.h"
#include "definitionregistry_p.h"
#include "xmlreader_p.h"

#include <QColor>
#include <QFile>
#include <QMetaEnum>

#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace Velloram
{
namespace
{
// "ds" followed by an enumerator name, compared exactly.
Theme::TextStyle textStyleFromAttribute(QStringView value)
{
    if (!value.startsWith(u"ds"))
        return Theme::Normal;
    // For "dsNormal" the key is "Normal". Cutting two characters is valid because the prefix test
    // above has passed.
    const QStringView key = value.sliced(2);
    // Every definition names styles for dozens of formats: the enumerators are listed once.
    static const std::vector<std::pair<QLatin1StringView, Theme::TextStyle>> styles = [] {
        // Runs once, on the first call that gets this far. The views need no copies, because the
        // enumerator names lie in the static meta-object data.
        std::vector<std::pair<QLatin1StringView, Theme::TextStyle>> list;
        const QMetaEnum styles = QMetaEnum::fromType<Theme::TextStyle>();
        for (int i = 0; i < styles.keyCount(); ++i)
            list.emplace_back(QLatin1StringView(styles.key(i)), static_cast<Theme::TextStyle>(styles.value(i)));
        return list;
    }();
    for (const auto &[name, style] : styles) {
        if (key == name)
            return style;
    }
    return Theme::Normal;
}

// Text that does not parse stores what an invalid QColor gives: opaque black.
void readColor(QStringView value, QRgb &color)
{
    // An absent attribute leaves the colour as it was, so a colour the file doesn't set can be
    // told from one it sets.
    if (!value.isEmpty())
        color = QColor::fromString(value).rgba();
}

// Stores a three-way setting in two bits. With italic="false", HasItalic is set and Italic
// cleared, which means "explicitly not italic"; without the attribute both bits stay untouched and
// the style makes no statement.
void readFlag(QStringView value, quint8 valueBit, quint8 hasBit, quint8 &flags)
{
    if (value.isEmpty())
        return;
    flags |= hasBit;
    if (DefinitionAttributes::toBool(value))
        flags |= valueBit;
    else
        flags &= ~valueBit;
}

}

// Expects the reader on the element's start tag and doesn't move it. Attributes that are absent
// leave the colours, flags and spell-check setting of the format at the values they had; the name
// and default style are assigned in any case.
void readFormat(XmlReader &reader, FormatPrivate &format)
{
    const XmlReader::Attributes attributes = reader.attributes();
    format.name = attributes.value(QLatin1StringView("name")).toString();
    format.defaultStyle = textStyleFromAttribute(attributes.value(QLatin1StringView("defStyleNum")));

    readColor(attributes.value(QLatin1StringView("color")), format.style.textColor);
    readColor(attributes.value(QLatin1StringView("selColor")), format.style.selectedTextColor);
    readColor(attributes.value(QLatin1StringView("backgroundColor")), format.style.backgroundColor);
    readColor(attributes.value(QLatin1StringView("selBackgroundColor")), format.style.selectedBackgroundColor);

    readFlag(attributes.value(QLatin1StringView("italic")), TextStyleRecord::Italic, TextStyleRecord::HasItalic, format.style.flags);
    readFlag(attributes.value(QLatin1StringView("bold")), TextStyleRecord::Bold, TextStyleRecord::HasBold, format.style.flags);
    readFlag(attributes.value(QLatin1StringView("underline")), TextStyleRecord::Underline, TextStyleRecord::HasUnderline,
             format.style.flags);
    readFlag(attributes.value(QLatin1StringView("strikeOut")), TextStyleRecord::StrikeThrough,
             TextStyleRecord::HasStrikeThrough, format.style.flags);

    const QStringView spellChecking = attributes.value(QLatin1StringView("spellChecking"));
    if (!spellChecking.isEmpty())
        format.spellCheck = DefinitionAttributes::toBool(spellChecking);
}

namespace
{
// From inside depth open elements, on to the end tag of the outermost.
void skipOpenElements(XmlReader &reader, int depth)
{
    // Stops on the end tag, not after it. From depth 1, the input "<a/></list>" counts 2, 1, 0.
    // The atEnd() test ends the loop when the document breaks off before the tags balance.
    while (depth > 0 && !reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement)
            ++depth;
        else if (token == QXmlStreamReader::EndElement)
            --depth;
    }
}
}

// Expects the reader on the list's start tag and leaves it on the token after the list's end tag,
// so callers must not read on themselves. Includes are merely noted by name here;
// mergeAllKeywordIncludes() resolves them once all lists are known. Line numbers are collected
// when lines isn't null.
KeywordList readKeywordList(XmlReader &reader, KeywordListLines *lines)
{
    const QString name = reader.attributes().value("name"_L1).toString();
    if (lines)
        lines->list = int(reader.lineNumber());
    QStringList includes;

    // Views into the reader, which outlives this call.
    std::vector<QStringView> items;
    // Room for 64 words up front saves regrowing the vector for short lists; it is no limit.
    items.reserve(64);
    // Elements open from the list's own start tag on, items and includes aside.
    int depth = 0;
    // Looks at the token the reader already stands on. The branches move the reader themselves, so
    // an extra read at the end of the loop would swallow tokens.
    while (!reader.atEnd()) {
        bool done = false;
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartElement: {
            const bool isItem = reader.name() == "item"_L1;
            if (isItem || reader.name() == "include"_L1) {
                if (lines)
                    (isItem ? lines->items : lines->includes).push_back(int(reader.lineNumber()));
                // The line number is noted before this call, which moves the reader on from the
                // start tag.
                const QStringView text = reader.readElementTextView().trimmed();
                if (isItem)
                    items.push_back(text);
                else
                    includes.append(text.toString());
                reader.readNextStartElement();
            } else {
                // The list's own start tag comes through here first and makes depth 1; an
                // unexpected child makes it 2. At that child's end tag depth drops to 1, which is
                // still above 0, so the remaining items are passed over.
                ++depth;
                reader.readNext();
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            // The end tag of an unexpected child ends the list's words too;
            // the rest of the list is passed over, so that the reader is
            // left after the list and what follows it is read as usual.
            if (--depth > 0)
                skipOpenElements(reader, depth);
            reader.readNext();
            // A break inside the switch leaves just the switch, so the flag carries the decision
            // out to the loop.
            done = true;
            break;
        default:
            reader.readNext();
            break;
        }
        if (done)
            break;
    }
    KeywordList list;
    list.setContents(name, items, includes);
    return list;
}

namespace
{
// Empty parts are dropped, so "*.cpp;;*.h;" gives two entries. Blanks around a part are kept.
QStringList splitList(QStringView value)
{
    QStringList parts;
    for (QStringView part : value.split(u';', Qt::SkipEmptyParts))
        parts.append(part.toString());
    return parts;
}

// Reads a section of general up to its own end tag, handing every item element
// to handle, at whatever depth it sits.
template<typename Handler>
void readSection(XmlReader &reader, QStringView itemName, Handler handle)
{
    // The reader stands on the section's start tag, which counts as 1. For
    // "<comments><comment/></comments>" depth goes 1, 2, 1, and the next end tag returns with the
    // reader still on it. An empty section returns at the first token.
    int depth = 1;
    while (true) {
        reader.readNext();
        if (reader.atEnd())
            return;
        if (reader.isEndElement()) {
            if (depth == 1)
                return;
            --depth;
        } else if (reader.isStartElement()) {
            ++depth;
            if (reader.name() == itemName)
                handle(reader.attributes());
        }
    }
}
}

// Gives at most one warning, the encoding problem taking precedence over the parser's error.
// Resource paths, which begin with ":", are passed over. Without either problem nothing is logged,
// so it may also be called for documents that turn out to be fine.
void DefinitionData::reportUnreadable(const QString &fileName, const XmlReader &reader, QByteArrayView bytes)
{
    // Bytes that do not decode stop the reader early, at a line of its own
    // reading ahead: the line of the bytes says more.
    if (fileName.startsWith(u':') || reportNotUtf8(fileName, bytes))
        return;
    if (reader.hasError())
        qCWarning(Log) << "Failed to read definition file" << fileName << "at line" << reader.lineNumber() << ":"
                       << qUtf8Printable(reader.errorString());
}

// Walks the bytes as UTF-8 and returns true exactly when it has logged a warning, which lets
// reportUnreadable() leave out its own.
bool DefinitionData::reportNotUtf8(const QString &fileName, QByteArrayView bytes)
{
    if (fileName.startsWith(u':'))
        return false;
    // The line of the first byte that does not decode.
    qsizetype line = 1;
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    // Continuation bytes have the form 10xxxxxx. The bounds test comes first so that no byte past
    // the end is read.
    const auto continuation = [&](qsizetype at) { return at < n && (uchar(bytes[at]) & 0xc0) == 0x80; };
    while (i < n) {
        const uchar b = uchar(bytes[i]);
        // Stays 0 for bytes that can't start a sequence: 0x80 to 0xbf are continuations, 0xc0 and
        // 0xc1 could just encode ASCII in overlong form, and 0xf5 upwards lies beyond U+10FFFF.
        qsizetype length = 0;
        if (b < 0x80)
            length = 1;
        else if (b >= 0xc2 && b <= 0xdf)
            length = 2;
        else if (b >= 0xe0 && b <= 0xef)
            length = 3;
        else if (b >= 0xf0 && b <= 0xf4)
            length = 4;
        // The bytes may end inside a sequence when only the start of a file was read.
        if (length > 0 && i + length > n)
            break;
        bool valid = length > 0;
        for (qsizetype k = 1; valid && k < length; ++k)
            valid = continuation(i + k);
        if (valid && length == 3) {
            // The second byte decides the cases the lead byte leaves open: e0 80 80 is an overlong
            // form, and ed a0 80 would be the surrogate U+D800.
            const uchar c = uchar(bytes[i + 1]);
            valid = !(b == 0xe0 && c < 0xa0) && !(b == 0xed && c >= 0xa0);
        } else if (valid && length == 4) {
            // Likewise for four bytes: f0 80 80 80 is overlong, and f4 90 80 80 would be U+110000,
            // one past the last code point.
            const uchar c = uchar(bytes[i + 1]);
            valid = !(b == 0xf0 && c < 0x90) && !(b == 0xf4 && c >= 0x90);
        }
        // A byte-order mark of UTF-16 is no text either.
        if (!valid || (b == 0 && i < 4)) {
            // Zero is valid UTF-8, but among the first four bytes it points to UTF-16, where "<"
            // is stored as 3c 00 or 00 3c. A zero byte further on is accepted.
            qCWarning(Log) << "Failed to read definition file" << fileName << "at line" << line << ":"
                           << "the file is not UTF-8";
            return true;
        }
        if (b == '\n')
            ++line;
        // At least 1 here, since length 0 has already returned as invalid; the loop can't stand
        // still.
        i += length;
    }
    return false;
}

// Returns false when the file can't be opened, has no language element or needs a newer engine. It
// doesn't read contexts or keyword lists; load() opens the file again for those.
bool DefinitionData::readDefinitionHeader(const QString &fileName)
{
    // Set before anything can fail, because acceptEngineVersion() names the file in its warnings.
    this->fileName = fileName;

    QFile file(fileName);
    if (!file.open(QFile::ReadOnly))
        return false;

    // Only the start of the file is read: what it takes to find the header is
    // checked for its encoding, the rest when the contents are loaded.
    XmlReader reader(&file);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == "language"_L1) {
            // The reader fetches from the file ahead of what it parses, so this position covers
            // the header and usually some bytes more. The range may end in the middle of a
            // character, which reportNotUtf8() tolerates.
            const qint64 read = file.pos();
            if (!fileName.startsWith(u':') && file.seek(0))
                reportNotUtf8(fileName, file.read(read));
            // The file position has been moved for the encoding check, so the reader must not
            // fetch more input from here on. readLanguageElement() keeps to that by using just the
            // attributes of the current element. A warning about the encoding doesn't reject the
            // header.
            return readLanguageElement(reader);
        }
    }
    // No header was found. The first 65536 bytes serve as the sample for the encoding check; if
    // they pass, the parser's own error is reported, if there is one.
    if (!fileName.startsWith(u':') && file.seek(0))
        reportUnreadable(fileName, reader, file.read(64 * 1024));
    return false;
}

bool DefinitionData::readLanguageElement(XmlReader &reader)
{
    const XmlReader::Attributes attributes = reader.attributes();
    // Checked first, so that a rejected definition keeps its metadata fields as they were.
    if (!acceptEngineVersion(attributes.value("marlversion"_L1)))
        return false;

    name = attributes.value("name"_L1).toString();
    alternativeNames += splitList(attributes.value("alternativeNames"_L1));
    section = attributes.value("section"_L1).toString();
    bool ok = false;
    // Parsed as a floating-point number and then cut to an int, so a text such as "12.5" is
    // accepted. Text that is no number gives version 0.
    const double versionValue = attributes.value("version"_L1).toDouble(&ok);
    version = ok ? DefinitionAttributes::truncateToInt(versionValue) : 0;
    priority = DefinitionAttributes::toInt(attributes.value("priority"_L1), 0);
    hidden = DefinitionAttributes::toBool(attributes.value("hidden"_L1));
    style = attributes.value("style"_L1).toString();
    indenter = attributes.value("indenter"_L1).toString();
    author = attributes.value("author"_L1).toString();
    license = attributes.value("license"_L1).toString();
    // Appended rather than assigned: reading a header twice into the same data, without clear()
    // between, would list the patterns and MIME types twice.
    extensions += splitList(attributes.value("extensions"_L1));
    mimetypes += splitList(attributes.value("mimetype"_L1));
    // The keywords element of general can still override this. load() therefore applies case
    // sensitivity to the lists after the whole document has been read.
    if (attributes.hasAttribute("casesensitive"_L1))
        caseSensitive = DefinitionAttributes::toBool(attributes.value("casesensitive"_L1)) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    return true;
}

bool DefinitionData::acceptEngineVersion(QStringView marlversion)
{
    // Requires digits' room before a dot: "6" gives -1 and ".3" gives 0, and both are refused.
    const qsizetype dot = marlversion.indexOf(u'.');
    if (dot <= 0) {
        qCWarning(Log) << "Skipping" << fileName << "due to having no valid marlversion attribute:" << marlversion.toString();
        return false;
    }

    const int major = DefinitionAttributes::toInt(marlversion.left(dot), 0);
    const int minor = DefinitionAttributes::toInt(marlversion.mid(dot + 1), 0);
    // Major and minor are compared as separate whole numbers, not as a decimal fraction. With
    // engine 6.3, "5.10" and "6.3" pass, while "6.4", "6.10" and "7.0" are too new.
    if (major > EngineVersionMajor || (major == EngineVersionMajor && minor > EngineVersionMinor)) {
        qCWarning(Log) << "Skipping" << fileName << "due to being too new, version:" << marlversion.toString();
        return false;
    }
    return true;
}

// Expects the reader on the highlighting start tag. A keywords-only load stops at the first
// element that isn't a list, which spares it parsing the contexts and formats.
void DefinitionData::readHighlightingSection(XmlReader &reader, OnlyKeywords onlyKeywords)
{
    reader.readNext();
    while (!reader.atEnd()) {
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartElement:
            if (reader.name() == "list"_L1) {
                if (keywordsReady) {
                    reader.skipCurrentElement();
                    // Skipping ends on the list's end tag. Without this step the next pass would
                    // take that tag for the end of the whole section.
                    reader.readNext();
                } else {
                    // Read just while keywordsReady is false: reading a list again would replace
                    // its merged words by unmerged ones, and the merge wouldn't run a second time.
                    KeywordList list = readKeywordList(reader);
                    // A later list of the same name replaces the earlier one.
                    keywordLists.insert(list.name(), list);
                }
            } else if (onlyKeywords == OnlyKeywords::Yes) {
                mergeAllKeywordIncludes();
                return;
            } else if (reader.name() == "contexts"_L1) {
                // Completes the lists before the contexts are read. As this sets keywordsReady, a
                // list placed after contexts is skipped, so lists have to come first.
                mergeAllKeywordIncludes();
                readContextsSection(reader);
                // Steps off the contexts end tag, which would otherwise end the section before the
                // formats are read.
                reader.readNext();
            } else if (reader.name() == "itemDatas"_L1) {
                // Leaves the reader on the itemDatas end tag, which the next pass takes as the end
                // of highlighting. Contexts and lists therefore have to come before itemDatas.
                readItemDatas(reader);
            } else {
                reader.readNext();
            }
            break;
        case QXmlStreamReader::EndElement:
            // Lists with nothing after them (a file that only holds lists for
            // others to include) must still count as loaded, so that their
            // includes resolve against this definition and they are read once.
            if (onlyKeywords == OnlyKeywords::Yes)
                mergeAllKeywordIncludes();
            return;
        default:
            reader.readNext();
            break;
        }
    }
    // Reached when the document ends before the section's end tag. The lists read so far still
    // count as loaded.
    if (onlyKeywords == OnlyKeywords::Yes)
        mergeAllKeywordIncludes();
}

void DefinitionData::readContextsSection(XmlReader &reader)
{
    loadedContexts.reserve(32);
    while (!reader.atEnd()) {
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartElement:
            if (reader.name() == "context"_L1) {
                // Added empty and filled in place. These are the raw contexts; isLoaded() looks at
                // the resolved ones in contexts instead.
                loadedContexts.push_back(ContextData());
                // Has to leave the reader on the context's own end tag: the readNext() below moves
                // past it, and an end tag seen by this loop ends the section.
                loadedContexts.last().load(name, reader);
            }
            break;
        case QXmlStreamReader::EndElement:
            return;
        default:
            break;
        }
        reader.readNext();
    }
}

void DefinitionData::readItemDatas(XmlReader &reader)
{
    while (!reader.atEnd()) {
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartElement:
            if (reader.name() == "itemData"_L1) {
                Format format;
                FormatPrivate *fp = FormatPrivate::detachAndGet(format);
                fp->definitionName = name;
                readFormat(reader, *fp);
                // Ids are taken in the order of the elements, which lets formats be listed in file
                // order although the hash that holds them has none.
                fp->id = registry ? registry->allocateFormatId() : 0;
                // Inserted after filling, since the name is the key. Of two formats with one name,
                // the later stays.
                formats.insert(fp->name, format);
                // Past the end tag of the (empty) element.
                reader.readNext();
            }
            break;
        case QXmlStreamReader::EndElement:
            return;
        default:
            break;
        }
        reader.readNext();
    }
}

void DefinitionData::readGeneralSection(XmlReader &reader)
{
    // The section readers and skipping consume their own end tags without
    // counting them, so reading may go on past the end of general: that is how
    // a spellchecking element placed after general is found.
    reader.readNext();
    // Stands for general itself. A comments section raises it to 2 and swallows its own end tag,
    // while a following keywords element goes to 3 and back to 2. The end tag of general then
    // lowers it to 1, and reading goes on until the end tag of language.
    int depth = 1;
    while (!reader.atEnd()) {
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            const QStringView element = reader.name();
            if (element == "keywords"_L1) {
                const XmlReader::Attributes attributes = reader.attributes();
                if (attributes.hasAttribute("casesensitive"_L1))
                    caseSensitive = DefinitionAttributes::toBool(attributes.value("casesensitive"_L1)) ? Qt::CaseSensitive : Qt::CaseInsensitive;
                // Added first, then removed, so a character named in both attributes is no
                // delimiter.
                wordDelimiters.append(attributes.value("additionalDeliminator"_L1));
                wordDelimiters.remove(attributes.value("weakDeliminator"_L1));
                // Evaluated after the word delimiters are final: without the attribute, wrapping
                // takes over their changed set. With it, the given characters are added to the
                // wrap set and the changes above don't affect wrapping.
                const QStringView wordWrap = attributes.value("wordWrapDeliminator"_L1);
                if (wordWrap.isEmpty())
                    wordWrapDelimiters = wordDelimiters;
                else
                    wordWrapDelimiters.append(wordWrap);
            } else if (element == "folding"_L1) {
                const XmlReader::Attributes attributes = reader.attributes();
                if (attributes.hasAttribute("indentationsensitive"_L1))
                    indentationBasedFolding = DefinitionAttributes::toBool(attributes.value("indentationsensitive"_L1));
            } else if (element == "emptyLines"_L1) {
                readSection(reader, u"emptyLine", [this](const XmlReader::Attributes &attributes) {
                    foldingIgnoreList.append(attributes.value("regexpr"_L1).toString());
                });
            } else if (element == "comments"_L1) {
                readSection(reader, u"comment", [this](const XmlReader::Attributes &attributes) {
                    // Any other name counts as the block comment. If a kind occurs repeatedly, the
                    // last one wins.
                    if (attributes.value("name"_L1) == "singleLine"_L1) {
                        singleLineCommentMarker = attributes.value("start"_L1).toString();
                        singleLineCommentPosition = attributes.value("position"_L1) == "afterwhitespace"_L1 ? CommentPosition::AfterWhitespace
                                                                                                         : CommentPosition::StartOfLine;
                    } else {
                        multiLineCommentStartMarker = attributes.value("start"_L1).toString();
                        multiLineCommentEndMarker = attributes.value("end"_L1).toString();
                    }
                });
            } else if (element == "spellchecking"_L1) {
                readSection(reader, u"encoding", [this](const XmlReader::Attributes &attributes) {
                    // One UTF-16 unit is kept per entry, the first. The emptiness test must
                    // precede front(), which needs at least one character.
                    const QStringView character = attributes.value("char"_L1);
                    if (!character.isEmpty())
                        characterEncodings.append({character.front(), attributes.value("string"_L1).toString()});
                });
            } else {
                // Applies to elements after general too while depth is still above 1, so a
                // highlighting section has to come before general to be read.
                reader.skipCurrentElement();
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (depth == 1)
                return;
            --depth;
            break;
        default:
            break;
        }
        reader.readNext();
    }
}

// Runs after the lists are in the map, because a list may include one that stands further down in
// the file. If A and B include each other's lists, B's request to load A returns at once, and B
// gets A's list as it is at that moment.
void DefinitionData::mergeAllKeywordIncludes()
{
    if (keywordsReady)
        return;
    // Set first: a definition reached again through its own includes must not re-read its lists.
    keywordsReady = true;
    const KeywordListFinder find = keywordListFinder();
    for (KeywordList &list : keywordLists)
        list.mergeKeywordIncludes(find);
}

// The returned function captures this definition and must not outlive it.
KeywordListFinder DefinitionData::keywordListFinder()
{
    return [this](const QString &include) {
        IncludedKeywordList found;
        // "types##C++" has its separator at 5: left(5) is the list "types" and mid(7) the
        // definition "C++". Without "##" the include names a list of this definition.
        const qsizetype separator = include.indexOf("##"_L1);
        if (separator >= 0) {
            found.foreign = true;
            const QString definitionName = include.mid(separator + 2);
            // Starts out invalid, so a definition without a registry ends in the warning below.
            Definition other;
            if (registry)
                other = registry->definitionForName(definitionName);
            if (other.isValid()) {
                DefinitionData *otherData = DefinitionData::get(other);
                // Keyword lists suffice here, which avoids creating the other definition's
                // contexts. The result needs no check: if loading fails, the lookup below finds no
                // list.
                otherData->load(DefinitionData::OnlyKeywords::Yes);
                // Points into the other definition's own map. It stays usable after the local
                // handle is gone because the registry holds that definition.
                found.list = otherData->keywordList(include.left(separator));
            } else {
                qCWarning(Log) << "Unable to resolve external include keyword for definition" << definitionName << "in" << name;
            }
        } else {
            found.list = keywordList(include);
        }
        // Also follows the warning about an unknown definition, so such an include logs two
        // messages.
        if (!found.list)
            qCWarning(Log) << "Unresolved include keyword" << include << "in" << name;
        return found;
    };
}

// Considers the includes written in the list itself, not those reached through another list.
bool DefinitionData::keywordListIncludes(const KeywordList &including, const KeywordList &other, const DefinitionData &otherDefinition) const
{
    for (const QString &include : including.includesRead()) {
        const qsizetype separator = include.indexOf("##"_L1);
        if (separator < 0) {
            // An include without "##" refers to this definition, so the name alone proves nothing
            // when the other list belongs elsewhere.
            if (this == &otherDefinition && include == other.name())
                return true;
        } else if (QStringView(include).left(separator) == other.name() && registry) {
            // Found as the include found it.
            const Definition found = registry->definitionForName(include.mid(separator + 2));
            // Compared by the shared data, not by name, since an include may use one of the
            // definition's alternative names.
            if (DefinitionData::get(found) == &otherDefinition)
                return true;
        }
    }
    return false;
}
}

// velloram-validate: checks syntax definitions (and optionally the themes that
// style them) before they are compiled in, and writes the CBOR index of a
// definition directory.

#include "contextdata_p.h"
#include "patternsyntax_p.h"
#include "xmlreader_p.h"
#include "definition.h"
#include "repository.h"
#include "theme.h"

#include <QCborStreamWriter>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMap>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdio>
#include <functional>
#include <limits>
#include <optional>

namespace
{
using namespace Velloram;

// One entry of a keyword list, its text trimmed and its line taken at the start tag. The line
// travels with the text because the checks run after the reader is gone, and a message about a
// keyword or an include must still point at its own place.
struct Item {
    QString text;
    int line = 0;
};

// The type is the bare element name, which checkRule dispatches on. An absent attribute and an
// empty one both read as an empty string through value(), so has() is needed where they differ: a
// rule with attribute="" uses a format of that empty name, a rule without the attribute uses none.
struct RuleInfo {
    QString type;
    int line = 0;
    QXmlStreamAttributes attributes;
    QString value(const char *name) const { return attributes.value(QLatin1String(name)).toString(); }
    bool has(const char *name) const { return attributes.hasAttribute(QLatin1String(name)); }
};

// Checks that follow switches identify a context by its address, not its name, since two
// definitions may each have a context of the same name.
struct ContextInfo {
    QString name;
    int line = 0;
    QXmlStreamAttributes attributes;
    QList<RuleInfo> rules;
};

// Includes are kept apart as plain text and resolved only by the checks, because the list they
// name may belong to a definition that has not been read yet.
struct ListInfo {
    QString name;
    int line = 0;
    QList<Item> items;
    QList<Item> includes;
};

// The flag tells a missing defStyleNum, which is allowed, from an empty one, which checkItemDatas
// reports as naming no default style.
struct ItemDataInfo {
    QString name;
    QString defStyleNum;
    bool hasDefStyleNum = false;
    int line = 0;
};

// Everything the checks need from one XML file, gathered in a single pass. The checks hold plain
// pointers to these objects and to the contexts and lists inside them, so neither may move or
// change once checking has begun.
struct DefinitionFile {
    QString path;
    QString fileName;
    bool wellFormed = true;
    bool hasLanguage = false;
    int languageLine = 1;
    QXmlStreamAttributes language;
    QList<ListInfo> lists;
    QList<ContextInfo> contexts;
    QList<ItemDataInfo> itemDatas;
    QString additionalDeliminator;
    QString weakDeliminator;
    Qt::CaseSensitivity keywordCase = Qt::CaseSensitive;

    QString attribute(const char *name) const { return language.value(QLatin1String(name)).toString(); }
    QString name() const { return attribute("name"); }
    const ContextInfo *context(const QString &contextName) const
    {
        // The first context of a name wins. A second one of the same name is never returned here,
        // so no switch leads to it and checkReachability reports it.
        for (const ContextInfo &context : contexts) {
            if (context.name == contextName)
                return &context;
        }
        return nullptr;
    }
    const ListInfo *list(const QString &listName) const
    {
        for (const ListInfo &list : lists) {
            if (list.name == listName)
                return &list;
        }
        return nullptr;
    }
};

// Shared by all checks and raised only in report(). main reads it twice: to decide whether the
// index may be written, and again for the exit status, so a failure while writing the index still
// counts.
int errorCount = 0;

void report(const QString &path, int line, const QString &sentence)
{
    ++errorCount;
    std::fprintf(stderr, "%s:%d: %s\n", qPrintable(QDir::toNativeSeparators(path)), line, sentence.toUtf8().constData());
}

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

// Said, but not counted as an error: the file still works.
void warn(const QString &path, int line, const QString &sentence)
{
    std::fprintf(stderr, "%s:%d: warning: %s\n", qPrintable(QDir::toNativeSeparators(path)), line, sentence.toUtf8().constData());
}

// Nested repeats that can share out the same text in many ways, such as
// (a+)+ or (.*a){20}: on a line that almost matches, the engine tries every
// way before it gives up. Found as an unbounded repeat, inside a repeat of
// more than once, whose units may also be taken by what follows it there.
namespace RunawayNesting
{
using Velloram::mayTakeNothing;
using Velloram::PatternNode;
using Velloram::UnitSet;
using Kind = PatternNode::Kind;

// The units a match of node may begin with.
void first(const PatternNode &node, UnitSet &set)
{
    // In a sequence a later child can begin the match only while all those before it may take
    // nothing: a?b gives both a and b, but ab gives a alone. Kinds not listed add no units, so
    // what they could begin with plays no part in the result.
    switch (node.kind) {
    case Kind::Unit:
        set.add(node.units);
        break;
    case Kind::Sequence:
        for (const PatternNode &child : node.children) {
            first(child, set);
            if (!mayTakeNothing(child))
                break;
        }
        break;
    case Kind::Alternation:
    case Kind::Group:
    case Kind::AtomicGroup:
    case Kind::Repeat:
        for (const PatternNode &child : node.children)
            first(child, set);
        break;
    default:
        break;
    }
}

// Beyond ASCII the sets only say "some": classes such as \s and \w would all meet there.
bool overlap(const UnitSet &a, const UnitSet &b)
{
    return (a.ascii & b.ascii).any();
}

// Inside a repeated body: follow holds what may come right after node.
bool ambiguous(const PatternNode &node, const UnitSet &follow)
{
    switch (node.kind) {
    case Kind::Sequence:
        // Each child is judged against its own follow set, built from the siblings to its right up
        // to the first that must take something. In (.*a){20} the set after .* is just a, which .
        // can also take, so the pattern is found. In (a+b)+ the set after a+ is just b, and
        // nothing is found.
        for (size_t i = 0; i < node.children.size(); ++i) {
            UnitSet after;
            bool restNullable = true;
            for (size_t j = i + 1; j < node.children.size() && restNullable; ++j) {
                first(node.children[j], after);
                restNullable = mayTakeNothing(node.children[j]);
            }
            // When all the rest may be empty, the child can end the whole sequence, and what
            // follows the sequence also follows the child. This is how the next iteration of an
            // outer repeat becomes visible to the last repeat in its body.
            if (restNullable)
                after.add(follow);
            if (ambiguous(node.children[i], after))
                return true;
        }
        return false;
    case Kind::Alternation:
    case Kind::Group:
        return std::any_of(node.children.cbegin(), node.children.cend(), [&](const PatternNode &child) {
            return ambiguous(child, follow);
        });
    case Kind::Repeat: {
        // A possessive repeat keeps what it took, so its share of the text cannot be
        // redistributed.
        if (node.greed == PatternNode::Greed::Possessive)
            return false;
        const PatternNode &body = node.children.front();
        // Where an iteration may start, it may as well be what follows.
        UnitSet starts;
        first(body, starts);
        if (node.max == std::numeric_limits<int>::max() && overlap(starts, follow))
            return true;
        // With more than one iteration, the end of the body may be followed by its own start. In
        // (?:a*b?)* followed by c, the outer repeat does not overlap c, but a* inside it may be
        // followed by another a from the next round, and only this wider set shows it.
        UnitSet inner = follow;
        if (node.max > 1)
            first(body, inner);
        return ambiguous(body, inner);
    }
    default:
        // Atomic groups give nothing back; look-arounds and units hold no repeat of their own.
        return false;
    }
}

bool found(const PatternNode &node)
{
    // The starting point of the search is a repeat of more than once; its own first units serve as
    // the follow set, since another iteration may come right after the body. For (a+)+ that set is
    // a, the inner a+ also starts with a, and the two overlap. A repeat that passes is still
    // searched inside by the walk over the children.
    if (node.kind == Kind::Repeat && node.max > 1 && node.greed != PatternNode::Greed::Possessive) {
        const PatternNode &body = node.children.front();
        UnitSet next;
        first(body, next);
        if (ambiguous(body, next))
            return true;
    }
    if (node.kind == Kind::AtomicGroup)
        return false;
    return std::any_of(node.children.cbegin(), node.children.cend(), found);
}
}

// The attributes of the reader's current element, kept past the reader.
QXmlStreamAttributes attributesOf(const XmlReader &reader)
{
    QXmlStreamAttributes attributes;
    reader.attributes().forEach([&](QStringView name, QStringView value) {
        attributes.append(name.toString(), value.toString());
    });
    return attributes;
}

// The text directly inside the current element, its child elements skipped
// with what they hold; leaves the reader on the element's end tag.
QString elementTextSkippingChildren(XmlReader &reader)
{
    QString text;
    // Counts the child elements open at the moment. For foo<b>bar</b>baz the text bar arrives at
    // depth 1 and is dropped, giving foobaz. The end tag met at depth 0 is the element's own and
    // ends the loop; input that stops earlier returns what was gathered so far.
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::Characters:
            if (depth == 0)
                text += reader.text();
            break;
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            if (depth-- == 0)
                return text;
            break;
        default:
            break;
        }
    }
    return text;
}

// Every element directly inside a <context> is a rule; their children are never read.
void readContext(XmlReader &reader, ContextInfo &context)
{
    // The loop ends on the context's own end tag, so the caller must not expect to see that tag
    // again. The line is noted before the rule's content is skipped, as skipping moves the reader
    // on.
    while (reader.readNextStartElement()) {
        RuleInfo rule;
        rule.type = reader.name().toString();
        rule.line = int(reader.lineNumber());
        rule.attributes = attributesOf(reader);
        context.rules.append(rule);
        reader.skipCurrentElement();
    }
}

void readList(XmlReader &reader, ListInfo &list)
{
    while (reader.readNextStartElement()) {
        // Line and element kind are both taken before the text is read: reading it leaves the
        // reader on the end tag, perhaps several lines further down.
        const int line = int(reader.lineNumber());
        if (reader.name() == QLatin1String("item") || reader.name() == QLatin1String("include")) {
            const bool isItem = reader.name() == QLatin1String("item");
            const QString text = elementTextSkippingChildren(reader).trimmed();
            (isItem ? list.items : list.includes).append({text, line});
        } else {
            // An element of another kind must be consumed whole, or its children would be taken
            // for entries of this list.
            reader.skipCurrentElement();
        }
    }
}

// Collects without judging: only an unreadable file or broken XML is reported here. A file is
// returned in either case, marked as not well-formed, and the header check then gives it no name,
// so references to it from other definitions are reported as unresolved.
DefinitionFile readDefinitionFile(const QString &path)
{
    DefinitionFile file;
    file.path = path;
    file.fileName = QFileInfo(path).fileName();
    QFile input(path);
    if (!input.open(QFile::ReadOnly)) {
        file.wellFormed = false;
        report(path, 0, QStringLiteral("cannot be read: %1").arg(input.errorString()));
        return file;
    }
    // The library's own reader: what it accepts and where it stops on an
    // error are what loading the definition will meet.
    XmlReader reader(input.readAll());
    // Names of the open elements, outermost first. Lists, contexts and item data count only under
    // their proper parent, so a stray element of the same name elsewhere is ignored. Each start
    // tag pushed must be matched by one end tag seen in this loop.
    QStringList stack;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement()) {
            stack.removeLast();
            continue;
        }
        if (!reader.isStartElement())
            continue;
        const QString name = reader.name().toString();
        const QString parent = stack.isEmpty() ? QString() : stack.last();
        const int line = int(reader.lineNumber());
        // The first language element counts, and a later one changes nothing. It is the only
        // element here taken without regard to its parent.
        if (name == QLatin1String("language") && !file.hasLanguage) {
            file.hasLanguage = true;
            file.languageLine = line;
            file.language = attributesOf(reader);
        } else if (name == QLatin1String("list") && parent == QLatin1String("highlighting")) {
            ListInfo list;
            list.name = reader.attributes().value(QLatin1String("name")).toString();
            list.line = line;
            readList(reader, list);
            file.lists.append(list);
            // readList has already consumed the end tag, so the name must not be pushed: no end
            // tag would come to take it off again, and the parent of every later element would be
            // wrong. Contexts leave the loop the same way.
            continue;
        } else if (name == QLatin1String("context") && parent == QLatin1String("contexts")) {
            ContextInfo context;
            context.name = reader.attributes().value(QLatin1String("name")).toString();
            context.line = line;
            context.attributes = attributesOf(reader);
            readContext(reader, context);
            file.contexts.append(context);
            continue;
        } else if (name == QLatin1String("itemData") && parent == QLatin1String("itemDatas")) {
            ItemDataInfo item;
            const QXmlStreamAttributes attributes = attributesOf(reader);
            item.name = attributes.value(QLatin1String("name")).toString();
            item.hasDefStyleNum = attributes.hasAttribute(QLatin1String("defStyleNum"));
            item.defStyleNum = attributes.value(QLatin1String("defStyleNum")).toString();
            item.line = line;
            file.itemDatas.append(item);
        } else if (name == QLatin1String("keywords") && parent == QLatin1String("general")) {
            const QXmlStreamAttributes attributes = attributesOf(reader);
            file.additionalDeliminator = attributes.value(QLatin1String("additionalDeliminator")).toString();
            file.weakDeliminator = attributes.value(QLatin1String("weakDeliminator")).toString();
            // Without the attribute the comparison stays case-sensitive, the default set in
            // DefinitionFile; toBool is asked only about a value that is really there.
            if (attributes.hasAttribute(QLatin1String("casesensitive")))
                file.keywordCase = DefinitionAttributes::toBool(attributes.value(QLatin1String("casesensitive"))) ? Qt::CaseSensitive
                                                                                                                 : Qt::CaseInsensitive;
        }
        stack.append(name);
    }
    if (reader.hasError()) {
        file.wellFormed = false;
        report(path, int(reader.lineNumber()), QStringLiteral("XML is not well-formed: %1").arg(reader.errorString()));
    }
    return file;
}

// The naming rule for definition files: lower case, "+" as "p", "#" as
// "sharp", any other run of non-alphanumerics as one "-", trimmed.
QString expectedFileName(const QString &languageName)
{
    QString result;
    // A dash is only remembered, and written when a further piece arrives. That merges runs and
    // trims both ends: "Foo / Bar" gives foo-bar.xml, and trailing punctuation never reaches the
    // result. "C++" becomes cpp.xml and "C#" becomes csharp.xml, since + and # yield letters and
    // no dash.
    bool pendingDash = false;
    for (const QChar c : languageName.toLower()) {
        QString piece;
        if (c == u'+')
            piece = QStringLiteral("p");
        else if (c == u'#')
            piece = QStringLiteral("sharp");
        else if (c.isLetterOrNumber())
            piece = c;
        if (piece.isEmpty()) {
            pendingDash = true;
            continue;
        }
        if (pendingDash && !result.isEmpty())
            result += u'-';
        pendingDash = false;
        result += piece;
    }
    return result + QStringLiteral(".xml");
}

// Default word delimiters of every definition.
const QString DefaultDelimiters = QStringLiteral("\t !%&()*+,-./:;<=>?[\\]^{|}~");

// Additions come first and removals second, so a character named in both ends up as no delimiter.
// checkFile applies the file's changes to the defaults, and checkKeywordRule applies the rule's
// changes on top of that result.
QString applyDelimiterChanges(QString delimiters, const QString &additional, const QString &weak)
{
    for (const QChar c : additional) {
        if (!delimiters.contains(c))
            delimiters += c;
    }
    for (const QChar c : weak)
        delimiters.remove(c);
    return delimiters;
}

// A parsed context switch. A switch that only pops, or stays, has no target. An external one
// always has a target, even with an empty context, which then means the first context of the named
// definition.
struct SwitchTarget {
    int pops = 0;
    QString context;
    QString definition;
    bool external = false;
    bool hasTarget() const { return external || !context.isEmpty(); }
};

SwitchTarget parseSwitch(QString text)
{
    SwitchTarget target;
    if (text.isEmpty() || text == QLatin1String("#stay"))
        return target;
    // Each round takes one "#pop" off the front, and an exclamation mark ends the pops. For
    // "#pop#pop!Comment" the first round leaves "#pop!Comment", the second leaves "Comment" with
    // pops at 2. Leaving the loop at the mark keeps the rest from being read as a further pop.
    while (text.startsWith(QLatin1String("#pop"))) {
        ++target.pops;
        if (text.size() > 4 && text.at(4) == u'!') {
            text.remove(0, 5);
            break;
        }
        text.remove(0, 4);
    }
    // The part before "##" is the context and the part after it the definition: "Comment##C++"
    // names a context there, while "##C++" leaves the context empty.
    const qsizetype hashes = text.indexOf(QLatin1String("##"));
    if (hashes < 0) {
        target.context = text;
    } else {
        target.external = true;
        target.context = text.left(hashes);
        target.definition = text.mid(hashes + 2);
    }
    return target;
}

// A trial: a pattern that matches nothing at some position of a few short
// subjects can match the empty string.
bool matchesEmptyOnTrial(const QRegularExpression &expression)
{
    QStringList subjects = {QString(), QStringLiteral(" "), QStringLiteral("a"), QStringLiteral("Z"), QStringLiteral("0"),
                            QStringLiteral("_"), QStringLiteral("x y"), QStringLiteral("\t"), QStringLiteral("#"),
                            QStringLiteral("\""), QStringLiteral("'"), QStringLiteral("(x)"), QStringLiteral("-."),
                            QStringLiteral("</>="), QStringLiteral("\\"), QStringLiteral("ab12 cd"), QStringLiteral("\u00e9")};
    // The pattern's own text joins the subjects because it tends to hold the literal characters
    // the pattern looks for, which the fixed list may lack.
    subjects.append(expression.pattern());
    for (const QString &subject : std::as_const(subjects)) {
        // The offset runs up to and including the subject's size, so the end of the text is tried
        // too. Anchoring keeps the match at the offset under test; without it a non-empty match
        // further on could be returned in its place. Larger offsets also give look-behinds
        // something to look at.
        for (qsizetype offset = 0; offset <= subject.size(); ++offset) {
            const QRegularExpressionMatch match = expression.match(subject, offset, QRegularExpression::NormalMatch,
                                                                   QRegularExpression::AnchorAtOffsetMatchOption);
            if (match.hasMatch() && match.capturedLength() == 0)
                return true;
        }
    }
    return false;
}

// The expression's tree decides where it can; the trial is left for what
// the tree does not hold or cannot tell.
bool canMatchEmpty(const QRegularExpression &expression, const PatternNode *tree)
{
    // A missing tree is treated as undecided. The trial can miss an empty match that needs a
    // subject outside its list, which is why a definite answer from the tree goes first.
    switch (tree ? emptyMatch(*tree) : EmptyMatch::Unknown) {
    case EmptyMatch::Never:
        return false;
    case EmptyMatch::Sometimes:
        return true;
    case EmptyMatch::Unknown:
        break;
    }
    return matchesEmptyOnTrial(expression);
}

class Validator
{
public:
    // Filled completely by readDefinitions before the first check. byName stores indexes into this
    // list, and the checks keep pointers to its elements and compare them for identity, so adding,
    // removing or reordering files afterwards would break both.
    QList<DefinitionFile> files;
    // Lower-cased names and alternative names to the index of their file.
    QHash<QString, int> byName;

    const DefinitionFile *definition(const QString &name) const
    {
        // Lookup ignores case and also finds alternative names. It gives null for every name until
        // checkHeaders has filled byName, and for the names of files that checkHeaders passed over
        // as broken or without a language element.
        const auto it = byName.constFind(name.toLower());
        return it == byName.constEnd() ? nullptr : &files.at(*it);
    }

    void checkHeaders();
    void checkFile(const DefinitionFile &file);
    void checkReachability();
    void checkThemes(const QString &directory);
    void loadThroughEngine();
    bool writeIndex(const QString &indexPath);

private:
    // What one definition defines and uses, gathered while its parts are checked.
    struct FileUse {
        // Lives for one checkFile call. The formats are complete before a context or rule is
        // looked at, while the two sets of used names grow with every step and can be compared
        // with the definitions only at the end.
        QSet<QString> formats;
        QSet<QString> usedFormats;
        QSet<QString> lists;
        QSet<QString> reportedKeywords;
    };
    QSet<QString> checkItemDatas(const DefinitionFile &file) const;
    void checkKeywordLists(const DefinitionFile &file, FileUse &use) const;
    void addListsIncludedElsewhere(const DefinitionFile &file, FileUse &use) const;
    void checkContextHeader(const DefinitionFile &file, const ContextInfo &context, FileUse &use);
    void checkRule(const DefinitionFile &file, const RuleInfo &rule, const QString &fileDelimiters, const QSet<QString> &closed,
                   FileUse &use);
    void checkKeywordRule(const DefinitionFile &file, const RuleInfo &rule, const QString &fileDelimiters, FileUse &use) const;
    void checkRegExprRule(const DefinitionFile &file, const RuleInfo &rule, bool lookAhead) const;
    void reportUnused(const DefinitionFile &file, const FileUse &use) const;
    QStringList resolvedKeywords(const DefinitionFile &file, const ListInfo &list, QSet<const ListInfo *> &visiting) const;
    QSet<QString> closedRegions(const DefinitionFile &file) const;
    void checkSwitch(const DefinitionFile &file, const QString &text, int line);
    QHash<const DefinitionFile *, QString> copyForLoading(const QString &syntaxDirectory) const;
    QList<const DefinitionFile *> loadingOrder() const;
};

// Besides checking the header, this registers each file's names in byName, which all later
// resolving of "##" references depends on. It must therefore run over all files before checkFile
// sees any of them.
void Validator::checkHeaders()
{
    for (int i = 0; i < files.size(); ++i) {
        const DefinitionFile &file = files.at(i);
        if (!file.wellFormed)
            continue;
        if (!file.hasLanguage) {
            report(file.path, 1, QStringLiteral("has no language element"));
            continue;
        }
        for (const char *required : {"name", "section", "version"}) {
            if (file.attribute(required).isEmpty())
                report(file.path, file.languageLine, QStringLiteral("the language element has no %1").arg(QLatin1String(required)));
        }
        const QString marlversion = file.attribute("marlversion");
        const qsizetype dot = marlversion.indexOf(u'.');
        // Catches a missing dot, an empty value and a dot in first place, all of which leave no
        // major number to read.
        if (dot <= 0) {
            report(file.path, file.languageLine, QStringLiteral("marlversion %1 is not a version").arg(quoted(marlversion)));
        } else {
            const int major = DefinitionAttributes::toInt(QStringView(marlversion).left(dot), 0);
            const int minor = DefinitionAttributes::toInt(QStringView(marlversion).mid(dot + 1), 0);
            // The parts compare as whole numbers, not as a decimal fraction: 6.10 has minor 10 and
            // counts as newer than 6.3.
            if (major > 6 || (major == 6 && minor > 3))
                report(file.path, file.languageLine, QStringLiteral("marlversion %1 is newer than 6.3").arg(quoted(marlversion)));
        }
        const QString name = file.name();
        if (!name.isEmpty() && file.fileName != expectedFileName(name))
            report(file.path, file.languageLine,
                   QStringLiteral("the file name should be %1 for the language %2").arg(quoted(expectedFileName(name)), quoted(name)));

        QStringList names;
        if (!name.isEmpty())
            names.append(name);
        names += file.attribute("alternativeNames").split(u';', Qt::SkipEmptyParts);
        for (const QString &each : std::as_const(names)) {
            const QString key = each.toLower();
            const auto it = byName.constFind(key);
            // The first file to claim a name keeps it. The test on the index lets a file repeat
            // its own name among its alternatives, while another file's claim is reported and
            // leaves the entry as it was.
            if (it != byName.constEnd() && *it != i)
                report(file.path, file.languageLine,
                       QStringLiteral("the name %1 is already used by %2").arg(quoted(each), files.at(*it).fileName));
            else
                byName.insert(key, i);
        }
    }
}

// Checks only where a switch leads; the number of pops is not looked at, and a switch without a
// target passes. Context headers, ordinary rules and includes all come through here, so their
// targets resolve by the same rules.
void Validator::checkSwitch(const DefinitionFile &file, const QString &text, int line)
{
    const SwitchTarget target = parseSwitch(text);
    if (!target.hasTarget())
        return;
    if (!target.external) {
        if (!file.context(target.context))
            report(file.path, line, QStringLiteral("the context %1 does not exist").arg(quoted(target.context)));
        return;
    }
    const DefinitionFile *other = definition(target.definition);
    if (!other) {
        report(file.path, line, QStringLiteral("the definition %1 does not exist").arg(quoted(target.definition)));
        return;
    }
    if (!target.context.isEmpty() && !other->context(target.context))
        report(file.path, line,
               QStringLiteral("the context %1 does not exist in the definition %2").arg(quoted(target.context), quoted(target.definition)));
    // An empty context after "##" means the first one of that definition, so the definition must
    // have at least one.
    if (target.context.isEmpty() && other->contexts.isEmpty())
        report(file.path, line, QStringLiteral("the definition %1 has no context").arg(quoted(target.definition)));
}

QStringList Validator::resolvedKeywords(const DefinitionFile &file, const ListInfo &list, QSet<const ListInfo *> &visiting) const
{
    QStringList keywords;
    for (const Item &item : list.items)
        keywords.append(item.text);
    // Lists may include each other in a circle. A list met again gives its own items but does not
    // follow its includes a second time, which ends the recursion. With A and B including each
    // other, starting at A yields A's items, B's, then A's once more; callers must accept
    // duplicates.
    if (visiting.contains(&list))
        return keywords;
    visiting.insert(&list);
    for (const Item &include : list.includes) {
        const qsizetype hashes = include.text.indexOf(QLatin1String("##"));
        // Plain names in an include are looked up in the list's owner, not in the file where
        // resolving began, so the owner is passed on with each step. An include that leads nowhere
        // is left out silently here because checkKeywordLists reports it.
        const DefinitionFile *owner = hashes < 0 ? &file : definition(include.text.mid(hashes + 2));
        const ListInfo *included = owner ? owner->list(hashes < 0 ? include.text : include.text.left(hashes)) : nullptr;
        if (included)
            keywords += resolvedKeywords(*owner, *included, visiting);
    }
    return keywords;
}

// Region names that this definition, or one it switches to or includes, ends.
QSet<QString> Validator::closedRegions(const DefinitionFile &start) const
{
    QSet<QString> regions;
    // Definitions commonly refer to each other, so each is visited once. The search follows
    // references transitively: a region opened here may be ended by a definition two switches
    // away.
    QSet<const DefinitionFile *> seen;
    QList<const DefinitionFile *> pending = {&start};
    while (!pending.isEmpty()) {
        const DefinitionFile *file = pending.takeLast();
        if (seen.contains(file))
            continue;
        seen.insert(file);
        for (const ContextInfo &context : file->contexts) {
            for (const RuleInfo &rule : context.rules) {
                if (rule.has("endRegion"))
                    regions.insert(rule.value("endRegion"));
                const SwitchTarget target = parseSwitch(rule.value("context"));
                if (target.external) {
                    if (const DefinitionFile *other = definition(target.definition))
                        pending.append(other);
                }
            }
        }
    }
    return regions;
}

// Per definition: item data, keyword lists, contexts and their rules, then
// what is defined but never used. Each step reports in file order.
void Validator::checkFile(const DefinitionFile &file)
{
    // The order matters: rules are checked against the formats gathered first, and reportUnused
    // can judge only after every context, rule and including list has recorded what it uses.
    FileUse use;
    use.formats = checkItemDatas(file);
    checkKeywordLists(file, use);
    addListsIncludedElsewhere(file, use);

    const QString fileDelimiters = applyDelimiterChanges(DefaultDelimiters, file.additionalDeliminator, file.weakDeliminator);
    const QSet<QString> closed = closedRegions(file);
    for (const ContextInfo &context : file.contexts) {
        checkContextHeader(file, context, use);
        for (const RuleInfo &rule : context.rules)
            checkRule(file, rule, fileDelimiters, closed, use);
    }
    reportUnused(file, use);
}

// The names of the file's formats; a defStyleNum must name a default style.
QSet<QString> Validator::checkItemDatas(const DefinitionFile &file) const
{
    QSet<QString> formats;
    for (const ItemDataInfo &item : file.itemDatas) {
        formats.insert(item.name);
        // The value must be "ds" followed by a key of Theme::TextStyle, so "dsOthers" is looked up
        // as "Others". Taking the keys from the enum's meta data keeps this check in step when a
        // style is added. The match is case-sensitive.
        if (item.hasDefStyleNum) {
            bool known = false;
            if (item.defStyleNum.startsWith(QLatin1String("ds"))) {
                const QMetaEnum styles = QMetaEnum::fromType<Theme::TextStyle>();
                styles.keyToValue(item.defStyleNum.mid(2).toUtf8().constData(), &known);
            }
            if (!known)
                report(file.path, item.line,
                       QStringLiteral("the itemData %1 has the defStyleNum %2, which is not a default style")
                           .arg(quoted(item.name), quoted(item.defStyleNum)));
        }
    }
    return formats;
}

// Keyword includes resolve, and no keyword stands twice in its list.
void Validator::checkKeywordLists(const DefinitionFile &file, FileUse &use) const
{
    for (const ListInfo &list : file.lists) {
        for (const Item &include : list.includes) {
            const qsizetype hashes = include.text.indexOf(QLatin1String("##"));
            // An include within the file marks its target as used straight away, even when the
            // target does not exist. Those from other files are marked in
            // addListsIncludedElsewhere.
            if (hashes < 0) {
                use.lists.insert(include.text);
                if (!file.list(include.text))
                    report(file.path, include.line, QStringLiteral("the keyword include %1 does not resolve").arg(quoted(include.text)));
            } else {
                const DefinitionFile *other = definition(include.text.mid(hashes + 2));
                if (!other || !other->list(include.text.left(hashes)))
                    report(file.path, include.line, QStringLiteral("the keyword include %1 does not resolve").arg(quoted(include.text)));
            }
        }
        QSet<QString> seen;
        for (const Item &item : list.items) {
            // Two keywords differing only in case are duplicates when the file ignores case, for
            // then both match the same text. Only the list's own items are compared; the same
            // keyword may also come in through an include.
            const QString key = file.keywordCase == Qt::CaseInsensitive ? item.text.toLower() : item.text;
            if (seen.contains(key))
                report(file.path, item.line, QStringLiteral("the keyword %1 stands twice in the list %2").arg(quoted(item.text), quoted(list.name)));
            seen.insert(key);
        }
    }
}

// Lists that other definitions include are used too.
void Validator::addListsIncludedElsewhere(const DefinitionFile &file, FileUse &use) const
{
    for (const DefinitionFile &other : std::as_const(files)) {
        for (const ListInfo &list : other.lists) {
            for (const Item &include : list.includes) {
                const qsizetype hashes = include.text.indexOf(QLatin1String("##"));
                // Comparing addresses, not names, also catches an include that calls this
                // definition by an alternative name or in other letter case. If a second file lost
                // the name, the include counts for the file that kept it.
                if (hashes >= 0 && definition(include.text.mid(hashes + 2)) == &file)
                    use.lists.insert(include.text.left(hashes));
            }
        }
    }
}

// The context's own format and its line-end, empty-line and fall-through switches.
void Validator::checkContextHeader(const DefinitionFile &file, const ContextInfo &context, FileUse &use)
{
    const QString contextFormat = context.attributes.value(QLatin1String("attribute")).toString();
    if (!contextFormat.isEmpty()) {
        use.usedFormats.insert(contextFormat);
        if (!use.formats.contains(contextFormat))
            report(file.path, context.line, QStringLiteral("the format %1 has no itemData").arg(quoted(contextFormat)));
    }
    // An absent attribute reads as an empty string, which parseSwitch takes as staying, so it
    // needs no test of its own.
    for (const char *attribute : {"lineEndContext", "lineEmptyContext", "fallthroughContext"})
        checkSwitch(file, context.attributes.value(QLatin1String(attribute)).toString(), context.line);
}

void Validator::checkRule(const DefinitionFile &file, const RuleInfo &rule, const QString &fileDelimiters, const QSet<QString> &closed,
                          FileUse &use)
{
    // An include has no match of its own, so it leaves before the checks on format, regions and
    // patterns. Its target resolves like a switch target, once pops and "#stay" have been turned
    // away.
    if (rule.type == QLatin1String("IncludeRules")) {
        const QString target = rule.value("context");
        if (!target.isEmpty()) {
            const SwitchTarget parsed = parseSwitch(target);
            // An include names a context or a definition, never pops.
            if (parsed.pops > 0 || target == QLatin1String("#stay"))
                report(file.path, rule.line, QStringLiteral("the included context %1 does not exist").arg(quoted(target)));
            else
                checkSwitch(file, target, rule.line);
        }
        return;
    }
    const bool lookAhead = DefinitionAttributes::toBool(rule.value("lookAhead"));
    // The format of a lookAhead rule neither has to exist nor counts as used. An itemData named
    // only by such rules is therefore reported as unused.
    if (!lookAhead && rule.has("attribute")) {
        const QString format = rule.value("attribute");
        use.usedFormats.insert(format);
        if (!use.formats.contains(format))
            report(file.path, rule.line, QStringLiteral("the format %1 has no itemData").arg(quoted(format)));
    }
    checkSwitch(file, rule.value("context"), rule.line);
    // Such a rule takes no text, so the switch is its whole effect. A pop is enough: "#pop"
    // passes, while "#stay" or no context at all is reported.
    if (lookAhead && !parseSwitch(rule.value("context")).hasTarget() && parseSwitch(rule.value("context")).pops == 0)
        report(file.path, rule.line, QStringLiteral("a lookAhead rule without a context switch never moves on"));

    if (rule.has("beginRegion") && !rule.value("beginRegion").isEmpty() && !closed.contains(rule.value("beginRegion")))
        report(file.path, rule.line, QStringLiteral("the region %1 is opened but never closed").arg(quoted(rule.value("beginRegion"))));

    if (rule.type == QLatin1String("keyword"))
        checkKeywordRule(file, rule, fileDelimiters, use);
    else if (rule.type == QLatin1String("RegExpr"))
        checkRegExprRule(file, rule, lookAhead);
}

// The list exists, is not empty, and none of its keywords holds a delimiter
// (each such keyword is reported once per list, at its item).
void Validator::checkKeywordRule(const DefinitionFile &file, const RuleInfo &rule, const QString &fileDelimiters, FileUse &use) const
{
    const QString listName = rule.value("String");
    // Marked as used before the lookup. The marking is harmless for a missing name, since
    // reportUnused goes through the lists that exist.
    use.lists.insert(listName);
    const ListInfo *list = file.list(listName);
    if (!list) {
        report(file.path, rule.line, QStringLiteral("the keyword list %1 does not exist").arg(quoted(listName)));
        return;
    }
    QSet<const ListInfo *> visiting;
    const QStringList keywords = resolvedKeywords(file, *list, visiting);
    if (keywords.isEmpty()) {
        report(file.path, rule.line, QStringLiteral("the keyword list %1 is empty").arg(quoted(listName)));
        return;
    }
    // Worked out per rule, so the same list can be fine for one rule and not for another. The
    // keyword "foo-bar" holds the default delimiter -, and passes only where the file or the rule
    // lists - as a weak one.
    const QString delimiters = applyDelimiterChanges(fileDelimiters, rule.value("additionalDeliminator"), rule.value("weakDeliminator"));
    for (const QString &keyword : keywords) {
        for (const QChar c : keyword) {
            if (!delimiters.contains(c))
                continue;
            // The key joins list and keyword with a line break to keep the two apart. It is
            // recorded when a keyword is reported, not when it is checked, so a later rule with
            // other delimiters can still bring up one that passed before.
            if (!use.reportedKeywords.contains(listName + u'\n' + keyword)) {
                use.reportedKeywords.insert(listName + u'\n' + keyword);
                // A keyword that came in through an include is not among the list's own items, so
                // its message stays on the line of the rule.
                int line = rule.line;
                for (const Item &item : list->items) {
                    if (item.text == keyword)
                        line = item.line;
                }
                report(file.path, line, QStringLiteral("the keyword %1 contains the delimiter %2 and can never match").arg(quoted(keyword), quoted(c)));
            }
            break;
        }
    }
}

// The expression compiles, can only match something, and does not nest
// repeats that backtrack without bound (a warning).
void Validator::checkRegExprRule(const DefinitionFile &file, const RuleInfo &rule, bool lookAhead) const
{
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (DefinitionAttributes::toBool(rule.value("insensitive")))
        options |= QRegularExpression::CaseInsensitiveOption;
    if (DefinitionAttributes::toBool(rule.value("minimal")))
        options |= QRegularExpression::InvertedGreedinessOption;
    const QString pattern = rule.value("String");
    const QRegularExpression expression(pattern, options);
    // The tree is built under the same case and greediness options as the expression; otherwise it
    // would describe another pattern than the one being judged.
    const auto tree = Velloram::parsePattern(pattern, options.testFlag(QRegularExpression::CaseInsensitiveOption),
                                             options.testFlag(QRegularExpression::InvertedGreedinessOption));
    // At most one finding per rule, the gravest first. The empty-match test needs an expression
    // that compiles, so it must stay behind the validity test. A lookAhead rule may match nothing,
    // but is still examined for nested repeats.
    if (!expression.isValid())
        report(file.path, rule.line, QStringLiteral("the regular expression %1 does not compile: %2").arg(quoted(pattern), expression.errorString()));
    else if (!lookAhead && canMatchEmpty(expression, tree.get()))
        report(file.path, rule.line,
               QStringLiteral("the regular expression %1 can match the empty string, and such a match never counts").arg(quoted(pattern)));
    else if (tree && RunawayNesting::found(*tree))
        warn(file.path, rule.line,
             QStringLiteral("the regular expression %1 nests unbounded repeats over the same characters, which can "
                            "backtrack without bound on lines that almost match")
                 .arg(quoted(pattern)));
}

// Formats and keyword lists that nothing uses.
void Validator::reportUnused(const DefinitionFile &file, const FileUse &use) const
{
    for (const ItemDataInfo &item : file.itemDatas) {
        if (!use.usedFormats.contains(item.name))
            report(file.path, item.line, QStringLiteral("the itemData %1 is used by no rule or context").arg(quoted(item.name)));
    }
    for (const ListInfo &list : file.lists) {
        if (!use.lists.contains(list.name))
            report(file.path, list.line, QStringLiteral("the keyword list %1 is used by no rule").arg(quoted(list.name)));
    }
}

void Validator::checkReachability()
{
    // Every definition's first context is where highlighting starts; "##"
    // switches and includes carry on into other definitions.
    using Node = std::pair<const DefinitionFile *, const ContextInfo *>;
    // Holds contexts already expanded, which ends the walk where contexts switch in circles. Every
    // file's first context is a root, so a definition that no other one refers to is still walked.
    QSet<const ContextInfo *> reached;
    QList<Node> pending;
    for (const DefinitionFile &file : std::as_const(files)) {
        if (!file.contexts.isEmpty())
            pending.append({&file, &file.contexts.first()});
    }
    while (!pending.isEmpty()) {
        const auto [file, context] = pending.takeLast();
        if (reached.contains(context))
            continue;
        reached.insert(context);
        QStringList targets;
        for (const char *attribute : {"lineEndContext", "lineEmptyContext", "fallthroughContext"})
            targets.append(context->attributes.value(QLatin1String(attribute)).toString());
        for (const RuleInfo &rule : context->rules)
            targets.append(rule.value("context"));
        for (const QString &text : std::as_const(targets)) {
            // Pops are ignored: they lead back to a context that was entered before and was
            // therefore reached already. Only a named target can open up a new one.
            const SwitchTarget target = parseSwitch(text);
            if (!target.hasTarget())
                continue;
            // The owner goes along with the context because a plain name in the next context's
            // rules must be looked up in the definition that holds it. Targets that do not resolve
            // are skipped, as checkSwitch has its own message for them.
            const DefinitionFile *owner = target.external ? definition(target.definition) : file;
            if (!owner || owner->contexts.isEmpty())
                continue;
            const ContextInfo *next = target.context.isEmpty() ? &owner->contexts.first() : owner->context(target.context);
            if (next)
                pending.append({owner, next});
        }
    }
    for (const DefinitionFile &file : std::as_const(files)) {
        for (const ContextInfo &context : file.contexts) {
            if (!reached.contains(&context))
                report(file.path, context.line, QStringLiteral("the context %1 is never reached").arg(quoted(context.name)));
        }
    }
}

int lineOf(const QByteArray &text, qsizetype offset)
{
    return offset < 0 ? 1 : int(text.left(offset).count('\n')) + 1;
}

void Validator::checkThemes(const QString &directory)
{
    const QStringList themeFiles = QDir(directory).entryList({QStringLiteral("*.theme")}, QDir::Files, QDir::Name);
    for (const QString &name : themeFiles) {
        const QString path = QDir(directory).filePath(name);
        QFile file(path);
        if (!file.open(QFile::ReadOnly)) {
            report(path, 0, QStringLiteral("cannot be read: %1").arg(file.errorString()));
            continue;
        }
        const QByteArray bytes = file.readAll();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError) {
            report(path, lineOf(bytes, error.offset), QStringLiteral("the theme is not valid JSON: %1").arg(error.errorString()));
            continue;
        }
        // The parsed JSON carries no positions, so lines are found by searching the raw bytes for
        // the quoted key. Each search starts where the enclosing key was found, so that an equal
        // word earlier in the file, such as the theme's own name, is not taken for it.
        const qsizetype customStart = bytes.indexOf("\"custom-styles\"");
        const QJsonObject customStyles = document.object().value(QLatin1String("custom-styles")).toObject();
        for (auto it = customStyles.constBegin(); it != customStyles.constEnd(); ++it) {
            const qsizetype definitionAt = bytes.indexOf(u'"' + it.key().toUtf8() + u'"', customStart);
            const DefinitionFile *styled = nullptr;
            // Compares exactly with the language name, not through definition(), so a theme that
            // uses an alternative name or other letter case is reported.
            for (const DefinitionFile &candidate : std::as_const(files)) {
                if (candidate.name() == it.key())
                    styled = &candidate;
            }
            if (!styled) {
                report(path, lineOf(bytes, definitionAt),
                       QStringLiteral("the custom styles name the definition %1, which does not exist").arg(quoted(it.key())));
                continue;
            }
            const QJsonObject styles = it.value().toObject();
            for (auto format = styles.constBegin(); format != styles.constEnd(); ++format) {
                const bool known = std::any_of(styled->itemDatas.cbegin(), styled->itemDatas.cend(), [&](const ItemDataInfo &item) {
                    return item.name == format.key();
                });
                if (!known)
                    report(path, lineOf(bytes, bytes.indexOf(u'"' + format.key().toUtf8() + u'"', definitionAt)),
                           QStringLiteral("the custom styles name the format %1, which the definition %2 does not have")
                               .arg(quoted(format.key()), quoted(it.key())));
            }
        }
    }
}

// One captured message; the flag only selects the wording in the report, and both kinds count as
// errors.
struct EngineMessage {
    QString text;
    bool warning;
};
// Message handlers are plain functions without a context argument, so the place to collect into
// has to be global. It points at a local list of loadThroughEngine and is null outside that call.
QList<EngineMessage> *engineMessages = nullptr;
QtMessageHandler previousHandler = nullptr;

void collectMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Messages of the library's category are swallowed here. All above info level are kept, and of
    // the debug and info ones just those that begin with "Invalid regexp:"; the other ones vanish.
    // Messages of every other category pass on to the handler that was installed before.
    if (engineMessages && context.category && qstrcmp(context.category, "orvane.velloram") == 0) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            engineMessages->append({message, true});
        else if (message.startsWith(QLatin1String("Invalid regexp:")))
            engineMessages->append({message, false});
        return;
    }
    previousHandler(type, context, message);
}

// Copies of the definitions to load, by file, in the workspace's syntax
// directory; a file that is broken or loses its name to another has none.
QHash<const DefinitionFile *, QString> Validator::copyForLoading(const QString &syntaxDirectory) const
{
    QHash<const DefinitionFile *, QString> copies;
    for (const DefinitionFile &file : std::as_const(files)) {
        // The identity test leaves out a file whose name belongs to another file, and also a file
        // without a name, for which the lookup gives null.
        if (!file.wellFormed || !file.hasLanguage || definition(file.name()) != &file)
            continue;
        // All copies share one flat directory. This works because readDefinitions lets each file
        // name in once; QFile::copy does not overwrite, so a second file of the same name would
        // simply fail to copy.
        const QString copy = syntaxDirectory + u'/' + file.fileName;
        if (!QFile::copy(file.path, copy))
            continue;
        copies.insert(&file, copy);
    }
    return copies;
}

// Definitions that others name through "##" come before them, so every
// message is told against the file that causes it.
QList<const DefinitionFile *> Validator::loadingOrder() const
{
    QList<const DefinitionFile *> order;
    QSet<const DefinitionFile *> visited;
    std::function<void(const DefinitionFile *)> visit = [&](const DefinitionFile *file) {
        if (visited.contains(file))
            return;
        // Marked before its references are followed, so circles end. A file is appended after what
        // it refers to: where A switches to B and B back to A, starting at A gives B, then A.
        // Within a circle one of them has to precede a definition it names.
        visited.insert(file);
        for (const ContextInfo &context : file->contexts) {
            for (const RuleInfo &rule : context.rules) {
                const SwitchTarget target = parseSwitch(rule.value("context"));
                if (target.external) {
                    if (const DefinitionFile *other = definition(target.definition))
                        visit(other);
                }
            }
        }
        order.append(file);
    };
    for (const DefinitionFile &file : std::as_const(files))
        visit(&file);
    return order;
}

// A last test with the real loader, on copies in a temporary directory, so the repository's custom
// search path holds just the files under test. The findings carry the line of the language
// element, as the engine's messages come without a position.
void Validator::loadThroughEngine()
{
    QTemporaryDir workspace;
    if (!workspace.isValid() || !QDir(workspace.path()).mkpath(QStringLiteral("syntax"))) {
        report(QStringLiteral("velloram-validate"), 0, QStringLiteral("cannot create a temporary directory"));
        return;
    }
    const QHash<const DefinitionFile *, QString> copies = copyForLoading(workspace.path() + QStringLiteral("/syntax"));

    QList<EngineMessage> messages;
    engineMessages = &messages;
    previousHandler = qInstallMessageHandler(collectMessage);
    // Patterns that do not compile are picked up from messages that may be at debug level, which
    // has to be switched on for the category or they would never reach the handler.
    QLoggingCategory::setFilterRules(QStringLiteral("orvane.velloram.debug=true"));
    {
        // The repository lives in an inner block so that it is gone before the handler is restored
        // and before the temporary directory is deleted.
        Repository repository;
        repository.addCustomSearchPath(workspace.path());
        const QList<const DefinitionFile *> order = loadingOrder();
        for (const DefinitionFile *file : order) {
            if (!copies.contains(file))
                continue;
            // Emptied before each file, so that messages from building the repository or from the
            // file before are not blamed on this one.
            messages.clear();
            const Definition loaded = repository.definitionForName(file->name());
            // Comparing paths makes sure that the definition found under this name was loaded from
            // this file's copy and not from some other source.
            if (!loaded.isValid() || loaded.filePath() != copies.value(file)) {
                report(file->path, file->languageLine, QStringLiteral("the engine does not admit this definition"));
            } else {
                // Everything resolved, so that every message of the file is told.
                loaded.includedDefinitions();
                loaded.formats();
                loaded.keywordLists();
            }
            for (const EngineMessage &message : std::as_const(messages))
                report(file->path, file->languageLine,
                       (message.warning ? QStringLiteral("loading warns: ") : QStringLiteral("loading reports: ")) + message.text);
        }
        messages.clear();
    }
    // The handler goes back before the pointer is cleared and before the list it points to leaves
    // scope, so no message can be written to a dead list.
    qInstallMessageHandler(previousHandler);
    engineMessages = nullptr;
}

bool Validator::writeIndex(const QString &indexPath)
{
    // Sorted by file name, so the same definitions give the same index whatever order the paths
    // were named in.
    QMap<QString, const DefinitionFile *> entries;
    for (const DefinitionFile &file : std::as_const(files))
        entries.insert(file.fileName, &file);

    // Writes to a temporary file that takes the target's place only at commit(). Leaving early, or
    // failing to commit, keeps an earlier index as it was.
    QSaveFile output(indexPath);
    if (!output.open(QFile::WriteOnly)) {
        report(indexPath, 0, QStringLiteral("cannot be written: %1").arg(output.errorString()));
        return false;
    }
    QCborStreamWriter writer(&output);
    writer.startMap(entries.size());
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const DefinitionFile &file = **it;
        writer.append(it.key());
        // The map's length is fixed in advance and must equal the number of key and value pairs
        // appended below. Adding or dropping a field without changing this number makes the CBOR
        // invalid.
        writer.startMap(14);
        writer.append(QLatin1String("alternativeNames"));
        writer.append(file.attribute("alternativeNames"));
        writer.append(QLatin1String("author"));
        writer.append(file.attribute("author"));
        writer.append(QLatin1String("extensions"));
        writer.append(file.attribute("extensions"));
        writer.append(QLatin1String("hidden"));
        writer.append(DefinitionAttributes::toBool(file.attribute("hidden")));
        writer.append(QLatin1String("indenter"));
        writer.append(file.attribute("indenter"));
        writer.append(QLatin1String("license"));
        writer.append(file.attribute("license"));
        writer.append(QLatin1String("mimetype"));
        writer.append(file.attribute("mimetype"));
        writer.append(QLatin1String("name"));
        writer.append(file.name());
        writer.append(QLatin1String("nameUtf8"));
        // Appended as a QByteArray and therefore stored as a CBOR byte string, next to the text
        // string of the same name. The section is stored in both forms as well.
        writer.append(file.name().toUtf8());
        writer.append(QLatin1String("priority"));
        writer.append(qint64(DefinitionAttributes::toInt(file.attribute("priority"), 0)));
        writer.append(QLatin1String("section"));
        writer.append(file.attribute("section"));
        writer.append(QLatin1String("sectionUtf8"));
        writer.append(file.attribute("section").toUtf8());
        writer.append(QLatin1String("style"));
        writer.append(file.attribute("style"));
        writer.append(QLatin1String("version"));
        // A version that is no number is stored as 0; the conversion goes by way of a double, so a
        // value with a fraction is accepted too.
        bool ok = false;
        const double version = file.attribute("version").toDouble(&ok);
        writer.append(qint64(DefinitionAttributes::truncateToInt(ok ? version : 0.0)));
        writer.endMap();
    }
    writer.endMap();
    if (!output.commit()) {
        report(indexPath, 0, QStringLiteral("cannot be written: %1").arg(output.errorString()));
        return false;
    }
    return true;
}

// Status 2 marks a wrong call, apart from 1 for failed checks and 0 for success.
int usage()
{
    std::fprintf(stderr, "usage: velloram-validate [--index FILE] [--themes DIR] PATH...\n");
    return 2;
}

// What the command line asks for.
struct Request {
    QString indexPath;
    QString themesDirectory;
    QStringList paths;
};

// Fills request; returns the exit status when the run ends here (--help, a usage error).
std::optional<int> readCommandLine(const QStringList &arguments, Request *request)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Checks syntax definitions, and with --themes the themes that style them, and writes the definition index."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption indexOption(QStringLiteral("index"),
                                         QStringLiteral("Write the CBOR index of the definitions to FILE; removed when a check fails."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption themesOption(QStringLiteral("themes"), QStringLiteral("Also check the themes in DIR."), QStringLiteral("DIR"));
    parser.addOption(indexOption);
    parser.addOption(themesOption);
    parser.addPositionalArgument(QStringLiteral("PATH"), QStringLiteral("Definition files, or directories of them."), QStringLiteral("PATH..."));
    // parse() is used because process() would print its own messages and end the program by
    // itself. This way errors and help come back to main as a status.
    if (!parser.parse(arguments))
        return usage();
    if (parser.isSet(helpOption) || parser.isSet(QStringLiteral("help-all"))) {
        QString help = parser.helpText();
        // Replaces the first line of the generated help, which shows the program as it was called,
        // with a fixed one, so the text does not depend on the path used.
        help.replace(0, help.indexOf(u'\n'), QStringLiteral("Usage: velloram-validate [options] PATH..."));
        std::fputs(qPrintable(help), stdout);
        return 0;
    }
    request->indexPath = parser.value(indexOption);
    request->themesDirectory = parser.value(themesOption);
    request->paths = parser.positionalArguments();
    // Tested after the help options, so that asking for help works without any path.
    if (request->paths.isEmpty())
        return usage();
    return std::nullopt;
}

// Reads every definition file that paths name, directories' files by name;
// a second file of the same name is reported and left out.
void readDefinitions(Validator &validator, const QStringList &paths)
{
    // Spans all the paths of the run, not just one directory. File names must be unique since they
    // key the index and name the copies made for loading.
    QHash<QString, QString> pathsByFileName;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        QStringList definitionPaths;
        if (info.isDir()) {
            const QDir directory(path);
            // Takes only *.xml files directly in the directory, without descending. A file named
            // by itself on the command line is read whatever its ending.
            for (const QString &name : directory.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
                definitionPaths.append(directory.filePath(name));
        } else if (info.isFile()) {
            definitionPaths.append(path);
        } else {
            report(path, 0, QStringLiteral("does not exist"));
            continue;
        }
        for (const QString &definitionPath : std::as_const(definitionPaths)) {
            const QString fileName = QFileInfo(definitionPath).fileName();
            if (pathsByFileName.contains(fileName)) {
                report(definitionPath, 0, QStringLiteral("the file name is already used by %1").arg(pathsByFileName.value(fileName)));
                continue;
            }
            pathsByFileName.insert(fileName, definitionPath);
            validator.files.append(readDefinitionFile(definitionPath));
        }
    }
}

// Each file on its own, then across files, then through the engine.
void check(Validator &validator, const QString &themesDirectory)
{
    // Headers come first because they fill the name table that the other steps resolve against.
    // Files that are broken or lack a language element are not checked one by one, having been
    // reported already.
    validator.checkHeaders();
    for (const DefinitionFile &file : std::as_const(validator.files)) {
        if (file.wellFormed && file.hasLanguage)
            validator.checkFile(file);
    }
    validator.checkReachability();
    if (!themesDirectory.isEmpty())
        validator.checkThemes(themesDirectory);
    validator.loadThroughEngine();
}
}

int main(int argc, char **argv)
{
    // Only the definitions named here take part, never those installed on the machine.
    QTemporaryDir noData;
    // Set before the application object and the repository exist, so that nothing has looked up
    // the data directories yet. The empty directory lives until main returns, which covers every
    // lookup in between.
    qputenv("XDG_DATA_HOME", noData.path().toLocal8Bit());
    qputenv("XDG_DATA_DIRS", noData.path().toLocal8Bit());
    QCoreApplication application(argc, argv);

    Request request;
    if (const std::optional<int> status = readCommandLine(application.arguments(), &request))
        return *status;
    Validator validator;
    readDefinitions(validator, request.paths);
    check(validator, request.themesDirectory);

    if (!request.indexPath.isEmpty()) {
        // A half-right index must not outlive a failed check.
        if (errorCount > 0)
            QFile::remove(request.indexPath);
        else
            validator.writeIndex(request.indexPath);
    }
    // Read after the index step, so a failed write ends with status 1 although the result of
    // writeIndex is not looked at.
    return errorCount > 0 ? 1 : 0;
}

/*
 * Checks that XmlReader reports the same document content as QXmlStreamReader. Each document is
 * read once from a byte array, where XmlReader may read it ahead on its own, and once from a
 * device as the reference; walk turns both readings into lists of strings that are compared. The
 * built-in definitions, a table of small documents and randomly damaged definitions all take this
 * route. Leaving a valid document to QXmlStreamReader is acceptable, but reading ahead one that it
 * rejects is a failure.
 */
#include "xmlreader_p.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using namespace Velloram;

namespace
{
// What the library's readers see of a document: elements with their
// attributes and line numbers, the text inside the root (runs of character
// tokens joined) and the text of every <item> read with readElementText, which
// fails on child elements. Tokens the readers skip (comments, the DOCTYPE,
// white space outside the root) are left out.
QStringList walk(XmlReader &reader)
{
    QStringList events;
    QString text;
    // Number of open elements, not counting <item>, whose end tag is consumed by readElementText
    // and so does not reach the EndElement case.
    int depth = 0;
    // Runs before each tag event and once after the loop, so two readers that split text at
    // different places still give equal lists. For "<a><!----><b/>x<!-- - -->y</a>" the events are
    // start a, start b, end b, "text xy" and end a.
    auto flushText = [&] {
        if (!text.isEmpty())
            events.append(QLatin1String("text ") + text);
        text.clear();
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            flushText();
            QString event = QStringLiteral("start %1 line %2").arg(reader.name()).arg(reader.lineNumber());
            const XmlReader::Attributes attributes = reader.attributes();
            // Attributes are looked up by name, so their order in the document does not show, and
            // a name that is not listed here is not compared at all. A new test document with
            // another attribute needs that name added. The brackets make blanks at the ends of a
            // value visible.
            for (const char *name : {"attribute", "context", "name", "String", "char", "char1", "defStyleNum", "lineEndContext", "beginRegion", "endRegion",
                                     "lookAhead", "insensitive", "column", "fallthroughContext", "dynamic", "firstNonSpace", "section", "marlversion",
                                     "casesensitive", "extensions", "mimetype", "weakDeliminator", "additionalDeliminator", "color", "regexpr", "a", "b"}) {
                if (attributes.hasAttribute(QLatin1StringView(name)))
                    event += QStringLiteral(" %1=[%2]").arg(QLatin1StringView(name), attributes.value(QLatin1StringView(name)));
            }
            events.append(event);
            if (reader.name() == u"item") {
                events.append(QLatin1String("item [") + reader.readElementText() + QLatin1Char(']'));
                // When a child element made readElementText fail, the reader is not on an end tag.
                // No end event is written then, and both readers have to agree on that too.
                if (reader.isEndElement())
                    events.append(QLatin1String("end item"));
            } else {
                ++depth;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            flushText();
            events.append(QLatin1String("end ") + reader.name().toString());
            --depth;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            // Drops text outside the root, such as the line break after the last end tag.
            if (depth > 0)
                text += reader.text();
            break;
        default:
            break;
        }
    }
    flushText();
    // Records whether reading failed but not the error message, so the wording of errors may
    // differ between the two readers.
    events.append(QLatin1String(reader.hasError() ? "error" : "end of document"));
    return events;
}

// Gives the reference result. The buffer is declared before the reader because the reader pulls
// data from it during the whole walk.
QStringList streamedWalk(const QByteArray &document)
{
    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    XmlReader reader(&buffer);
    return walk(reader);
}

// Uses QXmlStreamReader directly, so the verdict does not depend on XmlReader. It reads to the
// end, since an error may appear as late as the last token.
bool streamedHasError(const QByteArray &document)
{
    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&buffer);
    while (!reader.atEnd())
        reader.readNext();
    return reader.hasError();
}
}

class XmlReaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every built-in definition takes the fast way, with what QXmlStreamReader reads.
    void builtinDefinitions()
    {
        const QDir dir(QStringLiteral(":/vellodata/syntax"));
        const QStringList names = dir.entryList({QStringLiteral("*.xml")}, QDir::Files);
        // Guards against resources that were not linked in: with an empty list the loop would
        // check nothing and still pass.
        QVERIFY(names.size() > 50);
        int preRead = 0;
        for (const QString &name : names) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray document = file.readAll();
            XmlReader reader(document);
            // Adds 1 for each definition that was read ahead; the check after the loop lets at
            // most two be missing.
            preRead += reader.isPreRead();
            QCOMPARE(walk(reader), streamedWalk(document));
        }
        // Only definitions that declare entities are left to QXmlStreamReader.
        QVERIFY(preRead >= names.size() - 2);
    }

    void documents_data()
    {
        QTest::addColumn<QByteArray>("document");
        // False does not mean malformed. The byte order mark, declared entities, processing
        // instructions and namespaces are valid XML that is left to QXmlStreamReader.
        QTest::addColumn<bool>("preRead");

        const QByteArray body = "<language name=\"x\"><a b='1'>t</a></language>";
        QTest::newRow("plain") << body << true;
        QTest::newRow("declaration") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body << true;
        QTest::newRow("declaration, standalone") << "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>" + body << true;
        // The byte E9 is a letter in ISO-8859-1 but not valid UTF-8 in this place, so the declared
        // encoding has to be respected.
        QTest::newRow("other encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b='\xe9'/>") << false;
        QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + body << false;
        QTest::newRow("doctype") << "<!DOCTYPE language>\n" + body << true;
        QTest::newRow("doctype with system id") << "<!DOCTYPE language SYSTEM \"language.dtd\">" + body << true;
        QTest::newRow("doctype with entities")
            << QByteArray("<!DOCTYPE language [ <!ENTITY sym \"[+*]\"> ]><language name=\"&sym;\"><a b=\"&sym;x\">&sym;</a></language>") << false;
        // XML turns a carriage return, alone or before a line feed, into one line feed. The text
        // becomes three lines, and the line numbers in the start events have to count the same
        // line ends.
        QTest::newRow("line ends") << QByteArray("<language\r\nname='x'>\r\n<a\rb='1'>line\r\nnext\rlast</a>\r\n<a b='2'/></language>") << true;
        // Literal white space in a value turns into blanks, with "\r\n" counting once, so b reads
        // "x y z w". The characters written as references in name stay a tab, a line feed and a
        // carriage return.
        QTest::newRow("attribute white space") << QByteArray("<a b='x\ty\r\nz\nw' name='&#9;&#10;&#13; '/>") << true;
        // The code points 1F600 and 10000 lie beyond 16 bits and need two UTF-16 units each.
        QTest::newRow("references") << QByteArray("<a b='&lt;&gt;&amp;&quot;&apos;&#65;&#x42;&#x1F600;'>&lt;x&gt; &#x10000;</a>") << true;
        // Two brackets end the section only when '>' follows directly, so the first pair belongs
        // to the text. The empty section adds nothing.
        QTest::newRow("CDATA") << QByteArray("<a>x<![CDATA[<&>]]\r\n]]>y<![CDATA[]]></a>") << true;
        QTest::newRow("comments") << QByteArray("<!-- c --><a><!----><b/>x<!-- - -->y</a><!-- after -->\n") << true;
        QTest::newRow("beyond ASCII") << QByteArray("<a b='\xc3\xa9\xf0\x9f\x98\x80'>\xe2\x82\xac</a>") << true;
        // The three items read as " a ", "" and "bc": blanks are kept, and a comment does not
        // split the text.
        QTest::newRow("item texts") << QByteArray("<list><item> a </item><item/><item>b<!-- c -->c</item><next/></list>") << true;
        // The document is well-formed and is read ahead, yet both walks end in "error", because
        // readElementText does not accept the child element.
        QTest::newRow("element inside item") << QByteArray("<list><item>a<b/>c</item><next/></list>") << true;
        // White space between tags, and text that starts with it.
        QTest::newRow("indentation") << QByteArray("<a>\n\t  <b/>\n        \n    <b/>  \t\n</a>") << true;
        QTest::newRow("indentation, then text") << QByteArray("<a>\n    x y\n  <b/>        \n\t  text &amp; more</a>") << true;
        QTest::newRow("indentation with carriage returns") << QByteArray("<a>\r\n    <b/>  \r  <b/>\n\r\n</a>") << true;
        // A '>' is allowed in text, and so is "]>"; just the full "]]>" is not. In "]]<b/>>" a tag
        // separates the brackets from the '>', so that is allowed as well.
        QTest::newRow("greater-than in text") << QByteArray("<a>x>y>>z<b/> > ]> ]>]<b/>]]<b/>></a>") << true;
        QTest::newRow("greater-than, then changed text") << QByteArray("<a>x>y&amp;z>w\r\nv>]</a>") << true;
        QTest::newRow("CDATA end after white space") << QByteArray("<a>\n  ]]></a>") << false;
        QTest::newRow("CDATA end after greater-than") << QByteArray("<a>x>]]>y</a>") << false;
        QTest::newRow("CDATA end in changed text") << QByteArray("<a>&amp;]]>y</a>") << false;
        // Attribute values as written, and the ones that change from some point on.
        QTest::newRow("other quote inside value") << QByteArray("<a b=\"x'y\" a='p\"q'/>") << true;
        QTest::newRow("value changed in the middle")
            << QByteArray("<a b='plain text&amp;more\tand\r\nend' a='&lt;'><c b='\n'/><c b='x&#x20AC;\xc3\xa9y'/></a>") << true;
        QTest::newRow("less-than after reference") << QByteArray("<a b='&amp;<'/>") << false;
        QTest::newRow("value open after reference") << QByteArray("<a b='x&amp;") << false;
        QTest::newRow("value open") << QByteArray("<a b='xyz") << false;
        QTest::newRow("control character after reference") << QByteArray("<a b='&amp;\x01'/>") << false;
        // End tags, compared with the open element's name.
        QTest::newRow("end tags with white space") << QByteArray("<abcdefghij><ab></ab ><abcde/></abcdefghij\n\t>") << true;
        QTest::newRow("end tag shorter") << QByteArray("<abc></ab>") << false;
        QTest::newRow("end tag longer") << QByteArray("<ab></abc>") << false;
        QTest::newRow("end tag differs at the end") << QByteArray("<abcdefghij></abcdefghiX>") << false;
        QTest::newRow("end tag differs in the first units") << QByteArray("<abcdefghij></Xbcdefghij>") << false;
        QTest::newRow("end tag with prefix") << QByteArray("<a></a:b>") << false;
        QTest::newRow("end tag cut short") << QByteArray("<abcdef></abc") << false;
        QTest::newRow("end tag without name") << QByteArray("<a></>") << false;
        // References are read here up to nine units between '&' and ';'.
        QTest::newRow("long character reference") << QByteArray("<a b='&#00000065;'>&#x000042;</a>") << true;
        QTest::newRow("longer character reference") << QByteArray("<a b='&#000000065;'/>") << false;
        QTest::newRow("undeclared entity") << QByteArray("<a>&nbsp;</a>") << false;
        QTest::newRow("invalid reference") << QByteArray("<a b='&#0;'/>") << false;
        QTest::newRow("CDATA end in text") << QByteArray("<a>x]]>y</a>") << false;
        QTest::newRow("double dash in comment") << QByteArray("<a><!-- a--b --></a>") << false;
        QTest::newRow("duplicate attribute") << QByteArray("<a b='1' b='2'/>") << false;
        QTest::newRow("attributes without space") << QByteArray("<a b='1'c='2'/>") << false;
        QTest::newRow("unquoted attribute") << QByteArray("<a b=1/>") << false;
        QTest::newRow("less-than in attribute") << QByteArray("<a b='<'/>") << false;
        QTest::newRow("mismatched end tag") << QByteArray("<a><b></a></b>") << false;
        QTest::newRow("unclosed element") << QByteArray("<a><b>") << false;
        QTest::newRow("second root") << QByteArray("<a/><b/>") << false;
        QTest::newRow("text after root") << QByteArray("<a/>x") << false;
        // This row and the three after it are well-formed XML, so for them false marks a limit of
        // reading ahead and not an error in the document.
        QTest::newRow("processing instruction") << QByteArray("<a><?p x?></a>") << false;
        QTest::newRow("namespace declaration") << QByteArray("<a xmlns='urn:x'><b/></a>") << false;
        QTest::newRow("prefixed name") << QByteArray("<x:a xmlns:x='urn:x'/>") << false;
        QTest::newRow("name beyond ASCII") << QByteArray("<\xc3\xa9l\xc3\xa9ment/>") << false;
        QTest::newRow("control character") << QByteArray("<a>\x01</a>") << false;
        QTest::newRow("invalid UTF-8") << QByteArray("<a>\xff</a>") << false;
        QTest::newRow("empty") << QByteArray() << false;

        // Changed texts and values enough to fill more than one piece of storage.
        QByteArray many = "<a>";
        // Each round adds one value and one text that differ from their source. For k = 7 the
        // value reads "&7 " and the text "<7" plus a line feed, which makes 600 changed strings
        // over the loop.
        for (int k = 0; k < 300; ++k)
            many += "<b b='&amp;" + QByteArray::number(k) + "\r\n'>&lt;" + QByteArray::number(k) + "\r</b>";
        // Adds one long value and one long text: 800 times "&x" gives 1600 characters, and 700
        // times "y>" with a line feed gives 2100.
        many += "<b b='" + QByteArray("&amp;x").repeated(800) + "'>" + QByteArray("y&gt;\r\n").repeated(700) + "</b></a>";
        QTest::newRow("many changed texts") << many << true;
    }

    // The fast way sees what QXmlStreamReader sees, and leaves every document
    // QXmlStreamReader finds fault with to it.
    void documents()
    {
        QFETCH(QByteArray, document);
        QFETCH(bool, preRead);
        XmlReader reader(document);
        QCOMPARE(reader.isPreRead(), preRead);
        QCOMPARE(walk(reader), streamedWalk(document));
        // Runs in one direction only: a document with an error must be marked false, while a false
        // row may well be valid. As isPreRead was compared with the column above, this checks the
        // reader and the table together.
        if (streamedHasError(document))
            QVERIFY(!preRead);
    }

    // Definitions with random damage: wherever the fast way still reads them
    // it must agree with QXmlStreamReader, and it must never accept what that
    // rejects.
    void damagedDefinitions()
    {
        QStringList names = QDir(QStringLiteral(":/vellodata/syntax")).entryList({QStringLiteral("*.xml")}, QDir::Files);
        // Unset or not a number gives 0, which the loop below replaces by 25 rounds per file. A
        // very low setting can fail the test, because the two checks at the end need at least 102
        // documents between them.
        const int perFile = qEnvironmentVariableIntValue("XMLREADER_DAMAGE_PER_FILE");
        // Without XMLREADER_SEED the seed is 11 on each run, so a failure can be repeated. Setting
        // the variable to 4 gives seed 15 and other damage.
        QRandomGenerator random(quint32(qEnvironmentVariableIntValue("XMLREADER_SEED")) + 11);
        // Pieces of markup that can open or close something where they land, plus a lone UTF-8
        // lead byte, which needs a continuation byte after it.
        const QByteArray inserts[] = {"<", ">", "&", "&amp;", "\"", "'", "-", "]]>", "\r", "\t", "/", "=", " ", "<!--", "<![CDATA[", "\xc3", "&#x41;"};
        int preRead = 0;
        int damaged = 0;
        for (const QString &name : names) {
            QFile file(QStringLiteral(":/vellodata/syntax/") + name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray original = file.readAll();
            for (int n = 0; n < (perFile ? perFile : 25); ++n) {
                QByteArray document = original;
                // bounded(3) yields 0 to 2, so a document gets one to three edits.
                const int edits = 1 + random.bounded(3);
                for (int e = 0; e < edits; ++e) {
                    const int at = random.bounded(int(document.size()));
                    // An even choice between removing one to three bytes and inserting one
                    // snippet. Edits work on bytes, so they may also cut through a multi-byte
                    // character.
                    if (random.bounded(2))
                        document.remove(at, 1 + random.bounded(3));
                    else
                        document.insert(at, inserts[random.bounded(int(std::size(inserts)))]);
                }
                XmlReader reader(document);
                const bool fast = reader.isPreRead();
                preRead += fast;
                // Comes before the walks are compared, so a wrongly accepted document is reported
                // with its file name. The second parse is skipped when the reader did not read
                // ahead.
                if (fast && streamedHasError(document))
                    QFAIL(qPrintable(name + QLatin1String(": accepted what QXmlStreamReader rejects")));
                damaged += !fast;
                QCOMPARE(walk(reader), streamedWalk(document));
            }
        }
        // Makes sure that the damage led to both outcomes often enough. With more than 50
        // definitions, which builtinDefinitions requires, 25 rounds make at least 1275 documents.
        QVERIFY(preRead > 50);
        QVERIFY(damaged > 50);
    }
};

QTEST_GUILESS_MAIN(XmlReaderTest)
#include "tst_xmlreader.moc"

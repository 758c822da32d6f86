/*
 * Checks how a format is read from an itemData element, how it shares its data and how it resolves
 * against a theme. The readFormat() helper turns a piece of XML into a Format, and the data-driven
 * tests compare the stored record or the resolved colours and flags with the values in their rows.
 * The theme is loaded once in initTestCase() and shared by the tests, so the numbers in the rows
 * depend on the contents of probe.theme.
 */
#include "definitionreader_p.h"
#include "format_p.h"
#include "themedata_p.h"
#include "xmlreader_p.h"

#include <QTest>

using namespace Velloram;

namespace
{
// Builds a format as if it came from the named definition. The name matters because a theme can
// hold custom styles per definition.
Format readFormat(const QString &definitionName, const QString &element)
{
    Format format;
    // Gives the format its own data before anything is written, since default-constructed formats
    // share one instance.
    FormatPrivate *data = FormatPrivate::detachAndGet(format);
    data->definitionName = definitionName;
    XmlReader reader(element);
    // The reader has to stand on the element before its attributes can be read. qFatal() ends the
    // program, as a bad element here is a mistake in the test itself.
    if (!reader.readNextStartElement())
        qFatal("bad test element");
    // The qualified name selects the library's function, not this helper of the same name.
    Velloram::readFormat(reader, *data);
    return format;
}

// Bits that let resolve() compare four answers as one number. They are separate from the
// TextStyleRecord flags used in load().
enum Flag { Bold = 1, Italic = 2, Underline = 4, StrikeThrough = 8 };
enum Has { HasTextColor = 1, HasBackgroundColor = 2, IsDefaultTextStyle = 4 };
}

class FormatTest : public QObject
{
    Q_OBJECT

private:
    Theme m_theme;

private Q_SLOTS:
    void initTestCase()
    {
        auto *data = new ThemeData;
        QVERIFY(data->readHeader(QStringLiteral(VELLORAM_TEST_DATA "/probe.theme")));
        m_theme = ThemeData::toTheme(data);
        // Many expected values in resolve_data() are this colour, so a changed theme file shows up
        // here first.
        QCOMPARE(m_theme.textColor(Theme::Normal), QRgb(0xFF101010));
    }

    void defaultFormat()
    {
        const Format format;
        QVERIFY(!format.isValid());
        QVERIFY(format.name().isEmpty());
        QCOMPARE(format.id(), 0);
        QCOMPARE(format.textStyle(), Theme::Normal);
        QVERIFY(format.spellCheck());
        QVERIFY(!format.hasBoldOverride() && !format.hasItalicOverride() && !format.hasUnderlineOverride()
                && !format.hasStrikeThroughOverride());
        QVERIFY(!format.hasTextColorOverride() && !format.hasBackgroundColorOverride()
                && !format.hasSelectedTextColorOverride() && !format.hasSelectedBackgroundColorOverride());
        // Two default formats point to the same data, so creating one needs no copy.
        QCOMPARE(FormatPrivate::get(format), FormatPrivate::get(Format()));

        QCOMPARE(format.textColor(m_theme).rgba(), QRgb(0xFF101010));
        QVERIFY(format.isDefaultTextStyle(m_theme));

        // Nothing set anywhere: a valid, fully transparent black.
        const QColor none = format.textColor(Theme());
        // Validity is checked apart from the value, because a colour with all channels at zero can
        // still be a valid QColor.
        QVERIFY(none.isValid());
        QCOMPARE(none.rgba(), QRgb(0));
        QVERIFY(!format.hasTextColor(Theme()));
        QVERIFY(format.isDefaultTextStyle(Theme()));
    }

    void copyOnWrite()
    {
        Format first;
        FormatPrivate *data = FormatPrivate::detachAndGet(first);
        QVERIFY(data != FormatPrivate::get(Format()));
        // Detaching again while first is the only owner must return the same data and not make
        // another copy.
        QCOMPARE(FormatPrivate::detachAndGet(first), data);
        data->name = QStringLiteral("First");
        data->id = 7;
        // The writes to first must not have reached the shared default data.
        QVERIFY(!Format().isValid());

        Format second(first);
        QCOMPARE(FormatPrivate::get(second), FormatPrivate::get(first));
        // second now gets a copy of its own. The new name stays there, while the id of 7 set
        // earlier comes along with the copy.
        FormatPrivate::detachAndGet(second)->name = QStringLiteral("Second");
        QCOMPARE(first.name(), QStringLiteral("First"));
        QCOMPARE(second.name(), QStringLiteral("Second"));
        QCOMPARE(second.id(), 7);

        // The reference names the same object, so the next line is a self-assignment, which must
        // leave the data intact.
        const Format &self = second;
        second = self;
        QCOMPARE(second.name(), QStringLiteral("Second"));
        second = first;
        // Assignment shares the data again and drops the copy that second had.
        QCOMPARE(FormatPrivate::get(second), FormatPrivate::get(first));
    }

    void load_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Theme::TextStyle>("style");
        QTest::addColumn<QList<QRgb>>("colors");
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("spellCheck");

        // Zero means that a colour is not set. The order is text, background, selected text,
        // selected background, as load() assembles it.
        const QList<QRgb> noColors{0, 0, 0, 0};
        QTest::newRow("empty") << "<itemData/>" << "" << Theme::Normal << noColors << 0 << true;
        QTest::newRow("style with prefix") << "<itemData name='K' defStyleNum='dsKeyword'/>" << "K" << Theme::Keyword << noColors << 0 << true;
        QTest::newRow("last style") << "<itemData name='O' defStyleNum='dsOthers'/>" << "O" << Theme::Others << noColors << 0 << true;
        // This and the next four rows show that a style counts only if it has the exact "ds"
        // prefix and an exact, case-sensitive style name. Anything else gives Normal.
        QTest::newRow("style without prefix") << "<itemData name='K' defStyleNum='Keyword'/>" << "K" << Theme::Normal << noColors << 0 << true;
        QTest::newRow("unknown style") << "<itemData name='K' defStyleNum='dsKeywords'/>" << "K" << Theme::Normal << noColors << 0 << true;
        QTest::newRow("style case differs") << "<itemData name='K' defStyleNum='dskeyword'/>" << "K" << Theme::Normal << noColors << 0 << true;
        QTest::newRow("prefix case differs") << "<itemData name='K' defStyleNum='DSKeyword'/>" << "K" << Theme::Normal << noColors << 0 << true;
        QTest::newRow("qualified style") << "<itemData name='K' defStyleNum='dsTheme::Keyword'/>" << "K" << Theme::Normal << noColors << 0 << true;
        // The attributes are not in the order of the expected list. '#80112233' has its alpha
        // first, 'silver' is a colour name, and '#abc' doubles each digit to 0xFFAABBCC.
        QTest::newRow("colours")
            << "<itemData name='C' color='#ff0000' selColor='#80112233' backgroundColor='silver' selBackgroundColor='#abc'/>" << "C"
            << Theme::Normal << QList<QRgb>{0xFFFF0000, 0xFFC0C0C0, 0x80112233, 0xFFAABBCC} << 0 << true;
        // Text that is no colour, such as the five digits here, is stored as opaque black and thus
        // counts as set. An empty attribute, in the next row, leaves the colour unset.
        QTest::newRow("colour that does not parse")
            << "<itemData name='C' color='bogus' backgroundColor='#12345'/>" << "C" << Theme::Normal
            << QList<QRgb>{0xFF000000, 0xFF000000, 0, 0} << 0 << true;
        QTest::newRow("empty colour") << "<itemData name='C' color=''/>" << "C" << Theme::Normal << noColors << 0 << true;
        // A Has bit records that the attribute was given, and the plain bit that its value was '1'
        // or 'true' in any case. So italic='0' and strikeOut='yes' leave only their Has bits.
        QTest::newRow("flags")
            << "<itemData name='F' italic='0' bold='TRUE' underline='1' strikeOut='yes'/>" << "F" << Theme::Normal << noColors
            << int(TextStyleRecord::HasItalic | TextStyleRecord::Bold | TextStyleRecord::HasBold | TextStyleRecord::Underline
                   | TextStyleRecord::HasUnderline | TextStyleRecord::HasStrikeThrough)
            << true;
        QTest::newRow("mixed-case true") << "<itemData name='F' strikeOut='tRuE'/>" << "F" << Theme::Normal << noColors
                                         << int(TextStyleRecord::StrikeThrough | TextStyleRecord::HasStrikeThrough) << true;
        QTest::newRow("empty flags") << "<itemData name='F' italic='' bold=''/>" << "F" << Theme::Normal << noColors << 0 << true;
        // Spell checking is on by default. '0' and 'false' turn it off, while an empty value keeps
        // the default.
        QTest::newRow("spell checking false") << "<itemData name='S' spellChecking='false'/>" << "S" << Theme::Normal << noColors << 0 << false;
        QTest::newRow("spell checking 0") << "<itemData name='S' spellChecking='0'/>" << "S" << Theme::Normal << noColors << 0 << false;
        QTest::newRow("spell checking True") << "<itemData name='S' spellChecking='True'/>" << "S" << Theme::Normal << noColors << 0 << true;
        QTest::newRow("spell checking empty") << "<itemData name='S' spellChecking=''/>" << "S" << Theme::Normal << noColors << 0 << true;
    }

    void load()
    {
        QFETCH(QString, element);
        QFETCH(QString, name);
        QFETCH(Theme::TextStyle, style);
        QFETCH(QList<QRgb>, colors);
        QFETCH(int, flags);
        QFETCH(bool, spellCheck);

        const Format format = readFormat(QStringLiteral("Demo"), element);
        const FormatPrivate *data = FormatPrivate::get(format);
        QCOMPARE(data->definitionName, QStringLiteral("Demo"));
        QCOMPARE(format.name(), name);
        // A format is valid exactly when it has a name, so the "empty" row expects an invalid one.
        QCOMPARE(format.isValid(), !name.isEmpty());
        QCOMPARE(format.textStyle(), style);
        const QList<QRgb> read{data->style.textColor, data->style.backgroundColor, data->style.selectedTextColor,
                               data->style.selectedBackgroundColor};
        QCOMPARE(read, colors);
        QCOMPARE(int(data->style.flags), flags);
        QCOMPARE(format.spellCheck(), spellCheck);
        // Reading an element does not assign an id.
        QCOMPARE(format.id(), 0);
    }

    void overridesIgnoreTheme()
    {
        // "Shouted" gets bold and a background from the theme's custom style.
        const Format shouted = readFormat(QStringLiteral("Demo"), QStringLiteral("<itemData name='Shouted' bold='0'/>"));
        // bold='0' is an override too: what counts is that the attribute is there, not its value.
        QVERIFY(shouted.hasBoldOverride());
        QVERIFY(!shouted.hasItalicOverride());
        QVERIFY(!shouted.hasBackgroundColorOverride());
        // The theme's custom style for this name wins over bold='0', although the override is
        // still reported.
        QVERIFY(shouted.isBold(m_theme));

        const Format colored = readFormat(QStringLiteral("Demo"), QStringLiteral("<itemData name='C' color='bogus' selBackgroundColor='#010203' italic='1' strikeOut='0' underline='false'/>"));
        // The unreadable colour was stored as opaque black, so it is an override like any other.
        QVERIFY(colored.hasTextColorOverride());
        QVERIFY(!colored.hasBackgroundColorOverride());
        QVERIFY(!colored.hasSelectedTextColorOverride());
        QVERIFY(colored.hasSelectedBackgroundColorOverride());
        QVERIFY(colored.hasItalicOverride() && colored.hasStrikeThroughOverride() && colored.hasUnderlineOverride());
        QVERIFY(!colored.hasBoldOverride());
    }

    // The rows show the order of precedence: the theme's custom style for the definition and
    // format name, then the itemData attributes, then the theme's style named by defStyleNum.
    void resolve_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QString>("element");
        // text, background, selected text, selected background
        QTest::addColumn<QList<QRgb>>("colors");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("has");

        // The custom style replaces the blue of the element with red, and its bold='1' does not
        // get through either. The next row reads the same element for another definition and gets
        // blue and bold.
        QTest::newRow("custom colour wins, made opaque")
            << "Demo" << "<itemData name='Keyword' defStyleNum='dsKeyword' color='#0000ff' bold='1'/>"
            << QList<QRgb>{0xFFFF0000, 0, 0, 0} << 0 << int(HasTextColor);
        QTest::newRow("custom styles are per definition")
            << "Other" << "<itemData name='Keyword' defStyleNum='dsKeyword' color='#0000ff' bold='1'/>"
            << QList<QRgb>{0xFF0000FF, 0, 0, 0} << int(Bold) << int(HasTextColor);
        // The selected text colour comes from the theme's Normal style, as the element does not
        // set one.
        QTest::newRow("itemData colour keeps its alpha")
            << "Demo" << "<itemData name='Faint' color='#80112233'/>" << QList<QRgb>{0x80112233, 0, 0xFFF0F0F0, 0} << 0 << int(HasTextColor);
        QTest::newRow("theme style with alpha")
            << "Demo" << "<itemData name='Str' defStyleNum='dsString'/>" << QList<QRgb>{0x80303030, 0xFF404040, 0xFFF1F1F1, 0}
            << int(Italic) << int(HasTextColor | HasBackgroundColor);
        QTest::newRow("bold 0 beats a bold style")
            << "Demo" << "<itemData name='Plainer' defStyleNum='dsKeyword' bold='0'/>" << QList<QRgb>{0xFF202020, 0, 0, 0} << 0
            << int(HasTextColor);
        QTest::newRow("custom bold beats bold 0")
            << "Demo" << "<itemData name='Shouted' bold='0'/>" << QList<QRgb>{0xFF101010, 0xFF00FF00, 0xFFF0F0F0, 0} << int(Bold)
            << int(HasBackgroundColor);
        // hasTextColor() is about a difference from Normal: #101010 is what Normal uses, so it
        // reports false. The format is bold through dsKeyword and therefore not in the default
        // style.
        QTest::newRow("explicit Normal colour is no text colour")
            << "Demo" << "<itemData name='Same' defStyleNum='dsKeyword' color='#101010'/>" << QList<QRgb>{0xFF101010, 0, 0, 0}
            << int(Bold) << 0;
        // italic='0' sets an override, but the result looks the same as Normal, so the format
        // still counts as default.
        QTest::newRow("explicit Normal colour keeps the default style")
            << "Demo" << "<itemData name='Same' color='#101010' italic='0'/>" << QList<QRgb>{0xFF101010, 0, 0xFFF0F0F0, 0} << 0
            << int(IsDefaultTextStyle);
        QTest::newRow("style colour equal to Normal")
            << "Demo" << "<itemData name='Remark' defStyleNum='dsComment'/>" << QList<QRgb>{0xFF101010, 0, 0, 0} << int(Italic) << 0;
        QTest::newRow("plain Normal")
            << "Demo" << "<itemData name='Plain'/>" << QList<QRgb>{0xFF101010, 0, 0xFFF0F0F0, 0} << 0 << int(IsDefaultTextStyle);
        QTest::newRow("italic override on Normal")
            << "Demo" << "<itemData name='Slanted' italic='true'/>" << QList<QRgb>{0xFF101010, 0, 0xFFF0F0F0, 0} << int(Italic) << 0;
        // The text colour is that of Normal, yet a different selected text colour is enough to
        // leave the default style. In the next row a difference of one in the blue channel
        // suffices.
        QTest::newRow("custom selected colour")
            << "Demo" << "<itemData name='Tinted'/>" << QList<QRgb>{0xFF101010, 0, 0xFF00FF00, 0} << 0 << 0;
        QTest::newRow("selected colour differs from Normal")
            << "Demo" << "<itemData name='Picked' selColor='#f0f0f1'/>" << QList<QRgb>{0xFF101010, 0, 0xFFF0F0F1, 0} << 0 << 0;
        // A style without a text colour resolves to 0 and does not borrow the colour of Normal. It
        // does not count as having a text colour.
        QTest::newRow("style without colours")
            << "Demo" << "<itemData name='Loud' defStyleNum='dsAlert'/>" << QList<QRgb>{0, 0, 0, 0xFF505050}
            << int(Underline | StrikeThrough) << 0;
        QTest::newRow("colour that does not parse")
            << "Demo" << "<itemData name='Broken' color='bogus'/>" << QList<QRgb>{0xFF000000, 0, 0xFFF0F0F0, 0} << 0 << int(HasTextColor);
    }

    void resolve()
    {
        QFETCH(QString, definition);
        QFETCH(QString, element);
        QFETCH(QList<QRgb>, colors);
        QFETCH(int, flags);
        QFETCH(int, has);

        const Format format = readFormat(definition, element);
        const QList<QRgb> resolved{format.textColor(m_theme).rgba(), format.backgroundColor(m_theme).rgba(),
                                   format.selectedTextColor(m_theme).rgba(), format.selectedBackgroundColor(m_theme).rgba()};
        QCOMPARE(resolved, colors);
        // Packs the four answers into one number, so a single comparison covers the flags expected
        // and those that must be absent.
        const int resolvedFlags = (format.isBold(m_theme) ? Bold : 0) | (format.isItalic(m_theme) ? Italic : 0)
            | (format.isUnderline(m_theme) ? Underline : 0) | (format.isStrikeThrough(m_theme) ? StrikeThrough : 0);
        QCOMPARE(resolvedFlags, flags);
        const int resolvedHas = (format.hasTextColor(m_theme) ? HasTextColor : 0)
            | (format.hasBackgroundColor(m_theme) ? HasBackgroundColor : 0)
            | (format.isDefaultTextStyle(m_theme) ? IsDefaultTextStyle : 0);
        QCOMPARE(resolvedHas, has);
    }
};

QTEST_GUILESS_MAIN(FormatTest)

#include "tst_format.moc"

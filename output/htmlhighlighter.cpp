/*
 * Writes highlighted text as an HTML page, or as a bare pre block to be placed in another page. An
 * export needs an output set by setOutputFile; highlightData then writes the head, passes the text
 * line by line to highlightLine and releases the output at the end. The engine calls back
 * applyFormat for the runs of a line, which puts them in spans built by spanOpening and cached by
 * format id. The look is either spelt out in each span or, with CssClasses, given by class names
 * that must match those styleSheet writes, so both sides use the same naming helpers.
 */
#include "htmlhighlighter.h"

#include "abstracthighlighter_p.h"
#include "format_p.h"
#include "logging_p.h"
#include "textio_p.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMetaEnum>

#include <memory>
#include <vector>

namespace Velloram
{
class HtmlHighlighterPrivate : public AbstractHighlighterPrivate
{
public:
    // Bound to outputFile or to handleFile while output.device() is set.
    Utf8Writer output;
    std::unique_ptr<QFile> outputFile;
    QStringView lineText;
    // By format id, made at a format's first run: most formats of the
    // definitions a page reaches never show up in it.
    std::vector<QByteArray> spanOpenings;
    // Kept apart from the openings because an empty opening is a valid result, which would
    // otherwise be built again for every run.
    std::vector<bool> spanKnown;
    // The caller's stdio handle, which closing this file leaves open.
    std::unique_ptr<QFile> handleFile;
    // Unlike the output, these stay in force for later exports.
    HtmlHighlighter::Options options;

    QByteArray spanOpening(const Format &format) const;
    void unbind()
    {
        // The writer points to one of the files below, so it has to let go before they are
        // destroyed.
        output.setDevice(nullptr);
        outputFile.reset();
        handleFile.reset();
    }
};

namespace
{
// CSS order: alpha, when not opaque, comes last.
QString colorName(QRgb color)
{
    static const char digits[] = "0123456789abcdef";
    // Seven characters for an opaque colour and nine with alpha: red 255, green 0, blue 128 gives
    // "#ff0080", and alpha 128 makes it "#ff008080".
    QString name(qAlpha(color) == 255 ? 7 : 9, u'#');
    const int channels[] = {qRed(color), qGreen(color), qBlue(color), qAlpha(color)};
    for (int i = 0; i < (name.size() - 1) / 2; ++i) {
        name[1 + 2 * i] = QLatin1Char(digits[channels[i] >> 4]);
        name[2 + 2 * i] = QLatin1Char(digits[channels[i] & 0xf]);
    }
    return name;
}

// "ControlFlow" gives "control-flow"; "C++" gives "cpp", "C#" "csharp", and
// every other run of characters that is not a letter or digit one "-".
QString classPart(const QString &name, bool splitWords)
{
    QString part;
    bool dash = false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        QString piece;
        if (c.isLetterOrNumber() && c.unicode() < 128) {
            // Only a capital right after a small letter starts a new word, so "HTMLTag" becomes
            // "htmltag".
            if (splitWords && c.isUpper() && i > 0 && name[i - 1].isLower())
                dash = true;
            piece = c.toLower();
        } else if (c == u'+') {
            piece = QStringLiteral("p");
        } else if (c == u'#') {
            piece = QStringLiteral("sharp");
        } else {
            // The dash is only noted here and written in front of the next character kept, so
            // "(Foo) Bar!" gives "foo-bar" with no dash at either end. Letters outside ASCII end
            // up here too.
            dash = true;
            continue;
        }
        if (dash && !part.isEmpty())
            part += u'-';
        dash = false;
        part += piece;
    }
    return part;
}

QString textStyleClass(Theme::TextStyle style)
{
    // The class is made from the name of the enum key, so renaming a key changes the class in
    // pages and style sheets alike.
    static const QMetaEnum styles = QMetaEnum::fromType<Theme::TextStyle>();
    return QLatin1String("vr-") + classPart(QString::fromLatin1(styles.valueToKey(style)), true);
}

QString formatClass(const QString &definitionName, const Format &format)
{
    // The definition's name keeps equally named formats apart: "Data Type" of "C++" gives
    // "vrf-cpp-data-type". The prefix differs from that of the text styles, so the two kinds
    // cannot clash.
    return QLatin1String("vrf-") + classPart(definitionName, false) + u'-' + classPart(format.name(), false);
}

// The whole look, so that one rule replaces what another said.
QString fullDeclarations(QRgb color, QRgb background, bool bold, bool italic, bool underline, bool strikeThrough)
{
    // A colour of 0 stands for none. Properties are written even at their default, so that a
    // format's rule can switch off, for example, the bold of its text style.
    QString text = QLatin1String("color:") + (color ? colorName(color) : QStringLiteral("inherit"))
        + QLatin1String(";background-color:") + (background ? colorName(background) : QStringLiteral("transparent"))
        + QLatin1String(";font-weight:") + QLatin1String(bold ? "bold" : "normal")
        + QLatin1String(";font-style:") + QLatin1String(italic ? "italic" : "normal") + QLatin1String(";text-decoration:");
    if (underline && strikeThrough)
        text += QLatin1String("underline line-through");
    else if (underline || strikeThrough)
        text += QLatin1String(underline ? "underline" : "line-through");
    else
        text += QLatin1String("none");
    return text;
}

// Then the text style's rule says it all.
bool looksLikeItsTextStyle(const Format &format, const Theme &theme)
{
    // Compares the look the format has in this theme, overrides included, so an override that
    // repeats the text style needs no rule. The span names the format's class all the same.
    const Theme::TextStyle style = format.textStyle();
    return format.textColor(theme) == QColor::fromRgba(theme.textColor(style))
        && format.backgroundColor(theme) == QColor::fromRgba(theme.backgroundColor(style))
        && format.isBold(theme) == theme.isBold(style) && format.isItalic(theme) == theme.isItalic(style)
        && format.isUnderline(theme) == theme.isUnderline(style) && format.isStrikeThrough(theme) == theme.isStrikeThrough(style);
}

QString lineNumberStyle(const Theme &theme)
{
    // The result serves both as the body of a rule and as a style attribute. user-select keeps the
    // numbers out of text that a reader selects and copies.
    QString style = QStringLiteral("user-select:none");
    if (const QRgb color = theme.editorColor(Theme::LineNumbers))
        style.prepend(QLatin1String("color:") + colorName(QColor::fromRgba(color).rgba()) + u';');
    return style;
}

QString blockStyle(const Theme &theme)
{
    // Shared by the .velloram rule and the inline style of a fragment, so that the block looks the
    // same either way.
    QString style = QLatin1String("background-color:") + colorName(QColor::fromRgba(theme.editorColor(Theme::BackgroundColor)).rgba());
    if (const QRgb normal = theme.textColor(Theme::Normal))
        style += QLatin1String(";color:") + colorName(QColor::fromRgba(normal).rgba());
    return style;
}
}

// A span has a text style class and a format class. Their selectors weigh the same in CSS, so the
// later rule wins: the format rules must stay behind those of the text styles.
QString HtmlHighlighter::styleSheet(const Theme &theme, const QList<Definition> &definitions)
{
    QString sheet = QLatin1String(".velloram{") + blockStyle(theme) + QLatin1String("}\n.vr-line-number{")
        + lineNumberStyle(theme) + QLatin1String("}\n");
    const QMetaEnum styles = QMetaEnum::fromType<Theme::TextStyle>();
    for (int i = 0; i < styles.keyCount(); ++i) {
        const auto style = Theme::TextStyle(styles.value(i));
        sheet += u'.' + textStyleClass(style) + u'{'
            + fullDeclarations(theme.textColor(style), theme.backgroundColor(style), theme.isBold(style),
                               theme.isItalic(style), theme.isUnderline(style), theme.isStrikeThrough(style))
            + QLatin1String("}\n");
    }
    for (const Definition &definition : definitions) {
        for (const Format &format : definition.formats()) {
            if (looksLikeItsTextStyle(format, theme))
                continue;
            // The 0 for a colour that is not set makes the rule say inherit or transparent instead
            // of fixing a colour.
            sheet += u'.' + formatClass(definition.name(), format) + u'{'
                + fullDeclarations(format.hasTextColor(theme) ? format.textColor(theme).rgba() : 0,
                                   format.hasBackgroundColor(theme) ? format.backgroundColor(theme).rgba() : 0,
                                   format.isBold(theme), format.isItalic(theme), format.isUnderline(theme),
                                   format.isStrikeThrough(theme))
                + QLatin1String("}\n");
        }
    }
    return sheet;
}

// Everything of a page's head before its style: the names come from
// definition and theme files, which users write too.
static void writePageHead(Utf8Writer &out, const QString &pageTitle, const Definition &definition, const Theme &theme)
{
    // The title must arrive escaped, whereas the two names are escaped here.
    out << "<!DOCTYPE html>\n"
        << "<html><head>\n"
        << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>\n"
        << "<title>" << pageTitle << "</title>\n"
        << "<meta name=\"generator\" content=\"Orvane5::Velloram - Definition ("
        << definition.name().toHtmlEscaped() << ") - Theme (" << theme.name().toHtmlEscaped() << ")\"/>\n";
}

// An empty result means that the run is written without a span. With CssClasses the opening holds
// class names alone; otherwise it holds the colours of the current theme, so it is good for one
// export only.
QByteArray HtmlHighlighterPrivate::spanOpening(const Format &format) const
{
    if (options.testFlag(HtmlHighlighter::CssClasses)) {
        // Plain text keeps no span unless its definition gives it a look.
        const bool plain = format.textStyle() == Theme::Normal && !format.hasTextColorOverride()
            && !format.hasBackgroundColorOverride() && !format.hasBoldOverride() && !format.hasItalicOverride()
            && !format.hasUnderlineOverride() && !format.hasStrikeThroughOverride();
        if (plain)
            return QByteArray();
        // In "C++", a format "Control Flow" with the text style ControlFlow gets the classes
        // vr-control-flow and vrf-cpp-control-flow.
        return (QLatin1String("<span class=\"") + textStyleClass(format.textStyle()) + u' '
                + formatClass(FormatPrivate::get(format)->definitionName, format) + QLatin1String("\">"))
            .toUtf8();
    }
    QString style;
    if (format.hasTextColor(m_theme))
        style += QLatin1String("color:") + colorName(format.textColor(m_theme).rgba()) + u';';
    if (format.hasBackgroundColor(m_theme))
        style += QLatin1String("background-color:") + colorName(format.backgroundColor(m_theme).rgba()) + u';';
    if (format.isBold(m_theme))
        style += QLatin1String("font-weight:bold;");
    if (format.isItalic(m_theme))
        style += QLatin1String("font-style:italic;");
    if (format.isUnderline(m_theme))
        style += QLatin1String("text-decoration:underline;");
    if (format.isStrikeThrough(m_theme))
        style += QLatin1String("text-decoration:line-through;");
    // A format that sets nothing leaves the style empty and so gets no span. Otherwise the
    // semicolon after the last declaration is dropped.
    if (!style.isEmpty()) {
        style.chop(1);
        style = QLatin1String("<span style=\"") + style + QLatin1String("\">");
    }
    // Colours and fixed words only: ASCII.
    return style.toLatin1();
}

HtmlHighlighter::HtmlHighlighter()
    : AbstractHighlighter(new HtmlHighlighterPrivate)
{
}

HtmlHighlighter::~HtmlHighlighter()
{
    // Members are destroyed in reverse order of declaration, so the writer would outlive the files
    // it points to unless it is detached first.
    d_func()->unbind();
}

HtmlHighlighterPrivate *HtmlHighlighter::d_func()
{
    // Valid because the constructor hands the base class an object of this type.
    return static_cast<HtmlHighlighterPrivate *>(d_ptr);
}

void HtmlHighlighter::setOptions(Options options)
{
    d_func()->options = options;
}

HtmlHighlighter::Options HtmlHighlighter::options() const
{
    return static_cast<const HtmlHighlighterPrivate *>(d_ptr)->options;
}

void HtmlHighlighter::setOutputFile(const QString &fileName)
{
    auto *d = d_func();
    // Output bound to the file being replaced must not outlive it.
    if (d->outputFile && d->output.device() == d->outputFile.get())
        d->output.setDevice(nullptr);
    d->outputFile = std::make_unique<QFile>(fileName);
    // The new file has replaced the old one even when it cannot be opened, but the writer is bound
    // to it only on success.
    if (!d->outputFile->open(QFile::WriteOnly | QFile::Truncate)) {
        qCWarning(Log) << "Failed to open output file" << fileName << ":" << d->outputFile->errorString();
        return;
    }
    d->output.setDevice(d->outputFile.get());
    // Done after the writer has moved on, as it may have been bound to this file until then.
    d->handleFile.reset();
}

void HtmlHighlighter::setOutputFile(FILE *fileHandle)
{
    auto *d = d_func();
    auto handleFile = std::make_unique<QFile>();
    handleFile->open(fileHandle, QIODevice::WriteOnly);
    // The writer switches to the new file before the assignment below destroys the previous one.
    d->output.setDevice(handleFile.get());
    d->handleFile = std::move(handleFile);
}

void HtmlHighlighter::highlightFile(const QString &fileName, const QString &title)
{
    QFile input(fileName);
    if (!input.open(QFile::ReadOnly)) {
        qCWarning(Log) << "Failed to open input file" << fileName << ":" << input.errorString();
        // The output stays bound after this return, so the next call can still use it.
        return;
    }
    // The title is passed on unescaped because highlightData escapes it; doing it twice would show
    // "&amp;" where the name has "&".
    highlightData(&input, title.isEmpty() ? QFileInfo(fileName).fileName() : title);
}

void HtmlHighlighter::highlightData(QIODevice *device, const QString &title)
{
    auto *d = d_func();
    if (!d->output.device()) {
        qCWarning(Log) << "No output stream defined!";
        return;
    }

    const QString pageTitle = title.isEmpty() ? QStringLiteral("VelloHighlighter") : title.toHtmlEscaped();
    // The tables are indexed by format id, and their contents depend on definition, theme and
    // options, which may differ from those of the last export.
    d->spanOpenings.clear();
    d->spanKnown.clear();

    Utf8Writer &out = d->output;
    const bool cssClasses = d->options.testFlag(CssClasses);
    const bool fragment = d->options.testFlag(Fragment);
    // A fragment has no head and therefore no style sheet: with CssClasses the page around it has
    // to supply the rules of styleSheet.
    if (fragment) {
        if (cssClasses)
            out << "<pre class=\"velloram\">";
        else
            out << "<pre style=\"" << blockStyle(d->m_theme) << "\">";
    } else if (cssClasses) {
        // Runs can carry formats of included definitions, so the sheet needs their rules as well
        // as the definition's own.
        QList<Definition> definitions = d->m_definition.includedDefinitions();
        definitions.append(d->m_definition);
        writePageHead(out, pageTitle, d->m_definition, d->m_theme);
        out << "<style>\n" << styleSheet(d->m_theme, definitions) << "</style>\n"
            << "</head><body class=\"velloram\"><pre>\n";
    } else {
        writePageHead(out, pageTitle, d->m_definition, d->m_theme);
        out << "</head><body style=\"background-color:"
            << colorName(QColor::fromRgba(d->m_theme.editorColor(Theme::BackgroundColor)).rgba());
        if (const QRgb normal = d->m_theme.textColor(Theme::Normal))
            out << ";color:" << colorName(QColor::fromRgba(normal).rgba());
        out << "\"><pre>\n";
    }

    QByteArray numberOpening;
    if (d->options.testFlag(LineNumbers)) {
        numberOpening = cssClasses ? QByteArray("<span class=\"vr-line-number\">")
                                   : "<span style=\"" + lineNumberStyle(d->m_theme).toLatin1() + "\">";
    }
    int lineNumber = 0;
    LineReader in(device);
    State state;
    while (in.next(&d->lineText)) {
        // An empty opening stands for no gutter. Numbers are padded to four columns, so 7 gets
        // three spaces in front; longer ones are not cut, and from 10000 on the text moves to the
        // right.
        if (!numberOpening.isEmpty())
            out << numberOpening << QByteArray::number(++lineNumber).rightJustified(4, ' ') << " </span>";
        // lineText must hold the line before this call, since applyFormat is given only offsets
        // into it. The state returned lets a construct that spans several lines go on in the next
        // one.
        state = highlightLine(d->lineText, state);
        out << '\n';
    }
    // The view refers to text handed out by the reader, which ends with this function.
    d->lineText = QStringView();

    out << (fragment ? "</pre>\n" : "</pre></body></html>\n");
    out.flush();
    // A full disk shows only here; without a word the page would be lost
    // silently. A caller's stdio handle is the caller's to check.
    if (out.writeFailed() && d->outputFile && out.device() == d->outputFile.get())
        qCWarning(Log) << "Failed to write output file" << d->outputFile->fileName() << ":" << d->outputFile->errorString();
    // Comes last because the check above still needs the file and its error text.
    d->unbind();
}

void HtmlHighlighter::applyFormat(int offset, int length, const Format &format)
{
    // An empty run would only leave an empty span in the page.
    if (length == 0)
        return;
    auto *d = d_func();
    const int id = format.id();
    // Only the formats of definitions have a span; the invalid one (id 0) is written bare.
    QByteArrayView opening;
    if (id > 0) {
        // Both tables grow together and need one entry more than the id: 13 for id 12.
        if (size_t(id) >= d->spanOpenings.size()) {
            d->spanOpenings.resize(size_t(id) + 1);
            d->spanKnown.resize(size_t(id) + 1);
        }
        if (!d->spanKnown[size_t(id)]) {
            d->spanKnown[size_t(id)] = true;
            d->spanOpenings[size_t(id)] = d->spanOpening(format);
        }
        // A view into the table stays valid here, because the table grows only before the view is
        // taken.
        opening = d->spanOpenings[size_t(id)];
    }
    // Opening and closing are either both present or both missing, which keeps the tags balanced.
    const QByteArrayView closing = opening.isEmpty() ? QByteArrayView() : QByteArrayView("</span>");
    d->output.writeRun<true>(opening, d->lineText.mid(offset, length), closing);
}
}

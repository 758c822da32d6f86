#include "htmlhighlighter.h"

#include "abstracthighlighter_p.h"
#include "logging_p.h"
#include "textio_p.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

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
    std::vector<bool> spanKnown;
    // The caller's stdio handle, which closing this file leaves open.
    std::unique_ptr<QFile> handleFile;

    QByteArray spanOpening(const Format &format) const;
    void unbind()
    {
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
    QString name(qAlpha(color) == 255 ? 7 : 9, u'#');
    const int channels[] = {qRed(color), qGreen(color), qBlue(color), qAlpha(color)};
    for (int i = 0; i < (name.size() - 1) / 2; ++i) {
        name[1 + 2 * i] = QLatin1Char(digits[channels[i] >> 4]);
        name[2 + 2 * i] = QLatin1Char(digits[channels[i] & 0xf]);
    }
    return name;
}
}

QByteArray HtmlHighlighterPrivate::spanOpening(const Format &format) const
{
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
    d_func()->unbind();
}

HtmlHighlighterPrivate *HtmlHighlighter::d_func()
{
    return static_cast<HtmlHighlighterPrivate *>(d_ptr);
}

void HtmlHighlighter::setOutputFile(const QString &fileName)
{
    auto *d = d_func();
    // Output bound to the file being replaced must not outlive it.
    if (d->outputFile && d->output.device() == d->outputFile.get())
        d->output.setDevice(nullptr);
    d->outputFile = std::make_unique<QFile>(fileName);
    if (!d->outputFile->open(QFile::WriteOnly | QFile::Truncate)) {
        qCWarning(Log) << "Failed to open output file" << fileName << ":" << d->outputFile->errorString();
        return;
    }
    d->output.setDevice(d->outputFile.get());
    d->handleFile.reset();
}

void HtmlHighlighter::setOutputFile(FILE *fileHandle)
{
    auto *d = d_func();
    auto handleFile = std::make_unique<QFile>();
    handleFile->open(fileHandle, QIODevice::WriteOnly);
    d->output.setDevice(handleFile.get());
    d->handleFile = std::move(handleFile);
}

void HtmlHighlighter::highlightFile(const QString &fileName, const QString &title)
{
    QFile input(fileName);
    if (!input.open(QFile::ReadOnly)) {
        qCWarning(Log) << "Failed to open input file" << fileName << ":" << input.errorString();
        return;
    }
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
    d->spanOpenings.clear();
    d->spanKnown.clear();

    Utf8Writer &out = d->output;
    // The names come from definition and theme files, which users write too.
    out << "<!DOCTYPE html>\n"
        << "<html><head>\n"
        << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>\n"
        << "<title>" << pageTitle << "</title>\n"
        << "<meta name=\"generator\" content=\"Orvane5::Velloram - Definition ("
        << d->m_definition.name().toHtmlEscaped() << ") - Theme (" << d->m_theme.name().toHtmlEscaped() << ")\"/>\n"
        << "</head><body style=\"background-color:"
        << colorName(QColor::fromRgba(d->m_theme.editorColor(Theme::BackgroundColor)).rgba());
    if (const QRgb normal = d->m_theme.textColor(Theme::Normal))
        out << ";color:" << colorName(QColor::fromRgba(normal).rgba());
    out << "\"><pre>\n";

    LineReader in(device);
    State state;
    while (in.next(&d->lineText)) {
        state = highlightLine(d->lineText, state);
        out << '\n';
    }
    d->lineText = QStringView();

    out << "</pre></body></html>\n";
    out.flush();
    // A full disk shows only here; without a word the page would be lost
    // silently. A caller's stdio handle is the caller's to check.
    if (out.writeFailed() && d->outputFile && out.device() == d->outputFile.get())
        qCWarning(Log) << "Failed to write output file" << d->outputFile->fileName() << ":" << d->outputFile->errorString();
    d->unbind();
}

void HtmlHighlighter::applyFormat(int offset, int length, const Format &format)
{
    if (length == 0)
        return;
    auto *d = d_func();
    const int id = format.id();
    // Only the formats of definitions have a span; the invalid one (id 0) is written bare.
    QByteArrayView opening;
    if (id > 0) {
        if (size_t(id) >= d->spanOpenings.size()) {
            d->spanOpenings.resize(size_t(id) + 1);
            d->spanKnown.resize(size_t(id) + 1);
        }
        if (!d->spanKnown[size_t(id)]) {
            d->spanKnown[size_t(id)] = true;
            d->spanOpenings[size_t(id)] = d->spanOpening(format);
        }
        opening = d->spanOpenings[size_t(id)];
    }
    const QByteArrayView closing = opening.isEmpty() ? QByteArrayView() : QByteArrayView("</span>");
    d->output.writeRun<true>(opening, d->lineText.mid(offset, length), closing);
}
}

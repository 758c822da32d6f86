#pragma once

#include <Velloram/abstracthighlighter.h>
#include <Velloram/velloram_export.h>

#include <QFlags>
#include <QList>
#include <QString>

#include <cstdio>

QT_BEGIN_NAMESPACE
class QIODevice;
QT_END_NAMESPACE

namespace Velloram
{
class HtmlHighlighterPrivate;
class Definition;
class Theme;

// Writes a text as one self-contained HTML page: a pre block on the theme's
// background with an inline-styled span per highlighted run.
class VELLORAM_EXPORT HtmlHighlighter : public AbstractHighlighter
{
public:
    enum Option {
        // Each line starts with its number, which copying the text leaves out.
        LineNumbers = 0x1,
        // Only the pre block, to be pasted into a page.
        Fragment = 0x2,
        // Spans carry class names instead of inline styles: "vr-" and the
        // text style ("vr-control-flow"), then "vrf-", the definition and the
        // format ("vrf-cpp-control-flow"); styleSheet() gives their rules. A
        // page, not a fragment, embeds the rules it needs.
        CssClasses = 0x4,
    };
    Q_DECLARE_FLAGS(Options, Option)

    HtmlHighlighter();
    ~HtmlHighlighter() override;

    // None by default: a complete page with inline styles.
    void setOptions(Options options);
    Options options() const;

    // The rules for CssClasses output in the theme: the block (class
    // "velloram"), line numbers, every text style, and every format of the
    // definitions that looks other than its text style. Every rule gives the
    // whole look, so a later sheet (say, under a media query) overrides an
    // earlier one completely.
    static QString styleSheet(const Theme &theme, const QList<Definition> &definitions);

    // An empty title gives the file name without its directory.
    void highlightFile(const QString &fileName, const QString &title = QString());
    // An empty title gives "VelloHighlighter". Unbinds the output when done.
    void highlightData(QIODevice *device, const QString &title = QString());

    void setOutputFile(const QString &fileName);
    // The handle stays open and owned by the caller.
    void setOutputFile(FILE *fileHandle);

protected:
    void applyFormat(int offset, int length, const Format &format) override;

private:
    HtmlHighlighterPrivate *d_func();
};
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Velloram::HtmlHighlighter::Options)

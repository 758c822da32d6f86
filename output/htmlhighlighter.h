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

/// Writes a text as one self-contained HTML page: a pre block on the theme's
/// background with an inline-styled span per highlighted run.
class VELLORAM_EXPORT HtmlHighlighter : public AbstractHighlighter
{
public:
    /// What the page holds besides the text.
    enum Option {
        /// Each line starts with its number, which copying the text leaves out.
        LineNumbers = 0x1,
        /// Only the pre block, to be pasted into a page.
        Fragment = 0x2,
        /// Spans carry class names instead of inline styles: "vr-" and the
        /// text style ("vr-control-flow"), then "vrf-", the definition and the
        /// format ("vrf-cpp-control-flow"); styleSheet() gives their rules. A
        /// page, not a fragment, embeds the rules it needs.
        CssClasses = 0x4,
    };
    Q_DECLARE_FLAGS(Options, Option)

    /// Constructs an exporter without output, definition or theme.
    HtmlHighlighter();
    /// Destroys the exporter, closing an output file it opened itself.
    ~HtmlHighlighter() override;

    /// None by default: a complete page with inline styles.
    void setOptions(Options options);
    /// The options of the next export.
    Options options() const;

    /// The rules for CssClasses output in the theme: the block (class
    /// "velloram"), line numbers, every text style, and every format of the
    /// definitions that looks other than its text style. Every rule gives the
    /// whole look, so a later sheet (say, under a media query) overrides an
    /// earlier one completely.
    static QString styleSheet(const Theme &theme, const QList<Definition> &definitions);

    /// Highlights the text file \a fileName to the output as a page titled \a title; an empty title gives the file name without its directory. A file that cannot be read, or a missing output, is reported as a warning.
    void highlightFile(const QString &fileName, const QString &title = QString());
    /// An empty title gives "VelloHighlighter". Unbinds the output when done.
    void highlightData(QIODevice *device, const QString &title = QString());

    /// Writes the next export to \a fileName, created or truncated. A file that cannot be opened is reported as a warning.
    void setOutputFile(const QString &fileName);
    /// The handle stays open and owned by the caller.
    void setOutputFile(FILE *fileHandle);

protected:
    /// Writes a run of the current line as a span styled after \a format.
    void applyFormat(int offset, int length, const Format &format) override;

private:
    HtmlHighlighterPrivate *d_func();
};
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Velloram::HtmlHighlighter::Options)

#pragma once

#include <Velloram/abstracthighlighter.h>
#include <Velloram/velloram_export.h>

#include <QString>

#include <cstdio>

QT_BEGIN_NAMESPACE
class QIODevice;
QT_END_NAMESPACE

namespace Velloram
{
class HtmlHighlighterPrivate;

// Writes a text as one self-contained HTML page: a pre block on the theme's
// background with an inline-styled span per highlighted run.
class VELLORAM_EXPORT HtmlHighlighter : public AbstractHighlighter
{
public:
    HtmlHighlighter();
    ~HtmlHighlighter() override;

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

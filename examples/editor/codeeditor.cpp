/*
 * Shows a text file in a QPlainTextEdit with highlighting, line numbers and foldable regions. The
 * gutter widget keeps only a pointer to the editor and passes painting and clicks back to it; the
 * editor walks the blocks from the first visible one for both. A click on a block that opens a
 * region hides or shows the blocks behind it, with the highlighter telling where regions start and
 * end. Definition and theme are held by the highlighter and read back from it.
 */
#include "codeeditor.h"

#include <Velloram/definition.h>
#include <Velloram/syntaxhighlighter.h>
#include <Velloram/theme.h>

#include <QFile>
#include <QFontDatabase>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QTextBlock>

using namespace Velloram;

namespace
{
// Forwards to the editor because the block geometry needed for painting and hit tests is protected
// in QPlainTextEdit.
class Gutter : public QWidget
{
public:
    explicit Gutter(CodeEditor *editor)
        : QWidget(editor)
        , m_editor(editor)
    {
    }

    QSize sizeHint() const override { return {m_editor->gutterWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent *event) override { m_editor->paintGutter(event); }
    void mouseReleaseEvent(QMouseEvent *event) override { m_editor->gutterClicked(event->position().toPoint().y()); }

private:
    CodeEditor *m_editor;
};

QColor editorColor(const Theme &theme, Theme::EditorColorRole role)
{
    return QColor::fromRgba(theme.editorColor(role));
}
}

CodeEditor::CodeEditor(Repository *repository, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_repository(repository)
    , m_highlighter(new SyntaxHighlighter(document()))
    , m_gutter(new Gutter(this))
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);

    // Going from 99 to 100 lines adds a digit, so the text has to move right.
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] {
        setViewportMargins(gutterWidth(), 0, 0, 0);
    });
    // A non-zero dy means the text scrolled, so the gutter's pixels move by the same amount;
    // otherwise only the rows of the changed rectangle are repainted.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
        if (dy)
            m_gutter->scroll(0, dy);
        else
            m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CodeEditor::highlightCurrentLine);

    setViewportMargins(gutterWidth(), 0, 0, 0);
    setTheme(palette().color(QPalette::Base).lightness() < 128 ? repository->defaultTheme(Repository::DarkTheme)
                                                                 : repository->defaultTheme(Repository::LightTheme));
}

void CodeEditor::openFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(this, tr("Open File"), tr("Cannot read %1: %2").arg(fileName, file.errorString()));
        return;
    }
    // The old text goes first so that it is not highlighted with the new file's definition. After
    // a failed open it stays as it was.
    clear();
    setDefinition(m_repository->definitionForFileName(fileName));
    setPlainText(QString::fromUtf8(file.readAll()));
}

void CodeEditor::setDefinition(const Definition &definition)
{
    m_highlighter->setDefinition(definition);
}

void CodeEditor::setTheme(const Theme &theme)
{
    QPalette colours = palette();
    // An invalid theme leaves the palette alone but is still handed to the highlighter.
    if (theme.isValid()) {
        colours.setColor(QPalette::Base, editorColor(theme, Theme::BackgroundColor));
        colours.setColor(QPalette::Text, QColor::fromRgba(theme.textColor(Theme::Normal)));
        colours.setColor(QPalette::Highlight, editorColor(theme, Theme::TextSelection));
    }
    setPalette(colours);
    m_highlighter->setTheme(theme);
    // The highlighter leaves repainting with a new theme to its user.
    m_highlighter->rehighlight();
    highlightCurrentLine();
    m_gutter->update();
}

Definition CodeEditor::definition() const
{
    return m_highlighter->definition();
}

Theme CodeEditor::theme() const
{
    return m_highlighter->theme();
}

int CodeEditor::gutterWidth() const
{
    // Counts decimal digits by dividing: 120 lines go 120, 12, 1 and give 3. The column for the
    // fold marker is as wide as a line is high.
    int digits = 1;
    for (int count = qMax(1, blockCount()); count >= 10; count /= 10)
        ++digits;
    const int foldMarker = fontMetrics().height();
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits + foldMarker;
}

void CodeEditor::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    m_gutter->setGeometry(QRect(area.left(), area.top(), gutterWidth(), area.height()));
}

void CodeEditor::paintGutter(QPaintEvent *event)
{
    const Theme current = theme();
    QPainter painter(m_gutter);
    painter.fillRect(event->rect(), editorColor(current, Theme::IconBorder));

    const int lineHeight = fontMetrics().height();
    const int markerSize = lineHeight / 2;
    // Centres the marker in a square at the right edge: with a width of 50 and a line height of 16
    // the marker is 8 wide and starts at 50 - 16 + 4 = 38.
    const int markerLeft = m_gutter->width() - lineHeight + (lineHeight - markerSize) / 2;
    const int currentNumber = textCursor().blockNumber();

    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= event->rect().bottom()) {
        const int bottom = top + qRound(blockBoundingRect(block).height());
        if (block.isVisible() && bottom >= event->rect().top()) {
            const bool isCurrent = block.blockNumber() == currentNumber;
            painter.setPen(editorColor(current, isCurrent ? Theme::CurrentLineNumber : Theme::LineNumbers));
            painter.drawText(0, top, markerLeft - 4, lineHeight, Qt::AlignRight, QString::number(block.blockNumber() + 1));

            if (m_highlighter->startsFoldingRegion(block)) {
                // No fold state is stored: a region counts as folded when the block after its
                // start is hidden, the same test toggleFold uses.
                const bool folded = block.next().isValid() && !block.next().isVisible();
                const QRect box(markerLeft, top + (lineHeight - markerSize) / 2, markerSize, markerSize);
                painter.setPen(editorColor(current, Theme::CodeFolding));
                painter.drawRect(box);
                const int middle = box.center().y();
                painter.drawLine(box.left() + 2, middle, box.right() - 2, middle);
                if (folded)
                    painter.drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
            }
        }
        block = block.next();
        top = bottom;
    }
}

// Repeats the walk of paintGutter so that a click hits the row that was painted. A row covers top
// up to but not including bottom; below the last block the result is invalid, which gutterClicked
// ignores.
QTextBlock CodeEditor::blockAt(int y) const
{
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid()) {
        const int bottom = top + qRound(blockBoundingRect(block).height());
        if (block.isVisible() && y >= top && y < bottom)
            return block;
        block = block.next();
        top = bottom;
    }
    return {};
}

void CodeEditor::gutterClicked(int y)
{
    const QTextBlock block = blockAt(y);
    if (block.isValid() && m_highlighter->startsFoldingRegion(block))
        toggleFold(block);
}

// Hides or shows the blocks after start up to the one that closes its region;
// the closing block stays visible so the fold shows where it ends.
void CodeEditor::toggleFold(const QTextBlock &start)
{
    QTextBlock end = m_highlighter->findFoldingRegionEnd(start);
    // Without a closing block the region runs to the end of the document: the block after the last
    // one is invalid and ends the loop.
    if (!end.isValid())
        end = document()->lastBlock().next();
    const bool hide = start.next().isVisible();
    for (QTextBlock block = start.next(); block.isValid() && block != end; block = block.next()) {
        block.setVisible(!hide);
        // Hidden blocks count 0 lines so that the scroll range shrinks with the fold. A shown
        // block counts at least 1, as its layout may have no lines yet.
        block.setLineCount(hide ? 0 : qMax(1, block.layout()->lineCount()));
    }
    // Setting visibility does not update the layout by itself, so the range from the start block
    // to the closing one, or to the document's end, is marked dirty.
    document()->markContentsDirty(start.position(), end.isValid() ? end.position() - start.position() : document()->characterCount() - start.position());
    viewport()->update();
    m_gutter->update();
}

void CodeEditor::highlightCurrentLine()
{
    QTextEdit::ExtraSelection line;
    line.format.setBackground(editorColor(theme(), Theme::CurrentLine));
    // Colours the whole row although the cursor selects nothing; with the selection kept, its text
    // would be coloured too.
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    line.cursor = textCursor();
    line.cursor.clearSelection();
    setExtraSelections({line});
    m_gutter->update();
}

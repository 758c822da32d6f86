#pragma once

#include <Velloram/repository.h>

#include <QPlainTextEdit>

namespace Velloram
{
class SyntaxHighlighter;
}

// A plain-text editor with a gutter of line numbers and fold markers; its
// colours come from the highlighting theme.
class CodeEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit CodeEditor(Velloram::Repository *repository, QWidget *parent = nullptr);

    void openFile(const QString &fileName);
    void setDefinition(const Velloram::Definition &definition);
    void setTheme(const Velloram::Theme &theme);
    Velloram::Definition definition() const;
    Velloram::Theme theme() const;

    int gutterWidth() const;
    void paintGutter(QPaintEvent *event);
    void gutterClicked(int y);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QTextBlock blockAt(int y) const;
    void toggleFold(const QTextBlock &start);
    void highlightCurrentLine();

    Velloram::Repository *m_repository;
    Velloram::SyntaxHighlighter *m_highlighter;
    QWidget *m_gutter;
};

/*
 * Lets a QML scene attach a highlighter to a text editor through four read-write properties: the
 * editor, the definition, the theme and the repository. Each property pairs a getter and a setter
 * with a change signal, so bindings follow changes made from either side.
 */
#pragma once

#include <Velloram/definition.h>
#include <Velloram/repository.h>
#include <Velloram/theme.h>

#include <QObject>
#include <QPointer>
#include <QVariant>

namespace Velloram
{
// A forward declaration is enough here because the class appears only as a pointer member.
class SyntaxHighlighter;
}

// The QML SyntaxHighlighter element: highlights the document of a text editor.
class VelloQuickHighlighter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *textEdit READ textEdit WRITE setTextEdit NOTIFY textEditChanged)
    Q_PROPERTY(QVariant definition READ definition WRITE setDefinition NOTIFY definitionChanged)
    Q_PROPERTY(QVariant theme READ theme WRITE setTheme NOTIFY themeChanged)
    Q_PROPERTY(Velloram::Repository *repository READ repository WRITE setRepository NOTIFY repositoryChanged)
public:
    explicit VelloQuickHighlighter(QObject *parent = nullptr);
    ~VelloQuickHighlighter() override;

    QObject *textEdit() const;
    void setTextEdit(QObject *edit);

    QVariant definition() const;
    void setDefinition(const QVariant &value);

    QVariant theme() const;
    void setTheme(const QVariant &value);

    Velloram::Repository *repository() const;
    void setRepository(Velloram::Repository *repository);

Q_SIGNALS:
    // QML bindings re-evaluate on these signals alone, so a setter that changes a value without
    // emitting leaves bound items with the old one.
    void textEditChanged();
    void definitionChanged();
    void themeChanged();
    void repositoryChanged();

private:
    Velloram::Repository *lookupRepository() const;

    // Guarded: the editor and the repository may go before this element does.
    QPointer<QObject> m_textEdit;
    Velloram::Definition m_definition;
    Velloram::Theme m_theme;
    QPointer<Velloram::Repository> m_repository;
    Velloram::SyntaxHighlighter *m_highlighter;
};

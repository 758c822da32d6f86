/*
 * Lets QML attach a SyntaxHighlighter to a text edit's document and choose definition and theme by
 * name or by value. The property setters resolve their input through the repository, pass it to
 * the one highlighter and emit a change signal only when something changed.
 */
#include "velloquickhighlighter.h"
#include "velloquickplugin.h"

#include <Velloram/repository.h>
#include <Velloram/syntaxhighlighter.h>

#include <QGuiApplication>
#include <QPalette>
#include <QQuickTextDocument>

using namespace Velloram;

VelloQuickHighlighter::VelloQuickHighlighter(QObject *parent)
    : QObject(parent)
    , m_highlighter(new SyntaxHighlighter(this))
{
}

VelloQuickHighlighter::~VelloQuickHighlighter() = default;

Repository *VelloQuickHighlighter::lookupRepository() const
{
    return m_repository ? m_repository.data() : velloDefaultRepository();
}

QObject *VelloQuickHighlighter::textEdit() const
{
    return m_textEdit;
}

void VelloQuickHighlighter::setTextEdit(QObject *edit)
{
    if (edit == m_textEdit)
        return;
    m_textEdit = edit;
    // A null edit, or an object without a suitable textDocument property, detaches the
    // highlighter.
    QQuickTextDocument *document = edit ? edit->property("textDocument").value<QQuickTextDocument *>() : nullptr;
    m_highlighter->setDocument(document ? document->textDocument() : nullptr);
    Q_EMIT textEditChanged();
}

QVariant VelloQuickHighlighter::definition() const
{
    return QVariant::fromValue(m_definition);
}

void VelloQuickHighlighter::setDefinition(const QVariant &value)
{
    Definition def;
    if (value.typeId() == QMetaType::QString)
        def = lookupRepository()->definitionForName(value.toString());
    else
        def = value.value<Definition>();

    if (!(def != m_definition))
        return;
    m_definition = def;

    const Theme theme = m_theme.isValid() ? m_theme : lookupRepository()->themeForPalette(QGuiApplication::palette());
    m_highlighter->setTheme(theme);
    m_highlighter->setDefinition(def);
    Q_EMIT definitionChanged();
}

QVariant VelloQuickHighlighter::theme() const
{
    return QVariant::fromValue(m_theme);
}

void VelloQuickHighlighter::setTheme(const QVariant &value)
{
    Theme theme;
    switch (value.typeId()) {
    case QMetaType::QString:
        theme = lookupRepository()->theme(value.toString());
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        theme = lookupRepository()->defaultTheme(Repository::DefaultTheme(value.toInt()));
        break;
    default:
        theme = value.value<Theme>();
        break;
    }

    // Themes are compared by name, so another one of the same name changes nothing.
    if (theme.name() == m_theme.name())
        return;
    m_theme = theme;
    m_highlighter->setTheme(theme);
    m_highlighter->rehighlight();
    Q_EMIT themeChanged();
}

Repository *VelloQuickHighlighter::repository() const
{
    return m_repository;
}

// Names are resolved when they are set, so a new repository affects later lookups but leaves the
// current definition and theme alone.
void VelloQuickHighlighter::setRepository(Repository *repository)
{
    if (repository == m_repository)
        return;
    m_repository = repository;
    Q_EMIT repositoryChanged();
}

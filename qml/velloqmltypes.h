#pragma once

// The module's types as QML tooling sees them. Only moc reads this header:
// the plugin registers its types in registerTypes(), and these descriptions
// feed the type-information file that the qmldir names.

#include <QObject>

struct VelloQmlSyntaxHighlighter
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "SyntaxHighlighter")
    Q_CLASSINFO("QML.Foreign", "VelloQuickHighlighter")
};

struct VelloQmlDefinition
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "Definition")
    Q_CLASSINFO("QML.Foreign", "Velloram::Definition")
    Q_CLASSINFO("QML.Creatable", "false")
    Q_CLASSINFO("QML.UncreatableReason", "")
};

struct VelloQmlTheme
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "Theme")
    Q_CLASSINFO("QML.Foreign", "Velloram::Theme")
    Q_CLASSINFO("QML.Creatable", "false")
    Q_CLASSINFO("QML.UncreatableReason", "")
};

struct VelloQmlRepository
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "Repository")
    Q_CLASSINFO("QML.Foreign", "Velloram::Repository")
    Q_CLASSINFO("QML.Singleton", "true")
};

/*
 * Makes the library usable from QML by registering its value types, the highlighter element and
 * one shared repository under the given uri. Loading the library registers the bare module; the
 * engine then calls registerTypes() for the types. The singleton callback gets its object from
 * velloDefaultRepository(), so C++ code and QML work on the same data.
 */
#include "velloquickplugin.h"
#include "velloquickhighlighter.h"

#include <Velloram/definition.h>
#include <Velloram/repository.h>
#include <Velloram/theme.h>

#include <QQmlEngine>
#include <QtQml/qqmlmoduleregistration.h>

#include <memory>

using namespace Velloram;

Repository *velloDefaultRepository()
{
    // Constructing a Repository scans the data directories, so that cost falls on the first caller
    // and later calls return the same object.
    static std::unique_ptr<Repository> repository;
    if (!repository)
        repository = std::make_unique<Repository>();
    return repository.get();
}

void VelloQuickPlugin::registerTypes(const char *uri)
{
    qRegisterMetaType<Definition>();
    qRegisterMetaType<QList<Definition>>();
    qRegisterMetaType<Theme>();
    qRegisterMetaType<QList<Theme>>();

    qmlRegisterType<VelloQuickHighlighter>(uri, 1, 0, "SyntaxHighlighter");
    // Registered as uncreatable: QML can name the type and reach its enums, but cannot instantiate
    // it.
    qmlRegisterUncreatableMetaObject(Definition::staticMetaObject, uri, 1, 0, "Definition", QString());
    qmlRegisterUncreatableMetaObject(Theme::staticMetaObject, uri, 1, 0, "Theme", QString());
    qmlRegisterSingletonType<Repository>(uri, 1, 0, "Repository", [](QQmlEngine *, QJSEngine *) -> QObject * {
        Repository *repository = velloDefaultRepository();
        // Shared by every engine: none of them may delete it.
        QQmlEngine::setObjectOwnership(repository, QQmlEngine::CppOwnership);
        return repository;
    });
}

// The module is known to the engine as soon as the library is loaded; its
// types come with registerTypes().
Q_DECL_EXPORT void qml_register_types_velloqml();
void qml_register_types_velloqml()
{
    qmlRegisterModule("velloqml", 254, 0);
    qmlRegisterModule("velloqml", 254, 254);
}

static const QQmlModuleRegistration velloqmlRegistration("velloqml", qml_register_types_velloqml);

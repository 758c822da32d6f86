#pragma once

#include <QQmlExtensionPlugin>

namespace Velloram
{
class Repository;
}

class VelloQuickPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    // The interface id without the version suffix Qt 6.4 still appends.
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QQmlExtensionInterface")
public:
    using QQmlExtensionPlugin::QQmlExtensionPlugin;
    void registerTypes(const char *uri) override;
};

// The one repository of the process, made on first use, freed at exit.
Velloram::Repository *velloDefaultRepository();

// Shows a file in a QML TextEdit highlighted by the velloqml module.
// Start it with a file to show: velloram-qmlviewer FILE
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QVariantMap>

#include <Velloram/repository.h>
#include <Velloram/theme.h>

// The colours of a theme's editor, by name, for the window around the text.
class ThemeColours : public QObject
{
    Q_OBJECT
public:
    // Each call looks the theme up by name and builds a fresh map, so QML reads a colour as a
    // property, such as colours(name).background. fromRgba() keeps the alpha channel, which
    // QColor's constructor from a QRgb would drop.
    Q_INVOKABLE QVariantMap colours(const QString &themeName) const
    {
        const Velloram::Theme theme = m_repository.theme(themeName);
        auto colour = [&theme](Velloram::Theme::EditorColorRole role) { return QColor::fromRgba(theme.editorColor(role)); };
        return {
            {QStringLiteral("background"), colour(Velloram::Theme::BackgroundColor)},
            {QStringLiteral("text"), QColor::fromRgba(theme.textColor(Velloram::Theme::Normal))},
            {QStringLiteral("selection"), colour(Velloram::Theme::TextSelection)},
            {QStringLiteral("gutter"), colour(Velloram::Theme::IconBorder)},
            {QStringLiteral("lineNumbers"), colour(Velloram::Theme::LineNumbers)},
            {QStringLiteral("separator"), colour(Velloram::Theme::Separator)},
        };
    }

private:
    Velloram::Repository m_repository;
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("velloram-qmlviewer"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows a file with syntax highlighting."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The file to show."));
    // process() ends the program itself for --help or an unknown option, so the code below runs
    // with valid arguments.
    parser.process(app);

    QString fileName;
    QString text;
    // Without an argument both strings stay empty and the window still opens; arguments after the
    // first are ignored.
    if (!parser.positionalArguments().isEmpty()) {
        fileName = parser.positionalArguments().constFirst();
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning("Cannot read %s: %s", qPrintable(fileName), qPrintable(file.errorString()));
            return 1;
        }
        // Bytes that are not valid UTF-8 become replacement characters instead of an error.
        text = QString::fromUtf8(file.readAll());
    }

    QQmlApplicationEngine engine;
    // The module in the build directory is preferred if it is there; otherwise the engine's usual
    // import paths have to provide it.
    if (QFileInfo::exists(QStringLiteral(VELLORAM_QML_BUILD_DIR "/velloqml/qmldir")))
        engine.addImportPath(QStringLiteral(VELLORAM_QML_BUILD_DIR));
    // The context properties are set before load(), because the bindings in main.qml are evaluated
    // while it loads.
    engine.rootContext()->setContextProperty(QStringLiteral("fileName"), QFileInfo(fileName).fileName());
    engine.rootContext()->setContextProperty(QStringLiteral("fileText"), text);
    ThemeColours themeColours;
    engine.rootContext()->setContextProperty(QStringLiteral("themeColours"), &themeColours);
    // load() runs before exec(), and exit() has no effect until the event loop runs. The queued
    // connection delays the call until then, so a failed load ends the program with code 1 instead
    // of leaving it running without a window.
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] {
        QCoreApplication::exit(1);
    }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qmlviewer/main.qml")));
    return app.exec();
}

#include "main.moc"

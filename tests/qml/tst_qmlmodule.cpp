/*
 * Tests the velloqml module from the QML side: small QML sources are compiled in a real engine,
 * and the resulting elements are driven through their properties by name. Each test gets a new
 * engine from init(), create() keeps the objects it makes in m_objects, and cleanup() drops them
 * before the engine. Results are read from the change signals, from the SyntaxHighlighter child
 * inside the element and from the colours in the document's layout. The Repository singleton is
 * shared by all engines and outlives them, so the data locations must be set before its first use.
 */
#include <Velloram/definition.h>
#include <Velloram/repository.h>
#include <Velloram/syntaxhighlighter.h>
#include <Velloram/theme.h>

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPalette>
#include <QPluginLoader>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickTextDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>

using namespace Velloram;

namespace
{
// "offset+length colour" per run of one block.
QString describe(const QTextBlock &block)
{
    QStringList runs;
    // Highlighting colours lie in the block's layout and not in the text's own character formats,
    // so this is where they have to be read.
    const auto ranges = block.layout()->formats();
    for (const QTextLayout::FormatRange &range : ranges)
        runs << QStringLiteral("%1+%2 %3").arg(range.start).arg(range.length).arg(range.format.foreground().color().name());
    return runs.join(QStringLiteral(" | "));
}

QStringList describe(const QTextDocument *document)
{
    QStringList result;
    // A block without colours still adds an empty string, so positions in the list match block
    // numbers.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        result << describe(block);
    return result;
}
}

// Engines and objects are new for each test, but the shared repository carries over from one test
// to the next.
class TestQmlModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The process-wide repository looks in the platform locations only:
        // point them at the fixtures.
        QVERIFY(m_emptyDir.isValid());
        // Set before the first engine exists, because the shared repository is not built anew for
        // later tests.
        qputenv("XDG_DATA_DIRS", QByteArray(VELLORAM_TEST_DATA));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_emptyDir.path()));
    }

    // Qt Test runs init() before and cleanup() after each test function, and around each data row
    // as well. Without the import path the engine would not find the module.
    void init()
    {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral(VELLORAM_QML_IMPORT_DIR));
    }

    void cleanup()
    {
        // The order matters: the objects still have bindings and contexts that belong to the
        // engine.
        m_objects.clear();
        m_engine.reset();
    }

    void highlightsTextEdit()
    {
        QObject *root = create(
            "import QtQuick 2.15\n"
            "import velloqml 1.0\n"
            "Item {\n"
            "    TextEdit { id: edit; objectName: \"edit\"; text: \"if x {\\n/* c\" }\n"
            "    SyntaxHighlighter { objectName: \"highlighter\"; textEdit: edit; definition: \"Doc Test\"; theme: \"Doc Paper\" }\n"
            "}\n");
        QVERIFY(root);
        // Lets work queued during creation run before the layout is read.
        QCoreApplication::processEvents();

        QObject *edit = root->findChild<QObject *>(QStringLiteral("edit"));
        QQuickTextDocument *document = edit->property("textDocument").value<QQuickTextDocument *>();
        QVERIFY(document);
        QCOMPARE(describe(document->textDocument()),
                 QStringList({QStringLiteral("0+2 #0000aa | 2+3 #111111 | 5+1 #aa0000"), QStringLiteral("0+4 #008800")}));

        QObject *item = root->findChild<QObject *>(QStringLiteral("highlighter"));
        // The properties were set from names but hand back Definition and Theme values.
        QCOMPARE(item->property("definition").value<Definition>().name(), QStringLiteral("Doc Test"));
        QCOMPARE(item->property("theme").value<Theme>().name(), QStringLiteral("Doc Paper"));

        // A new theme shows at once.
        item->setProperty("theme", QStringLiteral("Doc Night"));
        // Read without processing events in between. The runs keep their offsets and lengths, and
        // only the colours differ.
        QCOMPARE(describe(document->textDocument()).constFirst(), QStringLiteral("0+2 #8888ff | 2+3 #dddddd | 5+1 #ff8888"));
    }

    // An empty error column means that the source must give an object. In ":3" the 3 is the line:
    // two imports come before the body, and the component has no URL to print before the colon.
    void moduleTypes_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("highlighter") << QStringLiteral("SyntaxHighlighter {}") << QString();
        QTest::newRow("definition") << QStringLiteral("Definition {}") << QStringLiteral(":3 Element is not creatable.\n");
        QTest::newRow("theme") << QStringLiteral("Theme {}") << QStringLiteral(":3 Element is not creatable.\n");
        QTest::newRow("enumerations") << QStringLiteral("QtObject { property int style: Theme.Comment; property int role: Theme.LineNumbers }")
                                      << QString();
    }

    void moduleTypes()
    {
        QFETCH(QString, body);
        QFETCH(QString, error);
        QQmlComponent component(m_engine.get());
        component.setData(QByteArrayLiteral("import QtQml 2.15\nimport velloqml 1.0\n") + body.toUtf8(), QUrl());
        QCOMPARE(component.errorString(), error);
        // A component with errors is not asked to create anything, so an object exists exactly
        // where no error is expected.
        std::unique_ptr<QObject> object(component.isError() ? nullptr : component.create());
        QCOMPARE(bool(object), error.isEmpty());
        // An object without a style property gives an invalid QVariant and skips this part, which
        // is meant for the enumerations row.
        if (object && object->property("style").isValid()) {
            QCOMPARE(object->property("style").toInt(), int(Theme::Comment));
            QCOMPARE(object->property("role").toInt(), int(Theme::LineNumbers));
        }
    }

    void qmldirResource()
    {
        // The import comes first, so that the module is loaded and its resources are registered
        // before the file is opened.
        QVERIFY(create("import velloqml 1.0\nSyntaxHighlighter {}\n"));
        QFile qmldir(QStringLiteral(":/qt/qml/velloqml/qmldir"));
        QVERIFY(qmldir.open(QIODevice::ReadOnly));
        // Compared byte for byte, the last line break included, so a change to the module's qmldir
        // has to be repeated here.
        QCOMPARE(qmldir.readAll(),
                 QByteArrayLiteral("module velloqml\n"
                                   "linktarget velloquickplugin\n"
                                   "optional plugin velloqmlplugin\n"
                                   "classname velloqmlPlugin\n"
                                   "typeinfo velloquickplugin.qmltypes\n"
                                   "prefer :/qt/qml/velloqml/\n"));
    }

    void pluginMetadata()
    {
        // The file name has the lib prefix and the .so ending, which ties this test to platforms
        // that name plugins this way.
        QPluginLoader loader(QStringLiteral(VELLORAM_QML_IMPORT_DIR "/velloqml/libvelloqmlplugin.so"));
        // The metadata can be read without loading the library; only instance() further down loads
        // it and creates the plugin object.
        const QJsonObject metaData = loader.metaData();
        QCOMPARE(metaData.value(QLatin1String("IID")).toString(), QStringLiteral("org.qt-project.Qt.QQmlExtensionInterface"));
        QCOMPARE(metaData.value(QLatin1String("className")).toString(), QStringLiteral("VelloQuickPlugin"));
        QCOMPARE(metaData.value(QLatin1String("uri")).toArray(), QJsonArray({QStringLiteral("velloqml")}));
        QObject *instance = loader.instance();
        QVERIFY(instance);
        QCOMPARE(instance->metaObject()->className(), "VelloQuickPlugin");
        QCOMPARE(loader.instance(), instance);
    }

    void definitionAssignments()
    {
        QObject *item = create("import velloqml 1.0\nSyntaxHighlighter {}\n");
        QVERIFY(item);
        // The element is known here only as a QObject, so its signal has to be named by text.
        QSignalSpy spy(item, SIGNAL(definitionChanged()));
        // The element has the real highlighter as a child object, and both sides are checked after
        // an assignment.
        SyntaxHighlighter *highlighter = item->findChild<SyntaxHighlighter *>();
        QVERIFY(highlighter);

        item->setProperty("definition", QStringLiteral("Doc Test"));
        item->setProperty("definition", QStringLiteral("Doc Test"));
        // Two equal assignments give one signal.
        QCOMPARE(spy.count(), 1);
        const Definition definition = item->property("definition").value<Definition>();
        QCOMPARE(definition.name(), QStringLiteral("Doc Test"));
        QCOMPARE(highlighter->definition().name(), QStringLiteral("Doc Test"));

        // A value equal to the current one is no change either.
        item->setProperty("definition", QVariant::fromValue(definition));
        QCOMPARE(spy.count(), 1);

        // With no theme of its own the element follows the palette, without storing it.
        Repository *repository = qobject_cast<Repository *>(item->property("repository").value<QObject *>());
        // The property shows only a repository that was assigned; it stays null while names are
        // looked up in the shared one.
        QVERIFY(!repository);
        QCOMPARE(highlighter->theme().name(), singleton()->themeForPalette(QGuiApplication::palette()).name());
        QVERIFY(!item->property("theme").value<Theme>().isValid());

        // Unknown names and values of other types give the invalid definition.
        item->setProperty("definition", QStringLiteral("No Such Language"));
        QCOMPARE(spy.count(), 2);
        QVERIFY(!highlighter->definition().isValid());
        item->setProperty("definition", QStringLiteral("Doc Test"));
        item->setProperty("definition", QVariant(QPointF(1, 2)));
        // Counting on from 2: going back to Doc Test makes 3, and the point, which is neither a
        // name nor a definition, clears it again and makes 4.
        QCOMPARE(spy.count(), 4);
        QVERIFY(!highlighter->definition().isValid());
    }

    void themeAssignments()
    {
        QObject *item = create("import velloqml 1.0\nSyntaxHighlighter {}\n");
        QVERIFY(item);
        QSignalSpy spy(item, SIGNAL(themeChanged()));
        SyntaxHighlighter *highlighter = item->findChild<SyntaxHighlighter *>();

        const QString dark = singleton()->defaultTheme(Repository::DarkTheme).name();
        // Without this check, two empty names would compare equal below.
        QVERIFY(!dark.isEmpty());
        // A number picks a default theme: 1 gives the dark one, 0 further down the light one.
        item->setProperty("theme", 1);
        QCOMPARE(item->property("theme").value<Theme>().name(), dark);
        QCOMPARE(highlighter->theme().name(), dark);
        QCOMPARE(spy.count(), 1);

        // The same name again, as text or as the theme itself, changes nothing.
        item->setProperty("theme", dark);
        item->setProperty("theme", QVariant::fromValue(singleton()->theme(dark)));
        QCOMPARE(spy.count(), 1);

        item->setProperty("theme", 0);
        QCOMPARE(item->property("theme").value<Theme>().name(), singleton()->defaultTheme(Repository::LightTheme).name());
        item->setProperty("theme", QStringLiteral("Doc Night"));
        QCOMPARE(highlighter->theme().name(), QStringLiteral("Doc Night"));
        // Three changes in all, dark, light and Doc Night; the two repeats of the dark theme add
        // none.
        QCOMPARE(spy.count(), 3);
    }

    void textEditAssignments()
    {
        QObject *root = create(
            "import QtQuick 2.15\n"
            "import velloqml 1.0\n"
            "Item {\n"
            "    property alias highlighter: highlighter\n"
            "    TextEdit { id: edit; objectName: \"edit\" }\n"
            "    Item { id: plain; objectName: \"plain\" }\n"
            "    SyntaxHighlighter { id: highlighter; textEdit: edit }\n"
            "}\n");
        QVERIFY(root);
        QObject *item = root->property("highlighter").value<QObject *>();
        SyntaxHighlighter *highlighter = item->findChild<SyntaxHighlighter *>();
        QObject *edit = root->findChild<QObject *>(QStringLiteral("edit"));
        // The textDocument property gives a QQuickTextDocument wrapper; the highlighter has to be
        // attached to the QTextDocument inside it.
        QCOMPARE(highlighter->document(), edit->property("textDocument").value<QQuickTextDocument *>()->textDocument());

        QSignalSpy spy(item, SIGNAL(textEditChanged()));
        // A plain Item has no text document, so the highlighter is left without one, but the
        // assignment still counts as a change.
        item->setProperty("textEdit", QVariant::fromValue(root->findChild<QObject *>(QStringLiteral("plain"))));
        QVERIFY(!highlighter->document());
        item->setProperty("textEdit", QVariant::fromValue(edit));
        QVERIFY(highlighter->document());
        item->setProperty("textEdit", QVariant::fromValue(static_cast<QObject *>(nullptr)));
        QVERIFY(!highlighter->document());
        // One signal each for the plain item, the editor and null.
        QCOMPARE(spy.count(), 3);

        // An editor that goes first leaves no dangling reference behind.
        item->setProperty("textEdit", QVariant::fromValue(edit));
        // A QObject leaves its parent's child list when it is destroyed, so root does not delete
        // the editor a second time in cleanup().
        delete edit;
        QCOMPARE(item->property("textEdit").value<QObject *>(), nullptr);
        QVERIFY(!highlighter->document());
    }

    // The repository property only decides where later assignments look.
    void repositoryAssignment()
    {
        // The element stays in m_objects until cleanup() and so outlives this local repository,
        // which is why it is moved to another one before the function returns.
        Repository own;
        own.addCustomSearchPath(QStringLiteral(VELLORAM_TEST_DATA "/own"));
        // Shows that the name can be found in this repository, so that failing to find it later is
        // due to the repository used.
        QVERIFY(own.definitionForName(QStringLiteral("Own Only")).isValid());
        QObject *item = create("import velloqml 1.0\nSyntaxHighlighter { definition: \"Doc Test\" }\n");
        QVERIFY(item);
        SyntaxHighlighter *highlighter = item->findChild<SyntaxHighlighter *>();
        QSignalSpy spy(item, SIGNAL(repositoryChanged()));

        item->setProperty("repository", QVariant::fromValue(&own));
        item->setProperty("repository", QVariant::fromValue(&own));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(item->property("repository").value<Repository *>(), &own);
        // Changing the repository does not look the current definition up again.
        QCOMPARE(highlighter->definition().name(), QStringLiteral("Doc Test"));

        item->setProperty("definition", QStringLiteral("Own Only"));
        QCOMPARE(highlighter->definition().name(), QStringLiteral("Own Only"));

        // Back on the shared repository, which does not know that name.
        item->setProperty("repository", QVariant::fromValue(static_cast<Repository *>(nullptr)));
        // The definition found in the other repository stays current after the switch. Assigning
        // the same name again is not skipped as a repeat: it is looked up in the shared
        // repository, which gives the invalid definition.
        QCOMPARE(highlighter->definition().name(), QStringLiteral("Own Only"));
        item->setProperty("definition", QStringLiteral("Own Only"));
        QVERIFY(!highlighter->definition().isValid());
        QCOMPARE(spy.count(), 2);

        // A repository that goes first leaves the element on the shared one.
        {
            Repository shortLived;
            shortLived.addCustomSearchPath(QStringLiteral(VELLORAM_TEST_DATA "/own"));
            item->setProperty("repository", QVariant::fromValue(&shortLived));
        }
        // The element has to notice the destruction by itself, since nobody reset the property;
        // the next lookup would otherwise use a repository that is gone.
        QCOMPARE(item->property("repository").value<Repository *>(), nullptr);
        item->setProperty("definition", QStringLiteral("Doc Test"));
        QCOMPARE(highlighter->definition().name(), QStringLiteral("Doc Test"));
    }

    void oneRepositoryForAllEngines()
    {
        Repository *first = singleton();
        QVERIFY(first);
        auto other = std::make_unique<QQmlEngine>();
        other->addImportPath(QStringLiteral(VELLORAM_QML_IMPORT_DIR));
        QCOMPARE(singleton(other.get()), first);
        other.reset();

        // Neither engine owns it: it outlives them.
        m_objects.clear();
        m_engine.reset();
        // Called by hand to replace the engine just destroyed, because create() falls back on
        // m_engine.
        init();
        QCOMPARE(singleton(), first);
        // Using the repository, and not just comparing its address, shows that it is still alive.
        QCOMPARE(first->definitionForName(QStringLiteral("Doc Test")).name(), QStringLiteral("Doc Test"));
    }

private:
    // Compiles the source in the given engine, or in m_engine if there is none, and returns the
    // root object. The object belongs to m_objects, so callers must not delete it. On failure the
    // QML errors are logged and the result is nullptr, which callers have to check.
    QObject *create(const char *source, QQmlEngine *engine = nullptr)
    {
        QQmlComponent component(engine ? engine : m_engine.get());
        component.setData(QByteArray(source), QUrl());
        QObject *object = component.create();
        if (!object) {
            qWarning() << component.errorString();
            return nullptr;
        }
        m_objects.emplace_back(object);
        return object;
    }

    Repository *singleton(QQmlEngine *engine = nullptr)
    {
        // Reads the singleton through QML itself: the helper object's property takes it up, and
        // the pointer is fetched from there.
        QObject *holder = create("import QtQml 2.15\nimport velloqml 1.0\nQtObject { property QtObject repository: Repository }\n", engine);
        if (!holder)
            return nullptr;
        Repository *repository = qobject_cast<Repository *>(holder->property("repository").value<QObject *>());
        if (engine) {
            // Objects of another engine go before it does.
            m_objects.pop_back();
        }
        return repository;
    }

    QTemporaryDir m_emptyDir;
    std::unique_ptr<QQmlEngine> m_engine;
    // Members are destroyed in reverse order, so being declared after m_engine makes the objects
    // go first here too.
    std::vector<std::unique_ptr<QObject>> m_objects;
};

// TextEdit and QGuiApplication::palette() need a GUI application, which the guiless variant would
// not provide.
QTEST_MAIN(TestQmlModule)
#include "tst_qmlmodule.moc"

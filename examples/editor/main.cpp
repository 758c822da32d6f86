// A small editor: pick a syntax definition and a theme, fold regions from the
// gutter. Start it with a file to open: velloram-editor FILE
#include "codeeditor.h"

#include <Velloram/definition.h>
#include <Velloram/theme.h>

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>

#include <algorithm>

using namespace Velloram;

// Control runs straight down: the command line, the widgets, the two lists, then the optional
// file, so that the lists exist before an opened file has its definition shown in them.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velloram-editor"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Edits a file with syntax highlighting."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The file to open."));
    // Ends the process itself on the help option or an unknown option, so no window is built then.
    parser.process(app);

    // Declared before the window so that it is destroyed after it: the window owns the editor,
    // which keeps a pointer to the repository.
    Repository repository;
    QMainWindow window;
    auto *editor = new CodeEditor(&repository);
    window.setCentralWidget(editor);

    QToolBar *toolBar = window.addToolBar(QStringLiteral("Highlighting"));
    toolBar->setMovable(false);
    // Has to stay the first action of the tool bar: the last connection below finds it by that
    // position.
    toolBar->addAction(QObject::tr("Open..."), editor, [&window, editor] {
        const QString fileName = QFileDialog::getOpenFileName(&window);
        if (!fileName.isEmpty()) {
            editor->openFile(fileName);
            window.setWindowTitle(fileName);
        }
    });

    toolBar->addSeparator();
    toolBar->addWidget(new QLabel(QObject::tr("Definition ")));
    auto *definitions = new QComboBox;
    // Entry 0 holds a default-constructed definition, and showDefinition falls back to it.
    definitions->addItem(QObject::tr("Plain text"), QVariant::fromValue(Definition()));
    const QList<Definition> allDefinitions = repository.definitions();
    for (const Definition &definition : allDefinitions) {
        if (!definition.isHidden())
            definitions->addItem(definition.section().isEmpty() ? definition.translatedName()
                                                                 : definition.translatedSection() + QStringLiteral(" / ") + definition.translatedName(),
                                 QVariant::fromValue(definition));
    }
    toolBar->addWidget(definitions);

    toolBar->addWidget(new QLabel(QObject::tr("  Theme ")));
    auto *themes = new QComboBox;
    QList<Theme> allThemes = repository.themes();
    // As people read them: "ayu Dark" next to "Atom One Dark", not last.
    std::stable_sort(allThemes.begin(), allThemes.end(), [](const Theme &a, const Theme &b) {
        return a.translatedName().compare(b.translatedName(), Qt::CaseInsensitive) < 0;
    });
    for (const Theme &theme : allThemes)
        themes->addItem(theme.translatedName(), theme.name());
    // The entries carry the theme's name as data, since the shown text is translated; the handler
    // below looks the theme up by the same name.
    themes->setCurrentIndex(themes->findData(editor->theme().name()));
    toolBar->addWidget(themes);

    auto showDefinition = [definitions, editor] {
        const int index = definitions->findText(editor->definition().translatedName(), Qt::MatchEndsWith);
        // Entry 0 is chosen for an invalid definition, whatever the search found, and when no
        // entry matches.
        definitions->setCurrentIndex(editor->definition().isValid() && index >= 0 ? index : 0);
    };
    // The activated signal comes only from a user's choice, so setCurrentIndex in showDefinition
    // does not set the definition again.
    QObject::connect(definitions, &QComboBox::activated, editor, [definitions, editor](int index) {
        editor->setDefinition(definitions->itemData(index).value<Definition>());
    });
    QObject::connect(themes, &QComboBox::activated, editor, [themes, editor, &repository](int index) {
        editor->setTheme(repository.theme(themes->itemData(index).toString()));
    });

    const QStringList files = parser.positionalArguments();
    if (!files.isEmpty()) {
        editor->openFile(files.constFirst());
        window.setWindowTitle(files.constFirst());
    }
    showDefinition();
    // Slots run in the order they were connected: the opening handler, its dialog included,
    // returns before this call is queued, so the list shows the definition the editor has
    // afterwards. After a cancelled dialog it selects the current one again.
    QObject::connect(toolBar->actions().constFirst(), &QAction::triggered, definitions, showDefinition, Qt::QueuedConnection);

    window.resize(900, 700);
    window.show();
    return app.exec();
}

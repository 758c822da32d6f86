// Started by tst_translations with a chosen locale and data directory: reports
// which catalogs the library installed on its own, and what they translate.
#include "repository.h"
#include "translations_p.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTextStream>
#include <QThread>
#include <QTranslator>

using namespace Velloram;

namespace
{
// The locale directory name of each installed catalog, oldest first.
QString installedCatalogs()
{
    QStringList names;
    // Only direct children of the application count; a translator with another parent would go
    // unreported.
    const QList<QTranslator *> translators = QCoreApplication::instance()->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly);
    // The directory is the third part from the end: /d/locale/de/LC_MESSAGES/velloram6_qt.qm has 5
    // slashes, and part 5 - 2 = 3, counted from zero, is "de".
    for (const QTranslator *translator : translators)
        names << translator->filePath().split(u'/').value(translator->filePath().count(u'/') - 2);
    return names.join(u' ');
}

int watchers()
{
    int count = 0;
    const QObjectList children = QCoreApplication::instance()->children();
    // className() includes the namespace, so the whole name has to match; each comparison adds 0
    // or 1.
    for (const QObject *child : children)
        count += qstrcmp(child->metaObject()->className(), "Velloram::LanguageChangeWatcher") == 0;
    return count;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);

    out << "start-up: " << installedCatalogs() << '\n';

    if (args.contains(QLatin1String("language-change"))) {
        QEvent change(QEvent::LanguageChange);
        // sendEvent() delivers before it returns, so the next line already reports the outcome and
        // the event can live on the stack.
        QCoreApplication::sendEvent(&app, &change);
        out << "language change: " << installedCatalogs() << '\n';
    }

    if (args.contains(QLatin1String("thread"))) {
        QThread *worker = QThread::create(installTranslationCatalogs);
        worker->start();
        // Blocks the main thread without running its event loop, so work queued to it stays
        // pending until processEvents(). The thread object may be deleted only once the thread has
        // finished.
        worker->wait();
        delete worker;
        out << "from a thread, before the event loop: " << installedCatalogs() << '\n';
        QCoreApplication::processEvents();
        out << "from a thread: " << installedCatalogs() << '\n';
    }

    out << "watchers: " << watchers() << '\n';

    if (args.contains(QLatin1String("texts"))) {
        Repository repository;
        const Definition definition = repository.definitionForName(QStringLiteral("Email"));
        out << "definition: " << definition.translatedName() << " / " << definition.translatedSection() << '\n';
        out << "theme: " << repository.theme(QStringLiteral("Solvene Light")).translatedName() << '\n';
        // The lookup needs the context, source text and disambiguation of the catalog entry;
        // otherwise the source text comes back.
        out << "message: " << QCoreApplication::translate("QObject", "Downloading new syntax definition for '%1'…", "@info").arg(QStringLiteral("Email")) << '\n';
    }
    return 0;
}

/*
 * Installs the library's translations for the system locale and adds further ones when the locale
 * changes. loadCatalogs() does the work on the application's thread; a call from another thread
 * posts an event to a Loader living there. The first run also leaves a watcher on the application
 * object, which loads again when a language change brings a different locale name.
 */
#include "translations_p.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QThread>
#include <QTimerEvent>
#include <QTranslator>

namespace Velloram
{
namespace
{
QString catalogPath(const QString &localeName)
{
    const QString relative = QLatin1String("locale/") + localeName + QLatin1String("/LC_MESSAGES/velloram6_qt.qm");
#ifdef Q_OS_ANDROID
    const QString path = QLatin1String("assets:/share/") + relative;
    return QFile::exists(path) ? path : QString();
#else
    // value(0) gives an empty string when nothing was found, which loadCatalog() treats as
    // failure.
    return QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, relative).value(0);
#endif
}

bool loadCatalog(const QString &localeName)
{
    const QString path = catalogPath(localeName);
    if (path.isEmpty())
        return false;
    // The application owns the translator, which must stay alive for as long as it is installed.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(path)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

QString systemLocaleName()
{
    return QLocale::system().name();
}

void loadCatalogs(bool languageChange);

// Catalogs are only ever added: the newest translator is asked first, so the
// ones of an earlier locale can stay.
class LanguageChangeWatcher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    QString localeName;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A filter on the application object also sees events meant for other objects, so the
        // receiver is checked.
        if (event->type() == QEvent::LanguageChange && watched == QCoreApplication::instance()) {
            const QString current = systemLocaleName();
            // Installing a translator itself sends LanguageChange to the application. The name is
            // compared, and updated before loading, so that those events do not start the loading
            // again.
            if (current != localeName) {
                localeName = current;
                loadCatalogs(true);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Carries the loading over to the application object's thread.
class Loader : public QObject
{
    Q_OBJECT
protected:
    void timerEvent(QTimerEvent *) override
    {
        loadCatalogs(false);
        // The Loader has no parent and serves one event, so it disposes of itself.
        deleteLater();
    }
};

void loadCatalogs(bool languageChange)
{
    // English goes in first and is therefore asked last, which makes it the fallback for texts the
    // locale's catalog lacks.
    loadCatalog(QStringLiteral("en"));

    const QLocale locale = QLocale::system();
    const QString name = locale.name();
    if (name != QLatin1String("en")) {
        // Tried from specific to general until one loads: for "de_AT" that name, then its BCP 47
        // form, then "de". A name without an underscore has no third step.
        if (!loadCatalog(name) && !loadCatalog(locale.bcp47Name())) {
            const qsizetype separator = name.indexOf(u'_');
            if (separator > 0)
                loadCatalog(name.left(separator));
        }
    }

    // Only the first run adds a watcher; another one per language change would multiply the
    // loading.
    if (!languageChange) {
        QCoreApplication *app = QCoreApplication::instance();
        auto *watcher = new LanguageChangeWatcher(app);
        watcher->localeName = systemLocaleName();
        app->installEventFilter(watcher);
    }
}
}

void installTranslationCatalogs()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() == app->thread()) {
        loadCatalogs(false);
        return;
    }
    auto *loader = new Loader;
    loader->moveToThread(app->thread());
    // postEvent() may be called from any thread and takes ownership of the event. The timer event
    // is just a carrier that reaches timerEvent() on the application's thread; no timer is
    // running.
    QCoreApplication::postEvent(loader, new QTimerEvent(0), Qt::HighEventPriority);
}
}

namespace
{
void installCatalogsAtStartUp()
{
    Velloram::installTranslationCatalogs();
}
}

// Runs when the application object is constructed, or at once if the library is loaded after that,
// possibly on another thread.
Q_COREAPP_STARTUP_FUNCTION(installCatalogsAtStartUp)

#include "translations.moc"

#pragma once

// Set-up shared by the fuzz targets: an application object, data locations
// that hold nothing, and silence, since warnings about broken input are the
// normal case here.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

namespace Velloram::Fuzz
{
inline void ignoreMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // A fatal message is a finding: let it abort as it would anywhere else.
    if (type == QtFatalMsg) {
        fprintf(stderr, "%s\n", qPrintable(message));
        abort();
    }
}

// The directory every target writes its input to; it lives as long as the process.
inline QString workDirectory()
{
    static const QTemporaryDir dir;
    return dir.path();
}

inline void initialize()
{
    static int argc = 1;
    static char name[] = "velloram-fuzz";
    static char *argv[] = {name, nullptr};
    const QByteArray empty = QFile::encodeName(workDirectory() + QStringLiteral("/empty"));
    QDir().mkpath(QString::fromLocal8Bit(empty));
    qputenv("XDG_DATA_HOME", empty);
    qputenv("XDG_DATA_DIRS", empty);
    // Debug messages stay on: the loop bounds must be reached through their messages too.
    QLoggingCategory::setFilterRules(QStringLiteral("orvane.velloram.debug=true"));
    qInstallMessageHandler(ignoreMessage);
    static QCoreApplication application(argc, argv);
}

// Lines as an editor would hand them over, decoded from UTF-8 or, when the
// selector's low bit is set, taken as raw UTF-16 so that lone surrogates occur.
inline QStringList textLines(const uint8_t *data, size_t size, uint8_t selector)
{
    QString text;
    if (selector & 1)
        text = QString(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    else
        text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    return text.split(QLatin1Char('\n'));
}

inline bool writeFile(const QString &path, const uint8_t *data, size_t size)
{
    QFile file(path);
    if (!file.open(QFile::WriteOnly | QFile::Truncate))
        return false;
    return file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size);
}
}

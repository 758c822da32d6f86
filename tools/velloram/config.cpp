/*
 * Picks the configuration path from the environment, without checking that it exists, and flattens
 * a file's options into separate arguments, giving an empty list and no warning when the file
 * cannot be opened.
 */
#include "config.h"

#include <QDir>
#include <QFile>

QString configFilePath()
{
    const QString explicitPath = qEnvironmentVariable("VELLORAM_CONFIG_PATH");
    if (!explicitPath.isEmpty())
        return explicitPath;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/velloram/config");
}

QStringList configArguments(const QString &path, QStringList *warnings)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    int number = 0;
    for (const QByteArray &bytes : file.readAll().split('\n')) {
        // Counted before any line is skipped, so a warning gives the line's real position in the
        // file.
        ++number;
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (!line.startsWith(u'-') || line == QLatin1String("-") || line == QLatin1String("--")) {
            warnings->append(QStringLiteral("%1:%2: not an option, ignored").arg(path).arg(number));
            continue;
        }
        // The name ends at the first space or "=": "--theme GitHub Dark" stops at 7, so "GitHub
        // Dark" stays together as one argument.
        qsizetype end = 0;
        while (end < line.size() && !line[end].isSpace() && line[end] != u'=')
            ++end;
        arguments.append(line.left(end));
        QString value = line.mid(end + (end < line.size() && line[end] == u'=' ? 1 : 0)).trimmed();
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        // "--paging=" still passes on an empty value, while a bare "--paging" adds no second
        // argument.
        if (!value.isEmpty() || (end < line.size() && line[end] == u'='))
            arguments.append(value);
    }
    return arguments;
}

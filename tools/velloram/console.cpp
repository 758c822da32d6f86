/*
 * Sends output through printTo(), which makes control characters visible when the stream is a
 * terminal and otherwise writes the text unchanged as UTF-8. The message handler, fail() and
 * usageError() build on it and write to standard error. Separate checks read the environment to
 * judge the terminal's background and whether colour is unwanted.
 */
#include "console.h"

#include <QByteArray>
#include <QByteArrayList>

#include <algorithm>
#include <cstdlib>

#include <unistd.h>

QString inCaretNotation(const QString &text, bool keepLayout)
{
    const auto isControl = [keepLayout](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && !(keepLayout && (u == u'\t' || u == u'\n'))) || (u >= 0x7f && u < 0xa0);
    };
    if (std::none_of(text.cbegin(), text.cend(), isControl))
        return text;
    QString visible;
    for (const QChar c : text) {
        char16_t u = c.unicode();
        if (!isControl(c)) {
            visible += c;
            continue;
        }
        // U+009B drops to 0x1b here and is raised to 0x5b below, giving "M-^["; DEL skips this
        // step and gets "?".
        if (u >= 0x80) {
            visible += QLatin1String("M-");
            u -= 0x80;
        }
        visible += u'^';
        visible += QChar(u == 0x7f ? u'?' : char16_t(u + 0x40));
    }
    return visible;
}

void printTo(FILE *stream, const QString &text)
{
    // On a terminal, names from files (themes, definitions, file names) must
    // not be able to command it, as the colour output shows them in text.
    const QByteArray bytes = (isatty(fileno(stream)) ? inCaretNotation(text, true) : text).toUtf8();
    // The explicit size keeps a NUL in redirected text from cutting the output short.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

void printMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    printTo(stderr, qFormatLogMessage(type, context, message) + u'\n');
    if (type == QtFatalMsg)
        std::abort();
}

void fail(const QString &message)
{
    printTo(stderr, QStringLiteral("velloram: ") + message + u'\n');
}

// Does not exit by itself; the caller has to pass on the returned 2.
int usageError(const QString &message)
{
    fail(message);
    printTo(stderr,
            QStringLiteral("Usage: velloram [options] [FILE...]\n"
                           "Try 'velloram --help' for more information.\n"));
    return 2;
}

QString quoted(const QString &text)
{
    return u'\'' + text + u'\'';
}

bool terminalIsLight()
{
    const QByteArray value = qgetenv("COLORFGBG");
    if (value.isEmpty())
        return false;
    bool ok = false;
    // The last field is the background, so "0;15" is light and "15;0" is not; a word such as
    // "default" leaves ok false and counts as not light.
    const int background = value.split(';').constLast().toInt(&ok);
    return ok && (background == 7 || (background >= 9 && background <= 15));
}

bool colourRefused()
{
    return !qgetenv("NO_COLOR").isEmpty() || qgetenv("TERM") == "dumb";
}

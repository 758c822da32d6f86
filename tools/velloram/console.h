#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdio>

// Writes text as UTF-8; on a terminal, control characters in names taken
// from files are shown rather than acted on.
void printTo(FILE *stream, const QString &text);
// The message handler: the library's warnings name definitions, themes and files as well.
void printMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);

// One "velloram: ..." line on standard error.
void fail(const QString &message);
// fail() and the usage lines; returns the exit status of a usage error.
int usageError(const QString &message);
QString quoted(const QString &text);
// Control characters (C0, DEL and C1) in caret notation: "^[" for ESC, "^?"
// for DEL, "M-^[" for U+009B; keepLayout leaves tab and line feed as they are.
QString inCaretNotation(const QString &text, bool keepLayout);

// COLORFGBG ("foreground;background") is what terminals set to tell their colours.
bool terminalIsLight();
// NO_COLOR (any non-empty value) and a dumb terminal ask for no colour.
bool colourRefused();

#pragma once

// The regular expressions of the built-in definitions and lines to run them
// on, shared by the tests of the pattern facts and of the ASCII matcher.

#include "patternsyntax_p.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

#include <functional>

namespace BuiltinPatterns
{
using namespace Velloram;

struct BuiltinPattern {
    QString file;
    QString pattern;
    bool caseInsensitive;
    bool minimal;
};

inline QRegularExpression engineExpression(const BuiltinPattern &entry)
{
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::DontCaptureOption;
    if (entry.caseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    if (entry.minimal)
        options |= QRegularExpression::InvertedGreedinessOption;
    QRegularExpression regexp(entry.pattern, options);
    // As the rules do: back-references need their groups to capture.
    if (!regexp.isValid())
        regexp.setPatternOptions(options & ~QRegularExpression::DontCaptureOption);
    return regexp;
}

inline QList<BuiltinPattern> builtinPatterns()
{
    QList<BuiltinPattern> patterns;
    const QDir dir(QStringLiteral(VELLORAM_SYNTAX_DIR));
    for (const QString &name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader reader(&file);
        while (reader.readNextStartElement() || !reader.atEnd()) {
            if (!reader.isStartElement() || reader.name() != u"RegExpr")
                continue;
            const auto attributes = reader.attributes();
            auto flag = [&](const char *attribute) {
                const QString value = attributes.value(QLatin1String(attribute)).toString().toLower();
                return value == u"1" || value == u"true";
            };
            if (flag("dynamic"))
                continue;
            patterns.append({name, attributes.value(QLatin1String("String")).toString(), flag("insensitive"), flag("minimal")});
        }
    }
    // Forms of the property and hexadecimal escapes that no definition uses yet.
    for (const char *extra : {"\\p{L}+\\P{L}", "[\\p{Lu}\\d_]\\w*", "\\p{N}{2,}", "\\PL\\pN", "[^\\p{L}\\x{B7}]+", "[a\\x{e9}-\\x{ff}]+x", "\\x41\\x{42}c",
                              "[\\x30-\\x39]+\\p{Ll}"}) {
        for (const bool caseInsensitive : {false, true})
            patterns.append({QStringLiteral("(written here)"), QString::fromLatin1(extra), caseInsensitive, false});
    }
    return patterns;
}

inline QStringList sampleLines()
{
    QStringList lines;
    const QDir dir(QStringLiteral(VELLORAM_SAMPLE_DIR));
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            lines += QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    }
    return lines;
}

// Searches start at characters, never inside a surrogate pair.
inline int characterStart(const QString &line, int offset)
{
    return offset > 0 && line.at(offset).isLowSurrogate() ? offset - 1 : offset;
}

// Lines made of the pattern's own characters, so that its matches are likely,
// with the units where caseless and Unicode matching differ from plain ASCII.
inline QString randomLine(QRandomGenerator &random, const QString &pattern)
{
    static const QString extra = QStringLiteral(" \t_aZ09'\"=.(){}<>/*#\r\n\u00e9\u212a\u017f\u00a0\U0001F600");
    QString alphabet = pattern + extra;
    QString line;
    const int length = random.bounded(1, 40);
    for (int i = 0; i < length; ++i) {
        const QChar c = alphabet.at(random.bounded(alphabet.size()));
        if (c.isSurrogate())
            line += QStringLiteral("\U0001F600");
        else
            line += random.bounded(4) == 0 ? c.toUpper() : c;
    }
    return line;
}
}

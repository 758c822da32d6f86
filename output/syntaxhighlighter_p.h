#pragma once

#include "abstracthighlighter_p.h"
#include "foldingregion.h"
#include "format.h"
#include "state.h"

#include <QList>
#include <QTextBlockUserData>
#include <QTextCharFormat>

#include <vector>

namespace Velloram
{
class FormatPrivate;

class TextBlockUserData : public QTextBlockUserData
{
public:
    State endState;
    QList<FoldingRegion> regions;
};

class SyntaxHighlighterPrivate : public AbstractHighlighterPrivate
{
public:
    struct TextFormat {
        QTextCharFormat charFormat;
        // Null for an unused id.
        const FormatPrivate *identity = nullptr;
        // Keeps the identity's data alive, so its address cannot be reused
        // by a format of a reloaded definition while the entry exists.
        Format format;
    };

    static QTextCharFormat convert(const Format &format, const Theme &theme);
    // The conversion of format under the current theme, made once per id.
    const QTextCharFormat &textFormat(const Format &format);

    QList<FoldingRegion> pendingRegions;
    std::vector<TextFormat> textFormats;
};
}

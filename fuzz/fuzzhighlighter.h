#pragma once

#include "abstracthighlighter.h"

#include <QStringList>

#include <cstdlib>

namespace Velloram::Fuzz
{
// Runs lines through the engine, carrying the state, and aborts when the
// runs of a line break the engine's promise: contiguous, from 0, inside the line.
class CheckingHighlighter : public AbstractHighlighter
{
public:
    void highlight(const QStringList &lines)
    {
        State state;
        for (const QString &line : lines) {
            m_length = int(line.size());
            m_covered = 0;
            state = highlightLine(line, state);
            if (m_covered != 0 && m_covered != m_length)
                abort();
        }
    }

protected:
    void applyFormat(int offset, int length, const Format &format) override
    {
        if (offset != m_covered || length < 0 || offset + length > m_length)
            abort();
        m_covered = offset + length;
        // Every query a front-end makes of a run's format.
        if (format.isValid()) {
            const Theme theme = this->theme();
            (void)format.textColor(theme);
            (void)format.backgroundColor(theme);
            (void)format.isBold(theme);
            (void)format.isItalic(theme);
        }
    }

    void applyFolding(int offset, int length, FoldingRegion region) override
    {
        if (!region.isValid() || offset < 0 || length < 0 || offset + length > m_length)
            abort();
    }

private:
    int m_length = 0;
    int m_covered = 0;
};
}

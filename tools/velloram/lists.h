#pragma once

#include <QString>

#include <cstdio>

namespace Velloram
{
class Repository;
}

// On a terminal the lists are aligned for reading (themes with a preview);
// into a pipe they are tab-separated, one entry a line, for scripts.
void listLanguages(const Velloram::Repository &repository, bool includeHidden, bool forTerminal, FILE *output);
// previewIn24Bit: the preview's colours as 24-bit values, else the 256-colour palette.
void listThemes(const Velloram::Repository &repository, bool forTerminal, bool previewIn24Bit, FILE *output);

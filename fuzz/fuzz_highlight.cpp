// Arbitrary text through a built-in definition: the first byte picks the
// definition and the text's encoding, the rest is split into lines.
#include "definition.h"
#include "fuzzhighlighter.h"
#include "fuzzsupport.h"
#include "repository.h"

using namespace Velloram;

namespace
{
Repository *s_repository = nullptr;
QList<Definition> s_definitions;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::initialize();
    s_repository = new Repository;
    for (const Definition &definition : s_repository->definitions()) {
        if (definition.isValid())
            s_definitions.append(definition);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || s_definitions.isEmpty())
        return 0;
    const uint8_t selector = data[0];
    Fuzz::CheckingHighlighter highlighter;
    highlighter.setDefinition(s_definitions[(selector >> 1) % s_definitions.size()]);
    highlighter.setTheme(s_repository->defaultTheme());
    highlighter.highlight(Fuzz::textLines(data + 1, size - 1, selector));
    return 0;
}

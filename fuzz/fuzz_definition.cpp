// A definition file: written to a search path, read by a reload, loaded in
// full and run over its own first lines.
#include "definition.h"
#include "fuzzhighlighter.h"
#include "fuzzsupport.h"
#include "repository.h"

using namespace Velloram;

namespace
{
Repository *s_repository = nullptr;
QString s_path;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Comes before the repository is created, so that its data locations already point to the
    // empty directory.
    Fuzz::initialize();
    const QString root = Fuzz::workDirectory() + QStringLiteral("/search");
    QDir().mkpath(root + QStringLiteral("/syntax"));
    s_path = root + QStringLiteral("/syntax/fuzzed.xml");
    s_repository = new Repository;
    s_repository->addCustomSearchPath(root);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Going on after a failed write would test an earlier input.
    if (!Fuzz::writeFile(s_path, data, size))
        abort();
    s_repository->reload();
    // The reload also brings in the built-in definitions, so the fuzzed one is picked by its path.
    // If it was not admitted, the loop does nothing.
    for (const Definition &definition : s_repository->definitions()) {
        if (definition.filePath() != s_path)
            continue;
        (void)definition.formats();
        (void)definition.foldingEnabled();
        (void)definition.includedDefinitions();
        // Selector 0 decodes the definition's own bytes as UTF-8.
        QStringList lines = Fuzz::textLines(data, size, 0);
        // Caps the time one input can take.
        if (lines.size() > 24)
            lines.resize(24);
        Fuzz::CheckingHighlighter highlighter;
        highlighter.setDefinition(definition);
        highlighter.setTheme(s_repository->defaultTheme());
        highlighter.highlight(lines);
    }
    return 0;
}

// A definition index: read as the built-in one is, then every definition it
// admitted is looked up and asked for its metadata and, failing to find the
// file, for its contents.
#include "definition.h"
#include "fuzzsupport.h"
#include "repository.h"
#include "repository_p.h"
#include "wildcardmatcher.h"

using namespace Velloram;

namespace
{
QString s_directory;
Repository *s_repository = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::initialize();
    s_directory = Fuzz::workDirectory() + QStringLiteral("/index");
    QDir().mkpath(s_directory);
    s_repository = new Repository;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!Fuzz::writeFile(s_directory + QStringLiteral("/index.marlsyntax"), data, size))
        abort();
    RepositoryPrivate *d = RepositoryPrivate::get(s_repository);
    // Only what this index admits, then the built-in set again.
    const QMap<QString, Definition> builtIn = d->m_definitionsByName;
    d->m_definitionsByName.clear();
    d->readSyntaxIndex(s_directory);
    for (auto it = d->m_definitionsByName.cbegin(); it != d->m_definitionsByName.cend(); ++it) {
        const Definition &definition = it.value();
        (void)definition.translatedName();
        (void)definition.translatedSection();
        (void)definition.mimeTypes();
        (void)definition.priority();
        (void)definition.isHidden();
        for (const QString &extension : definition.extensions())
            (void)WildcardMatcher::exactMatch(QStringLiteral("name.ext"), extension);
        // The file is not there: loading fails and leaves the definition inert.
        (void)definition.formats();
        (void)definition.singleLineCommentMarker();
    }
    d->m_definitionsByName = builtIn;
    return 0;
}

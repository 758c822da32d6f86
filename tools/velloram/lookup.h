#pragma once

#include <Velloram/definition.h>
#include <Velloram/theme.h>

#include <QString>

namespace Velloram
{
class Repository;
}

// The definition a user named by its name or another name it goes by, in
// any case; an invalid one, and a message with the closest names, when there is none.
Velloram::Definition findDefinition(const Velloram::Repository &repository, const QString &name);

// The exact name, else the name in any case; an invalid theme (and a
// message) when neither is there.
Velloram::Theme findTheme(const Velloram::Repository &repository, const QString &name);

#pragma once

#include <Velloram/velloram_export.h>

#include <QStringView>

namespace Velloram
{
/// File-name patterns as definitions give them in their extensions.
namespace WildcardMatcher
{
/// Whole-string match of candidate against a pattern of "*" and "?" wildcards;
/// case-sensitive, every other character stands for itself.
VELLORAM_EXPORT bool exactMatch(QStringView candidate, QStringView wildcard);
}
}

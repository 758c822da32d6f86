/*
 * Finds the definition or theme a user named and, when there is none, reports the closest names.
 * Both lookups ask the repository first and gather candidates only after that fails. These are
 * ranked by edit distance, and the message goes out through fail(); the caller gets an invalid
 * object and only has to stop.
 */
#include "lookup.h"

#include "console.h"

#include <Velloram/repository.h>

#include <QList>
#include <QStringList>

#include <algorithm>
#include <utility>

using namespace Velloram;

namespace
{
// The fewest insertions, deletions and substitutions that turn a into b, with two rows instead of
// the full table: "pyton" to "python" is 1. previous[j] holds the distance from the part of a
// handled so far to the first j characters of b.
int editDistance(const QString &a, const QString &b)
{
    QList<int> previous(b.size() + 1), current(b.size() + 1);
    for (int j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (int i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        // The finished row becomes previous, which is why the result is read from there; with an
        // empty a it is simply the length of b.
        std::swap(previous, current);
    }
    return previous[b.size()];
}

// Up to three names close to a mistyped one; each candidate is (shown name, spellings).
QStringList closestNames(const QString &wanted, const QList<std::pair<QString, QStringList>> &candidates)
{
    const QString key = wanted.toLower();
    // One error for every three characters, but at least one: a name of 5 allows 1, one of 9
    // allows 3.
    const int limit = std::max(1, int(key.size()) / 3);
    QList<std::pair<int, QString>> scored;
    for (const auto &[name, spellings] : candidates) {
        int best = limit + 1;
        for (const QString &spelling : spellings) {
            const QString lower = spelling.toLower();
            // The start of a name counts as one error however much is missing: "java" is 1 from
            // "JavaScript", not 6. Below three characters too many names would match.
            best = std::min(best, key.size() >= 3 && lower.startsWith(key) ? 1 : editDistance(key, lower));
        }
        if (best <= limit)
            scored.append({best, name});
    }
    // Pairs sort by distance first, then by name.
    std::sort(scored.begin(), scored.end());
    QStringList names;
    for (const auto &entry : std::as_const(scored)) {
        if (names.size() == 3)
            break;
        names.append(quoted(entry.second));
    }
    return names;
}

QString unknownNameMessage(const QString &what, const QString &name, const QStringList &closest,
                           const QString &listOption)
{
    QString message = QStringLiteral("unknown %1 %2").arg(what, quoted(name));
    if (!closest.isEmpty())
        message += QStringLiteral("; did you mean %1?").arg(closest.join(QStringLiteral(", ")));
    return message + QStringLiteral(" (velloram %1 lists them all)").arg(listOption);
}
}

Definition findDefinition(const Repository &repository, const QString &name)
{
    const Definition found = repository.definitionForName(name);
    if (!found.isValid()) {
        QList<std::pair<QString, QStringList>> candidates;
        for (const Definition &definition : repository.definitions()) {
            // Hidden definitions are not suggested.
            if (definition.isValid() && !definition.isHidden())
                candidates.append({definition.name(), QStringList{definition.name()} + definition.alternativeNames()});
        }
        fail(unknownNameMessage(QStringLiteral("syntax"), name, closestNames(name, candidates), QStringLiteral("--list-languages")));
    }
    return found;
}

Theme findTheme(const Repository &repository, const QString &name)
{
    Theme theme = repository.theme(name);
    if (!theme.isValid()) {
        QList<std::pair<QString, QStringList>> candidates;
        for (const Theme &candidate : repository.themes()) {
            // Keeps the first match that differs only in case; the loop goes on, but a later one
            // does not replace it.
            if (!theme.isValid() && candidate.name().compare(name, Qt::CaseInsensitive) == 0)
                theme = candidate;
            candidates.append({candidate.name(), {candidate.name()}});
        }
        if (!theme.isValid())
            fail(unknownNameMessage(QStringLiteral("theme"), name, closestNames(name, candidates), QStringLiteral("--list-themes")));
    }
    return theme;
}

/*
 * Tries counters in turn until a candidate matches no used name, ignoring case.
 */
#include "MakeUniqueName.h"

#include "TextUtilities.h"

#include <QSet>
#include <QString>
#include <QStringList>

QString makeUniqueName(
    const QString& base, const QStringList& namesInUse, const QString& pattern, int options)
{
    QSet<QString> used;
    for (const QString& name : namesInUse)
        used.insert(name.toCaseFolded());
    return makeUniqueNameAmong(base, used, pattern, options);
}

// `used` must hold case-folded names, since only the candidate is folded here.
QString makeUniqueNameAmong(const QString& base, const QSet<QString>& used, const QString& pattern, int options)
{
    const bool numberFirst = options & MakeUniqueNameNumberFirst;
    if (!numberFirst && !used.contains(base.toCaseFolded()))
        return base;

    // With "A" taken and the pattern "%1 %2", digits start at "A 2", or at "A 1" with number
    // first. The pattern must place the counter, or a taken candidate repeats without end.
    for (int k = numberFirst ? 0 : 1;; ++k) {
        const QString counter
            = (options & MakeUniqueNameAlphabetic) ? alphabeticLabel(k) : QString::number(k + 1);
        const QString candidate = pattern.arg(base, counter);
        if (!used.contains(candidate.toCaseFolded()))
            return candidate;
    }
}

#pragma once

#include <QSet>
#include <QString>

class QStringList;

enum MakeUniqueNameOption
{
    // Number the first candidate too.
    MakeUniqueNameNumberFirst = 0x1,
    // Count with alphabetic labels (A, B, ...) instead of numbers.
    MakeUniqueNameAlphabetic = 0x2,
};

// The first candidate not in the list (compared without letter case): the base itself, then the
// pattern filled with the base (%1) and a counter (%2).
QString makeUniqueName(
    const QString& base, const QStringList& namesInUse, const QString& pattern, int options = 0);

// The same, with the names in use given case-folded (QString::toCaseFolded) in a set: for callers
// that name many items among the same siblings and add each new name to the set.
QString makeUniqueNameAmong(
    const QString& base, const QSet<QString>& foldedNamesInUse, const QString& pattern, int options = 0);

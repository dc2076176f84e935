#pragma once

#include <QString>

struct ObjectFileComparison;

// The plain-text account of what changed in one object file: a block per changed object (its
// type, property and destination changes), then whether the file is new or deleted. Lines are
// joined by "\n"; an empty comparison gives the empty text.
QString describeChanges(const ObjectFileComparison& diff);

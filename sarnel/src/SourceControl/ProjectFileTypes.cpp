/*
 * Maps a path's suffix to a type bit through one shared table, built on the first call.
 */
#include "ProjectFileTypes.h"

const QHash<QString, int>& projectFileTypes()
{
    static const QHash<QString, int> types {
        { QStringLiteral("zjm"), LegacyWorkspaceFile },
        { QStringLiteral("vkr"), LegacyProjectFile },
        { QStringLiteral("kavrox"), ProjectFileSecond },
        { QStringLiteral("kavro"), ProjectFile },
    };
    return types;
}

int projectFileTypeOf(const QString& suffix)
{
    return projectFileTypes().value(suffix, 0);
}

bool isProjectFileOfType(const QString& path, int mask)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    // For "a.b.kavro" the suffix is "kavro" with bit 8, so a mask of 12 matches and a mask of 3
    // doesn't.
    return (projectFileTypeOf(path.mid(dot + 1)) & mask) != 0;
}

#pragma once

#include <QHash>
#include <QString>

// The file suffixes that name project files and the files of older tools, each with its type
// bit. Built on first use and kept for the life of the process.
enum ProjectFileType : int
{
    LegacyWorkspaceFile = 1, // "zjm"
    LegacyProjectFile = 2,   // "vkr"
    ProjectFileSecond = 4,   // "kavrox"
    ProjectFile = 8,         // "kavro"
};

const QHash<QString, int>& projectFileTypes();
// The suffix's bit (letter case counts); 0 for a suffix not in the table.
int projectFileTypeOf(const QString& suffix);
// Whether the text after the path's last dot has a bit of the mask.
bool isProjectFileOfType(const QString& path, int mask);

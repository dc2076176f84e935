#pragma once

#include <QDir>
#include <QStringList>

// One folder of a content type, with the extensions (without dots) of its files; none means all.
class ContentFolder
{
public:
    ContentFolder() = default;
    ContentFolder(const QDir& folder, const QStringList& extensions);

    QDir folder() const { return mFolder; }
    QStringList extensions() const { return mExtensions; }

    // Absolute paths of the files directly in the folder with one of the extensions (any letter case).
    QStringList files() const;
    // Absolute paths of the folders directly in the folder that are named as its files are: a
    // folder where an object file should be (none when the folder takes every extension).
    QStringList foldersNamedAsFiles() const;
    // The path lies inside the folder and ends with one of the extensions (letter case counts).
    bool matches(const QString& path) const;

private:
    QDir mFolder;
    QStringList mExtensions;
};

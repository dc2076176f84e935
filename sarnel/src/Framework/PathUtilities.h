#pragma once

#include <QDir>

class QString;
class QStringList;

// The absolute path in the letter case stored on disk: each existing component by its exact
// name, else by its single case-insensitive match; the part that does not exist keeps its case.
QString correctPathCase(const QString& path);
// True when the text holds "?" or "*".
bool containsWildcard(const QString& text);
// The folder's entries of the given kinds whose names match one of the name filters, in the
// order and with the matching of QDir::entryList. Literal names and "*.suffix" filters are
// compared here, without the pattern QDir compiles and runs on every entry of every listing.
QStringList entriesMatching(const QDir& folder, const QStringList& filters, QDir::Filters kinds);
// Backslashes become "_", and " / ? < > : * | become "=".
QString sanitizeFileName(const QString& name);
// The name under which the system file manager is shown.
QString fileManagerName();
// True when the path is the folder or lies below it (canonical paths, case-folded,
// compared at a separator boundary).
bool isPathInsideDirectory(const QString& path, const QDir& folder);
// isPathInsideDirectory for many paths and one folder, whose canonical form is worked out once.
class DirectoryContainment
{
public:
    explicit DirectoryContainment(const QDir& folder);
    bool contains(const QString& path) const;

private:
    // The folder's canonical path, case-folded, ending in a separator.
    QString mOuter;
};
// Shows a file selected in the file manager, or opens a folder.
void revealInExplorer(const QString& path);
// The folder's entry "<yyyy-MM-dd-hh-mm-ss>-<name>"; nothing is created.
QString timestampedFilePath(const QDir& folder, const QString& name);
QString removeFileSuffix(const QString& path);
// True when the path names something on disk that is neither a regular file nor a folder (a
// FIFO, a socket, a device): opening one to read may wait for a writer, or its reading never ends.
bool isSpecialFile(const QString& path);
// True when both files can be read and hold the same bytes.
bool filesEqual(const QString& first, const QString& second);
// Moves the file to the trash, read-only or not.
bool moveToRecycleBin(const QString& path);
// A path in the folder whose base name no file there uses, numbered with the pattern ("%1 (%2)").
QString uniqueFilePath(const QString& folder, const QString& fileName, const QString& pattern);

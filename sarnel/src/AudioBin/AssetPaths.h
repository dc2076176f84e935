#pragma once

#include <QtGlobal>

class QDir;
class QString;

// Asset paths are relative to the assets folder and "/"-separated; a folder's path ends in "/",
// the root's is empty.

// A relative path: ends in "/". An absolute path: names an existing folder.
bool isDirectoryPath(const QString& path);
// The last non-empty part ("b" for "a/b/"), empty when there is none.
QString lastPathComponent(const QString& path);
// The parent folder's path with its "/" ("a/b/" for "a/b/c.wav"), empty at the top level.
QString parentFolderPathOf(const QString& path);

// Asset paths come from project files, so they are taken only in their plain form: relative,
// "/"-separated, without "..", empty parts, backslashes or a drive letter. The empty path
// (no file) is acceptable.
bool isAcceptableAssetPath(const QString& path);

// Why an audio file may not take the path although it is acceptable: a character no project
// file can store (the asset's file would name it, so every later save would fail). Empty when
// it may.
QString unstorableAssetPathRefusal(const QString& path);

// True when the path, with its links resolved, is the folder or lies below it. A path that does
// not exist yet is judged by its nearest existing ancestor.
bool pathStaysInsideFolder(const QString& path, const QDir& folder);

// True when an asset's file at the path is read from inside the folder: the path stays inside it, or the
// file itself is a link to a regular file from a folder that stays inside (a designer links a sound of a
// shared library into the project). A linked folder leading out still leads out: its tree would be walked
// and watched as the project's.
bool assetFileStaysInsideFolder(const QString& path, const QDir& folder);

// One look at a regular file (links followed): its modification time in nanoseconds since the
// epoch and its size. False, with both left alone, when there is no such file.
bool regularFileStamp(const QString& path, qint64* modifiedNs, qint64* size);

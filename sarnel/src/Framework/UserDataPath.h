#pragma once

class QDir;
#include <QString>

// The per-user data folder "Zevo Sarnel" (or the named sub-folder in it), created before it is returned.
// Base: LOCALAPPDATA, else APPDATA, else XDG_DATA_HOME, else HOME/.local/share.
QString userDataPath(const QString& subFolder = QString());
// The folder of the running executable.
QString applicationDirectory();
// Deletes files and emptied folders below the folder that were created and last modified
// more than the given number of days ago; the folder itself stays.
void removeEntriesOlderThan(const QDir& folder, int days);
// Temporary files of a running process are held by a lock on their descriptor, so that a later start removes
// only those a process that ended (killed in the middle of its work) left behind. Takes the lock on the file
// just made at `path`; false when the file at the path is no longer the one opened (a start removed it before
// the lock was taken), which the caller makes again.
bool holdTemporaryFile(int descriptor, const QString& path);
// Removes the files of `folder` matching `nameFilter` that no running process holds.
void removeLeftTemporaryFiles(const QDir& folder, const QString& nameFilter);

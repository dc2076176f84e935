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

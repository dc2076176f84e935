#pragma once

#include <QSet>
#include <QString>

// A folder that keeps copies of project files from before a risky operation.
class RestorePoint
{
public:
    explicit RestorePoint(const QString& folder);

    QString folder() const { return mFolder; }
    // Copies the file into the folder; false when it was added before or cannot be copied.
    bool addFile(const QString& path);

private:
    QString mFolder;
    QSet<QString> mAdded;
};

#pragma once

#include "ManagedObject.h"

#include <QSet>

// What the open project remembers beside its files and never saves: the files the user
// locked explicitly through source control, and the files held back from a submit. Locked
// files are kept by key (separators turned to "/", letter case folded), so one file
// written in two ways is one entry.
class WorkspaceChangelist : public ManagedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE WorkspaceChangelist() = default;

    static QString lockedFileKey(const QString& path);

    void addExplicitlyLockedFiles(const QStringList& paths);
    // Nothing, and no edit, for a file that was not locked.
    void removeExplicitlyLockedFile(const QString& path);
    bool isFileExplicitlyLocked(const QString& path) const;
    // The locked files with the letter case found on disk.
    QStringList filesExplicitlyLocked() const;
    QStringList filesOnHold() const { return stringListPropertyValue("filesOnHold"); }
    void setFilesOnHold(const QStringList& paths) { setPropertyValue("filesOnHold", paths); }

    void propertyChanged(ManagedPropertyChangeEvent* event) override;

public slots:
    void clearExplicitlyLockedFiles();

private:
    QSet<QString> mLockedKeys;
};

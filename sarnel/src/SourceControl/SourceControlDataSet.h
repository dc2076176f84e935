#pragma once

#include "SourceControl/SourceControlFileStat.h"

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

class ManagedObject;
class ManagedObjectDataSet;
class QMenu;
class QWidget;
class SourceControlProvider;
class TreeItem;
class Workspace;

// What the tool may ask of an open project about source control. The project's data set
// implements it; its signals (statusChanged, locationInDepotChanged) are the data set's.
class SourceControlDataSet
{
public:
    virtual ~SourceControlDataSet() = default;

    // The installed provider interface; null without one (or for a provider the tool lacks).
    virtual SourceControlProvider* currentSourceControlProvider() const = 0;
    // Installs the provider object (null: none); an earlier one is deleted.
    virtual void setSourceControlProvider(ManagedObject* provider) = 0;
    // ".cache" below the project folder.
    virtual QDir cacheDirectory() const = 0;
    // The project file; empty for an unsaved project.
    virtual QString projectFilePath() const = 0;
    virtual void refreshStatus(const QList<ManagedObject*>& objects) = 0;
    // SourceControlFileState of the object.
    virtual int fileState(ManagedObject* object) const = 0;
    virtual QList<SourceControlFileStat::OtherUserStat> otherUsers(ManagedObject* object) const = 0;
    virtual QList<SourceControlFileStat::OtherUserStat> otherUsersDeleting(ManagedObject* object) const = 0;
    virtual QList<SourceControlFileStat::OtherUserStat> otherUsersLocking(ManagedObject* object) const = 0;
    virtual bool isProjectFileInDepot() const = 0;
    virtual quint32 identifyLocalChanges() = 0;
    virtual void lockObjects(const QList<ManagedObject*>& objects) = 0;
    virtual void unlockObjects(const QList<ManagedObject*>& objects) = 0;
    virtual QMenu* createSourceControlMenu(
        const QList<ManagedObject*>& objects, bool unused, bool withItemActions, QWidget* parent) = 0;

    // The project's folder in the depot; empty until known.
    virtual QString locationInDepot() const = 0;
    virtual void setLocationInDepot(const QString& location) = 0;

    // What the work states read of the project.
    virtual ManagedObjectDataSet* objectDataSet() = 0;
    virtual QStringList sourceControlPaths() const = 0;
    virtual QDir assetsDirectory() const = 0;
    // The files the user locked explicitly (the project's changelist).
    virtual QStringList explicitlyLockedFiles() const = 0;

    // What the source-control commands need of the project.
    virtual Workspace* workspace() const = 0;
    virtual bool isUnsavedProject() const = 0;
    // The project browsers' row for an object (the caller owns it), null when they give it none;
    // and the kind of those rows. The browsers live with the application, not here.
    virtual TreeItem* createBrowserRow(ManagedObject* object) const = 0;
    virtual int browserRowTypeId() const = 0;
    // The absolute path of the project folder.
    virtual QString sourceDirectoryPath() const = 0;
    // The object files of the objects on disk, each once.
    virtual QStringList objectFilePaths(const QList<ManagedObject*>& objects) const = 0;
    // The operations of the commands; each refuses (false) for an unsaved project without a
    // target folder. The conflict choice of a sync arrives inside syncLatestAndMerge as the
    // data set's signal conflictResolutionMethodSelected or conflictResolutionCancelled.
    virtual bool syncLatestAndMerge(const QString& targetFolder) = 0;
    virtual bool submit(const QString& targetFolder) = 0;
    virtual bool revertProject() = 0;
    virtual bool syncProject() = 0;
    virtual bool syncSelection(const QStringList& objectFilePaths) = 0;
    virtual bool unlockPendingChanges() = 0;
};

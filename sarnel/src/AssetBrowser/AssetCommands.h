#pragma once

#include "AudioFile.h"
#include "Command.h"
#include "Commands/CreateCommands.h"
#include "WorkspaceCommand.h"
#include "ManagedObjectPtr.h"
#include "SelectionCommand.h"

#include <QList>
#include <QMultiMap>
#include <QPointer>
#include <QStringList>

#include <functional>

class Asset;
class AudioFile;
class Folder;
class MixerBus;
class MixerGroup;
class ManagedObjectBrowserController;
class MasterAssetFolder;

// The asset commands of the asset browser, the drops on the asset tree and scripts. Each run is
// one undo step named by the command's text; undoing it puts files and project back.

// Imports audio files, and whole folders of them, into a folder of the assets folder: one audio
// file per file and one folder asset per folder, level by level. Files whose name is taken by
// another audio file are asked about once for all: replaced (undo puts the old content back) or
// renamed with a number.
class ImportAudioFilesCommand : public WorkspaceCommand
{
    Q_OBJECT
public:
    // `filePaths` are absolute, or relative to the assets folder; none asks the user.
    // `destinationFolder` is an asset folder path ("" for the top level; a file inside the assets
    // folder then keeps its place).
    ImportAudioFilesCommand(Workspace* workspace, const QStringList& filePaths, const QString& destinationFolder,
                            QObject* parent = nullptr);
    ~ImportAudioFilesCommand() override;

    QString text() const override;
    bool canExecute() const override;
    // The audio files the last run imported or found already there, in order; those deleted since
    // (an undo of the import) are left out.
    QList<AudioFile*> importedAudioFiles() const;

protected:
    void doExecute() override;

private:
    struct Run;
    void collect(Run& run, MasterAssetFolder* master, const QStringList& paths);
    void importFile(Run& run, MasterAssetFolder* master, const QString& source, const QString& target);
    // Files by what the import check found; true when the file is not to be imported.
    static bool refuse(Run& run, const AudioImportCheck& check, const QString& source);
    void replaceFile(Run& run, MasterAssetFolder* master, const QString& source, const QString& target);

    QStringList mFilePaths;
    QString mDestinationFolder;
    // Not retained: a command bound to a window lives as long as the window, and must not keep
    // the files it imported alive past their project.
    QList<QPointer<AudioFile>> mImported;
};

// Moves assets (with their files and everything below them) into a folder, one after another
// under a progress dialog that can be cancelled; as one undo step.
class RearrangeAssetsCommand : public WorkspaceCommand
{
public:
    explicit RearrangeAssetsCommand(Workspace* workspace, QObject* parent = nullptr);
    ~RearrangeAssetsCommand() override;

    void setAssets(const QList<Asset*>& assets);
    // The folder asset to move into; the master asset folder for the top level.
    void setDestination(Asset* destination);

    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;

private:
    QList<ManagedObjectPtr> mAssets;
    ManagedObjectPtr mDestination;
};

// Makes a folder where the browser points: a folder asset "New Folder" (numbered when taken) in
// the asset browser's current folder; in the other browsers a sub-folder of the target folder,
// after its leading sub-folders, named by the folder kind ("New Group" for snapshot groups).
class NewFolderCommand : public BrowserCreateCommand
{
    Q_OBJECT
public:
    explicit NewFolderCommand(ManagedObjectBrowserController* controller, QObject* parent = nullptr);
    QString text() const override;

protected:
    void doExecute() override;

private:
    void createAssetFolder(MasterAssetFolder* master);
    void createSubFolder(Folder* root);
    void createProfilerFolder();
};

// Shows the one selected object's file in the file manager: a sound's audio file, an asset's
// file or folder (the assets folder for the master asset folder), a profiler session's folder.
class OpenInFileSystemCommand : public SelectionCommand
{
    Q_OBJECT
public:
    using SelectionCommand::SelectionCommand;
    QString text() const override;
    bool canExecute() const override;
    // What would be revealed; empty when nothing on disk.
    QString pathToReveal() const;

protected:
    void doExecute() override;
};

// Opens audio files in the user's external sample editor, or their default program when none
// is set: the files of selected sounds and audio files, or given paths. Only existing audio
// files given by absolute path are opened, each as one argument of the program: a file name
// never becomes part of a command line. Under source control the files are checked out first.
class OpenInExternalEditorCommand : public SelectionCommand
{
    Q_OBJECT
public:
    explicit OpenInExternalEditorCommand(const QList<ManagedObject*>& objects, QObject* parent = nullptr);
    explicit OpenInExternalEditorCommand(const QStringList& absoluteFilePaths, QObject* parent = nullptr);
    QString text() const override;
    bool canExecute() const override;
    // The files that would be opened.
    QStringList openableFiles() const;

    // Starts `program` with `arguments`; an empty program opens the one file argument with the
    // desktop's default program. Replaced by tests; an empty one restores the real launcher.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;
    static void setLauncher(Launcher launcher);

protected:
    void doExecute() override;

private:
    // The files of the selected objects, then the given paths; false when an object has none.
    bool requestedFiles(QStringList& files) const;

    QStringList mFilePaths;
};

// Asks the project's windows to list what refers to one object (or what it refers to): an
// audio file, an event, a snapshot, a group or return bus or a VCA. A bus, snapshot or event
// offers a submenu of where to look.
class FindReferencesCommand : public SelectionCommand
{
    Q_OBJECT
public:
    explicit FindReferencesCommand(const QList<ManagedObject*>& objects, QObject* parent = nullptr);
    QString text() const override;
    bool canExecute() const override;
    QAction* createAction(QObject* parent) override;
    // Sends the window request of the scope ("In Events", "In Routing", "In Audio Files",
    // "In Snapshots", "In VCAs") for each selected object.
    void findInBrowser(const QString& scope);

public slots:
    void executeForSender();

protected:
    void doExecute() override;
};

// Offers to repair the objects of the object files that hold the selection (an event's input
// bus and a bus's event count with it).
class RecoverCommand : public SelectionCommand
{
    Q_OBJECT
public:
    explicit RecoverCommand(const QList<ManagedObject*>& objects, QObject* parent = nullptr);
    QString text() const override;
    bool canExecute() const override;
    // The invalid objects of the files that hold the selection (with an event's input bus and an
    // input bus's event), each once.
    QList<ManagedObject*> objectsToRecover() const;

protected:
    void doExecute() override;
};

// Deletes the selection, as the selection calls for: assets leave the project and the disk
// after a confirmation; buses go with the event buses fed into them rerouted to their output;
// workspace items go after a warning about references; snapshot and profiler tracks leave their
// snapshot or session; other objects go with their bulk-edit equivalents, a curve with its last
// points. Objects already gone with an earlier one are skipped.
class DeleteCommand : public SelectionCommand
{
    Q_OBJECT
public:
    using SelectionCommand::SelectionCommand;
    QString text() const override;
    bool canExecute() const override;
    static bool isDeletable(const ManagedObject* object);
    // The one-to-one holder that requires the object and is not deleted with it; null for none.
    static const ManagedObject* requiringHolder(const ManagedObject* object);
    QList<ManagedObject*> deletableObjects() const;
    // The object's bulk-edit equivalents, then the object.
    QList<ManagedObject*> equivalentObjects(ManagedObject* object) const;

protected:
    void doExecute() override;

private:
    bool deleteAssets();
    bool deleteBuses();
    bool deleteWorkspaceItems();
    bool removeTracks();
    bool deleteAutomatableObject();
    void deleteGenerically();
};

// The event input buses fed into the group, directly or through nested groups, in order.
QList<MixerBus*> collectRoutedInputs(const MixerGroup* group);

// Takes the asset's file or folder off the disk and the asset out of the project; when the file
// cannot go, the asset stays and its absolute path joins `failedPaths`, the reasons `errors`.
void removeAssetAndFile(Asset* asset, QStringList& failedPaths, QStringList& errors);
// The report of files or folders that could not be deleted (absolute paths).
QString failedDeletionText(const QStringList& paths);

// Assets with every asset below each folder, the folder after its contents; each once.
QList<Asset*> expandAssetFolders(const QList<Asset*>& assets);

// Repairs assets whose paths clash, after a confirmation: per path the audio file of the lowest
// id (else the asset of the lowest id) stays, without encoding settings of its own and streaming by the threshold; the sounds of the
// others move to it and the others leave the project. Enabled while the project has such assets.
class MergeConflictingAssetsCommand : public WorkspaceCommand
{
    Q_OBJECT
public:
    explicit MergeConflictingAssetsCommand(Workspace* workspace, QObject* parent = nullptr);
    QString text() const override;
    bool canExecute() const override;
    // Each path of the conflicts once, in ascending order.
    static QStringList conflictingPaths(const QMultiMap<QString, Asset*>& conflicts);

protected:
    void doExecute() override;
};

// Makes events from audio files in an event folder through the "Create Event" dialog; option is
// the insertion index (-1: the end).
class CreateEventsFromAudioFileCommand : public Command
{
    Q_OBJECT
public:
    CreateEventsFromAudioFileCommand(ManagedObject* targetFolder, const QStringList& filePaths, int option,
                                     QObject* parent = nullptr);
    QString text() const override;
    bool canExecute() const override;
    QStringList filePaths() const { return mFilePaths; }
    int option() const { return mOption; }

protected:
    void doExecute() override;

private:
    ManagedObjectPtr mTargetFolder;
    QStringList mFilePaths;
    int mOption;
};

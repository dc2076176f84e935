#pragma once

#include "ContentFile.h"
#include "ContentFolder.h"

#include <QDir>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

class FileOperator;
class TemporaryDirectory;

// Which folder (relative pattern, "?" and "*" allowed per component) holds which files.
struct ContentTypeRegistration
{
    QString folderPattern;
    QStringList extensions;
};

// One project's view of its files on disk: the source directory, the folders of each content
// type, the staging folder ".unsaved" and the mapping of staged copies kept for recovery.
class FileSystem : public QObject
{
    Q_OBJECT

public:
    explicit FileSystem(QObject* parent = nullptr);
    ~FileSystem() override;

    QDir sourceDirectory() const { return mSourceDirectory; }
    void setSourceDirectory(const QDir& folder);
    QDir unsavedDirectory() const;
    // The source directory lies in this file system's temporary unsaved-project folder.
    bool isUnsavedProject() const;
    // This file system's own folder under "UnsavedProjects"; empty when it could not be made.
    QString temporaryDirectoryPath() const;
    // Removes that folder now, unless it holds the source directory (an unsaved project).
    void removeTemporaryDirectory();
    // Removes from disk what closing the project removes (its unsaved work, when closing is to
    // drop it, and that folder), for a process that ends once its last project closed.
    void removeFoldersOfClosedProject();

    void addContentType(uint type, const ContentTypeRegistration& registration);
    QDir contentDirectory(uint type) const;
    QList<ContentFolder> contentFolders(uint type) const;
    // The same, without making a missing folder when `create` is false: reading leaves no empty folder behind.
    QList<ContentFolder> contentFolders(uint type, bool create) const;
    // The folders on the way to the content folders of the type, and those folders, that exist and cannot be
    // listed, each "path (a folder that cannot be read: reason)": the files they hold are not found.
    QStringList unreadableContentFolders(uint type) const;
    bool isContentFile(const QString& path, uint type) const;
    QList<ContentFile> contentFiles(uint type);
    QList<ContentFile> contentFilesOnDisk(uint type, const QSet<QString>& excludedCaseFolded) const;
    QList<ContentFile> mappedFiles();
    ContentFile contentFile(const QString& path);

    QString mappingFilePath() const { return mMappingFilePath; }
    void setMappingFilePath(const QString& path);
    bool mappingFileExists() const;
    // Writes the staged-file mapping; false with the file and the system's reason in `error` when a write
    // fails (no mapping file is then left).
    bool writeFileMapping(const QMap<QString, QString>& savedToStaged, const QString& path, QString* error = nullptr);
    bool removeUnsavedDirectory();
    // Files of the staging folder that are no staged copy but the only copy of work not saved yet (what a
    // recording writes there): each keeper gives those of its owner. `saved` tells a clearing after a save
    // that put everything in place, when a keeper gives only the files the save did not copy; a clearing
    // of a save that failed or goes on keeps them all.
    using StagingKeeper = std::function<QStringList(bool saved)>;
    void setStagingKeeper(const void* owner, StagingKeeper keeper);
    void removeStagingKeeper(const void* owner);
    // Removes the staging folder as a save does: all of it but the files the keepers hold (below
    // `part`, a relative folder in it, when one is given).
    bool removeStagedCopies(bool saved, const QString& part = QString());
    // Whether a staging folder holds the file-move maps of an upgrade or of a crashed session's work: data to
    // recover, which no save may clear.
    static bool holdsRecoveryData(const QDir& staging);
    // Removes the file's staged copy once it has been committed, with the folders of the staging
    // folder that it leaves empty (the staging folder itself among them).
    void removeStagedCopy(const ContentFile& file);

    FileOperator* fileOperator() const { return mFileOperator; }
    void setFileOperator(FileOperator* fileOperator);

    // Relative paths below the folder that match the pattern components; a missing plain
    // component is made unless `create` is false, when it matches nothing.
    static QStringList expandFolderPattern(
        const QDir& folder, QStringList components, const QString& prefix, bool create = true);

    // Whether the former folder of a moved or removed file goes once it is empty.
    bool removeEmptyFolders = true;
    // Whether the staging folder goes with the file system (not for a project that failed to open).
    bool removeUnsavedDirectoryOnClose = true;

signals:
    void sourceDirectoryChanged();
    void movingFile(const QString& from, const QString& to);
    void removingFile(const QString& path);

private:
    QString mMappingFilePath;
    // The mapping file is written only through this object (a migration): once it was found
    // missing, it stays missing until a mapping is written or another path set.
    mutable bool mMappingFileMissing = false;
    QList<ContentFile> mPendingFiles;
    QHash<const void*, StagingKeeper> mStagingKeepers;
    QDir mSourceDirectory;
    QList<QPair<uint, ContentTypeRegistration>> mRegistrations;
    std::unique_ptr<TemporaryDirectory> mTemporaryDirectory;
    FileOperator* mFileOperator;
};

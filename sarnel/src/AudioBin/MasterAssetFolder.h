#pragma once

#include "Asset.h"

#include <QMultiMap>
#include <QSet>

class AssetModificationCheckThread;
class AudioFile;
class AssetTreeModel;
class FileSystem;
class RecursiveFileSystemScanner;

// The project's root folder asset and owner of the assets folder on disk: it keeps the assets
// file system pointed at the folder, the tree of assets and files found there, the index of
// paths that two assets claim, and copies outside files into the folder.
class MasterAssetFolder : public EncodableAsset
{
    Q_OBJECT
public:
    Q_INVOKABLE MasterAssetFolder();
    ~MasterAssetFolder() override;

    // The project's folder, null when it has none; never creates one.
    static MasterAssetFolder* existingInstance(const Model* model);

    QString assetDirectory() const { return stringPropertyValue("assetDirectory"); }
    double streamingAssetThresholdLength() const { return doublePropertyValue("streamingAssetThresholdLength"); }
    QDir assetsFolder() const;
    FileSystem* assetFileSystem() const { return mFileSystem; }
    AssetTreeModel* treeModel() const { return mTreeModel; }
    // Null in a command-line run, which checks no file.
    AssetModificationCheckThread* checkThread() const { return mCheckThread; }
    // Watches the assets folder; its reports arrive queued on this object's thread.
    RecursiveFileSystemScanner* scanner() const { return mScanner; }
    const QMultiMap<QString, Asset*>& pathConflicts() const { return mPathConflicts; }
    // Stops the scanner of the assets folder and the file checks, and waits for their threads: a project
    // that is not taken apart as the process ends (the last one closed) must leave no thread of its own
    // running into the application's end.
    void stopFollowingFolder();

    Asset* findAsset(const QString& path, bool searchByContent) const;
    void registerAssetPath(const QString& path, Asset* asset);
    void unregisterAssetPath(const QString& path, Asset* asset);
    // A free asset path for a new file: "Music/rain (3).wav" when "rain" and "Rain (2)" are taken.
    // `options` as for makeUniqueName: numbering from 1 for an imported file renamed to avoid a clash.
    QString uniqueAssetPath(const QString& wantedPath, int options = 0) const;
    // Copies the file through the staging folder into the assets folder, in blocks.
    bool copyFileIntoAssetsFolder(const QString& sourcePath, const QString& assetPath, QStringList& errors);

    // Imports a file as an audio file of the project. A file inside the assets folder keeps its
    // file: the audio file of its path (or a new one) is moved to `targetPath` when one is given.
    // A file outside is copied to `targetPath` (or its file name at the top level). Null when a
    // step failed, with the reasons in `errors`; an audio file made for it is removed again. A file the
    // import check refuses (unreadable, no audio, more channels than a sound has) is named so in `errors`
    // and nothing is made or copied; a file cut short is imported and named in `warnings`.
    AudioFile* importAudioFile(const QString& sourcePath, const QString& targetPath, QStringList& errors,
        QStringList* warnings = nullptr);
    // The same for a file inside the assets folder whose audio is still to come (the empty file of a download,
    // one an import replaces next): it is taken as it is.
    AudioFile* importPlaceholderAudioFile(const QString& path, QStringList& errors);
    // The texts of the import check's findings, as `importAudioFile` gives them.
    static QString importRefusalText(const QString& sourcePath, const QString& reason);
    static QString cutShortText(const QString& sourcePath, const QString& reason);

private:
    AudioFile* importCheckedAudioFile(const QString& sourcePath, const QString& targetPath, QStringList& errors,
        QStringList* warnings, bool placeholder);

public:
    // The suffixes of audio files ("wav", ...), from the style's file-type list.
    static QSet<QString> audioFileExtensions();

    void initialized() override;
    void enteredGraph() override;
    void leftGraph() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

public slots:
    void addAssetFromFileOnDisk(const QString& path);
    void removeAssetFromFileOnDisk(const QString& path);
    void updateFileSystemSourceDirectory();
    void triggerAssetFileRelease(const QString& path);

signals:
    void assetImported(Asset* asset);

private:
    void queueCheck(Asset* asset);

    FileSystem* mFileSystem = nullptr;
    AssetTreeModel* mTreeModel = nullptr;
    AssetModificationCheckThread* mCheckThread = nullptr;
    RecursiveFileSystemScanner* mScanner = nullptr;
    QMultiMap<QString, Asset*> mPathConflicts;
    QMetaObject::Connection mSourceConnection;
};

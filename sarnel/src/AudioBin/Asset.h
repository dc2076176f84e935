#pragma once

#include "ContentFile.h"
#include "ManagedObject.h"

#include <QDir>

#include <optional>

class MasterAssetFolder;

// What the tool knows of an asset's file on disk.
enum AssetFileStatus
{
    AssetPresent = 0,
    AssetMissing = 1,
    AssetModified = 2,
    // There, but not readable as audio (a damaged header, another kind of file).
    AssetDamaged = 3,
};

// A file or folder below the project's assets folder, named by its "assetPath" (relative to
// that folder; a folder's path ends in "/"). An asset that is not stored in the project
// (an unimported file shown in the browser) only carries its path text.
//
// Paths are read from project files, so only plain relative paths are used: an asset whose
// path is not one (absolute, "..", backslashes, ...) keeps its text but is Missing, has no
// absolute path and its file is never touched.
class Asset : public ManagedObject
{
    Q_OBJECT
public:
    Asset();
    ~Asset() override;

    QString assetPath() const { return stringPropertyValue("assetPath"); }
    QString fileName() const;
    QString parentFolderPath() const;
    bool isFolder() const;
    // True unless the asset path is refused.
    bool hasAcceptablePath() const;
    // True when the asset's file would be read from outside the assets folder: its path leads out
    // of it, or a link on the way does.
    bool leadsOutsideAssetsFolder() const;

    // The staged file while there is one, else the assets folder joined with the asset path;
    // empty for a refused path.
    QString absoluteFilePath() const;
    // The same path by its text alone: links below the assets folder are not looked at. For
    // code that checks them itself before touching the file (the modification check).
    QString unresolvedFilePath() const;
    // The assets folder of the asset's project; an invalid folder outside a project.
    QDir assetsDirectory() const;
    MasterAssetFolder* masterAssetFolder() const;

    // Moves or renames the asset and everything below it, files first; appends what failed to
    // `errors`. True when every asset moved.
    bool setAssetPath(const QString& path, QStringList& errors);
    bool relocate(const QString& path, QStringList& errors);
    // Gives a new asset its path; an attached one joins the project's master asset folder.
    void initializeAssetPath(const QString& path, bool detached);
    Asset* enclosingFolder() const;
    // True when the file holds the same bytes as the asset's file under the same name.
    bool isSameFile(const QString& filePath) const;
    void refreshContentFile();
    const ContentFile& contentFile() const { return mContentFile; }

    AssetFileStatus fileStatus() const { return mFileStatus; }
    // Sets the status and tells the browser when it changed.
    void setFileStatus(AssetFileStatus status);

    // Called before the asset's file is moved or removed: lets go of what holds it open.
    virtual void releaseFile() { }

    QHash<QString, QVariant> mimeData() const override;
    void initialized() override;
    void enteredGraph() override;
    void leftGraph() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

public slots:
    // Safe from any thread: re-posts itself to the application's thread.
    void emitDataChanged();

signals:
    void assetPathChanged(const QString& path);
    void dataChanged();

protected:
    // What enteredGraph does. Answers the absolute file path where it worked that out on the way
    // (nothing otherwise), so that a subclass needing the path too does not walk the file system again.
    std::optional<QString> enterGraph();

    AssetFileStatus mFileStatus = AssetPresent;

private:
    // Warns once per refused path, naming the object file.
    void warnAboutRefusedPath(const QString& path) const;

    ContentFile mContentFile;
    // A detached preview of a file outside the assets folder (an audio table's entry): its
    // path is the file's absolute path. Never set from a project file.
    bool mOutsideFile = false;
};

// An asset that carries per-platform encoding settings: every asset folder.
class EncodableAsset : public Asset
{
    Q_OBJECT
public:
    Q_INVOKABLE EncodableAsset() = default;

    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

signals:
    void encodingSettingAdded(ManagedObject* setting);
    void encodingSettingRemoved(ManagedObject* setting);
};

#pragma once

#include "EditCommand.h"
#include "ManagedObjectPtr.h"

#include <QString>

#include <memory>

class Asset;
class AudioFile;
class QTemporaryDir;

// Undo steps of the asset commands. Assets keep no undo history of their own, so these steps
// carry the files with them: undoing a move moves the files back, undoing an import takes the
// copied file out of the assets folder (kept aside for a redo) and the audio file out of the
// project. Each step is made after its work succeeded; its first redo does nothing.

// An asset (with everything below it) moved from one asset path to another.
class AssetMoveEdit : public EditCommand
{
public:
    AssetMoveEdit(Asset* asset, const QString& from, const QString& to);
    void undo() override;
    void redo() override;
    EditCommand* clone() const override;

private:
    ManagedObjectPtr mAsset;
    QString mFrom;
    QString mTo;
    bool mSkipRedo = true;
};

// An audio file imported: made anew (or found) and, for an outside file, copied in.
class AssetImportEdit : public EditCommand
{
public:
    // `copiedIn`: the file came from outside the assets folder. `sourcePath`: the asset path an
    // inside file had before the import moved it (empty when it kept its place).
    AssetImportEdit(AudioFile* file, bool copiedIn, const QString& sourcePath);
    ~AssetImportEdit() override;
    void undo() override;
    void redo() override;
    EditCommand* clone() const override;

private:
    QString parkedPath() const;

    ManagedObjectPtr mFile;
    QString mAssetPath;
    QString mSourcePath;
    bool mCopiedIn;
    bool mSkipRedo = true;
    std::shared_ptr<QTemporaryDir> mParking;
};

// A folder asset made by an import, with its folder on disk when the import made that too; undo
// takes both away again (the files in it went back first, as their steps came later).
class AssetFolderCreateEdit : public EditCommand
{
public:
    AssetFolderCreateEdit(Asset* folder, bool madeOnDisk);
    void undo() override;
    void redo() override;
    EditCommand* clone() const override;

private:
    ManagedObjectPtr mFolder;
    QString mAssetPath;
    bool mMadeOnDisk;
    bool mSkipRedo = true;
};

// The file of an asset replaced by another file's content; undo puts the old content back.
class AssetReplaceEdit : public EditCommand
{
public:
    // Keeps a copy of the asset's current file; false when that failed (nothing is recorded).
    explicit AssetReplaceEdit(Asset* asset);
    ~AssetReplaceEdit() override;
    bool keptOldContent() const { return mKept; }
    // Takes a copy of the content written over the file, for redo.
    void keepNewContent();
    void undo() override;
    void redo() override;
    EditCommand* clone() const override;

private:
    AssetReplaceEdit(const ManagedObjectPtr& asset, std::shared_ptr<QTemporaryDir> parking);
    void restore(const QString& copy);

    ManagedObjectPtr mAsset;
    std::shared_ptr<QTemporaryDir> mParking;
    bool mKept = false;
    bool mSkipRedo = true;
};

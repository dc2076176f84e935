#pragma once

class Asset;
class QString;

// Renames an asset in its folder (a file or folder name, no path): one undo step "Rename Asset"
// that moves the file or folder on disk. A failure is shown with its reasons.
void renameAsset(Asset* asset, const QString& name);

// Makes asset rows of the asset browser editable, renaming through renameAsset.
void installAssetRename();

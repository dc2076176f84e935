#pragma once

#include "EncodableAsset.h"

#include <QDir>

// An audio asset: the object that stands for one audio file of the project's assets folder,
// named by its "assetPath" (relative to that folder, "/" separated).
class AudioFile : public EncodableAsset
{
    Q_OBJECT
public:
    Q_INVOKABLE AudioFile();
    ~AudioFile() override;

    QString assetPath() const { return stringPropertyValue("assetPath"); }
    // The audio file where it lies now, and where the saved object file puts it.
    QString absoluteAssetPath() const;
    QString savedAbsoluteAssetPath() const;

    // The project's assets folder: "Assets" in the project folder.
    QDir assetsDirectory() const;

    // Backs up the object file and records the move of the audio file since the last save.
    bool addFilesToRestorePoint(RestorePoint* restorePoint) override;

private:
    QString absoluteFromAssetPath(const QString& assetPath) const;
};

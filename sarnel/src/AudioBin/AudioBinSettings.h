#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class MasterAssetFolder;
class PathLineEdit;
class Workspace;

// The "Assets" page of the preferences: the project's assets folder and streaming threshold, the user's
// external sample editor and plug-ins folder. Every change is written at once.
class AudioBinSettings : public QWidget
{
    Q_OBJECT
public:
    AudioBinSettings(Workspace* workspace, QWidget* parent = nullptr);

    PathLineEdit* assetsFolderField() const { return mAssetsFolder; }
    PathLineEdit* sampleEditorField() const { return mSampleEditor; }
    PathLineEdit* pluginFolderField() const { return mPluginFolder; }
    QCheckBox* streamingCheckBox() const { return mStreaming; }
    QLineEdit* thresholdEdit() const { return mThreshold; }

private slots:
    void setAudioBaseDirectory(const QString& newAudioBaseDirectory);
    void setSampleEditor(const QString& sampleEditorPath);
    void setPluginFolder(const QString& folderPath);
    void updateStreamingAssetThreshold();

private:
    MasterAssetFolder* masterAssetFolder() const;

    Workspace* mWorkspace;
    PathLineEdit* mAssetsFolder;
    PathLineEdit* mSampleEditor;
    PathLineEdit* mPluginFolder;
    QCheckBox* mStreaming;
    QLineEdit* mThreshold;
};

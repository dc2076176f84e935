#pragma once

#include <QWidget>

class QCheckBox;
class PathLineEdit;
class PlatformsEditor;
class Workspace;

// The "Build" page of the preferences: the built banks folder, the project's platforms and whether
// audio file names go into built banks. Each change is one undo step of the project.
class BuildSettingsWidget : public QWidget
{
    Q_OBJECT
public:
    BuildSettingsWidget(Workspace* workspace, QWidget* parent = nullptr);

    PathLineEdit* outputDirectoryField() const { return mOutputDirectory; }
    PlatformsEditor* platformsEditor() const { return mPlatforms; }
    QCheckBox* includeFileNamesBox() const { return mIncludeFileNames; }

public slots:
    void setBuildOutputDirectory(const QString& newBuildOutputDirectory);
    void setBuiltBanksIncludeFileNames(bool enabled);

private:
    Workspace* mWorkspace;
    PathLineEdit* mOutputDirectory;
    PlatformsEditor* mPlatforms;
    QCheckBox* mIncludeFileNames;
};

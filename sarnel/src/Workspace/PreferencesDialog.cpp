#include "Workspace/PreferencesDialog.h"

#include "AudioBin/AudioBinSettings.h"
#include "BuildSettingsWidget.h"
#include "InterfaceSettingsWidget.h"
#include "SourceControl/SourceControlSettings.h"
#include "WorkspaceDataSet.h"

#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

PreferencesDialog::PreferencesDialog(WorkspaceDataSet* dataSet, QWidget* parent)
    : QDialog(parent)
    , mPages(new QTabWidget(this))
    , mDataSet(dataSet)
{
    setWindowTitle(tr("Preferences"));
    setFixedSize(740, 460);
    setSizeGripEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mPages);
    const QString unavailable = tr("These preferences are not available in this version.");
    Workspace* workspace = dataSet ? dataSet->workspace() : nullptr;
    mPages->addTab(new QLabel(unavailable), tr("Audio"));
    if (workspace) {
        mPages->addTab(new AudioBinSettings(workspace), tr("Assets"));
        mPages->addTab(new BuildSettingsWidget(workspace), tr("Build"));
    } else {
        for (const QString& page : { tr("Assets"), tr("Build") })
            mPages->addTab(new QLabel(unavailable), page);
    }
    mPages->addTab(new InterfaceSettingsWidget, tr("Interface"));
    mPages->addTab(new QLabel(unavailable), tr("Control Surfaces"));
    if (workspace) {
        // The project runs without its provider while the dialog is open; closing applies the page.
        const QString projectFile = dataSet->projectFilePath();
        const QString folder = dataSet->isUnsavedProject() || projectFile.isEmpty() ? QString()
                                                                           : QFileInfo(projectFile).absolutePath();
        mSourceControl = new SourceControlSettings(dataSet, folder, SourceControlSettings::PreferencesMode);
        mPages->addTab(mSourceControl, tr("Source Control"));
        SourceControlSettings::beginPreferences(mSourceControl, dataSet);
    } else {
        mPages->addTab(new QLabel(unavailable), tr("Source Control"));
    }
}

void PreferencesDialog::done(int result)
{
    if (mSourceControl && mDataSet) {
        SourceControlSettings::endPreferences(mSourceControl, mDataSet);
        mDataSet = nullptr;
    }
    QDialog::done(result);
}

/*
 * Builds the preference tabs for a data set, with a plain label in place of each page that cannot
 * work without a project. The Source Control page is bracketed by two calls that belong together:
 * beginPreferences at the end of the constructor and endPreferences in done.
 */
#include "Workspace/PreferencesDialog.h"

#include "AppStyleProperties.h"
#include "AudioBin/AudioBinSettings.h"
#include "BuildSettingsWidget.h"
#include "ControlSurfaces/ControlSurfacesSettings.h"
#include "InterfaceSettingsWidget.h"
#include "Mixer/MeteringSettingsWidget.h"
#include "SourceControl/SourceControlSettings.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>

PreferencesDialog::PreferencesDialog(WorkspaceDataSet* dataSet, QWidget* parent)
    : QDialog(parent)
    , mDataSet(dataSet)
    , mPages(new QTabWidget)
{
    setSizeGripEnabled(false);
    resize(740, 460);
    auto* layout = new QGridLayout(this);
    mPages->setStyleSheet(appStyleString(QStringLiteral("Preferences.TabWidget.StyleSheet")));
    layout->addWidget(mPages);

    // Null for a missing data set as well as for one without a workspace; both cases get the label
    // pages.
    Workspace* workspace = dataSet ? dataSet->workspace() : nullptr;
    mPages->addTab(new MeteringSettingsWidget(workspace), tr("Audio"));
    // The project's own pages need a project.
    const QString unavailable = tr("These preferences need an open project.");
    mPages->addTab(workspace ? static_cast<QWidget*>(new AudioBinSettings(workspace)) : new QLabel(unavailable), tr("Assets"));
    mPages->addTab(workspace ? static_cast<QWidget*>(new BuildSettingsWidget(workspace)) : new QLabel(unavailable), tr("Build"));
    mPages->addTab(new InterfaceSettingsWidget, tr("Interface"));
    mPages->addTab(new ControlSurfacesSettings(workspace), tr("Control Surfaces"));
    if (workspace) {
        // The project runs without its provider while the dialog is open; closing applies the page.
        const QString projectFile = dataSet->projectFilePath();
        // An unsaved project has no folder yet and passes an empty string; a project file
        // "/work/Game/Game.x" gives "/work/Game".
        const QString folder = dataSet->isUnsavedProject() || projectFile.isEmpty() ? QString()
                                                                                    : QFileInfo(projectFile).absolutePath();
        mSourceControl = new SourceControlSettings(dataSet, folder, SourceControlSettings::PreferencesMode);
        mPages->addTab(mSourceControl, tr("Source Control"));
        SourceControlSettings::beginPreferences(mSourceControl, dataSet);
    } else {
        mPages->addTab(new QLabel(unavailable), tr("Source Control"));
    }
    setWindowTitle(tr("Preferences"));
}

void PreferencesDialog::done(int result)
{
    // Accepting, rejecting and closing a QDialog lead here. Clearing mDataSet makes a second call
    // skip the hand-back, and the QPointer does the same if the data set has been destroyed
    // meanwhile.
    if (mSourceControl && mDataSet) {
        SourceControlSettings::endPreferences(mSourceControl, mDataSet);
        mDataSet = nullptr;
    }
    // The base class hides the dialog and emits finished, so the hand-back comes before it and
    // whoever waits for the dialog finds it done.
    QDialog::done(result);
}

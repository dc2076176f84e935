#include "Workspace/PreferencesDialog.h"

#include "AudioBin/AudioBinSettings.h"
#include "BuildSettingsWidget.h"
#include "InterfaceSettingsWidget.h"
#include "WorkspaceDataSet.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

PreferencesDialog::PreferencesDialog(WorkspaceDataSet* dataSet, QWidget* parent)
    : QDialog(parent)
    , mPages(new QTabWidget(this))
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
    for (const QString& page : { tr("Control Surfaces"), tr("Source Control") })
        mPages->addTab(new QLabel(unavailable), page);
}

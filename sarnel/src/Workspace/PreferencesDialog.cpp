#include "Workspace/PreferencesDialog.h"

#include "InterfaceSettingsWidget.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

PreferencesDialog::PreferencesDialog(WorkspaceDataSet*, QWidget* parent)
    : QDialog(parent)
    , mPages(new QTabWidget(this))
{
    setWindowTitle(tr("Preferences"));
    setFixedSize(740, 460);
    setSizeGripEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mPages);
    const QString unavailable = tr("These preferences are not available in this version.");
    for (const QString& page : { tr("Audio"), tr("Assets"), tr("Build") })
        mPages->addTab(new QLabel(unavailable), page);
    mPages->addTab(new InterfaceSettingsWidget, tr("Interface"));
    for (const QString& page : { tr("Control Surfaces"), tr("Source Control") })
        mPages->addTab(new QLabel(unavailable), page);
}

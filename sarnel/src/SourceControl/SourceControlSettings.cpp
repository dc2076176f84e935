#include "SourceControl/SourceControlSettings.h"

#include "SourceControl/SourceControlProvider.h"
#include "SourceControl/SourceControlSettingsWidget.h"
#include "WorkspaceDataSet.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

SourceControlSettings::SourceControlSettings(
    WorkspaceDataSet* dataSet, const QString& projectFolder, int flags, QWidget* parent)
    : QWidget(parent)
    , mDataSet(dataSet)
    , mProjectFolder(projectFolder)
    , mProviders(new QComboBox)
    , mLayout(new QVBoxLayout(this))
{
    Q_UNUSED(flags);
    mLayout->addWidget(new QLabel(tr("Source Control Provider:")));
    mProviders->addItem(tr("None"));
    mLayout->addWidget(mProviders);
    mLayout->addStretch();
    connect(mProviders, qOverload<int>(&QComboBox::currentIndexChanged), this, &SourceControlSettings::updatePanel);
}

SourceControlSettings::~SourceControlSettings() = default;

void SourceControlSettings::selectProvider(ManagedObject* provider)
{
    mProvider = ManagedObjectPtr(provider);
    while (mProviders->count() > 1)
        mProviders->removeItem(1);
    if (SourceControlProvider* shown = sourceControlProviderOf(provider)) {
        mProviders->addItem(shown->name());
        mProviders->setCurrentIndex(1);
    } else {
        mProviders->setCurrentIndex(0);
    }
    updatePanel();
}

ManagedObject* SourceControlSettings::currentProvider() const
{
    return mProviders->currentIndex() > 0 ? mProvider.data() : nullptr;
}

void SourceControlSettings::updatePanel()
{
    delete mPanel;
    SourceControlProvider* provider = sourceControlProviderOf(currentProvider());
    mPanel = provider ? provider->createSettingsWidget(mProjectFolder, false, false) : nullptr;
    if (mPanel)
        mLayout->insertWidget(2, mPanel);
}

bool SourceControlSettings::applySettings()
{
    return mPanel && mPanel->apply();
}

SourceControlSettingsWidget* SourceControlSettings::settingsPanel() const
{
    return mPanel;
}

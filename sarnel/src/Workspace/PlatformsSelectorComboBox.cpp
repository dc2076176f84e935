/*
 * Mirrors the workspace's platforms in a combo box whose items carry the Platform pointer as their
 * data. A user's pick goes through setActivePlatformForIndex to the project settings, and a change
 * of the active platform comes back through updateActivePlatform. Adding, removing or renaming a
 * platform rebuilds the whole list in refreshPlatforms.
 */
#include "Workspace/PlatformsSelectorComboBox.h"

#include "Model/Platform.h"
#include "Model/ProjectSettings.h"
#include "UndoMacroScope.h"
#include "Workspace.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

PlatformsSelectorComboBox::PlatformsSelectorComboBox(Workspace* workspace, QWidget* parent)
    : QWidget(parent)
    , mWorkspace(workspace)
    , mComboBox(new QComboBox(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new QLabel(tr("Platform"), this));
    layout->addWidget(mComboBox);
    // QComboBox emits activated only for a choice by the user, so the setCurrentIndex call in
    // updateActivePlatform does not write back to the settings.
    connect(mComboBox, qOverload<int>(&QComboBox::activated), this, &PlatformsSelectorComboBox::setActivePlatformForIndex);
    if (workspace) {
        connect(workspace, &Workspace::platformAdded, this, &PlatformsSelectorComboBox::refreshPlatforms);
        connect(workspace, &Workspace::platformRemoved, this, &PlatformsSelectorComboBox::refreshPlatforms);
    }
    if (auto* settings = qobject_cast<ProjectSettings*>(projectSettings()))
        connect(settings, &ProjectSettings::activePlatformChanged, this, &PlatformsSelectorComboBox::updateActivePlatform);
    refreshPlatforms();
}

PlatformsSelectorComboBox::~PlatformsSelectorComboBox() = default;

ManagedObject* PlatformsSelectorComboBox::projectSettings() const
{
    const auto* workspace = qobject_cast<const Workspace*>(mWorkspace.data());
    return workspace ? workspace->projectSettings() : nullptr;
}

void PlatformsSelectorComboBox::refreshPlatforms()
{
    // Each item's rename connection is dropped along with it. Otherwise a platform that stays
    // would be connected once more at every rebuild, and one rename would refresh the list several
    // times.
    while (mComboBox->count() > 0) {
        if (auto* platform = mComboBox->itemData(0, Qt::UserRole).value<Platform*>())
            disconnect(platform, &Platform::nameChanged, this, &PlatformsSelectorComboBox::refreshPlatforms);
        mComboBox->removeItem(0);
    }
    const auto* workspace = qobject_cast<const Workspace*>(mWorkspace.data());
    if (!workspace)
        return;
    for (ManagedObject* object : workspace->platforms()) {
        auto* platform = qobject_cast<Platform*>(object);
        if (!platform)
            continue;
        connect(platform, &Platform::nameChanged, this, &PlatformsSelectorComboBox::refreshPlatforms);
        mComboBox->addItem(platform->stringPropertyValue("name"), QVariant::fromValue(platform));
    }
    auto* settings = qobject_cast<ProjectSettings*>(projectSettings());
    // A project that has platforms but no active one gets the first in the list.
    if (settings && !settings->activePlatform() && mComboBox->count() > 0)
        settings->setActivePlatform(mComboBox->itemData(0, Qt::UserRole).value<Platform*>());
    // Filling an empty combo box makes its first item current, so the active platform has to be
    // selected again after every rebuild.
    updateActivePlatform(settings ? settings->activePlatform() : nullptr);
}

void PlatformsSelectorComboBox::setActivePlatformForIndex(int index)
{
    auto* settings = qobject_cast<ProjectSettings*>(projectSettings());
    if (!settings)
        return;
    // The user's choice is one undo step; the automatic first choice is not recorded.
    UndoMacroScope scope(tr("Set Active Platform"));
    settings->setActivePlatform(mComboBox->itemData(index, Qt::UserRole).value<Platform*>());
}

void PlatformsSelectorComboBox::updateActivePlatform(Platform* platform)
{
    // The index stays -1, which clears the selection, when the platform is null or not in the
    // list. With the third of three platforms active it ends as 2.
    int found = -1;
    for (int i = 0; i < mComboBox->count() && platform; ++i) {
        if (mComboBox->itemData(i, Qt::UserRole).value<Platform*>() == platform)
            found = i;
    }
    mComboBox->setCurrentIndex(found);
}

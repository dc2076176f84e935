/*
 * Fills a combo box with provider objects and shows the settings panel of the selected one, either
 * in the preferences or in a depot dialog. A combo item carries only a plain pointer, while
 * mProviders holds the reference that keeps the object alive, so both have to change together. The
 * user's choice and setProvider both end in showPanel, which deletes the old panel before it makes
 * the next. beginPreferences and endPreferences bracket the preferences dialog: the first moves
 * the project's provider onto the page, the second applies the page and gives the data set
 * whichever provider is selected then.
 */
#include "SourceControl/SourceControlSettings.h"

#include "Analytics.h"
#include "ManagedObjectFactory.h"
#include "Entity.h"
#include "Model.h"
#include "ModelManager.h"
#include "ScriptSystem.h"
#include "Scripting/ScriptEngineLocker.h"
#include "Scripting/SourceControlScriptable.h"
#include "SourceControl/Perforce/PerforceProvider.h"
#include "SourceControl/ScriptBasedProvider.h"
#include "SourceControl/SourceControlSettingsWidget.h"
#include "SourceControl/Tfs/TfsProvider.h"
#include "UndoSuspension.h"
#include "UnitOfWork.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QMetaProperty>
#include <QScriptEngine>
#include <QVBoxLayout>

namespace
{
// The locker lives until the return, so the engine is searched and the names are read while it is
// held. The list is empty when the script system, its engine or the scriptable is absent. Sorting
// gives the combo box a stable order.
QStringList scriptProviderNames(WorkspaceDataSet* dataSet)
{
    SourceControlScriptSystem* system = dataSet ? dataSet->sourceControlScriptSystem() : nullptr;
    if (!system)
        return {};
    ScriptEngineLocker locker(system);
    auto* scriptable = locker.engine() ? locker.engine()->findChild<SourceControlScriptable*>() : nullptr;
    QStringList names = scriptable ? scriptable->providerNames() : QStringList();
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

// The order of the items matters to setProvider and showPanel. With two scripts "alpha" and
// "beta", the preferences list None at 0, the scripts at 1 and 2, then Perforce at 3 and Team
// Foundation Server at 4. The depot dialog has no None, so "alpha" is at 0 there.
SourceControlSettings::SourceControlSettings(
    WorkspaceDataSet* dataSet, const QString& projectPath, int mode, QWidget* parent)
    : QWidget(parent)
    , mDataSet(dataSet)
    , mInnerLayout(new QVBoxLayout)
    , mCombo(new QComboBox(this))
    , mProjectPath(projectPath)
    , mMode(mode)
{
    auto* layout = new QVBoxLayout(this);
    mInnerLayout->setContentsMargins(0, 0, 0, 0);
    mInnerLayout->addWidget(new QLabel(tr("Integration Type:"), this));
    mInnerLayout->addWidget(mCombo);
    layout->addLayout(mInnerLayout);
    if (mMode == PreferencesMode)
        mCombo->addItem(tr("None"), QVariant());

    const ManagedObjectFactory factory(dataSet ? dataSet->model() : nullptr);
    Entity* scriptEntity = factory.model() ? factory.model()->entity(QStringLiteral("ScriptBasedProvider")) : nullptr;
    for (const QString& name : scriptProviderNames(dataSet)) {
        if (!scriptEntity)
            break;
        // Binding it builds its own script environment (didInitialize), so that its panel can show
        // the script's controls.
        auto* script = new ScriptBasedProvider;
        ManagedObjectPtr made(script);
        script->initialize(scriptEntity, QUuid::createUuid(), Entity::Generic);
        script->setName(name);
        addProvider(made);
    }
    ManagedObjectPtr perforce = PerforceProvider::create(factory, QUuid::createUuid());
    ManagedObjectPtr tfs = TfsProvider::create(factory, QUuid::createUuid());
    if (auto* p4 = qobject_cast<PerforceProvider*>(perforce.data()))
        p4->didCreate();
    if (auto* team = qobject_cast<TfsProvider*>(tfs.data()))
        team->didCreate();
    addProvider(perforce);
    addProvider(tfs);
    // The activated signal comes from the user's choice only, not from setCurrentIndex. A
    // selection made by code therefore does not reach the slot that reports a usage event.
    connect(mCombo, qOverload<int>(&QComboBox::activated), this, &SourceControlSettings::loadSettingsPanelForSourceControl);

    if (mMode == PreferencesMode) {
        mBuiltBanks = new QCheckBox(tr("Enable source control integration for built banks"), this);
        mBuiltBanks->setVisible(false);
        Workspace* workspace = dataSet ? dataSet->workspace() : nullptr;
        // Set before the signal is connected, so that showing the stored value does not write it
        // back to the workspace.
        mBuiltBanks->setChecked(workspace && workspace->isSourceControlForBuiltBanksEnabled());
        connect(mBuiltBanks, &QCheckBox::toggled, this, &SourceControlSettings::updateWorkspaceCheckoutOption);
        layout->addWidget(mBuiltBanks);
    }
    layout->addStretch();
    // The combo box selects its first item by itself without activated being sent, so the panel
    // for it has to be shown here. In the preferences that item is None and no panel appears.
    showPanel(mCombo->currentIndex(), false);
}

// Left to the QWidget destructor, the panel would outlive mProviders, because members are
// destroyed before the base class deletes its children.
SourceControlSettings::~SourceControlSettings()
{
    // The panel holds its providers; it goes before the page's references are released.
    delete mPanel;
    mPanel = nullptr;
}

void SourceControlSettings::addProvider(const ManagedObjectPtr& provider)
{
    SourceControlProvider* scm = sourceControlProviderOf(provider.data());
    if (!scm)
        return;
    mProviders.append(provider);
    mCombo->addItem(scm->name(), QVariant::fromValue(static_cast<QObject*>(scm)));
}

// Matches by exact, case-sensitive name. Index 0 counts as a match only in the depot dialog, since
// in the preferences it is None. A null provider or an unknown name selects item 0.
void SourceControlSettings::setProvider(SourceControlProvider* provider)
{
    int index = provider ? mCombo->findText(provider->name(), Qt::MatchExactly | Qt::MatchCaseSensitive) : -1;
    if (index >= 1 || (index == 0 && mMode == DepotDialogMode)) {
        auto* own = qobject_cast<SourceControlProvider*>(mCombo->itemData(index).value<QObject*>());
        // Searched by pointer, because positions in mProviders need not equal combo indexes: None
        // takes index 0 in the preferences but has no entry in the list.
        for (int i = 0; i < mProviders.size(); ++i) {
            if (mProviders[i].data() == own) {
                mProviders.removeAt(i);
                break;
            }
        }
        mProviders.append(ManagedObjectPtr(provider));
        mCombo->setItemData(index, QVariant::fromValue(static_cast<QObject*>(provider)));
    } else {
        index = 0;
    }
    mCombo->setCurrentIndex(index);
    // Needed because setCurrentIndex does not send activated; false keeps this from being reported
    // as the user's choice.
    showPanel(index, false);
}

SourceControlProvider* SourceControlSettings::provider() const
{
    return qobject_cast<SourceControlProvider*>(mCombo->currentData().value<QObject*>());
}

// Without a panel there is nothing to check: the result is true and the hint stays as the caller
// passed it.
bool SourceControlSettings::validate(QString& hint)
{
    return mPanel ? mPanel->validateSettings(hint) : true;
}

bool SourceControlSettings::apply()
{
    return mPanel ? mPanel->apply() : true;
}

void SourceControlSettings::loadSettingsPanelForSourceControl(int index)
{
    showPanel(index, true);
}

// Rebuilds the panel even when the same index is chosen again. The old panel is deleted without
// apply being called, so whoever needs its edits committed calls apply first.
void SourceControlSettings::showPanel(int index, bool chosenByUser)
{
    SourceControlProvider* chosen = qobject_cast<SourceControlProvider*>(mCombo->itemData(index).value<QObject*>());
    if (mPanel) {
        // Disconnected first, so that a change signalled while the panel is being torn down is not
        // forwarded by the page.
        disconnect(mPanel, nullptr, this, nullptr);
        mInnerLayout->removeWidget(mPanel);
        delete mPanel;
        mPanel = nullptr;
    }
    if (chosen && !(mMode == PreferencesMode && index == 0)) {
        mPanel = chosen->createSettingsWidget(mProjectPath, mMode == PreferencesMode, mMode == DepotDialogMode);
        if (mPanel) {
            connect(mPanel, &SourceControlSettingsWidget::settingsChanged, this,
                &SourceControlSettings::providerSettingsChanged);
            mInnerLayout->addWidget(mPanel);
        }
        if (chosenByUser)
            Analytics::sendEvent(QStringLiteral("sourceControl"), QStringLiteral("provider"), chosen->name());
    }
    // The check box exists in the preferences only, and it is of use only beside a provider's
    // panel.
    if (mBuiltBanks)
        mBuiltBanks->setVisible(mPanel != nullptr);
    emit providerChanged();
}

void SourceControlSettings::updateWorkspaceCheckoutOption()
{
    if (Workspace* workspace = mDataSet ? mDataSet->workspace() : nullptr)
        workspace->setSourceControlForBuiltBanksEnabled(mBuiltBanks->isChecked());
}

// Masks by value, not by position: the text of each matching property is replaced wherever it
// occurs in the description. If a property "accessToken" holds "abc", then "token=abc" becomes
// "token=********". Lowercasing the property name first is what lets "Token" match.
QString SourceControlSettings::loggedDescription(QObject* provider)
{
    auto* scm = qobject_cast<SourceControlProvider*>(provider);
    QString text = scm ? scm->description() : QString();
    const QMetaObject* meta = provider ? provider->metaObject() : nullptr;
    for (int i = 0; meta && i < meta->propertyCount(); ++i) {
        const QString name = QString::fromLatin1(meta->property(i).name()).toLower();
        if (!name.contains(QLatin1String("password")) && !name.contains(QLatin1String("token"))
            && !name.contains(QLatin1String("secret")))
            continue;
        const QString secret = meta->property(i).read(provider).toString();
        // Replacing an empty string would insert the mask between all the characters of the text.
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("********"));
    }
    return text;
}

// "Game.kavro" gives true, while "Game.KAVRO" and an empty path give false.
bool SourceControlSettings::writesPerUserState(const QString& projectFilePath)
{
    return !projectFilePath.isEmpty() && projectFilePath.endsWith(QLatin1String(".kavro"), Qt::CaseSensitive);
}

void SourceControlSettings::beginPreferences(SourceControlSettings* page, WorkspaceDataSet* dataSet)
{
    SourceControlProvider* current = dataSet ? dataSet->currentSourceControlProvider() : nullptr;
    if (!current)
        return;
    qDebug().noquote() << "Current Source Control Settings:";
    qDebug().noquote() << loggedDescription(current);
    // The page keeps it alive while the project runs without a provider. Handing the provider over is no
    // edit of the project: nothing of it is recorded.
    page->setProvider(current);
    UndoSuspension suspended;
    dataSet->setSourceControlProvider(nullptr);
}

// The order matters: pending text reaches the panel, the panel commits to its provider, and only
// then does the data set receive that provider. Without a data set the page is still applied, but
// nothing is handed over or written.
void SourceControlSettings::endPreferences(SourceControlSettings* page, WorkspaceDataSet* dataSet)
{
    // A field still being edited hands its text to the panel first (its editing finishes on focus loss),
    // so that closing the dialog keeps what was typed last.
    if (QWidget* focused = page->window()->focusWidget(); focused && page->isAncestorOf(focused))
        focused->clearFocus();
    page->apply();
    if (!dataSet)
        return;
    {
        // The block ends the suspension right after the handover, before the transient files are
        // committed.
        UndoSuspension suspended;
        dataSet->setSourceControlProvider(page->provider());
    }
    if (SourceControlProvider* current = dataSet->currentSourceControlProvider()) {
        qDebug().noquote() << "New Source Control Settings:";
        qDebug().noquote() << loggedDescription(current);
    }
    if (writesPerUserState(dataSet->projectFilePath()) && dataSet->unitOfWork())
        dataSet->unitOfWork()->commitTransientFiles();
    ModelManager::instance()->writeSettings();
}

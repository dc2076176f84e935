/*
 * Lets the user pick the kind of control surface and shows the settings panel of that device. The
 * page looks up the surface already in the workspace's model and hands it to the setting widget,
 * which only displays it. A pick in the combo box goes through deviceChanged, which deletes the
 * shown surface, creates one of the new kind and displays that. Displaying moves the combo box as
 * well, so the mUpdating flag separates such moves from picks by the user.
 */
#include "ControlSurfaces/ControlSurfacesSettings.h"

#include "Analytics.h"
#include "ControlSurfaces/ControlSurface.h"
#include "Entity.h"
#include "Model.h"
#include "Model/NewObject.h"
#include "Workspace.h"

#include <QComboBox>
#include <QLabel>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

// Combo box text, then the name of the entity to create. The texts must equal the combo box
// entries and the names from deviceKindName; a pick without a row here creates nothing.
const char* const kindEntities[][2] = {
    {"Mackie Control", "MackieControlSurface"},
    {"Mackie Control with Extender", "MackieExtendedControlSurface"},
    {"SSL Nucleus", "SslNucleusControlSurface"},
    {"TouchOSC", "TouchOscControlSurface"},
};

// The first surface of the workspace's model, of any kind.
ControlSurface* firstControlSurface(Workspace* workspace)
{
    Model* model = workspace ? workspace->model() : nullptr;
    Entity* entity = model ? model->entity(QStringLiteral("ControlSurface")) : nullptr;
    for (ManagedObject* object : entity ? entity->instances(true) : QSet<ManagedObject*>()) {
        auto* surface = qobject_cast<ControlSurface*>(object);
        // Deleted surfaces are marked Removed by deleteSurface, so one that is still listed is
        // passed over.
        if (surface && surface->state() != ManagedObject::Removed)
            return surface;
    }
    return nullptr;
}

// Deletes the surface with its protocols, outside the undo history: the choice of surface is
// a setting, not an edit of the project.
void deleteSurface(ControlSurface* surface)
{
    // Teardown comes first, while the surface and what is deleted along with it are still in
    // place.
    surface->teardown();
    for (const ManagedObjectPtr& gone : ManagedObject::deleteCascade(surface, false))
        gone->setState(ManagedObject::Removed);
}

} // namespace

ControlSurfacesSettings::ControlSurfacesSettings(Workspace* workspace, QWidget* parent)
    : QWidget(parent)
    , mWorkspace(workspace)
    , mSetting(new ControlSurfaceSetting(workspace, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mSetting);
    layout->addStretch();
    mSetting->setControlSurface(firstControlSurface(workspace));
}

ControlSurfaceSetting::ControlSurfaceSetting(Workspace* workspace, QWidget* parent)
    : QWidget(parent)
    , mWorkspace(workspace)
    , mDeviceCombo(new QComboBox(this))
    , mPanelLayout(new QVBoxLayout)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Device Type:"), this));
    // The OSC surface is listed too: without its entry it could not be chosen at all.
    mDeviceCombo->addItems({tr("None"), QStringLiteral("Mackie Control"), QStringLiteral("Mackie Control with Extender"),
                            QStringLiteral("SSL Nucleus"), QStringLiteral("TouchOSC")});
    layout->addWidget(mDeviceCombo);
    mPanelLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(mPanelLayout);
    // Connected after the entries are added: filling an empty combo box moves its index from -1 to
    // 0, which would otherwise run deviceChanged during construction.
    connect(mDeviceCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ControlSurfaceSetting::deviceChanged);
}

Workspace* ControlSurfaceSetting::workspace() const
{
    // The static cast holds because only the constructor fills mWorkspace, and it does so from a
    // Workspace pointer.
    return static_cast<Workspace*>(mWorkspace.data());
}

ControlSurface* ControlSurfaceSetting::controlSurface() const
{
    return static_cast<ControlSurface*>(mControlSurface.data());
}

// The names are looked up in the combo box by exact match, so they must be spelled as its entries
// are and stay untranslated like them.
QString ControlSurfaceSetting::deviceKindName(const ControlSurface* surface)
{
    if (qobject_cast<const MackieControlSurface*>(surface))
        return QStringLiteral("Mackie Control");
    if (qobject_cast<const MackieExtendedControlSurface*>(surface))
        return QStringLiteral("Mackie Control with Extender");
    if (qobject_cast<const SslNucleusControlSurface*>(surface))
        return QStringLiteral("SSL Nucleus");
    if (qobject_cast<const TouchOscControlSurface*>(surface))
        return QStringLiteral("TouchOSC");
    return QString();
}

void ControlSurfaceSetting::setControlSurface(ControlSurface* surface)
{
    // Setting the index emits currentIndexChanged at once, and without the flag deviceChanged
    // would delete the surface about to be shown. The rollback restores the flag on the early
    // return too.
    QScopedValueRollback<bool> updating(mUpdating, true);
    mControlSurface = surface;
    // A surface of an unknown kind leaves the combo box on this entry, yet its settings panel is
    // still shown.
    mDeviceCombo->setCurrentIndex(0);
    if (mSettingsPanel) {
        mPanelLayout->removeWidget(mSettingsPanel);
        delete mSettingsPanel;
        mSettingsPanel = nullptr;
    }
    if (!surface)
        return;
    const QString name = deviceKindName(surface);
    if (!name.isEmpty()) {
        mDeviceCombo->setCurrentIndex(mDeviceCombo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
        Analytics::sendEvent(QStringLiteral("controlSurface"), QStringLiteral("selectedSurface"), name);
    }
    mSettingsPanel = surface->createDeviceSettingsWidget();
    if (mSettingsPanel) {
        mSettingsPanel->setParent(this);
        mPanelLayout->addWidget(mSettingsPanel);
        // Giving a widget a new parent hides it, so it has to be shown explicitly.
        mSettingsPanel->show();
    }
}

// Changing from "TouchOSC" to "SSL Nucleus", for example, keeps the new text, removes the old
// panel, deletes the old surface, finds "SslNucleusControlSurface" in the table, creates that
// object, updates the custom bindings and shows the new surface with its panel.
void ControlSurfaceSetting::deviceChanged()
{
    if (mUpdating)
        return;
    const QString text = mDeviceCombo->currentText();
    // The local pointer keeps hold of the surface, since showing nothing clears mControlSurface.
    // The panel the surface made is thereby gone before the surface is deleted.
    if (ManagedObjectPtr shown = mControlSurface) {
        setControlSurface(nullptr);
        deleteSurface(static_cast<ControlSurface*>(shown.data()));
    }
    Workspace* owner = workspace();
    if (!owner)
        return;
    // The text picked, since showing no surface has moved the combo box back to "None".
    if (text == mDeviceCombo->itemText(0)) {
        owner->updateCustomBindings();
        return;
    }
    QString entity;
    for (const auto& kind : kindEntities) {
        if (text == QLatin1String(kind[0]))
            entity = QLatin1String(kind[1]);
    }
    if (entity.isEmpty())
        return;
    const ManagedObjectPtr made = createNewObject(owner, entity);
    // If no surface was made, the widget stays on "None" with no panel.
    auto* surface = qobject_cast<ControlSurface*>(made.data());
    if (!surface)
        return;
    owner->updateCustomBindings();
    setControlSurface(surface);
}

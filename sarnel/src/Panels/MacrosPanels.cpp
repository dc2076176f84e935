/*
 * Builds three deck panels that put a few properties of a model object into columns of dials,
 * number boxes, buttons and dropdowns. Each constructor creates its controls through the base
 * panel's add functions, which take the object and a property name, and installs the finished
 * layout at the end. After construction the panels here hold no logic beyond naming their target
 * object.
 */
#include "Panels/MacrosPanels.h"

#include "Deck/DeckControls.h"
#include "Deck/DialControl.h"
#include "Framework/PaintedIcon.h"
#include "Framework/SelectionTint.h"
#include "Model/Event.h"
#include "Model/EventAutomatableProperties.h"
#include "Model/EventMixer.h"
#include "Model/MixerBus.h"
#include "Model/MixerGroup.h"
#include "Model/MixerMaster.h"

#include <QGraphicsLinearLayout>

namespace {

QColor numberBoxColor()
{
    return styleColor(QStringLiteral("MixerDialBezel.DefaultNumberBoxColor"));
}

// The caller owns the returned layout until it is added to another layout or set on a widget.
// Margins are zero so that nested columns line up with their parent; a panel using one as its
// outermost layout sets its own.
QGraphicsLinearLayout* column(qreal spacing)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

QIcon dopplerButtonIcon()
{
    IconPainter description;
    description.text = QStringLiteral("ON");
    // The button shows its state through the word itself, so both texts have to fit the 54-pixel
    // width.
    description.offText = QStringLiteral("OFF");
    description.color = QColor(240, 240, 240);
    description.accentColor = numberBoxColor();
    description.width = 54;
    // The height the macros' column gives the button, in bold hinted glyphs: a taller icon is
    // drawn scaled down, and a thin 10-pixel word drawn as a path keeps no solid core to read.
    description.height = 14;
    description.fontPixelSize = 10;
    description.bold = true;
    description.drawText = true;
    description.cached = true;
    return paintedIcon(description);
}

// The properties must not be null, since their event is read straight away. The event, its mixer
// and its master bus may each be missing.
EventMacrosPanel::EventMacrosPanel(EventAutomatableProperties* properties, QGraphicsItem* parent)
    : DeckPanel(QObject::tr("Event Macros"), parent)
    , mProperties(properties)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal);
    layout->setContentsMargins(10, 3, 10, 6);
    layout->setSpacing(12);
    QGraphicsLinearLayout* first = column(6);
    QGraphicsLinearLayout* second = column(6);
    layout->addItem(first);
    layout->addItem(second);
    const QColor color = numberBoxColor();

    Event* event = properties->event();
    EventMixer* mixer = event ? event->mixer() : nullptr;
    // Pitch is a property of the event's master bus, so this dial edits a different object from
    // the rest of the panel. Without a master bus the dial is left out, and the stretch below
    // still keeps the doppler controls at the bottom.
    if (MixerBus* master = mixer ? mixer->masterBus() : nullptr)
        first->addItem(addDialControl(master, "pitch", color, DeckDialControl::Large));
    first->addStretch();
    first->addItem(addButtonControl(properties, "dopplerEnabled", dopplerButtonIcon(), true));
    first->addItem(addNumberBoxControl(properties, "dopplerScale", color, true));

    second->addItem(addNumberBoxControl(properties, "maxVoices", color, true));
    DropdownControl* stealing = addDropdownControl(properties, "voiceStealing", 60);
    // All four modes are offered for events, while the group panel below leaves one out.
    stealing->setValues({ 0, 1, 2, 3 });
    second->addItem(stealing);
    second->addStretch();
    second->addItem(addNumberBoxControl(properties, "triggerCooldown", color, true));
    second->addItem(addNumberBoxControl(properties, "priority", color, true));
    setLayout(layout);
}

// Names the properties object, although the pitch dial edits the master bus.
QObject* EventMacrosPanel::targetObject() const
{
    return mProperties.data();
}

MixerGroupMacrosPanel::MixerGroupMacrosPanel(MixerGroup* group, QGraphicsItem* parent)
    : DeckPanel(QObject::tr("Group Macros"), parent)
{
    QGraphicsLinearLayout* layout = column(6);
    layout->setContentsMargins(10, 3, 10, 6);
    // Equal stretches above and below centre the two controls vertically.
    layout->addStretch();
    layout->addItem(addDialControl(group, "maxInstances", numberBoxColor(), DeckDialControl::Large));
    DropdownControl* stealing = addDropdownControl(group, "instanceStealing", 60);
    // Virtualize (2) is not offered for buses.
    stealing->setValues({ 0, 1, 3 });
    layout->addItem(stealing);
    layout->addStretch();
    setLayout(layout);
}

SnapshotMacrosPanel::SnapshotMacrosPanel(EventAutomatableProperties* properties, QGraphicsItem* parent)
    : DeckPanel(QObject::tr("Snapshot Macros"), parent)
    , mProperties(properties)
{
    QGraphicsLinearLayout* layout = column(6);
    // The wider side margins, 21 against 10 in the other panels, surround a single extra-large
    // dial.
    layout->setContentsMargins(21, 3, 21, 6);
    layout->addStretch();
    layout->addItem(addDialControl(properties, "snapshotIntensity",
        styleColor(QStringLiteral("MixerDialBezel.GainParameterColor")), DeckDialControl::ExtraLarge));
    layout->addStretch();
    setLayout(layout);
}

QObject* SnapshotMacrosPanel::targetObject() const
{
    return mProperties.data();
}

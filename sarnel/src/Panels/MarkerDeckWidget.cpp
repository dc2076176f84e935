/*
 * Shows one timeline marker at a time as a deck unit whose panels depend on the marker's type.
 * setObject replaces the unit and the remembered object together, and title is derived from that
 * object on demand.
 */
#include "Panels/MarkerDeckWidget.h"

#include "Controls/GraphicsLinearLayout.h"
#include "Deck/DeckPanelsLayout.h"
#include "Deck/DeckUnitGraphicsWidget.h"
#include "Deck/LogicDeckWidget.h"
#include "Deck/TriggerBehaviourPanels.h"
#include "Model/Marker.h"
#include "Model/TransitionMarker.h"
#include "Panels/TransitionRegionDeckUnit.h"

MarkerDeckWidget::~MarkerDeckWidget()
{
    // The units go first: their panels hold the marker.
    removeAllUnits();
}

// The types are tested in the same order as in setObject, so the title matches the unit shown.
// With nothing shown it is empty.
QString MarkerDeckWidget::title() const
{
    const ManagedObject* shown = mShown.data();
    if (qobject_cast<const TransitionRegion*>(shown))
        return QObject::tr("Transition Region");
    if (qobject_cast<const TransitionMarker*>(shown))
        return QObject::tr("Transition Marker");
    if (qobject_cast<const LoopRegion*>(shown))
        return QObject::tr("Loop Region");
    return QString();
}

bool MarkerDeckWidget::canShowObject(QObject* object) const
{
    return timelineDeckShowsObject(object);
}

void MarkerDeckWidget::setObject(QObject* object)
{
    removeAllUnits();
    // An object the deck does not show is stored as null, which leaves the title empty. Passing
    // null also matches none of the casts below, so it simply clears the deck.
    mShown = timelineDeckShowsObject(object) ? qobject_cast<ManagedObject*>(object) : nullptr;
    DeckUnitGraphicsWidget* unit = nullptr;
    if (auto* region = qobject_cast<TransitionRegion*>(object)) {
        unit = new TransitionRegionDeckUnit(region);
    } else if (auto* marker = qobject_cast<TransitionMarker*>(object)) {
        unit = new DeckUnitGraphicsWidget(0);
        unit->panelsLayout()->setSpacing(6);
        unit->panelsLayout()->addPanel(new LogicDeckWidget(marker));
        unit->panelsLayout()->addPanel(new QuantizationDeckPanel(marker));
    } else if (auto* loop = qobject_cast<LoopRegion*>(object)) {
        unit = new DeckUnitGraphicsWidget(0);
        unit->panelsLayout()->addPanel(new LogicDeckWidget(loop));
    }
    if (unit) {
        addChild(unit);
        unitsLayout()->addItem(unit);
    }
    // Emitted after mShown has changed, so a listener that calls title() gets the new text, and
    // also when the deck has become empty.
    emit titleChanged();
}

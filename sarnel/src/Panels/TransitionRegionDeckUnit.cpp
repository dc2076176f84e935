/*
 * Fills a deck unit with the panels of one transition region, in display order, and decides by
 * type alone which objects the timeline deck takes.
 */
#include "Panels/TransitionRegionDeckUnit.h"

#include "Deck/DeckPanelsLayout.h"
#include "Deck/LogicDeckWidget.h"
#include "Deck/TriggerBehaviourPanels.h"
#include "Model/Marker.h"
#include "Model/TransitionMarker.h"

TransitionRegionDeckUnit::TransitionRegionDeckUnit(TransitionRegion* region, QGraphicsItem* parent)
    : DeckUnitGraphicsWidget(0, parent)
{
    panelsLayout()->setSpacing(6);
    panelsLayout()->addPanel(new LogicDeckWidget(region));
    panelsLayout()->addPanel(new QuantizationDeckPanel(region));
}

bool timelineDeckShowsObject(const QObject* object)
{
    // qobject_cast also matches subclasses, and gives null for a null object, which is therefore
    // not shown.
    return qobject_cast<const TransitionMarker*>(object) || qobject_cast<const TransitionRegion*>(object)
        || qobject_cast<const LoopRegion*>(object);
}

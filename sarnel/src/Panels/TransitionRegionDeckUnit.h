#pragma once

#include "Deck/DeckUnitGraphicsWidget.h"

class TransitionRegion;

// The deck unit of a transition region: its trigger conditions, then its quantization, six
// pixels apart.
class TransitionRegionDeckUnit : public DeckUnitGraphicsWidget
{
public:
    explicit TransitionRegionDeckUnit(TransitionRegion* region, QGraphicsItem* parent = nullptr);
};

// Whether the timeline deck shows an object: transition markers and regions and loop regions.
bool timelineDeckShowsObject(const QObject* object);

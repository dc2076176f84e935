#pragma once

#include "Controls/ControlContext.h"

#include <QGraphicsWidget>

class DeckPanelsLayout;

enum DeckUnitOption
{
    Vertical = 1,
    NoPanelSeparators = 2,
    NoBackground = 4,
    CollapsibleUnit = 16,
};

// One group of panels of a deck, in a row (or a column with `Vertical`).
class DeckUnitGraphicsWidget : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit DeckUnitGraphicsWidget(int options, QGraphicsItem* parent = nullptr);

    DeckPanelsLayout* panelsLayout() const { return mPanels; }

private:
    DeckPanelsLayout* mPanels;
};

#pragma once

#include "Controls/ControlContext.h"

#include <QGraphicsWidget>

class DeckPanel;

// The controls of a spatialiser effect, shared by the panels of the spatialiser kinds.
class SpatialiserEffectControlsWidget : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    SpatialiserEffectControlsWidget(QObject* effect, DeckPanel* controlPanel, QGraphicsItem* parent = nullptr);
};

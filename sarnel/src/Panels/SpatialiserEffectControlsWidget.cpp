#include "Panels/SpatialiserEffectControlsWidget.h"

SpatialiserEffectControlsWidget::SpatialiserEffectControlsWidget(
    QObject* effect, DeckPanel* controlPanel, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
{
    Q_UNUSED(effect);
    Q_UNUSED(controlPanel);
    setPreferredSize(200, 150);
}

#pragma once

#include "Ruler.h"

// The axis of a game parameter: labels are the step values with as many decimals as the
// step needs.
class GameParameterRuler : public Ruler
{
    Q_OBJECT
public:
    explicit GameParameterRuler(QObject* parent = nullptr);

    void drawLabels(QPainter* painter, const QRectF& rect) const override;
};

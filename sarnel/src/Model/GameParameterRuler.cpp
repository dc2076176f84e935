/*
 * Draws the value labels of a game parameter's axis, which spans 0 to 1 at construction.
 */
#include "GameParameterRuler.h"

#include <QPainter>
#include <QRectF>

#include <algorithm>

GameParameterRuler::GameParameterRuler(QObject* parent)
    : Ruler(0.0, 1.0, parent)
{
}

void GameParameterRuler::drawLabels(QPainter* painter, const QRectF& rect) const
{
    int exponent = 0;
    const QList<double> positions = tickPositions(rect, 50.0, &exponent);
    // A step exponent of -2 gives two decimals; 0 or more gives none.
    const int decimals = std::max(0, -exponent);
    for (double value : positions)
        painter->drawText(QPointF(pixelOf(value) + 3.0, rect.top()), QString::number(value, 'f', decimals));
}

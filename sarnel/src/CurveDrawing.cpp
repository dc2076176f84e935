/*
 * Turns curve positions into pixel bands and breakpoint lines for painting inside a rectangle.
 */
#include "CurveDrawing.h"

#include <QPainter>
#include <QtMath>

QRectF curveValueRect(const CurveStrategyPointer& curve, float value1, float value2, const QRectF& rect, int orientation)
{
    // Without a curve both values sit at position 0, so the band is empty.
    const auto position = [&curve](float value, qreal scale) {
        return curve ? curve->positionOf(value, static_cast<float>(scale), 0.0f) : 0.0f;
    };
    if (orientation == Qt::Vertical) {
        // Painter y grows downwards, so positions are subtracted from the height: at height 100,
        // positions 25 and 75 give y1 = 25 and y0 = 75, a band 50 high.
        const int y1 = qRound(rect.height() - position(value2, rect.height()));
        const int y0 = qRound(rect.height() - position(value1, rect.height()));
        return QRectF(rect.left(), rect.top() + y1, rect.width(), y0 - y1);
    }
    const int x0 = qRound(position(value1, rect.width()));
    const int x1 = qRound(position(value2, rect.width()));
    return QRectF(rect.left() + x0, rect.top(), x1 - x0, rect.height());
}

void drawCurveGrid(const CurveStrategyPointer& curve, QPainter* painter, const QRectF& rect)
{
    if (!curve || !painter)
        return;
    const std::map<int, float> pixels = curve->pixelPoints(static_cast<int>(rect.height()));
    for (auto it = pixels.rbegin(); it != pixels.rend(); ++it) {
        const qreal y = rect.bottom() - it->first;
        painter->drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
    }
}

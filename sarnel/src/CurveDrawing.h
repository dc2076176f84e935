#pragma once

#include "CurveStrategy.h"

#include <QRectF>

class QPainter;

// The band of `rect` between two values: full width, grown upwards, for a vertical control
// (orientation 2); full height, grown rightwards, otherwise.
QRectF curveValueRect(const CurveStrategyPointer& curve, float value1, float value2, const QRectF& rect, int orientation);

// A horizontal line across `rect` at every breakpoint of the curve over its height.
void drawCurveGrid(const CurveStrategyPointer& curve, QPainter* painter, const QRectF& rect);

/*
 * Computes the grid of an axis from its range and zoom, and draws its vertical lines. The steps
 * come from niceStep applied to a pixel distance times the scale ratio, so the grid coarsens as
 * more axis units fit in a pixel. Stepping, snapping and tick placement build on those steps.
 * Setters store the new state before they emit, so slots read current values.
 */
#include "Ruler.h"

#include <QPainter>
#include <QRectF>

#include <cmath>

Ruler::Ruler(double minimum, double maximum, QObject* parent)
    : QObject(parent)
    , mMinimum(minimum)
    , mMaximum(maximum)
{
}

void Ruler::setRange(double minimum, double maximum)
{
    // Plain comparison: a NaN never equals, so it always counts as a change.
    if (minimum == mMinimum && maximum == mMaximum)
        return;
    mMinimum = minimum;
    mMaximum = maximum;
    emit rangeChanged(minimum, maximum);
}

void Ruler::setScaleRatio(double ratio)
{
    if (ratio == mScaleRatio)
        return;
    mScaleRatio = ratio;
    emit scaleChanged(ratio);
}

double Ruler::roundHalfUp(double q)
{
    return std::floor(q + 0.5);
}

double Ruler::niceStep(double x, int divisor, int* exponent)
{
    const double y = x / divisor;
    const int e = static_cast<int>(std::floor(std::log10(y)));
    double power = 1.0;
    double base = 10.0;
    // Raises 10 to |e| by repeated squaring. A negative e is handled by the reciprocal below: 0.05
    // has e = -2 and scale 0.01.
    for (int n = std::abs(e); n > 0; n >>= 1) {
        if (n & 1)
            power *= base;
        base *= base;
    }
    const double scale = e < 0 ? 1.0 / power : power;
    const double m = y / scale;
    // 50 has scale 10 and m = 5, so the result is 50; 60 has m = 6, which goes up to 10 and gives
    // 100, one decimal exponent higher.
    const double f = m == 1.0 ? 1.0 : m <= 2.0 ? 2.0 : m <= 5.0 ? 5.0 : 10.0;
    if (exponent)
        *exponent = f < 10.0 ? e : e + 1;
    return f * scale;
}

double Ruler::step(double) const
{
    return niceStep(mScaleRatio * 50.0, 1);
}

double Ruler::minorStep(double) const
{
    return niceStep(mScaleRatio * 10.0, 1);
}

double Ruler::stepFrom(double position, int direction, bool minor) const
{
    const double d = minor ? minorStep(position) : step(position);
    // Slightly more than half a step is added because halves round up. With d = 10, going down
    // from 20 gives 14.9 / 10, which rounds to 1 and so 10; exactly half would give 1.5 and stay
    // at 20.
    const double n = roundHalfUp((direction * d * 0.51 + position) / d);
    double result = n * d;
    if (mMinimum <= mMaximum)
        result = std::min(std::max(result, mMinimum), mMaximum);
    return result;
}

double Ruler::snap(double position, bool clampToRange) const
{
    double v = position;
    if (clampToRange)
        v = std::min(std::max(v, mMinimum), mMaximum);
    const double d = minorStep(position);
    // Rounding follows the clamp, so the result is a grid point even when the range's end is not:
    // with d = 10, an end of 97 gives 100.
    return roundHalfUp(v / d) * d;
}

double Ruler::resolution() const
{
    return (mMaximum - mMinimum) * 0.0001;
}

double Ruler::minimumScaleRatio() const
{
    // A range of 0 to 100 has a resolution of 0.01 and a minimum ratio of 0.002.
    return std::max((mMaximum - mMinimum) / 16777215.0, 0.2 * resolution());
}

QList<double> Ruler::tickPositions(double left, double right, double spacing, int* exponent) const
{
    QList<double> positions;
    const double step = niceStep(mScaleRatio * spacing, 1, exponent);
    // A zero or non-finite step would keep the loop below from ever passing the end.
    if (step == 0.0 || !std::isfinite(step))
        return positions;
    const double start = mMinimum + mScaleRatio * (left - spacing);
    const double end = mMinimum + mScaleRatio * right;
    // fmod keeps the sign of start, so this rounds toward zero: with step 50, 70 gives 50 and -70
    // gives -50.
    const double first = start - std::fmod(start, step);
    for (int i = 0;; ++i) {
        // Computed from the index rather than by repeated addition, so rounding errors do not
        // build up along the axis.
        const double value = first + i * step;
        if (value > end)
            break;
        positions.append(value);
    }
    return positions;
}

QList<double> Ruler::tickPositions(const QRectF& rect, double spacing, int* exponent) const
{
    return tickPositions(rect.left(), rect.right(), spacing, exponent);
}

void Ruler::drawQuantizationGrid(QPainter*, const QRectF&, int) const { }

void Ruler::drawGrid(QPainter* painter, const QRectF& rect, int spacing) const
{
    // tickPositions expects the ruler's own pixels, so the offset is taken off here and added back
    // to each x.
    const QRectF shifted = rect.adjusted(-mOffset, 0.0, -mOffset, 0.0);
    const int top = static_cast<int>(rect.top());
    const int bottom = static_cast<int>(rect.bottom());
    for (double value : tickPositions(shifted, spacing)) {
        const int x = static_cast<int>(pixelOf(value) + mOffset);
        painter->drawLine(x, top, x, bottom);
    }
}

void Ruler::drawLabels(QPainter*, const QRectF&) const { }

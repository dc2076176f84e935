/*
 * Turns a position-ordered map of points into segments held by the base class.
 */
#include "LinearPiecewiseCurveStrategy.h"

#include "CurveText.h"

#include <QString>

LinearPiecewiseCurveStrategy::LinearPiecewiseCurveStrategy(const std::map<float, float>& points, int mode)
{
    if (points.size() < 2)
        return;
    auto last = std::prev(points.end());
    // Each segment is appended with both ends on its own point; the last point goes only to
    // finish().
    for (auto it = points.begin(); it != last; ++it)
        appendSegment(LinearCurveSegment(it->first, it->second, it->first, it->second, mode));
    finish(last->first, last->second);
}

QString LinearPiecewiseCurveStrategy::toString() const
{
    return curveText(QStringLiteral("LinearPiecewiseCurveStrategy"), breakpoints());
}

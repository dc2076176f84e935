#include "CurveStrategy.h"

#include "LinearCurveStrategy.h"
#include "PiecewiseCurveStrategy.h"

#include <algorithm>
#include <vector>

float curveStrategyMinimum(const CurveStrategyPointer& curve)
{
    return curve ? std::min(curve->startY(), curve->endY()) : 0.0f;
}

float curveStrategyMaximum(const CurveStrategyPointer& curve)
{
    return curve ? std::max(curve->startY(), curve->endY()) : 0.0f;
}

namespace {

std::vector<LinearCurveSegment> segmentsOf(const CurveStrategy& curve)
{
    if (auto* linear = dynamic_cast<const LinearCurveStrategy*>(&curve))
        return { linear->segment() };
    if (auto* piecewise = dynamic_cast<const PiecewiseCurveStrategy*>(&curve))
        return piecewise->segments();
    return {};
}

void shift(std::vector<LinearCurveSegment>& segments, size_t from, float width)
{
    for (size_t i = from; i < segments.size(); ++i)
        segments[i].setXRange(segments[i].startX() + width, segments[i].endX() + width);
}

} // namespace

void insertCurvePoint(CurveStrategyPointer& curve, float value, float widthPercentage)
{
    if (!curve || value == curve->startY() || value == curve->endY())
        return;
    std::vector<LinearCurveSegment> segments = segmentsOf(*curve);
    if (segments.empty())
        return;
    const float x = curve->positionAt(value);
    const float width = (segments.back().endX() - segments.front().startX()) * widthPercentage / 100.0f;
    const LinearCurveSegment& first = segments.front();
    if (x <= first.startX()) {
        segments.insert(segments.begin(),
            LinearCurveSegment(
                first.startX() - width, first.startY(), first.startX(), first.startY(), first.flatRule()));
    } else {
        size_t i = 0;
        while (i < segments.size() && !(segments[i].endX() > x))
            ++i;
        const bool found = i < segments.size();
        if (!found)
            i = segments.size() - 1;
        const LinearCurveSegment segment = segments[i];
        const LinearCurveSegment flat(x, value, x + width, value, segment.flatRule());
        if (!found || segment.endX() == x) {
            segments.insert(segments.begin() + static_cast<long>(i) + 1, flat);
            shift(segments, i + 2, width);
        } else {
            const LinearCurveSegment firstHalf(
                segment.startX(), segment.startY(), x, value, segment.flatRule());
            const LinearCurveSegment secondHalf(x, value, segment.endX(), segment.endY(), segment.flatRule());
            segments[i] = firstHalf;
            segments.insert(segments.begin() + static_cast<long>(i) + 1, flat);
            segments.insert(segments.begin() + static_cast<long>(i) + 2, secondHalf);
            shift(segments, i + 2, width);
        }
    }
    auto result = std::make_shared<PiecewiseCurveStrategy>();
    for (const LinearCurveSegment& segment : segments)
        result->appendSegment(segment);
    result->finish(segments.back().endX(), segments.back().endY());
    curve = result;
}

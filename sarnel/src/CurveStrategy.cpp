/*
 * Converts between a curve's values, its own x positions and the pixels or steps of a control,
 * relying on valueAt() and positionAt() of the concrete curve. The free functions also answer for
 * a null curve, so controls can call them before a curve is set. The drag and step functions keep
 * their state in the caller's variable, and inserting a point builds a new curve, so other holders
 * of the old pointer keep the old curve.
 */
#include "CurveStrategy.h"

#include "PiecewiseCurveStrategy.h"

#include <algorithm>
#include <vector>

float curveStrategyMinimum(const CurveStrategyPointer& curve)
{
    // The curve is monotonic, so its extremes are its ends; a falling one has its minimum at the
    // end.
    return curve ? std::min(curve->startY(), curve->endY()) : 0.0f;
}

float curveStrategyMaximum(const CurveStrategyPointer& curve)
{
    return curve ? std::max(curve->startY(), curve->endY()) : 0.0f;
}

float CurveStrategy::positionOf(float value, float scale, float offset) const
{
    if (scale == 0.0f || startX() == endX())
        return offset;
    return (positionAt(value) - startX()) / (endX() - startX()) * scale + offset;
}

int CurveStrategy::pixelOf(float value, int length, int offset) const
{
    if (length == 0)
        return offset;
    const float t = startX() == endX() ? 0.0f : (positionAt(value) - startX()) / (endX() - startX());
    // Adding 0.5 before the cast rounds to the nearest pixel: length 100 and t = 0.256 give 26.
    return offset + static_cast<int>(static_cast<float>(length) * t + 0.5f);
}

float CurveStrategy::valueAtPixel(float pixel, float length, float offset) const
{
    if (length == 0.0f)
        return 0.0f;
    // A pixel outside the control reads the value at the nearer end.
    const float t = std::clamp((pixel - offset) / length, 0.0f, 1.0f);
    const float x = startX() + (endX() - startX()) * t;
    return snapForPixels(x, valueAt(x), length);
}

std::map<float, float> CurveStrategy::pointsBetween(float low, float high) const
{
    if (low < std::min(startY(), endY()) || high > std::max(startY(), endY()))
        return {};
    std::map<float, float> result;
    bool hasLow = false;
    bool hasHigh = false;
    for (const auto& [x, y] : points()) {
        if (y >= low && y <= high) {
            result[x] = y;
            hasLow = hasLow || y == low;
            hasHigh = hasHigh || y == high;
        }
    }
    // A bound that a breakpoint already meets is not added again. For a straight curve from (0, 0)
    // to (1, 10) and the window 2 to 10, the loop keeps (1, 10) and only (0.2, 2) is added here.
    if (!hasLow)
        result.emplace(positionAt(low), low);
    if (!hasHigh)
        result.emplace(positionAt(high), high);
    return result;
}

float curveScaledValue(const CurveStrategyPointer& curve, float position, float scale, float offset)
{
    if (!curve || scale == 0.0f)
        return 0.0f;
    return curve->valueAt(curve->startX() + (curve->endX() - curve->startX()) * (position - offset) / scale);
}

float curveDragValue(const CurveStrategyPointer& curve, float delta, float& pixel, float length, float offset)
{
    // The clamped pixel is stored back, so dragging beyond an end builds up no excess and turning
    // round takes effect at once.
    pixel = std::clamp(pixel + delta, offset, offset + length);
    if (curve && curve->isValid())
        return curve->valueAtPixel(pixel, length, offset);
    return pixel / length;
}

float curveValueAtStep(const CurveStrategyPointer& curve, int step, int steps, int offset)
{
    if (steps <= 0)
        return 0.0f;
    if (!curve || !curve->isValid())
        return static_cast<float>(step - offset) / static_cast<float>(steps);
    // Unlike the share returned without a valid curve, this one is clamped: steps 3 and 9 of 4
    // give 0.75 and 1.
    const float t = std::clamp(static_cast<float>(step - offset) / static_cast<float>(steps), 0.0f, 1.0f);
    return curve->valueAt(curve->startX() + (curve->endX() - curve->startX()) * t);
}

int curveStepOfValue(const CurveStrategyPointer& curve, float value, int steps, int offset)
{
    if (!curve || !curve->isValid())
        return offset;
    return curve->pixelOf(value, steps, offset);
}

float curveStepValue(const CurveStrategyPointer& curve, int delta, int& step, int steps, int offset)
{
    step = std::clamp(step + delta, offset, offset + steps);
    return curveValueAtStep(curve, step, steps, offset);
}

float curveArcOriginValue(const CurveStrategyPointer& curve)
{
    if (!curve)
        return 0.0f;
    return curve->hasFlatSegment() ? curve->flatValue() : curve->startY();
}

namespace {

void shift(std::vector<LinearCurveSegment>& segments, size_t from, float width)
{
    // Both ends move by the same width, so each segment keeps its length and neighbours stay
    // joined.
    for (size_t i = from; i < segments.size(); ++i)
        segments[i].setXRange(segments[i].startX() + width, segments[i].endX() + width);
}

} // namespace

void insertCurvePoint(CurveStrategyPointer& curve, float value, float widthPercentage)
{
    if (!curve || value == curve->startY() || value == curve->endY())
        return;
    std::vector<LinearCurveSegment> segments = curve->segments();
    if (segments.empty())
        return;
    const float x = curve->positionAt(value);
    const float width = (segments.back().endX() - segments.front().startX()) * widthPercentage / 100.0f;
    const LinearCurveSegment& first = segments.front();
    // The step goes to the left of the old start and at the start's value, so no existing segment
    // has to move.
    if (x <= first.startX()) {
        segments.insert(segments.begin(),
            LinearCurveSegment(
                first.startX() - width, first.startY(), first.startX(), first.startY(), first.flatRule()));
    } else {
        size_t i = 0;
        // Finds the first segment that ends beyond x. When there is none, x is at the curve's end
        // and the step is appended after the last segment.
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
            // Splits the segment at x and puts the step between the halves. On a line from (0, 0)
            // to (10, 1), value 0.5 and 10 percent give pieces from 0 to 5 and 5 to 6, and a
            // second half from 5 to 10.
            const LinearCurveSegment firstHalf(
                segment.startX(), segment.startY(), x, value, segment.flatRule());
            const LinearCurveSegment secondHalf(x, value, segment.endX(), segment.endY(), segment.flatRule());
            segments[i] = firstHalf;
            segments.insert(segments.begin() + static_cast<long>(i) + 1, flat);
            segments.insert(segments.begin() + static_cast<long>(i) + 2, secondHalf);
            // The second half still starts at x and would overlap the step; shifting it and
            // everything after it moves it to 6 to 11 in that example.
            shift(segments, i + 2, width);
        }
    }
    auto result = std::make_shared<PiecewiseCurveStrategy>();
    for (const LinearCurveSegment& segment : segments)
        result->appendSegment(segment);
    // The end is read after the shift, so it includes the added width.
    result->finish(segments.back().endX(), segments.back().endY());
    curve = result;
}

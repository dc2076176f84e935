/*
 * Copies a curve's points into the runtime curve and keeps track of where each one stands there.
 * The points are stored by id whether or not the twin is valid, while the runtime addresses them
 * by index; mPointOrder translates between the two. The parameter twin must supply the curve
 * handle before points go in, and the points are taken out before it is told to remove the curve.
 */
#include "RuntimeAutomationCurve.h"

#include "RuntimeParameter.h"
#include "SoundSystem.h"
#include "ZevoErrors.h"

#include <algorithm>

void RuntimeAutomationCurve::addPoint(
    const QUuid& id, double position, float value, float curveShape, bool isSCurve)
{
    const Point point { position, value, curveShape, isSCurve };
    mPoints.insert(id, point);
    if (isValid())
        insertRuntimePoint(id, point);
}

void RuntimeAutomationCurve::updatePoint(
    const QUuid& id, double position, float value, float curveShape, bool isSCurve)
{
    const bool valid = isValid();
    // A new position can change the point's index, so the point is taken out and put back. With
    // the order a, b, c, moving a between b and c leaves b, c, then the runtime reports index 1
    // and the order becomes b, a, c.
    if (valid)
        removeRuntimePoint(id);
    const Point point { position, value, curveShape, isSCurve };
    mPoints.insert(id, point);
    if (valid)
        insertRuntimePoint(id, point);
}

void RuntimeAutomationCurve::removePoint(const QUuid& id)
{
    if (isValid())
        removeRuntimePoint(id);
    mPoints.remove(id);
}

void RuntimeAutomationCurve::setControllerHandles(const Zevo::ControllerHandle& controller, const Zevo::CurveHandle& curve)
{
    mControllerHandle = controller;
    mCurveHandle = curve;
}

void RuntimeAutomationCurve::createRuntime(Zevo::Manager*)
{
    // Every insertion below records its id again, so entries left from before would shift the
    // indices.
    mPointOrder.clear();
    if (RuntimeParameter* parameter = mParameter.get())
        parameter->addCurve(this);
    // The map runs in id order, not by position; the reported indices bring mPointOrder into the
    // curve's order.
    for (auto it = mPoints.cbegin(); it != mPoints.cend(); ++it)
        insertRuntimePoint(it.key(), it.value());
}

void RuntimeAutomationCurve::destroyRuntime()
{
    // Last to first: nothing moves in the runtime curve, and no id has to be searched for.
    while (!mPointOrder.empty()) {
        LOG_ZEVO_ERROR(mCurveHandle.points().remove(int(mPointOrder.size()) - 1));
        // Dropped even if the runtime refused the removal, so the loop always ends.
        mPointOrder.pop_back();
    }
    if (RuntimeParameter* parameter = mParameter.get())
        parameter->removeCurve(this);
}

void RuntimeAutomationCurve::insertRuntimePoint(const QUuid& id, const Point& point)
{
    const int pointType = point.isSCurve ? 1 : 0;
    int index = -1;
    RuntimeParameter* parameter = mParameter.get();
    // Timeline curves take whole samples: at 48000 samples a second, 1.5 seconds becomes 72000.
    // Other curves take the position as it is, as a float.
    if (parameter && parameter->isTimeline() && soundSystem()) {
        LOG_ZEVO_ERROR(mCurveHandle.points().insert(uint32_t(soundSystem()->secondsToSamples(point.position)),
            point.value, point.curveShape, pointType, &index));
    } else {
        LOG_ZEVO_ERROR(mCurveHandle.points().insert(
            static_cast<float>(point.position), point.value, point.curveShape, pointType, &index));
    }
    // A refused insertion leaves index at -1 and the id unlisted. The bound keeps the iterator
    // within the vector.
    if (index >= 0)
        mPointOrder.insert(mPointOrder.begin() + qBound(0, index, int(mPointOrder.size())), id);
}

void RuntimeAutomationCurve::removeRuntimePoint(const QUuid& id)
{
    const auto found = std::find(mPointOrder.begin(), mPointOrder.end(), id);
    const int index = found == mPointOrder.end() ? -1 : int(found - mPointOrder.begin());
    LOG_ZEVO_ERROR(mCurveHandle.points().remove(index));
    if (index >= 0)
        mPointOrder.erase(found);
}

/*
 * Keeps a runtime mapping filled with the points of a value curve. Both the creation of the
 * mapping and a change of curve end in updateMappingPoints, which stores the curve, re-evaluates
 * the twin and writes the points only while it is valid.
 */
#include "RuntimeAutomationScale.h"

#include "RuntimeAutomatableObjectProperty.h"
#include "RuntimeGuid.h"
#include "ZevoErrors.h"

#include "zevo_runtime_manager.h"

RuntimeAutomationScale::RuntimeAutomationScale(const QUuid& id, QObject* parent)
    : RuntimeObject(id, parent)
{
}

RuntimeAutomationScale::~RuntimeAutomationScale()
{
    const QList<RuntimeLink*> inbound = inboundLinks("scale");
    for (RuntimeLink* link : inbound) {
        if (twinCast<RuntimeAutomatableObjectProperty>(link->owner()))
            link->setTarget(nullptr);
    }
}

bool RuntimeAutomationScale::computeValidity()
{
    return mScale && mScale->isValid() && RuntimeObject::computeValidity();
}

void RuntimeAutomationScale::createRuntime(Zevo::Manager* runtime)
{
    if (runtime)
        LOG_ZEVO_ERROR(runtime->createMapping(QUuid_toZevoGuid(id()), &mMappingHandle));
    updateMappingPoints(mScale);
}

void RuntimeAutomationScale::destroyRuntime()
{
    LOG_ZEVO_ERROR(mMappingHandle.destroy());
}

void RuntimeAutomationScale::updateMappingPoints(const CurveStrategyPointer& curve)
{
    // Stored before the re-evaluation, because computeValidity judges the stored curve.
    mScale = curve;
    updateValidity();
    if (!isValid())
        return;
    // Cleared first, so a repeated call replaces the points instead of adding to them.
    LOG_ZEVO_ERROR(mMappingHandle.points().clear());
    const std::map<float, float> points = mScale ? mScale->points() : std::map<float, float>();
    if (mScale && mScale->direction() > 0) {
        for (auto it = points.begin(); it != points.end(); ++it)
            LOG_ZEVO_ERROR(mMappingHandle.points().insert(it->first, it->second));
    } else {
        // Points at 2 and 5 get the keys -2 and -5, so in key order the point from 5 comes first.
        // A direction of 0 is mirrored too.
        for (auto it = points.begin(); it != points.end(); ++it)
            LOG_ZEVO_ERROR(mMappingHandle.points().insert(-it->first, it->second));
    }
}

#include "zevo_event_queries.h"

#include "zevo_busmodel.h"
#include "zevo_debug.h"
#include "zevo_dsp.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_objectlookup.h"

namespace Zevo {
namespace EventQueries {

namespace {

const uint32_t kPan = ZEVO_DSP_TYPE_PAN;
const uint32_t kObjectPan = 35;

/// The float parameter at `index`, or the assertion `text` and 28.
ZEVO_RESULT floatParameter(BuiltInEffectModel* effect, int index, const char* text, float* value)
{
    EffectParameterValue* parameter = index < effect->parameterCount() ? effect->parameter(index) : nullptr;
    if (!parameter || parameter->type() != ZEVO_DSP_PARAMETER_TYPE_FLOAT) {
        ZEVO_ASSERT_FAILED(text);
        return ZEVO_ERR_INTERNAL;
    }
    *value = static_cast<EffectParameterFloat*>(parameter)->mValue;
    return ZEVO_OK;
}

/// Walks the 3D panners of the master track: pan effects whose "3D Pan Blend" is above 0, and object panners.
class PannerDistances : public EffectVisitor
{
public:
    explicit PannerDistances(bool minimum) : mMinimum(minimum) { }
    ZEVO_RESULT visitBuiltIn(BuiltInEffectModel* e) override
    {
        int index = -1;
        if (e->mDSPType == kPan) {
            float blend = 0.0f;
            ZEVO_CHECK_RESULT(floatParameter(e, 17, "blendParam && blendParam->type() == ZEVO_DSP_PARAMETER_TYPE_FLOAT",
                                             &blend));
            if (!(blend > 0.0f))
                return ZEVO_OK;
            index = mMinimum ? 12 : 13;
        } else if (e->mDSPType == kObjectPan) {
            index = mMinimum ? 2 : 3;
        } else {
            return ZEVO_OK;
        }
        float value = 0.0f;
        ZEVO_CHECK_RESULT(floatParameter(e, index,
                                         mMinimum ? "minDistanceParam && minDistanceParam->type() == "
                                                    "ZEVO_DSP_PARAMETER_TYPE_FLOAT"
                                                  : "maxDistanceParam && maxDistanceParam->type() == "
                                                    "ZEVO_DSP_PARAMETER_TYPE_FLOAT",
                                         &value));
        mFound = true;
        if (mMinimum ? value < mValue : value > mValue)
            mValue = value;
        return ZEVO_OK;
    }
    ZEVO_RESULT visitPlugin(PluginEffectModel*) override { return ZEVO_OK; }
    ZEVO_RESULT visitSend(SendEffectModel*) override { return ZEVO_OK; }
    ZEVO_RESULT visitSideChain(SideChainEffectModel*) override { return ZEVO_OK; }

    bool mMinimum;
    bool mFound = false;
    float mValue = 0.0f;
};

ZEVO_RESULT walkMasterTrack(EventModel* event, ObjectLookup* lookup, PannerDistances* visitor)
{
    BusModel* track = lookup->get<BusModel>(event->masterTrack());
    if (!track) {
        ZEVO_ASSERT_FAILED("masterTrack != 0");
        return ZEVO_ERR_INTERNAL;
    }
    for (const DynamicArray<ZEVO_GUID>* list : { &track->mPreFaderEffects, &track->mPostFaderEffects }) {
        for (int i = 0; i < list->count(); i++) {
            EffectModel* effect = lookup->get<EffectModel>((*list)[i]);
            if (!effect) {
                ZEVO_ASSERT_FAILED("effect != 0");
                return ZEVO_ERR_INTERNAL;
            }
            ZEVO_CHECK_RESULT(effect->accept(visitor));
        }
    }
    return ZEVO_OK;
}

} // namespace

ZEVO_RESULT minimumDistance(EventModel* event, ObjectLookup* lookup, float* distance)
{
    PannerDistances visitor(true);
    visitor.mValue = 3.4028235e38f;
    *distance = 0.0f;
    ZEVO_CHECK_RESULT(walkMasterTrack(event, lookup, &visitor));
    *distance = visitor.mFound ? visitor.mValue : 0.0f;
    return ZEVO_OK;
}

ZEVO_RESULT maximumDistance(EventModel* event, ObjectLookup* lookup, float* distance)
{
    PannerDistances visitor(false);
    *distance = 0.0f;
    ZEVO_CHECK_RESULT(walkMasterTrack(event, lookup, &visitor));
    *distance = visitor.mValue;
    return ZEVO_OK;
}

} // namespace EventQueries
} // namespace Zevo

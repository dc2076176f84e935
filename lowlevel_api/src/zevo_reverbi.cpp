/*
 * Runs the four global reverb slots and blends the 3D reverb zones into one of them.
 * blendReverb3D() weighs each active zone by the listener's distance and by occlusion, fills the
 * rest with the slot's own properties and passes the mix to setReverbPropertiesInternal(), which
 * creates the slot's unit on demand and writes the parameters. The slot's own properties live in
 * mReverbProperties, apart from the blend, so they can return once the last zone is released.
 */
#include "zevo_reverbi.h"

#include "zevo_channelgroupi.h"
#include "zevo_channeli.h"
#include "zevo_debug.h"
#include "zevo_dspi.h"
#include "zevo_geometry_mgr.h"
#include "zevo_memory.h"
#include "zevo_systemi.h"

#include <math.h>
#include <new>
#include <string.h>

namespace Zevo {

namespace {

// The index just past the twelve properties, so setProperties() never overwrites the level that
// init() sets.
const int kDryLevelParameter = 12;

static_assert(sizeof(ZEVO_REVERB_PROPERTIES) == sizeof(float) * ZEVO_REVERB_NUM_PROPERTIES, "12 floats");

// Blending, clamping and parameter writes go by index, which relies on the structure being exactly
// twelve floats, as asserted above.
const float* asArray(const ZEVO_REVERB_PROPERTIES* p) { return (const float*)p; }
float* asArray(ZEVO_REVERB_PROPERTIES* p) { return (float*)p; }

// How a property is averaged: directly, through its logarithm, or through an exponential for
// levels. Equal parts of 100 and 10000 give 1000 under GEOMETRIC; equal parts of 0 and -80 give
// about -3.5 under LEVEL, where LINEAR would give -40.
enum Blend
{
    LINEAR,
    GEOMETRIC,
    LEVEL
};

// Indexed like the properties and kRange. The GEOMETRIC entries, 3, 7 and 9, have lower limits of
// 20, so a clamped value always has a logarithm.
const Blend kBlend[ZEVO_REVERB_NUM_PROPERTIES] = { LINEAR, LINEAR, LINEAR, GEOMETRIC, LINEAR, LINEAR,
                                                   LINEAR, GEOMETRIC, LEVEL, GEOMETRIC, LINEAR, LEVEL };

const float kRange[ZEVO_REVERB_NUM_PROPERTIES][2] = { { 100, 20000 }, { 0, 300 },   { 0, 100 },   { 20, 20000 },
                                                      { 10, 100 },    { 0, 100 },   { 0, 100 },   { 20, 1000 },
                                                      { -36, 12 },    { 20, 20000 }, { 0, 100 }, { -80, 20 } };

float distanceBetween(const ZEVO_VECTOR& a, const ZEVO_VECTOR& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return sqrtf(x * x + y * y + z * z);
}

} // namespace

// Adds one weighted source to a running sum that the caller has zeroed. The sums are in the
// transformed scale of each property and mean nothing until finishReverbBlend() converts them
// back.
void accumulateReverbProperties(float* sum, const ZEVO_REVERB_PROPERTIES* properties, float weight)
{
    if (!sum || !properties)
        return;
    const float* p = asArray(properties);
    for (int i = 0; i < ZEVO_REVERB_NUM_PROPERTIES; i++) {
        switch (kBlend[i]) {
        case LINEAR:
            sum[i] += weight * p[i];
            break;
        case GEOMETRIC:
            sum[i] += p[i] > 0.0f ? weight * logf(p[i]) : 0.0f;
            break;
        case LEVEL:
            sum[i] += weight * expf(0.2f * p[i]);
            break;
        }
    }
}

// Undoes the transforms of accumulateReverbProperties(). The scale is 1 divided by the sum of the
// weights.
void finishReverbBlend(ZEVO_REVERB_PROPERTIES* result, const float* sum, float scale)
{
    if (!result)
        return;
    memset(result, 0, sizeof(*result));
    if (!sum)
        return;
    float* r = asArray(result);
    for (int i = 0; i < ZEVO_REVERB_NUM_PROPERTIES; i++) {
        switch (kBlend[i]) {
        case LINEAR:
            r[i] = scale * sum[i];
            break;
        case GEOMETRIC:
            r[i] = expf(scale * sum[i]);
            break;
        case LEVEL:
            // A sum of 0 has no logarithm and becomes the floor of -80.
            r[i] = sum[i] > 0.0f ? 5.0f * logf(scale * sum[i]) : -80.0f;
            break;
        }
    }
}

void clampReverbProperties(ZEVO_REVERB_PROPERTIES* properties)
{
    float* p = asArray(properties);
    for (int i = 0; i < ZEVO_REVERB_NUM_PROPERTIES; i++) {
        // Negated so that NaN fails the test and becomes the lower limit. For index 8, a value of
        // 15 becomes 12.
        if (!(p[i] >= kRange[i][0]))
            p[i] = kRange[i][0];
        else if (p[i] > kRange[i][1])
            p[i] = kRange[i][1];
    }
}

// ---- Global slots ----

ZEVO_RESULT ReverbInstance::init(int slot, SystemI* system)
{
    if (slot < 0 || slot > 3 || !system)
        return ZEVO_ERR_INVALID_PARAM;
    mSystem = system;
    mSlot = slot;
    // A slot that already has its unit keeps it, so calling this again is harmless.
    if (mDSP)
        return ZEVO_OK;
    DSPI* unit = nullptr;
    ZEVO_RESULT result = system->createDSPByType(ZEVO_DSP_TYPE_SFXREVERB, &unit);
    if (result == ZEVO_ERR_INVALID_PARAM)
        result = ZEVO_ERR_PLUGIN_UNAVAILABLE;
    ZEVO_CHECK_RESULT(result);
    result = unit->setChannelFormat(0, system->mSpeakerModeChannels, system->mSpeakerMode);
    if (result == ZEVO_OK)
        result = unit->setParameterFloat(kDryLevelParameter, -80.0f);
    if (result != ZEVO_OK) {
        unit->release();
        return ZEVO_TRACE(result);
    }
    // Stored only once the unit is fully set up, so a non-null mDSP means a usable unit.
    mDSP = unit;
    return ZEVO_OK;
}

ZEVO_RESULT ReverbInstance::setProperties(const ZEVO_REVERB_PROPERTIES* properties)
{
    if (!mDSP || !properties)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(mDSP->setActive(true, true));
    const float* p = asArray(properties);
    for (int i = 0; i < ZEVO_REVERB_NUM_PROPERTIES; i++)
        ZEVO_CHECK_RESULT(mDSP->setParameterFloat(i, p[i]));
    return ZEVO_OK;
}

ZEVO_RESULT ReverbInstance::release()
{
    if (!mDSP)
        return ZEVO_OK;
    DSPI* unit = mDSP;
    // Cleared first, so that a second release finds nothing to do.
    mDSP = nullptr;
    ZEVO_CHECK_RESULT(unit->disconnectAll(true, true));
    return unit->release();
}

// ---- 3D zones ----

Reverb3D::Reverb3D()
    : mProperties(), mSystem(nullptr), mActive(true), mPosition{ 0.0f, 0.0f, 0.0f }, mMinDistance(0.0f),
      mMaxDistance(0.0f), mFadeSpan(0.0f)
{
    // Lets the walks over the zone list get from a node back to its zone. With both distances at
    // 0, a new zone has weight only for a listener exactly at its position.
    mNode.setData(this);
}

// Full inside the minimum distance, nothing from the maximum on, and a fade between them. If both
// distances are equal, the zone has a hard edge.
void Reverb3D::getPresence(const ZEVO_VECTOR& listenerPosition, float* gain, float* weight) const
{
    const float d = distanceBetween(listenerPosition, mPosition);
    float g, w;
    if (d <= mMinDistance) {
        g = w = 1.0f;
    } else if (d >= mMaxDistance) {
        g = w = 0.0f;
    } else if (!(mFadeSpan > 0.0f)) {
        g = w = 1.0f;
    } else {
        // With distances 10 and 30 and the listener at 20, t is 0.5: the weight is 0.5, while the
        // gain has already dropped to about 0.032.
        const float t = (d - mMinDistance) / mFadeSpan;
        g = powf(10.0f, -3.0f * t);
        w = 1.0f - t;
    }
    if (gain)
        *gain = g;
    if (weight)
        *weight = w;
}

ZEVO_RESULT Reverb3D::set3DAttributes(const ZEVO_VECTOR* position, float minDistance, float maxDistance)
{
    if (!isfinite(minDistance) || !isfinite(maxDistance))
        return ZEVO_ERR_INVALID_FLOAT;
    if (minDistance < 0.0f || maxDistance < minDistance)
        return ZEVO_ERR_INVALID_PARAM;
    if (position) {
        // Checked before anything is stored, so a rejected call leaves the zone as it was. A null
        // position keeps the old one.
        if (!isfinite(position->x) || !isfinite(position->y) || !isfinite(position->z))
            return ZEVO_ERR_INVALID_FLOAT;
        mPosition = *position;
    }
    mMinDistance = minDistance;
    mMaxDistance = maxDistance;
    // getPresence() divides by this, so it must be renewed whenever a distance changes.
    mFadeSpan = maxDistance - minDistance;
    return ZEVO_OK;
}

ZEVO_RESULT Reverb3D::get3DAttributes(ZEVO_VECTOR* position, float* minDistance, float* maxDistance) const
{
    if (position)
        *position = mPosition;
    if (minDistance)
        *minDistance = mMinDistance;
    if (maxDistance)
        *maxDistance = mMaxDistance;
    return ZEVO_OK;
}

ZEVO_RESULT Reverb3D::setProperties(const ZEVO_REVERB_PROPERTIES* properties)
{
    if (!properties)
        return ZEVO_ERR_INVALID_PARAM;
    mProperties = *properties;
    return ZEVO_OK;
}

ZEVO_RESULT Reverb3D::getProperties(ZEVO_REVERB_PROPERTIES* properties) const
{
    if (!properties)
        return ZEVO_ERR_INVALID_PARAM;
    *properties = mProperties;
    return ZEVO_OK;
}

ZEVO_RESULT Reverb3D::setActive(bool active)
{
    // An inactive zone stays in the list. blendReverb3D() skips it, but the list still doesn't
    // count as empty.
    mActive = active;
    return ZEVO_OK;
}

ZEVO_RESULT Reverb3D::getActive(bool* active) const
{
    if (!active)
        return ZEVO_ERR_INVALID_PARAM;
    *active = mActive;
    return ZEVO_OK;
}

ZEVO_RESULT Reverb3D::release(bool free)
{
    // Unlinked first, so that the new blend leaves this zone out and the empty test shows whether
    // it was the last.
    mNode.removeNode();
    ZEVO_RESULT result = ZEVO_OK;
    if (mSystem && !mSystem->mReverb3DHead.isEmpty()) {
        result = mSystem->blendReverb3D();
    } else if (mSystem) {
        // The last zone went: the slot sounds with its own properties again, not the last blend.
        const int slot = mSystem->mAdvancedSettings.reverb3DSlot;
        // Without a unit there is nothing to restore, and the call below would create one.
        if (slot >= 0 && slot <= 3 && mSystem->mReverbGlobal[slot].mDSP) {
            ZEVO_REVERB_PROPERTIES own;
            memcpy(&own, mSystem->mReverbProperties[slot], sizeof(own));
            result = mSystem->setReverbPropertiesInternal(slot, &own, true);
        }
    }
    // The zone is destroyed even if the blend failed; that error is still returned.
    if (free) {
        this->~Reverb3D();
        ZEVO_Memory_Free(this);
    }
    return result;
}

// ---- The engine's side ----

ZEVO_RESULT SystemI::updateReverbConnections(int slot)
{
    for (LinkedListNode* n = mChannelUsedHead.getNext(); n != &mChannelUsedHead; n = n->getNext()) {
        ChannelI* channel = static_cast<ChannelI*>((ChannelControlI*)n->getData());
        // Channels without a real channel have nothing to connect and are passed over.
        if (channel->getRealChannel())
            ZEVO_CHECK_RESULT(channel->updateReverbInstance(slot));
    }
    for (LinkedListNode* n = mChannelGroupHead.getNext(); n != &mChannelGroupHead; n = n->getNext())
        ZEVO_CHECK_RESULT(((ChannelGroupI*)n->getData())->updateReverbInstance(slot));
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::setReverbPropertiesInternal(int slot, const ZEVO_REVERB_PROPERTIES* properties, bool force)
{
    if (slot < 0 || slot > 3)
        return ZEVO_ERR_INVALID_PARAM;
    ReverbInstance& reverb = mReverbGlobal[slot];
    if (!mInitialized || !mOutput) {
        reverb.mSystem = this;
        reverb.mSlot = slot;
        return ZEVO_OK;
    }
    // Forced calls come from the zone code and carry a blend or the slot's own values read back.
    if (!force) {
        // The slot's own (ambient) properties; a blend of 3D zones is applied over them and never stored.
        if (properties)
            memcpy(mReverbProperties[slot], properties, sizeof(mReverbProperties[slot]));
    }
    if (!reverb.mDSP && !properties)
        return ZEVO_OK;
    // Null properties take the unit away, after which channels and groups must update their
    // connections. The stored properties remain.
    if (!properties) {
        ZEVO_CHECK_RESULT(reverb.release());
        return updateReverbConnections(slot);
    }
    if (!reverb.mDSP) {
        ZEVO_CHECK_RESULT(reverb.init(slot, this));
        DSPI* tail = mMasterChannelGroup ? mMasterChannelGroup->mDSPTail : nullptr;
        // The new unit is joined to the master group's tail before channels and groups connect to
        // it, and is made active last. If joining fails, the slot goes back to having no unit.
        ZEVO_RESULT result = tail ? tail->addInput(reverb.mDSP, nullptr, 0, false, nullptr) : ZEVO_ERR_INVALID_HANDLE;
        if (result != ZEVO_OK) {
            reverb.release();
            return ZEVO_TRACE(result);
        }
        ZEVO_CHECK_RESULT(updateReverbConnections(slot));
        ZEVO_CHECK_RESULT(reverb.mDSP->setActive(true, true));
    }
    // While zones exist, an unforced call for their slot only stores the values, and the next
    // blend mixes them in. Writing them here would override the blend until then. Other slots are
    // written at once.
    if (slot != mAdvancedSettings.reverb3DSlot || mReverb3DHead.isEmpty() || force)
        ZEVO_CHECK_RESULT(reverb.setProperties(properties));
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::createReverb3D(Reverb3D** reverb)
{
    if (!reverb)
        return ZEVO_ERR_INVALID_PARAM;
    *reverb = nullptr;
    Reverb3D* made = (Reverb3D*)ZEVO_Memory_Calloc(sizeof(Reverb3D));
    if (!made)
        return ZEVO_ERR_MEMORY;
    new (made) Reverb3D();
    made->mSystem = this;
    // A new zone starts with the properties of slot 0.
    memcpy(&made->mProperties, mReverbProperties[0], sizeof(made->mProperties));
    mReverb3DHead.addBefore(&made->mNode);
    *reverb = made;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::blendReverb3D()
{
    if (mReverb3DHead.isEmpty())
        return ZEVO_OK;
    const int slot = mAdvancedSettings.reverb3DSlot;
    if (slot < 0 || slot > 3)
        return ZEVO_OK;
    // Only the first listener counts for the zones.
    const ZEVO_VECTOR listener = mListener[0].mPosition;
    float sum[ZEVO_REVERB_NUM_PROPERTIES] = {};
    float total = 0.0f;
    for (LinkedListNode* n = mReverb3DHead.getNext(); n != &mReverb3DHead; n = n->getNext()) {
        Reverb3D* zone = (Reverb3D*)n->getData();
        if (!zone->mActive)
            continue;
        float gain = 0.0f, weight = 0.0f;
        zone->getPresence(listener, &gain, &weight);
        // Zones out of range skip the line test, which could not add anything.
        if (gain > 0.0f && mGeometryManager) {
            float reverbOcclusion = 0.0f;
            ZEVO_CHECK_RESULT(mGeometryManager->lineTestAll(&listener, &zone->mPosition, nullptr, &reverbOcclusion));
            gain *= 1.0f - reverbOcclusion;
            // An occlusion of 0.75 leaves a quarter of the weight.
            weight *= 1.0f - reverbOcclusion;
        }
        if (weight >= 0.001f) {
            accumulateReverbProperties(sum, &zone->mProperties, weight);
            total += weight;
        }
    }
    // The slot's own properties fill the weights up to 1: zones of 0.5 and 0.2 leave them 0.3.
    // Zones totalling 1.6 leave them nothing and are scaled by 1 / 1.6 instead.
    if (total < 1.0f) {
        ZEVO_REVERB_PROPERTIES ambient;
        memcpy(&ambient, mReverbProperties[slot], sizeof(ambient));
        clampReverbProperties(&ambient);
        accumulateReverbProperties(sum, &ambient, 1.0f - total);
        total = 1.0f;
    }
    ZEVO_REVERB_PROPERTIES blended;
    finishReverbBlend(&blended, sum, 1.0f / total);
    // Forced, so the blend isn't stored as the slot's own properties; otherwise the next blend
    // would mix in its own result.
    return setReverbPropertiesInternal(slot, &blended, true);
}

void SystemI::releaseReverbs()
{
    while (!mReverb3DHead.isEmpty()) {
        Reverb3D* zone = (Reverb3D*)mReverb3DHead.getNext()->getData();
        // With no system set, release() only unlinks and frees the zone instead of blending again
        // for each one. The unlinking is also what ends this loop.
        zone->mSystem = nullptr;
        zone->release(true);
    }
    for (ReverbInstance& reverb : mReverbGlobal)
        reverb.release();
}

} // namespace Zevo

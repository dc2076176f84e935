/*
 * Places a sound as a 3D object: the input is folded to mono into the object's buffer and handed
 * to the system with a position, spread, gain and speaker matrix, while the unit's own output
 * stays silent. Setters write single words into mCurrent and then raise a change counter. The
 * clock hook notices the new count, copies mCurrent to mApplied and derives spread and attenuation
 * from it. processBlock reads only those applied values, and refreshes the object's placement when
 * the hook has marked it dirty.
 */
#include "zevo_dsp_objectpan.h"

#include "zevo_debug.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dsp_systemunit.h"
#include "zevo_output.h"
#include "zevo_pan.h"
#include "zevo_systemi.h"

#include <float.h>
#include <math.h>
#include <string.h>

namespace Zevo {

namespace {

// Entries per matrix row in processBlock, used both as the row stride and as the number of columns
// cleared.
const int kHop = 8;
// Sizes at this limit can still be squared in a float: spreadFor gets at most 2e18 from it, whose
// square is 4e36.
const float kMaxDistance = 1e18f;
const float kRadToDeg = 180.0f * (1.0f / 3.14159265358979f);
const float kTwoOverPi = 2.0f / 3.14159265358979f;

static_assert(sizeof(ObjectPanValues) % sizeof(int) == 0, "values are copied word by word");

// The instance pointer is cast to the base DSPI first, so that the second cast can adjust it if
// the base does not lie at the start of the unit.
DSPObjectPan* unitOf(ZEVO_DSP_STATE* state) { return (DSPObjectPan*)(DSPI*)state->instance; }

// API threads write single words of the current values while the mixer copies them whole.
void storeInt(int* at, int v) { __atomic_store_n(at, v, __ATOMIC_RELAXED); }
int loadInt(const int* at) { return __atomic_load_n(at, __ATOMIC_RELAXED); }

// Each word is copied whole, but the set may mix old and new values if a setter runs meanwhile.
// That setter's touch() then changes the counter, and the next clockHook copies again.
void copyValues(const ObjectPanValues& from, ObjectPanValues* to)
{
    const int* source = (const int*)&from;
    int* target = (int*)to;
    for (size_t i = 0; i < sizeof(ObjectPanValues) / sizeof(int); i++)
        storeInt(target + i, loadInt(source + i));
}

float clampFloat(float v, float lo, float hi)
{
    if (!(v >= lo)) // NaN too
        return lo;
    return v > hi ? hi : v;
}

int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

float length3(const ZEVO_VECTOR& v) { return sqrtf(v.x * v.x + v.y * v.y + v.z * v.z); }

// Extent of a source of size `size` seen from `distance`: full circle up close, none beyond five sizes.
float spreadFor(float size, float distance)
{
    // The size test also keeps the division below from dividing by zero. For size 2, distance 0
    // gives 360 degrees, distance 1 gives 360 / (4 * 1 / 4 + 1) = 180, distance 2 gives 72, and
    // from 10 on the result is 0.
    if (size <= 0.0f || distance >= 5.0f * size)
        return 0.0f;
    return 360.0f / (4.0f * distance * distance / (size * size) + 1.0f);
}

ZEVO_RESULT opSetFloat(ZEVO_DSP_STATE* state, int index, float value)
{
    DSPObjectPan* unit = unitOf(state);
    ObjectPanValues& c = unit->mCurrent;
    switch (index) {
    // The value is limited before the cast because converting NaN or an out-of-range float to int
    // is undefined. The cast truncates, so 2.9 selects 2.
    case ZEVO_DSP_OBJECTPAN_3D_ROLLOFF: storeInt(&c.mRolloff, (int)clampFloat(value, 0.0f, 4.0f)); break;
    case ZEVO_DSP_OBJECTPAN_3D_MIN_DISTANCE: storeFloat(&c.mMinDistance, clampFloat(value, 0.0f, kMaxDistance)); break;
    case ZEVO_DSP_OBJECTPAN_3D_MAX_DISTANCE: storeFloat(&c.mMaxDistance, clampFloat(value, 0.0f, kMaxDistance)); break;
    case ZEVO_DSP_OBJECTPAN_3D_EXTENT_MODE: storeInt(&c.mExtentMode, (int)clampFloat(value, 0.0f, 2.0f)); break;
    case ZEVO_DSP_OBJECTPAN_3D_SOUND_SIZE: storeFloat(&c.mSoundSize, clampFloat(value, 0.0f, kMaxDistance)); break;
    case ZEVO_DSP_OBJECTPAN_3D_MIN_EXTENT: storeFloat(&c.mMinExtent, clampFloat(value, 0.0f, 360.0f)); break;
    case ZEVO_DSP_OBJECTPAN_OUTPUT_GAIN: storeFloat(&c.mOutputGain, value); break;
    default: return ZEVO_ERR_INVALID_PARAM;
    }
    // Raised only after the store, so that a clockHook seeing the new count also sees the new
    // value. A rejected index returns above without causing an update.
    unit->touch();
    return ZEVO_OK;
}

ZEVO_RESULT opSetInt(ZEVO_DSP_STATE* state, int index, int value)
{
    DSPObjectPan* unit = unitOf(state);
    if (index == ZEVO_DSP_OBJECTPAN_3D_ROLLOFF)
        storeInt(&unit->mCurrent.mRolloff, clampInt(value, 0, 4));
    else if (index == ZEVO_DSP_OBJECTPAN_3D_EXTENT_MODE)
        storeInt(&unit->mCurrent.mExtentMode, clampInt(value, 0, 2));
    else
        return ZEVO_ERR_INVALID_PARAM;
    unit->touch();
    return ZEVO_OK;
}

ZEVO_RESULT opGetFloat(ZEVO_DSP_STATE* state, int index, float* value, char* text)
{
    // Getters read mCurrent, so a value just set is returned even before the clock hook has
    // applied it.
    const ObjectPanValues& c = unitOf(state)->mCurrent;
    float v = 0.0f;
    switch (index) {
    case ZEVO_DSP_OBJECTPAN_3D_ROLLOFF: v = (float)loadInt(&c.mRolloff); break;
    case ZEVO_DSP_OBJECTPAN_3D_EXTENT_MODE: v = (float)loadInt(&c.mExtentMode); break;
    case ZEVO_DSP_OBJECTPAN_3D_MIN_DISTANCE: v = loadFloat(&c.mMinDistance); break;
    case ZEVO_DSP_OBJECTPAN_3D_MAX_DISTANCE: v = loadFloat(&c.mMaxDistance); break;
    case ZEVO_DSP_OBJECTPAN_3D_SOUND_SIZE: v = loadFloat(&c.mSoundSize); break;
    case ZEVO_DSP_OBJECTPAN_3D_MIN_EXTENT: v = loadFloat(&c.mMinExtent); break;
    case ZEVO_DSP_OBJECTPAN_OUTPUT_GAIN: v = loadFloat(&c.mOutputGain); break;
    default: return ZEVO_ERR_INVALID_PARAM;
    }
    if (value)
        *value = v;
    if (text)
        text[0] = 0;
    return ZEVO_OK;
}

ZEVO_RESULT opGetInt(ZEVO_DSP_STATE* state, int index, int* value, char* text)
{
    const ObjectPanValues& c = unitOf(state)->mCurrent;
    int v = 0;
    if (index == ZEVO_DSP_OBJECTPAN_3D_ROLLOFF)
        v = loadInt(&c.mRolloff);
    else if (index == ZEVO_DSP_OBJECTPAN_3D_EXTENT_MODE)
        v = loadInt(&c.mExtentMode);
    else
        return ZEVO_ERR_INVALID_PARAM;
    if (value)
        *value = v;
    if (text)
        text[0] = 0;
    return ZEVO_OK;
}

ZEVO_RESULT opSetData(ZEVO_DSP_STATE* state, int index, void* data, unsigned int length)
{
    DSPObjectPan* unit = unitOf(state);
    // The overall gain is worked out by opGetData; writing it is accepted and has no effect.
    if (index == ZEVO_DSP_OBJECTPAN_OVERALL_GAIN)
        return ZEVO_OK;
    if (index != ZEVO_DSP_OBJECTPAN_3D_POSITION)
        return ZEVO_ERR_INVALID_PARAM;
    // The size has to match exactly before the cast, since setPosition reads the listener count
    // and the per-listener entries straight from this memory.
    if (length != sizeof(ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI) || !data) {
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "DSPObjectPan::setParameterDataInternal",
                 "Trying to set ZEVO_DSP_OBJECTPAN_3D_POSITION with an invalid size = %d. Must be set to "
                 "sizeof(ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI).\n",
                 (int)length);
        return ZEVO_ERR_INVALID_PARAM;
    }
    return unit->setPosition((const ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI*)data);
}

ZEVO_RESULT opGetData(ZEVO_DSP_STATE* state, int index, void** data, unsigned int* length, char* text)
{
    DSPObjectPan* unit = unitOf(state);
    if (index != ZEVO_DSP_OBJECTPAN_OVERALL_GAIN)
        return ZEVO_ERR_INVALID_PARAM;
    // Computed on request from the applied values, so it follows the last clock update and not a
    // setter still waiting. The caller receives a pointer into the unit, which the next call
    // overwrites; element 0 keeps the 0 from opCreate.
    storeFloat(&unit->mOverallGain[1], loadFloat(&unit->mApplied.mOutputGain) * loadFloat(&unit->mAttenuation));
    if (data)
        *data = unit->mOverallGain;
    if (length)
        *length = sizeof(unit->mOverallGain);
    if (text)
        text[0] = 0;
    return ZEVO_OK;
}

ZEVO_RESULT opCreate(ZEVO_DSP_STATE* state)
{
    DSPObjectPan* unit = unitOf(state);
    SystemI* system = unit->mSystem;
    // All fields get a value before the first step that can fail, so releaseHook finds a null
    // mObject and frees nothing if creation stops early.
    unit->mOverallGain[0] = 0.0f;
    unit->mOverallGain[1] = 1.0f;
    unit->mObject = nullptr;
    unit->mAttenuation = 1.0f;
    unit->mSpread = 0.0f;
    unit->mSpeakerChannels = 0;
    unit->mLayout = nullptr;
    unit->mChangeCounter = unit->mAppliedCounter = 0;
    unit->mMatrixDirty = 0;
    // Both sets start at zero, so the first clockHook finds the default min distance of 1
    // different from the applied 0 and works out spread and attenuation.
    memset(&unit->mApplied, 0, sizeof(unit->mApplied));
    memset(&unit->mCurrent, 0, sizeof(unit->mCurrent));
    if (!system)
        return ZEVO_ERR_NOT_STARTED;
    ZEVO_CHECK_RESULT(system->getChannelLayout(system->mSpeakerMode, &unit->mLayout));
    unit->setFlags(0x20);
    ZEVO_CHECK_RESULT(unit->setParameterInt(ZEVO_DSP_OBJECTPAN_3D_ROLLOFF, 0));
    ZEVO_CHECK_RESULT(unit->setParameterFloat(ZEVO_DSP_OBJECTPAN_3D_MIN_DISTANCE, 1.0f));
    ZEVO_CHECK_RESULT(unit->setParameterFloat(ZEVO_DSP_OBJECTPAN_3D_MAX_DISTANCE, 20.0f));
    ZEVO_CHECK_RESULT(unit->setParameterInt(ZEVO_DSP_OBJECTPAN_3D_EXTENT_MODE, 0));
    ZEVO_CHECK_RESULT(unit->setParameterFloat(ZEVO_DSP_OBJECTPAN_3D_SOUND_SIZE, 0.0f));
    ZEVO_CHECK_RESULT(unit->setParameterFloat(ZEVO_DSP_OBJECTPAN_3D_MIN_EXTENT, 0.0f));
    ZEVO_CHECK_RESULT(unit->setParameterFloat(ZEVO_DSP_OBJECTPAN_OUTPUT_GAIN, 1.0f));
    // Allocated last, so that a failure in an earlier step leaves no object to give back.
    // releaseHook frees it.
    ZEVO_CHECK_RESULT(system->allocObject3D(&unit->mObject));
    return ZEVO_OK;
}

ZEVO_RESULT opProcess(ZEVO_DSP_STATE* state, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in,
                      ZEVO_DSP_BUFFER_ARRAY* /*out*/, int inputsIdle, ZEVO_DSP_PROCESS_OPERATION op)
{
    // The query only reports whether there is anything to do; no object is touched until the
    // processing call.
    if (op == ZEVO_DSP_PROCESS_QUERY)
        return inputsIdle ? ZEVO_ERR_DSP_SILENCE : ZEVO_OK;
    return unitOf(state)->processBlock(length, in);
}

ZEVO_RESULT opHook(ZEVO_DSP_STATE* state, unsigned int event, void*, void*)
{
    if (event == DSP_HOOK_CLOCK)
        return unitOf(state)->clockHook();
    if (event == DSP_HOOK_PENDING_RELEASE)
        unitOf(state)->releaseHook();
    return ZEVO_OK;
}

ZEVO_DSP_PARAMETER_DESC sParameters[ZEVO_DSP_OBJECTPAN_NUM_PARAMETERS];
ZEVO_DSP_PARAMETER_DESC* sParameterList[ZEVO_DSP_OBJECTPAN_NUM_PARAMETERS];
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;

void describe(int index, int type, const char* name)
{
    ZEVO_DSP_PARAMETER_DESC& d = sParameters[index];
    // Clearing the record also ends the name: strncpy copies at most one byte less than the array
    // holds, and the last byte stays zero. The description keeps the passed pointer itself, so the
    // name has to outlive the record, as a literal does.
    memset(&d, 0, sizeof(d));
    d.type = (ZEVO_DSP_PARAMETER_TYPE)type;
    strncpy(d.name, name, sizeof(d.name) - 1);
    d.description = name;
    // The pointer list is filled here as well, so an index that is not described leaves a null
    // entry in it.
    sParameterList[index] = &d;
}

void describeFloat(int index, const char* name, float lo, float hi, float def)
{
    // Has to come first, because describe clears the whole record and would wipe the range set
    // below.
    describe(index, ZEVO_DSP_PARAMETER_TYPE_FLOAT, name);
    sParameters[index].floatdesc.min = lo;
    sParameters[index].floatdesc.max = hi;
    sParameters[index].floatdesc.defaultval = def;
    sParameters[index].floatdesc.mappingtype = 1;
}

void describeInt(int index, const char* name, int lo, int hi, int def)
{
    describe(index, ZEVO_DSP_PARAMETER_TYPE_INT, name);
    sParameters[index].intdesc.min = lo;
    sParameters[index].intdesc.max = hi;
    sParameters[index].intdesc.defaultval = def;
}

void describeData(int index, const char* name, int dataType)
{
    describe(index, ZEVO_DSP_PARAMETER_TYPE_DATA, name);
    sParameters[index].datadesc.datatype = dataType;
}

const DSPClassDescription* buildDescription()
{
    describeData(ZEVO_DSP_OBJECTPAN_3D_POSITION, "3D Position", ZEVO_DSP_DATA_3DATTRIBUTES_MULTI);
    strcpy(sParameters[ZEVO_DSP_OBJECTPAN_3D_POSITION].label, "Deg.");
    // opCreate applies the same defaults with its own literals, and the setters repeat the 0 to 4
    // and 0 to 2 limits, so a change here has to be made there too.
    describeInt(ZEVO_DSP_OBJECTPAN_3D_ROLLOFF, "3D Rolloff", 0, 4, 0);
    describeFloat(ZEVO_DSP_OBJECTPAN_3D_MIN_DISTANCE, "3D Min Distance", 0.0f, kMaxDistance, 1.0f);
    describeFloat(ZEVO_DSP_OBJECTPAN_3D_MAX_DISTANCE, "3D Max Distance", 0.0f, kMaxDistance, 20.0f);
    describeInt(ZEVO_DSP_OBJECTPAN_3D_EXTENT_MODE, "3D Extent Mode", 0, 2, 0);
    describeFloat(ZEVO_DSP_OBJECTPAN_3D_SOUND_SIZE, "3D Sound Size", 0.0f, kMaxDistance, 0.0f);
    describeFloat(ZEVO_DSP_OBJECTPAN_3D_MIN_EXTENT, "3D Min Extent", 0.0f, 360.0f, 0.0f);
    describeData(ZEVO_DSP_OBJECTPAN_OVERALL_GAIN, "Overall Gain", ZEVO_DSP_DATA_OVERALLGAIN);
    describeFloat(ZEVO_DSP_OBJECTPAN_OUTPUT_GAIN, "Output Gain", 0.0f, 20.0f, 1.0f);
    describeSystemUnit(&sDescription, &sClass, "Zevo 3D Object Pan", 0x20000, sParameterList,
                       ZEVO_DSP_OBJECTPAN_NUM_PARAMETERS, (int)sizeof(DSPObjectPan), ZEVO_DSP_TYPE_OBJECTPAN,
                       DSP_HOOK_CLOCK | DSP_HOOK_PENDING_RELEASE, opHook);
    sDescription.create = opCreate;
    sDescription.process = opProcess;
    sDescription.setparameterfloat = opSetFloat;
    sDescription.setparameterint = opSetInt;
    sDescription.setparameterdata = opSetData;
    sDescription.getparameterfloat = opGetFloat;
    sDescription.getparameterint = opGetInt;
    sDescription.getparameterdata = opGetData;
    return &sClass;
}

// Runs during static initialisation. Code that calls getClassDescription from another file's
// static initialiser could still get null.
const DSPClassDescription* sBuilt = buildDescription();

} // namespace

const DSPClassDescription* DSPObjectPan::getClassDescription() { return sBuilt; }

// The release order pairs with the acquire load in clockHook. A change to mCurrent without a
// following touch() would stay unapplied until some other setter runs.
void DSPObjectPan::touch() { __atomic_add_fetch(&mChangeCounter, 1, __ATOMIC_RELEASE); }

// Reduces the listeners to one position and one forward direction. With several, both are averages
// weighted by closeness; the distance to the nearest listener is kept apart, since attenuation
// uses it while spread uses the length of the averaged position.
ZEVO_RESULT DSPObjectPan::setPosition(const ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI* record)
{
    const int count = record->numlisteners;
    // This bound protects both the array d and the reads of relative[].
    if (count < 1 || count > ZEVO_MAX_LISTENERS)
        return ZEVO_ERR_INVALID_PARAM;
    ZEVO_VECTOR position = record->relative[0].position;
    ZEVO_VECTOR forward = record->relative[0].forward;
    float nearest = length3(position);
    float distance = nearest;
    if (count > 1) {
        float d[ZEVO_MAX_LISTENERS];
        nearest = FLT_MAX;
        for (int i = 0; i < count; i++) {
            d[i] = length3(record->relative[i].position);
            if (d[i] < nearest)
                nearest = d[i];
        }
        const float maxDistance = loadFloat(&mCurrent.mMaxDistance);
        // Weights fall from 1 at the nearest listener to 0 at the cut-off. With a max distance of
        // 20 and listeners at 5 and 15, the cut-off is 15, raised to 20; the weights are 1 and (1
        // - 10 / 15)^2 = 1/9, so the nearer one supplies nine tenths of the average.
        float cutoff = nearest + maxDistance * 0.5f;
        if (cutoff < maxDistance)
            cutoff = maxDistance;
        float total = 0.0f;
        ZEVO_VECTOR p = { 0.0f, 0.0f, 0.0f }, f = { 0.0f, 0.0f, 0.0f };
        for (int i = 0; i < count; i++) {
            float w = 0.0f;
            // Passing this test implies that the cut-off lies beyond the nearest distance, so the
            // division below has a positive divisor.
            if (d[i] < cutoff) {
                const float t = 1.0f - (d[i] - nearest) / (cutoff - nearest);
                w = t * t;
            }
            if (!(w >= 0.0f && w <= 1.0f))
                ZEVO_ASSERT_FAILED("listenerWeight[i] >= 0.0f && listenerWeight[i] <= 1.0f");
            const ZEVO_3D_VECTORS& r = record->relative[i];
            p.x += w * r.position.x;
            p.y += w * r.position.y;
            p.z += w * r.position.z;
            f.x += w * r.forward.x;
            f.y += w * r.forward.y;
            f.z += w * r.forward.z;
            total += w;
        }
        if (total > 0.0f) {
            // Opposite listeners can cancel out: relative positions of 10 and -10 on x average to
            // 0, giving distance 0 while nearest stays 10. Opposing forward vectors may likewise
            // sum to zero, which is kept as zero because it has no direction to normalise.
            position = { p.x / total, p.y / total, p.z / total };
            const float fl = length3(f);
            forward = fl > 0.0f ? ZEVO_VECTOR{ f.x / fl, f.y / fl, f.z / fl } : ZEVO_VECTOR{ 0.0f, 0.0f, 0.0f };
        } else {
            // No listener inside the cut-off (a max distance of 0): the nearest one alone places the sound.
            for (int i = 0; i < count; i++) {
                if (d[i] == nearest) {
                    position = record->relative[i].position;
                    forward = record->relative[i].forward;
                    break;
                }
            }
        }
        distance = length3(position);
    }
    storeFloat(&mCurrent.mNearestDistance, nearest);
    storeFloat(&mCurrent.mDistance, distance);
    // A source straight above, below or at the listener has no azimuth, so the last one is kept
    // and the panning does not jump. Otherwise 0 degrees is +z, 90 is +x and 180 is -z.
    if (position.x != 0.0f || position.z != 0.0f)
        storeFloat(&mCurrent.mAzimuth, atan2f(position.x, position.z) * kRadToDeg);
    if (forward.x != 0.0f || forward.z != 0.0f)
        storeFloat(&mCurrent.mForwardAzimuth, atan2f(forward.x, forward.z) * kRadToDeg);
    storeFloat(&mCurrent.mX, position.x);
    storeFloat(&mCurrent.mY, position.y);
    storeFloat(&mCurrent.mZ, position.z);
    touch();
    return ZEVO_OK;
}

// Takes over pending changes and derives what processBlock needs, recalculating only the parts
// whose inputs differ from the applied ones.
ZEVO_RESULT DSPObjectPan::clockHook()
{
    const int counter = __atomic_load_n(&mChangeCounter, __ATOMIC_ACQUIRE);
    if (counter == mAppliedCounter)
        return ZEVO_OK;
    // The count noted is the one loaded before the copy. A setter running during the copy raises
    // it further, so the next call takes its values.
    mAppliedCounter = counter;
    ObjectPanValues next;
    copyValues(mCurrent, &next);
    const ObjectPanValues& a = mApplied;
    // These values feed the spread. Several feed the attenuation as well, so a change of shape
    // also counts as a change of level, while rolloff and max distance affect the level alone.
    const bool shape = next.mNearestDistance != a.mNearestDistance || next.mDistance != a.mDistance
                       || next.mMinDistance != a.mMinDistance || next.mExtentMode != a.mExtentMode
                       || next.mSoundSize != a.mSoundSize || next.mMinExtent != a.mMinExtent;
    const bool level = shape || next.mRolloff != a.mRolloff || next.mMaxDistance != a.mMaxDistance;
    if (!level && next.mAzimuth == a.mAzimuth && next.mForwardAzimuth == a.mForwardAzimuth
        && next.mOutputGain == a.mOutputGain) {
        // Only the position moved: the object keeps its matrix and its values until something else changes.
        return ZEVO_OK;
    }
    copyValues(next, &mApplied);
    mSpeakerChannels = mSystem->mSpeakerModeChannels;
    if (shape) {
        switch (next.mExtentMode) {
        // Twice the min distance serves as the source size. The default of 1 gives size 2: 180
        // degrees at distance 1 and no spread from 10 on.
        case 0: mSpread = spreadFor(2.0f * next.mMinDistance, next.mDistance); break;
        case 1: {
            const float spread = spreadFor(next.mSoundSize, next.mDistance);
            // The min extent is a lower bound in this mode only, so it also holds for a sound size
            // of 0 or a distant source.
            mSpread = spread < next.mMinExtent ? next.mMinExtent : spread;
            break;
        }
        default: mSpread = 0.0f; break;
        }
    }
    if (level) {
        float gain = 1.0f;
        // The nearest listener sets the level, so an averaged position that has collapsed toward
        // zero does not make a distant sound loud.
        calculateDistanceAttenuation(next.mRolloff, next.mNearestDistance, next.mMinDistance, next.mMaxDistance, &gain,
                                     mSystem->mRolloffScale);
        storeFloat(&mAttenuation, gain);
    }
    // Set after spread and attenuation are ready; processBlock clears it once it has used them.
    mMatrixDirty = 1;
    return ZEVO_OK;
}

void DSPObjectPan::releaseHook()
{
    if (mObject && mSystem)
        mSystem->freeObject3D(mObject);
    // Cleared so that a second call frees nothing, and so that processBlock rejects the unit from
    // here on.
    mObject = nullptr;
}

// Sends one block through the object. The samples are passed on each time, the placement only when
// clockHook has flagged a change.
ZEVO_RESULT DSPObjectPan::processBlock(unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in)
{
    SystemI* system = mSystem;
    ZEVO_OUTPUT_OBJECT3DINFO* object = mObject;
    if (!system || !object || !in || !in->buffers || !in->buffernumchannels)
        return ZEVO_ERR_INVALID_PARAM;
    // Frames beyond the object's buffer are dropped instead of written past its end.
    if (length > object->bufferlength)
        length = object->bufferlength;
    DSPConnectionI downmix;
    // A temporary connection does the fold to one channel. It takes the output gain, which is why
    // object->gain below carries the attenuation alone.
    downmix.init(system, mApplied.mOutputGain);
    ZEVO_CHECK_RESULT(downmix.mix(object->buffer, in->buffers[0], false, 1, in->buffernumchannels[0], 0, length, true));

    float matrix[ZEVO_MAX_CHANNEL_WIDTH * kHop];
    // Stays null unless the matrix is filled below, so the uninitialised array is not passed on.
    const float* rebuilt = nullptr;
    if (mMatrixDirty) {
        // A channel count outside 1 to ZEVO_MAX_CHANNEL_WIDTH falls back to 8 rows, so that a bad
        // count cannot drive the clear past the array.
        const int rows = mSpeakerChannels > 0 && mSpeakerChannels <= ZEVO_MAX_CHANNEL_WIDTH ? mSpeakerChannels : 8;
        clearMatrix(kHop, rows, kHop, matrix);
        if (mLayout)
            mLayout->addMonoToSurround(mApplied.mAzimuth, mSpread, 0.0f, 1.0f, kHop, matrix);
        rebuilt = matrix;
        const float attenuation = mAttenuation;
        object->position = { mApplied.mX, mApplied.mY, mApplied.mZ };
        object->spread = mSpread;
        // Attenuation above 1 is cut here, so the object is not amplified by distance.
        object->gain = attenuation < 1.0f ? attenuation : 1.0f;
        if (mApplied.mY <= 0.0f) {
            // At or below the listener's height the result runs from 0.5 at full level to 1.0 at
            // attenuation 0.
            object->priority = (2.0f - attenuation) * 0.5f;
        } else {
            const float elevation = atan2f(mApplied.mY, sqrtf(mApplied.mX * mApplied.mX + mApplied.mZ * mApplied.mZ));
            // Elevation is scaled so that straight up counts as 1. At full level an overhead sound
            // gets 0 and one near the horizon about 0.5; at attenuation 0 the height no longer
            // matters and the result is 0.5.
            object->priority = (1.0f - attenuation * elevation * kTwoOverPi) * 0.5f;
        }
        mMatrixDirty = 0;
    }
    ZEVO_CHECK_RESULT(system->updateObject3D(object, rebuilt));
    // The signal leaves through the object's buffer and the output buffers are not written, so the
    // unit reports silence even on success.
    return ZEVO_ERR_DSP_SILENCE;
}

} // namespace Zevo

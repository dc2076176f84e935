/*
 * Pans its input to the output speakers through one connection of its own, whose mix matrix is
 * built from the pan parameters. Setters change the API copy mParamApi and put the unit on a list
 * for its engine. updateChanged empties that list and sends each unit's whole parameter set
 * through the DSP queue, or applies it directly for a mixer-owned unit. recompute then copies the
 * set to mParam, renews the values derived from it and has buildMatrix fill the matrix that
 * panProcess mixes with. Input format changes and resets wait for the clock hook or a zero-length
 * query.
 */
#include "zevo_dsp_pan.h"

#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dsp_queue.h"
#include "zevo_pan.h"
#include "zevo_systemi.h"

#include <math.h>
#include <new>
#include <string.h>

namespace Zevo {

namespace {

// Two signals at this gain carry the power of one at full gain, since 0.7071 squared is 0.5.
const float kSqrtHalf = 0.70710677f;
// Row length of the mix matrices: the gain from input c to output r is at m[r * kHop + c], so a
// row has room for eight input channels.
const int kHop = 8;

// API-side lists of pan units with changed parameters, one per engine slot (guarded by the API lock).
LinkedListNode sChanged[ZEVO_MAX_SYSTEMS];

// Holds the parameters by value, so setters may go on changing mParamApi while the command waits
// in the queue.
struct PanCommand : DSPQueueCommand
{
    DSPPanParams mParams;
};

// Copies a name into a fixed field, cut to fit with its terminator.
template <size_t N> void copyName(char (&field)[N], const char* text)
{
    size_t i = 0;
    // Stops one short of N to keep room for the terminator: in a field of 16, "Surr. Stereo
    // Separation" becomes "Surr. Stereo Se".
    for (; i + 1 < N && text[i]; i++)
        field[i] = text[i];
    field[i] = 0;
}

// The instance is read as a DSPI pointer before the downcast, so the compiler can adjust the
// address if the base does not sit at the start of DSPPan.
DSPPan* panOf(ZEVO_DSP_STATE* state) { return (DSPPan*)(DSPI*)state->instance; }

// Name and label are copied, but the description is kept as a pointer, so it has to outlive the
// record; the table below passes string literals.
ZEVO_DSP_PARAMETER_DESC makeFloat(const char* name, const char* label, const char* description, float lo, float hi,
                                  float def)
{
    ZEVO_DSP_PARAMETER_DESC d;
    memset(&d, 0, sizeof(d));
    d.type = ZEVO_DSP_PARAMETER_TYPE_FLOAT;
    copyName(d.name, name);
    copyName(d.label, label);
    d.description = description;
    d.floatdesc.min = lo;
    d.floatdesc.max = hi;
    d.floatdesc.defaultval = def;
    d.floatdesc.mappingtype = 1;
    return d;
}

ZEVO_DSP_PARAMETER_DESC makeInt(const char* name, const char* description, int lo, int hi, int def)
{
    ZEVO_DSP_PARAMETER_DESC d;
    // Clearing the record leaves the label empty and valuenames null, so the integer parameters
    // made here carry no names for their values.
    memset(&d, 0, sizeof(d));
    d.type = ZEVO_DSP_PARAMETER_TYPE_INT;
    copyName(d.name, name);
    d.description = description;
    d.intdesc.min = lo;
    d.intdesc.max = hi;
    d.intdesc.defaultval = def;
    return d;
}

ZEVO_DSP_PARAMETER_DESC makeData(const char* name, const char* label, const char* description, int type)
{
    ZEVO_DSP_PARAMETER_DESC d;
    memset(&d, 0, sizeof(d));
    d.type = ZEVO_DSP_PARAMETER_TYPE_DATA;
    copyName(d.name, name);
    copyName(d.label, label);
    d.description = description;
    d.datadesc.datatype = type;
    return d;
}

// Parameter names longer than the 15 characters of a description are cut there.
ZEVO_DSP_PARAMETER_DESC sParams[ZEVO_DSP_PAN_NUM_PARAMETERS] = {
    makeInt("Panning Mode", "Output speaker mode", 0, 2, 2),
    makeFloat("Stereo Position", "", "Stereo pan position", -100, 100, 0),
    makeFloat("Surr. Direction", "Deg.", "Surround pan direction", -180, 180, 0),
    makeFloat("Surr. Extent", "Deg.", "Surround pan extent", 0, 360, 360),
    makeFloat("Surr. Rotation", "Deg.", "Surround pan rotation", -180, 180, 0),
    makeFloat("Surr. LFE Level", "dB", "Surround pan LFE level", -80, 20, 0),
    makeInt("Stereo-Surround Mode", "Stereo-To-Surround Mode", 0, 1, 1),
    makeFloat("Surr. Stereo Separation", "Deg.", "Stereo-To-Surround Stereo Separation", -180, 180, 60),
    makeFloat("Surr. Stereo Axis", "Deg.", "Stereo-To-Surround Stereo Axis", -180, 180, 0),
    makeInt("Surr. Speakers Enabled", "Surround Speakers Enabled", 0, 4095, 4095),
    makeData("3D Position", "Deg.", "3D Position", ZEVO_DSP_DATA_3DATTRIBUTES_MULTI),
    makeInt("3D Rolloff", "3D Rolloff", 0, 4, 0),
    makeFloat("3D Min Distance", "", "3D Min Distance", 0, 1e18f, 1),
    makeFloat("3D Max Distance", "", "3D Max Distance", 0, 1e18f, 20),
    makeInt("3D Extent Mode", "3D Extent Mode", 0, 2, 0),
    makeFloat("3D Sound Size", "", "3D Sound Size", 0, 1e18f, 0),
    makeFloat("3D Min Extent", "", "3D Min Extent", 0, 360, 0),
    makeFloat("3D Pan Blend", "", "3D Pan Blend", 0, 1, 0),
    makeInt("LFE Upmix Enabled", "LFE Upmix Enabled", 0, 1, 0),
    makeData("Overall Gain", "", "Overall Gain", ZEVO_DSP_DATA_OVERALLGAIN),
    makeInt("Output Speaker Mode", "Target speaker mode for surround panning", 0, 7, 0),
};

// Filled by makeDescription, because the description takes a table of pointers and not the records
// themselves.
ZEVO_DSP_PARAMETER_DESC* sParamList[ZEVO_DSP_PAN_NUM_PARAMETERS];

// Maps an index to its field in whichever copy is passed. Each float record of sParams needs a
// case here; without one the null result makes setter and getter answer ZEVO_ERR_INVALID_PARAM.
float* floatField(DSPPanParams& p, int index)
{
    switch (index) {
    case ZEVO_DSP_PAN_2D_STEREO_POSITION: return &p.mStereoPosition;
    case ZEVO_DSP_PAN_2D_DIRECTION: return &p.mDirection;
    case ZEVO_DSP_PAN_2D_EXTENT: return &p.mExtent;
    case ZEVO_DSP_PAN_2D_ROTATION: return &p.mRotation;
    case ZEVO_DSP_PAN_2D_LFE_LEVEL: return &p.mLfeLevel;
    case ZEVO_DSP_PAN_2D_STEREO_SEPARATION: return &p.mStereoSeparation;
    case ZEVO_DSP_PAN_2D_STEREO_AXIS: return &p.mStereoAxis;
    case ZEVO_DSP_PAN_3D_MIN_DISTANCE: return &p.mMinDistance;
    case ZEVO_DSP_PAN_3D_MAX_DISTANCE: return &p.mMaxDistance;
    case ZEVO_DSP_PAN_3D_SOUND_SIZE: return &p.mSoundSize;
    case ZEVO_DSP_PAN_3D_MIN_EXTENT: return &p.mMinExtent;
    case ZEVO_DSP_PAN_3D_PAN_BLEND: return &p.mPanBlend;
    default: return nullptr;
    }
}

// The counterpart for integer records. A float index gives null here, so a parameter cannot be set
// through the setter of the wrong type.
int* intField(DSPPanParams& p, int index)
{
    switch (index) {
    case ZEVO_DSP_PAN_MODE: return &p.mMode;
    case ZEVO_DSP_PAN_2D_STEREO_MODE: return &p.mStereoMode;
    case ZEVO_DSP_PAN_ENABLED_SPEAKERS: return &p.mSpeakersEnabled;
    case ZEVO_DSP_PAN_3D_ROLLOFF: return &p.mRolloff;
    case ZEVO_DSP_PAN_3D_EXTENT_MODE: return &p.mExtentMode;
    case ZEVO_DSP_PAN_LFE_UPMIX_ENABLED: return &p.mLfeUpmix;
    case ZEVO_DSP_PAN_SURROUND_SPEAKER_MODE: return &p.mOutputSpeakerMode;
    default: return nullptr;
    }
}

ZEVO_RESULT panSetFloat(ZEVO_DSP_STATE* state, int index, float value)
{
    DSPPan* pan = panOf(state);
    float* field = floatField(pan->mParamApi, index);
    if (!field)
        return ZEVO_ERR_INVALID_PARAM;
    // Setting the value already held does not mark the unit, so it costs no command and no new
    // matrix.
    if (*field != value) {
        *field = value;
        pan->markChanged();
    }
    return ZEVO_OK;
}

ZEVO_RESULT panSetInt(ZEVO_DSP_STATE* state, int index, int value)
{
    DSPPan* pan = panOf(state);
    int* field = intField(pan->mParamApi, index);
    if (!field)
        return ZEVO_ERR_INVALID_PARAM;
    // Reduced to 0 or 1 before the comparison, so that 5 after 1 counts as no change.
    if (index == ZEVO_DSP_PAN_LFE_UPMIX_ENABLED)
        value = value ? 1 : 0;
    if (*field != value) {
        *field = value;
        pan->markChanged();
    }
    return ZEVO_OK;
}

ZEVO_RESULT panGetFloat(ZEVO_DSP_STATE* state, int index, float* value, char* text)
{
    // Reads the API copy, so a value just set is returned even while the mixer still works with
    // the older one.
    float* field = floatField(panOf(state)->mParamApi, index);
    if (!field)
        return ZEVO_ERR_INVALID_PARAM;
    if (value)
        *value = *field;
    if (text)
        text[0] = 0;
    return ZEVO_OK;
}

ZEVO_RESULT panGetInt(ZEVO_DSP_STATE* state, int index, int* value, char* text)
{
    int* field = intField(panOf(state)->mParamApi, index);
    if (!field)
        return ZEVO_ERR_INVALID_PARAM;
    if (value)
        *value = *field;
    if (text)
        text[0] = 0;
    return ZEVO_OK;
}

// Angle in the horizontal plane in degrees, 0 along +z and 90 along +x; height plays no part. The
// zero test also covers negative zeros, for which atan2f could give 180 degrees.
float angleOf(float x, float z) { return x == 0.0f && z == 0.0f ? 0.0f : atan2f(x, z) * 180.0f / 3.14159265358979f; }

ZEVO_RESULT panSetData(ZEVO_DSP_STATE* state, int index, void* data, unsigned int length)
{
    DSPPan* pan = panOf(state);
    // The overall gain is computed in panGetData, so a value sent for it is accepted and dropped.
    if (index == ZEVO_DSP_PAN_OVERALL_GAIN)
        return ZEVO_OK;
    if (index != ZEVO_DSP_PAN_3D_POSITION)
        return ZEVO_ERR_INVALID_PARAM;
    if (length != sizeof(ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI) || !data) {
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "DSPPanner::setParameterDataInternal",
                 "Trying to set ZEVO_DSP_PAN_3D_POSITION with an invalid size = %d. Must be set to "
                 "sizeof(ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI).\n",
                 (int)length);
        return ZEVO_ERR_INVALID_PARAM;
    }
    const ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI* in = (const ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI*)data;
    int count = in->numlisteners;
    // Keeps the count within the fixed arrays below and rules out an empty list, which buildMatrix
    // does not accept once the blend is above zero.
    if (count < 1 || count > ZEVO_MAX_LISTENERS)
        return ZEVO_ERR_INVALID_PARAM;
    DSPPanListener entries[ZEVO_MAX_LISTENERS];
    // Listeners are compared and copied as raw bytes, so unused entries and any padding must hold
    // known values. Otherwise equal positions could look different.
    memset(entries, 0, sizeof(entries));
    float distance[ZEVO_MAX_LISTENERS];
    int order[ZEVO_MAX_LISTENERS];
    for (int i = 0; i < count; i++) {
        const ZEVO_VECTOR& p = in->relative[i].position;
        distance[i] = sqrtf(p.x * p.x + p.y * p.y + p.z * p.z);
        order[i] = i;
    }
    // Stable insertion sort by ascending distance.
    for (int i = 1; i < count; i++) {
        const int o = order[i];
        int j = i - 1;
        while (j >= 0 && distance[order[j]] > distance[o]) {
            order[j + 1] = order[j];
            j--;
        }
        order[j + 1] = o;
    }
    // Distances 5, 2 and 9 give the order 1, 0, 2. The nearest listener therefore ends up in entry
    // 0, where panGetData looks for it, and nearer listeners claim their share of the weight first
    // in buildMatrix.
    for (int k = 0; k < count; k++) {
        const int i = order[k];
        const ZEVO_3D_VECTORS& v = in->relative[i];
        // A lone listener counts fully, whatever weight the caller passed.
        entries[k].mWeight = count == 1 ? 1.0f : in->weight[i];
        entries[k].mAzimuth = angleOf(v.position.x, v.position.z);
        entries[k].mOrientation = angleOf(v.forward.x, v.forward.z);
        entries[k].mDistance = distance[i];
    }
    // A position sent again unchanged ends here without marking the unit.
    if (pan->mParamApi.mNumListeners == count
        && memcmp(pan->mParamApi.mListeners, entries, sizeof(DSPPanListener) * (size_t)count) == 0)
        return ZEVO_OK;
    pan->mParamApi.mNumListeners = count;
    memcpy(pan->mParamApi.mListeners, entries, sizeof(entries));
    pan->markChanged();
    return ZEVO_OK;
}

ZEVO_RESULT panGetData(ZEVO_DSP_STATE* state, int index, void** data, unsigned int* length, char* text)
{
    DSPPan* pan = panOf(state);
    if (index != ZEVO_DSP_PAN_OVERALL_GAIN)
        return ZEVO_ERR_INVALID_PARAM;
    const DSPPanParams& p = pan->mParamApi;
    const float blend = p.mPanBlend;
    float a = 1.0f;
    if (blend > 0.0f && p.mNumListeners > 0)
        a = pan->attenuation(p.mListeners[0].mDistance, p);
    // Weights the attenuation by the blend: blend 0.5 and attenuation 0.4 give 0.5 + 0.2 = 0.7.
    // With blend 0 the result is 1 and distance has no effect.
    pan->mOverallGain[0] = 1.0f - blend + blend * a;
    pan->mOverallGain[1] = 0.0f;
    // Points into the unit itself, so the caller's pointer is good only as long as the unit lives,
    // and the next call overwrites the values.
    if (data)
        *data = pan->mOverallGain;
    if (length)
        *length = sizeof(pan->mOverallGain);
    if (text)
        text[0] = 0;
    return ZEVO_OK;
}

ZEVO_RESULT panCreate(ZEVO_DSP_STATE* state)
{
    DSPPan* pan = panOf(state);
    SystemI* system = pan->mSystem;
    // The node has to be constructed before the defaults are set below, since markChanged asks it
    // whether it is linked.
    new (&pan->mChangedNode) LinkedListNode();
    pan->mChangedNode.setData(pan);
    // Cleared before the first return, so that panRelease can tell by null what was never
    // obtained.
    pan->mConnection = nullptr;
    pan->mSurroundChannelLayout = nullptr;
    pan->mSurroundChannelLayoutCustom = nullptr;
    pan->mResetPending = 0;
    pan->mInputHeard = 0;
    if (!system)
        return ZEVO_ERR_NOT_STARTED;
    ZEVO_CHECK_RESULT(system->allocConnection(&pan->mConnection, true));
    ZEVO_RESULT result = pan->mConnection->init(system, 1.0f);
    // The connection goes back to the engine at once and the pointer is cleared, so panRelease
    // will not return it a second time.
    if (result != ZEVO_OK) {
        system->freeConnection(pan->mConnection);
        pan->mConnection = nullptr;
        ZEVO_CHECK_RESULT(result);
    }
    pan->mConnection->reset(true, true);
    ZEVO_CHECK_RESULT(system->getChannelLayout(0, &pan->mSurroundChannelLayout));
    pan->setFlags(0x20);
    // Zeroes padding and listener entries too, which the byte comparisons in panSetData and
    // recompute depend on.
    memset(&pan->mParamApi, 0, sizeof(pan->mParamApi));
    for (int i = 0; i < ZEVO_DSP_PAN_NUM_PARAMETERS; i++) {
        const ZEVO_DSP_PARAMETER_DESC& d = sParams[i];
        if (d.type == ZEVO_DSP_PARAMETER_TYPE_FLOAT)
            ZEVO_CHECK_RESULT(pan->setParameterFloat(i, d.floatdesc.defaultval));
        else if (d.type == ZEVO_DSP_PARAMETER_TYPE_INT)
            ZEVO_CHECK_RESULT(pan->setParameterInt(i, d.intdesc.defaultval));
    }
    // Starts with one listener at distance 0, so that raising the blend before any position was
    // set still meets the listener count buildMatrix demands.
    pan->mParamApi.mNumListeners = 1;
    pan->mParamApi.mListeners[0].mWeight = 1.0f;
    pan->mInputSpeakerModeRequested = system->mSpeakerMode;
    // Mode 0 makes recompute build a matrix even if the parameters match those already in mParam.
    pan->mInputSpeakerMode = 0;
    // Setting the defaults has put the unit on the changed list. They are applied directly below,
    // so it is taken off again and no command repeats them.
    pan->mChangedNode.removeNode();
    pan->mParamsChanged = 0;
    ZEVO_CHECK_RESULT(pan->recompute(&pan->mParamApi, false));
    return ZEVO_OK;
}

ZEVO_RESULT panRelease(ZEVO_DSP_STATE* state)
{
    DSPPan* pan = panOf(state);
    // Taken off the list first, since updateChanged would otherwise follow the node into a
    // released unit.
    pan->mChangedNode.removeNode();
    // The custom layout is the one this unit allocated. mSurroundChannelLayout is not deleted, as
    // it refers either to this one or to a layout obtained from the engine.
    if (pan->mSurroundChannelLayoutCustom) {
        pan->mSurroundChannelLayoutCustom->release();
        ZEVO_DELETE(pan->mSurroundChannelLayoutCustom);
        pan->mSurroundChannelLayoutCustom = nullptr;
    }
    if (pan->mConnection && pan->mSystem) {
        pan->mConnection->release();
        pan->mSystem->freeConnection(pan->mConnection);
    }
    pan->mConnection = nullptr;
    return ZEVO_OK;
}

ZEVO_RESULT panReset(ZEVO_DSP_STATE* state)
{
    // Leaves the work to panUpdateHook, which rebuilds the matrix and resets the connection
    // together.
    panOf(state)->mResetPending = 1;
    return ZEVO_OK;
}

ZEVO_RESULT panUpdateHook(DSPPan* pan)
{
    unsigned int mask = 0;
    int channels = 0, format = 0;
    pan->getChannelFormat(&mask, &channels, &format);
    // Without a set channel format the requested mode stays as it is, which is the input mode
    // panProcess last saw. A channel count that matches no speaker mode falls back to the engine's
    // mode.
    if (channels > 0) {
        int mode = getSpeakerModeFromChannels(channels);
        pan->mInputSpeakerModeRequested = mode == ZEVO_SPEAKERMODE_RAW ? pan->mSystem->mSpeakerMode : mode;
    }
    if (pan->mInputSpeakerModeRequested != pan->mInputSpeakerMode || pan->mResetPending) {
        // Null parameters mean that the values in mParam stay and the matrix is rebuilt for the
        // new input mode.
        ZEVO_CHECK_RESULT(pan->recompute(nullptr, true));
        if (pan->mResetPending && pan->mConnection)
            pan->mConnection->reset(false, false);
        pan->mResetPending = 0;
    }
    return ZEVO_OK;
}

ZEVO_RESULT panHook(ZEVO_DSP_STATE* state, unsigned int event, void* first, void*)
{
    DSPPan* pan = panOf(state);
    if (event == DSP_HOOK_CLOCK)
        return panUpdateHook(pan);
    // The command sent further below arrives here with its parameter set and becomes the applied
    // one.
    if (event == DSP_HOOK_COMMAND && first)
        return pan->recompute(&((const PanCommand*)first)->mParams, true);
    if (event == DSP_HOOK_PAN_UPDATE && pan->mParamsChanged) {
        // Such a unit takes the values straight from the API copy, without a trip through the
        // queue.
        if (pan->isMixerOwned() || !pan->mSystem) {
            ZEVO_CHECK_RESULT(pan->recompute(&pan->mParamApi, true));
        } else {
            DSPQueueCommand* packet = nullptr;
            ZEVO_CHECK_RESULT(pan->mSystem->lockDSPQueueCmd(&packet, (int)sizeof(PanCommand), true));
            PanCommand* cmd = (PanCommand*)packet;
            cmd->setType(DSPCMD_UNIT_SPECIFIC);
            cmd->mTarget = pan;
            memcpy(&cmd->mParams, &pan->mParamApi, sizeof(DSPPanParams));
            ZEVO_CHECK_RESULT(pan->mSystem->unlockDSPQueueCmd(packet, true));
        }
        // The mark is cleared once the values were handed over; the next set links the unit again.
        pan->mChangedNode.removeNode();
        pan->mParamsChanged = 0;
    }
    return ZEVO_OK;
}

ZEVO_RESULT panProcess(ZEVO_DSP_STATE* state, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in,
                       ZEVO_DSP_BUFFER_ARRAY* out, int inputsIdle, ZEVO_DSP_PROCESS_OPERATION op)
{
    DSPPan* pan = panOf(state);
    SystemI* system = pan->mSystem;
    if (op == ZEVO_DSP_PROCESS_QUERY) {
        // Recording that nothing was heard lets the next sound start at the matrix then in force,
        // without a ramp from an old position.
        if (inputsIdle) {
            pan->mInputHeard = 0;
            return ZEVO_ERR_DSP_SILENCE;
        }
        // A zero-length query asks for the format alone, so pending input format changes are
        // applied first.
        if (length == 0)
            ZEVO_CHECK_RESULT(panUpdateHook(pan));
        // recompute picks the mode by the same rule for mOutputChannelCount. Both have to stay
        // alike, or the buffer announced here would not fit the rows of the matrix.
        int mode = pan->mParam.mMode == 0 ? ZEVO_SPEAKERMODE_MONO
                   : pan->mParam.mMode == 1 ? ZEVO_SPEAKERMODE_STEREO
                   : pan->mParam.mOutputSpeakerMode ? pan->mParam.mOutputSpeakerMode
                                                    : system->mSpeakerMode;
        if (out && out->buffernumchannels) {
            out->buffernumchannels[0] = getChannelsFromSpeakerMode(mode);
            if (out->bufferchannelmask)
                out->bufferchannelmask[0] = 0;
            out->speakermode = mode;
        }
        // With neutral settings, no matrix and both volumes at 1, mixing would change nothing, so
        // the input may pass as it is. It is not measured in that case and counts as heard, so a
        // later move still ramps.
        if (length > 0 && pan->isNeutral() && pan->mConnection && !pan->mConnection->mMixMatrixCurrent.mData
            && pan->mConnection->mVolume == 1.0f && pan->mConnection->mVolumeCurrent == 1.0f) {
            pan->mInputHeard = 1;
            return ZEVO_ERR_DSP_DONTPROCESS;
        }
        return ZEVO_OK;
    }
    if (!in || !out || !in->buffers || !out->buffers || !pan->mConnection)
        return ZEVO_ERR_INVALID_PARAM;
    if (!pan->mInputHeard || pan->mBackFromGap) {
        // Input after silence or after a block below hearing (or the first a fresh unit gets, or the first
        // after blocks that mixed nothing of it, as while its group was paused): nothing was heard at the
        // matrix a ramp would start from, so the place set meanwhile holds from the first sample.
        pan->mConnection->applyNow();
        pan->mConnection->mRampPending = 0;
    }
    const int inChannels = in->buffernumchannels[0] > 0 ? in->buffernumchannels[0] : 0;
    // Written after the test above, which needs the value of the previous block; this one is for
    // the next block.
    pan->mInputHeard = isAudible(in->buffers[0], (size_t)length * (size_t)inChannels) ? 1 : 0;
    const int inSpeakerMode = in->speakermode ? in->speakermode : system->mSpeakerMode;
    // Used by panUpdateHook when no channel format is set, so a new input mode reaches the matrix
    // with a later update and not in this block.
    pan->mInputSpeakerModeRequested = inSpeakerMode;
    const bool raw = in->speakermode == ZEVO_SPEAKERMODE_RAW || out->speakermode == ZEVO_SPEAKERMODE_RAW;
    return pan->mConnection->mix(out->buffers[0], in->buffers[0], raw, out->buffernumchannels[0],
                                 in->buffernumchannels[0], 0, length, true);
}

ZEVO_DSP_DESCRIPTION makeDescription()
{
    for (int i = 0; i < ZEVO_DSP_PAN_NUM_PARAMETERS; i++)
        sParamList[i] = &sParams[i];
    ZEVO_DSP_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
    strcpy(d.name, "Zevo Pan");
    d.version = 0x20000;
    d.numinputbuffers = 1;
    d.numoutputbuffers = 1;
    d.create = panCreate;
    d.release = panRelease;
    d.reset = panReset;
    d.process = panProcess;
    d.numparameters = ZEVO_DSP_PAN_NUM_PARAMETERS;
    d.paramdesc = sParamList;
    d.setparameterfloat = panSetFloat;
    d.setparameterint = panSetInt;
    d.setparameterdata = panSetData;
    d.getparameterfloat = panGetFloat;
    d.getparameterint = panGetInt;
    d.getparameterdata = panGetData;
    return d;
}

// Statics of one source are initialised in order of definition, so sParams comes before this and
// sClass, which refers to it, after.
ZEVO_DSP_DESCRIPTION sDescription = makeDescription();

DSPClassDescription makeClass()
{
    DSPClassDescription c;
    memset(&c, 0, sizeof(c));
    c.mDescription = &sDescription;
    // Points into the static description, not into a copy, so the name stays valid as long as the
    // class does.
    c.mName = sDescription.name;
    c.mObjectSize = (int)sizeof(DSPPan);
    c.mType = ZEVO_DSP_TYPE_PAN;
    // Names the three events panHook handles; a new branch there needs its bit here.
    c.mHookMask = DSP_HOOK_CLOCK | DSP_HOOK_COMMAND | DSP_HOOK_PAN_UPDATE;
    c.mHook = panHook;
    return c;
}

DSPClassDescription sClass = makeClass();

} // namespace

const DSPClassDescription* DSPPan::getClassDescription() { return &sClass; }

ZEVO_DSP_DESCRIPTION* DSPPan::getDescription() { return &sDescription; }

// The unit is created from sClass, whose size is that of DSPPan, which is what makes the downcast
// below valid. On failure the caller is left with null.
ZEVO_RESULT DSPPan::create(SystemI* system, DSPPan** pan)
{
    if (!system || !pan)
        return ZEVO_ERR_INVALID_PARAM;
    *pan = nullptr;
    DSPI* unit = nullptr;
    ZEVO_CHECK_RESULT(system->createDSPInternal(&sClass, nullptr, &unit, true));
    *pan = (DSPPan*)unit;
    return ZEVO_OK;
}

ZEVO_RESULT DSPPan::updateChanged(SystemI* system)
{
    // The unsigned cast turns a negative index into a huge one, so a single comparison rejects
    // both ends.
    if (!system || (unsigned int)system->mIndex >= ZEVO_MAX_SYSTEMS)
        return ZEVO_ERR_INVALID_PARAM;
    LinkedListNode& head = sChanged[system->mIndex];
    while (!head.isEmpty()) {
        DSPPan* pan = (DSPPan*)head.getNext()->getData();
        // Unlinked before anything else, so each pass shortens the list and the loop ends even
        // when the unit is skipped.
        pan->mChangedNode.removeNode();
        // A unit whose release went to the mixer only waits to be freed by an update: a command queued for it
        // now could still be waiting in the queue when that update frees it.
        if (pan->mReleasePending)
            continue;
        ZEVO_CHECK_RESULT(panHook(&pan->mState, DSP_HOOK_PAN_UPDATE, nullptr, nullptr));
    }
    return ZEVO_OK;
}

void DSPPan::markChanged()
{
    mParamsChanged = 1;
    // A unit already listed is not added again: ten sets between two updates give one command with
    // the final values. Without a valid engine slot only the flag is set.
    if (!mChangedNode.isLinked() && mSystem && (unsigned int)mSystem->mIndex < ZEVO_MAX_SYSTEMS)
        sChanged[mSystem->mIndex].addTail(&mChangedNode);
}

// Takes the parameters as an argument because panGetData asks with the API copy and buildMatrix
// with the applied one. The gain starts at 1 before the rolloff calculation.
float DSPPan::attenuation(float distance, const DSPPanParams& params) const
{
    float gain = 1.0f;
    const float scale = mSystem ? mSystem->mRolloffScale : 1.0f;
    calculateDistanceAttenuation(params.mRolloff, distance, params.mMinDistance, params.mMaxDistance, &gain, scale);
    return gain;
}

float DSPPan::extentAt(float distance) const
{
    auto spread = [distance](float size) {
        // Rules out a division by zero and cuts the tail: at five times the size the formula would
        // still give about 3.6 degrees.
        if (size <= 0.0f || distance >= 5.0f * size)
            return 0.0f;
        // At distance 0 the sound surrounds the listener with 360 degrees, at half its size it
        // spans 180 and at its full size 72.
        return 360.0f / (1.0f + 4.0f * distance * distance / (size * size));
    };
    switch (mParam.mExtentMode) {
    // The size is twice the minimum distance, so the spread is 180 degrees exactly at the minimum
    // distance: with 1 it is 360 / (1 + 4 / 4).
    case 0: return spread(2.0f * mParam.mMinDistance);
    case 1: {
        const float e = spread(mParam.mSoundSize);
        // The minimum extent takes over far away: size 1 at distance 10 spreads 0 degrees, and a
        // minimum of 30 makes it 30.
        return e > mParam.mMinExtent ? e : mParam.mMinExtent;
    }
    default: return 0.0f;
    }
}

// Judges the applied values and the current input mode; panProcess uses the answer to skip mixing.
// The defaults of panCreate qualify, with full extent, all speakers on and no blend, rotation or
// LFE change.
bool DSPPan::isNeutral() const
{
    if (mParam.mPanBlend != 0.0f)
        return false;
    switch (mParam.mMode) {
    case 0: return mInputSpeakerMode == ZEVO_SPEAKERMODE_MONO;
    case 1: return mInputSpeakerMode == ZEVO_SPEAKERMODE_STEREO && mParam.mStereoPosition == 0.0f;
    default: {
        const int mode = mParam.mOutputSpeakerMode ? mParam.mOutputSpeakerMode : (mSystem ? mSystem->mSpeakerMode : 0);
        const int channels = getChannelsFromSpeakerMode(mode);
        // The speaker mask has twelve bits, 0 to 4095, so channels beyond those are not tested.
        for (int c = 0; c < channels && c < 12; c++)
            if (!(mParam.mSpeakersEnabled & (1 << c)))
                return false;
        const bool engineMode = mInputSpeakerMode == 0 || (mSystem && mInputSpeakerMode == mSystem->mSpeakerMode);
        return engineMode && mParam.mExtent == 360.0f && mParam.mRotation == 0.0f && mParam.mLfeLevel == 0.0f;
    }
    }
}

ZEVO_RESULT DSPPan::recompute(const DSPPanParams* params, bool mixer)
{
    SystemI* system = mSystem;
    if (!system)
        return ZEVO_ERR_NOT_STARTED;
    const DSPPanParams& r = params ? *params : mParam;
    bool format = !mixer, layout = !mixer, lfe = !mixer, matrix = mixer;
    // Has to run before the copy below, after which old and new values would be the same and no
    // change could be found. The direct path renews all derived values instead.
    if (mixer && params) {
        format = r.mMode != mParam.mMode || r.mOutputSpeakerMode != mParam.mOutputSpeakerMode;
        layout = r.mSpeakersEnabled != mParam.mSpeakersEnabled || r.mOutputSpeakerMode != mParam.mOutputSpeakerMode;
        lfe = r.mLfeLevel != mParam.mLfeLevel;
    }
    if (!mixer)
        matrix = memcmp(&r, &mParam, sizeof(DSPPanParams)) != 0 || mInputSpeakerMode == 0;
    // Without new parameters r is mParam itself, and memcpy must not be given overlapping memory.
    if (&r != &mParam)
        memcpy(&mParam, &r, sizeof(DSPPanParams));

    if (mInputSpeakerModeRequested != mInputSpeakerMode || !mixer) {
        mInputSpeakerMode = mInputSpeakerModeRequested;
        mInputChannelCount = getChannelsFromSpeakerMode(mInputSpeakerMode);
    }
    if (format || !mOutputChannelCount) {
        const int mode = mParam.mMode == 0 ? ZEVO_SPEAKERMODE_MONO
                         : mParam.mMode == 1 ? ZEVO_SPEAKERMODE_STEREO
                         : mParam.mOutputSpeakerMode ? mParam.mOutputSpeakerMode
                                                     : system->mSpeakerMode;
        mOutputChannelCount = getChannelsFromSpeakerMode(mode);
    }
    // Decibels to a factor: 20 dB gives 10 and -6 dB about 0.5. The lowest setting, -80, is taken
    // as complete silence instead of 0.0001.
    if (lfe)
        mLfeGain = mParam.mLfeLevel > -80.0f ? powf(10.0f, mParam.mLfeLevel * 0.05f) : 0.0f;
    if (layout || !mSurroundChannelLayout) {
        for (int s = 0; s < 8; s++)
            mSpeakerEnabled[s] = (mParam.mSpeakersEnabled >> s) & 1;
        Pan* standard = nullptr;
        ZEVO_CHECK_RESULT(system->getChannelLayout(mParam.mOutputSpeakerMode, &standard));
        bool all = true;
        const int channels = standard ? standard->getChannels() : 0;
        for (int c = 0; c < channels && c < 8; c++)
            if (!mSpeakerEnabled[c])
                all = false;
        // With every speaker on, the engine's layout is used directly. A custom layout made
        // earlier is kept for the next time a speaker is switched off.
        if (all || !standard) {
            mSurroundChannelLayout = standard;
        } else {
            if (!mSurroundChannelLayoutCustom) {
                mSurroundChannelLayoutCustom = ZEVO_NEW(Pan);
                if (!mSurroundChannelLayoutCustom) {
                    ZEVO_ASSERT_FAILED("mSurroundChannelLayoutCustom");
                    return ZEVO_ERR_MEMORY;
                }
            }
            // The object is reused, so its former content is released before it is filled again
            // from the enabled speakers.
            mSurroundChannelLayoutCustom->release();
            ZEVO_CHECK_RESULT(mSurroundChannelLayoutCustom->initFiltered(standard, mSpeakerEnabled));
            mSurroundChannelLayout = mSurroundChannelLayoutCustom;
        }
    }
    if (!matrix || !mConnection)
        return ZEVO_OK;
    float m[ZEVO_MAX_CHANNEL_WIDTH * kHop];
    bool hasMatrix = false;
    ZEVO_CHECK_RESULT(buildMatrix(m, &hasMatrix));
    // Ramps if the connection already has a matrix to start from; the first one is set with no
    // ramp.
    const unsigned int ramp = mConnection->mMixMatrixCurrent.mData ? 64 : 0;
    // buildMatrix reports no matrix where the input needs none or a layout is not available; the
    // connection is then left alone.
    if (!hasMatrix)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(mConnection->setMixMatrix(m, mOutputChannelCount, mInputChannelCount, kHop, ramp, !mixer));
    return ZEVO_OK;
}

ZEVO_RESULT DSPPan::buildMatrix(float* m, bool* hasMatrix)
{
    *hasMatrix = false;
    SystemI* system = mSystem;
    Pan* input = nullptr;
    ZEVO_CHECK_RESULT(system->getChannelLayout(mInputSpeakerMode, &input));
    const Pan* output = mSurroundChannelLayout;
    if (!input || !output || mOutputChannelCount < 1 || mInputChannelCount < 1)
        return ZEVO_OK;
    // The weights below are added onto the matrix, so it has to start at zero.
    clearMatrix(kHop, mOutputChannelCount, kHop, m);
    const bool inputHasLfe = input->getLFEIndex() >= 0;

    if (mParam.mMode == 1) {
        input->addStereoWeights(mParam.mStereoPosition, kSqrtHalf, 1.0f, kHop, m);
        *hasMatrix = true;
        return ZEVO_OK;
    }
    if (mParam.mMode == 0) {
        if (mInputSpeakerMode == ZEVO_SPEAKERMODE_MONO || mInputSpeakerMode == ZEVO_SPEAKERMODE_STEREO)
            return ZEVO_OK;
        // Scaling by the square root keeps the summed power: five positioned channels get 0.447
        // each, and 5 * 0.447 squared is 1. The floor of 1 prevents a division by zero.
        const int mains = input->getNumPositioned() > 0 ? input->getNumPositioned() : 1;
        input->addMonoWeights(1.0f / sqrtf((float)mains), 1.0f, m);
        *hasMatrix = true;
        return ZEVO_OK;
    }

    float g = mLfeGain;
    // An input without an LFE channel feeds the output's one only when upmixing is enabled;
    // otherwise the gain is 0, whatever the LFE level.
    if (!inputHasLfe && output->getLFEIndex() >= 0)
        g = mParam.mLfeUpmix ? mLfeGain : 0.0f;
    auto surroundPan = [&](float direction, float extent, float rotation, float separation, float axis, int stereoMode,
                           float gain) {
        if (mInputSpeakerMode == ZEVO_SPEAKERMODE_MONO) {
            output->addMonoToSurround(direction, extent, g, gain, kHop, m);
        } else if (mInputSpeakerMode == ZEVO_SPEAKERMODE_STEREO && stereoMode == 0) {
            output->addStereoToSurround(direction, extent, rotation, g, gain, kHop, m);
        } else if (mInputSpeakerMode == ZEVO_SPEAKERMODE_STEREO) {
            // Each stereo channel is placed as a point of its own, half the separation to either
            // side of the axis: the defaults 60 and 0 give -30 and 30 degrees. The second call
            // writes to column 1, the right input. The LFE gain is lowered because both channels
            // feed it.
            output->addMonoToSurround(axis - separation * 0.5f, 0.0f, g * kSqrtHalf, gain, kHop, m);
            output->addMonoToSurround(axis + separation * 0.5f, 0.0f, g * kSqrtHalf, gain, kHop, m + 1);
        } else {
            input->addSurroundToSurround(output, direction, extent, rotation, g, gain, kHop, m, 0);
        }
    };

    const float blend = mParam.mPanBlend;
    if (blend > 0.0f) {
        const int n = mParam.mNumListeners;
        if (!ZEVO_ASSERT(n > 0 && n <= ZEVO_MAX_LISTENERS))
            return ZEVO_ERR_INTERNAL;
        if (n == 1) {
            // Distance sets extent and gain, and the listener's orientation serves as rotation.
            // Stereo mode 0 is passed, so the separate placing of left and right belongs to the 2D
            // part.
            const DSPPanListener& l = mParam.mListeners[0];
            surroundPan(l.mAzimuth, extentAt(l.mDistance), l.mOrientation, mParam.mStereoSeparation,
                        mParam.mStereoAxis, 0, attenuation(l.mDistance, mParam) * blend);
        } else {
            float total = 0.0f, sum = 0.0f, gains[ZEVO_MAX_LISTENERS] = {};
            for (int i = 0; i < n; i++) {
                const DSPPanListener& l = mParam.mListeners[i];
                if (l.mWeight <= 0.0f)
                    continue;
                const float a = attenuation(l.mDistance, mParam);
                // Shares are cut so that they add up to at most 1. Weights 0.7 and 0.6 give shares
                // 0.7 and 0.3; with attenuations 1 and 0.5 the sum becomes 0.7 + 0.15 = 0.85.
                const float share = l.mWeight < 1.0f - total ? l.mWeight : 1.0f - total;
                gains[i] = a * l.mWeight;
                total += share;
                sum += share * a;
            }
            if (sum != 0.0f) {
                float part[ZEVO_MAX_CHANNEL_WIDTH * kHop];
                // Sets aside what the matrix holds so far, so that the power measured below is
                // that of the listeners alone.
                memcpy(part, m, sizeof(part));
                clearMatrix(kHop, mOutputChannelCount, kHop, m);
                for (int i = 0; i < n; i++) {
                    if (gains[i] == 0.0f)
                        continue;
                    const DSPPanListener& l = mParam.mListeners[i];
                    surroundPan(l.mAzimuth, extentAt(l.mDistance), l.mOrientation, mParam.mStereoSeparation,
                                mParam.mStereoAxis, 0, gains[i]);
                }
                float power = 0.0f;
                for (int r = 0; r < mOutputChannelCount; r++)
                    for (int c = 0; c < mInputChannelCount; c++)
                        power += m[r * kHop + c] * m[r * kHop + c];
                // Brings the combined matrix to the level wanted: with a power of 1.44 and a sum
                // of 0.85 the factor is 0.85 / 1.2, about 0.71, times the blend. Several listeners
                // thus do not get louder just because their weights pile up. Zero power gives
                // factor 0 and avoids the division.
                const float scale = power > 0.0f ? sum / sqrtf(power) * blend : 0.0f;
                for (int r = 0; r < mOutputChannelCount; r++)
                    for (int c = 0; c < mInputChannelCount; c++)
                        m[r * kHop + c] = m[r * kHop + c] * scale + part[r * kHop + c];
            }
        }
    }
    // The 2D position is added on top with the rest of the blend: at 0.25 it has gain 0.75, and at
    // 1 it is left out.
    if (blend < 1.0f)
        surroundPan(mParam.mDirection, mParam.mExtent, mParam.mRotation, mParam.mStereoSeparation,
                    mParam.mStereoAxis, mParam.mStereoMode, 1.0f - blend);
    *hasMatrix = true;
    return ZEVO_OK;
}

} // namespace Zevo

// DSP unit: creation, identity, parameters, channel format and the unit's own state.
#include "zevo_dspi.h"

#include "zevo_channelgroupi.h"
#include "zevo_debug.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dsp_graph.h"
#include "zevo_dsp_queue.h"
#include "zevo_kernels.h"
#include "zevo_memory.h"
#include "zevo_pluginfactory.h"
#include "zevo_systemi.h"
#include "zevo_threadsafe.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

// The one table that turns handles into units. The constructor adds a unit to it, renewHandle
// swaps its entry, and release and the destructor retire it, so validate and resolve never have to
// read a unit to learn whether it still exists.
HandleTable<DSPI, 4u>& units()
{
    return HandleTable<DSPI, 4u>::instance();
}

// A float whose eight exponent bits are all set is an infinity or a NaN. 1.0f is 0x3F800000 and
// passes, while infinity is 0x7F800000 and equals the mask. As a test on integers it also holds
// where the compiler is told to assume finite math.
bool isFiniteFloat(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) != 0x7F800000u;
}

// Turns right-handed vectors into left-handed ones and back, since doing it twice restores them.
// It changes the record in place, so callers hand it their own copy and not the user's data.
void flipZ(ZEVO_3D_VECTORS& v)
{
    v.position.z = -v.position.z;
    v.velocity.z = -v.velocity.z;
    v.forward.z = -v.forward.z;
    v.up.z = -v.up.z;
}

int popCount(unsigned int mask)
{
    return __builtin_popcount(mask);
}

} // namespace

// The rate and step of 0x100000 stand for 1.0 with a 20-bit fraction, the format setPitch writes.
// The body runs after all members have their first values, and the handle entry is taken last, so
// a lookup never finds a unit whose fields are still unset.
DSPI::DSPI()
    : mDSPClock(0), mDSPClockEnd(0), mDelayStart(0), mDelayEnd(0), mRate(0x100000), mStep(0x100000), mStopAtEnd(0),
      mEnded(0), mParent(nullptr), mPassId(0), mMixedPass(~0u), mBackFromGap(true), mFlags(0), mActive(0),
      mSingleInput(nullptr), mCheck(ZEVO_DSP_CHECK), mBlockOffset(0), mBlockLength(0), mInJobList(0),
      mUsedThisPass(0), mBlockDoneInWalk(0), mSystem(nullptr), mState(), mClass(),
      mProcess(nullptr), mMemory(nullptr), mNumInputs(0), mNumOutputs(0), mNumStandardInputs(0),
      mNumStandardOutputs(0), mNumSideChainInputs(0), mNumSideChainOutputs(0), mTailSamples(0), mStateFlags(0),
      mLastChannels(0), mCpuSelf(0), mCpuInclusive(0), mUserData(nullptr), mProfileContextMemory(nullptr),
      mProfileContext(nullptr), mReleasePending(false), mCycleMark(0)
{
    mState.instance = this;
    mPendingReleaseNode.setData(this);
    mMadeNode.setData(this);
    mHandleEntry = units().add(this);
}

// On the queued path release() has already retired the entry and unlinked the node, so both calls
// here must do no harm when they come a second time.
DSPI::~DSPI()
{
    mMadeNode.removeNode();
    units().retire(__atomic_load_n(&mHandleEntry, __ATOMIC_ACQUIRE));
}

// Binds the unit to its class: copies the class record, clears the state of any earlier use, picks
// the process callback and runs the create callback. mSystem has to be set before, or the state
// gets neither its function table nor its system index. A failure returns at once and leaves the
// unit to the caller to dispose of, as DSPWaveTable::create does.
ZEVO_RESULT DSPI::init(const DSPClassDescription* classDescription)
{
    if (!classDescription)
        return ZEVO_ERR_INVALID_PARAM;
    // Only the class record itself is copied. The description it points to is shared and must
    // outlive the unit; with DSP_FLAG_OWNS_DESCRIPTION the unit frees it in releaseInternal.
    memcpy(&mClass, classDescription, sizeof(mClass));
    clearFlags(DSP_FLAG_ATTACHED);
    mPassId = 0;
    mMixedPass = ~0u;
    mBackFromGap = true;
    __atomic_store_n(&mActive, (uint8_t)0, __ATOMIC_RELAXED);
    mState.instance = this;
    mState.channelmask = 0;
    mState.source_speakermode = 0;
    mStateFlags = 0;
    mLastChannels = 0;
    mCheck = ZEVO_DSP_CHECK;
    if (mSystem) {
        mState.functions = &mSystem->mDSPStateFunctions;
        mState.systemobject = mSystem->mIndex;
        if (mSystem->mFlags & ZEVO_INIT_PROFILE_METER_ALL)
            ZEVO_CHECK_RESULT(setMeteringEnabled(false, true));
    }
    ZEVO_DSP_DESCRIPTION* description = mClass.mDescription;
    // Set before the create callback runs, so that a callback asking for the unit's user data
    // already finds it.
    mUserData = description ? description->userdata : nullptr;
    mProcess = nullptr;
    if (description) {
        // A process callback wins over a read callback, which is reached through an adapter with
        // the process signature. With neither, mProcess stays null.
        if (description->process)
            mProcess = description->process;
        else if (description->read)
            mProcess = dspReadAdapter;
        // Runs once the state, the user data and the process callback are in place, because it may
        // use the state it is given.
        if (description->create)
            ZEVO_CHECK_RESULT(description->create(&mState));
        if (description->paramdesc) {
            for (int i = 0; i < description->numparameters; i++) {
                const ZEVO_DSP_PARAMETER_DESC* p = description->paramdesc[i];
                // One data parameter of the side-chain type is enough to mark the unit as taking a
                // side chain. Null entries in the table are passed over.
                if (p && p->type == ZEVO_DSP_PARAMETER_TYPE_DATA && p->datadesc.datatype == ZEVO_DSP_DATA_SIDECHAIN)
                    setFlags(DSP_FLAG_SIDECHAIN_INPUT);
            }
        }
    }
    return ZEVO_OK;
}

// Turns a handle from the API into a unit and, when a lock is given, takes the lock of that unit's
// system. Without a lock the result says only that the unit was live at the moment of the lookup.
// On failure after the first check *dsp is null.
ZEVO_RESULT DSPI::validate(const void* handle, DSPI** dsp, AutoUpdateLock* lock)
{
    if (!dsp)
        return ZEVO_ERR_INVALID_PARAM;
    *dsp = nullptr;
    // The system comes from the table and not from the unit, because until the lock is held
    // another thread may take the unit away.
    SystemI* system = nullptr;
    // The table holds live units only: a unit that has gone (or whose release was asked) is not read.
    DSPI* unit = units().resolve(handle, lock ? &system : nullptr);
    if (!unit)
        return ZEVO_ERR_INVALID_HANDLE;
    if (lock) {
        ZEVO_CHECK_RESULT(lock->set(system));
        // It may have been released while the lock was awaited.
        unit = units().resolve(handle);
        if (!unit)
            return ZEVO_ERR_INVALID_HANDLE;
    }
    *dsp = unit;
    return ZEVO_OK;
}

DSPI* DSPI::resolve(const void* handle)
{
    return units().resolve(handle);
}

// Gives the unit a new handle, after which the old one no longer resolves. Between the store and
// the retire both entries lead to this unit.
void DSPI::renewHandle()
{
    // The new slot is taken before the old one is given back, so the handle never names another unit.
    const HandleTable<DSPI, 4u>::Entry old = __atomic_load_n(&mHandleEntry, __ATOMIC_ACQUIRE);
    // The release store pairs with the acquire loads in release() and the destructor, which then
    // retire the new entry and not the old one.
    __atomic_store_n(&mHandleEntry, units().add(this), __ATOMIC_RELEASE);
    units().retire(old);
}

// Prefers the class's name to the description's and falls back to an empty string, never null, so
// getInfo can print the result without a test.
const char* DSPI::getName() const
{
    if (mClass.mName)
        return mClass.mName;
    if (mClass.mDescription)
        return mClass.mDescription->name;
    return "";
}

ZEVO_RESULT DSPI::getInfo(char* name, unsigned int* version, int* channels, int* configWidth, int* configHeight)
{
    if (name) {
        // The caller's buffer must hold 32 bytes. Longer names are cut to 31 characters and the
        // terminator.
        snprintf(name, 32, "%s", getName());
    }
    if (version)
        *version = mClass.mDescription ? mClass.mDescription->version : 0;
    if (channels)
        *channels = mClass.mDescription ? mClass.mChannels : 0;
    int width = 0;
    int height = 0;
    // The hook is called only when the class's mask asks for this event; otherwise both sizes stay
    // 0.
    if ((mClass.mHookMask & DSP_HOOK_GET_INFO) && mClass.mHook)
        mClass.mHook(&mState, DSP_HOOK_GET_INFO, &width, &height);
    if (configWidth)
        *configWidth = width;
    if (configHeight)
        *configHeight = height;
    return ZEVO_OK;
}

ZEVO_RESULT DSPI::getType(int* type)
{
    if (!type)
        return ZEVO_ERR_INVALID_PARAM;
    *type = mClass.mType;
    return ZEVO_OK;
}

ZEVO_RESULT DSPI::getSystemObject(SystemI** system)
{
    if (!system)
        return ZEVO_ERR_INVALID_PARAM;
    *system = mSystem;
    return ZEVO_OK;
}

ZEVO_RESULT DSPI::getUserData(void** value)
{
    if (!value)
        return ZEVO_ERR_INVALID_PARAM;
    *value = mUserData;
    return ZEVO_OK;
}

ZEVO_RESULT DSPI::setUserData(void* value)
{
    mUserData = value;
    return ZEVO_OK;
}

ZEVO_RESULT DSPI::getNumParameters(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    *count = mClass.mDescription ? mClass.mDescription->numparameters : 0;
    return ZEVO_OK;
}

ZEVO_RESULT DSPI::getIdle(bool* idle)
{
    if (!idle)
        return ZEVO_ERR_INVALID_PARAM;
    *idle = (mStateFlags & DSP_STATE_NO_OUTPUT) != 0;
    return ZEVO_OK;
}

// Hands out the description's own entry, not a copy. A description that counts parameters but has
// no table for them is reported as the plug-in's error, and *desc is then left as it was.
ZEVO_RESULT DSPI::getParameterInfo(int index, ZEVO_DSP_PARAMETER_DESC** desc)
{
    if (index < 0 || !mClass.mDescription || index >= mClass.mDescription->numparameters || !desc)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mClass.mDescription->paramdesc)
        return ZEVO_ERR_PLUGIN;
    *desc = mClass.mDescription->paramdesc[index];
    return ZEVO_OK;
}

// Finds the first data parameter of the given data type. Without one, *index is -1 and the result
// is an error.
ZEVO_RESULT DSPI::getDataParameterIndex(int dataType, int* index)
{
    if (!index)
        return ZEVO_ERR_INVALID_PARAM;
    *index = -1;
    const ZEVO_DSP_DESCRIPTION* d = mClass.mDescription;
    if (d && d->paramdesc) {
        for (int i = 0; i < d->numparameters; i++) {
            const ZEVO_DSP_PARAMETER_DESC* p = d->paramdesc[i];
            if (p && p->type == ZEVO_DSP_PARAMETER_TYPE_DATA && p->datadesc.datatype == dataType) {
                *index = i;
                return ZEVO_OK;
            }
        }
    }
    return ZEVO_ERR_INVALID_PARAM;
}

// ---- Parameters ----

ZEVO_RESULT DSPI::setParameterFloat(int index, float value)
{
    ZEVO_DSP_DESCRIPTION* d = mClass.mDescription;
    if (index < 0 || !d || index >= d->numparameters)
        return ZEVO_ERR_INVALID_PARAM;
    // NaN and the infinities reach no unit, one without parameter descriptions or a read-only parameter too.
    if (!isFiniteFloat(value))
        return ZEVO_ERR_INVALID_FLOAT;
    if (!d->setparameterfloat)
        return ZEVO_ERR_UNSUPPORTED;
    if (d->paramdesc) {
        const ZEVO_DSP_PARAMETER_DESC* p = d->paramdesc[index];
        if (!p || p->type != ZEVO_DSP_PARAMETER_TYPE_FLOAT)
            return ZEVO_ERR_INVALID_PARAM;
        // Out-of-range values are clamped and not refused: with a range of 0 to 10, 12 is passed
        // on as 10. NaN compares false with both bounds and would slip through here, which is why
        // the finite test has to come first. Without parameter descriptions the value goes on
        // unclamped.
        if (value < p->floatdesc.min)
            value = p->floatdesc.min;
        if (value > p->floatdesc.max)
            value = p->floatdesc.max;
    }
    return d->setparameterfloat(&mState, index, value);
}

// Same checks and clamping as for floats, without the finite test, which an int does not need.
ZEVO_RESULT DSPI::setParameterInt(int index, int value)
{
    ZEVO_DSP_DESCRIPTION* d = mClass.mDescription;
    if (index < 0 || !d || index >= d->numparameters)
        return ZEVO_ERR_INVALID_PARAM;
    if (!d->setparameterint)
        return ZEVO_ERR_UNSUPPORTED;
    if (d->paramdesc) {
        const ZEVO_DSP_PARAMETER_DESC* p = d->paramdesc[index];
        if (!p || p->type != ZEVO_DSP_PARAMETER_TYPE_INT)
            return ZEVO_ERR_INVALID_PARAM;
        if (value < p->intdesc.min)
            value = p->intdesc.min;
        if (value > p->intdesc.max)
            value = p->intdesc.max;
    }
    return d->setparameterint(&mState, index, value);
}

ZEVO_RESULT DSPI::setParameterBool(int index, bool value)
{
    ZEVO_DSP_DESCRIPTION* d = mClass.mDescription;
    if (index < 0 || !d || index >= d->numparameters)
        return ZEVO_ERR_INVALID_PARAM;
    if (!d->setparameterbool)
        return ZEVO_ERR_UNSUPPORTED;
    // A bool has no range, so the description serves only to check the type.
    if (d->paramdesc) {
        const ZEVO_DSP_PARAMETER_DESC* p = d->paramdesc[index];
        if (!p || p->type != ZEVO_DSP_PARAMETER_TYPE_BOOL)
            return ZEVO_ERR_INVALID_PARAM;
    }
    return d->setparameterbool(&mState, index, value);
}

ZEVO_RESULT DSPI::setParameterData(int index, void* data, unsigned int length)
{
    ZEVO_DSP_DESCRIPTION* d = mClass.mDescription;
    if (index < 0 || !d || index >= d->numparameters) {
        ZEVO_ASSERT_FAILED("index >= 0 && index < mDescription.mDescription->numparameters");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // Unlike the other setters, this one accepts a parameter without a description entry and
    // treats it as plain user data below.
    const ZEVO_DSP_PARAMETER_DESC* p = d->paramdesc ? d->paramdesc[index] : nullptr;
    if (p && p->type != ZEVO_DSP_PARAMETER_TYPE_DATA) {
        ZEVO_ASSERT_FAILED("mDescription.mDescription->paramdesc[index]->type == ZEVO_DSP_PARAMETER_TYPE_DATA");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!d->setparameterdata) {
        ZEVO_ASSERT_FAILED("mDescription.mDescription->setparameterdata");
        return ZEVO_ERR_UNSUPPORTED;
    }
    const int dataType = p ? p->datadesc.datatype : ZEVO_DSP_DATA_USER;
    // Null data is quietly accepted and dropped, except for a user-data parameter of a unit whose
    // type is known: there the callback receives the null and has to handle it.
    if (!data && (mClass.mType == ZEVO_DSP_TYPE_UNKNOWN || dataType != ZEVO_DSP_DATA_USER))
        return ZEVO_OK;

    // Conversion is done only for systems opened right-handed and for descriptions of SDK version
    // 109 or later. Older ones get the attributes as the caller gave them.
    const bool rightHanded = mSystem && (mSystem->mFlags & ZEVO_INIT_3D_RIGHTHANDED) && d->sdkversion >= 109;
    if (data && rightHanded && dataType == ZEVO_DSP_DATA_3DATTRIBUTES) {
        // The size must match exactly, because the whole record is copied below whatever length
        // the caller stated.
        if (length != sizeof(ZEVO_DSP_PARAMETER_3DATTRIBUTES)) {
            ZEVO_ASSERT_FAILED("length == sizeof(ZEVO_DSP_PARAMETER_3DATTRIBUTES)");
            return ZEVO_ERR_INVALID_PARAM;
        }
        // The flip is made on a local copy, so the caller's record keeps its own handedness and
        // can be passed again.
        ZEVO_DSP_PARAMETER_3DATTRIBUTES copy;
        memcpy(&copy, data, sizeof(copy));
        flipZ(copy.relative);
        flipZ(copy.absolute);
        return d->setparameterdata(&mState, index, &copy, length);
    }
    if (data && rightHanded && dataType == ZEVO_DSP_DATA_3DATTRIBUTES_MULTI) {
        if (length != sizeof(ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI)) {
            ZEVO_ASSERT_FAILED("length == sizeof(ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI)");
            return ZEVO_ERR_INVALID_PARAM;
        }
        ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI copy;
        memcpy(&copy, data, sizeof(copy));
        if (copy.numlisteners <= 0) {
            ZEVO_ASSERT_FAILED("attributes.numlisteners > 0");
            return ZEVO_ERR_INVALID_PARAM;
        }
        // The record holds eight listener entries; no more can be converted.
        const int listeners = copy.numlisteners < ZEVO_MAX_LISTENERS ? copy.numlisteners : ZEVO_MAX_LISTENERS;
        for (int i = 0; i < listeners; i++)
            flipZ(copy.relative[i]);
        // The relative attributes exist once per listener, but the absolute ones are shared and so
        // are flipped once, outside the loop.
        flipZ(copy.absolute);
        return d->setparameterdata(&mState, index, &copy, length);
    }
    return d->setparameterdata(&mState, index, data, length);
}

namespace {

// Checks shared by the parameter getters; `type` is the parameter type the getter reads.
ZEVO_RESULT checkGetter(const DSPClassDescription& cls, int index, bool hasGetter, int type)
{
    // Success here also proves that the description exists, so the getters may call through it
    // without a test of their own. A null entry in the parameter table counts as a wrong type.
    const ZEVO_DSP_DESCRIPTION* d = cls.mDescription;
    if (index < 0 || !d || index >= d->numparameters)
        return ZEVO_ERR_INVALID_PARAM;
    if (!hasGetter)
        return ZEVO_ERR_UNSUPPORTED;
    if (d->paramdesc && (!d->paramdesc[index] || d->paramdesc[index]->type != type))
        return ZEVO_ERR_INVALID_PARAM;
    return ZEVO_OK;
}

// strncpy leaves no terminator when the text fills the buffer, so the last byte is always set:
// "12.5" into 4 bytes becomes "12.". A null buffer or a length of 0 or less writes nothing.
void copyValueText(char* out, int outLength, const char* text)
{
    if (!out || outLength <= 0)
        return;
    strncpy(out, text, (size_t)outLength);
    out[outLength - 1] = 0;
}

} // namespace

// Reads through the unit's callback into locals first, so a failing callback leaves the caller's
// value and text untouched. Both outputs are optional.
ZEVO_RESULT DSPI::getParameterFloat(int index, float* value, char* valueText, int textLength)
{
    ZEVO_DSP_DESCRIPTION* d = mClass.mDescription;
    ZEVO_CHECK_RESULT(checkGetter(mClass, index, d && d->getparameterfloat, ZEVO_DSP_PARAMETER_TYPE_FLOAT));
    char text[32] = { 0 };
    // Units of unknown type get a text buffer even when the caller wants no text; the others may
    // be given null and must cope with it. The callback has 32 bytes to write to, whatever the
    // size of the caller's buffer.
    const bool wantText = valueText || mClass.mType == ZEVO_DSP_TYPE_UNKNOWN;
    float v = 0.0f;
    ZEVO_CHECK_RESULT(d->getparameterfloat(&mState, index, &v, wantText ? text : nullptr));
    if (value)
        *value = v;
    copyValueText(valueText, textLength, text);
    return ZEVO_OK;
}

ZEVO_RESULT DSPI::getParameterInt(int index, int* value, char* valueText, int textLength)
{
    ZEVO_DSP_DESCRIPTION* d = mClass.mDescription;
    ZEVO_CHECK_RESULT(checkGetter(mClass, index, d && d->getparameterint, ZEVO_DSP_PARAMETER_TYPE_INT));
    char text[32] = { 0 };
    const bool wantText = valueText || mClass.mType == ZEVO_DSP_TYPE_UNKNOWN;
    int v = 0;
    ZEVO_CHECK_RESULT(d->getparameterint(&mState, index, &v, wantText ? text : nullptr));
    if (value)
        *value = v;
    copyValueText(valueText, textLength, text);
    return ZEVO_OK;
}

ZEVO_RESULT DSPI::getParameterBool(int index, bool* value, char* valueText, int textLength)
{
    ZEVO_DSP_DESCRIPTION* d = mClass.mDescription;
    ZEVO_CHECK_RESULT(checkGetter(mClass, index, d && d->getparameterbool, ZEVO_DSP_PARAMETER_TYPE_BOOL));
    char text[32] = { 0 };
    const bool wantText = valueText || mClass.mType == ZEVO_DSP_TYPE_UNKNOWN;
    bool v = false;
    ZEVO_CHECK_RESULT(d->getparameterbool(&mState, index, &v, wantText ? text : nullptr));
    if (value)
        *value = v;
    copyValueText(valueText, textLength, text);
    return ZEVO_OK;
}

// Passes on the pointer and length as the unit gave them, without copying the data. Unlike
// setParameterData it does not convert 3D attributes to the system's handedness.
ZEVO_RESULT DSPI::getParameterData(int index, void** data, unsigned int* length, char* valueText, int textLength)
{
    ZEVO_DSP_DESCRIPTION* d = mClass.mDescription;
    ZEVO_CHECK_RESULT(checkGetter(mClass, index, d && d->getparameterdata, ZEVO_DSP_PARAMETER_TYPE_DATA));
    char text[32] = { 0 };
    const bool wantText = valueText || mClass.mType == ZEVO_DSP_TYPE_UNKNOWN;
    void* v = nullptr;
    unsigned int l = 0;
    ZEVO_CHECK_RESULT(d->getparameterdata(&mState, index, &v, &l, wantText ? text : nullptr));
    if (data)
        *data = v;
    if (length)
        *length = l;
    copyValueText(valueText, textLength, text);
    return ZEVO_OK;
}

// ---- Channel format ----

ZEVO_RESULT DSPI::setChannelFormat(unsigned int mask, int channels, int speakerMode)
{
    if (channels < 0 || channels > ZEVO_MAX_CHANNEL_WIDTH || speakerMode < 0 || speakerMode >= ZEVO_SPEAKERMODE_MAX)
        return ZEVO_ERR_INVALID_PARAM;
    // A Return sets its own width as the mixer clocks it: its format is read under the locks below. Every
    // other unit's is written by API threads only, so it is read at once and an unchanged one takes no lock.
    const bool mixerWrites = mClass.mType == ZEVO_DSP_TYPE_RETURN;
    uint16_t newChannels = 0;
    unsigned int newMask = 0;
    int newMode = 0;
    auto weigh = [&]() {
        // Works out the wanted format into the captured locals and tells whether it differs from
        // the current one. It starts from the current width and mode, so a branch that does not
        // set one of them keeps it. The mask always becomes the one given: setting a channel count
        // alone clears it.
        newChannels = mClass.mChannels;
        newMask = mask;
        newMode = mState.source_speakermode;
        if (channels == 0 && speakerMode == 0 && mask != 0) {
            // The mask alone.
        } else if (channels > 0 && speakerMode == 0 && mask == 0) {
            newChannels = (uint16_t)channels;
        } else {
            // Reached with a speaker mode, with both a count and a mask, or with all three
            // arguments zero. The last clears the whole format. A count given by the caller always
            // wins over the one the mode implies.
            newMode = speakerMode;
            if (channels != 0 || speakerMode == 0) {
                newChannels = (uint16_t)channels;
            } else {
                // Raw mode has no channel count of its own, so the system's configured width is
                // used when there is a system.
                int count = speakerMode == ZEVO_SPEAKERMODE_RAW && mSystem ? mSystem->mSpeakerModeChannels
                                                                            : getChannelsFromSpeakerMode(speakerMode);
                // Only speakers that the mode has are counted: for a mode of 6 channels and the
                // mask 0x0F, 0x3F & 0x0F leaves four bits, hence 4 channels. The bound of 32 keeps
                // the shift within the width of an int.
                if (mask != 0 && count > 0 && count < 32)
                    count = popCount(mask & ((1u << count) - 1u));
                newChannels = (uint16_t)count;
            }
        }
        return newChannels != mClass.mChannels || newMask != mState.channelmask
               || newMode != mState.source_speakermode;
    };
    if (!mixerWrites && !weigh())
        return ZEVO_OK;
    // A mixer thread reads the format of the units in its graph while it runs a block: it changes between
    // blocks. A unit that feeds nothing (its connections as the queue's lock holds them), is not the mix's
    // head, belongs to no mixer thread and is neither a Send nor a Return (which the mixer reaches through each
    // other) is outside that graph until the queue runs again, under the queue's lock: it changes without
    // waiting for the block (a unit just made, as every new group's are). Not on the mixer thread, which takes
    // the queue's lock only before the graph's.
    const bool queueLock = mSystem && mSystem->mCrit[ZEVO_CRIT_DSP] && !mSystem->isInMixerThread();
    // The queue's lock comes before the connection lock and is given back after it. Keep this
    // order, since the mixer takes the two the same way and the reverse could deadlock.
    if (queueLock)
        mSystem->enterCrit(ZEVO_CRIT_DSP);
    const ChannelGroupI* master = mSystem ? mSystem->mMasterChannelGroup : nullptr;
    // Without a master group there is no telling whether this unit is the mix's head, so it then
    // counts as inside the graph and the connection lock is taken.
    const bool outside = queueLock && mOutputs.isEmpty() && master && master->mDSPHead != this && !isMixerOwned()
                         && !mixerWrites && mClass.mType != ZEVO_DSP_TYPE_SEND;
    const bool lock = mSystem && mSystem->mCrit[ZEVO_CRIT_DSP_CONNECTION] && !outside;
    if (lock)
        mSystem->enterCrit(ZEVO_CRIT_DSP_CONNECTION);
    // A Return is weighed for the first time here, under the lock. For the other units the values
    // found above still stand.
    if (!mixerWrites || weigh()) {
        mClass.mChannels = newChannels;
        mState.channelmask = newMask;
        mState.source_speakermode = newMode;
    }
    if (lock)
        mSystem->leaveCrit(ZEVO_CRIT_DSP_CONNECTION);
    if (queueLock)
        mSystem->leaveCrit(ZEVO_CRIT_DSP);
    return ZEVO_OK;
}

ZEVO_RESULT DSPI::getChannelFormat(unsigned int* mask, int* channels, int* speakerMode)
{
    if (mask)
        *mask = mState.channelmask;
    if (channels)
        *channels = mClass.mChannels;
    if (speakerMode)
        *speakerMode = mState.source_speakermode;
    return ZEVO_OK;
}

// ---- State ----

namespace {

// Called when a change may alter what the mix has to run: activity, bypass, delay, or a pitch
// going to or from zero. A unit without a system has no job list to mark.
void markGraphDirty(SystemI* system)
{
    if (system)
        __atomic_store_n(&system->mDSPJobList.mDirty, 1, __ATOMIC_RELAXED);
}

// Reserves a packet of `size` bytes for `unit` with the DSP lock held; the caller fills and unlocks it.
ZEVO_RESULT reservePacket(SystemI* system, int type, int size, void* target, DSPQueueCommand** packet)
{
    // `size` must be that of the whole command struct, since callers cast the packet to it and
    // write its fields. After success the caller has to unlock the packet, after failure it must
    // not.
    ZEVO_CHECK_RESULT(system->lockDSPQueueCmd(packet, size, true));
    (*packet)->setType(type);
    (*packet)->mTarget = target;
    return ZEVO_OK;
}

} // namespace

// Two records of the state are kept. The flag holds what was last asked for and is what getActive
// reports; mActive changes only when setActiveInternal runs, which for a queued request is later.
ZEVO_RESULT DSPI::setActive(bool active, bool)
{
    const bool current = (flags() & DSP_FLAG_ACTIVE) != 0;
    if (current == active)
        return ZEVO_OK;
    if (isMixerOwned() || !mSystem) {
        ZEVO_CHECK_RESULT(setActiveInternal(active, false));
    } else {
        DSPQueueCommand* packet = nullptr;
        ZEVO_CHECK_RESULT(reservePacket(mSystem, DSPCMD_SET_ACTIVE, (int)sizeof(DSPCmdSetActive), this, &packet));
        ((DSPCmdSetActive*)packet)->mActive = active ? 1 : 0;
        ZEVO_CHECK_RESULT(mSystem->unlockDSPQueueCmd(packet, true));
    }
    // Set only once the change was made or queued. If it were set earlier, a failed call would
    // make the next identical one return at the top without doing anything.
    if (active)
        setFlags(DSP_FLAG_ACTIVE);
    else
        clearFlags(DSP_FLAG_ACTIVE);
    return ZEVO_OK;
}

ZEVO_RESULT DSPI::getActive(bool* active)
{
    if (!active)
        return ZEVO_ERR_INVALID_PARAM;
    *active = (flags() & DSP_FLAG_ACTIVE) != 0;
    return ZEVO_OK;
}

ZEVO_RESULT DSPI::setActiveInternal(bool active, bool fromMixer)
{
    if (fromMixer && mSystem && !mSystem->isInMixerThread())
        ZEVO_ASSERT_FAILED("isInMixerThread()");
    if ((mActive != 0) != active)
        markGraphDirty(mSystem);
    __atomic_store_n(&mActive, (uint8_t)(active ? 1 : 0), __ATOMIC_RELAXED);
    return ZEVO_OK;
}

// Takes effect through the flag at once, without a queue packet.
ZEVO_RESULT DSPI::setBypass(bool bypass)
{
    const bool current = (flags() & DSP_FLAG_BYPASS) != 0;
    if (current != bypass)
        markGraphDirty(mSystem);
    if (bypass)
        setFlags(DSP_FLAG_BYPASS);
    else
        clearFlags(DSP_FLAG_BYPASS);
    return ZEVO_OK;
}

ZEVO_RESULT DSPI::getBypass(bool* bypass)
{
    if (!bypass)
        return ZEVO_ERR_INVALID_PARAM;
    *bypass = (flags() & DSP_FLAG_BYPASS) != 0;
    return ZEVO_OK;
}

ZEVO_RESULT DSPI::setDelay(unsigned long long start, unsigned long long end, bool stopAtEnd)
{
    // The order is checked only when both times are non-zero: 1000 to 500 is refused, 1000 with an
    // end of 0 is accepted.
    if (start && end && end < start)
        return ZEVO_ERR_INVALID_PARAM;
    if (isMixerOwned() || !mSystem)
        return setDelayInternal(start, end, stopAtEnd);
    DSPQueueCommand* packet = nullptr;
    ZEVO_CHECK_RESULT(reservePacket(mSystem, DSPCMD_SET_DELAY, (int)sizeof(DSPCmdSetDelay), this, &packet));
    DSPCmdSetDelay* cmd = (DSPCmdSetDelay*)packet;
    cmd->mStart = start;
    cmd->mEnd = end;
    cmd->mStopAtEnd = stopAtEnd ? 1 : 0;
    ZEVO_CHECK_RESULT(mSystem->unlockDSPQueueCmd(packet, true));
    return ZEVO_OK;
}

// Applies the times for both the direct and the queued path, and clears the ended mark that the
// former times may have left.
ZEVO_RESULT DSPI::setDelayInternal(unsigned long long start, unsigned long long end, bool stopAtEnd)
{
    if (start && end && end < start)
        return ZEVO_ERR_INVALID_PARAM;
    mDelayStart = start;
    mDelayEnd = end;
    storeEnded(0);
    if (stopAtEnd)
        mStopAtEnd = 1;
    markGraphDirty(mSystem);
    return ZEVO_OK;
}

// Gives the times in force. After a queued setDelay it still returns the former ones until the
// packet has run, whereas getActive reports a request immediately.
ZEVO_RESULT DSPI::getDelay(unsigned long long* start, unsigned long long* end, bool* stopAtEnd)
{
    if (start)
        *start = mDelayStart;
    if (end)
        *end = mDelayEnd;
    if (stopAtEnd)
        *stopAtEnd = mStopAtEnd != 0;
    return ZEVO_OK;
}

ZEVO_RESULT DSPI::setPitch(float pitch, bool queued)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. It
    // stands before the queue branch, so a bad pitch never gets into a packet.
    if (!(pitch >= 0.0f && pitch <= 256.0f)) {
        ZEVO_ASSERT_FAILED("pitch >= 0 && pitch <= 256");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (queued && mSystem) {
        DSPQueueCommand* packet = nullptr;
        ZEVO_CHECK_RESULT(reservePacket(mSystem, DSPCMD_SET_PITCH, (int)sizeof(DSPQueueCommand), this, &packet));
        packet->mFloat = pitch;
        ZEVO_CHECK_RESULT(mSystem->unlockDSPQueueCmd(packet, true));
        return ZEVO_OK;
    }
    // Fixed point with a 20-bit fraction: 1.5 becomes 1572864 (0x180000), and the largest pitch,
    // 256, becomes 0x10000000, which still fits 32 bits. Pitches below 1/1048576 are cut to 0.
    const unsigned int rate = (unsigned int)(pitch * 1048576.0f);
    // Going from 1.0 to 2.0 leaves the graph as it is; only a change between stopped and running
    // marks it.
    if ((rate == 0) != (mRate == 0))
        markGraphDirty(mSystem);
    mRate = rate;
    return ZEVO_OK;
}

ZEVO_RESULT DSPI::setPosition(unsigned int position, bool queued)
{
    if (queued && mSystem) {
        DSPQueueCommand* packet = nullptr;
        ZEVO_CHECK_RESULT(reservePacket(mSystem, DSPCMD_SET_POSITION, (int)sizeof(DSPCmdSetPosition), this, &packet));
        ((DSPCmdSetPosition*)packet)->mPosition = position;
        ZEVO_CHECK_RESULT(mSystem->unlockDSPQueueCmd(packet, true));
        return ZEVO_OK;
    }
    // A unit without a position callback has nothing to seek, which counts as success.
    if (mClass.mDescription && mClass.mDescription->setposition)
        return mClass.mDescription->setposition(&mState, position);
    return ZEVO_OK;
}

// Seeks this unit and, with `recurse`, the units feeding it. Those get packets and not direct
// calls, so when this runs from the queue its own callback comes before theirs.
ZEVO_RESULT DSPI::setPositionInternal(unsigned int position, bool recurse)
{
    if (recurse && mSystem) {
        // Packets appended while the queue runs are carried out in the same execution.
        for (LinkedListNode* n = mInputs.getNext(); n != &mInputs; n = n->getNext()) {
            DSPConnectionI* c = (DSPConnectionI*)n->getData();
            if (c->mInputUnit)
                ZEVO_CHECK_RESULT(c->mInputUnit->setPosition(position, true));
        }
    }
    if (mClass.mDescription && mClass.mDescription->setposition)
        return mClass.mDescription->setposition(&mState, position);
    return ZEVO_OK;
}

// Queued for an ordinary unit, so that the reset keeps its place among the commands sent before
// it.
ZEVO_RESULT DSPI::reset()
{
    if (isMixerOwned() || !mSystem)
        return resetInternal();
    DSPQueueCommand* packet = nullptr;
    ZEVO_CHECK_RESULT(reservePacket(mSystem, DSPCMD_RESET, (int)sizeof(DSPQueueCommand), this, &packet));
    ZEVO_CHECK_RESULT(mSystem->unlockDSPQueueCmd(packet, true));
    return ZEVO_OK;
}

// Clears the meters here because the unit's own reset callback is optional.
ZEVO_RESULT DSPI::resetInternal()
{
    clearMeters();
    if (mClass.mDescription && mClass.mDescription->reset)
        return mClass.mDescription->reset(&mState);
    return ZEVO_OK;
}

// Refuses reserved and attached units before changing anything, so those keep a valid handle. Then
// there are two ways out: a mixer-owned unit, or one in its owner's memory, is taken down before
// the call returns, while any other is left to the mixer and the update.
ZEVO_RESULT DSPI::release()
{
    if (!mSystem)
        return ZEVO_OK;
    if (flags() & DSP_FLAG_RESERVED)
        return ZEVO_ERR_DSP_RESERVED;
    if (flags() & DSP_FLAG_ATTACHED) {
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "DSPI::release",
                 "WARNING.  Failed to release because unit is still attached.  Use removeDSP function first.\n");
        return ZEVO_ERR_DSP_IN_GRAPH;
    }
    // The voices in use are walked only for a unit that was ever played as one's source, not for every fader
    // and effect of a crowd taken down.
    if (flags() & DSP_FLAG_FED_A_VOICE)
        ZEVO_CHECK_RESULT(mSystem->stopDSPChannels(this));
    if (flags() & (DSP_FLAG_MIXER_OWNED | DSP_FLAG_OWNER_MEMORY)) {
        // Packets hold a plain pointer to their target. Those still queued for this unit have to
        // run before it goes, or they would act on a dead one.
        ZEVO_CHECK_RESULT(mSystem->flushDSPQueue(true));
        ZEVO_CHECK_RESULT(mSystem->lockDSPGraph());
        // The result is kept and checked only after the unlock, because the checking macro returns
        // early and would leave the graph locked.
        ZEVO_RESULT result = disconnectAllInternal(true, true);
        mSystem->unlockDSPGraph();
        ZEVO_CHECK_RESULT(result);
        return releaseInternal();
    }
    DSPQueueCommand* packet = nullptr;
    // Reserved before the handle is retired: if the queue has no packet to give, the unit stays
    // valid and can be released again.
    ZEVO_CHECK_RESULT(reservePacket(mSystem, DSPCMD_DISCONNECT_ALL, (int)sizeof(DSPCmdDisconnectAll), this, &packet));
    DSPCmdDisconnectAll* cmd = (DSPCmdDisconnectAll*)packet;
    cmd->mInputs = 1;
    cmd->mOutputs = 1;
    cmd->mRelease = 1;
    // The handle is invalid from here on; the mixer detaches the unit and the update frees it.
    setFlags(DSP_FLAG_RELEASE_PENDING);
    mReleasePending = true;
    units().retire(__atomic_load_n(&mHandleEntry, __ATOMIC_ACQUIRE));
    mMadeNode.removeNode();
    // Unlocking hands the packet over, after which the unit may be freed at any time. No member
    // may be touched from here on.
    ZEVO_CHECK_RESULT(mSystem->unlockDSPQueueCmd(packet, true));
    return ZEVO_OK;
}

// The last step of both release paths. The unit has to be disconnected by then, and unless its
// memory is the owner's, it no longer exists when this returns.
ZEVO_RESULT DSPI::releaseInternal()
{
    ZEVO_RESULT result = ZEVO_OK;
    // Comes first, while the unit's buffers and description still exist. An error from it is
    // remembered and returned, but the teardown goes on.
    if (mClass.mDescription && mClass.mDescription->release)
        result = mClass.mDescription->release(&mState);
    if (mProfileContextMemory)
        setMeteringEnabled(false, false);
    if ((flags() & DSP_FLAG_FROM_PLUGIN) && mSystem && mSystem->mPluginFactory) {
        DSPNode* node = nullptr;
        // The plug-in may no longer be registered, so its node is looked up by handle, and its
        // unit count is never taken below zero.
        if (mSystem->mPluginFactory->getDSP(mClass.mPluginHandle, &node) == ZEVO_OK && node->mUnitCount > 0)
            node->mUnitCount--;
    }
    mBuffer.release();
    mSideChainBuffer.release();
    // Done after the release callback, which is reached through this very description.
    if ((flags() & DSP_FLAG_OWNS_DESCRIPTION) && mClass.mDescription) {
        ZEVO_Memory_Free(mClass.mDescription);
        mClass.mDescription = nullptr;
    }
    if (!(flags() & DSP_FLAG_OWNER_MEMORY)) {
        // Read before the destructor ends the members' lives. It is the allocated block and not
        // `this`, which DSPWaveTable::create rounds up to 16 bytes: a block at 0x1008 holds its
        // unit at 0x1010, and only 0x1008 may be freed.
        void* memory = mMemory;
        mCheck = ZEVO_DSP_DEAD;
        this->~DSPI();
        if (memory)
            ZEVO_Memory_Free(memory);
    }
    return result;
}

// ---- Channel buffers for effects ----

ZEVO_RESULT DSPI::interleave(const float* const* inputs, float* output, int channels, unsigned int length)
{
    // Every pointer is checked before the kernel runs, so a bad argument leaves the output
    // unwritten.
    if (!inputs) {
        ZEVO_ASSERT_FAILED("inbuffer");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!output) {
        ZEVO_ASSERT_FAILED("outbuffer");
        return ZEVO_ERR_INVALID_PARAM;
    }
    for (int i = 0; i < channels; i++) {
        if (!inputs[i]) {
            ZEVO_ASSERT_FAILED("inbuffer[i]");
            return ZEVO_ERR_INVALID_PARAM;
        }
    }
    // Keeps the frame count within the range of a signed 32-bit int.
    if (length >= 0x80000000u) {
        ZEVO_ASSERT_FAILED("length < 0x80000000");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (channels > 0)
        gVectorKernels.interleaveChannels(inputs, output, channels, length);
    return ZEVO_OK;
}

ZEVO_RESULT DSPI::deinterleave(const float* input, float* const* outputs, int inChannels, int outChannels,
                               unsigned int length)
{
    if (!input) {
        ZEVO_ASSERT_FAILED("inbuffer");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!outputs) {
        ZEVO_ASSERT_FAILED("outbuffer");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // The two channel counts may differ. The pointers checked are the output ones, as many as
    // `outChannels` says.
    for (int i = 0; i < outChannels; i++) {
        if (!outputs[i]) {
            ZEVO_ASSERT_FAILED("outbuffer[i]");
            return ZEVO_ERR_INVALID_PARAM;
        }
    }
    if (length >= 0x80000000u) {
        ZEVO_ASSERT_FAILED("length < 0x80000000");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // With no channels on either side nothing is written and the call succeeds, so the outputs
    // keep their old contents.
    if (inChannels > 0 && outChannels > 0)
        gVectorKernels.deinterleaveChannels(input, outputs, inChannels, outChannels, length);
    return ZEVO_OK;
}

} // namespace Zevo

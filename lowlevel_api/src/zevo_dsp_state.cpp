// Services that DSP unit code reaches through its state record.
#include "zevo_debug.h"
#include "zevo_dspi.h"
#include "zevo_memory.h"
#include "zevo_output.h"
#include "zevo_systemi.h"
#include "zevo_threadsafe.h"

#include <string.h>

namespace Zevo {

namespace {

// The instance of a state: its unit's, else the one at the state's instance index.
ZEVO_RESULT systemOfState(ZEVO_DSP_STATE* state, SystemI** system)
{
    // A state that carries a unit is answered from that unit alone: if its mSystem is null the
    // result is ZEVO_ERR_INTERNAL, with no fallback to the index.
    if (state->instance) {
        *system = ((DSPI*)state->instance)->mSystem;
        return *system ? ZEVO_OK : ZEVO_ERR_INTERNAL;
    }
    // The cast folds the two range checks into one: an index of -1 becomes 4294967295 and fails
    // the same comparison as one that is too large. Only an index below ZEVO_MAX_SYSTEMS reaches
    // the lookup, which may still find no system there.
    if ((unsigned int)state->systemobject >= ZEVO_MAX_SYSTEMS)
        return ZEVO_ERR_INVALID_HANDLE;
    *system = gGlobals->system(state->systemobject);
    return *system ? ZEVO_OK : ZEVO_ERR_INTERNAL;
}

void* stateAlloc(unsigned int size, unsigned int type, const char* source)
{
    // The caller's type bits are kept and ZEVO_MEMORY_PLUGIN is added, which marks the block as a
    // plug-in's in the pool. A null source is booked under "dsp".
    return gGlobals->mMemPool->alloc(size, source ? source : "dsp", 0, type | ZEVO_MEMORY_PLUGIN, false);
}

void* stateRealloc(void* ptr, unsigned int size, unsigned int, const char* source)
{
    return gGlobals->mMemPool->realloc(ptr, size, source ? source : "dsp", 0);
}

void stateFree(void* ptr, unsigned int, const char* source)
{
    // Freeing null does nothing, so a unit's release code may pass pointers it never filled.
    if (ptr)
        gGlobals->mMemPool->free(ptr, source ? source : "dsp", 0);
}

ZEVO_RESULT stateGetSampleRate(ZEVO_DSP_STATE* state, int* rate)
{
    if (!state || !rate)
        return ZEVO_ERR_INVALID_PARAM;
    SystemI* system = nullptr;
    // The lookup needs no unit, so a state with just a valid instance index can ask for the rate;
    // stateGetClock and stateGetUserData, by contrast, refuse a state without one.
    ZEVO_CHECK_RESULT(systemOfState(state, &system));
    *rate = system->mSampleRate;
    return ZEVO_OK;
}

ZEVO_RESULT stateGetBlockSize(ZEVO_DSP_STATE* state, unsigned int* blockSize)
{
    if (!state || !blockSize)
        return ZEVO_ERR_INVALID_PARAM;
    SystemI* system = nullptr;
    ZEVO_CHECK_RESULT(systemOfState(state, &system));
    *blockSize = system->mDSPBlockSize;
    return ZEVO_OK;
}

ZEVO_RESULT stateGetSpeakerModes(ZEVO_DSP_STATE* state, int* mixerMode, int* outputMode);

ZEVO_RESULT stateGetClock(ZEVO_DSP_STATE* state, unsigned long long* clock, unsigned int* offset,
                          unsigned int* length)
{
    if (!state || !state->instance)
        return ZEVO_ERR_INVALID_PARAM;
    DSPI* unit = (DSPI*)state->instance;
    // The three outputs are optional and filled separately. The shift drops the low 20 bits of the
    // unit's clock, so a raw value of 5 * 1048576 + 7 is reported as 5.
    if (clock)
        *clock = unit->dspClock() >> 20; // a group moving under a new parent sets it while the mixer runs
    if (offset)
        *offset = unit->mBlockOffset;
    if (length)
        *length = unit->mBlockLength;
    return ZEVO_OK;
}

ZEVO_RESULT stateGetUserData(ZEVO_DSP_STATE* state, void** userData)
{
    if (!state || !userData || !state->instance)
        return ZEVO_ERR_INVALID_PARAM;
    *userData = ((DSPI*)state->instance)->mUserData;
    return ZEVO_OK;
}

// numListeners works both ways: on entry it is the capacity of attributes, on return the number of
// entries written.
ZEVO_RESULT stateGetListenerAttributes(ZEVO_DSP_STATE* state, int* numListeners, ZEVO_3D_VECTORS* attributes)
{
    if (!state || !numListeners || !attributes) {
        ZEVO_ASSERT_FAILED("dsp_state && numListeners && attributes");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!state->instance) {
        ZEVO_ASSERT_FAILED("dsp_state->instance");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (*numListeners <= 0) {
        ZEVO_ASSERT_FAILED("*numListeners > 0");
        return ZEVO_ERR_INVALID_PARAM;
    }
    DSPI* unit = (DSPI*)state->instance;
    SystemI* sys = unit->mSystem;
    if (!sys) {
        ZEVO_ASSERT_FAILED("sys");
        return ZEVO_ERR_INTERNAL;
    }
    // A capacity of 8 with 2 listeners present returns 2 and leaves the other six entries
    // untouched; a capacity of 1 returns the first listener alone.
    if (*numListeners > sys->mNumListeners)
        *numListeners = sys->mNumListeners;
    // Units built for version 109 and later always see left-handed coordinates.
    bool flip = (sys->mFlags & ZEVO_INIT_3D_RIGHTHANDED) && unit->mClass.mDescription
        && unit->mClass.mDescription->sdkversion >= 109;
    for (int i = 0; i < *numListeners; i++) {
        const Listener& l = sys->mListener[i];
        ZEVO_3D_VECTORS& out = attributes[i];
        out.position = l.mPosition;
        out.velocity = l.mVelocity;
        out.forward = l.mForward;
        out.up = l.mUp;
        // Changing handedness mirrors one axis, so Z is negated in all four vectors; leaving out
        // forward or up would turn the listener against its own position. The sign changes are
        // made in the caller's copy, never in the system's listener.
        if (flip) {
            out.position.z = -out.position.z;
            out.velocity.z = -out.velocity.z;
            out.forward.z = -out.forward.z;
            out.up.z = -out.up.z;
        }
    }
    return ZEVO_OK;
}

ZEVO_RESULT stateGetSpeakerModes(ZEVO_DSP_STATE* state, int* mixerMode, int* outputMode)
{
    if (!state)
        return ZEVO_ERR_INVALID_PARAM;
    SystemI* system = nullptr;
    ZEVO_CHECK_RESULT(systemOfState(state, &system));
    if (mixerMode)
        *mixerMode = system->mSpeakerMode;
    // Without an output object there is no separate output mode, and the mixer's own mode is
    // reported in its place.
    if (outputMode)
        *outputMode = system->mOutput ? (int)system->mOutput->mSpeakerMode : system->mSpeakerMode;
    return ZEVO_OK;
}

} // namespace

// Fills the callback table that lives inside the system.
void wireDSPStateFunctions(SystemI* system)
{
    ZEVO_DSP_STATE_FUNCTIONS& f = system->mDSPStateFunctions;
    // Clearing first makes every entry that is not assigned below read as null instead of leftover
    // memory.
    memset(&f, 0, sizeof(f));
    f.alloc = stateAlloc;
    f.realloc = stateRealloc;
    f.free = stateFree;
    f.getsamplerate = stateGetSampleRate;
    f.getblocksize = stateGetBlockSize;
    // The dft and pan entries are addresses of tables inside the same system, not copies: later
    // changes to those tables are seen through them, and they are valid only as long as the system
    // exists.
    f.dft = &system->mDSPDFTFunctions;
    f.pan = &system->mDSPPanFunctions;
    f.getspeakermode = stateGetSpeakerModes;
    f.getclock = stateGetClock;
    f.getlistenerattributes = stateGetListenerAttributes;
    f.log = debugLog;
    f.getuserdata = stateGetUserData;
}

} // namespace Zevo

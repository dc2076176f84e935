/*
 * Keeps a count of open maker scopes for each thread and a held flag on each object. A refusal
 * needs both a set flag and a count of zero, so one thread may be refused a held object while
 * another, inside a maker scope, is let through.
 */
#include "zevo_held.h"

#include "zevo.h"
#include "zevo_channelgroupi.h"
#include "zevo_dspi.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"
#include "zevo_threadsafe.h"

namespace Zevo {

namespace Held {

namespace {

thread_local int tMakerDepth = 0;

} // namespace

MakerCall::MakerCall() { tMakerDepth++; }

MakerCall::~MakerCall() { tMakerDepth--; }

GameCall::GameCall() : mDepth(tMakerDepth) { tMakerDepth = 0; }

// Puts the saved count back: with two maker scopes open, the callback runs at 0 and the maker
// resumes at 2.
GameCall::~GameCall() { tMakerDepth = mDepth; }

bool refused(bool held) { return held && tMakerDepth == 0; }

ZEVO_RESULT hold(System* system, bool held)
{
    SystemI* systemi = nullptr;
    InstanceCall call;
    ZEVO_CHECK_RESULT(SystemI::validateCall(system, &systemi, &call));
    systemi->mHeld = held;
    return ZEVO_OK;
}

ZEVO_RESULT hold(ChannelGroup* group, bool held)
{
    ChannelGroupI* groupi = nullptr;
    AutoUpdateLock lock;
    ZEVO_CHECK_RESULT(ChannelGroupI::validate(group, &groupi, &lock));
    groupi->mHeld = held;
    // Its fader goes with it: disconnected, the group would leave the mix.
    if (groupi->mDSPFader)
        groupi->mDSPFader->mHeld = held;
    return ZEVO_OK;
}

ZEVO_RESULT hold(DSP* unit, bool held)
{
    DSPI* uniti = nullptr;
    AutoUpdateLock lock;
    ZEVO_CHECK_RESULT(DSPI::validate(unit, &uniti, &lock));
    uniti->mHeld = held;
    return ZEVO_OK;
}

ZEVO_RESULT hold(Sound* sound, bool held)
{
    SoundI* soundi = nullptr;
    ZEVO_CHECK_RESULT(SoundI::validate(sound, &soundi));
    // Atomic release store, because this overload takes no update lock as the group and unit ones
    // do.
    __atomic_store_n(&soundi->mHeld, held, __ATOMIC_RELEASE);
    return ZEVO_OK;
}

} // namespace Held

} // namespace Zevo

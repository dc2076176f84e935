// Profiler server of an engine instance: created at init with profiling, pumped once per update, released
// at close. Network trouble never becomes an error of the engine's own calls: the server drops a bad peer.
#include "zevo_debug.h"
#include "zevo_profile.h"
#include "zevo_profile_dsp.h"
#include "zevo_profile_stats.h"
#include "zevo_systemi.h"

namespace Zevo {

ZEVO_RESULT SystemI::initProfiler()
{
    if (mProfile)
        return ZEVO_OK;
    const char* bindAddress = mAdvancedSettings.profilerBindAddress;
    ZEVO_CHECK_RESULT(Profile::create(&mProfile, true, mAdvancedSettings.profilerPort, bindAddress));
    ZEVO_RESULT created = ProfileDsp::create(mProfile, this, &mProfileDsp);
    if (created == ZEVO_OK)
        created = ProfileStats::create(mProfile, this, nullptr);
    if (created != ZEVO_OK) {
        mProfile->release();
        mProfile = nullptr;
        return ZEVO_TRACE(created);
    }

    // Start listening now, so that a tool can connect before the first update. A port that cannot be taken
    // is retried by every later update; it does not stop the engine.
    ZEVO_RESULT result = mProfile->init();
    if (result != ZEVO_OK)
        traceResult(result, ZEVO_SRC, __LINE__);
    return ZEVO_OK;
}

void SystemI::updateProfiler()
{
    if (!mProfile)
        return;
    // The snapshot of the graph is taken here under the graph locks, so that the mixer does not change the
    // graph while it is walked.
    if (mProfileDsp && !mProfileDsp->pending()) {
        lockDSPGraph();
        ZEVO_RESULT captured = mProfileDsp->capture();
        unlockDSPGraph();
        if (captured != ZEVO_OK)
            traceResult(captured, ZEVO_SRC, __LINE__);
    }
    ZEVO_RESULT result = mProfile->init();
    if (result != ZEVO_OK)
        traceResult(result, ZEVO_SRC, __LINE__);
}

void SystemI::releaseProfiler()
{
    if (!mProfile)
        return;
    ZEVO_RESULT result = mProfile->release();
    if (result != ZEVO_OK)
        traceResult(result, ZEVO_SRC, __LINE__);
    mProfile = nullptr;
    mProfileDsp = nullptr;
}

} // namespace Zevo

// One update of a runtime manager: live update, then the bank loads and unloads that the bank loader has
// finished, then the playback core.
#include "zevo_debug.h"
#include "zevo_runtime_manager.h"

namespace Zevo {

ZEVO_RESULT Manager::update(void* meter, bool clockSampled)
{
    if (!mIsInitialized) {
        ZEVO_ASSERT_FAILED("mIsInitialized");
        return ZEVO_ERR_RUNTIME_UNINITIALIZED;
    }
    ZEVO_CHECK_RESULT(mLiveUpdate->update());
    ZEVO_CHECK_RESULT(processBankLoads());
    if (!mPlaybackSystem) {
        ZEVO_ASSERT_FAILED("mPlaybackSystem");
        return ZEVO_ERR_INTERNAL;
    }
    ZEVO_CHECK_RESULT(mPlaybackSystem->update(meter, clockSampled));
    return ZEVO_OK;
}

ZEVO_RESULT Manager::preUpdate()
{
    if (!mPlaybackSystem) {
        ZEVO_ASSERT_FAILED("mPlaybackSystem");
        return ZEVO_ERR_INTERNAL;
    }
    return ZEVO_OK;
}

} // namespace Zevo

// Public DSPConnection methods: check the handle, lock, forward to DSPConnectionI, report failures.
#include "zevo.h"

#include "zevo_api_frame.h"
#include "zevo_channelcontroli.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_threadsafe.h"

namespace Zevo {

ZEVO_RESULT DSPConnection::setMixMatrix(float* matrix, int outChannels, int inChannels, int inChannelHop)
{
    DSPConnectionI* connectioni = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = DSPConnectionI::validate(this, &connectioni, &lock);
    // The same shapes, row hops and gains as a channel's matrix.
    if (result == ZEVO_OK && matrix)
        result = checkChannelMatrix(matrix, outChannels, inChannels, inChannelHop);
    if (result == ZEVO_OK)
        result = connectioni->setMixMatrix(matrix, outChannels, inChannels, inChannelHop, 64, true);
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_DSPCONNECTION, this, "DSPConnection::setMixMatrix", matrix,
                       outChannels, inChannels, inChannelHop);
}

} // namespace Zevo

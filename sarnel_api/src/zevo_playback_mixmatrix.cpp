#include "zevo_playback_mixmatrix.h"

#include "zevo.h"
#include "zevo_debug.h"
#include "zevo_dsp.h"
#include "zevo_memory.h"

namespace Zevo {

namespace {

/// Channel count of a speaker mode, 0 when the engine knows none for it.
int channelsOf(System* system, int mode)
{
    int channels = 0;
    return system->getSpeakerModeChannels(mode, &channels) == ZEVO_OK ? channels : 0;
}

} // namespace

ZEVO_RESULT applyDefaultMixMatrix(System* system, int sourceMode, uint32_t sourceMask, int parentMode,
                                  DSPConnection* connection)
{
    if (!connection)
        return ZEVO_OK;
    const int in = channelsOf(system, sourceMode);
    const int out = channelsOf(system, parentMode);
    if (sourceMode == parentMode || in <= 0 || out <= 0 || sourceMask != 0)
        return ZEVO_TRACE(connection->setMixMatrix(nullptr, 0, 0, 0));
    float stack[64];
    float* matrix = stack;
    const int count = in * out;
    if (count > 64) {
        matrix = (float*)ZEVO_Memory_Alloc(sizeof(float) * (size_t)count);
        if (!matrix) {
            ZEVO_ASSERT_FAILED("_memory");
            return ZEVO_ERR_MEMORY;
        }
    }
    ZEVO_RESULT result = system->getDefaultMixMatrix(sourceMode, parentMode, matrix, in);
    if (result == ZEVO_OK)
        result = connection->setMixMatrix(matrix, out, in, in);
    if (matrix != stack)
        ZEVO_Memory_Free(matrix);
    return ZEVO_TRACE(result);
}

} // namespace Zevo

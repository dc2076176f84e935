/*
 * Picks the mixing between two speaker modes and hands it to a DSP connection or a channel group.
 * Both public overloads wrap their destination in a MatrixTarget and pass it to applyMatrix, so
 * the choice between a default matrix and none is made in one place. A target gets either a filled
 * matrix with its channel counts or null with zero counts, and the buffer lives only until
 * applyMatrix returns.
 */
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

/// Where a matrix goes (null: the default mixing).
class MatrixTarget
{
public:
    virtual ~MatrixTarget() = default;
    virtual ZEVO_RESULT set(float* matrix, int out, int in) = 0;
};

class ConnectionTarget : public MatrixTarget
{
public:
    explicit ConnectionTarget(DSPConnection* connection) : mConnection(connection) { }
    ZEVO_RESULT set(float* matrix, int out, int in) override
    {
        return ZEVO_TRACE(mConnection->setMixMatrix(matrix, out, in, in));
    }

private:
    DSPConnection* mConnection;
};

class GroupTarget : public MatrixTarget
{
public:
    GroupTarget(ChannelGroup* group, int sourceMode) : mGroup(group), mSourceMode(sourceMode) { }
    ZEVO_RESULT set(float* matrix, int out, int in) override
    {
        DSP* tail = nullptr;
        ZEVO_CHECK_RESULT(mGroup->getDSP(ZEVO_CHANNELCONTROL_DSP_TAIL, &tail));
        // Null also puts the tail's format back to zeros, undoing an earlier matrix's format. A
        // failure here returns before the group's matrix is touched.
        ZEVO_CHECK_RESULT(matrix ? tail->setChannelFormat(0, in, mSourceMode) : tail->setChannelFormat(0, 0, 0));
        return ZEVO_TRACE(mGroup->setMixMatrix(matrix, out, in, in));
    }

private:
    ChannelGroup* mGroup;
    int mSourceMode;
};

ZEVO_RESULT applyMatrix(System* system, int sourceMode, uint32_t sourceMask, int parentMode, MatrixTarget* target)
{
    const int in = channelsOf(system, sourceMode);
    const int out = channelsOf(system, parentMode);
    if (sourceMode == parentMode || in <= 0 || out <= 0 || sourceMask != 0)
        return ZEVO_TRACE(target->set(nullptr, 0, 0));
    // Up to 64 coefficients stay on the stack, such as 8 in by 8 out; 12 in by 8 out makes 96 and
    // goes to the heap.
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
    // `in` is passed as the last argument here and in the targets' setMixMatrix calls, so both
    // sides agree on the layout. The result is kept rather than returned at once, so that a heap
    // buffer is freed on failure too.
    ZEVO_RESULT result = system->getDefaultMixMatrix(sourceMode, parentMode, matrix, in);
    if (result == ZEVO_OK)
        result = target->set(matrix, out, in);
    if (matrix != stack)
        ZEVO_Memory_Free(matrix);
    return ZEVO_TRACE(result);
}

} // namespace

ZEVO_RESULT applyDefaultMixMatrix(System* system, int sourceMode, uint32_t sourceMask, int parentMode,
                                  DSPConnection* connection)
{
    // A null connection is not an error: there is nothing to set, so the call succeeds.
    if (!connection)
        return ZEVO_OK;
    ConnectionTarget target(connection);
    return ZEVO_TRACE(applyMatrix(system, sourceMode, sourceMask, parentMode, &target));
}

ZEVO_RESULT applyDefaultMixMatrix(System* system, int sourceMode, uint32_t sourceMask, int parentMode,
                                  ChannelGroup* group)
{
    if (!group)
        return ZEVO_OK;
    GroupTarget target(group, sourceMode);
    return ZEVO_TRACE(applyMatrix(system, sourceMode, sourceMask, parentMode, &target));
}

} // namespace Zevo

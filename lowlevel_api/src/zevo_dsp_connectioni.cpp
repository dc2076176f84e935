// DSP connection: lifecycle, API-side and mixer-side volume and matrix, ramps and the block mix.
#include "zevo_dsp_connectioni.h"

#include "zevo_debug.h"
#include "zevo_dsp_queue.h"
#include "zevo_kernels.h"
#include "zevo_kernels_internal.h"
#include "zevo_memory.h"
#include "zevo_systemi.h"
#include "zevo_threadsafe.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

namespace Zevo {

namespace {

// Doubles as the row stride of the matrices the default-mix builders write and as the upper limit
// for channel counts on either side of a matrix.
const int kRow = ZEVO_MIX_MATRIX_SIZE;
// Speaker index of the low-frequency channel (FL, FR, C, LFE, ...).
const int LFE = 3;

// Gain of each input when N channels fold into one output.
const float kMonoGains[8] = { 1.0f, 0.70710677f, 0.57735026f, 0.5f, 0.4472136f, 0.4082483f, 0.37796447f, 0.35355338f };

// `n` counts from zero. With mask 0x33 (bits 0, 1, 4, 5) and n = 2, bits 0 and 1 use up the count
// and bit 4 is returned. A mask with too few set bits gives -1, which callers must test before
// indexing.
int nthSetBit(unsigned int mask, int n)
{
    for (int bit = 0; bit < 32; bit++) {
        if (mask & (1u << bit)) {
            if (n == 0)
                return bit;
            n--;
        }
    }
    return -1;
}

} // namespace

// ---- MixMatrix ----

ZEVO_RESULT MixMatrix::alloc(int numout, int numin)
{
    // Drops the previous buffer first, so this can be called on a matrix already in use. If the
    // allocation then fails, mData is null while the counts keep their old values, which is why
    // users test mData before the shape.
    free();
    mData = (float*)ZEVO_Memory_Calloc(sizeof(float) * (size_t)numout * (size_t)numin);
    if (!mData)
        return ZEVO_ERR_MEMORY;
    mNumOut = (int16_t)numout;
    mNumIn = (int16_t)numin;
    return ZEVO_OK;
}

// Borrows `storage` instead of owning it: the block must hold numout * numin floats and outlive
// its use here. Setting mInline keeps free() from handing it to the allocator.
void MixMatrix::useStorage(float* storage, int numout, int numin)
{
    free();
    memset(storage, 0, sizeof(float) * (size_t)numout * (size_t)numin);
    mData = storage;
    mInline = 1;
    mNumOut = (int16_t)numout;
    mNumIn = (int16_t)numin;
}

void MixMatrix::free()
{
    if (mData && !mInline)
        ZEVO_Memory_Free(mData);
    // The counts stay as they were; a caller that wants an empty shape, such as
    // DSPConnectionI::reset, zeroes them itself.
    mData = nullptr;
    mInline = 0;
}

ZEVO_RESULT MixMatrix::copy(const MixMatrix& other)
{
    if (!other.mData) {
        free();
        mNumIn = other.mNumIn;
        mNumOut = other.mNumOut;
        return ZEVO_OK;
    }
    // Only the number of floats is compared, so a 2x4 buffer is reused for a 4x2 matrix and takes
    // the new counts below. The gains are copied into this object's own buffer, and the other's
    // pointer is not shared.
    if (!mData || mNumIn * mNumOut != other.mNumIn * other.mNumOut)
        ZEVO_CHECK_RESULT(alloc(other.mNumOut, other.mNumIn));
    mNumIn = other.mNumIn;
    mNumOut = other.mNumOut;
    memcpy(mData, other.mData, sizeof(float) * (size_t)mNumIn * (size_t)mNumOut);
    return ZEVO_OK;
}

// Keeps the current shape: gains outside it are cropped, and cells the input does not cover become
// zero. A null matrix therefore clears everything.
void MixMatrix::set(const float* matrix, int outchannels, int inchannels, int hop)
{
    if (!mData)
        return;
    // A hop of zero or less means the rows are packed without gaps.
    if (hop <= 0)
        hop = inchannels;
    // One pass per row over the storage, taking the given corner and clearing the rest: a 3D voice sets its
    // matrix on every update, on the API side and again in the mixer.
    const int rows = matrix ? (outchannels < mNumOut ? outchannels : mNumOut) : 0;
    const int cols = inchannels < mNumIn ? inchannels : mNumIn;
    const int numin = mNumIn;
    float* row = mData;
    for (int o = 0; o < mNumOut; o++, row += numin) {
        // Rows below the given ones get n = 0, so the source is not read for them and the whole
        // row is cleared.
        const int n = o < rows ? cols : 0;
        const float* from = n > 0 ? matrix + (ptrdiff_t)o * hop : nullptr;
        for (int i = 0; i < numin; i++)
            row[i] = i < n ? from[i] : 0.0f;
    }
}

// Bit n stands for speaker n in the order FL, FR, C, LFE and so on. Four channels give 0x33,
// speakers 0, 1, 4 and 5, leaving out centre and LFE; five give 0x37, leaving out only the LFE.
unsigned int defaultChannelMask(int channels)
{
    switch (channels) {
    case 0:
        return 0;
    case 1:
        return 0x1;
    case 2:
        return 0x3;
    case 4:
        return 0x33;
    case 5:
        return 0x37;
    case 6:
        return 0x3F;
    case 8:
        return 0xFF;
    default:
        // 3, 7 and more than 8 channels hold their speakers in order.
        return 0xFFFFFFFFu;
    }
}

namespace {

// Writes the default routing into the corner of `m`, which holds zeros.
void fillDefaultMix(float* m, float gain, bool raw, int outchannels, int inchannels, unsigned int inMask)
{
    const unsigned int outMask = defaultChannelMask(outchannels);
    // Remembered before inMask is replaced by the default, because it later decides between
    // one-to-one routing and the speaker table.
    const bool explicitMask = inMask != 0;
    if (!inMask)
        inMask = defaultChannelMask(inchannels);

    // Channel n goes to channel n, whatever speakers the masks name. With `raw` and 2 inputs into
    // 6 outputs only the first two outputs get signal; the others keep the zeros the caller wrote.
    if (inchannels == outchannels || raw) {
        for (int c = 0; c < outchannels && c < inchannels; c++)
            m[c * kRow + c] = gain;
        return;
    }

    // Counts the speakers that contribute, without the LFE. Six inputs with mask 0x3F give n = 5,
    // so each gets 0.4472136, one over the square root of five, and the squared gains add up to
    // one.
    if (outchannels == 1) {
        int n = 0;
        for (int bit = 0; bit < 8 && n < inchannels; bit++) {
            if (bit != LFE && (inMask & (1u << bit)))
                n++;
        }
        // No speaker besides the LFE: nothing contributes.
        const float monoGain = n > 0 ? kMonoGains[n - 1] : 0.0f;
        for (int c = 0; c < inchannels && c < 8; c++) {
            // Index 3 is the LFE only if the mask has that bit. Four inputs with the default mask
            // 0x33 have an ordinary speaker there, so it is mixed in and all four get 0.5.
            if (c == LFE && (inMask & (1u << LFE)))
                continue;
            m[c] = gain * monoGain;
        }
        return;
    }

    // The table covers eight speakers, so outputs from the ninth on stay silent.
    const int f = outchannels < 8 ? outchannels : 8;
    // More than eight inputs are treated as a run of stereo pairs: even channels use speaker 0,
    // odd ones speaker 1, and the table is requested for two inputs.
    const bool folded = inchannels > 8;
    const int e = folded ? 2 : inchannels;
    float table[8][8];
    // A mask given by the caller turns off folding between speakers: each input reaches only the
    // output with the same speaker and is silent if the output layout lacks it.
    if (explicitMask) {
        memset(table, 0, sizeof(table));
        for (int s = 0; s < 8; s++)
            table[s][s] = 1.0f;
    } else {
        Kernels::speakerMixTable(f, e, table);
    }
    for (int o = 0; o < f; o++) {
        const int outSpeaker = nthSetBit(outMask, o);
        for (int c = 0; c < inchannels; c++) {
            const int inSpeaker = folded ? (c & 1) : nthSetBit(inMask, c);
            // The table is indexed by speaker, not by channel: output row 2 of a four-channel
            // layout reads speaker 4. Channels beyond the bits of the mask come back as -1 and
            // keep their zero gain.
            if (outSpeaker >= 0 && outSpeaker < 8 && inSpeaker >= 0 && inSpeaker < 8)
                m[o * kRow + c] = gain * table[outSpeaker][inSpeaker];
        }
    }
}

} // namespace

void buildDefaultMixMatrix(float* m, float gain, bool raw, int outchannels, int inchannels, unsigned int inMask)
{
    // Cleared before the range check, so counts out of range yield a silent matrix rather than
    // stale gains. `m` must hold kRow * kRow floats.
    memset(m, 0, sizeof(float) * kRow * kRow);
    if (outchannels < 1 || inchannels < 1 || outchannels > kRow || inchannels > kRow)
        return;
    fillDefaultMix(m, gain, raw, outchannels, inchannels, inMask);
}

void buildDefaultMixCorner(float* m, float gain, bool raw, int outchannels, int inchannels, unsigned int inMask)
{
    // A stereo voice into a stereo bus clears four floats instead of the whole 4 KB matrix.
    for (int o = 0; o < outchannels; o++)
        memset(m + o * kRow, 0, sizeof(float) * (size_t)inchannels);
    // No range check here: the caller must pass counts from 1 to kRow. Cells outside the corner
    // keep their old contents and must not be read as gains.
    fillDefaultMix(m, gain, raw, outchannels, inchannels, inMask);
}

// ---- Lifecycle ----

DSPConnectionI::DSPConnectionI()
    : mSystem(nullptr)
    , mApiVolume(1.0f)
    , mApiRampLength(0)
    , mApiMixMatrix()
    , mApiMatrixStorage()
    , mMixMatrix()
    , mMixMatrixCurrent()
    , mMatrixStorage()
    , mVolume(1.0f)
    , mVolumeCurrent(1.0f)
    , mRampCount(0)
    , mRampPending(0)
    , mGain(1.0f)
    , mGainTarget(1.0f)
    , mGainRampCount(0)
    , mFlags(0)
    , mOutputUnit(nullptr)
    , mInputUnit(nullptr)
    , mUserData(nullptr)
{
    // Each list node carries a pointer back to its connection, so walking a unit's inputs or
    // outputs leads to this object.
    mNodeInInputUnit.setData(this);
    mNodeInOutputUnit.setData(this);
    mHandleEntry = HandleTable<DSPConnectionI, 12u>::instance().add(this);
}

DSPConnectionI::~DSPConnectionI()
{
    // The handle goes first, before the buffers it gives access to are freed.
    retireHandle();
    mMixMatrix.free();
    mMixMatrixCurrent.free();
    mApiMixMatrix.free();
}

// Prepares the object for use with a system. The handle entry and the matrices are not touched
// here; buffers are freed by reset, release or the destructor.
ZEVO_RESULT DSPConnectionI::init(SystemI* system, float volume)
{
    mSystem = system;
    mNodeInInputUnit.removeNode();
    mNodeInOutputUnit.removeNode();
    mNodeInInputUnit.setData(this);
    mNodeInOutputUnit.setData(this);
    mInputUnit = nullptr;
    mOutputUnit = nullptr;
    // Target, current and API volume start equal, so the connection opens at its level without a
    // ramp.
    mVolume = mVolumeCurrent = mApiVolume = volume;
    mGain = mGainTarget = 1.0f;
    mRampCount = mGainRampCount = mRampPending = 0;
    mApiRampLength = 0;
    mFlags = 0;
    mUserData = nullptr;
    return ZEVO_OK;
}

// The ramps, flags and extra gain are reset in either case. `resetApi` has an effect only together
// with `resetMix`.
ZEVO_RESULT DSPConnectionI::reset(bool resetMix, bool resetApi)
{
    if (resetMix) {
        mVolume = 1.0f;
        mRampPending = 0;
        mMixMatrix.free();
        mMixMatrixCurrent.free();
        mMixMatrix.mNumIn = mMixMatrix.mNumOut = 0;
        mMixMatrixCurrent.mNumIn = mMixMatrixCurrent.mNumOut = 0;
        if (resetApi) {
            mApiVolume = 1.0f;
            mApiRampLength = 0;
            mUserData = nullptr;
            mApiMixMatrix.free();
            mApiMixMatrix.mNumIn = mApiMixMatrix.mNumOut = 0;
        }
    }
    mGainTarget = 1.0f;
    mFlags = 0;
    mRampCount = mGainRampCount = mRampPending = 0;
    mGain = 1.0f;
    // Taken after mVolume may have been set to 1, so the current level matches whichever target
    // survives; applyNow then brings a kept matrix to that level.
    mVolumeCurrent = mVolume;
    return applyNow();
}

// Takes over the mixer-side levels and ramp counters of `source`. The API-side volume and matrix,
// the links and the user data remain this connection's own.
ZEVO_RESULT DSPConnectionI::copyFrom(const DSPConnectionI* source, bool copyMatrices)
{
    if (!source)
        return ZEVO_ERR_INVALID_PARAM;
    mVolume = source->mVolume;
    mVolumeCurrent = source->mVolumeCurrent;
    if (copyMatrices) {
        ZEVO_CHECK_RESULT(mMixMatrix.copy(source->mMixMatrix));
        ZEVO_CHECK_RESULT(mMixMatrixCurrent.copy(source->mMixMatrixCurrent));
    }
    mRampCount = source->mRampCount;
    mGainRampCount = source->mGainRampCount;
    mGain = source->mGain;
    mGainTarget = source->mGainTarget;
    return ZEVO_OK;
}

// Unlinks the connection and frees its matrices but leaves the handle entry alone; that is retired
// by retireHandle.
ZEVO_RESULT DSPConnectionI::release()
{
    resetLinks();
    mFlags = 0;
    mMixMatrix.free();
    mMixMatrixCurrent.free();
    mApiMixMatrix.free();
    return ZEVO_OK;
}

ZEVO_RESULT DSPConnectionI::resetLinks()
{
    mInputUnit = nullptr;
    mNodeInInputUnit.removeNode();
    mNodeInInputUnit.setData(this);
    mOutputUnit = nullptr;
    mNodeInOutputUnit.removeNode();
    mNodeInOutputUnit.setData(this);
    return ZEVO_OK;
}

void DSPConnectionI::retireHandle()
{
    HandleTable<DSPConnectionI, 12u>::instance().retire(mHandleEntry);
}

// Turns a public handle into its object. With `lock`, the table also yields the owning system,
// whose lock is taken before the handle is resolved a second time. Without it, nothing here keeps
// the object alive after the return. On failure `*connection` is null if the pointer itself was
// given.
ZEVO_RESULT DSPConnectionI::validate(const void* handle, DSPConnectionI** connection, AutoUpdateLock* lock)
{
    if (!connection)
        return ZEVO_ERR_INVALID_PARAM;
    *connection = nullptr;
    HandleTable<DSPConnectionI, 12u>& table = HandleTable<DSPConnectionI, 12u>::instance();
    SystemI* system = nullptr;
    DSPConnectionI* c = table.resolve(handle, lock ? &system : nullptr);
    if (!c)
        return ZEVO_ERR_INVALID_HANDLE;
    if (lock) {
        ZEVO_CHECK_RESULT(lock->set(system));
        // It may have been freed while the lock was awaited.
        c = table.resolve(handle);
        if (!c)
            return ZEVO_ERR_INVALID_HANDLE;
    }
    *connection = c;
    return ZEVO_OK;
}

void DSPConnectionI::setFlagsFromType(int type)
{
    // Clears only the two type bits, so other flags survive. Type 3 sets both side-chain and send;
    // getType builds the same number back from them.
    mFlags &= ~(unsigned int)(DSPCONNECTION_FLAG_SIDECHAIN | DSPCONNECTION_FLAG_SEND);
    if (type & 1)
        mFlags |= DSPCONNECTION_FLAG_SIDECHAIN;
    if (type & 2)
        mFlags |= DSPCONNECTION_FLAG_SEND;
}

// ---- Queries ----

ZEVO_RESULT DSPConnectionI::getUserData(void** userData)
{
    if (!userData)
        return ZEVO_ERR_INVALID_PARAM;
    *userData = mUserData;
    return ZEVO_OK;
}

ZEVO_RESULT DSPConnectionI::getInput(DSPI** input)
{
    if (!input)
        return ZEVO_ERR_INVALID_PARAM;
    *input = mInputUnit;
    return ZEVO_OK;
}

ZEVO_RESULT DSPConnectionI::getOutput(DSPI** output)
{
    if (!output)
        return ZEVO_ERR_INVALID_PARAM;
    *output = mOutputUnit;
    return ZEVO_OK;
}

ZEVO_RESULT DSPConnectionI::getType(int* type)
{
    if (!type)
        return ZEVO_ERR_INVALID_PARAM;
    *type = (isSideChain() ? 1 : 0) | (isSend() ? 2 : 0);
    return ZEVO_OK;
}

// Reports the volume last accepted on the API side. After a queued change the mixer may still be
// playing the former one.
ZEVO_RESULT DSPConnectionI::getMix(float* volume)
{
    if (!volume)
        return ZEVO_ERR_INVALID_PARAM;
    *volume = mApiVolume;
    return ZEVO_OK;
}

// Passing a null `matrix` asks for the shape alone, which is 0 by 0 when no matrix is set. The
// input count can exceed the one given to setMixMatrix, since that widens rows: 6 outputs by 2
// inputs reads back as 6 by 6.
ZEVO_RESULT DSPConnectionI::getMixMatrix(float* matrix, int* outchannels, int* inchannels, int inchannelHop)
{
    const MixMatrix& m = mApiMixMatrix;
    if (outchannels)
        *outchannels = m.mData ? m.mNumOut : 0;
    if (inchannels)
        *inchannels = m.mData ? m.mNumIn : 0;
    if (matrix && m.mData) {
        int hop = inchannelHop > 0 ? inchannelHop : m.mNumIn;
        // A hop shorter than a row would make each row overwrite the end of the one before.
        if (hop < m.mNumIn)
            return ZEVO_ERR_INVALID_PARAM;
        for (int o = 0; o < m.mNumOut; o++)
            memcpy(matrix + o * hop, m.mData + o * m.mNumIn, sizeof(float) * (size_t)m.mNumIn);
    }
    return ZEVO_OK;
}

// ---- Volume ----

ZEVO_RESULT DSPConnectionI::setMix(float volume, unsigned int rampLength, bool queued, bool fromSilence)
{
    // `fromSilence` gets past this test because it restarts the fade even at an unchanged volume.
    if (volume == mApiVolume && rampLength == mApiRampLength && !fromSilence)
        return ZEVO_OK;
    if (queued) {
        DSPQueueCommand* packet = nullptr;
        ZEVO_CHECK_RESULT(mSystem->lockDSPQueueCmd(&packet, (int)sizeof(DSPCmdSetMix), true));
        DSPCmdSetMix* cmd = (DSPCmdSetMix*)packet;
        cmd->setType(DSPCMD_SET_MIX);
        cmd->mTarget = this;
        cmd->mVolume = volume;
        cmd->mRampLength = (int)rampLength;
        cmd->mFromSilence = fromSilence ? 1 : 0;
        ZEVO_CHECK_RESULT(mSystem->unlockDSPQueueCmd(packet, true));
    } else {
        ZEVO_CHECK_RESULT(setMixNow(volume, rampLength, fromSilence));
    }
    // Recorded only after the change was sent or applied, so a failed call can be repeated without
    // being taken for a duplicate.
    mApiVolume = volume;
    mApiRampLength = rampLength;
    return ZEVO_OK;
}

// Sets the mixer-side target. A fade from 1.0 to 0.5 over 64 leaves mVolumeCurrent at 1.0 and
// notes 64 in mRampPending; with length 0 the new level is applied at once.
ZEVO_RESULT DSPConnectionI::setMixNow(float volume, unsigned int rampLength, bool fromSilence)
{
    if (fromSilence)
        mVolumeCurrent = 0.0f;
    else if (volume == mVolume)
        return ZEVO_OK;
    mVolume = volume;
    // The level is already there, so a ramp still waiting is cancelled.
    if (volume == mVolumeCurrent) {
        mRampPending = 0;
    } else {
        mRampPending = rampLength;
        if (!rampLength)
            return applyNow();
    }
    return ZEVO_OK;
}

// ---- Matrix ----

ZEVO_RESULT DSPConnectionI::setMixMatrix(const float* matrix, int outchannels, int inchannels, int inchannelHop,
                                         unsigned int rampLength, bool queued)
{
    // Each side falls back to its own volume: the queued path keeps the one the API last set, the
    // direct path the one the mixer holds.
    if (!matrix)
        return removeMixMatrix(queued ? mApiVolume : mVolume, queued);
    if (outchannels < 1 || inchannels < 1 || outchannels > kRow || inchannels > kRow)
        return ZEVO_ERR_INVALID_PARAM;
    if (inchannelHop <= 0)
        inchannelHop = inchannels;
    const int numout = outchannels;
    // Rows are stored at least as wide as there are outputs. 6 outputs by 2 inputs becomes 6x6,
    // with the last four columns zero.
    const int numin = outchannels > inchannels ? outchannels : inchannels;

    if (!queued) {
        // Only a shape that is too small is replaced. A larger one is kept, and set() clears the
        // cells the new matrix does not cover.
        if (mMixMatrix.mData && (mMixMatrix.mNumIn < inchannels || mMixMatrix.mNumOut < outchannels)) {
            mMixMatrix.free();
            mMixMatrixCurrent.free();
        }
        // Fresh buffers are zeroed, so a ramped matrix fades in from silence.
        if ((!mMixMatrix.mData || !mMixMatrixCurrent.mData) && newMixerMatrices(numout, numin) != ZEVO_OK)
            return ZEVO_ERR_MEMORY;
        mMixMatrix.set(matrix, outchannels, inchannels, inchannelHop);
        return startRamp(rampLength);
    }

    // The gains travel inside the packet, so a steady stream of matrix changes allocates nothing. Only a larger
    // shape brings new buffers, made here and installed by the mixer.
    const int count = numout * numin;
    // Columns added by the widening read as zero, without touching the caller's matrix past its
    // row.
    auto gain = [&](int o, int i) { return i < inchannels ? matrix[o * inchannelHop + i] : 0.0f; };
    // Both stay null when the existing shape is large enough, and that is how applyQueuedMatrix
    // knows to keep its buffers.
    float* newTarget = nullptr;
    float* newCurrent = nullptr;
    // Buffers made here for the mixer, freed again when the packet cannot be sent; a small shape takes the
    // connection's own storage, which the mixer fills when it installs the shape.
    auto dropNew = [&]() {
        if (newTarget != mMatrixStorage[0])
            ZEVO_Memory_Free(newTarget);
        if (newCurrent != mMatrixStorage[1])
            ZEVO_Memory_Free(newCurrent);
    };
    if (!mApiMixMatrix.mData || mApiMixMatrix.mNumIn < inchannels || mApiMixMatrix.mNumOut < outchannels) {
        if (count <= kInlineMatrix) {
            mApiMixMatrix.useStorage(mApiMatrixStorage, numout, numin);
            newTarget = mMatrixStorage[0];
            newCurrent = mMatrixStorage[1];
        } else {
            if (mApiMixMatrix.alloc(numout, numin) != ZEVO_OK)
                return ZEVO_ERR_MEMORY;
            newTarget = (float*)ZEVO_Memory_Calloc(sizeof(float) * (size_t)count);
            newCurrent = (float*)ZEVO_Memory_Calloc(sizeof(float) * (size_t)count);
            if (!newTarget || !newCurrent) {
                if (newTarget)
                    ZEVO_Memory_Free(newTarget);
                if (newCurrent)
                    ZEVO_Memory_Free(newCurrent);
                return ZEVO_ERR_MEMORY;
            }
        }
    } else if (mApiMixMatrix.mNumIn == numin && mApiMixMatrix.mNumOut == numout) {
        // For an equal shape, identical gains send no packet, even if the ramp length differs. The
        // comparison is by bits, so 0.0 and -0.0 count as a change.
        bool same = true;
        for (int o = 0; o < numout && same; o++) {
            for (int i = 0; i < numin && same; i++) {
                const float g = gain(o, i);
                same = memcmp(&g, &mApiMixMatrix.mData[o * numin + i], sizeof(float)) == 0;
            }
        }
        if (same)
            return ZEVO_OK;
    }
    mApiMixMatrix.set(matrix, outchannels, inchannels, inchannelHop);

    DSPQueueCommand* packet = nullptr;
    // The gains follow the command in the same packet: a 6x6 shape adds 36 floats to its size.
    ZEVO_RESULT result = mSystem->lockDSPQueueCmd(
        &packet, (int)(sizeof(DSPCmdSetMatrix) + sizeof(float) * (size_t)count), true);
    if (result != ZEVO_OK) {
        traceResult(result, ZEVO_SRC, __LINE__);
        if (newTarget)
            dropNew();
        return result;
    }
    DSPCmdSetMatrix* cmd = (DSPCmdSetMatrix*)packet;
    cmd->setType(DSPCMD_SET_MATRIX);
    // Here mTarget carries the new gain buffer, unlike in the volume command, and the connection
    // travels in mConnection. Once the packet is sent, heap buffers belong to the mixer side.
    cmd->mTarget = newTarget;
    cmd->mNewCurrent = newCurrent;
    cmd->mConnection = this;
    cmd->mNumIn = (int16_t)numin;
    cmd->mNumOut = (int16_t)numout;
    cmd->mRampLength = (int)rampLength;
    float* gains = cmd->gains();
    // Packed with a stride of numin, not the caller's hop, which is the layout applyQueuedMatrix
    // reads.
    for (int o = 0; o < numout; o++)
        for (int i = 0; i < numin; i++)
            gains[o * numin + i] = gain(o, i);
    ZEVO_CHECK_RESULT(mSystem->unlockDSPQueueCmd(packet, true));
    return ZEVO_OK;
}

// Mixer-side end of the queued setMixMatrix: installs a new shape when both buffers are given,
// otherwise writes the gains into the present matrices and ramps.
ZEVO_RESULT DSPConnectionI::applyQueuedMatrix(const float* gains, float* newTarget, float* newCurrent, int numin,
                                              int numout, unsigned int rampLength)
{
    const int count = numin * numout;
    if (newCurrent && newTarget) {
        // A shape change installs the new buffers and never ramps.
        mMixMatrix.free();
        mMixMatrixCurrent.free();
        memcpy(newTarget, gains, sizeof(float) * (size_t)count);
        mMixMatrix.mData = newTarget;
        // Ownership is worked out from the address, so that free() later releases heap buffers and
        // leaves the connection's own storage alone.
        mMixMatrix.mInline = newTarget == mMatrixStorage[0] ? 1 : 0;
        mMixMatrix.mNumIn = mMixMatrixCurrent.mNumIn = (int16_t)numin;
        mMixMatrix.mNumOut = mMixMatrixCurrent.mNumOut = (int16_t)numout;
        mMixMatrixCurrent.mData = newCurrent;
        mMixMatrixCurrent.mInline = newCurrent == mMatrixStorage[1] ? 1 : 0;
        // The target matrix holds plain gains, the current one gains already multiplied by the
        // volume. A gain of 0.8 at a current volume of 0.5 is stored as 0.4.
        for (int k = 0; k < count; k++)
            newCurrent[k] = newTarget[k] * mVolumeCurrent;
        return ZEVO_OK;
    }
    if (!mMixMatrix.mData || !mMixMatrixCurrent.mData) {
        // The mixer side lost its matrix (removed without the API side knowing): start from this one.
        ZEVO_CHECK_RESULT(newMixerMatrices(numout, numin));
        // The current matrix is still all zeros at this point, so with a ramp length the sound
        // fades in from silence.
        memcpy(mMixMatrix.mData, gains, sizeof(float) * (size_t)count);
        return startRamp(rampLength);
    }
    mMixMatrix.set(gains, numout, numin, numin);
    return startRamp(rampLength);
}

ZEVO_RESULT DSPConnectionI::removeMixMatrix(float volume, bool queued)
{
    if (!queued) {
        mMixMatrix.free();
        mMixMatrixCurrent.free();
        mRampCount = 0;
        // With the matrix gone the plain volume takes over, set as both target and current so that
        // no ramp follows.
        mVolume = mVolumeCurrent = volume;
        mRampPending = 0;
        return ZEVO_OK;
    }
    // Nothing to send if there is no matrix and the API volume is already the requested one with
    // no ramp length recorded.
    if (!mApiMixMatrix.mData && volume == mApiVolume && mApiRampLength == 0)
        return ZEVO_OK;
    DSPQueueCommand* packet = nullptr;
    ZEVO_CHECK_RESULT(mSystem->lockDSPQueueCmd(&packet, (int)sizeof(DSPCmdRemoveMatrix), true));
    DSPCmdRemoveMatrix* cmd = (DSPCmdRemoveMatrix*)packet;
    cmd->setType(DSPCMD_REMOVE_MATRIX);
    cmd->mTarget = this;
    cmd->mVolume = volume;
    ZEVO_CHECK_RESULT(mSystem->unlockDSPQueueCmd(packet, true));
    mApiVolume = volume;
    mApiRampLength = 0;
    mUserData = nullptr;
    mApiMixMatrix.free();
    return ZEVO_OK;
}

// Gives target and current matrix the same shape, both zeroed. Either both exist afterwards or
// neither does, because a failed allocation of one frees the other as well.
ZEVO_RESULT DSPConnectionI::newMixerMatrices(int numout, int numin)
{
    mMixMatrix.free();
    mMixMatrixCurrent.free();
    if (numout * numin <= kInlineMatrix) {
        mMixMatrix.useStorage(mMatrixStorage[0], numout, numin);
        mMixMatrixCurrent.useStorage(mMatrixStorage[1], numout, numin);
        return ZEVO_OK;
    }
    if (mMixMatrix.alloc(numout, numin) != ZEVO_OK || mMixMatrixCurrent.alloc(numout, numin) != ZEVO_OK) {
        mMixMatrix.free();
        mMixMatrixCurrent.free();
        return ZEVO_ERR_MEMORY;
    }
    return ZEVO_OK;
}

// Moves the current matrix towards target gain times volume over `length`. Only the count is set
// here; the current values stay where they are.
ZEVO_RESULT DSPConnectionI::startRamp(unsigned int length)
{
    if (!mMixMatrix.mData || !mMixMatrixCurrent.mData)
        return ZEVO_ERR_DSP_NOTFOUND;
    if (!length)
        return applyNow();
    float sum = 0.0f;
    const int count = mMixMatrix.mNumIn * mMixMatrix.mNumOut;
    // Adds up the size of each cell's step. One gain going from 0 to 0.5 over 64 gives 0.0078125,
    // enough to ramp.
    for (int k = 0; k < count; k++)
        sum += fabsf((mVolume * mMixMatrix.mData[k] - mMixMatrixCurrent.mData[k]) / (float)length);
    // For a length of 64, the one the public setMixMatrix uses, a total below 1e-6 is applied at
    // once; other lengths skip the ramp only when nothing changes at all.
    if ((length == 64 && sum < 1e-6f) || (length != 64 && sum == 0.0f))
        return applyNow();
    mRampCount = length;
    return ZEVO_OK;
}

// Ends the matrix ramp by jumping to the target: gain 0.5 at volume 0.8 becomes 0.4. The count
// comes from the target matrix, so both matrices must have the same shape. A pending volume ramp
// is not cleared here; setMixNow and reset do that before calling.
ZEVO_RESULT DSPConnectionI::applyNow()
{
    if (mMixMatrix.mData && mMixMatrixCurrent.mData) {
        const int count = mMixMatrix.mNumIn * mMixMatrix.mNumOut;
        for (int k = 0; k < count; k++)
            mMixMatrixCurrent.mData[k] = mMixMatrix.mData[k] * mVolume;
    }
    mRampCount = 0;
    mVolumeCurrent = mVolume;
    return ZEVO_OK;
}

} // namespace Zevo

// DSP unit: formats, the query, running one job and pushing its output to its readers.
#include "zevo_dspi.h"

#include "zevo_debug.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dsp_fader.h"
#include "zevo_dsp_pan.h"
#include "zevo_errors.h"
#include "zevo_systemi.h"

#include <math.h>
#include <string.h>

namespace Zevo {

namespace {

// The answers a query may give without tripping the assertion in queryOutputFormat. Anything else
// is still passed on to the caller.
bool isExpectedAnswer(ZEVO_RESULT r)
{
    return r == ZEVO_OK || r == ZEVO_ERR_DSP_DONTPROCESS || r == ZEVO_ERR_DSP_SILENCE || r == ZEVO_ERR_DSP_NOTFOUND;
}

// The unit has run for this block: it waits for the next one.
void endJob(DSPI* unit)
{
    // The zero block length tells the units that feed this one that it does not run, and
    // pushOutput then skips it. The fields must therefore be reset only after this unit's own
    // push, which still reads mBlockOffset.
    unit->clearState(DSP_STATE_PROCESSED);
    unit->mBlockOffset = 0;
    unit->mBlockLength = 0;
    unit->mInJobList = 0;
    unit->mUsedThisPass = 0;
}

// Lets a format with mode 0 be compared with one that names its mode: the unset one is judged by
// its channel count.
int modeOrDerived(int mode, int channels)
{
    return mode ? mode : getSpeakerModeFromChannels(channels);
}

} // namespace

// Finds the format this unit expects on its main or side-chain input. The first source that
// applies wins: the unit's fixed channels, audio already in the buffer, several inputs, one
// connection's matrix, the feeding unit's buffer, then the last channel count. The mode and mask
// are read as well as written: some branches leave the mask alone, so callers must initialise
// them.
ZEVO_RESULT DSPI::getInputFormat(unsigned int* mask, int* channels, int* speakerMode, DSPConnectionI* connection)
{
    if (!mask || !channels || !speakerMode)
        return ZEVO_ERR_INVALID_PARAM;
    const bool sideChain = connection && connection->isSideChain();
    // mNumInputs counts side-chain connections too, so they are taken off for the main input: 3
    // inputs with 1 side chain leave 2.
    const int inputs = sideChain ? mNumSideChainInputs : mNumInputs - mNumSideChainInputs;
    const DSPBufferHandle& buffer = sideChain ? mSideChainBuffer : mBuffer;
    if (mClass.mChannels) {
        *channels = mClass.mChannels;
        if (mState.channelmask)
            *mask = mState.channelmask;
        *speakerMode = mState.source_speakermode;
    } else if (!buffer.isEmpty()) {
        *channels = buffer.mChannels;
        *mask = buffer.mChannelMask;
        *speakerMode = buffer.mSpeakerMode;
    } else if (inputs > 1) {
        // With several inputs no single one sets the format. A mode passed in by the caller wins
        // over the system's; a raw mode implies no channel count, so that comes from the system's
        // setting.
        int mode = *speakerMode ? *speakerMode : (mSystem ? mSystem->mSpeakerMode : ZEVO_SPEAKERMODE_STEREO);
        *speakerMode = mode;
        *channels = mode == ZEVO_SPEAKERMODE_RAW && mSystem ? mSystem->mSpeakerModeChannels
                                                            : getChannelsFromSpeakerMode(mode);
        *mask = 0;
    } else if (inputs == 1 && connection && connection->mMixMatrix.mData) {
        *channels = connection->mMixMatrix.mNumOut;
        *mask = 0;
        *speakerMode = 0;
    } else if (inputs == 1 && connection && connection->mInputUnit && !connection->mInputUnit->mBuffer.isEmpty()) {
        // With a single input the format follows what the feeding unit holds right now, so the
        // buffer can be handed over without conversion.
        const DSPBufferHandle& in = connection->mInputUnit->mBuffer;
        *channels = in.mChannels;
        *mask = in.mChannelMask;
        *speakerMode = in.mSpeakerMode;
    } else {
        *channels = mLastChannels;
        *speakerMode = 0;
        // A unit that has never produced output has no last count and falls back to mono.
        if (!*channels) {
            *channels = 1;
            *speakerMode = ZEVO_SPEAKERMODE_MONO;
        }
    }
    if (*channels <= 0) {
        ZEVO_ASSERT_FAILED("numchannels");
        *channels = 1;
    }
    return ZEVO_OK;
}

// Works out what the unit would output for a given input and whether it wants to process at all.
// The return value is ZEVO_OK in every case; the unit's own answer comes back only through
// queryResult. Null out pointers are skipped.
ZEVO_RESULT DSPI::queryOutputFormat(unsigned int inMask, int inChannels, int inSpeakerMode, unsigned int* outMask,
                                    int* outChannels, int* outSpeakerMode, ZEVO_RESULT* queryResult)
{
    const ZEVO_DSP_DESCRIPTION* d = mClass.mDescription;
    // An input format of all zeros means unknown and is looked up, except for a pure generator: no
    // input buffers, no read callback and not a resampler.
    if (!inMask && !inChannels && !inSpeakerMode
        && (!d || d->numinputbuffers > 0 || d->read || mClass.mType == ZEVO_DSP_CLASS_RESAMPLER))
        getInputFormat(&inMask, &inChannels, &inSpeakerMode, nullptr);
    ZEVO_RESULT answer = ZEVO_OK;
    unsigned int mask = inMask;
    int channels = inChannels;
    int mode = inSpeakerMode;
    // Without a process callback the unit passes its input on, so the output format equals the
    // input format.
    if (!mProcess) {
        answer = ZEVO_ERR_DSP_DONTPROCESS;
    } else {
        // The input side gets copies, while the output array points at channels and mask
        // themselves. The callback's changes to the output thus land in those locals, and one it
        // leaves alone keeps the input's value.
        int inCount = inChannels;
        unsigned int inMaskCopy = inMask;
        float* noSamples = nullptr;
        ZEVO_DSP_BUFFER_ARRAY in = { d ? d->numinputbuffers : 1, &inCount, &inMaskCopy, &noSamples, inSpeakerMode };
        ZEVO_DSP_BUFFER_ARRAY out = { d ? d->numoutputbuffers : 1, &channels, &mask, &noSamples, inSpeakerMode };
        const bool idle = mBuffer.isEmpty() && mSideChainBuffer.isEmpty();
        answer = mProcess(&mState, mBlockLength, &in, &out, idle ? 1 : 0, ZEVO_DSP_PROCESS_QUERY);
        // The speaker mode sits in the array by value, so it has to be read back after the call.
        mode = out.speakermode;
        if (!isExpectedAnswer(answer))
            ZEVO_ASSERT_FAILED("result == ZEVO_OK || result == ZEVO_ERR_DSP_DONTPROCESS || result == "
                               "ZEVO_ERR_DSP_SILENCE || result == ZEVO_ERR_DSP_NOTFOUND");
    }
    if (channels > ZEVO_MAX_CHANNEL_WIDTH)
        channels = ZEVO_MAX_CHANNEL_WIDTH;
    if (outMask)
        *outMask = mask;
    if (outChannels)
        *outChannels = channels;
    if (outSpeakerMode)
        *outSpeakerMode = mode;
    if (queryResult)
        *queryResult = answer;
    return ZEVO_OK;
}

// Runs the unit's clock hook, if it has one, before the query, so the answer reflects what the
// hook changed. The hook runs under the graph lock; the query does not.
ZEVO_RESULT DSPI::getOutputChannelFormat(unsigned int inMask, int inChannels, int inSpeakerMode, unsigned int* outMask,
                                         int* outChannels, int* outSpeakerMode)
{
    if ((mClass.mHookMask & DSP_HOOK_CLOCK) && mClass.mHook && mSystem && mSystem->mCrit[ZEVO_CRIT_DSP]) {
        mSystem->lockDSPGraph();
        mClass.mHook(&mState, DSP_HOOK_CLOCK, nullptr, nullptr);
        mSystem->unlockDSPGraph();
    }
    return queryOutputFormat(inMask, inChannels, inSpeakerMode, outMask, outChannels, outSpeakerMode, nullptr);
}

// Lets a unit run on for a while after its inputs go idle. Active input refills the tail to one
// mixer block. With a tail of 1024 and calls of 512, the first idle call leaves 512, the second 0,
// and the third answers ZEVO_ERR_DSP_NOTFOUND.
ZEVO_RESULT DSPI::processCheckTail(bool inputsIdle, unsigned int length)
{
    if (!inputsIdle) {
        mTailSamples = mSystem ? (int)mSystem->mDSPBlockSize : (int)length;
        return ZEVO_OK;
    }
    if (mTailSamples == 0)
        return ZEVO_ERR_DSP_NOTFOUND;
    mTailSamples = (unsigned int)mTailSamples <= length ? 0 : mTailSamples - (int)length;
    return ZEVO_OK;
}

// Makes a unit that has only the simpler read callback look like one with a process callback. A
// query is answered from shouldiprocess and the unit's fixed format; a perform call runs read on
// the first buffer of each side.
ZEVO_RESULT dspReadAdapter(ZEVO_DSP_STATE* state, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* inArray,
                           ZEVO_DSP_BUFFER_ARRAY* outArray, int inputsIdle, ZEVO_DSP_PROCESS_OPERATION op)
{
    DSPI* unit = (DSPI*)state->instance;
    const ZEVO_DSP_DESCRIPTION* d = unit->mClass.mDescription;
    if (op == ZEVO_DSP_PROCESS_QUERY) {
        ZEVO_RESULT answer = ZEVO_OK;
        const int inChannels = inArray ? inArray->buffernumchannels[0] : 0;
        const unsigned int inMask = inArray ? inArray->bufferchannelmask[0] : 0;
        const int inMode = inArray ? inArray->speakermode : 0;
        if (d && d->shouldiprocess)
            answer = d->shouldiprocess(state, inputsIdle, length, inMask, inChannels, inMode);
        if (outArray) {
            // A format fixed on the unit overrides the input's; a zero means not fixed, and the
            // input's value passes through.
            outArray->buffernumchannels[0] = unit->mClass.mChannels ? unit->mClass.mChannels : inChannels;
            outArray->bufferchannelmask[0] = unit->mState.channelmask ? unit->mState.channelmask : inMask;
            outArray->speakermode = unit->mState.source_speakermode ? unit->mState.source_speakermode : inMode;
        }
        return answer;
    }
    if (!d || !d->read || !inArray || !outArray)
        return ZEVO_OK;
    float* in = nullptr;
    int inChannels = 0;
    if (inArray->numbuffers > 0 && inArray->buffers && inArray->buffernumchannels) {
        in = inArray->buffers[0];
        inChannels = inArray->buffernumchannels[0];
    } else {
        // A unit played as a voice's source has no input: it reads silence of the voice's channels, in place.
        in = outArray->buffers[0];
        inChannels = outArray->buffernumchannels[0];
        memset(in, 0, sizeof(float) * length * (size_t)(inChannels > 0 ? inChannels : 0));
    }
    int outChannels = inChannels;
    // The output count starts equal to the input count, so a callback that never touches it keeps
    // the format. Writing it back lets RunJob see a changed count.
    ZEVO_RESULT result = d->read(state, in, outArray->buffers[0], length, inChannels, &outChannels);
    outArray->buffernumchannels[0] = outChannels;
    return result;
}

// A metered fader is excluded because the short path never calls meterBlock, so its meters would
// miss the block.
bool DSPI::canRunEmpty() const noexcept
{
    return DSPFader::isFaderClass(this) && !isMetered() && mSystem->mEmptyFadersSkipRun;
}

// The whole job of a fader with no input. The query still runs, since it takes up this block's
// change even when there is nothing to hear, and the readers are told before endJob resets the
// block.
void DSPI::runEmptyFaderBlock() noexcept
{
    ((DSPFader*)this)->query(nullptr, nullptr, true);
    setState(DSP_STATE_NO_OUTPUT);
    pushNothing();
    endJob(this);
}

// Like runEmptyFaderBlock, but the query is optional, and mInJobList and mUsedThisPass are left as
// they are for the caller to deal with.
void DSPI::finishEmptyFaderBlock(bool query) noexcept
{
    if (query)
        ((DSPFader*)this)->query(nullptr, nullptr, true);
    setState(DSP_STATE_NO_OUTPUT);
    pushNothing();
    clearState(DSP_STATE_PROCESSED);
    mBlockOffset = 0;
    mBlockLength = 0;
}

// One block of one unit: query, meter the input, process into a fresh buffer or pass the input
// through, meter the output, push it to the readers, reset. mBuffer holds the input at the start
// and the output from the moment it is processed, so the order of these steps decides which of the
// two each one sees.
ZEVO_RESULT DSPI::RunJob(unsigned int length, int speakerMode) noexcept
{
    // A fader that was handed nothing this block (a group whose voices are all virtual, or that has none) has
    // nothing to mix or pass on. The common case of a large tree of event groups, most of them silent.
    if (isEmptyFaderJob()) {
        runEmptyFaderBlock();
        return ZEVO_OK;
    }
    const ZEVO_DSP_DESCRIPTION* d = mClass.mDescription;
    unsigned int outMask = 0;
    int outChannels = 0;
    int outMode = 0;
    ZEVO_RESULT answer = ZEVO_OK;
    queryOutputFormat(mBuffer.mChannelMask, mBuffer.isEmpty() ? 0 : mBuffer.mChannels, mBuffer.mSpeakerMode,
                      &outMask, &outChannels, &outMode, &answer);
    bool silent = answer == ZEVO_ERR_DSP_SILENCE;
    if (outChannels <= 0)
        outChannels = mBuffer.isEmpty() ? 1 : mBuffer.mChannels;
    // Must look at mBuffer now, while it still holds the input.
    if (!silent && !mBuffer.isEmpty())
        noteInputLevel(length, answer);

    if (isMetered())
        meterBlock(mBuffer.getBuffer(), length, mBuffer.mChannels, 0);

    unsigned int processed = length;
    const bool hasInputBuffers = !d || d->numinputbuffers > 0;
    if (!length || (flags() & DSP_FLAG_BYPASS) || (mStateFlags & DSP_STATE_PROCESSED) || answer != ZEVO_OK) {
        // A bypassed or non-processing unit hands its accumulated input on unchanged.
        if (silent)
            mBuffer.release();
        // A generator runs only for its part of the block. The shorter count tells pushOutput that
        // a target may need clearing first.
        if (!hasInputBuffers)
            processed = mBlockLength;
    } else {
        bool mixedIntoReader = false;
        if (DSPFader::isFader(this))
            ZEVO_CHECK_RESULT(
                ((DSPFader*)this)->mixIntoReader(length, outChannels, outMask, outMode, speakerMode, &mixedIntoReader));
        // The fader has already mixed its input straight into the reader, so there is no output
        // buffer to process or push, and the job ends here.
        if (mixedIntoReader) {
            ((DSPFader*)this)->publishGain();
            endJob(this);
            return ZEVO_OK;
        }
        if (mBuffer.isEmpty() && hasInputBuffers)
            ZEVO_CHECK_RESULT(mBuffer.acquire(mSystem, outChannels, outMask, outMode, true));
        // Input and output are separate buffers, so a callback can write its output without
        // overwriting input it has yet to read.
        DSPBufferHandle output;
        ZEVO_CHECK_RESULT(output.acquire(mSystem, outChannels, outMask, outMode, false));
        // A side-chain unit is given a buffer with as many channels as its main input, even when
        // nothing is connected or the connected signal has a different count.
        if ((flags() & DSP_FLAG_SIDECHAIN_INPUT)
            && (mSideChainBuffer.isEmpty() || mSideChainBuffer.mChannels != mBuffer.mChannels)) {
            const int scChannels = mBuffer.isEmpty() ? outChannels : mBuffer.mChannels;
            ZEVO_CHECK_RESULT(
                mSideChainBuffer.acquire(mSystem, scChannels, mState.channelmask, mState.source_speakermode, true));
        }
        // Valid for the process call only; both fields are reset below once the side-chain buffer
        // is released.
        mState.sidechaindata = mSideChainBuffer.getBuffer();
        mState.sidechainchannels = mSideChainBuffer.mChannels;
        processed = hasInputBuffers ? length : mBlockLength;

        int inCount = mBuffer.mChannels;
        unsigned int inMaskCopy = mBuffer.mChannelMask;
        float* inSamples = mBuffer.getBuffer();
        int outCount = output.mChannels;
        unsigned int outMaskCopy = output.mChannelMask;
        float* outSamples = output.getBuffer();
        ZEVO_DSP_BUFFER_ARRAY in = { 1, &inCount, &inMaskCopy, &inSamples, mBuffer.mSpeakerMode };
        ZEVO_DSP_BUFFER_ARRAY out = { 1, &outCount, &outMaskCopy, &outSamples, output.mSpeakerMode };
        ZEVO_RESULT result = mProcess(&mState, processed, &in, &out, 0, ZEVO_DSP_PROCESS_PERFORM);
        // Silence can also be reported while performing. Any other failure is asserted, traced and
        // sent to the error callback, but the job carries on and the readers are still served.
        if (result == ZEVO_ERR_DSP_SILENCE) {
            silent = true;
        } else if (result != ZEVO_OK) {
            ZEVO_ASSERT_FAILED("result == ZEVO_OK");
            traceResult(result, ZEVO_SRC, __LINE__);
            invokeErrorCallback(result, ZEVO_ERROR_OBJECT_DSP, this, "DSPI::RunJob", "");
        }
        // A read callback may change the channel count as it runs. The new count is taken only if
        // it is positive and no larger than the mixer's buffers allow.
        if (d && d->read && outCount != output.mChannels && outCount > 0 && outCount <= mSystem->mMixBufferChannels)
            output.mChannels = outCount;

        if (!hasInputBuffers) {
            // A generator produced `processed` frames for the part of the block it runs in.
            const int ch = output.mChannels;
            // The frames are written from the start of the buffer and then moved into place. With
            // a block of 1024, an offset of 256 and 512 frames, they move to 256 to 767, and 0 to
            // 255 and 768 to 1023 are zeroed. The move must come before the front is cleared, and
            // it needs memmove because the two ranges overlap.
            const size_t offset = mBlockOffset;
            if (offset && processed)
                memmove(outSamples + offset * (size_t)ch, outSamples, sizeof(float) * processed * (size_t)ch);
            if (offset)
                memset(outSamples, 0, sizeof(float) * (offset < length ? offset : length) * (size_t)ch);
            if (offset + processed < length)
                memset(outSamples + (offset + processed) * (size_t)ch, 0,
                       sizeof(float) * (length - offset - processed) * (size_t)ch);
        }
        mSideChainBuffer.release();
        mState.sidechaindata = nullptr;
        mState.sidechainchannels = 0;
        output.moveTo(&mBuffer);
        setState(DSP_STATE_PROCESSED);
        // Recorded before a silent buffer is released: the output meter below and later format
        // lookups need the count when no buffer is left.
        mLastChannels = mBuffer.mChannels;
        if (silent)
            mBuffer.release();
    }

    if (isMetered())
        meterBlock(mBuffer.getBuffer(), length, mBuffer.isEmpty() ? mLastChannels : mBuffer.mChannels, 1);
    if (mBuffer.isEmpty())
        setState(DSP_STATE_NO_OUTPUT);
    else
        clearState(DSP_STATE_NO_OUTPUT);

    ZEVO_RESULT pushed = pushOutput(length, processed, speakerMode);
    if (pushed != ZEVO_OK)
        return pushed;

    // Released only after every reader has been served. A unit with no outputs keeps its result in
    // mBuffer.
    if (!mOutputs.isEmpty())
        mBuffer.release();
    endJob(this);
    return ZEVO_OK;
}

bool isAudible(const float* samples, size_t count) noexcept
{
    // The negated comparison makes a NaN count as audible, which a plain greater-or-equal test
    // would miss. The scan stops at the first audible sample; no samples at all count as
    // inaudible.
    for (size_t i = 0; i < count; i++)
        if (!(fabsf(samples[i]) < kInaudiblePeak))
            return true;
    return false;
}

void DSPI::noteInputLevel(unsigned int length, ZEVO_RESULT answer) noexcept
{
    // The fader's query has taken this block's change; what it heard decides whether the next one ramps. A pan
    // unit judges the input it mixes itself; one that passes its input on is judged here.
    const bool fader = DSPFader::isFaderClass(this);
    if (!fader && !(answer == ZEVO_ERR_DSP_DONTPROCESS && mClass.mDescription == DSPPan::getDescription()))
        return;
    const bool audible = isAudible(mBuffer.getBuffer(), (size_t)length * (size_t)mBuffer.mChannels);
    if (fader) {
        // This only ever clears the flag. The relaxed load first avoids an atomic write when the
        // flag is already clear.
        if (!audible && (mStateFlags.load(std::memory_order_relaxed) & DSP_STATE_FADER_INPUT_HEARD))
            mStateFlags.fetch_and(~(uint32_t)DSP_STATE_FADER_INPUT_HEARD);
    } else {
        ((DSPPan*)this)->mInputHeard = audible ? 1 : 0;
    }
}

void DSPI::pushNothing() noexcept
{
    // What pushOutput does with an empty buffer: volume steps of the connections wait for no ramp, and the
    // readers' next input replaces what they hold.
    for (LinkedListNode* n = mOutputs.getNext(); n != &mOutputs; n = n->getNext()) {
        DSPConnectionI* c = (DSPConnectionI*)n->getData();
        DSPI* reader = c->mOutputUnit;
        if (!reader)
            continue;
        if (reader->mBlockLength && c->mRampCount)
            c->applyNow();
        reader->clearState(DSP_STATE_FRESH);
    }
}

// Hands mBuffer to every reader that runs this block. The buffer is shared as it is when the
// reader would get exactly this signal in this format; otherwise it is mixed into the reader's own
// buffer through the connection.
ZEVO_RESULT DSPI::pushOutput(unsigned int length, unsigned int processed, int speakerMode) noexcept
{
    for (LinkedListNode* n = mOutputs.getNext(); n != &mOutputs; n = n->getNext()) {
        DSPConnectionI* c = (DSPConnectionI*)n->getData();
        DSPI* reader = c->mOutputUnit;
        if (!reader)
            continue;
        // A reader that does not run this block gets nothing, side-chain readers included: a buffer left with
        // a unit that does not run would stay out of the pool until the unit runs again or is freed.
        if (!reader->mBlockLength) {
            reader->clearState(DSP_STATE_FRESH);
            continue;
        }
        DSPBufferHandle* target = c->isSideChain() ? &reader->mSideChainBuffer : &reader->mBuffer;
        // The lookup may leave the mask untouched, so it starts at 0. The mode starts as the
        // mixer's, which a reader with several inputs and an empty buffer will adopt.
        unsigned int expectedMask = 0;
        int expectedChannels = 0;
        int expectedMode = speakerMode;
        reader->getInputFormat(&expectedMask, &expectedChannels, &expectedMode, c);

        bool mixed = false;
        if (!mBuffer.isEmpty() && length) {
            unsigned int sourceMask = mBuffer.mChannelMask;
            // Audio already in the target, a matrix, a volume other than 1 or still moving, or a
            // second input that may add to the target later all rule out sharing.
            bool needMix = !target->isEmpty() || c->mMixMatrix.mData || c->mVolumeCurrent != c->mVolume
                || c->mVolume != 1.0f || c->mVolumeCurrent != 1.0f || reader->mNumInputs > 1;
            if (!needMix)
                needMix = expectedChannels != mBuffer.mChannels
                    || modeOrDerived(expectedMode, expectedChannels)
                        != modeOrDerived(mBuffer.mSpeakerMode, mBuffer.mChannels);
            if (needMix) {
                // Signals with different channel masks are being summed, and no single mask
                // describes the result, so it is dropped.
                if (reader->mNumInputs > 1 && !target->isEmpty() && target->mChannelMask != mBuffer.mChannelMask) {
                    expectedMask = 0;
                    target->mChannelMask = 0;
                }
                // The source has more channels than the reader expects, so its mask is not passed
                // to the mix.
                if (expectedChannels < mBuffer.mChannels)
                    sourceMask = 0;
                bool replace = true;
                if (target->isEmpty()) {
                    ZEVO_RESULT r = target->acquire(mSystem, expectedChannels, expectedMask, expectedMode, false);
                    if (r != ZEVO_OK)
                        return r;
                } else {
                    // A filled target flagged fresh is overwritten by the first input that
                    // arrives. The flag is cleared at the end of the loop, so the following inputs
                    // add to it.
                    replace = (reader->mStateFlags & DSP_STATE_FRESH) != 0;
                }
                const int targetChannels = target->mChannels;
                // Replacing is only right if the mix writes every frame and channel of the target.
                // With an offset of 256 in a block of 1024, frames 0 to 255 would keep stale data.
                // The target is therefore zeroed whole and the mix adds to it.
                if (replace
                    && (mBlockOffset != 0 || processed < length
                        || (c->mMixMatrix.mData && c->mMixMatrix.mNumOut != targetChannels))) {
                    memset(target->getBuffer(), 0, sizeof(float) * (size_t)length * (size_t)targetChannels);
                    replace = false;
                }
                const bool raw
                    = target->mSpeakerMode == ZEVO_SPEAKERMODE_RAW || mBuffer.mSpeakerMode == ZEVO_SPEAKERMODE_RAW;
                // Source and target are advanced by the same number of frames, each scaled by its
                // own channel count. An offset of 256 in a block of 1024 mixes the remaining 768
                // frames.
                const size_t offset = mBlockOffset < length ? mBlockOffset : 0;
                c->mix(target->getBuffer() + offset * (size_t)targetChannels,
                       mBuffer.getBuffer() + offset * (size_t)mBuffer.mChannels, raw, targetChannels,
                       mBuffer.mChannels, sourceMask, length - (unsigned int)offset, replace);
                mixed = true;
            } else {
                mBuffer.shareTo(target);
                target->mChannelMask = expectedMask;
            }
        }
        // No mix ran to carry the ramp forward, so the connection jumps to its final volume.
        if (!mixed && c->mRampCount)
            c->applyNow();
        reader->clearState(DSP_STATE_FRESH);
    }
    return ZEVO_OK;
}

} // namespace Zevo

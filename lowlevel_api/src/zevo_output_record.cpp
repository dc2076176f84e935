// Recording pump: moves captured device audio, once per mix step, into the sound a recording fills, converting
// format, channel count and rate on the way; and the engine's start, service and stop of recordings.
#include "zevo_debug.h"
#include "zevo_dsp_convert.h"
#include "zevo_dsp_resampler.h"
#include "zevo_memory.h"
#include "zevo_output.h"
#include "zevo_output_manager.h"
#include "zevo_pan.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include <string.h>

namespace Zevo {

namespace {

/// Longest piece the fill moves at once, in samples of the sound.
const unsigned int kRecordChunk = 2048;

ZEVO_RESULT recordResampleRead(void* context, void* buffer, unsigned int frames, unsigned int* read)
{
    Output* output = (Output*)context;
    RecordInfo* record = __atomic_load_n(&output->mCurrentRecord, __ATOMIC_ACQUIRE);
    if (read)
        *read = 0;
    if (!record)
        return ZEVO_ERR_INTERNAL;
    ZEVO_CHECK_RESULT(output->recordRead(record, (float*)buffer, frames));
    if (read)
        *read = frames;
    return ZEVO_OK;
}

void setEnded(RecordInfo* record) { __atomic_store_n(&record->mEnded, true, __ATOMIC_RELEASE); }

} // namespace

ZEVO_RESULT RecordChannelConverter::create(SystemI* system, int inChannels, int outChannels,
                                           RecordChannelConverter** converter)
{
    if (!converter || inChannels < 1 || outChannels < 1 || inChannels > ZEVO_MAX_CHANNEL_WIDTH
        || outChannels > ZEVO_MAX_CHANNEL_WIDTH)
        return ZEVO_ERR_INVALID_PARAM;
    *converter = nullptr;
    RecordChannelConverter* made = (RecordChannelConverter*)ZEVO_Memory_Calloc(sizeof(RecordChannelConverter));
    if (!made)
        return ZEVO_ERR_MEMORY;
    made->mInChannels = inChannels;
    made->mOutChannels = outChannels;
    // The engine's own conversion between the two speaker layouts; counts without a layout map channel by
    // channel (the extra ones dropped or silent).
    Pan* from = nullptr;
    Pan* to = nullptr;
    bool mapped = false;
    if (system && system->getChannelLayout(getSpeakerModeFromChannels(inChannels), &from) == ZEVO_OK
        && system->getChannelLayout(getSpeakerModeFromChannels(outChannels), &to) == ZEVO_OK && from && to
        && from->getChannels() == inChannels && to->getChannels() == outChannels)
        mapped = from->getMatrix(to, 1.0f, inChannels, made->mMatrix) == ZEVO_OK;
    if (!mapped) {
        memset(made->mMatrix, 0, sizeof(made->mMatrix));
        for (int c = 0; c < inChannels && c < outChannels; c++)
            made->mMatrix[c * inChannels + c] = 1.0f;
    }
    *converter = made;
    return ZEVO_OK;
}

void RecordChannelConverter::convert(const float* in, float* out, unsigned int frames) const
{
    for (unsigned int f = 0; f < frames; f++) {
        const float* frame = in + (size_t)f * mInChannels;
        for (int o = 0; o < mOutChannels; o++) {
            const float* row = mMatrix + o * mInChannels;
            float sum = 0.0f;
            for (int i = 0; i < mInChannels; i++)
                sum += row[i] * frame[i];
            *out++ = sum;
        }
    }
}

ZEVO_RESULT Output::recordUpdate(RecordInfo* record)
{
    if (!mDescription.record_getposition) {
        ZEVO_ASSERT_FAILED("mDescription.record_getposition");
        return ZEVO_ERR_UNIMPLEMENTED;
    }
    if (!record || record->mRecordBufferLength == 0 || __atomic_load_n(&record->mEnded, __ATOMIC_ACQUIRE))
        return ZEVO_OK;
    unsigned int cursor = 0;
    if (mDescription.record_getposition(&mState, record, &cursor) != ZEVO_OK) {
        setEnded(record);
        return ZEVO_OK;
    }
    const long long length = record->mRecordBufferLength;
    long long available = (long long)cursor - record->mRecordReadCursor;
    if (available < 0)
        available += length;
    if (available < 0 || available > length)
        available = 0;
    DSPResampler* resampler = (DSPResampler*)record->mRecordResamplerDSP;
    if (resampler) {
        // The resampler reads whole blocks ahead of what it hands out: keep one block back for it.
        const long long block = resampler->mResampleBlockLength;
        if (block <= 0 || available < 3 * block)
            return ZEVO_OK;
        available = block * (available / block - 1);
    } else if (available < 1) {
        return ZEVO_OK;
    }
    if (recordFill(record, (unsigned int)available) != ZEVO_OK)
        setEnded(record);
    return ZEVO_OK;
}

ZEVO_RESULT Output::recordFill(RecordInfo* record, unsigned int available)
{
    SoundI* sound = record->mRecordSound;
    if (!sound)
        return ZEVO_ERR_INVALID_PARAM;
    int format = 0, channels = 0;
    ZEVO_CHECK_RESULT(sound->getFormat(nullptr, &format, &channels, nullptr));
    unsigned int length = 0;
    ZEVO_CHECK_RESULT(sound->getLength(&length, ZEVO_TIMEUNIT_PCM));
    float frequency = 0.0f;
    ZEVO_CHECK_RESULT(sound->getDefaults(&frequency, nullptr));
    if (record->mRecordRate <= 0 || !(frequency > 0.0f))
        return ZEVO_ERR_INVALID_PARAM;
    const int bytesPerSample = outputBytesPerSample((ZEVO_SOUND_FORMAT)format);
    if (!bytesPerSample || channels < 1)
        return ZEVO_ERR_FORMAT;
    unsigned long long samples = (unsigned long long)available * (unsigned long long)frequency
                                 / (unsigned long long)record->mRecordRate;
    const unsigned int frameBytes = (unsigned int)(bytesPerSample * channels);
    while (samples) {
        unsigned int chunk = samples < kRecordChunk ? (unsigned int)samples : kRecordChunk;
        // A one-shot stops at its sound's end rather than wrapping over its own start.
        if (!record->mLoop && (unsigned int)record->mRecordWriteCursor < length
            && chunk > length - (unsigned int)record->mRecordWriteCursor)
            chunk = length - (unsigned int)record->mRecordWriteCursor;
        float* scratch = record->mRecordTempBuffer;
        DSPResampler* resampler = (DSPResampler*)record->mRecordResamplerDSP;
        if (resampler) {
            __atomic_store_n(&mCurrentRecord, record, __ATOMIC_RELEASE);
            int readChannels = channels;
            ZEVO_CHECK_RESULT(resampler->read(scratch, chunk, &readChannels));
        } else {
            ZEVO_CHECK_RESULT(recordRead(record, scratch, chunk));
        }
        void* ptr1 = nullptr;
        void* ptr2 = nullptr;
        unsigned int len1 = 0, len2 = 0;
        ZEVO_CHECK_RESULT(sound->lock((unsigned int)record->mRecordWriteCursor * frameBytes, chunk * frameBytes, &ptr1,
                                      &ptr2, &len1, &len2));
        const unsigned int count1 = len1 / (unsigned int)bytesPerSample;
        const unsigned int count2 = len2 / (unsigned int)bytesPerSample;
        ZEVO_RESULT result = convertSampleFormat(ptr1, scratch, format, ZEVO_SOUND_FORMAT_PCMFLOAT, count1, 1, 1, 1.0f,
                                                 false);
        if (result == ZEVO_OK && ptr2 && count2)
            result = convertSampleFormat(ptr2, scratch + count1, format, ZEVO_SOUND_FORMAT_PCMFLOAT, count2, 1, 1,
                                         1.0f, false);
        ZEVO_RESULT unlocked = sound->unlock(ptr1, ptr2, len1, len2);
        ZEVO_CHECK_RESULT(result);
        ZEVO_CHECK_RESULT(unlocked);
        long long cursor = (long long)record->mRecordWriteCursor + chunk;
        if ((ptr2 && len2) || cursor >= (long long)length) {
            if (!record->mLoop) {
                setEnded(record);
                return ZEVO_OK;
            }
            cursor -= length;
            if (cursor < 0)
                cursor = 0;
        }
        record->mRecordWriteCursor = (int)cursor;
        samples -= chunk;
    }
    return ZEVO_OK;
}

ZEVO_RESULT Output::recordRead(RecordInfo* record, float* buffer, unsigned int samples)
{
    if (!record || !buffer || !mDescription.record_lock)
        return ZEVO_ERR_INVALID_PARAM;
    const int bytesPerSample = outputBytesPerSample(record->mRecordFormat);
    const int channels = record->mRecordChannels;
    if (!bytesPerSample || channels < 1 || record->mRecordBufferLength <= 0)
        return ZEVO_ERR_FORMAT;
    RecordChannelConverter* converter = (RecordChannelConverter*)record->mRecordChannelConverter;
    const int outChannels = converter ? converter->mOutChannels : channels;
    const unsigned int frameBytes = (unsigned int)(bytesPerSample * channels);
    while (samples) {
        void* ptr1 = nullptr;
        void* ptr2 = nullptr;
        unsigned int len1 = 0, len2 = 0;
        ZEVO_CHECK_RESULT(mDescription.record_lock(&mState, record, (unsigned int)record->mRecordReadCursor * frameBytes,
                                                   samples * frameBytes, &ptr1, &ptr2, &len1, &len2));
        if (!ptr1)
            len1 = 0;
        if (!ptr2)
            len2 = 0;
        unsigned int got = (len1 + len2) / frameBytes;
        if (got > samples)
            got = samples;
        unsigned int count1 = len1 / (unsigned int)bytesPerSample;
        unsigned int count2 = len2 / (unsigned int)bytesPerSample;
        if (count1 > got * (unsigned int)channels)
            count1 = got * (unsigned int)channels;
        if (count2 > got * (unsigned int)channels - count1)
            count2 = got * (unsigned int)channels - count1;
        if (record->mRecordFormat == ZEVO_SOUND_FORMAT_PCM8) {
            // Capture devices deliver unsigned bytes; the engine's 8-bit samples are signed.
            for (unsigned int i = 0; i < len1; i++)
                ((unsigned char*)ptr1)[i] -= 128;
            for (unsigned int i = 0; i < len2; i++)
                ((unsigned char*)ptr2)[i] -= 128;
        }
        float* destination = converter ? record->mRecordTempBuffer2 : buffer;
        ZEVO_RESULT result = ZEVO_OK;
        if (count1)
            result = convertSampleFormat(destination, ptr1, ZEVO_SOUND_FORMAT_PCMFLOAT, record->mRecordFormat, count1, 1,
                                         1, 1.0f, false);
        if (result == ZEVO_OK && count2)
            result = convertSampleFormat(destination + count1, ptr2, ZEVO_SOUND_FORMAT_PCMFLOAT,
                                         record->mRecordFormat, count2, 1, 1, 1.0f, false);
        ZEVO_CHECK_RESULT(result);
        if (mDescription.record_unlock)
            ZEVO_CHECK_RESULT(mDescription.record_unlock(&mState, record, ptr1, ptr2, len1, len2));
        if (!got) {
            // The device handed out nothing: the rest of this read is silence rather than a wait.
            memset(buffer, 0, sizeof(float) * (size_t)samples * (size_t)outChannels);
            return ZEVO_OK;
        }
        if (converter)
            converter->convert(record->mRecordTempBuffer2, buffer, got);
        buffer += (size_t)got * (size_t)outChannels;
        record->mRecordReadCursor = (int)(((long long)record->mRecordReadCursor + got) % record->mRecordBufferLength);
        samples -= got;
    }
    return ZEVO_OK;
}

void Output::releaseRecordBuffers(RecordInfo* record)
{
    if (record->mRecordTempBuffer)
        ZEVO_Memory_Free(record->mRecordTempBuffer);
    record->mRecordTempBuffer = nullptr;
    if (record->mRecordResamplerDSP) {
        DSPResampler* resampler = (DSPResampler*)record->mRecordResamplerDSP;
        resampler->freeBuffer();
        resampler->release();
        record->mRecordResamplerDSP = nullptr;
    }
    if (record->mRecordTempBuffer2)
        ZEVO_Memory_Free(record->mRecordTempBuffer2);
    record->mRecordTempBuffer2 = nullptr;
    if (record->mRecordChannelConverter)
        ZEVO_Memory_Free(record->mRecordChannelConverter);
    record->mRecordChannelConverter = nullptr;
}

ZEVO_RESULT Output::recordStop(RecordInfo* record)
{
    if (!record) {
        ZEVO_ASSERT_FAILED("recordinfo");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!mDescription.record_stop) {
        ZEVO_ASSERT_FAILED("mDescription.record_stop");
        return ZEVO_ERR_UNIMPLEMENTED;
    }
    ZEVO_CHECK_RESULT(mDescription.record_stop(&mState, record));
    if (__atomic_load_n(&mCurrentRecord, __ATOMIC_ACQUIRE) == record)
        __atomic_store_n(&mCurrentRecord, (RecordInfo*)nullptr, __ATOMIC_RELEASE);
    releaseRecordBuffers(record);
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::recordStart(int id, SoundI* sound, bool loop)
{
    if (!mInitialized || !mOutput)
        return ZEVO_ERR_NOT_STARTED;
    if (!sound)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mOutput->mDescription.record_start)
        return ZEVO_ERR_UNSUPPORTED;
    ZEVO_CHECK_RESULT(updateRecordCache());
    if (id < 0 || id >= mRecordNumDrivers || !(mRecordDriverCache[id].mState & ZEVO_RECORD_DRIVER_CONNECTED)) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "SystemI::recordStart", "Invalid driver ID.\n");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // A recording already running on this driver gives way to the new one.
    if (mRecordDriverCache[id].mRecording)
        ZEVO_CHECK_RESULT(recordStop(id));

    int format = 0, channels = 0;
    ZEVO_CHECK_RESULT(sound->getFormat(nullptr, &format, &channels, nullptr));
    float frequency = 0.0f;
    ZEVO_CHECK_RESULT(sound->getDefaults(&frequency, nullptr));
    unsigned int length = 0;
    ZEVO_CHECK_RESULT(sound->getLength(&length, ZEVO_TIMEUNIT_PCM));
    if (!outputBytesPerSample((ZEVO_SOUND_FORMAT)format) || channels < 1 || channels > ZEVO_MAX_CHANNEL_WIDTH
        || !(frequency >= 1.0f) || length == 0)
        return ZEVO_ERR_FORMAT;
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    // Only a sample sound has memory a recording can write into.
    ZEVO_CHECK_RESULT(sound->lock(0, 1, &p1, &p2, &l1, &l2));
    ZEVO_CHECK_RESULT(sound->unlock(p1, p2, l1, l2));

    RecordInfo* record = (RecordInfo*)ZEVO_Memory_Calloc(sizeof(RecordInfo));
    if (!record)
        return ZEVO_ERR_MEMORY;
    record->mRecordId = mRecordDriverCache[id].mIndex;
    record->mRecordFormat = (ZEVO_SOUND_FORMAT)format;
    record->mRecordRate = (int)frequency;
    record->mRecordChannels = channels;
    record->mRecordSound = sound;
    record->mLoop = loop;
    ZEVO_RESULT result = mOutput->mDescription.record_start(&mOutput->mState, record);
    if (result != ZEVO_OK) {
        ZEVO_Memory_Free(record);
        return ZEVO_TRACE(result);
    }
    if (record->mRecordRate <= 0 || record->mRecordChannels < 1 || record->mRecordChannels > ZEVO_MAX_CHANNEL_WIDTH
        || !outputBytesPerSample(record->mRecordFormat))
        result = ZEVO_ERR_FORMAT;
    int block = (int)mDSPBlockSize > 0 ? (int)mDSPBlockSize : 1024;
    if (result == ZEVO_OK && record->mRecordRate != (int)frequency) {
        DSPResamplerParams params = {block, channels, RESAMPLER_FORMAT_FLOAT, 1};
        DSPResampler* resampler = nullptr;
        result = DSPResampler::create(this, &params, &resampler);
        if (result == ZEVO_OK) {
            // Reads device frames at the device rate and hands them out at the sound's.
            resampler->mMixerRate = (int)frequency;
            resampler->setFrequency((float)record->mRecordRate);
            resampler->setReadFunction(recordResampleRead, mOutput);
            record->mRecordResamplerDSP = resampler;
        }
    }
    if (result == ZEVO_OK && record->mRecordChannels != channels) {
        RecordChannelConverter* converter = nullptr;
        result = RecordChannelConverter::create(this, record->mRecordChannels, channels, &converter);
        record->mRecordChannelConverter = converter;
        if (result == ZEVO_OK) {
            const int frames = block > (int)2048 ? block : 2048;
            record->mRecordTempBuffer2 = (float*)ZEVO_Memory_Calloc(sizeof(float) * (size_t)frames
                                                                    * (size_t)record->mRecordChannels);
            if (!record->mRecordTempBuffer2)
                result = ZEVO_ERR_MEMORY;
        }
    }
    if (result == ZEVO_OK) {
        record->mRecordTempBuffer = (float*)ZEVO_Memory_Calloc(sizeof(float) * 2048 * (size_t)channels);
        if (!record->mRecordTempBuffer)
            result = ZEVO_ERR_MEMORY;
    }
    if (result != ZEVO_OK) {
        if (mOutput->mDescription.record_stop)
            mOutput->mDescription.record_stop(&mOutput->mState, record);
        Output::releaseRecordBuffers(record);
        ZEVO_Memory_Free(record);
        return ZEVO_TRACE(result);
    }
    ZEVO_CHECK_RESULT(enterCrit(ZEVO_CRIT_RECORD));
    mRecordDriverCache[id].mRecording = record;
    leaveCrit(ZEVO_CRIT_RECORD);
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::updateRecord()
{
    if (!mOutput || !mCrit[ZEVO_CRIT_RECORD])
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(enterCrit(ZEVO_CRIT_RECORD));
    ZEVO_RESULT result = ZEVO_OK;
    for (int i = 0; i < mRecordNumDrivers && result == ZEVO_OK; i++)
        if (mRecordDriverCache[i].mRecording)
            result = mOutput->recordUpdate(mRecordDriverCache[i].mRecording);
    leaveCrit(ZEVO_CRIT_RECORD);
    return result;
}

} // namespace Zevo

// Sound data through the codec: reading, positioning, stream buffer fill and release.
#include "zevo_sound.h"

#include "zevo_autocleanup.h"
#include "zevo_codec.h"
#include "zevo_debug.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_os_misc.h"

#include <string.h>

namespace Zevo {

ZEVO_RESULT SoundI::release()
{
    Globals* g = gGlobals;
    if (mNode.isLinked()) {
        if (g->mSoundCrit)
            ZEVO_OS_CriticalSection_Enter(g->mSoundCrit);
        mNode.removeNode();
        if (g->mSoundCrit)
            ZEVO_OS_CriticalSection_Leave(g->mSoundCrit);
    }
    if (mSubSound) {
        // A stream's sub-sound entries all point at shared objects owned by the stream.
        if (!mIsStream) {
            for (int i = 0; i < mNumSubSounds; i++) {
                SoundI* sub = mSubSound[i];
                if (sub && sub != this) {
                    sub->mCodec = nullptr;
                    sub->release();
                }
            }
        }
        ZEVO_Memory_Free(mSubSound);
        mSubSound = nullptr;
    }
    if (mDecodeBuffer) {
        mDecodeBuffer->mCodec = nullptr;
        mDecodeBuffer->release();
        mDecodeBuffer = nullptr;
    }
    if (mData && !mDataIsUserMemory)
        ZEVO_Memory_Free(mData);
    mData = nullptr;
    if (mCodec && !mSubSoundParent) {
        mCodec->release(true);
    }
    mCodec = nullptr;
    ZEVO_DELETE(this);
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::read(void* buffer, unsigned int lengthBytes, unsigned int* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (!buffer)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mCodec)
        return ZEVO_ERR_UNSUPPORTED;
    int bytes = soundBytesPerSample(mFormat);
    ZEVO_RESULT result = ZEVO_OK;
    unsigned int got = 0;
    if (bytes == 0 || (mMode & ZEVO_CREATECOMPRESSEDSAMPLE)) {
        // Compressed data is kept as it is in the file.
        result = mCodec->fileRead(buffer, 1, lengthBytes, &got);
    } else {
        unsigned int frameBytes = (unsigned int)(bytes * (mChannels > 0 ? mChannels : 1));
        unsigned int frames = lengthBytes / frameBytes;
        unsigned int framesRead = 0;
        result = mCodec->read(buffer, frames, &framesRead);
        got = framesRead * frameBytes;
    }
    if (got && mPCMReadCallback)
        mPCMReadCallback((ZEVO_SOUND*)(mCallbackSound ? mCallbackSound : this), buffer, got);
    if (bytesRead)
        *bytesRead = got;
    return result;
}

ZEVO_RESULT SoundI::setPosition(unsigned int position)
{
    if (!mCodec)
        return ZEVO_ERR_UNSUPPORTED;
    ZEVO_RESULT result = mCodec->setPosition(mCodec->numsubsounds ? mSubSoundIndex : 0, position, ZEVO_TIMEUNIT_PCM);
    if (result != ZEVO_OK)
        return result;
    if (mPCMSetPosCallback)
        mPCMSetPosCallback((ZEVO_SOUND*)(mCallbackSound ? mCallbackSound : this), mSubSoundIndex, position,
                           ZEVO_TIMEUNIT_PCM);
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::flush()
{
    if (!mIsStream || !mDecodeBuffer || !mDecodeBuffer->mData)
        return ZEVO_ERR_INVALID_PARAM;
    SoundI* buffer = mDecodeBuffer;
    int frameBytes = soundBytesPerSample(buffer->mFormat) * buffer->mChannels;
    if (frameBytes <= 0)
        return ZEVO_ERR_FORMAT;
    unsigned char* out = (unsigned char*)buffer->mData;
    unsigned int frames = buffer->mLength;
    unsigned int done = 0;
    ZEVO_RESULT result = ZEVO_OK;
    bool loops = (mMode & ZEVO_LOOP_FORWARD) != 0;
    while (done < frames) {
        unsigned int got = 0;
        result = buffer->read(out + (size_t)done * (unsigned)frameBytes, (frames - done) * (unsigned)frameBytes, &got);
        done += got / (unsigned)frameBytes;
        if (result == ZEVO_ERR_FILE_EOF || (result == ZEVO_OK && got == 0)) {
            if (!loops)
                break;
            // A looping stream goes on from its loop start.
            ZEVO_RESULT seek = setPosition(mLoopStart);
            if (seek != ZEVO_OK)
                return seek;
            result = ZEVO_OK;
            if (got == 0 && mLength == 0)
                break;
            continue;
        }
        if (result != ZEVO_OK)
            return result;
    }
    if (done < frames)
        memset(out + (size_t)done * (unsigned)frameBytes, 0, (size_t)(frames - done) * (unsigned)frameBytes);
    return result == ZEVO_ERR_FILE_EOF ? ZEVO_OK : result;
}

} // namespace Zevo

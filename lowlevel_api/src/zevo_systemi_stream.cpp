// The stream service: run by the "Zevo stream thread" every 10 ms, or by the update with ZEVO_INIT_STREAM_FROM_UPDATE
// or a non-real-time output.
#include "zevo_channel_stream.h"
#include "zevo_debug.h"
#include "zevo_sound.h"
#include "zevo_statewait.h"
#include "zevo_systemi.h"

namespace Zevo {

ZEVO_RESULT SystemI::updateStreams()
{
    if (!mCrit[ZEVO_CRIT_SOUND_LIST] || !mCrit[ZEVO_CRIT_STREAM_READ] || !mCrit[ZEVO_CRIT_STREAM_SERVICE])
        return ZEVO_OK;
    // One pass at a time: the walk keeps its place in the instance.
    ZEVO_CHECK_RESULT(enterCrit(ZEVO_CRIT_STREAM_SERVICE));
    ChannelStream::beginServicePass();

    // Each stream refills outside the list lock; the entry after it is kept in the instance, so that a stream
    // that stops meanwhile moves the walk on instead of leaving it on a freed node.
    ZEVO_RESULT entered = enterCrit(ZEVO_CRIT_SOUND_LIST);
    if (entered != ZEVO_OK) {
        leaveCrit(ZEVO_CRIT_STREAM_SERVICE);
        return ZEVO_TRACE(entered);
    }
    LinkedListNode* node = mStreamChannelHead.getNext();
    while (node != &mStreamChannelHead) {
        ChannelStream* stream = (ChannelStream*)node->getData();
        // Stored atomically like the pass count: it tells, without lock 9, that a pass holds a stream.
        __atomic_store_n(&mStreamListNext, node->getNext(), __ATOMIC_RELEASE);
        __atomic_store_n(&mStreamListCurrent, stream, __ATOMIC_RELEASE);
        leaveCrit(ZEVO_CRIT_SOUND_LIST);

        // A stream whose codec a game's read holds is left for the next pass: the read may wait on its source.
        SoundI* sound = stream->mSound;
        std::recursive_mutex* codec = sound ? &sound->streamCodecOwner()->mStreamCodecLock : nullptr;
        if (!codec || codec->try_lock()) {
            enterCrit(ZEVO_CRIT_STREAM_READ);
            if (!stream->isFinished())
                stream->updateStream(); // a failure is kept in the sound, whose open state reports it
            leaveCrit(ZEVO_CRIT_STREAM_READ);
            if (codec)
                codec->unlock();
        } else if (sound->loopSeekAway()) {
            // An open thread makes the stream's loop seek with its codec: the stream is served without it,
            // its voice held over the silence once it has played what was decoded.
            enterCrit(ZEVO_CRIT_STREAM_READ);
            stream->mCodecAway = true;
            if (!stream->isFinished())
                stream->updateStream();
            stream->mCodecAway = false;
            leaveCrit(ZEVO_CRIT_STREAM_READ);
        }

        enterCrit(ZEVO_CRIT_SOUND_LIST);
        __atomic_store_n(&mStreamListCurrent, (ChannelStream*)nullptr, __ATOMIC_RELEASE);
        if (mStreamCurrentWaited) {
            // A release waits for this stream alone: it goes on now, not at the end of the pass.
            mStreamCurrentWaited = false;
            soundWaits().signal();
        }
        node = mStreamListNext;
    }
    __atomic_store_n(&mStreamListNext, (LinkedListNode*)nullptr, __ATOMIC_RELEASE);

    // Streams whose channel has let go are detached: their release may go on.
    for (LinkedListNode* n = mStreamSoundHead.getNext(); n != &mStreamSoundHead; n = n->getNext()) {
        SoundI* sound = (SoundI*)n->getData();
        if (!sound->mChannelStream || !sound->mChannelStream->isFinished())
            continue;
        sound->setFlags(ZEVO_SOUND_FLAG_DETACHED);
        SoundI* sub = nullptr;
        if (sound->mSubSound && sound->mNumSubSounds > 0) {
            // A play on the API thread or a switch on the open thread moves the index meanwhile: read once.
            const int current = __atomic_load_n(&sound->mSubSoundIndex, __ATOMIC_RELAXED);
            int index = current >= 0 && current < sound->mNumSubSounds ? current : 0;
            sub = sound->mSubSound[index];
        }
        if (sub && sub != sound)
            sub->setFlags(ZEVO_SOUND_FLAG_DETACHED);
    }
    leaveCrit(ZEVO_CRIT_SOUND_LIST);
    __atomic_add_fetch(&mStreamPasses, 1u, __ATOMIC_ACQ_REL);
    leaveCrit(ZEVO_CRIT_STREAM_SERVICE);
    // Releases waiting for a stream to be detached, and repositions waiting for the service to see them, look
    // again.
    soundWaits().signal();
    return ZEVO_OK;
}

} // namespace Zevo

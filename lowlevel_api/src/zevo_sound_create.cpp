// Sound creation: the open of a source through the codec scan into a stream, a sample or a sample container.
#include "zevo_async.h"
#include "zevo_autocleanup.h"
#include "zevo_channel_stream.h"
#include "zevo_codec.h"
#include "zevo_codec_scan.h"
#include "zevo_codec_tag.h"
#include "zevo_debug.h"
#include "zevo_file.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_metadata.h"
#include "zevo_pluginfactory.h"
#include "zevo_sample_software.h"
#include "zevo_soundgroupi.h"
#include "zevo_sound.h"
#include "zevo_sound_name.h"
#include "zevo_statewait.h"
#include "zevo_string.h"
#include "zevo_systemi.h"

#include <string.h>

namespace Zevo {

namespace {

// Opens a sound source and turns it into a stream, one sample, a container of samples or a
// playlist object. A call is checked and its extra info copied, then it either runs the open at
// once or puts a request on an async thread's queue with a placeholder object. The open goes in a
// fixed order: mode and parameter checks, the file, tags, the codec scan, the building of the
// object, its name, and its entry in the system's list. Until the end, what has been built sits in
// a holder whose pointers are cleared as ownership moves on, so a failure releases each piece
// once.
const char* kCreate = "SystemI::createSoundInternal";

// Fields that are zero or null are left out, so the log shows what the caller set. A line missing
// from it means a value of zero, not an unread field.
void logExInfo(const ZEVO_CREATESOUNDEXINFO* x)
{
// The macro expands to an unbraced if and a call without its semicolon, so each use must stand as
// a statement of its own. It also relies on kCreate being in scope, and __LINE__ gives the line of
// the field that is logged. It is undefined again after the last field.
#define ZEVO_LOG_FIELD(cond, text, value)                                                                    \
    if (cond)                                                                                                \
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, kCreate, text, value)
    ZEVO_LOG_FIELD(x->cbsize, "exinfo->cbsize             = %d\n", x->cbsize);
    ZEVO_LOG_FIELD(x->length, "exinfo->length             = %d\n", (int)x->length);
    ZEVO_LOG_FIELD(x->fileoffset, "exinfo->fileoffset         = %d\n", (int)x->fileoffset);
    ZEVO_LOG_FIELD(x->numchannels, "exinfo->numchannels        = %d\n", x->numchannels);
    ZEVO_LOG_FIELD(x->defaultfrequency, "exinfo->defaultfrequency   = %d\n", x->defaultfrequency);
    ZEVO_LOG_FIELD(x->format, "exinfo->format             = %d\n", x->format);
    ZEVO_LOG_FIELD(x->decodebuffersize, "exinfo->decodebuffersize   = %d\n", (int)x->decodebuffersize);
    ZEVO_LOG_FIELD(x->initialsubsound, "exinfo->initialsubsound    = %d\n", x->initialsubsound);
    ZEVO_LOG_FIELD(x->numsubsounds, "exinfo->numsubsounds       = %d\n", x->numsubsounds);
    ZEVO_LOG_FIELD(x->inclusionlist, "exinfo->inclusionlist      = %p\n", (void*)x->inclusionlist);
    ZEVO_LOG_FIELD(x->inclusionlistnum, "exinfo->inclusionlistnum   = %d\n", x->inclusionlistnum);
    ZEVO_LOG_FIELD(x->pcmreadcallback, "exinfo->pcmreadcallback    = %p\n", (void*)x->pcmreadcallback);
    ZEVO_LOG_FIELD(x->pcmsetposcallback, "exinfo->pcmsetposcallback  = %p\n", (void*)x->pcmsetposcallback);
    ZEVO_LOG_FIELD(x->nonblockcallback, "exinfo->nonblockcallback   = %p\n", (void*)x->nonblockcallback);
    ZEVO_LOG_FIELD(x->dlsname, "exinfo->dlsname            = %s\n", x->dlsname);
    // The key itself is a secret: its presence is logged, not its text.
    ZEVO_LOG_FIELD(x->encryptionkey, "exinfo->encryptionkey      = %s\n", "(set)");
    ZEVO_LOG_FIELD(x->maxpolyphony, "exinfo->maxpolyphony       = %d\n", x->maxpolyphony);
    ZEVO_LOG_FIELD(x->userdata, "exinfo->userdata           = %p\n", x->userdata);
    ZEVO_LOG_FIELD(x->suggestedsoundtype, "exinfo->suggestedsoundtype = %d\n", x->suggestedsoundtype);
    ZEVO_LOG_FIELD(x->useropen, "exinfo->useropen           = %p\n", x->useropen);
    ZEVO_LOG_FIELD(x->userclose, "exinfo->userclose          = %p\n", x->userclose);
    ZEVO_LOG_FIELD(x->userread, "exinfo->userread           = %p\n", x->userread);
    ZEVO_LOG_FIELD(x->userseek, "exinfo->userseek           = %p\n", x->userseek);
    ZEVO_LOG_FIELD(x->userasyncread, "exinfo->userasyncread      = %p\n", x->userasyncread);
    ZEVO_LOG_FIELD(x->userasynccancel, "exinfo->userasynccancel    = %p\n", x->userasynccancel);
    ZEVO_LOG_FIELD(x->fileuserdata, "exinfo->fileuserdata       = %p\n", x->fileuserdata);
    ZEVO_LOG_FIELD(x->channelmask, "exinfo->channelmask        = %08X\n", x->channelmask);
    ZEVO_LOG_FIELD(x->channelorder, "exinfo->channelorder       = %d\n", x->channelorder);
    // Logged as 1 or 0, so the output tells that a group was given but not which one.
    ZEVO_LOG_FIELD(x->initialsoundgroup, "exinfo->initialsoundgroup  = %d\n", x->initialsoundgroup ? 1 : 0);
    ZEVO_LOG_FIELD(x->initialseekposition, "exinfo->initialseekposition = %d\n", (int)x->initialseekposition);
    ZEVO_LOG_FIELD(x->initialseekpostype, "exinfo->initialseekpostype = %d\n", x->initialseekpostype);
    ZEVO_LOG_FIELD(x->ignoresetfilesystem, "exinfo->ignoresetfilesystem = %d\n", x->ignoresetfilesystem);
    ZEVO_LOG_FIELD(x->audioqueuepolicy, "exinfo->audioqueuepolicy    = %d\n", (int)x->audioqueuepolicy);
    ZEVO_LOG_FIELD(x->minmidigranularity, "exinfo->minmidigranularity  = %d\n", (int)x->minmidigranularity);
#undef ZEVO_LOG_FIELD
}

// Holds the pieces of an open that no finished object owns yet. There is no destructor: a path
// that fails must call cleanup() itself, and a path that hands a piece on must null its pointer
// here first, or the piece would be released twice.
struct OpenState
{
    /// The caller's object of a non-blocking open: what it holds goes with its own release, never here.
    SoundI* existing = nullptr;
    // Held here from its creation until a codec has taken it.
    File* file = nullptr;
    // Set by the codec scan, and nulled once a sound object has taken the codec.
    Codec* codec = nullptr;
    // The object being built. Once this is set, releasing it takes the codec, the file and the
    // sub-sounds along.
    SoundI* sound = nullptr;
    // The array of sub-sound slots, held until a stream or container takes it over as its own.
    SoundI** subSounds = nullptr;
    /// Tags the tag reader found before the codec scan, until the codec takes them.
    Metadata* tags = nullptr;

    // Releases whatever was built and not handed on.
    void cleanup()
    {
        // Tags are independent of the other pieces, so they can go first. They are still here only
        // when the open failed before a codec received them.
        if (tags) {
            tags->release();
            tags = nullptr;
        }
        // The caller still holds a non-blocking object and will release it, together with whatever
        // was already attached to it. Dropping the pointers here without releasing them also makes
        // the steps below do nothing.
        if (sound && sound == existing) {
            sound = nullptr;
            codec = nullptr;
            file = nullptr;
            subSounds = nullptr;
        }
        // The order runs from the outermost owner inwards: the sound, then the codec, then the
        // file. Each step nulls what its release took along, so a later step cannot release the
        // same thing again.
        if (sound) {
            sound->release(); // releases its codec (and the codec its file) and its sub-sounds
            sound = nullptr;
            codec = nullptr;
            file = nullptr;
            subSounds = nullptr;
        }
        // Reached with an array that no sound has taken yet. Sub-sounds are put in their slots
        // after that handover, so there are no objects to release here, just the array.
        if (subSounds) {
            ZEVO_Memory_Free(subSounds);
            subSounds = nullptr;
        }
        // A codec that no sound owns yet. Its file goes with it, which is why the file pointer is
        // nulled as well.
        if (codec) {
            codec->release(true);
            codec = nullptr;
            file = nullptr;
        }
        // Reached when no codec took the file, for instance after a scan in which no codec
        // accepted the source.
        if (file) {
            file->close();
            ZEVO_DELETE(file);
            file = nullptr;
        }
    }
};

// A sample of a source whose length is unknown (a network stream that cannot seek) is decoded to its end into
// memory first: the sample is then as long as what the source held. Gives the frames in `*data` (freed by the
// caller) and their byte count.
ZEVO_RESULT decodeToEnd(Codec* codec, unsigned int frameBytes, unsigned char** data, unsigned int* bytes)
{
    *data = nullptr;
    *bytes = 0;
    // Counted in frames, not bytes: with 16-bit stereo, at 4 bytes a frame, one piece is 262144
    // bytes.
    const unsigned int piece = 65536;
    // Kept in 64 bits so that the doubling below can pass the 32-bit limits and be caught, instead
    // of wrapping round to a small number.
    unsigned long long used = 0, room = 0;
    unsigned char* buffer = nullptr;
    ZEVO_RESULT result = ZEVO_OK;
    while (result == ZEVO_OK) {
        // Room for a whole piece is made sure of before each read, since the codec may fill all of
        // it.
        if (used + (unsigned long long)piece * frameBytes > room) {
            // The first block holds four pieces and later ones double. At 4 bytes a frame that is
            // 1048576 bytes at first; after four full reads the fifth would need 1310720, so the
            // room becomes 2097152. Doubling is enough because the room is never less than four
            // pieces.
            room = room ? room * 2 : (unsigned long long)piece * frameBytes * 4;
            // A sample's length counts frames in 32 bits; its bytes must fit a source's 32-bit sizes too.
            if (room / frameBytes >= 0xFFFFFFFFull || room > 0x7FFFFFFFull) {
                result = ZEVO_ERR_MEMORY;
                break;
            }
            // Kept in a separate pointer, so that when growing fails the old block is still known
            // and is freed after the loop.
            unsigned char* grown = (unsigned char*)ZEVO_Memory_Realloc(buffer, (size_t)room);
            if (!grown) {
                result = ZEVO_ERR_MEMORY;
                break;
            }
            buffer = grown;
        }
        unsigned int frames = 0;
        // Reads go one after another from where the codec stands, with no seek in between, because
        // the source may not be able to go back.
        result = codec->read(buffer + used, piece, &frames);
        // Added before the result is looked at: a last read may give both some frames and the end
        // of file, and those frames belong to the sample.
        used += (unsigned long long)frames * frameBytes;
        // A read that succeeds but gives nothing would otherwise repeat for ever, so it counts as
        // the end.
        if (result == ZEVO_OK && frames == 0)
            result = ZEVO_ERR_FILE_EOF;
    }
    // The end of the file is the one good way out of the loop. After any other result the data is
    // incomplete, so it is dropped and the caller gets a null pointer and a count of zero.
    if (result != ZEVO_ERR_FILE_EOF) {
        if (buffer)
            ZEVO_Memory_Free(buffer);
        return result;
    }
    *data = buffer;
    *bytes = (unsigned int)used;
    return ZEVO_OK;
}

} // namespace

// Fills one created sample in one of four ways: from frames decoded beforehand, by pointing it
// into a memory file, by reading through the codec, or not at all for an open-only sound. The
// sample must have its codec, its callbacks and, in a container, its slot already. A failure is
// returned without releasing anything, since the caller's cleanup does that.
ZEVO_RESULT SoundI::readSubSoundData(SoundI* sample, SoundI* container, Codec* codec, int index, int numSubSounds,
                                     unsigned int mode, bool overwritten, const unsigned char* decoded,
                                     unsigned int decodedBytes)
{
    ZEVO_RESULT result = ZEVO_OK;
    // The codec hears of the sample before any position or read call is made for it.
    if (codec->mDescription.soundcreate)
        codec->mDescription.soundcreate(codec, index, (void*)sample);

    // This branch must come before the reset and the seek below, which this kind of source could
    // not follow.
    if (decoded) {
        // Decoded already, from a source that cannot go back to its start.
        const unsigned int got = decodedBytes < sample->mDataBytes ? decodedBytes : sample->mDataBytes;
        // Cut to the smaller of the two sizes, so neither buffer is overrun if the sample's size
        // differs from the decoded one.
        memcpy(sample->mData, decoded, got);
        // No read through the sample takes place in this branch, so the callback is called here
        // with the copied bytes. In a container it is given the container's handle.
        if (got && sample->mPCMReadCallback)
            sample->mPCMReadCallback(
                (ZEVO_SOUND*)SoundI::publicHandle(container ? container : sample), sample->mData, got);
        // A sample that was created without zeroed memory holds leftovers beyond the copied bytes,
        // so they are cleared here.
        if (overwritten)
            static_cast<SampleSoftware*>(sample)->clearDataFrom(got);
        return static_cast<SampleSoftware*>(sample)->setLoopPoints(sample->mLoopStart, sample->mLoopLength);
    }

    // Done before the seek, so the codec starts this sub-sound without state left from the one
    // loaded before it.
    if (codec->mDescription.reset)
        codec->mDescription.reset(codec);
    // A source without sub-sounds is addressed as index 0. The seek must succeed before either way
    // of loading below: the pointing branch takes the data's address from where the file stands
    // after it.
    result = codec->setPosition(numSubSounds > 0 ? index : 0, 0, ZEVO_TIMEUNIT_PCM);
    if (result != ZEVO_OK)
        return result;
    if (sample->mPCMSetPosCallback)
        sample->mPCMSetPosCallback(
            (ZEVO_SOUND*)SoundI::publicHandle(container ? container : sample), index, 0, ZEVO_TIMEUNIT_PCM);

    // No data is copied here. The address is the memory block plus the file's start offset plus
    // the current position: with an offset of 16 and a position of 44, the sample starts 60 bytes
    // into the block.
    if (mode & ZEVO_OPENMEMORY_POINT) {
        unsigned int at = 0;
        File* f = codec->mFile;
        // The cast holds for a file that carries the memory flag. Other files have no block to
        // point into and end in the memory-point error.
        MemoryFile* memFile = f && f->hasFlag(ZEVO_FILE_FLAG_MEMORY) ? (MemoryFile*)f : nullptr;
        if (!memFile || memFile->tell(&at) != ZEVO_OK) {
            return ZEVO_ERR_MEMORY_POINT;
        }
        result = static_cast<SampleSoftware*>(sample)->setData(
            (void*)(memFile->mMemory + memFile->mStartOffset + at));
        if (result != ZEVO_OK)
            return result;
        result = static_cast<SampleSoftware*>(sample)->setLoopPoints(sample->mLoopStart, sample->mLoopLength);
        if (result != ZEVO_OK)
            return result;
    } else if (!(mode & ZEVO_OPENONLY)) {
        unsigned int got = 0;
        // The count matters as much as the result: a short read that ends at the end of file can
        // still give a usable sample, as judged below.
        result = sample->read(sample->mData, sample->mDataBytes, &got);
        // Done even when the read failed, so that no part of the buffer keeps uninitialised bytes.
        if (overwritten)
            static_cast<SampleSoftware*>(sample)->clearDataFrom(got);
        if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF)
            return result;
        // A compressed sample holds the file's bytes: its length is counted in bytes.
        int bytes = (sample->mMode & ZEVO_CREATECOMPRESSEDSAMPLE) ? 0 : soundBytesPerSample(sample->mFormat);
        // Bytes become frames here: 4000 bytes of 16-bit stereo are 4000 / 2 / 2 = 1000 frames.
        // With a compressed sample, bytes is 0 and the count stays in bytes, matching the line
        // below.
        unsigned int gotFrames = bytes ? got / (unsigned)bytes / (unsigned)sample->mChannels : got;
        unsigned int wanted = bytes ? sample->mLength : sample->mDataBytes;
        // Too little data is not always an error: a local file that is cut short still gives a
        // sample, with the missing part silent.
        if (gotFrames < wanted) {
            // Without a single frame there is nothing to play, so this is a bad file even if the
            // codec reported success.
            if (gotFrames == 0 || gotFrames > sample->mLength) {
                debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, kCreate,
                         "sound open failed - tried to read %d samples and got %d.  result = %d\n",
                         (int)wanted, (int)gotFrames, (int)result);
                result = ZEVO_ERR_FILE_BAD;
                return result;
            }
            // A download that ended before the data its header promised holds no more: silence after what
            // arrived would be no part of the sound.
            if (codec->mFile && codec->mFile->remote()) {
                debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, kCreate,
                         "the download ended after %u of the sound's %u frames\n", gotFrames, wanted);
                return result == ZEVO_OK || result == ZEVO_ERR_FILE_EOF ? ZEVO_ERR_FILE_BAD : result;
            }
            // A loop over the whole sample is shortened to what arrived, so it does not run
            // through the silent tail. With a length of 1000, a loop from 0 for 1000 and 900
            // frames read, the loop becomes 900. A loop set on just a part is left as it is.
            if (bytes && sample->mLoopStart == 0 && sample->mLoopLength == sample->mLength)
                sample->mLoopLength = gotFrames;
        }
        // With the data in place the loop guard can copy the frames it needs.
        result = static_cast<SampleSoftware*>(sample)->setLoopPoints(sample->mLoopStart, sample->mLoopLength);
        if (result != ZEVO_OK)
            return result;
    }
    return ZEVO_OK;
}

// The entry for both ways of opening. It checks the arguments and copies the caller's info into a
// zeroed local struct, so the code below works on a full struct whatever size was passed.
ZEVO_RESULT SystemI::createSound(const char* nameOrData, unsigned int mode, ZEVO_CREATESOUNDEXINFO* exinfo,
                                 SoundI** sound)
{
    if (!mInitialized)
        return ZEVO_ERR_NOT_STARTED;
    // A null name is accepted for a user source alone, where the caller's callbacks supply the
    // data.
    if (!sound || (!nameOrData && !(mode & ZEVO_OPENUSER)))
        return ZEVO_ERR_INVALID_PARAM;
    ZEVO_CREATESOUNDEXINFO local;
    memset(&local, 0, sizeof(local));
    if (exinfo) {
        unsigned int size = (unsigned int)exinfo->cbsize;
        // One unsigned comparison covers both ends of the range. Sizes from 4 to 232 in steps of 4
        // pass; 0 wraps to 4294967292 and is refused, as is 236, which gives 232.
        if (size - 4u > 228u || (size & 3u)) {
            debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "SystemI::createSound",
                     "Info has invalid cbsize = %d. Must be set to sizeof(ZEVO_CREATESOUNDEXINFO).\n", exinfo->cbsize);
            return ZEVO_ERR_INVALID_PARAM;
        }
        // Fields beyond the given size keep the zeros from the memset and so read as not set.
        memcpy(&local, exinfo, size);
    }
    *sound = nullptr;
    // With no info from the caller, null is passed on and not the zeroed copy. The later checks
    // tell missing info from info with empty fields, and log a different message for each.
    if (mode & ZEVO_NONBLOCKING)
        return createSoundNonBlocking(nameOrData, mode, exinfo ? &local : nullptr, sound);
    return createSoundInternal(this, nameOrData, mode, mStreamBufferSize, mStreamBufferSizeType,
                               exinfo ? &local : nullptr, true, sound);
}

// Gives the caller an object at once, marked as opening, and queues the real open for it. Its kind
// is fixed here from the mode, before the source has been looked at, so the later open has to fill
// this object and cannot choose another kind.
ZEVO_RESULT SystemI::createSoundNonBlocking(const char* nameOrData, unsigned int mode, ZEVO_CREATESOUNDEXINFO* exinfo,
                                            SoundI** sound)
{
    const bool memorySource = (mode & (ZEVO_OPENMEMORY | ZEVO_OPENMEMORY_POINT)) != 0;
    if (memorySource)
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::createSound", "memory = %p : mode %08x\n",
                 (const void*)nameOrData, mode);
    else
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::createSound", "filename = %s : mode %08x\n",
                 nameOrData && !(mode & ZEVO_OPENUSER) ? nameOrData : "", mode);
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::createSound",
             "ZEVO_NONBLOCKING specified.  Putting into queue to be opened asynchronously!\n");
    // Only five threads exist: any other index is refused before anything is made or queued.
    const int threadIndex = exinfo ? exinfo->asyncthreadindex : 0;
    if (threadIndex < 0 || threadIndex >= ZEVO_MAX_ASYNC_THREADS) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "SystemI::createSound",
                 "asyncthreadindex %d is outside 0 to %d.\n", threadIndex, ZEVO_MAX_ASYNC_THREADS - 1);
        return ZEVO_ERR_INVALID_PARAM;
    }

    SoundI* made = nullptr;
    if (mode & ZEVO_CREATESTREAM) {
        made = ZEVO_NEW(SoundI);
        if (!made)
            return ZEVO_ERR_MEMORY;
        made->mIsStream = true;
    } else {
        SampleSoftware* sample = nullptr;
        // Created with no format, since nothing is known of the source yet.
        ZEVO_RESULT result = SampleSoftware::create(this, mode, nullptr, &sample);
        if (result != ZEVO_OK)
            return ZEVO_TRACE(result);
        made = sample;
    }
    AsyncOpenRequest* request = nullptr;
    // Until this succeeds the object has no request attached, so a failure just has to release the
    // object.
    ZEVO_RESULT result = AsyncOpenRequest::create(nameOrData, memorySource, exinfo, &request);
    if (result != ZEVO_OK) {
        made->release();
        return result;
    }
    // The buffer settings are stored with the request as they are at this moment, so a later
    // change of the system's settings does not alter an open that is already queued.
    request->mStreamBufferSize = mStreamBufferSize;
    request->mStreamBufferSizeType = mStreamBufferSizeType;
    made->mAsyncRequest = request;
    made->mMode = mode;
    made->mSystem = this;
    // Set before the object is handed to a thread or the caller, so neither can find it in a state
    // from before the open began.
    __atomic_exchange_n(&made->mOpenState, (int)ZEVO_OPENSTATE_OPENING, __ATOMIC_ACQ_REL);
    made->mUserData = exinfo ? exinfo->userdata : nullptr;
    if (exinfo && exinfo->initialsoundgroup)
        SoundGroupI::assignGroup(this, made, (SoundGroupI*)exinfo->initialsoundgroup);

    AsyncThread* thread = nullptr;
    result = AsyncThread::get(this, threadIndex, &thread);
    if (result != ZEVO_OK) {
        // No thread will ever run this open, so the object leaves the opening state before it is
        // released.
        __atomic_exchange_n(&made->mOpenState, (int)ZEVO_OPENSTATE_FAILED, __ATOMIC_ACQ_REL);
        made->release();
        return ZEVO_TRACE(result);
    }
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::createSound", "setdata soundi = %p : node = %p\n",
             (void*)made, (void*)&request->mNode);
    *sound = made;
    // Counted before the request is queued: the thread may start on it at once, and the count must
    // already include it by then. A request that cannot be queued is taken off again, and waiters
    // are signalled so that they look at the count anew.
    __atomic_add_fetch(&mAsyncOpens, 1, __ATOMIC_ACQ_REL);
    result = thread->enqueue(request, made);
    if (result != ZEVO_OK) {
        __atomic_sub_fetch(&mAsyncOpens, 1, __ATOMIC_ACQ_REL);
        soundWaits().signal();
    }
    return result;
}

// The same open with the stream flag added. The flag outranks both sample flags, which are cleared
// when the mode is normalised.
ZEVO_RESULT SystemI::createStream(const char* nameOrData, unsigned int mode, ZEVO_CREATESOUNDEXINFO* exinfo,
                                  SoundI** sound)
{
    return createSound(nameOrData, mode | ZEVO_CREATESTREAM, exinfo, sound);
}

// Does the real open. On success the new sound is in *soundOut; on failure everything built here
// has been released, except an object that the caller of a non-blocking open holds. In that case
// *soundOut is also an input and carries that object.
ZEVO_RESULT SystemI::createSoundInternal(SystemI* system, const char* nameOrData, unsigned int mode,
                                         unsigned int streamBufferSize, unsigned int streamBufferSizeType,
                                         ZEVO_CREATESOUNDEXINFO* exinfo, bool registerSound, SoundI** soundOut)
{
    bool memorySource = (mode & (ZEVO_OPENMEMORY | ZEVO_OPENMEMORY_POINT)) != 0;
    if (memorySource)
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, kCreate, "memory = %p : mode %08x\n", (const void*)nameOrData,
                 mode);
    else
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, kCreate, "filename = %s : mode %08x\n",
                 (mode & ZEVO_OPENUSER) || !nameOrData ? "" : nameOrData, mode);
    if (exinfo)
        logExInfo(exinfo);
    if (!soundOut)
        return ZEVO_ERR_INVALID_PARAM;
    // A non-blocking open fills the object that its caller already holds.
    SoundI* existing = (mode & ZEVO_NONBLOCKING) ? *soundOut : nullptr;
    if (!existing)
        *soundOut = nullptr;

    // Normalise the mode.
    if (mode & ZEVO_CREATESTREAM)
        mode &= ~(ZEVO_CREATESAMPLE | ZEVO_CREATECOMPRESSEDSAMPLE);
    else if (mode & ZEVO_CREATECOMPRESSEDSAMPLE)
        mode &= ~ZEVO_CREATESAMPLE;
    // 2D has to be handled first: it removes the 3D-only bits, so the next test cannot turn 3D on
    // for a sound asked for as 2D. Without the 2D flag, any 3D-only bit implies 3D.
    if (mode & ZEVO_MODE_2D)
        mode &= ~ZEVO_MODE_3D_ONLY_BITS;
    if (mode & ZEVO_MODE_3D_ONLY_BITS)
        mode |= ZEVO_MODE_3D;

    // Neither source describes its own audio, so format, channel count and rate must come from the
    // caller.
    if (mode & (ZEVO_OPENUSER | ZEVO_OPENRAW)) {
        if (!exinfo) {
            debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, kCreate,
                     "ERROR - Tried to use ZEVO_OPENUSER or ZEVO_OPENRAW without setting "
                     "format/numchannels/defaultfrequency with ZEVO_CREATESOUNDEXINFO\n");
            return ZEVO_ERR_INVALID_PARAM;
        }
        // All three are tested together, as a block size or buffer length cannot be worked out
        // with one of them missing.
        if (!exinfo->format || exinfo->numchannels <= 0 || !exinfo->defaultfrequency) {
            debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, kCreate,
                     "ERROR - Tried to use ZEVO_OPENUSER or ZEVO_OPENRAW without all 3 required parameters set "
                     "correctly - format = %d, numchannels = %d defaultfrequency = %d.\n",
                     exinfo->format, exinfo->numchannels, exinfo->defaultfrequency);
            return ZEVO_ERR_INVALID_PARAM;
        }
    } else if (memorySource) {
        if (!exinfo) {
            debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, kCreate,
                     "ERROR - Tried to use ZEVO_OPENMEMORY or ZEVO_OPENMEMORY_POINT without setting length with "
                     "ZEVO_CREATESOUNDEXINFO.\n");
            return ZEVO_ERR_INVALID_PARAM;
        }
        // A block of memory has no end of its own to be found, so a length of zero cannot be
        // opened.
        if (!exinfo->length) {
            debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, kCreate,
                     "ERROR - Tried to use ZEVO_OPENMEMORY or ZEVO_OPENMEMORY_POINT without setting length correctly "
                     "- length = 0.\n");
            return ZEVO_ERR_INVALID_PARAM;
        }
    }

    OpenState st;
    st.existing = existing;
    ZEVO_RESULT result = ZEVO_OK;
    bool userSource = (mode & ZEVO_OPENUSER) != 0;
    bool stream = (mode & ZEVO_CREATESTREAM) != 0;

    // The file.
    if (memorySource) {
        result = createMemoryFile(system, &st.file);
    } else if (userSource) {
        NullFile* nullFile = ZEVO_NEW(NullFile);
        if (!nullFile)
            return ZEVO_ERR_MEMORY;
        // Zero takes the system's block alignment, -1 means no block size at all, and other values
        // are used as given. With an alignment of 2048, the inputs 0, -1 and 4096 give 2048, 0 and
        // 4096.
        unsigned int blockSize = exinfo->fileblocksize ? (exinfo->fileblocksize == -1 ? 0 : (unsigned)exinfo->fileblocksize)
                                                       : (unsigned)system->mFileBlockAlign;
        nullFile->init(system, 0, blockSize);
        st.file = nullFile;
        // A user source is served by the callbacks, so the raw flag is dropped before the mode
        // reaches the codecs.
        mode &= ~ZEVO_OPENRAW;
    } else {
        result = createDiskFile(system, nameOrData, exinfo, &st.file, nullptr);
    }
    if (result != ZEVO_OK) {
        st.cleanup();
        return ZEVO_TRACE(result);
    }
    // Set before the open, from what the caller asked for. If a codec later turns the sound into a
    // stream by default, the flag is set again there.
    st.file->setFlag(ZEVO_FILE_FLAG_STREAM, stream);
    st.file->setCategory(stream ? ZEVO_FILE_CATEGORY_STREAM : ZEVO_FILE_CATEGORY_SAMPLE);

    result = st.file->open(userSource ? "" : nameOrData, exinfo ? (int)exinfo->length : 0,
                           exinfo ? exinfo->fileoffset : 0, exinfo ? exinfo->encryptionkey : nullptr);
    if (result != ZEVO_OK) {
        // Deleted directly, because cleanup() would first close a file that never opened. No other
        // piece is held at this point.
        ZEVO_DELETE(st.file);
        st.file = nullptr;
        return ZEVO_TRACE(result);
    }

    // Tags at the start and end of the file: the codecs then see the audio from position 0.
    if (!(mode & ZEVO_SKIPTAGS) && !userSource) {
        result = CodecTag::readFileTags(system, st.file, &st.tags);
        if (result != ZEVO_OK) {
            st.cleanup();
            return ZEVO_TRACE(result);
        }
    }

    // The codec scan: the suggested or guessed type first, then every other codec in factory order.
    int numCodecs = 0;
    system->mPluginFactory->getNumCodecs(&numCodecs);
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, kCreate, "%d codecs found.  Scan all until one succeeds\n",
             numCodecs);
    int firstIndex = 0;
    int suggested = -1;
    bool fromExtension = false;
    // A type named by the caller beats one guessed from the name. Memory and user sources have no
    // file name to guess from, so their scan starts at the first codec unless a type was given.
    if (exinfo && exinfo->suggestedsoundtype)
        suggested = exinfo->suggestedsoundtype;
    else if (!memorySource && !userSource && nameOrData) {
        int guessed = -1;
        if (guessSoundType(system, nameOrData, &guessed) == ZEVO_OK && guessed >= 0) {
            suggested = guessed;
            fromExtension = true;
        }
    }
    if (suggested >= 0) {
        // Three states: -1 is nothing found, an index is the first codec of type 0, and -2 is an
        // exact match. Say a name suggests type 5 and the codecs have types 3, 0, 7, 0: there is
        // no match, so the scan starts at index 1.
        int fallback = -1;
        for (int i = 0; i < numCodecs; i++) {
            unsigned int handle = 0;
            CodecNode* node = nullptr;
            if (system->mPluginFactory->getCodecHandle(i, &handle) != ZEVO_OK
                || system->mPluginFactory->getCodec(handle, &node) != ZEVO_OK)
                continue;
            if (node->mDescription.type == suggested) {
                firstIndex = i;
                // An exact match must also override a type 0 codec noted earlier in the loop; -2
                // keeps the test after the loop from replacing it.
                fallback = -2;
                break;
            }
            // Used for a guessed type alone. A type the caller gave that matches no codec leaves
            // the start at index 0.
            if (fromExtension && node->mDescription.type == 0 && fallback == -1)
                fallback = i;
        }
        if (fallback >= 0)
            firstIndex = fallback;
    }

    int channels = 0, frequency = 0;
    // With no codecs registered this initial value is the outcome, and the open fails as an
    // unknown format.
    result = ZEVO_ERR_FORMAT;
    if (numCodecs > 0)
        result = createCodec(system, firstIndex, mode, streamBufferSize, st.file, exinfo, &st.codec, &channels,
                             &frequency);
    // A format error means "not mine" and moves on to the next codec; any other error ends the
    // scan, as does success. With five codecs and a first index of 3, the order is 3, 0, 1, 2, 4.
    for (int i = 0; result == ZEVO_ERR_FORMAT && i < numCodecs; i++) {
        if (i == firstIndex)
            continue;
        result = createCodec(system, i, mode, streamBufferSize, st.file, exinfo, &st.codec, &channels, &frequency);
    }
    if (result != ZEVO_OK) {
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, kCreate, "sound open failed with error %d\n", (int)result);
        st.cleanup();
        return ZEVO_TRACE(result);
    }
    st.file = nullptr; // the codec owns it now
    Codec* codec = st.codec;
    if (codec->mFile)
        codec->mFile->opened();
    // The codec either takes over the tag object itself or has its contents merged into the one it
    // already has, in which case this one is released. The pointer is then cleared, so that
    // cleanup() does not release tags the codec now owns.
    if (st.tags) {
        if (!codec->mMetadata) {
            codec->mMetadata = st.tags;
        } else {
            codec->mMetadata->merge(st.tags);
            st.tags->release();
        }
        st.tags = nullptr;
    }
    // The codec did not agree to keep the data compressed, so the sound goes on as a decoded
    // sample. The bit has to go here, because the creation of the samples and the choice to decode
    // to the end both look at it.
    if (mode & ZEVO_CREATECOMPRESSEDSAMPLE && !(codec->mMode & ZEVO_CREATECOMPRESSEDSAMPLE))
        mode &= ~ZEVO_CREATECOMPRESSEDSAMPLE;

    // A count from the caller overrides the codec's own. It may be larger, which is why later
    // loops check an index against the codec's count before using it.
    int numSubSounds = exinfo && exinfo->numsubsounds ? exinfo->numsubsounds : codec->numsubsounds;
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, kCreate, "Format has %d subsounds.\n", numSubSounds);
    if (numSubSounds > 0) {
        // Zeroed, so that a slot for a sub-sound that is never made reads as null.
        st.subSounds = (SoundI**)ZEVO_Memory_Calloc(sizeof(SoundI*) * (size_t)numSubSounds);
        if (!st.subSounds) {
            st.cleanup();
            return ZEVO_ERR_MEMORY;
        }
    }

    ZEVO_CODEC_WAVEFORMAT wf;
    memset(&wf, 0, sizeof(wf));
    result = codec->getWaveFormat(0, &wf);
    // Checked before any buffer is sized from the channel count.
    if (result == ZEVO_OK && wf.channels > ZEVO_MAX_CHANNEL_WIDTH)
        result = ZEVO_ERR_TOO_MANY_CHANNELS;
    if (result != ZEVO_OK) {
        st.cleanup();
        return ZEVO_TRACE(result);
    }

    // Applies when the caller asked for no particular kind. A non-blocking open is left out
    // because its object was already created as a sample and cannot become a stream now.
    if (codec->mDescription.defaultasstream
        && !(mode & (ZEVO_NONBLOCKING | ZEVO_CREATESAMPLE | ZEVO_CREATECOMPRESSEDSAMPLE))) {
        mode |= ZEVO_CREATESTREAM;
        stream = true;
        if (!memorySource && codec->mFile)
            codec->mFile->setFlag(ZEVO_FILE_FLAG_STREAM, true);
    }
    float distanceFactor = system->mDistanceFactor;

    // A playlist has no audio of its own: the object just carries the codec, its tags and the
    // caller's settings. The slot array is not needed and is freed.
    if (codec->mType == ZEVO_SOUND_TYPE_PLAYLIST) {
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, kCreate, "Create sample for playlist\n");
        SoundI* list = existing ? existing : ZEVO_NEW(SoundI);
        if (!list) {
            st.cleanup();
            return ZEVO_ERR_MEMORY;
        }
        list->mSystem = system;
        list->mCodec = codec;
        list->mType = codec->mType;
        list->mMode = mode;
        list->mMinDistance = 1.0f * distanceFactor;
        list->mMaxDistance = 10000.0f * distanceFactor;
        list->mSubSoundIndex = -1;
        list->mUserData = exinfo ? exinfo->userdata : nullptr;
        if (exinfo) {
            list->mPCMReadCallback = exinfo->pcmreadcallback;
            list->mPCMSetPosCallback = exinfo->pcmsetposcallback;
        }
        // From here the codec belongs to the object. Both pointers change together, so a cleanup
        // would go through the sound and release the codec once.
        st.codec = nullptr;
        st.sound = list;
        if (st.subSounds) {
            ZEVO_Memory_Free(st.subSounds);
            st.subSounds = nullptr;
        }
    } else if (stream) {
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "System::createSoundInternal", "Create as ZEVO_CREATESTREAM\n");
        unsigned int streamMode = mode & ~ZEVO_CREATECOMPRESSEDSAMPLE;
        SoundI* s = existing ? existing : ZEVO_NEW(SoundI);
        if (!s) {
            st.cleanup();
            return ZEVO_ERR_MEMORY;
        }
        s->mIsStream = true;
        s->mSystem = system;
        s->mCodec = codec;
        // The stream takes the codec and, below, the slot array. From here on a failure releases
        // them through the stream.
        st.codec = nullptr;
        st.sound = s;
        s->mSubSound = st.subSounds;
        s->mNumSubSounds = numSubSounds;
        st.subSounds = nullptr;

        unsigned int decodeMs = system->mAdvancedSettings.streamDecodeBufferMs ? system->mAdvancedSettings.streamDecodeBufferMs
                                                                               : 400u;
        // The length asked for, in frames. The caller's value wins; otherwise it comes from
        // milliseconds, so 400 ms at 48000 Hz is 19200 frames. The product is taken in 64 bits,
        // since it can exceed 32 bits at high rates.
        unsigned int D = exinfo && exinfo->decodebuffersize ? exinfo->decodebuffersize
                                                            : (unsigned int)((unsigned long long)decodeMs
                                                                             * (unsigned)frequency / 1000u);
        unsigned int B;
        // For a user source, one block is the whole length asked for. The rule below then doubles
        // it, so the callback can fill one half while the other plays.
        if (userSource) {
            B = D;
        } else {
            // Small blocks are grouped until they hold at least 256 frames, still as a whole
            // multiple: a block size of 100 becomes 300, while 1152 stays. A codec that gives no
            // size counts as 1 and gets 256.
            B = wf.blocksize ? wf.blocksize : 1;
            if (B < 256)
                B = (256 + B - 1) / B * B;
        }
        // Rounded down to whole blocks: 19200 frames in blocks of 1152 give 16 blocks, or 18432
        // frames.
        unsigned int L = B ? B * (D / B) : 0;
        // At least two blocks are needed, so that one can be refilled while the other is played.
        if (L <= B)
            L = 2 * B;
        // A real-time output's mixer may take the output's whole buffer at once (as it starts, or catches up)
        // before a refill comes, and a refill writes only beyond the blocks the mixer may be reading: a decode
        // buffer shorter than both and a block plays round into frames it held before, so it holds at least that
        // much (in the stream's frames), in whole blocks. A non-real-time output mixes one block per update,
        // after the update's refills.
        const bool mixesAhead = system->mOutputType != ZEVO_OUTPUTTYPE_NOSOUND_NRT
            && system->mOutputType != ZEVO_OUTPUTTYPE_WAVWRITER_NRT;
        if (B && mixesAhead && system->mSampleRate > 0) {
            const unsigned long long mixed = (unsigned long long)system->mDSPBufferLength
                + (unsigned long long)(ChannelStream::kReaderGuardBlocks + 1) * system->mDSPBlockSize;
            // Converts output frames to the stream's rate, rounded up. With 8192 mixed frames, a
            // 44100 Hz stream and a 48000 Hz output this gives 7527. In blocks of 1152 the length
            // below is then raised to 7 blocks, 8064 frames, unless it is already larger than
            // 7527.
            const unsigned long long least = (mixed * (unsigned)frequency + (unsigned)system->mSampleRate - 1)
                / (unsigned)system->mSampleRate;
            if (L <= least && least < 0x7FFFFFFFull)
                L = (unsigned int)((least / B + 1) * B);
        }
        // A sound shorter than the buffer gets a buffer of exactly its own length, even if that is
        // no whole number of blocks. Streams with sub-sounds are handled below, since the first
        // one's length says nothing about the others.
        if (!userSource && numSubSounds == 0 && L > wf.lengthpcm)
            L = wf.lengthpcm;
        // Over sub-sounds, the buffer never needs more than the longest of them: a rate that a file gives
        // without bound must not size it.
        if (!userSource && numSubSounds > 0) {
            unsigned int longest = 0;
            // Runs over the codec's own count, not the caller's, because these are the indices it
            // can describe.
            for (int i = 0; i < codec->numsubsounds; i++) {
                ZEVO_CODEC_WAVEFORMAT sub;
                memset(&sub, 0, sizeof(sub));
                if (codec->getWaveFormat(i, &sub) == ZEVO_OK && sub.lengthpcm > longest)
                    longest = sub.lengthpcm;
            }
            if (longest && L > longest && B) {
                // Rounded up to whole blocks: a longest sub-sound of 10000 frames with blocks of
                // 1152 gives 9 blocks, 10368 frames. Two blocks remain the minimum.
                L = (unsigned int)(((unsigned long long)longest + B - 1) / B * B);
                if (L <= B)
                    L = 2 * B;
            }
        }
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "System::createSoundInternal",
                 "decode buffersize = %d : blocksize = %d : format = %d\n", (int)L, (int)B, wf.format);

        // The decode buffer is a sample of its own that borrows the stream's format. Its length
        // and loop are those of the buffer, not of the sound.
        ZEVO_CODEC_WAVEFORMAT bufferFormat = wf;
        bufferFormat.channels = channels;
        bufferFormat.lengthpcm = L;
        bufferFormat.loopstart = 0;
        // The loop end is inclusive, so the last frame is L - 1.
        bufferFormat.loopend = L ? L - 1 : 0;
        if (exinfo && exinfo->channelmask)
            bufferFormat.channelmask = exinfo->channelmask;
        if (exinfo && exinfo->channelorder)
            bufferFormat.channelorder = exinfo->channelorder;
        // The buffer always loops forward, whatever the stream itself does, because it is refilled
        // as a ring. The pointing flag is removed since decoded frames need memory of their own.
        unsigned int bufferMode
            = (streamMode & ~(ZEVO_LOOP_DISABLED | ZEVO_LOOP_PINGPONG | ZEVO_OPENMEMORY_POINT)) | ZEVO_LOOP_FORWARD;
        SoundI* buffer = nullptr;
        result = createSample(system, bufferMode, &bufferFormat, &buffer);
        if (result != ZEVO_OK) {
            st.cleanup();
            return ZEVO_TRACE(result);
        }
        s->mDecodeBuffer = buffer;
        buffer->mCodec = codec;
        buffer->mCallbackSound = s;
        if (exinfo) {
            buffer->mPCMReadCallback = exinfo->pcmreadcallback;
            buffer->mPCMSetPosCallback = exinfo->pcmsetposcallback;
            buffer->mUserData = exinfo->userdata;
        }

        // These describe the whole sound, as opposed to the buffer created above.
        s->mLength = wf.lengthpcm;
        s->mLengthBytes = wf.lengthbytes;
        s->mDefaultFrequency = wf.frequency;
        s->mChannelMask = exinfo && exinfo->channelmask ? exinfo->channelmask : wf.channelmask;
        s->mChannelOrder = exinfo && exinfo->channelorder ? exinfo->channelorder : wf.channelorder;
        s->mPeakVolume = wf.peakvolume;
        s->mFormat = wf.format;
        s->mChannels = channels;
        s->mPCMReadCallback = exinfo ? exinfo->pcmreadcallback : nullptr;
        s->mPCMSetPosCallback = exinfo ? exinfo->pcmsetposcallback : nullptr;
        s->mBlockLength = B;
        s->mType = codec->mType;
        s->mMinDistance = 1.0f * distanceFactor;
        s->mMaxDistance = 10000.0f * distanceFactor;
        s->mUserData = exinfo ? exinfo->userdata : nullptr;
        // A name from the codec is taken first. With mHasName set, the naming step at the end
        // leaves it alone.
        if (wf.name && wf.name[0]) {
            stringCopy(s->mName, wf.name, (int)sizeof(s->mName));
            s->mHasName = true;
        }
        unsigned int loopBits = ZEVO_LOOP_DISABLED | ZEVO_LOOP_FORWARD | ZEVO_LOOP_PINGPONG;
        // The disabled flag wins if either the file or the caller sets it; otherwise a forward
        // flag from either is enough. With neither flag the stream does not loop. Ping-pong is
        // removed from the mode below and not put back.
        bool loops = !((wf.mode | streamMode) & ZEVO_LOOP_DISABLED) && ((wf.mode | streamMode) & ZEVO_LOOP_FORWARD);
        // The 2D and 3D bits are read back from the buffer, so the stream and the sample that is
        // really played agree on them.
        s->mMode = (streamMode & ~loopBits & ~(ZEVO_MODE_2D | ZEVO_MODE_3D))
            | (buffer->mMode & (ZEVO_MODE_2D | ZEVO_MODE_3D)) | ZEVO_SOUND_MODE_STREAMBUFFER | ZEVO_CREATESTREAM
            | (loops ? ZEVO_LOOP_FORWARD : ZEVO_LOOP_DISABLED);
        s->setLoopPoints(wf.loopstart, wf.loopend);

        // The stream's channel, and its place in the engine's list of streams.
        ChannelStream* channelStream = ZEVO_NEW(ChannelStream);
        if (!channelStream) {
            st.cleanup();
            return ZEVO_ERR_MEMORY;
        }
        channelStream->mSystem = system;
        s->mChannelStream = channelStream;
        if (system->mCrit[ZEVO_CRIT_SOUND_LIST])
            system->enterCrit(ZEVO_CRIT_SOUND_LIST);
        // The list is shared by the system's streams, so the link is made under its critical
        // section when one exists.
        system->mStreamSoundHead.addTail(&s->mStreamNode);
        if (system->mCrit[ZEVO_CRIT_SOUND_LIST])
            system->leaveCrit(ZEVO_CRIT_SOUND_LIST);
        if (numSubSounds > 0 && !userSource) {
            // Sub-sounds play through one extra stream object sharing the stream's decoder, buffer, channel and
            // request; it carries the sync points of every sub-sound, each tagged with its index.
            debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "System::createSoundInternal", "%d subsounds detected.\n",
                     numSubSounds);
            SoundI* sub = ZEVO_NEW(SoundI);
            if (!sub) {
                st.cleanup();
                return ZEVO_ERR_MEMORY;
            }
            sub->mIsStream = true;
            sub->mSystem = system;
            sub->mCodec = codec;
            sub->mDecodeBuffer = buffer;
            sub->mChannelStream = channelStream;
            sub->mMode = s->mMode;
            sub->mType = s->mType;
            sub->mAsyncRequest = s->mAsyncRequest;
            sub->mBlockLength = B;
            sub->mMinDistance = s->mMinDistance;
            sub->mMaxDistance = s->mMaxDistance;
            sub->mUserData = s->mUserData;
            sub->mPCMReadCallback = s->mPCMReadCallback;
            sub->mPCMSetPosCallback = s->mPCMSetPosCallback;
            sub->mCallbackSound = s;
            sub->mSubSoundParent = s;
            // Switching between sub-sounds is needed just when there are several; with a single
            // one the shared pointer is not set and the switches below are passed over.
            if (numSubSounds > 1) {
                s->mSharedSubSound = sub;
                sub->mSharedSubSound = sub;
            }
            // Every slot points to the same object. It is given the format of each index in turn,
            // and indices beyond the codec's own count still get the object but no format.
            for (int i = 0; i < numSubSounds; i++) {
                s->mSubSound[i] = sub;
                ZEVO_CODEC_WAVEFORMAT subFormat;
                memset(&subFormat, 0, sizeof(subFormat));
                if (i < codec->numsubsounds && codec->getWaveFormat(i, &subFormat) == ZEVO_OK) {
                    sub->takeSubSoundFormat(subFormat, i);
                    if (codec->mDescription.soundcreate)
                        codec->mDescription.soundcreate(codec, i, (void*)sub);
                }
            }
            s->mNumActiveSubSounds = numSubSounds;
            if (s->mSharedSubSound) {
                // The loop has just passed through all the formats, so the first sub-sound is
                // selected explicitly before playback is prepared.
                result = sub->switchSubSound(0, true);
                if (result != ZEVO_OK) {
                    st.cleanup();
                    return ZEVO_TRACE(result);
                }
            }
        } else {
            // A user stream's entries are the stream itself.
            for (int i = 0; i < numSubSounds; i++)
                s->mSubSound[i] = s;
            s->mNumActiveSubSounds = numSubSounds;
            // A plain stream without sub-sounds is still announced to the codec once, as index 0.
            if (codec->mDescription.soundcreate)
                for (int i = 0; i < (numSubSounds > 0 ? numSubSounds : 1); i++)
                    codec->mDescription.soundcreate(codec, i, (void*)s);
        }

        // Initial position.
        unsigned int position = exinfo ? exinfo->initialseekposition : 0;
        int posType = exinfo ? exinfo->initialseekpostype : 0;
        if (posType == 0 || (unsigned)posType == ZEVO_TIMEUNIT_PCM) {
        } else if ((unsigned)posType == ZEVO_TIMEUNIT_MS) {
            // Worked out in double: 1500 ms at 44100 Hz is frame 66150.
            position = (unsigned int)((double)position * 0.001 * (double)s->mDefaultFrequency);
        } else if ((unsigned)posType == ZEVO_TIMEUNIT_PCMBYTES) {
            int bytes = soundBytesPerSample(s->mFormat);
            // For example, 88200 bytes of 16-bit stereo are 88200 / 2 / 2 = frame 22050.
            if (bytes && s->mChannels)
                position = position / (unsigned)bytes / (unsigned)s->mChannels;
        } else {
            st.cleanup();
            return ZEVO_ERR_INVALID_PARAM;
        }
        if (exinfo && exinfo->initialsubsound && numSubSounds) {
            debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "System::createSoundInternal",
                     "Setting initial subsound. exinfo->initialsubsound = %d, stream->mNumSubSounds = %d.\n",
                     exinfo->initialsubsound, numSubSounds);
            // Checked before the index is stored or used to switch. A value of zero never gets
            // here and takes the default path.
            if (exinfo->initialsubsound < 0 || exinfo->initialsubsound >= numSubSounds) {
                st.cleanup();
                return ZEVO_ERR_INVALID_PARAM;
            }
            s->mSubSoundIndex = exinfo->initialsubsound;
            if (s->mSharedSubSound) {
                result = s->mSharedSubSound->switchSubSound(s->mSubSoundIndex, true);
                if (result != ZEVO_OK) {
                    st.cleanup();
                    return ZEVO_TRACE(result);
                }
            }
        } else {
            debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "System::createSoundInternal", "Seek stream to start\n");
        }
        s->mInitialPosition = position;
        // The buffer must know the chosen sub-sound before the seek and the flush that follow.
        buffer->mSubSoundIndex = s->mSubSoundIndex;
        // The seek comes before the flush: the flush fills the decode buffer from wherever the
        // stream then stands.
        result = s->setPosition(position);
        if (result != ZEVO_OK) {
            st.cleanup();
            return ZEVO_TRACE(result);
        }
        // An open-only stream stays positioned but unfilled.
        if (!(mode & ZEVO_OPENONLY)) {
            debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "System::createSoundInternal", "flush stream buffer\n");
            result = s->flush();
            if (result != ZEVO_OK) {
                st.cleanup();
                return ZEVO_TRACE(result);
            }
            debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "System::createSoundInternal", "flush successful.\n");
        }
        // A network file's connection reads ahead on a thread of its own: its reader, unbuffered, takes what has
        // arrived and never waits for a block to fill past what a refill needs. The file thread fills a file the
        // game serves also where the update serves the streams: the game's reads may take any time, and the
        // update waits for none of them.
        if (codec->mFile && !userSource
            && (!(system->mFlags & ZEVO_INIT_STREAM_FROM_UPDATE) || codec->mFile->servedByGame())
            && !codec->mFile->remote()) {
            debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "System::createSoundInternal",
                     "switch file handle from small blocking single buffered to large nonblocking doublebuffered.\n");
            // The setting may be in raw bytes, milliseconds, PCM bytes or frames, while the file
            // needs bytes. Raw bytes are used as they are; the others are first turned into frames
            // and then into bytes of the file.
            unsigned long long size = streamBufferSize;
            if (streamBufferSizeType != ZEVO_TIMEUNIT_RAWBYTES) {
                unsigned long long samples = streamBufferSize;
                int bytes = soundBytesPerSample(s->mFormat);
                if (streamBufferSizeType == ZEVO_TIMEUNIT_MS)
                    samples = (unsigned long long)streamBufferSize * (unsigned)s->mDefaultFrequency / 1000u;
                else if (streamBufferSizeType == ZEVO_TIMEUNIT_PCMBYTES && bytes && s->mChannels)
                    samples = streamBufferSize / (unsigned)bytes / (unsigned)s->mChannels;
                unsigned long long lengthBytes
                    = s->mLengthBytes ? s->mLengthBytes : (unsigned long long)(unsigned)codec->mFile->mFileSize;
                // With known lengths the file's average bytes per frame are used, which suits
                // compressed data: 250 ms at 44100 Hz is 11025 frames, and in a file of 4000000
                // bytes for 11025000 frames that is 4000 bytes. Otherwise the decoded frame size
                // serves; 16-bit stereo gives 44100 bytes.
                if (s->mLength && s->mLength != 0xFFFFFFFFu && lengthBytes && lengthBytes != 0xFFFFFFFFu)
                    size = samples * lengthBytes / s->mLength;
                else
                    size = samples * (unsigned)(bytes ? bytes : 1) * (unsigned)(s->mChannels ? s->mChannels : 1);
            }
            // Comes last, after the seek and the first fill have gone through the small blocking
            // buffer.
            result = codec->mFile->enableDoubleBuffer((unsigned int)size, nullptr);
            if (result != ZEVO_OK) {
                st.cleanup();
                return ZEVO_TRACE(result);
            }
        }
    } else {
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, kCreate, "Create as ZEVO_CREATESAMPLE\n");
        // Stays null for a source with one sound. Much of the loop below uses this to tell a lone
        // sample, which owns the codec, from one of several, where the container does.
        SoundI* container = nullptr;
        if (numSubSounds > 0) {
            debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, kCreate,
                     "Multi-sample sound (%d subsounds), create a sample container.\n", numSubSounds);
            container = existing ? existing : ZEVO_NEW(SoundI);
            if (!container) {
                st.cleanup();
                return ZEVO_ERR_MEMORY;
            }
            container->mSystem = system;
            container->mCodec = codec;
            container->mType = codec->mType;
            container->mMinDistance = 1.0f * distanceFactor;
            container->mMaxDistance = 10000.0f * distanceFactor;
            container->mSubSound = st.subSounds;
            container->mNumSubSounds = numSubSounds;
            container->mSubSoundIndex = -1;
            container->mMode = mode;
            container->mUserData = exinfo ? exinfo->userdata : nullptr;
            container->mDefaultFrequency = wf.frequency;
            if (exinfo) {
                container->mPCMReadCallback = exinfo->pcmreadcallback;
                container->mPCMSetPosCallback = exinfo->pcmsetposcallback;
            }
            // The container now owns the codec and the slots, so a failure at a later sub-sound
            // also releases those already loaded.
            st.codec = nullptr;
            st.subSounds = nullptr;
            st.sound = container;
        }
        int count = numSubSounds > 0 ? numSubSounds : 1;
        // Errors leave the loop by break with the result set, and one cleanup after the loop
        // serves them all.
        for (int i = 0; i < count; i++) {
            ZEVO_CODEC_WAVEFORMAT sub;
            memset(&sub, 0, sizeof(sub));
            result = codec->getWaveFormat(i, &sub);
            if (result != ZEVO_OK)
                break;
            // A sub-sound not on the list is skipped and its slot stays null. The container's
            // total still counts it but its active count does not: of 8 sub-sounds with a list of
            // 2 and 5, there are 8 slots and 2 active.
            if (exinfo && exinfo->inclusionlist && numSubSounds > 0) {
                bool included = false;
                for (int k = 0; k < exinfo->inclusionlistnum; k++)
                    if (exinfo->inclusionlist[k] == i)
                        included = true;
                if (!included)
                    continue;
            }
            if (exinfo && exinfo->channelmask)
                sub.channelmask = exinfo->channelmask;
            if (exinfo && exinfo->channelorder)
                sub.channelorder = exinfo->channelorder;
            unsigned int sampleMode = mode;
            // Pointing works just where the codec says that its stored data can be played in
            // place, so a codec without that function is refused.
            if ((mode & ZEVO_OPENMEMORY_POINT) && !(sampleMode & ZEVO_CREATECOMPRESSEDSAMPLE)) {
                if (!codec->mDescription.canpoint) {
                    result = ZEVO_ERR_MEMORY_POINT;
                    break;
                }
                result = codec->mDescription.canpoint(codec);
                if (result != ZEVO_OK)
                    break;
            }
            debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, kCreate, "creating subsound %d/%d\n", i, count);
            unsigned char* decoded = nullptr;
            unsigned int decodedBytes = 0;
            // A format without a fixed sample size, or a missing channel count, gives 0 here,
            // which also rules out decoding to the end below and guards its division.
            const unsigned int frameBytes = (unsigned int)soundBytesPerSample(sub.format)
                * (unsigned int)(sub.channels > 0 ? sub.channels : 0);
            if (sub.lengthpcm == 0xFFFFFFFFu && numSubSounds == 0 && frameBytes
                && !(sampleMode & (ZEVO_OPENONLY | ZEVO_OPENMEMORY_POINT | ZEVO_CREATECOMPRESSEDSAMPLE))) {
                debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, kCreate, "length unknown: decode to the end\n");
                result = decodeToEnd(codec, frameBytes, &decoded, &decodedBytes);
                if (result == ZEVO_OK && decodedBytes < frameBytes) {
                    // No frame at all: nothing a sample could hold.
                    ZEVO_Memory_Free(decoded);
                    decoded = nullptr;
                    result = ZEVO_ERR_FILE_BAD;
                }
                if (result != ZEVO_OK)
                    break;
                // The real length replaces the "unknown" value, so the sample is created at
                // exactly the size that was decoded.
                sub.lengthpcm = decodedBytes / frameBytes;
            }
            // Frees the decoded frames at the end of the iteration, including when a break leaves
            // it early. Until this line the pointer is freed by hand.
            AutoFree<unsigned char> decodedFree(decoded);
            // A lone sample of a non-blocking open is filled into the caller's object. In a
            // container that object is the container, so the samples in it are new ones.
            SoundI* sample = existing && !container ? existing : nullptr;
            // The read below overwrites the data at once (what a short read leaves is zeroed after it). The
            // user codec only counts what the caller's callbacks write, so its samples start out as silence.
            const bool overwritten = !(mode & (ZEVO_OPENONLY | ZEVO_OPENMEMORY_POINT))
                && codec->mType != ZEVO_SOUND_TYPE_USER;
            result = createSample(system, sampleMode, &sub, &sample, !overwritten);
            if (result != ZEVO_OK)
                break;
            sample->mSubSoundIndex = i;
            sample->mSubSoundParent = container;
            sample->mType = codec->mType;
            sample->mCodec = codec;
            sample->mMinDistance = 1.0f * distanceFactor;
            sample->mMaxDistance = 10000.0f * distanceFactor;
            sample->mUserData = exinfo ? exinfo->userdata : nullptr;
            if (!container) {
                // A single sample owns the codec from here.
                st.sound = sample;
                st.codec = nullptr;
                if (st.subSounds) {
                    ZEVO_Memory_Free(st.subSounds);
                    st.subSounds = nullptr;
                }
                if (exinfo) {
                    sample->mPCMReadCallback = exinfo->pcmreadcallback;
                    sample->mPCMSetPosCallback = exinfo->pcmsetposcallback;
                }
            } else {
                // The slot is filled before the data is read: if the read fails, releasing the
                // container releases this sample too.
                container->mSubSound[i] = sample;
                container->mNumActiveSubSounds++;
                sample->mCallbackSound = container;
                sample->mPCMReadCallback = container->mPCMReadCallback;
                sample->mPCMSetPosCallback = container->mPCMSetPosCallback;
            }
            result = SoundI::readSubSoundData(
                sample, container, codec, i, numSubSounds, mode, overwritten, decoded, decodedBytes);
            if (result != ZEVO_OK)
                break;
        }
        // Runs after all sub-sounds are loaded, since they share the one file. An open-only sound
        // keeps its file because its data has yet to be read.
        if (result == ZEVO_OK && !(mode & ZEVO_OPENONLY) && codec->mFile) {
            // A loaded sample needs its file no more.
            codec->mFile->close();
            ZEVO_DELETE(codec->mFile);
            codec->mFile = nullptr;
            // The codec's handle and the decoder's file pointer referred to the deleted file, so
            // they are cleared with it.
            codec->filehandle = nullptr;
            if (codec->mDecoder)
                codec->mDecoder->mFile = nullptr;
        }
        // Covers a failure before any sample took the codec as well as one part way through a
        // container, because the holder knows who owns what at that moment.
        if (result != ZEVO_OK) {
            debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, kCreate, "sound open failed with error %d\n", (int)result);
            st.cleanup();
            return ZEVO_TRACE(result);
        }
    }

    SoundI* sound = st.sound;
    // A name already taken from the format is kept; after that come the tags, and then the file
    // name, which memory and user sources do not have. A sound may end up without a name.
    if (!(mode & ZEVO_NONAME) && !sound->mHasName) {
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, kCreate, "No name found in file, use filename.\n");
        if (soundNameFromTags(codec->mMetadata, sound->mName, (int)sizeof(sound->mName))) {
            sound->mHasName = true;
        } else if (!memorySource && !userSource && nameOrData) {
            soundNameFromPath(nameOrData, sound->mName, (int)sizeof(sound->mName));
            sound->mHasName = true;
        }
    }
    // The caller's wish for no name also removes one that the codec supplied.
    if (mode & ZEVO_NONAME) {
        sound->mName[0] = 0;
        sound->mHasName = false;
    }
    if (registerSound) {
        // The system's list of sounds is guarded by a lock in the globals, not by one of the
        // system's own. The sound is linked once it is fully built, so whoever walks the list does
        // not meet a half-made one.
        Globals* g = gGlobals;
        if (g->mSoundCrit)
            ZEVO_OS_CriticalSection_Enter(g->mSoundCrit);
        system->mSoundHead.addTail(&sound->mNode);
        if (g->mSoundCrit)
            ZEVO_OS_CriticalSection_Leave(g->mSoundCrit);
    }
    // A non-blocking open's thread publishes the outcome itself, once it has stored its result.
    if (!existing)
        __atomic_store_n(&sound->mOpenState, (int)ZEVO_OPENSTATE_READY, __ATOMIC_RELEASE);
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, kCreate, "done.  OpenState now = ZEVO_OPENSTATE_READY.\n\n");
    *soundOut = sound;
    // The caller has the sound now, so the holder lets go of it.
    st.sound = nullptr;
    return ZEVO_OK;
}

} // namespace Zevo

// Public Sound methods and the sound entries of System: check the handles, lock, forward, report failures.
#include "zevo.h"

#include "zevo_api_frame.h"
#include "zevo_held.h"
#include "zevo_async.h"
#include "zevo_debug.h"
#include "zevo_channeli.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"
#include "zevo_threadsafe.h"

namespace Zevo {

namespace {

const ZEVO_ERROR_OBJECT_TYPE SYSTEM_OBJECT = ZEVO_ERROR_OBJECT_SYSTEM;
const ZEVO_ERROR_OBJECT_TYPE SOUND_OBJECT = ZEVO_ERROR_OBJECT_SOUND;

ZEVO_RESULT createSoundEntry(System* handle, const char* nameOrData, unsigned int mode, ZEVO_CREATESOUNDEXINFO* exinfo,
                             Sound** sound, bool stream)
{
    SystemI* systemi = nullptr;
    InstanceCall call;
    ZEVO_RESULT result = SystemI::validateCall(handle, &systemi, &call);
    if (result != ZEVO_OK)
        return result;
    SoundI* made = nullptr;
    result = stream ? systemi->createStream(nameOrData, mode, exinfo, sound ? &made : nullptr)
                    : systemi->createSound(nameOrData, mode, exinfo, sound ? &made : nullptr);
    if (sound)
        *sound = SoundI::publicHandle(made);
    return result;
}

} // namespace

ZEVO_RESULT System::createSound(const char* nameOrData, unsigned int mode, ZEVO_CREATESOUNDEXINFO* exinfo,
                                Sound** sound)
{
    ZEVO_RESULT result = createSoundEntry(this, nameOrData, mode, exinfo, sound, false);
    return ZEVO_REPORT(result, SYSTEM_OBJECT, this, "System::createSound", nameOrData, mode, (void*)exinfo,
                       (void*)sound);
}

ZEVO_RESULT System::createStream(const char* nameOrData, unsigned int mode, ZEVO_CREATESOUNDEXINFO* exinfo,
                                 Sound** sound)
{
    ZEVO_RESULT result = createSoundEntry(this, nameOrData, mode, exinfo, sound, true);
    return ZEVO_REPORT(result, SYSTEM_OBJECT, this, "System::createStream", nameOrData, mode, (void*)exinfo,
                       (void*)sound);
}

ZEVO_RESULT System::playSound(Sound* sound, ChannelGroup* channelGroup, bool paused, Channel** channel)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    if (channel)
        *channel = nullptr;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    SoundI* soundi = nullptr;
    ChannelGroupI* group = nullptr;
    if (result == ZEVO_OK)
        result = SoundI::validate(sound, &soundi);
    if (result == ZEVO_OK && channelGroup)
        result = ChannelGroupI::validate(channelGroup, &group, nullptr);
    if (result == ZEVO_OK) {
        ChannelI* played = nullptr;
        result = systemi->playSound(soundi, group, paused, &played);
        if (result == ZEVO_OK && channel)
            *channel = (Channel*)(uintptr_t)played->mHandleCurrent;
    }
    return ZEVO_REPORT(result, SYSTEM_OBJECT, this, "System::playSound", (void*)sound, (void*)channelGroup, paused,
                       (void*)channel);
}

ZEVO_RESULT Sound::release()
{
    SoundI* soundi = nullptr;
    ZEVO_RESULT result = SoundI::validate(this, &soundi);
    // While a non-blocking open runs, the sound's place among sub-sounds is the open thread's to write; the
    // sound it hands out is no sub-sound until then.
    const bool opening = result == ZEVO_OK
        && __atomic_load_n(&soundi->mOpenState, __ATOMIC_ACQUIRE) == ZEVO_OPENSTATE_OPENING;
    // A shared sub-sound stream goes with its parent only: nothing of the parent's is touched.
    if (result == ZEVO_OK && !opening && soundi->heldBySharingParent())
        result = ZEVO_ERR_SUBSOUND_SHARED;
    // A held sound, or a sub-sound of one, is its maker's to release.
    SoundI* parent = result == ZEVO_OK && !opening ? soundi->mSubSoundParent : nullptr;
    if (result == ZEVO_OK && Held::refused(soundi->mHeld || (parent && parent->mHeld)))
        result = ZEVO_ERR_INVALID_HANDLE;
    if (result == ZEVO_OK) {
        // The name is the open thread's until the open has settled.
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SoundI::release", "%s (%p)\n",
                 soundi->isReady() && soundi->mHasName ? soundi->mName : "(null)", (void*)soundi);
        soundi->cancelBackgroundWork();
        // Wait for a non-blocking open before taking any lock: its callback may call into the engine.
        soundi->waitForOpen();
        // And for a game's read of the stream on another thread, which the cancel above has woken.
        if (soundi->mIsStream) {
            std::lock_guard<std::recursive_mutex> drained(soundi->streamCodecOwner()->mStreamCodecLock);
        }
        AutoUpdateLock lock;
        SystemI* system = soundi->mSystem;
        const bool live = system && system->mInitialized;
        if (live)
            result = lock.set(system);
        // Whether voices played the sound (or its sub-sounds) is known only until they are stopped.
        bool played = live && soundi->playedSinceStop();
        for (int i = 0; live && soundi->mSubSound && i < soundi->mNumSubSounds; i++)
            if (soundi->mSubSound[i] && soundi->mSubSound[i] != soundi && soundi->mSubSound[i]->playedSinceStop())
                played = true;
        if (result == ZEVO_OK && live)
            result = system->stopSound(soundi);
        // Sub-sounds go with their parent: channels playing them stop too.
        for (int i = 0; result == ZEVO_OK && live && soundi->mSubSound && i < soundi->mNumSubSounds; i++)
            if (soundi->mSubSound[i] && soundi->mSubSound[i] != soundi)
                result = system->stopSound(soundi->mSubSound[i]);
        // A mixer thread may still be reading the sound through the units of voices just stopped, or of voices
        // that ended lately: the sound is freed only once they are out of its reach.
        if (result == ZEVO_OK && played)
            result = system->letMixerGoOfStoppedVoices();
        if (result == ZEVO_OK)
            result = soundi->release();
    }
    return ZEVO_REPORT0(result, SOUND_OBJECT, this, "Sound::release");
}

namespace {

// The frame of one Sound call: the handle check, the ready check (a sound being opened is touched by its open
// thread, so nothing but its open state is read before it is ready) and the sound lock.
struct SoundCall
{
    SoundI* sound = nullptr;
    AutoApiLock lock;

    ZEVO_RESULT begin(Sound* handle, bool readyCheck, bool takeLock)
    {
        ZEVO_CHECK_RESULT(SoundI::validate(handle, &sound));
        if (readyCheck && !sound->isReady())
            return ZEVO_ERR_NOT_READY;
        if (takeLock)
            ZEVO_CHECK_RESULT(lock.set(sound->mSystem));
        return ZEVO_OK;
    }
};

} // namespace

ZEVO_RESULT Sound::getName(char* name, int nameLength)
{
    SoundCall call;
    ZEVO_RESULT result = call.begin(this, true, true);
    if (result == ZEVO_OK)
        result = call.sound->getName(name, nameLength);
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::getName", (void*)name, nameLength);
}

ZEVO_RESULT Sound::getLength(unsigned int* length, unsigned int lengthtype)
{
    SoundCall call;
    ZEVO_RESULT result = call.begin(this, true, true);
    if (result == ZEVO_OK)
        result = call.sound->getLength(length, lengthtype);
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::getLength", (void*)length, lengthtype);
}

ZEVO_RESULT Sound::getFormat(int* type, int* format, int* channels, int* bits)
{
    SoundCall call;
    ZEVO_RESULT result = call.begin(this, true, false);
    if (result == ZEVO_OK)
        result = call.sound->getFormat(type, format, channels, bits);
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::getFormat", (void*)type, (void*)format, (void*)channels,
                       (void*)bits);
}

ZEVO_RESULT Sound::getNumSubSounds(int* numSubSounds)
{
    SoundCall call;
    ZEVO_RESULT result = call.begin(this, true, false);
    if (result == ZEVO_OK)
        result = call.sound->getNumSubSounds(numSubSounds);
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::getNumSubSounds", (void*)numSubSounds);
}

ZEVO_RESULT Sound::getSubSound(int index, Sound** subSound)
{
    SoundCall call;
    ZEVO_RESULT result = call.begin(this, false, false);
    if (result == ZEVO_OK) {
        // Allowed when ready, or when the last non-blocking operation ended with an ejected file.
        int state = __atomic_load_n(&call.sound->mOpenState, __ATOMIC_ACQUIRE);
        bool ejected = call.sound->mAsyncRequest
            && __atomic_load_n(&call.sound->mAsyncRequest->mResult, __ATOMIC_ACQUIRE) == ZEVO_ERR_FILE_EJECTED;
        if (state != ZEVO_OPENSTATE_READY && !ejected)
            result = ZEVO_ERR_NOT_READY;
    }
    // A stream switching sub-sound stops its channels: the channel lists are the update lock's.
    AutoUpdateLock update;
    SystemI* system = result == ZEVO_OK ? call.sound->mSystem : nullptr;
    if (result == ZEVO_OK && call.sound->mIsStream && system && system->mInitialized)
        result = update.set(system);
    if (result == ZEVO_OK)
        result = call.lock.set(system);
    if (result == ZEVO_OK) {
        SoundI* sub = nullptr;
        result = call.sound->getSubSound(index, subSound ? &sub : nullptr);
        if (subSound)
            *subSound = SoundI::publicHandle(sub);
    }
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::getSubSound", index, (void*)subSound);
}

ZEVO_RESULT Sound::getOpenState(int* openState, unsigned int* percentBuffered, bool* starving, bool* diskBusy)
{
    SoundCall call;
    ZEVO_RESULT result = call.begin(this, false, false);
    if (result == ZEVO_OK) {
        // The sound lock is taken once the open has settled; before that only atomics are read.
        if (call.sound->isReady() || __atomic_load_n(&call.sound->mOpenState, __ATOMIC_ACQUIRE) == ZEVO_OPENSTATE_FAILED)
            result = call.lock.set(call.sound->mSystem);
    }
    if (result == ZEVO_OK) {
        ZEVO_OPENSTATE state = ZEVO_OPENSTATE_READY;
        result = call.sound->getOpenState(&state, percentBuffered, starving, diskBusy);
        if (openState)
            *openState = (int)state;
    }
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::getOpenState", (void*)openState, (void*)percentBuffered,
                       (void*)starving, (void*)diskBusy);
}

ZEVO_RESULT Sound::getDefaults(float* frequency, int* priority)
{
    SoundCall call;
    ZEVO_RESULT result = call.begin(this, true, false);
    if (result == ZEVO_OK)
        result = call.sound->getDefaults(frequency, priority);
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::getDefaults", (void*)frequency, (void*)priority);
}

ZEVO_RESULT Sound::setDefaults(float frequency, int priority)
{
    SoundCall call;
    ZEVO_RESULT result = call.begin(this, true, true);
    if (result == ZEVO_OK)
        result = call.sound->setDefaults(frequency, priority);
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::setDefaults", frequency, priority);
}

ZEVO_RESULT Sound::getLoopPoints(unsigned int* loopStart, unsigned int loopStartType, unsigned int* loopEnd,
                                 unsigned int loopEndType)
{
    SoundCall call;
    ZEVO_RESULT result = call.begin(this, true, true);
    if (result == ZEVO_OK)
        result = call.sound->getLoopPoints(loopStart, loopStartType, loopEnd, loopEndType);
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::getLoopPoints", (void*)loopStart, loopStartType,
                       (void*)loopEnd, loopEndType);
}

ZEVO_RESULT Sound::getMode(unsigned int* mode)
{
    SoundCall call;
    ZEVO_RESULT result = call.begin(this, true, false);
    if (result == ZEVO_OK)
        result = call.sound->getMode(mode);
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::getMode", (void*)mode);
}

ZEVO_RESULT Sound::setMode(unsigned int mode)
{
    SoundCall call;
    ZEVO_RESULT result = call.begin(this, true, true);
    if (result == ZEVO_OK)
        result = call.sound->setMode(mode);
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::setMode", mode);
}

ZEVO_RESULT Sound::getNumSyncPoints(int* numSyncPoints)
{
    SoundCall call;
    ZEVO_RESULT result = call.begin(this, true, true);
    if (result == ZEVO_OK)
        result = call.sound->getNumSyncPoints(numSyncPoints);
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::getNumSyncPoints", (void*)numSyncPoints);
}

ZEVO_RESULT Sound::getSyncPoint(int index, ZEVO_SYNCPOINT** point)
{
    SoundCall call;
    ZEVO_RESULT result = call.begin(this, true, true);
    if (result == ZEVO_OK) {
        SyncPoint* p = nullptr;
        result = call.sound->getSyncPoint(index, point ? &p : nullptr);
        if (point)
            *point = (ZEVO_SYNCPOINT*)p;
    }
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::getSyncPoint", index, (void*)point);
}

ZEVO_RESULT Sound::getSyncPointInfo(ZEVO_SYNCPOINT* point, char* name, int nameLength, unsigned int* offset,
                                    unsigned int offsetType)
{
    SoundCall call;
    ZEVO_RESULT result = call.begin(this, true, true);
    if (result == ZEVO_OK)
        result = call.sound->getSyncPointInfo((SyncPoint*)point, name, nameLength, offset, offsetType);
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::getSyncPointInfo", (void*)point, (void*)name, nameLength,
                       (void*)offset, offsetType);
}

ZEVO_RESULT Sound::lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                        unsigned int* len2)
{
    SoundCall call;
    ZEVO_RESULT result = call.begin(this, true, true);
    if (result == ZEVO_OK)
        result = call.sound->lock(offset, length, ptr1, ptr2, len1, len2);
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::lock", offset, length, (void*)ptr1, (void*)ptr2,
                       (void*)len1, (void*)len2);
}

ZEVO_RESULT Sound::unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2)
{
    SoundCall call;
    ZEVO_RESULT result = call.begin(this, true, true);
    if (result == ZEVO_OK)
        result = call.sound->unlock(ptr1, ptr2, len1, len2);
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::unlock", ptr1, ptr2, len1, len2);
}

namespace {

// A game's read or seek of a stream may wait on its source (a server) for the network time-out: it holds the
// stream's own codec lock, which the stream service's refill of that stream waits for (and the refills of the other
// streams do not), and not the sound lock that every sound's calls share. A sample's read takes the sound lock.
struct CodecReadLock
{
    std::recursive_mutex* stream = nullptr;
    ZEVO_RESULT take(SoundCall& call)
    {
        if (!call.sound->mIsStream)
            return call.lock.set(call.sound->mSystem);
        stream = &call.sound->streamCodecOwner()->mStreamCodecLock;
        stream->lock();
        return ZEVO_OK;
    }
    CodecReadLock() = default;
    ~CodecReadLock()
    {
        if (stream)
            stream->unlock();
    }
    CodecReadLock(const CodecReadLock&) = delete;
    CodecReadLock& operator=(const CodecReadLock&) = delete;
};

} // namespace

ZEVO_RESULT Sound::readData(void* buffer, unsigned int length, unsigned int* read)
{
    SoundCall call;
    CodecReadLock serialised;
    ZEVO_RESULT result = call.begin(this, true, false);
    if (result == ZEVO_OK)
        result = serialised.take(call);
    if (result == ZEVO_OK)
        result = call.sound->readData(buffer, length, read);
    // Reaching the end is how a read loop learns it is done, not a failure worth reporting.
    if (result == ZEVO_ERR_FILE_EOF)
        return result;
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::readData", buffer, length, (void*)read);
}

ZEVO_RESULT Sound::seekData(unsigned int pcm)
{
    SoundCall call;
    CodecReadLock serialised;
    ZEVO_RESULT result = call.begin(this, true, false);
    if (result == ZEVO_OK)
        result = serialised.take(call);
    if (result == ZEVO_OK)
        result = call.sound->seekData(pcm);
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::seekData", pcm);
}

ZEVO_RESULT Sound::getTagCount(int* count, int* updated)
{
    SoundCall call;
    ZEVO_RESULT result = call.begin(this, true, true);
    if (result == ZEVO_OK)
        result = call.sound->getTagCount(count, updated);
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::getTagCount", (void*)count, (void*)updated);
}

ZEVO_RESULT Sound::findTag(const char* name, int index, ZEVO_TAGINFO* tag)
{
    SoundCall call;
    ZEVO_RESULT result = call.begin(this, true, true);
    if (result == ZEVO_OK)
        result = call.sound->findTag(name, index, tag);
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::findTag", name, index, (void*)tag);
}

} // namespace Zevo

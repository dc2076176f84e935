// Public Sound methods and the sound entries of System: check the handles, lock, forward, report failures.
#include "zevo.h"

#include "zevo_api_frame.h"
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
    ZEVO_RESULT result = SystemI::validate(handle, &systemi, nullptr);
    if (result != ZEVO_OK)
        return result;
    SoundI* made = nullptr;
    result = stream ? systemi->createStream(nameOrData, mode, exinfo, sound ? &made : nullptr)
                    : systemi->createSound(nameOrData, mode, exinfo, sound ? &made : nullptr);
    if (sound)
        *sound = (Sound*)made;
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
    if (result == ZEVO_OK) {
        AutoUpdateLock lock;
        SystemI* system = soundi->mSystem;
        if (system && system->mInitialized)
            result = lock.set(system);
        if (result == ZEVO_OK && system && system->mInitialized)
            result = system->stopSound(soundi);
        if (result == ZEVO_OK)
            result = soundi->release();
    }
    return ZEVO_REPORT0(result, SOUND_OBJECT, this, "Sound::release");
}

ZEVO_RESULT Sound::getName(char* name, int nameLength)
{
    SoundI* soundi = nullptr;
    ZEVO_RESULT result = SoundI::validate(this, &soundi);
    if (result == ZEVO_OK)
        result = soundi->getName(name, nameLength);
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::getName", (void*)name, nameLength);
}

ZEVO_RESULT Sound::getLength(unsigned int* length, unsigned int lengthtype)
{
    SoundI* soundi = nullptr;
    ZEVO_RESULT result = SoundI::validate(this, &soundi);
    if (result == ZEVO_OK)
        result = soundi->getLength(length, lengthtype);
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::getLength", (void*)length, lengthtype);
}

ZEVO_RESULT Sound::getFormat(int* type, int* format, int* channels, int* bits)
{
    SoundI* soundi = nullptr;
    ZEVO_RESULT result = SoundI::validate(this, &soundi);
    if (result == ZEVO_OK)
        result = soundi->getFormat(type, format, channels, bits);
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::getFormat", (void*)type, (void*)format, (void*)channels,
                       (void*)bits);
}

ZEVO_RESULT Sound::getNumSubSounds(int* numSubSounds)
{
    SoundI* soundi = nullptr;
    ZEVO_RESULT result = SoundI::validate(this, &soundi);
    if (result == ZEVO_OK)
        result = soundi->getNumSubSounds(numSubSounds);
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::getNumSubSounds", (void*)numSubSounds);
}

ZEVO_RESULT Sound::getSubSound(int index, Sound** subSound)
{
    SoundI* soundi = nullptr;
    ZEVO_RESULT result = SoundI::validate(this, &soundi);
    if (result == ZEVO_OK) {
        SoundI* sub = nullptr;
        result = soundi->getSubSound(index, subSound ? &sub : nullptr);
        if (subSound)
            *subSound = (Sound*)sub;
    }
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::getSubSound", index, (void*)subSound);
}

ZEVO_RESULT Sound::getOpenState(int* openState)
{
    SoundI* soundi = nullptr;
    ZEVO_RESULT result = SoundI::validate(this, &soundi);
    if (result == ZEVO_OK) {
        if (!openState) {
            result = ZEVO_ERR_INVALID_PARAM;
        } else {
            ZEVO_OPENSTATE state = ZEVO_OPENSTATE_READY;
            result = soundi->getOpenState(&state);
            *openState = (int)state;
        }
    }
    return ZEVO_REPORT(result, SOUND_OBJECT, this, "Sound::getOpenState", (void*)openState);
}

} // namespace Zevo

// Public ChannelControl, Channel and ChannelGroup methods: check the handle, take the API lock, call the
// internal operation and report a failure with its arguments. Clocks cross this boundary in samples and
// are 44.20 fixed point inside.
#include "zevo.h"

#include "zevo_api_frame.h"
#include "zevo_channeli.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dspi.h"
#include "zevo_held.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"
#include "zevo_threadsafe.h"

namespace Zevo {

namespace {

uint64_t channelHandle(const void* handle) { return (uintptr_t)handle; }

bool isChannelHandle(const void* handle) { return ((uintptr_t)handle & 1u) != 0; }

const unsigned int kClockShift = 20;

unsigned long long toInternalClock(unsigned long long samples) { return samples << kClockShift; }

unsigned long long toPublicClock(unsigned long long clock) { return clock >> kClockShift; }

thread_local bool tRuntimeCalls = false;

/// Counts a call that may change the control (any but a getter or a test) made outside the runtime's update.
void noteControlCall(SystemI* system, const char* name)
{
    if (tRuntimeCalls || !system)
        return;
    if ((name[0] == 'g' && name[1] == 'e' && name[2] == 't') || (name[0] == 'i' && name[1] == 's'))
        return;
    system->noteOutsideControlChange();
}

} // namespace

void SystemI::setRuntimeCallsOnThisThread(bool runtime) { tRuntimeCalls = runtime; }

bool SystemI::runtimeCallsOnThisThread() { return tRuntimeCalls; }

// Runs `expr` on the validated control under the API lock and reports a failure.
#define ZEVO_CONTROL_CALL(name, expr, ...)                                                                   \
    ChannelControlI* control = nullptr;                                                                      \
    AutoUpdateLock lock;                                                                                     \
    ZEVO_RESULT result = ChannelControlI::validate(this, &control, &lock);                                   \
    if (result == ZEVO_OK) {                                                                                 \
        noteControlCall(control->mSystem, name);                                                             \
        result = (expr);                                                                                     \
    }                                                                                                        \
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNELCONTROL, this, "ChannelControl::" name, __VA_ARGS__)

#define ZEVO_CHANNEL_CALL(name, expr, ...)                                                                   \
    ChannelI* channel = nullptr;                                                                             \
    AutoUpdateLock lock;                                                                                     \
    ZEVO_RESULT result = ChannelI::validate(channelHandle(this), &channel, &lock);                           \
    if (result == ZEVO_OK) {                                                                                 \
        noteControlCall(channel->mSystem, name);                                                             \
        result = (expr);                                                                                     \
    }                                                                                                        \
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNEL, this, "Channel::" name, __VA_ARGS__)

#define ZEVO_GROUP_CALL(name, expr, ...)                                                                     \
    ChannelGroupI* group = nullptr;                                                                          \
    AutoUpdateLock lock;                                                                                     \
    ZEVO_RESULT result = ChannelGroupI::validate(this, &group, &lock);                                       \
    if (result == ZEVO_OK) {                                                                                 \
        noteControlCall(group->mSystem, name);                                                               \
        result = (expr);                                                                                     \
    }                                                                                                        \
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNELGROUP, this, "ChannelGroup::" name, __VA_ARGS__)

ZEVO_RESULT ChannelControl::getSystemObject(System** system)
{
    ZEVO_RESULT result;
    SystemI* owner = nullptr;
    if (isChannelHandle(this)) {
        ChannelI* channel = nullptr;
        result = ChannelI::validate(channelHandle(this), &channel, nullptr);
        if (result == ZEVO_OK)
            owner = channel->mSystem;
    } else {
        ChannelGroupI* group = nullptr;
        result = ChannelGroupI::validate(this, &group, nullptr);
        if (result == ZEVO_OK)
            owner = group->mSystem;
    }
    if (result == ZEVO_OK) {
        if (!system)
            result = ZEVO_ERR_INVALID_PARAM;
        else
            *system = (System*)owner;
    }
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNELCONTROL, this, "ChannelControl::getSystemObject",
                       (void*)system);
}

ZEVO_RESULT ChannelControl::stop() { ZEVO_CONTROL_CALL("stop", control->stop(), ""); }

ZEVO_RESULT ChannelControl::setPaused(bool paused)
{
    ZEVO_CONTROL_CALL("setPaused", control->setPaused(paused), paused);
}

ZEVO_RESULT ChannelControl::getPaused(bool* paused)
{
    ZEVO_CONTROL_CALL("getPaused", control->getPaused(paused), (void*)paused);
}

ZEVO_RESULT ChannelControl::setVolume(float volume)
{
    ZEVO_CONTROL_CALL("setVolume", control->setVolume(volume, false), volume);
}

ZEVO_RESULT ChannelControl::getVolume(float* volume)
{
    ZEVO_CONTROL_CALL("getVolume", control->getVolume(volume), (void*)volume);
}

ZEVO_RESULT ChannelControl::setVolumeRamp(bool ramp)
{
    ZEVO_CONTROL_CALL("setVolumeRamp", control->setVolumeRamp(ramp), ramp);
}

ZEVO_RESULT ChannelControl::getVolumeRamp(bool* ramp)
{
    ZEVO_CONTROL_CALL("getVolumeRamp", control->getVolumeRamp(ramp), (void*)ramp);
}

ZEVO_RESULT ChannelControl::getAudibility(float* audibility)
{
    ZEVO_CONTROL_CALL("getAudibility", control->getAudibility(audibility), (void*)audibility);
}

ZEVO_RESULT ChannelControl::setPitch(float pitch) { ZEVO_CONTROL_CALL("setPitch", control->setPitch(pitch), pitch); }

ZEVO_RESULT ChannelControl::getPitch(float* pitch)
{
    ZEVO_CONTROL_CALL("getPitch", control->getPitch(pitch), (void*)pitch);
}

ZEVO_RESULT ChannelControl::setMute(bool mute) { ZEVO_CONTROL_CALL("setMute", control->setMute(mute), mute); }

ZEVO_RESULT ChannelControl::getMute(bool* mute) { ZEVO_CONTROL_CALL("getMute", control->getMute(mute), (void*)mute); }

ZEVO_RESULT ChannelControl::setReverbProperties(int instance, float wet)
{
    ZEVO_CONTROL_CALL("setReverbProperties", control->setReverbProperties(instance, wet), instance, wet);
}

ZEVO_RESULT ChannelControl::getReverbProperties(int instance, float* wet)
{
    ZEVO_CONTROL_CALL("getReverbProperties", control->getReverbProperties(instance, wet), instance, (void*)wet);
}

ZEVO_RESULT ChannelControl::setLowPassGain(float gain)
{
    ZEVO_CONTROL_CALL("setLowPassGain", control->setLowPassGain(gain), gain);
}

ZEVO_RESULT ChannelControl::getLowPassGain(float* gain)
{
    ZEVO_CONTROL_CALL("getLowPassGain", control->getLowPassGain(gain), (void*)gain);
}

ZEVO_RESULT ChannelControl::setMode(unsigned int mode) { ZEVO_CONTROL_CALL("setMode", control->setMode(mode), mode); }

ZEVO_RESULT ChannelControl::getMode(unsigned int* mode)
{
    ZEVO_CONTROL_CALL("getMode", control->getMode(mode), (void*)mode);
}

ZEVO_RESULT ChannelControl::setCallback(ZEVO_RESULT (*callback)(void*, int, int, void*, void*))
{
    ZEVO_CONTROL_CALL("setCallback", control->setCallback(callback), (void*)callback);
}

ZEVO_RESULT ChannelControl::isPlaying(bool* isPlaying)
{
    ZEVO_CONTROL_CALL("isPlaying", control->isPlaying(isPlaying), (void*)isPlaying);
}

ZEVO_RESULT ChannelControl::setPan(float pan) { ZEVO_CONTROL_CALL("setPan", control->setPan(pan), pan); }

ZEVO_RESULT ChannelControl::setMixLevelsOutput(float frontLeft, float frontRight, float center, float lfe,
                                               float surroundLeft, float surroundRight, float backLeft, float backRight)
{
    ZEVO_CONTROL_CALL("setMixLevelsOutput",
                      control->setOutputLevels(frontLeft, frontRight, center, lfe, surroundLeft, surroundRight,
                                               backLeft, backRight, true),
                      frontLeft, frontRight, center, lfe, surroundLeft, surroundRight, backLeft, backRight);
}

ZEVO_RESULT ChannelControl::setMixLevelsInput(float* levels, int numLevels)
{
    ZEVO_CONTROL_CALL("setMixLevelsInput", control->setInputLevels(levels, numLevels), (void*)levels, numLevels);
}

ZEVO_RESULT ChannelControl::setMixMatrix(float* matrix, int outChannels, int inChannels, int inChannelHop)
{
    ZEVO_CONTROL_CALL("setMixMatrix", control->setMixMatrix(matrix, outChannels, inChannels, inChannelHop, true),
                      (void*)matrix, outChannels, inChannels, inChannelHop);
}

ZEVO_RESULT ChannelControl::getMixMatrix(float* matrix, int* outChannels, int* inChannels, int inChannelHop)
{
    ZEVO_CONTROL_CALL("getMixMatrix", control->getMixMatrix(matrix, outChannels, inChannels, inChannelHop),
                      (void*)matrix, (void*)outChannels, (void*)inChannels, inChannelHop);
}

ZEVO_RESULT ChannelControl::getDSPClock(unsigned long long* dspClock, unsigned long long* parentClock)
{
    ChannelControlI* control = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = ChannelControlI::validate(this, &control, &lock);
    if (result == ZEVO_OK) {
        unsigned long long clock = 0, parent = 0;
        result = control->getDSPClock(dspClock ? &clock : nullptr, parentClock ? &parent : nullptr);
        if (result == ZEVO_OK) {
            if (dspClock)
                *dspClock = toPublicClock(clock);
            if (parentClock)
                *parentClock = toPublicClock(parent);
        }
    }
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNELCONTROL, this, "ChannelControl::getDSPClock", (void*)dspClock,
                       (void*)parentClock);
}

ZEVO_RESULT ChannelGroupI::readPublicDSPClock(const void* handle, unsigned long long* dspClock,
                                              unsigned long long* parentClock)
{
    ChannelGroupI* group = nullptr;
    ZEVO_CHECK_RESULT(validate(handle, &group, nullptr));
    return group->readOwnPublicDSPClock(dspClock, parentClock);
}

// ChannelGroupI::getDSPClock in output samples, read without the virtual call.
ZEVO_RESULT ChannelGroupI::readOwnPublicDSPClock(unsigned long long* dspClock, unsigned long long* parentClock) const
{
    const DSPI* tail = mDSPTail;
    if (!tail)
        return ZEVO_ERR_DSP_NOTFOUND;
    const unsigned long long clock = tail->dspClock();
    if (dspClock)
        *dspClock = toPublicClock(clock);
    if (parentClock) {
        const DSPI* parentTail = mParent ? mParent->mDSPTail : nullptr;
        *parentClock = toPublicClock(parentTail ? parentTail->dspClock() : clock);
    }
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControl::setDelay(unsigned long long dspClockStart, unsigned long long dspClockEnd,
                                     bool stopChannels)
{
    ZEVO_CONTROL_CALL("setDelay",
                      control->setDelay(toInternalClock(dspClockStart), toInternalClock(dspClockEnd), stopChannels),
                      dspClockStart, dspClockEnd, stopChannels);
}

ZEVO_RESULT ChannelControl::getDelay(unsigned long long* dspClockStart, unsigned long long* dspClockEnd,
                                     bool* stopChannels)
{
    ChannelControlI* control = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = ChannelControlI::validate(this, &control, &lock);
    if (result == ZEVO_OK) {
        unsigned long long start = 0, end = 0;
        result = control->getDelay(&start, &end, stopChannels);
        if (dspClockStart)
            *dspClockStart = toPublicClock(start);
        if (dspClockEnd)
            *dspClockEnd = toPublicClock(end);
    }
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNELCONTROL, this, "ChannelControl::getDelay",
                       (void*)dspClockStart, (void*)dspClockEnd, (void*)stopChannels);
}

ZEVO_RESULT ChannelControl::addFadePoint(unsigned long long dspClock, float volume)
{
    ZEVO_CONTROL_CALL("addFadePoint", control->addFadePoint(toInternalClock(dspClock), volume), dspClock, volume);
}

ZEVO_RESULT ChannelControl::setFadePointRamp(unsigned long long dspClock, float volume)
{
    ZEVO_CONTROL_CALL("setFadePointRamp", control->setFadePointRamp(toInternalClock(dspClock), volume), dspClock,
                      volume);
}

ZEVO_RESULT ChannelControl::removeFadePoints(unsigned long long dspClockStart, unsigned long long dspClockEnd)
{
    ZEVO_CONTROL_CALL("removeFadePoints",
                      control->removeFadePoints(toInternalClock(dspClockStart), toInternalClock(dspClockEnd)),
                      dspClockStart, dspClockEnd);
}

ZEVO_RESULT ChannelControl::getFadePoints(unsigned int* numPoints, unsigned long long* pointDspClock,
                                          float* pointVolume)
{
    ChannelControlI* control = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = ChannelControlI::validate(this, &control, &lock);
    if (result == ZEVO_OK) {
        result = control->getFadePoints(numPoints, pointDspClock, pointVolume);
        if (result == ZEVO_OK && pointDspClock && numPoints) {
            for (unsigned int i = 0; i < *numPoints; i++)
                pointDspClock[i] = toPublicClock(pointDspClock[i]);
        }
    }
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNELCONTROL, this, "ChannelControl::getFadePoints",
                       (void*)numPoints, (void*)pointDspClock, (void*)pointVolume);
}

ZEVO_RESULT ChannelControl::getDSP(int index, DSP** dsp)
{
    ChannelControlI* control = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = ChannelControlI::validate(this, &control, &lock);
    if (result == ZEVO_OK) {
        DSPI* unit = nullptr;
        result = control->getDSP(index, dsp ? &unit : nullptr);
        if (dsp)
            *dsp = DSPI::publicHandle(unit);
    }
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNELCONTROL, this, "ChannelControl::getDSP", index, (void*)dsp);
}

ZEVO_RESULT ChannelControl::addDSP(int index, DSP* dsp)
{
    ChannelControlI* control = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = ChannelControlI::validate(this, &control, &lock);
    DSPI* unit = nullptr;
    if (result == ZEVO_OK)
        result = DSPI::validate(dsp, &unit, nullptr);
    if (result == ZEVO_OK && Held::refused(unit->mHeld))
        result = ZEVO_ERR_INVALID_HANDLE;
    if (result == ZEVO_OK) {
        noteControlCall(control->mSystem, "set");
        result = control->addDSP(index, unit);
    }
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNELCONTROL, this, "ChannelControl::addDSP", index, (void*)dsp);
}

ZEVO_RESULT ChannelControl::removeDSP(DSP* dsp)
{
    ChannelControlI* control = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = ChannelControlI::validate(this, &control, &lock);
    DSPI* unit = nullptr;
    if (result == ZEVO_OK)
        result = DSPI::validate(dsp, &unit, nullptr);
    if (result == ZEVO_OK && Held::refused(unit->mHeld))
        result = ZEVO_ERR_INVALID_HANDLE;
    if (result == ZEVO_OK) {
        noteControlCall(control->mSystem, "set");
        result = control->removeDSP(unit);
    }
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNELCONTROL, this, "ChannelControl::removeDSP", (void*)dsp);
}

ZEVO_RESULT ChannelControl::getNumDSPs(int* numDSPs)
{
    ZEVO_CONTROL_CALL("getNumDSPs", control->getNumDSPs(numDSPs), (void*)numDSPs);
}

ZEVO_RESULT ChannelControl::setDSPIndex(DSP* dsp, int index)
{
    ChannelControlI* control = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = ChannelControlI::validate(this, &control, &lock);
    DSPI* unit = nullptr;
    if (result == ZEVO_OK)
        result = DSPI::validate(dsp, &unit, nullptr);
    if (result == ZEVO_OK) {
        noteControlCall(control->mSystem, "set");
        result = control->setDSPIndex(unit, index);
    }
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNELCONTROL, this, "ChannelControl::setDSPIndex", (void*)dsp,
                       index);
}

ZEVO_RESULT ChannelControl::getDSPIndex(DSP* dsp, int* index)
{
    ChannelControlI* control = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = ChannelControlI::validate(this, &control, &lock);
    DSPI* unit = nullptr;
    if (result == ZEVO_OK)
        result = DSPI::validate(dsp, &unit, nullptr);
    if (result == ZEVO_OK)
        result = index ? control->getDSPIndex(unit, index) : ZEVO_ERR_INVALID_PARAM;
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNELCONTROL, this, "ChannelControl::getDSPIndex", (void*)dsp,
                       (void*)index);
}

ZEVO_RESULT ChannelControl::set3DAttributes(const ZEVO_VECTOR* position, const ZEVO_VECTOR* velocity)
{
    ZEVO_CONTROL_CALL("set3DAttributes", control->set3DAttributes(position, velocity), (const void*)position,
                      (const void*)velocity);
}

ZEVO_RESULT ChannelControl::get3DAttributes(ZEVO_VECTOR* position, ZEVO_VECTOR* velocity)
{
    ZEVO_CONTROL_CALL("get3DAttributes", control->get3DAttributes(position, velocity), (void*)position,
                      (void*)velocity);
}

ZEVO_RESULT ChannelControl::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    ZEVO_CONTROL_CALL("set3DMinMaxDistance", control->set3DMinMaxDistance(minDistance, maxDistance), minDistance,
                      maxDistance);
}

ZEVO_RESULT ChannelControl::get3DMinMaxDistance(float* minDistance, float* maxDistance)
{
    ZEVO_CONTROL_CALL("get3DMinMaxDistance", control->get3DMinMaxDistance(minDistance, maxDistance),
                      (void*)minDistance, (void*)maxDistance);
}

ZEVO_RESULT ChannelControl::set3DConeSettings(float insideConeAngle, float outsideConeAngle, float outsideVolume)
{
    ZEVO_CONTROL_CALL("set3DConeSettings", control->set3DConeSettings(insideConeAngle, outsideConeAngle, outsideVolume),
                      insideConeAngle, outsideConeAngle, outsideVolume);
}

ZEVO_RESULT ChannelControl::get3DConeSettings(float* insideConeAngle, float* outsideConeAngle, float* outsideVolume)
{
    ZEVO_CONTROL_CALL("get3DConeSettings", control->get3DConeSettings(insideConeAngle, outsideConeAngle, outsideVolume),
                      (void*)insideConeAngle, (void*)outsideConeAngle, (void*)outsideVolume);
}

ZEVO_RESULT ChannelControl::set3DConeOrientation(ZEVO_VECTOR* orientation)
{
    ZEVO_CONTROL_CALL("set3DConeOrientation", control->set3DConeOrientation(orientation), (void*)orientation);
}

ZEVO_RESULT ChannelControl::get3DConeOrientation(ZEVO_VECTOR* orientation)
{
    ZEVO_CONTROL_CALL("get3DConeOrientation", control->get3DConeOrientation(orientation), (void*)orientation);
}

ZEVO_RESULT ChannelControl::set3DCustomRolloff(ZEVO_VECTOR* points, int numPoints)
{
    ZEVO_CONTROL_CALL("set3DCustomRolloff", control->set3DCustomRolloff(points, numPoints), (void*)points, numPoints);
}

ZEVO_RESULT ChannelControl::get3DCustomRolloff(ZEVO_VECTOR** points, int* numPoints)
{
    ZEVO_CONTROL_CALL("get3DCustomRolloff", control->get3DCustomRolloff(points, numPoints), (void*)points,
                      (void*)numPoints);
}

ZEVO_RESULT ChannelControl::set3DOcclusion(float directOcclusion, float reverbOcclusion)
{
    ZEVO_CONTROL_CALL("set3DOcclusion", control->setOcclusion(directOcclusion, reverbOcclusion), directOcclusion,
                      reverbOcclusion);
}

ZEVO_RESULT ChannelControl::get3DOcclusion(float* directOcclusion, float* reverbOcclusion)
{
    ZEVO_CONTROL_CALL("get3DOcclusion", control->getOcclusion(directOcclusion, reverbOcclusion),
                      (void*)directOcclusion, (void*)reverbOcclusion);
}

ZEVO_RESULT ChannelControl::set3DSpread(float angle) { ZEVO_CONTROL_CALL("set3DSpread", control->set3DSpread(angle), angle); }

ZEVO_RESULT ChannelControl::get3DSpread(float* angle)
{
    ZEVO_CONTROL_CALL("get3DSpread", control->get3DSpread(angle), (void*)angle);
}

ZEVO_RESULT ChannelControl::set3DLevel(float level) { ZEVO_CONTROL_CALL("set3DLevel", control->set3DLevel(level), level); }

ZEVO_RESULT ChannelControl::get3DLevel(float* level)
{
    ZEVO_CONTROL_CALL("get3DLevel", control->get3DLevel(level), (void*)level);
}

ZEVO_RESULT ChannelControl::set3DDopplerLevel(float level)
{
    ZEVO_CONTROL_CALL("set3DDopplerLevel", control->set3DDopplerLevel(level), level);
}

ZEVO_RESULT ChannelControl::get3DDopplerLevel(float* level)
{
    ZEVO_CONTROL_CALL("get3DDopplerLevel", control->get3DDopplerLevel(level), (void*)level);
}

ZEVO_RESULT ChannelControl::set3DDistanceFilter(bool custom, float customLevel, float centerFreq)
{
    ZEVO_CONTROL_CALL("set3DDistanceFilter", control->set3DDistanceFilter(custom, customLevel, centerFreq), custom,
                      customLevel, centerFreq);
}

ZEVO_RESULT ChannelControl::get3DDistanceFilter(bool* custom, float* customLevel, float* centerFreq)
{
    ZEVO_CONTROL_CALL("get3DDistanceFilter", control->get3DDistanceFilter(custom, customLevel, centerFreq),
                      (void*)custom, (void*)customLevel, (void*)centerFreq);
}

// ---- Channel ----

ZEVO_RESULT Channel::getCurrentSound(Sound** sound)
{
    ChannelI* channel = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = ChannelI::validate(channelHandle(this), &channel, &lock);
    if (result == ZEVO_OK) {
        SoundI* current = nullptr;
        result = channel->getCurrentSound(sound ? &current : nullptr);
        if (result == ZEVO_OK)
            *sound = SoundI::publicHandle(current);
    } else if (sound) {
        *sound = nullptr;
    }
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNEL, this, "Channel::getCurrentSound", (void*)sound);
}

ZEVO_RESULT Channel::getCurrentDSP(DSP** dsp)
{
    ChannelI* channel = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = ChannelI::validate(channelHandle(this), &channel, &lock);
    if (result == ZEVO_OK) {
        DSPI* unit = nullptr;
        result = channel->getCurrentDSP(dsp ? &unit : nullptr);
        if (result == ZEVO_OK)
            *dsp = DSPI::publicHandle(unit);
    } else if (dsp) {
        *dsp = nullptr;
    }
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNEL, this, "Channel::getCurrentDSP", (void*)dsp);
}

ZEVO_RESULT Channel::setFrequency(float frequency)
{
    ZEVO_CHANNEL_CALL("setFrequency", channel->setFrequency(frequency), frequency);
}

ZEVO_RESULT Channel::getFrequency(float* frequency)
{
    ZEVO_CHANNEL_CALL("getFrequency", channel->getFrequency(frequency), (void*)frequency);
}

ZEVO_RESULT Channel::setPriority(int priority)
{
    ZEVO_CHANNEL_CALL("setPriority", priority < 0 ? ZEVO_ERR_INVALID_PARAM : channel->setPriority(priority), priority);
}

ZEVO_RESULT Channel::getPriority(int* priority)
{
    ZEVO_CHANNEL_CALL("getPriority", channel->getPriority(priority), (void*)priority);
}

ZEVO_RESULT Channel::setPosition(unsigned int position, unsigned int postype)
{
    // A blocking stream's seek whose reads the game serves is handed to an open thread under the lock, and
    // waited for after it: no other thread's update or call waits on the game's reads.
    StreamSeekWait seek;
    ZEVO_RESULT result = ZEVO_OK;
    {
        ChannelI* channel = nullptr;
        AutoUpdateLock lock;
        result = ChannelI::validate(channelHandle(this), &channel, &lock);
        if (result == ZEVO_OK) {
            noteControlCall(channel->mSystem, "setPosition");
            result = channel->setPosition(position, postype);
        }
    }
    if (result == ZEVO_OK)
        result = seek.wait();
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNEL, this, "Channel::setPosition", position, postype);
}

ZEVO_RESULT Channel::getPosition(unsigned int* position, unsigned int postype)
{
    ZEVO_CHANNEL_CALL("getPosition", channel->getPosition(position, postype), (void*)position, postype);
}

ZEVO_RESULT Channel::setChannelGroup(ChannelGroup* channelGroup)
{
    ChannelI* channel = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = ChannelI::validate(channelHandle(this), &channel, &lock);
    ChannelGroupI* group = nullptr;
    if (result == ZEVO_OK && channelGroup)
        result = ChannelGroupI::validate(channelGroup, &group, nullptr);
    // A voice in a held group is its maker's: it stays there.
    if (result == ZEVO_OK && channel->mParent && Held::refused(channel->mParent->mHeld))
        result = ZEVO_ERR_INVALID_HANDLE;
    if (result == ZEVO_OK)
        result = channel->mRealChannel ? channel->setChannelGroup(group) : ZEVO_ERR_INVALID_HANDLE;
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNEL, this, "Channel::setChannelGroup", (void*)channelGroup);
}

ZEVO_RESULT Channel::getChannelGroup(ChannelGroup** channelGroup)
{
    ChannelI* channel = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = ChannelI::validate(channelHandle(this), &channel, &lock);
    if (result == ZEVO_OK) {
        ChannelGroupI* group = nullptr;
        result = channel->getChannelGroup(channelGroup ? &group : nullptr);
        if (result == ZEVO_OK)
            *channelGroup = group ? group->publicHandle() : nullptr;
    }
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNEL, this, "Channel::getChannelGroup", (void*)channelGroup);
}

ZEVO_RESULT Channel::setLoopCount(int loopCount)
{
    ZEVO_CHANNEL_CALL("setLoopCount", channel->setLoopCount(loopCount), loopCount);
}

ZEVO_RESULT Channel::getLoopCount(int* loopCount)
{
    ZEVO_CHANNEL_CALL("getLoopCount", channel->getLoopCount(loopCount), (void*)loopCount);
}

ZEVO_RESULT Channel::isVirtual(bool* isVirtual)
{
    ZEVO_CHANNEL_CALL("isVirtual", channel->isVirtual(isVirtual), (void*)isVirtual);
}

ZEVO_RESULT Channel::getIndex(int* index) { ZEVO_CHANNEL_CALL("getIndex", channel->getIndex(index), (void*)index); }

// ---- ChannelGroup ----

ZEVO_RESULT ChannelGroup::release()
{
    ChannelGroupI* group = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = ChannelGroupI::validate(this, &group, &lock);
    if (result == ZEVO_OK && Held::refused(group->mHeld))
        result = ZEVO_ERR_INVALID_HANDLE;
    if (result == ZEVO_OK)
        result = group->release();
    return ZEVO_REPORT0(result, ZEVO_ERROR_OBJECT_CHANNELGROUP, this, "ChannelGroup::release");
}

ZEVO_RESULT ChannelGroup::getNumGroups(int* numGroups)
{
    ZEVO_GROUP_CALL("getNumGroups", group->getNumGroups(numGroups), (void*)numGroups);
}

ZEVO_RESULT ChannelGroup::getNumChannels(int* numChannels)
{
    ZEVO_GROUP_CALL("getNumChannels", group->getNumChannels(numChannels), (void*)numChannels);
}

ZEVO_RESULT ChannelGroup::getParentGroup(ChannelGroup** parent)
{
    ChannelGroupI* group = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = ChannelGroupI::validate(this, &group, &lock);
    if (result == ZEVO_OK) {
        ChannelGroupI* found = nullptr;
        result = group->getParentGroup(parent ? &found : nullptr);
        if (result == ZEVO_OK)
            *parent = found ? found->publicHandle() : nullptr;
    }
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNELGROUP, this, "ChannelGroup::getParentGroup", (void*)parent);
}

ZEVO_RESULT ChannelGroup::addGroup(ChannelGroup* child, bool propagateDSPClock, DSPConnection** connection)
{
    ChannelGroupI* group = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = ChannelGroupI::validate(this, &group, &lock);
    ChannelGroupI* childGroup = nullptr;
    if (result == ZEVO_OK)
        result = ChannelGroupI::validate(child, &childGroup, nullptr);
    // A held group stays where its maker put it.
    if (result == ZEVO_OK && Held::refused(childGroup->mHeld))
        result = ZEVO_ERR_INVALID_HANDLE;
    if (result == ZEVO_OK) {
        noteControlCall(group->mSystem, "addGroup");
        DSPConnectionI* made = nullptr;
        result = group->addGroup(childGroup, propagateDSPClock, connection ? &made : nullptr);
        if (connection)
            *connection = result == ZEVO_OK ? DSPConnectionI::publicHandle(made) : nullptr;
    }
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNELGROUP, this, "ChannelGroup::addGroup", (void*)child,
                       propagateDSPClock, (void*)connection);
}

ZEVO_RESULT ChannelGroup::getGroup(int index, ChannelGroup** child)
{
    ChannelGroupI* group = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = ChannelGroupI::validate(this, &group, &lock);
    if (result == ZEVO_OK) {
        ChannelGroupI* found = nullptr;
        result = group->getGroup(index, child ? &found : nullptr);
        if (result == ZEVO_OK)
            *child = found ? found->publicHandle() : nullptr;
    }
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNELGROUP, this, "ChannelGroup::getGroup", index, (void*)child);
}

ZEVO_RESULT ChannelGroup::getChannel(int index, Channel** channel)
{
    ChannelGroupI* group = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = ChannelGroupI::validate(this, &group, &lock);
    if (channel)
        *channel = nullptr;
    if (result == ZEVO_OK) {
        ChannelI* found = nullptr;
        result = group->getChannel(index, channel ? &found : nullptr);
        if (result == ZEVO_OK)
            *channel = (Channel*)(uintptr_t)found->mHandleCurrent;
    }
    return ZEVO_REPORT(result, ZEVO_ERROR_OBJECT_CHANNELGROUP, this, "ChannelGroup::getChannel", index,
                       (void*)channel);
}

ZEVO_RESULT ChannelGroup::getName(char* name, int nameLength)
{
    ZEVO_GROUP_CALL("getName", group->getName(name, nameLength), (void*)name, nameLength);
}

} // namespace Zevo

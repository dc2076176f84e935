// Public System methods: check the handle, lock, forward to SystemI, report failures.
#include "zevo.h"

#include "zevo_api_frame.h"
#include "zevo_held.h"
#include "zevo_channelgroupi.h"
#include "zevo_channeli.h"
#include "zevo_dspi.h"
#include "zevo_systemi.h"
#include "zevo_threadsafe.h"

namespace Zevo {

namespace {

// The object type that the methods below hand to their reports.
const ZEVO_ERROR_OBJECT_TYPE OBJECT = ZEVO_ERROR_OBJECT_SYSTEM;

} // namespace

// The pattern for most methods here: `this` is a handle to be resolved, and the instance behind it
// is reached only through `systemi`, after validation has succeeded.
ZEVO_RESULT System::setOutput(int output)
{
    SystemI* systemi = nullptr;
    // Declared at function scope so that it outlives the forwarded call. The return expression is
    // evaluated before locals are destroyed, so the report is also made before the lock object
    // goes.
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->setOutput(output);
    // The result goes through the report on success and failure alike, together with the method
    // name and the arguments.
    return ZEVO_REPORT(result, OBJECT, this, "System::setOutput", output);
}

// The pointer is forwarded without a check, so the answer to a null one comes from SystemI. If the
// system handle fails validation, `*output` is not written.
ZEVO_RESULT System::getOutput(int* output)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->getOutput(output);
    return ZEVO_REPORT(result, OBJECT, this, "System::getOutput", output);
}

// Only the system handle is validated at this level; the plugin handle is passed on as the number
// it is.
ZEVO_RESULT System::setOutputByPlugin(unsigned int handle)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->setOutputByPlugin(handle);
    return ZEVO_REPORT(result, OBJECT, this, "System::setOutputByPlugin", handle);
}

// The report receives the address in `handle`, not the plugin number stored there.
ZEVO_RESULT System::getOutputByPlugin(unsigned int* handle)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->getOutputByPlugin(handle);
    return ZEVO_REPORT(result, OBJECT, this, "System::getOutputByPlugin", handle);
}

// The count holds for the moment of the call: the lock ends on return, so a later getDriverInfo
// works under a lock of its own.
ZEVO_RESULT System::getNumDrivers(int* numDrivers)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->getNumDrivers(numDrivers);
    return ZEVO_REPORT(result, OBJECT, this, "System::getNumDrivers", numDrivers);
}

// `nameLength` is the only bound given for `name`, so it must not exceed the buffer the caller
// really has.
ZEVO_RESULT System::getDriverInfo(int id, char* name, int nameLength, ZEVO_GUID* guid, int* systemRate, ZEVO_SPEAKERMODE* speakerMode, int* speakerModeChannels)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->getDriverInfo(id, name, nameLength, guid, systemRate, speakerMode, speakerModeChannels);
    // The mode pointer is cast to a plain address for the report; the value behind it is not read
    // here.
    return ZEVO_REPORT(result, OBJECT, this, "System::getDriverInfo", id, name, nameLength, guid, systemRate, (void*)speakerMode, speakerModeChannels);
}

// The index is not range-checked here; whatever SystemI answers to a bad one is returned
// unchanged.
ZEVO_RESULT System::setDriver(int driver)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->setDriver(driver);
    return ZEVO_REPORT(result, OBJECT, this, "System::setDriver", driver);
}

// Reading the driver takes the same lock as setting it, so the two cannot overlap through this
// interface.
ZEVO_RESULT System::getDriver(int* driver)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->getDriver(driver);
    return ZEVO_REPORT(result, OBJECT, this, "System::getDriver", driver);
}

// The mode is a plain int here, while getSoftwareFormat hands it back as ZEVO_SPEAKERMODE.
ZEVO_RESULT System::setSoftwareFormat(int sampleRate, int speakerMode, int numRawSpeakers)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->setSoftwareFormat(sampleRate, speakerMode, numRawSpeakers);
    return ZEVO_REPORT(result, OBJECT, this, "System::setSoftwareFormat", sampleRate, speakerMode, numRawSpeakers);
}

// Both pointers go on as given; this level neither requires nor fills either of them.
ZEVO_RESULT System::getDSPBufferSize(unsigned int* bufferLength, int* numBuffers)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->getDSPBufferSize(bufferLength, numBuffers);
    return ZEVO_REPORT(result, OBJECT, this, "System::getDSPBufferSize", bufferLength, numBuffers);
}

ZEVO_RESULT System::setFileSystem(ZEVO_FILE_OPEN_CALLBACK userOpen, ZEVO_FILE_CLOSE_CALLBACK userClose,
    ZEVO_FILE_READ_CALLBACK userRead, ZEVO_FILE_SEEK_CALLBACK userSeek,
    ZEVO_FILE_ASYNCREAD_CALLBACK userAsyncRead, ZEVO_FILE_ASYNCCANCEL_CALLBACK userAsyncCancel,
    int blockAlign)
{
    // The instance keeps the six as words, as a sound's extended info gives them.
    void* open = (void*)userOpen;
    // Past these casts the compiler no longer tells the callbacks apart, so from here on only
    // their order identifies them.
    void* close = (void*)userClose;
    void* read = (void*)userRead;
    void* seek = (void*)userSeek;
    void* asyncRead = (void*)userAsyncRead;
    void* asyncCancel = (void*)userAsyncCancel;
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    // The order must stay open, close, read, seek, async read, async cancel: swapping two words
    // would still compile and install the wrong callback.
    if (result == ZEVO_OK)
        result = systemi->setFileSystem(open, close, read, seek, asyncRead, asyncCancel, blockAlign);
    return ZEVO_REPORT(result, OBJECT, this, "System::setFileSystem", open, close, read, seek, asyncRead,
        asyncCancel, blockAlign);
}

// The settings are handed over by pointer and none of their fields is looked at here, so checking
// them is left to SystemI.
ZEVO_RESULT System::setAdvancedSettings(ZEVO_ADVANCEDSETTINGS* settings)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->setAdvancedSettings(settings);
    return ZEVO_REPORT(result, OBJECT, this, "System::setAdvancedSettings", (void*)settings);
}

// The same structure is passed in for filling. Since this wrapper does not initialise it, a failed
// handle check leaves it exactly as the caller had it.
ZEVO_RESULT System::getAdvancedSettings(ZEVO_ADVANCEDSETTINGS* settings)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->getAdvancedSettings(settings);
    return ZEVO_REPORT(result, OBJECT, this, "System::getAdvancedSettings", (void*)settings);
}

// `handle` is an output although it stands between two inputs, so keep the argument order when
// changing this call.
ZEVO_RESULT System::loadPlugin(const char* fileName, unsigned int* handle, unsigned int priority)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->loadPlugin(fileName, handle, priority);
    return ZEVO_REPORT(result, OBJECT, this, "System::loadPlugin", fileName, handle, priority);
}

// Any code that keeps the plugin handle must expect it to be looked up afresh in later calls, as
// each wrapper passes just the number on.
ZEVO_RESULT System::unloadPlugin(unsigned int handle)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->unloadPlugin(handle);
    return ZEVO_REPORT(result, OBJECT, this, "System::unloadPlugin", handle);
}

// A count read here can be out of date by the time getNestedPlugin runs, since the lock is
// released between the two calls.
ZEVO_RESULT System::getNumNestedPlugins(unsigned int handle, int* count)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->getNumNestedPlugins(handle, count);
    return ZEVO_REPORT(result, OBJECT, this, "System::getNumNestedPlugins", handle, count);
}

// The parent handle and the index go on unchecked, and the nested handle is an output that stays
// untouched if the system handle is bad.
ZEVO_RESULT System::getNestedPlugin(unsigned int handle, int index, unsigned int* nestedHandle)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->getNestedPlugin(handle, index, nestedHandle);
    return ZEVO_REPORT(result, OBJECT, this, "System::getNestedPlugin", handle, index, nestedHandle);
}

// The type is a plain int and is not checked against known plugin types at this level.
ZEVO_RESULT System::getNumPlugins(int pluginType, int* numPlugins)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->getNumPlugins(pluginType, numPlugins);
    return ZEVO_REPORT(result, OBJECT, this, "System::getNumPlugins", pluginType, numPlugins);
}

// An index counts within one plugin type. Another thread can take the lock between counting and
// this call, so a loop over plugins must handle a failing result.
ZEVO_RESULT System::getPluginHandle(int pluginType, int index, unsigned int* handle)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->getPluginHandle(pluginType, index, handle);
    return ZEVO_REPORT(result, OBJECT, this, "System::getPluginHandle", pluginType, index, handle);
}

// `name` and `nameLength` belong together as buffer and bound, as in getDriverInfo.
ZEVO_RESULT System::getPluginInfo(unsigned int handle, int* pluginType, char* name, int nameLength, unsigned int* version)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->getPluginInfo(handle, pluginType, name, nameLength, version);
    return ZEVO_REPORT(result, OBJECT, this, "System::getPluginInfo", handle, (void*)pluginType, name, nameLength, version);
}

// The description is only read through a const pointer; the new plugin's number comes back through
// `handle`.
ZEVO_RESULT System::registerDSP(const ZEVO_DSP_DESCRIPTION* description, unsigned int* handle)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->registerDSP(description, handle);
    return ZEVO_REPORT(result, OBJECT, this, "System::registerDSP", (const void*)description, handle);
}

// The caller receives a pointer to a description, not a copy in its own storage, and reads it
// after this lock has ended.
ZEVO_RESULT System::getDSPInfoByPlugin(unsigned int handle, const ZEVO_DSP_DESCRIPTION** description)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->getDSPInfoByPlugin(handle, description);
    return ZEVO_REPORT(result, OBJECT, this, "System::getDSPInfoByPlugin", handle, (const void*)description);
}

ZEVO_RESULT System::init(int maxChannels, unsigned int flags, void* extraDriverData)
{
    SystemI* systemi = nullptr;
    // An InstanceCall takes the place of the AutoUpdateLock here, so this frame does not hold that
    // lock object while init runs. Keep the pairing: validateCall goes with InstanceCall, validate
    // with AutoUpdateLock.
    InstanceCall call;
    ZEVO_RESULT result = SystemI::validateCall(this, &systemi, &call);
    if (result == ZEVO_OK)
        result = systemi->init(maxChannels, flags, extraDriverData);
    return ZEVO_REPORT(result, OBJECT, this, "System::init", maxChannels, flags, extraDriverData);
}

ZEVO_RESULT System::update()
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    // The result of the whole update pass is returned to the caller, and the lock object stays in
    // scope for all of it.
    if (result == ZEVO_OK)
        result = systemi->update(true);
    return ZEVO_REPORT0(result, OBJECT, this, "System::update");
}

// Position and active flag are fetched in one locked call, so they describe the same moment.
ZEVO_RESULT System::getSpeakerPosition(int speaker, float* x, float* y, bool* active)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->getSpeakerPosition(speaker, x, y, active);
    return ZEVO_REPORT(result, OBJECT, this, "System::getSpeakerPosition", speaker, x, y, active);
}

ZEVO_RESULT System::get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    // Three pointers of the same type follow each other, so a swapped pair would compile and
    // silently exchange the scales.
    if (result == ZEVO_OK)
        result = systemi->get3DSettings(dopplerScale, distanceFactor, rolloffScale);
    return ZEVO_REPORT(result, OBJECT, this, "System::get3DSettings", dopplerScale, distanceFactor, rolloffScale);
}

// The number is forwarded as given; its limits are not enforced here.
ZEVO_RESULT System::set3DNumListeners(int numListeners)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->set3DNumListeners(numListeners);
    return ZEVO_REPORT(result, OBJECT, this, "System::set3DNumListeners", numListeners);
}

// The vectors are passed as pointers without a null check, so whether one may be left out is
// decided in SystemI.
ZEVO_RESULT System::set3DListenerAttributes(int listener, const ZEVO_VECTOR* pos, const ZEVO_VECTOR* vel, const ZEVO_VECTOR* forward, const ZEVO_VECTOR* up)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    // Position, velocity, forward and up share one type, so only their order keeps them apart.
    if (result == ZEVO_OK)
        result = systemi->set3DListenerAttributes(listener, pos, vel, forward, up);
    return ZEVO_REPORT(result, OBJECT, this, "System::set3DListenerAttributes", listener, pos, vel, forward, up);
}

// Takes the vectors in the same order as the setter, with all four read under one lock.
ZEVO_RESULT System::get3DListenerAttributes(int listener, ZEVO_VECTOR* pos, ZEVO_VECTOR* vel, ZEVO_VECTOR* forward, ZEVO_VECTOR* up)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->get3DListenerAttributes(listener, pos, vel, forward, up);
    return ZEVO_REPORT(result, OBJECT, this, "System::get3DListenerAttributes", listener, pos, vel, forward, up);
}

ZEVO_RESULT System::getSpeakerModeChannels(int mode, int* channels)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->getSpeakerModeChannels(mode, channels);
    // Only the method name is reported; the mode and the pointer do not go along.
    return ZEVO_REPORT0(result, OBJECT, this, "System::getSpeakerModeChannels");
}

// No buffer size is passed, so `matrix` must already be large enough for the two modes and the
// hop.
ZEVO_RESULT System::getDefaultMixMatrix(int sourceSpeakerMode, int targetSpeakerMode, float* matrix, int matrixHop)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->getDefaultMixMatrix(sourceSpeakerMode, targetSpeakerMode, matrix, matrixHop);
    return ZEVO_REPORT0(result, OBJECT, this, "System::getDefaultMixMatrix");
}

// Even the version needs a handle that validates; there is no path that answers without an
// instance.
ZEVO_RESULT System::getVersion(unsigned int* version)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    if (result == ZEVO_OK)
        result = systemi->getVersion(version);
    return ZEVO_REPORT(result, OBJECT, this, "System::getVersion", version);
}

ZEVO_RESULT System::getCPUUsage(float* dsp, float* stream, float* geometry, float* update, float* total)
{
    SystemI* systemi = nullptr;
    // As in init, the call is tracked by an InstanceCall and no AutoUpdateLock is created in this
    // frame.
    InstanceCall call;
    ZEVO_RESULT result = SystemI::validateCall(this, &systemi, &call);
    // Five float pointers in a row: the order dsp, stream, geometry, update, total has to match
    // SystemI, as the compiler cannot notice a swap.
    if (result == ZEVO_OK)
        result = systemi->getCPUUsage(dsp, stream, geometry, update, total);
    return ZEVO_REPORT(result, OBJECT, this, "System::getCPUUsage", dsp, stream, geometry, update, total);
}

// Uses the InstanceCall route as well, and hands the three 64-bit counters on as pointers without
// looking at them.
ZEVO_RESULT System::getFileUsage(long long* sampleBytesRead, long long* streamBytesRead, long long* otherBytesRead)
{
    SystemI* systemi = nullptr;
    InstanceCall call;
    ZEVO_RESULT result = SystemI::validateCall(this, &systemi, &call);
    if (result == ZEVO_OK)
        result = systemi->getFileUsage(sampleBytesRead, streamBytesRead, otherBytesRead);
    return ZEVO_REPORT(result, OBJECT, this, "System::getFileUsage", sampleBytesRead, streamBytesRead, otherBytesRead);
}

ZEVO_RESULT System::getSoftwareFormat(int* sampleRate, ZEVO_SPEAKERMODE* speakerMode, int* numRawSpeakers)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    // The fields are read directly, under one lock, so the three values belong together. Each
    // pointer may be null: passing only `speakerMode` fetches just the mode.
    if (result == ZEVO_OK) {
        if (sampleRate)
            *sampleRate = systemi->mSampleRate;
        // The instance stores the mode as a number, hence the cast to the public enum.
        if (speakerMode)
            *speakerMode = (ZEVO_SPEAKERMODE)systemi->mSpeakerMode;
        if (numRawSpeakers)
            *numRawSpeakers = systemi->mSpeakerModeChannels;
    }
    return ZEVO_REPORT(result, OBJECT, this, "System::getSoftwareFormat", sampleRate, (void*)speakerMode,
                       numRawSpeakers);
}

ZEVO_RESULT System::getMasterChannelGroup(ChannelGroup** channelGroup)
{
    SystemI* systemi = nullptr;
    InstanceCall call;
    ZEVO_RESULT result = SystemI::validateCall(this, &systemi, &call);
    if (result == ZEVO_OK) {
        // Tested after the handle, so a bad system handle is reported in preference to a null
        // pointer.
        if (!channelGroup) {
            result = ZEVO_ERR_INVALID_PARAM;
        } else {
            // Starts as null because the line after the call reads it even if the call failed; the
            // caller then gets a null group and not a stale one.
            ChannelGroupI* group = nullptr;
            result = systemi->getMasterChannelGroup(&group);
            *channelGroup = group ? group->publicHandle() : nullptr;
        }
    }
    return ZEVO_REPORT(result, OBJECT, this, "System::getMasterChannelGroup", (void*)channelGroup);
}

// Creates the group, links it below the master group and only then gives out its handle, so a
// caller never sees a group that failed to link.
ZEVO_RESULT System::createChannelGroup(const char* name, ChannelGroup** channelGroup)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    // Must come before the block below, which writes through the pointer straight away.
    if (result == ZEVO_OK && !channelGroup)
        result = ZEVO_ERR_INVALID_PARAM;
    if (result == ZEVO_OK) {
        *channelGroup = nullptr;
        // Null here also tells the cleanup that nothing was created, as when the master group does
        // not exist yet.
        ChannelGroupI* group = nullptr;
        // The master group exists from init on; before it a group has nowhere to go.
        result = systemi->mMasterChannelGroup ? ChannelGroupI::create(systemi, name, &group) : ZEVO_ERR_NOT_STARTED;
        // Skipped when creation failed, so addGroup is not given a group from a failed create.
        if (result == ZEVO_OK)
            result = systemi->mMasterChannelGroup->addGroup(group, true, nullptr);
        // If linking fails, the new group has no other owner here and is released; the caller
        // keeps the null stored earlier.
        if (result == ZEVO_OK)
            *channelGroup = group->publicHandle();
        else if (group)
            group->releaseInternal();
    }
    return ZEVO_REPORT(result, OBJECT, this, "System::createChannelGroup", name, (void*)channelGroup);
}

ZEVO_RESULT System::playDSP(DSP* dsp, ChannelGroup* channelGroup, bool paused, Channel** channel)
{
    SystemI* systemi = nullptr;
    AutoUpdateLock lock;
    // Cleared before validation, so even a bad system handle leaves a null channel. The pointer is
    // optional, and the unit plays without it.
    if (channel)
        *channel = nullptr;
    ZEVO_RESULT result = SystemI::validate(this, &systemi, &lock);
    DSPI* dspi = nullptr;
    ChannelGroupI* group = nullptr;
    // A null unit is the internal call's invalid parameter, not an invalid handle.
    if (result == ZEVO_OK && dsp)
        result = DSPI::validate(dsp, &dspi, nullptr);
    // A null group is allowed and passed on as null. The nested checks get no lock argument
    // because this frame already holds one from the system check.
    if (result == ZEVO_OK && channelGroup)
        result = ChannelGroupI::validate(channelGroup, &group, nullptr);
    if (result == ZEVO_OK) {
        // Read only after a successful play, since `played->mHandleCurrent` would otherwise go
        // through a null pointer.
        ChannelI* played = nullptr;
        result = systemi->playDSP(dspi, group, paused, &played);
        // The public channel is a number widened to pointer size, not the address of a ChannelI,
        // so it must be resolved by validation and not dereferenced.
        if (result == ZEVO_OK && channel)
            *channel = (Channel*)(uintptr_t)played->mHandleCurrent;
    }
    return ZEVO_REPORT(result, OBJECT, this, "System::playDSP", (void*)dsp, (void*)channelGroup, paused,
                       (void*)channel);
}

// Closes the instance in three steps: validate under the lock, ask whether the release is refused,
// then release without the lock.
ZEVO_RESULT System::release()
{
    SystemI* systemi = nullptr;
    // Declared outside the block because the outcome of the validation is needed after the lock
    // has gone.
    ZEVO_RESULT result;
    {
        AutoUpdateLock lock;
        result = SystemI::validate(this, &systemi, &lock);
        // The API lock is given back before the instance closes, which destroys it.
    }
    // The result is tested first, so `systemi` is not touched after a failed validation. A refused
    // release looks to the caller like an invalid handle, and the instance stays open.
    if (result == ZEVO_OK && Held::refused(systemi->mHeld))
        result = ZEVO_ERR_INVALID_HANDLE;
    if (result == ZEVO_OK)
        result = systemi->release();
    // The instance may be gone by now, so the report gets `this` only as a value and `systemi`
    // must not be used any more.
    return ZEVO_REPORT0(result, OBJECT, this, "System::release");
}

} // namespace Zevo

// Public classes of the low-level engine. A public object is the address of its internal object
// (a channel handle is a 32-bit value carried in the pointer); every method checks the handle, takes
// the lock it needs, forwards to the internal operation and reports a failure to the error callback.
#pragma once

#include "zevo_common.h"
#include "zevo_dsp_description.h"
#include "zevo_dsp.h"

namespace Zevo {

class System;
class ChannelGroup;
class Sound;

/// Creates an engine instance in the first free of the 8 instance slots (38 when all are taken).
ZEVO_RESULT createSystem(System** system);

/// Current and peak bytes of the global memory pool; with `blocking`, runs one update on every instance first.
ZEVO_RESULT getMemoryStats(int* currentAlloced, int* maxAlloced, bool blocking);

/// An engine instance.
class System
{
public:
    /// Closes and frees the instance; the handle is invalid afterwards.
    ZEVO_RESULT release();

    /// Set-up before init.
    ZEVO_RESULT setOutput(int output);
    ZEVO_RESULT getOutput(int* output);
    ZEVO_RESULT setOutputByPlugin(unsigned int handle);
    ZEVO_RESULT getOutputByPlugin(unsigned int* handle);
    ZEVO_RESULT getNumDrivers(int* numDrivers);
    ZEVO_RESULT getDriverInfo(int id, char* name, int nameLength, ZEVO_GUID* guid, int* systemRate,
                              ZEVO_SPEAKERMODE* speakerMode, int* speakerModeChannels);
    ZEVO_RESULT setDriver(int driver);
    ZEVO_RESULT getDriver(int* driver);
    ZEVO_RESULT setSoftwareFormat(int sampleRate, int speakerMode, int numRawSpeakers);
    ZEVO_RESULT getSoftwareFormat(int* sampleRate, ZEVO_SPEAKERMODE* speakerMode, int* numRawSpeakers);
    ZEVO_RESULT getDSPBufferSize(unsigned int* bufferLength, int* numBuffers);
    ZEVO_RESULT setFileSystem(void* userOpen, void* userClose, void* userRead, void* userSeek, void* userAsyncRead,
                              void* userAsyncCancel, int blockAlign);
    ZEVO_RESULT setAdvancedSettings(ZEVO_ADVANCEDSETTINGS* settings);
    ZEVO_RESULT getAdvancedSettings(ZEVO_ADVANCEDSETTINGS* settings);

    /// Plug-ins.
    ZEVO_RESULT loadPlugin(const char* fileName, unsigned int* handle, unsigned int priority = 0);
    ZEVO_RESULT unloadPlugin(unsigned int handle);
    ZEVO_RESULT getNumNestedPlugins(unsigned int handle, int* count);
    ZEVO_RESULT getNestedPlugin(unsigned int handle, int index, unsigned int* nestedHandle);
    ZEVO_RESULT getNumPlugins(int pluginType, int* numPlugins);
    ZEVO_RESULT getPluginHandle(int pluginType, int index, unsigned int* handle);
    ZEVO_RESULT getPluginInfo(unsigned int handle, int* pluginType, char* name, int nameLength, unsigned int* version);
    ZEVO_RESULT registerDSP(const ZEVO_DSP_DESCRIPTION* description, unsigned int* handle);
    ZEVO_RESULT getDSPInfoByPlugin(unsigned int handle, const ZEVO_DSP_DESCRIPTION** description);

    /// DSP units: from a description (the unit keeps a copy), a registered plug-in handle or a built-in type.
    ZEVO_RESULT createDSP(const ZEVO_DSP_DESCRIPTION* description, DSP** dsp);
    ZEVO_RESULT createDSPByPlugin(unsigned int handle, DSP** dsp);
    ZEVO_RESULT createDSPByType(int type, DSP** dsp);

    /// Init, close and the per-frame update.
    ZEVO_RESULT init(int maxChannels, unsigned int flags, void* extraDriverData);
    ZEVO_RESULT update();

    /// Speakers and 3D.
    ZEVO_RESULT getSpeakerPosition(int speaker, float* x, float* y, bool* active);
    ZEVO_RESULT get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale);
    ZEVO_RESULT set3DNumListeners(int numListeners);
    ZEVO_RESULT set3DListenerAttributes(int listener, const ZEVO_VECTOR* pos, const ZEVO_VECTOR* vel,
                                        const ZEVO_VECTOR* forward, const ZEVO_VECTOR* up);
    ZEVO_RESULT get3DListenerAttributes(int listener, ZEVO_VECTOR* pos, ZEVO_VECTOR* vel, ZEVO_VECTOR* forward,
                                        ZEVO_VECTOR* up);
    ZEVO_RESULT getSpeakerModeChannels(int mode, int* channels);
    ZEVO_RESULT getDefaultMixMatrix(int sourceSpeakerMode, int targetSpeakerMode, float* matrix, int matrixHop);

    /// Information.
    ZEVO_RESULT getVersion(unsigned int* version);
    ZEVO_RESULT getCPUUsage(float* dsp, float* stream, float* geometry, float* update, float* total);
    ZEVO_RESULT getFileUsage(long long* sampleBytesRead, long long* streamBytesRead, long long* otherBytesRead);
    ZEVO_RESULT getMasterChannelGroup(ChannelGroup** channelGroup);

private:
    System();
    System(const System&);
};

/// Base of channels and channel groups.
class ChannelControl
{
public:
    ZEVO_RESULT getSystemObject(System** system);

protected:
    ChannelControl();
    ChannelControl(const ChannelControl&);
};

/// A playing voice; its handle is a 32-bit value (bit 0 set) carried in the pointer.
class Channel : public ChannelControl
{
public:
    ZEVO_RESULT getCurrentSound(Sound** sound);

private:
    Channel();
    Channel(const Channel&);
};

/// A group of channels and groups.
class ChannelGroup : public ChannelControl
{
public:
    ZEVO_RESULT release();
    ZEVO_RESULT getNumGroups(int* numGroups);
    ZEVO_RESULT getNumChannels(int* numChannels);
    ZEVO_RESULT getParentGroup(ChannelGroup** group);

private:
    ChannelGroup();
    ChannelGroup(const ChannelGroup&);
};

} // namespace Zevo

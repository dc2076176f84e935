// Public classes of the low-level engine. A public object is an opaque handle on its internal object: the
// address of the engine instance; for a channel a value carried in the pointer naming the engine, the channel
// and its play; a slot and a generation for a channel group, a unit, a connection and a sound. Every method checks the
// handle, takes the lock it needs, forwards to the internal operation and reports a failure to the error
// callback.
#pragma once

#include "zevo_channel_types.h"
#include "zevo_common.h"
#include "zevo_dsp_description.h"
#include "zevo_dsp.h"
#include "zevo_file_types.h"
#include "zevo_sound_types.h"

namespace Zevo {

class System;
class Channel;
class ChannelGroup;
class DSP;
class DSPConnection;
class Sound;

/// Creates an engine instance in the first free of the 8 instance slots (38 when all are taken).
ZEVO_RESULT createSystem(System** system);

/// Current and peak bytes of the global memory pool. With `blocking`, first runs one update on every instance the
/// game drives itself, under that instance's API lock, so that units and sounds whose release is pending are freed
/// before the count; callable from any thread. The engine instance of a runtime system is not updated here: the
/// runtime's update runs it (on the runtime's update thread, or inside the game's update with the synchronous
/// update), so its pending releases are freed by the runtime's next update, and the call waits for nothing of it.
ZEVO_RESULT getMemoryStats(int* currentAlloced, int* maxAlloced, bool blocking);

/// The network time-out that every network sound shares, in milliseconds; 5,000 at start. It bounds each wait on a
/// server by itself: the name lookup, the connect, the TLS handshake, and every read or write of a request or a
/// body, which fails with ZEVO_ERR_HTTP_TIMEOUT (a lookup with ZEVO_ERR_NET_URL, a connect or a handshake with
/// ZEVO_ERR_NET_CONNECT) when nothing moved for that long; a tenth of it is the connection's keep-alive time. A
/// stream that waits on its server plays on when data comes within it. Releasing a sound never waits for it. It
/// must be at least 1: 0 and below are refused with ZEVO_ERR_INVALID_PARAM (with no time at all, every wait would
/// fail at once). A change holds for the waits that start after it.
ZEVO_RESULT setNetworkTimeout(int timeoutMs);
ZEVO_RESULT getNetworkTimeout(int* timeoutMs);

/// An engine instance.
class System
{
public:
    /// Closes and frees the instance with every sound, unit and group made on it that was not released, a sound
    /// still being opened without blocking once its open has ended; the handle and those of the sounds, units,
    /// groups and connections are refused afterwards.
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
    /// The game's file system for every file the instance opens by name (a sound's own callbacks come first):
    /// open and close with read and seek, or with the asynchronous read and its cancel (zevo_file_types.h).
    /// Without open, close and one of the two pairs, files are read from disk. A `blockAlign` below 0 keeps
    /// the block alignment.
    ZEVO_RESULT setFileSystem(ZEVO_FILE_OPEN_CALLBACK userOpen, ZEVO_FILE_CLOSE_CALLBACK userClose,
        ZEVO_FILE_READ_CALLBACK userRead, ZEVO_FILE_SEEK_CALLBACK userSeek,
        ZEVO_FILE_ASYNCREAD_CALLBACK userAsyncRead, ZEVO_FILE_ASYNCCANCEL_CALLBACK userAsyncCancel,
        int blockAlign);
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
    /// A new group (name copied when given) placed under the master group.
    ZEVO_RESULT createChannelGroup(const char* name, ChannelGroup** channelGroup);

    /// Sounds (zevo_sound_types.h has the mode bits and the extended info). Creation takes no lock.
    ZEVO_RESULT createSound(const char* nameOrData, unsigned int mode, ZEVO_CREATESOUNDEXINFO* exinfo, Sound** sound);
    ZEVO_RESULT createStream(const char* nameOrData, unsigned int mode, ZEVO_CREATESOUNDEXINFO* exinfo,
                             Sound** sound);
    /// Plays on a channel taken by priority; null group means the master group.
    ZEVO_RESULT playSound(Sound* sound, ChannelGroup* channelGroup, bool paused, Channel** channel);
    /// Plays a unit as the source of a voice (its output, resampled to the mixer); null group means the master.
    ZEVO_RESULT playDSP(DSP* dsp, ChannelGroup* channelGroup, bool paused, Channel** channel);

private:
    System();
    System(const System&);
};

/// Base of channels and channel groups. Every float is refused with ZEVO_ERR_INVALID_FLOAT when it is NaN or
/// infinite (denormals pass). Gains (volume, fade-point volumes, speaker and input levels, reverb wet levels) run
/// from 0 to 1e6 (+120 dB) and mix-matrix gains from -1e6 to 1e6; outside them ZEVO_ERR_INVALID_PARAM. A mix
/// stage's output is held within +-1e12, so a chain of groups stays finite at any depth.
class ChannelControl
{
public:
    ZEVO_RESULT getSystemObject(System** system);

    // Playback state. Clocks are mixer sample clocks.
    ZEVO_RESULT stop();
    ZEVO_RESULT setPaused(bool paused);
    ZEVO_RESULT getPaused(bool* paused);
    ZEVO_RESULT setVolume(float volume);
    ZEVO_RESULT getVolume(float* volume);
    ZEVO_RESULT setVolumeRamp(bool ramp);
    ZEVO_RESULT getVolumeRamp(bool* ramp);
    ZEVO_RESULT getAudibility(float* audibility);
    /// 0 to 256 (below 0 plays as 0; above 256 ZEVO_ERR_INVALID_PARAM).
    ZEVO_RESULT setPitch(float pitch);
    ZEVO_RESULT getPitch(float* pitch);
    ZEVO_RESULT setMute(bool mute);
    ZEVO_RESULT getMute(bool* mute);
    ZEVO_RESULT setReverbProperties(int instance, float wet);
    ZEVO_RESULT getReverbProperties(int instance, float* wet);
    ZEVO_RESULT setLowPassGain(float gain);
    ZEVO_RESULT getLowPassGain(float* gain);
    ZEVO_RESULT setMode(unsigned int mode);
    ZEVO_RESULT getMode(unsigned int* mode);
    ZEVO_RESULT setCallback(ZEVO_RESULT (*callback)(void* channelControl, int controlType, int callbackType,
                                                    void* commandData1, void* commandData2));
    ZEVO_RESULT isPlaying(bool* isPlaying);

    // Panning and levels.
    ZEVO_RESULT setPan(float pan);
    ZEVO_RESULT setMixLevelsOutput(float frontLeft, float frontRight, float center, float lfe, float surroundLeft,
                                   float surroundRight, float backLeft, float backRight);
    /// One level per input channel (1 to 32 of them; those beyond play at 1).
    ZEVO_RESULT setMixLevelsInput(float* levels, int numLevels);
    /// `outChannels` rows of `inChannels` gains (1 to 32 each), rows `inChannelHop` gains apart: 0 means
    /// `inChannels`, any other hop must be at least `inChannels`. A null matrix removes the stored one.
    ZEVO_RESULT setMixMatrix(float* matrix, int outChannels, int inChannels, int inChannelHop);
    ZEVO_RESULT getMixMatrix(float* matrix, int* outChannels, int* inChannels, int inChannelHop);

    // Clock based sample-accurate control.
    ZEVO_RESULT getDSPClock(unsigned long long* dspClock, unsigned long long* parentClock);
    ZEVO_RESULT setDelay(unsigned long long dspClockStart, unsigned long long dspClockEnd, bool stopChannels);
    ZEVO_RESULT getDelay(unsigned long long* dspClockStart, unsigned long long* dspClockEnd, bool* stopChannels);
    ZEVO_RESULT addFadePoint(unsigned long long dspClock, float volume);
    ZEVO_RESULT setFadePointRamp(unsigned long long dspClock, float volume);
    ZEVO_RESULT removeFadePoints(unsigned long long dspClockStart, unsigned long long dspClockEnd);
    ZEVO_RESULT getFadePoints(unsigned int* numPoints, unsigned long long* pointDspClock, float* pointVolume);

    // DSP chain.
    ZEVO_RESULT getDSP(int index, DSP** dsp);
    ZEVO_RESULT addDSP(int index, DSP* dsp);
    ZEVO_RESULT removeDSP(DSP* dsp);
    ZEVO_RESULT getNumDSPs(int* numDSPs);
    ZEVO_RESULT setDSPIndex(DSP* dsp, int index);
    ZEVO_RESULT getDSPIndex(DSP* dsp, int* index);

    // 3D.
    ZEVO_RESULT set3DAttributes(const ZEVO_VECTOR* position, const ZEVO_VECTOR* velocity);
    ZEVO_RESULT get3DAttributes(ZEVO_VECTOR* position, ZEVO_VECTOR* velocity);
    ZEVO_RESULT set3DMinMaxDistance(float minDistance, float maxDistance);
    ZEVO_RESULT get3DMinMaxDistance(float* minDistance, float* maxDistance);
    ZEVO_RESULT set3DConeSettings(float insideConeAngle, float outsideConeAngle, float outsideVolume);
    ZEVO_RESULT get3DConeSettings(float* insideConeAngle, float* outsideConeAngle, float* outsideVolume);
    ZEVO_RESULT set3DConeOrientation(ZEVO_VECTOR* orientation);
    ZEVO_RESULT get3DConeOrientation(ZEVO_VECTOR* orientation);
    ZEVO_RESULT set3DCustomRolloff(ZEVO_VECTOR* points, int numPoints);
    ZEVO_RESULT get3DCustomRolloff(ZEVO_VECTOR** points, int* numPoints);
    ZEVO_RESULT set3DOcclusion(float directOcclusion, float reverbOcclusion);
    ZEVO_RESULT get3DOcclusion(float* directOcclusion, float* reverbOcclusion);
    ZEVO_RESULT set3DSpread(float angle);
    ZEVO_RESULT get3DSpread(float* angle);
    ZEVO_RESULT set3DLevel(float level);
    ZEVO_RESULT get3DLevel(float* level);
    ZEVO_RESULT set3DDopplerLevel(float level);
    ZEVO_RESULT get3DDopplerLevel(float* level);
    ZEVO_RESULT set3DDistanceFilter(bool custom, float customLevel, float centerFreq);
    ZEVO_RESULT get3DDistanceFilter(bool* custom, float* customLevel, float* centerFreq);

protected:
    ChannelControl();
    ChannelControl(const ChannelControl&);
};

/// A playing voice. Its handle (bit 0 set) names the engine instance, the channel and the channel's play: once the
/// voice ends, every method refuses it (ZEVO_ERR_INVALID_HANDLE, or ZEVO_ERR_CHANNEL_REUSED once the channel plays
/// again), also after the channel's later plays and in an engine instance made after its own was released.
class Channel : public ChannelControl
{
public:
    ZEVO_RESULT getCurrentSound(Sound** sound);
    ZEVO_RESULT getCurrentDSP(DSP** dsp);
    ZEVO_RESULT setFrequency(float frequency);
    ZEVO_RESULT getFrequency(float* frequency);
    ZEVO_RESULT setPriority(int priority);
    ZEVO_RESULT getPriority(int* priority);
    /// `postype`: 1 milliseconds, 2 PCM frames, 4 PCM bytes, 8 raw bytes.
    ZEVO_RESULT setPosition(unsigned int position, unsigned int postype);
    ZEVO_RESULT getPosition(unsigned int* position, unsigned int postype);
    ZEVO_RESULT setChannelGroup(ChannelGroup* channelGroup);
    ZEVO_RESULT getChannelGroup(ChannelGroup** channelGroup);
    ZEVO_RESULT setLoopCount(int loopCount);
    ZEVO_RESULT getLoopCount(int* loopCount);
    ZEVO_RESULT isVirtual(bool* isVirtual);
    ZEVO_RESULT getIndex(int* index);

private:
    Channel();
    Channel(const Channel&);
};

/// A sound: a sample, a stream or a container of sub-sounds.
class Sound
{
public:
    /// Stops the channels that play it, then frees it; the handle is invalid afterwards (refused without the
    /// freed sound being read, and never reaching a sound made later). A sound the event runtime made (a
    /// bank's sample), or a sub-sound of one, is refused.
    ZEVO_RESULT release();
    ZEVO_RESULT getName(char* name, int nameLength);
    /// `lengthtype`: 1 milliseconds, 2 PCM frames, 4 PCM bytes, 8 raw bytes.
    ZEVO_RESULT getLength(unsigned int* length, unsigned int lengthtype);
    ZEVO_RESULT getFormat(int* type, int* format, int* channels, int* bits);
    ZEVO_RESULT getNumSubSounds(int* numSubSounds);
    ZEVO_RESULT getSubSound(int index, Sound** subSound);
    /// The open state (ZEVO_OPENSTATE of zevo_sound_types.h), the file's buffered percentage and whether its reader
    /// waits (starving) or a fill runs (disk busy). The result is the outcome of the last non-blocking open.
    ZEVO_RESULT getOpenState(int* openState, unsigned int* percentBuffered = nullptr, bool* starving = nullptr,
                             bool* diskBusy = nullptr);
    ZEVO_RESULT getDefaults(float* frequency, int* priority);
    /// The frequency from 1 Hz to 1e6 Hz (NaN or infinite: ZEVO_ERR_INVALID_FLOAT, else outside:
    /// ZEVO_ERR_INVALID_PARAM), stored rounded; the priority clamped to 0..256.
    ZEVO_RESULT setDefaults(float frequency, int priority);
    /// Loop start and inclusive end in the given units (1 milliseconds, 2 PCM frames, 4 PCM bytes).
    ZEVO_RESULT getLoopPoints(unsigned int* loopStart, unsigned int loopStartType, unsigned int* loopEnd,
                              unsigned int loopEndType);
    ZEVO_RESULT getMode(unsigned int* mode);
    ZEVO_RESULT setMode(unsigned int mode);
    ZEVO_RESULT getNumSyncPoints(int* numSyncPoints);
    ZEVO_RESULT getSyncPoint(int index, ZEVO_SYNCPOINT** point);
    ZEVO_RESULT getSyncPointInfo(ZEVO_SYNCPOINT* point, char* name, int nameLength, unsigned int* offset,
                                 unsigned int offsetType);
    /// The sample memory as one or two pieces (the second wraps to the start).
    ZEVO_RESULT lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                     unsigned int* len2);
    ZEVO_RESULT unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2);
    /// Reads the data from its read position on (decoded; raw for compressed sounds), in whole frames; gives
    /// ZEVO_ERR_FILE_EOF once the end is reached. Needs a sound opened with ZEVO_OPENONLY or a stream.
    ZEVO_RESULT readData(void* buffer, unsigned int length, unsigned int* read);
    ZEVO_RESULT seekData(unsigned int pcm);
    /// Tags of the sound's file (ZEVO_TAGINFO of zevo_sound_types.h): index -1 gives the next updated tag.
    ZEVO_RESULT getTagCount(int* numTags, int* numTagsUpdated);
    ZEVO_RESULT findTag(const char* name, int index, ZEVO_TAGINFO* tag);

private:
    Sound();
    Sound(const Sound&);
};

/// A group of channels and groups. Its handle carries a slot and a generation in the pointer: once the group is
/// released (or its system), every method refuses the handle with ZEVO_ERR_INVALID_HANDLE. The master group,
/// and a group the event runtime made, refuse a release and a move under another group (30), and the voices in
/// such a group a move (Channel::setChannelGroup); the runtime's units, sounds and engine instance likewise
/// refuse their release, removal, addition elsewhere and disconnection, and a voice's or group's own fader its
/// disconnection (ZEVO_ERR_DSP_RESERVED).
class ChannelGroup : public ChannelControl
{
public:
    ZEVO_RESULT release();
    ZEVO_RESULT getNumGroups(int* numGroups);
    ZEVO_RESULT getNumChannels(int* numChannels);
    ZEVO_RESULT getParentGroup(ChannelGroup** group);
    ZEVO_RESULT addGroup(ChannelGroup* group, bool propagateDSPClock, DSPConnection** connection);
    ZEVO_RESULT getGroup(int index, ChannelGroup** group);
    ZEVO_RESULT getChannel(int index, Channel** channel);
    ZEVO_RESULT getName(char* name, int nameLength);

private:
    ChannelGroup();
    ChannelGroup(const ChannelGroup&);
};

} // namespace Zevo

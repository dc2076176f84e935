// Public classes of the event runtime. A public object pointer carries the object's 32-bit weak handle in
// its value; no memory stands behind it. Every method validates its arguments, resolves the handle, takes the
// runtime's API lock and turns the call into a command that the runtime's update carries out; failures are
// returned and reported to the engine's error callback.
#pragma once

#include "zevo_common.h"
#include "zevo_file_types.h"

/// Runtime flags of Sarnel::System::initialize.
#define ZEVO_SARNEL_INIT_NORMAL 0x0u
#define ZEVO_SARNEL_INIT_LIVE_CONNECTION 0x1u
#define ZEVO_SARNEL_INIT_TOLERATE_MISSING_PLUGINS 0x2u
#define ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE 0x4u
#define ZEVO_SARNEL_INIT_QUEUED_CALLBACKS 0x8u
#define ZEVO_SARNEL_INIT_NO_LOADER_THREADS 0x10u

/// Load flags of the bank loads: return at once instead of waiting for the load.
#define ZEVO_SARNEL_LOAD_BANK_NONBLOCKING 0x1u

/// Command replay flags: a reset keeps the instances and banks the replay made; frames run without waiting.
#define ZEVO_SARNEL_COMMANDREPLAY_NORMAL 0x0u
#define ZEVO_SARNEL_COMMANDREPLAY_KEEP_OBJECTS 0x1u
#define ZEVO_SARNEL_COMMANDREPLAY_NO_FRAME_WAIT 0x2u

/// Modes of Sarnel::System::loadBankMemory.
#define ZEVO_SARNEL_LOAD_MEMORY 0
#define ZEVO_SARNEL_LOAD_MEMORY_POINT 1

struct ZEVO_DSP_DESCRIPTION;

/// The caller's file callbacks of Sarnel::System::loadBankCustom. `size` is sizeof(ZEVO_SARNEL_BANK_INFO);
/// `userdata` reaches the open callback; with `userdatalength` above 0 the runtime keeps its own copy of that
/// many bytes.
///
/// Where they run: the bank itself is read on the runtime's "Zevo Sarnel bank load thread" and its sample
/// data on its "Zevo Sarnel sample load thread" (with ZEVO_SARNEL_INIT_NO_LOADER_THREADS both inside the
/// runtime's update instead: on its update thread, or on the thread calling Sarnel::System::update when the
/// update is synchronous); a streamed sound of the bank reads on the engine's stream thread (inside the
/// engine's update with ZEVO_INIT_STREAM_FROM_UPDATE). The runtime's threads give the callbacks a stack of
/// 512 KB, the stream thread the stack the engine's advanced settings give it (64 KB unless set), and every
/// engine and runtime thread ends its stack in a guard of 1 MB: a frame that overruns the stack faults there
/// at once instead of writing into other memory.
typedef struct ZEVO_SARNEL_BANK_INFO {
    int size;
    void* userdata;
    int userdatalength;
    ZEVO_FILE_OPEN_CALLBACK opencallback;
    ZEVO_FILE_CLOSE_CALLBACK closecallback;
    ZEVO_FILE_READ_CALLBACK readcallback;
    ZEVO_FILE_SEEK_CALLBACK seekcallback;
} ZEVO_SARNEL_BANK_INFO;

/// Stop modes of Sarnel::EventInstance::stop.
#define ZEVO_SARNEL_STOP_ALLOWFADEOUT 0
#define ZEVO_SARNEL_STOP_IMMEDIATE 1

/// Event callback types.
#define ZEVO_SARNEL_EVENT_CALLBACK_CREATED 0x00000001u
#define ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED 0x00000002u
#define ZEVO_SARNEL_EVENT_CALLBACK_STARTING 0x00000004u
#define ZEVO_SARNEL_EVENT_CALLBACK_STARTED 0x00000008u
#define ZEVO_SARNEL_EVENT_CALLBACK_RESTARTED 0x00000010u
#define ZEVO_SARNEL_EVENT_CALLBACK_STOPPED 0x00000020u
#define ZEVO_SARNEL_EVENT_CALLBACK_START_FAILED 0x00000040u
#define ZEVO_SARNEL_EVENT_CALLBACK_CREATE_PROGRAMMER_SOUND 0x00000080u
#define ZEVO_SARNEL_EVENT_CALLBACK_DESTROY_PROGRAMMER_SOUND 0x00000100u
#define ZEVO_SARNEL_EVENT_CALLBACK_PLUGIN_CREATED 0x00000200u
#define ZEVO_SARNEL_EVENT_CALLBACK_PLUGIN_DESTROYED 0x00000400u
#define ZEVO_SARNEL_EVENT_CALLBACK_TIMELINE_MARKER 0x00000800u
#define ZEVO_SARNEL_EVENT_CALLBACK_TIMELINE_BEAT 0x00001000u
#define ZEVO_SARNEL_EVENT_CALLBACK_SOUND_PLAYED 0x00002000u
#define ZEVO_SARNEL_EVENT_CALLBACK_SOUND_STOPPED 0x00004000u
#define ZEVO_SARNEL_EVENT_CALLBACK_ALL 0xFFFFFFFFu

namespace Zevo {
class Sound;
class DSP;
}

/// The parameter record of ZEVO_SARNEL_EVENT_CALLBACK_CREATE_PROGRAMMER_SOUND and
/// ZEVO_SARNEL_EVENT_CALLBACK_DESTROY_PROGRAMMER_SOUND: the programmer instrument's name (empty when it has
/// none), the sound and the sub-sound of it to play. For a creation the callback sets `sound` (null at first)
/// and may set `subsoundIndex` (-1 at first: the sound itself); its destruction hands back the same two.
typedef struct ZEVO_SARNEL_PROGRAMMER_SOUND_RECORD {
    const char* name;
    Zevo::Sound* sound;
    int subsoundIndex;
} ZEVO_SARNEL_PROGRAMMER_SOUND_RECORD;

/// The parameter record of ZEVO_SARNEL_EVENT_CALLBACK_PLUGIN_CREATED and ZEVO_SARNEL_EVENT_CALLBACK_PLUGIN_DESTROYED:
/// the plug-in effect's name and its unit. The unit is the runtime's (the engine refuses a release or a
/// disconnection of it); its handle is refused once its PLUGIN_DESTROYED has come, which comes for every
/// PLUGIN_CREATED, before the instance's DESTROYED.
typedef struct ZEVO_SARNEL_PLUGIN_INSTANCE_RECORD {
    const char* name;
    Zevo::DSP* dsp;
} ZEVO_SARNEL_PLUGIN_INSTANCE_RECORD;

/// The parameter record of ZEVO_SARNEL_EVENT_CALLBACK_TIMELINE_MARKER: the marker's name and its position in
/// milliseconds.
typedef struct ZEVO_SARNEL_TIMELINE_MARKER_RECORD {
    const char* name;
    int position;
} ZEVO_SARNEL_TIMELINE_MARKER_RECORD;

/// The parameter record of ZEVO_SARNEL_EVENT_CALLBACK_TIMELINE_BEAT: bar and beat counted from 1, the position
/// in milliseconds, the tempo in beats per minute and the time signature.
typedef struct ZEVO_SARNEL_TIMELINE_BEAT_RECORD {
    int bar;
    int beat;
    int position;
    float tempo;
    int timesignatureupper;
    int timesignaturelower;
} ZEVO_SARNEL_TIMELINE_BEAT_RECORD;

/// Event instance properties of setProperty.
#define ZEVO_SARNEL_EVENT_PROPERTY_CHANNELPRIORITY 0
#define ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_DELAY 1
#define ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_LOOKAHEAD 2
#define ZEVO_SARNEL_EVENT_PROPERTY_MINIMUM_DISTANCE 3
#define ZEVO_SARNEL_EVENT_PROPERTY_MAXIMUM_DISTANCE 4
#define ZEVO_SARNEL_EVENT_PROPERTY_MAX 5

/// Bank and sample loading states.
#define ZEVO_SARNEL_LOADING_STATE_UNLOADING 0
#define ZEVO_SARNEL_LOADING_STATE_UNLOADED 1
#define ZEVO_SARNEL_LOADING_STATE_LOADING 2
#define ZEVO_SARNEL_LOADING_STATE_LOADED 3
#define ZEVO_SARNEL_LOADING_STATE_ERROR 4

/// Position, velocity, forward and up vector of a listener or an event instance.
typedef struct ZEVO_3D_ATTRIBUTES {
    ZEVO_VECTOR position;
    ZEVO_VECTOR velocity;
    ZEVO_VECTOR forward;
    ZEVO_VECTOR up;
} ZEVO_3D_ATTRIBUTES;

namespace Zevo {

class System;
class ChannelGroup;

namespace Sarnel {

class System;
class EventDescription;
class EventInstance;
class ParameterInstance;
class Bus;
class VCA;
class Bank;
class CommandReplay;

/// An event callback: the type, the instance and the type's parameter record (for the two programmer sound
/// types a ZEVO_SARNEL_PROGRAMMER_SOUND_RECORD, for the two plug-in types a ZEVO_SARNEL_PLUGIN_INSTANCE_RECORD,
/// for a timeline marker a ZEVO_SARNEL_TIMELINE_MARKER_RECORD, for a beat a ZEVO_SARNEL_TIMELINE_BEAT_RECORD,
/// for the sound types the Zevo::Sound played or stopped, for the others none).
///
/// Where it runs: on the runtime's "Zevo Sarnel update thread" (a stack of 512 KB, ending in a guard of 1 MB);
/// with ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE on the thread calling Sarnel::System::update (or a call that
/// updates, as flushCommands), on that thread's own stack. With ZEVO_SARNEL_INIT_QUEUED_CALLBACKS the timeline
/// marker and beat callbacks are delivered later, inside Sarnel::System::update on the thread calling it.
/// The runtime's API lock is held while a callback runs, so calls made from it are carried out at once, but:
/// Sarnel::System::update, flushCommands, flushSampleLoading and release give ZEVO_ERR_INVALID_THREAD there;
/// a bank load that waits (loadBankFile, loadBankMemory, loadBankCustom without ZEVO_SARNEL_LOAD_BANK_NONBLOCKING)
/// cannot wait there: it gives ZEVO_ERR_NOT_READY and hands out no bank, whose load is taken back;
/// Bank::unload, System::unloadAll, EventInstance::start, stop and release, and the calls that can end an
/// instrument (EventInstance::setTimelinePosition and triggerCue, Bus::stopAllEvents, Bank::unloadSampleData,
/// EventDescription::unloadSampleData) are carried out once the
/// runtime has returned from the call that delivered the callback (a release waits for a start or stop of its
/// instance that was issued before it), so the instance stays valid for the rest of the callback.
///
/// Destruction: every instance still alive when Sarnel::System::release is called (created, playing or
/// released), and every instance a bank unload or System::unloadAll takes down, delivers
/// ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED exactly once, after the DESTROY_PROGRAMMER_SOUND of each programmer
/// sound made for it, before the call returns: the instance's user data may be freed there. A bank unload and
/// the release's own unload of everything deliver them as any callback above (on the update thread, or on the
/// thread whose update carries them out). Instances the release finds left after its updates (they failed, or
/// never ran) are destroyed on the thread calling Sarnel::System::release, once the update thread has ended:
/// there the instance's own getters (getUserData among them) still answer, a release of the system gives
/// ZEVO_ERR_INVALID_THREAD, and every other call into the runtime gives ZEVO_ERR_RUNTIME_UNINITIALIZED.
typedef ZEVO_RESULT (*EventCallback)(uint32_t type, EventInstance* event, void* parameters);

/// True while `handle` names a live runtime object.
bool isValidHandle(const void* handle);
/// Reads "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (38 characters, digits of either case).
ZEVO_RESULT parseID(const char* text, ZEVO_GUID* id);

/// Threads: every method of every class here may be called from any game thread at once; each takes the
/// runtime's API lock for its call. With ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE the runtime has no update
/// thread: the commands of every thread are carried out inside Sarnel::System::update (or flushCommands), on
/// the thread calling it, and so are the callbacks; other threads' calls only queue commands or read the
/// state the last update left. A call made while Sarnel::System::release runs on another thread (either mode)
/// either ends before the release tears anything down (the release waits for it) or is refused with
/// ZEVO_ERR_INVALID_HANDLE; from then on every handle of that runtime is refused. Calls from the release's
/// own thread (the callbacks of the instances and banks it ends) are answered as by a runtime no longer
/// initialised.
class System
{
public:
    /// `headerVersion` must share the runtime's major and minor version.
    static ZEVO_RESULT create(System** system, unsigned int headerVersion = ZEVO_VERSION);
    /// A failed initialisation releases the system (its engine with it): from then on its handle is refused
    /// (ZEVO_ERR_INVALID_HANDLE, as after release) and a new one is created for a retry. A second call on a
    /// started system gives ZEVO_ERR_AFTER_INIT and leaves it running.
    ZEVO_RESULT initialize(int maxChannels, unsigned int runtimeFlags, unsigned int engineFlags, void* extraDriverData);
    ZEVO_RESULT release();
    /// Publishes the commands issued since the last update; runs the runtime's update when synchronous.
    ZEVO_RESULT update();
    /// An update that returns once the runtime has carried out every command issued before it.
    ZEVO_RESULT flushCommands();
    ZEVO_RESULT getLowLevelSystem(Zevo::System** system) const;

    ZEVO_RESULT getEvent(const char* path, EventDescription** description) const;
    ZEVO_RESULT getEventByID(const ZEVO_GUID* id, EventDescription** description) const;
    /// Loads a bank file; waits for the load unless `flags` has ZEVO_SARNEL_LOAD_BANK_NONBLOCKING. A non-blocking
    /// load hands out the bank at once: Bank::getLoadingState tells when it has loaded, or why it failed.
    ZEVO_RESULT loadBankFile(const char* filename, unsigned int flags, Bank** bank);
    /// Loads a bank from `length` bytes at `buffer`. ZEVO_SARNEL_LOAD_MEMORY copies them, so the buffer may be
    /// freed when the call returns; ZEVO_SARNEL_LOAD_MEMORY_POINT reads them in place (the buffer must be
    /// 32-byte aligned and stay valid until the bank is unloaded). Waits as loadBankFile does.
    ZEVO_RESULT loadBankMemory(const char* buffer, int length, int mode, unsigned int flags, Bank** bank);
    /// Loads a bank through the caller's file callbacks, all four required. Waits as loadBankFile does.
    ZEVO_RESULT loadBankCustom(const ZEVO_SARNEL_BANK_INFO* info, unsigned int flags, Bank** bank);
    /// A loaded bank by its path ("bank:/…", letters of either case); ZEVO_ERR_OBJECT_NOTFOUND when no loaded
    /// bank has that path.
    ZEVO_RESULT getBank(const char* path, Bank** bank) const;
    /// A bank whose load has been asked for, by its id; ZEVO_ERR_OBJECT_NOTFOUND when none.
    ZEVO_RESULT getBankByID(const ZEVO_GUID* id, Bank** bank) const;
    /// The banks whose loads have been asked for and not unloaded, in the order they were asked for.
    ZEVO_RESULT getBankCount(int* count) const;
    /// Up to `capacity` bank handles into `array`; `count` receives how many were written.
    ZEVO_RESULT getBankList(Bank** array, int capacity, int* count) const;
    /// Destroys every event instance and unloads every bank (carried out by the next update).
    ZEVO_RESULT unloadAll();
    /// Returns once the banks asked for have loaded and every sample-data load asked for has finished.
    ZEVO_RESULT flushSampleLoading();
    /// Makes a DSP plug-in known to the banks loaded after the next update; the description is copied. A
    /// description without a name is refused.
    ZEVO_RESULT registerPlugin(const ZEVO_DSP_DESCRIPTION* description);
    /// Forgets the plug-in of that name (carried out by the next update, which reports a name that no plug-in
    /// has, ZEVO_ERR_PLUGIN_UNAVAILABLE, through the error callback).
    ZEVO_RESULT unregisterPlugin(const char* name);
    /// Reads a command capture to perform it again on this system (flags ZEVO_SARNEL_COMMANDREPLAY_*).
    ZEVO_RESULT loadCommandReplay(const char* filename, unsigned int flags, CommandReplay** replay);

    /// A global bus or VCA by path ("bus:/…", "vca:/…", letters of either case) or by id.
    ZEVO_RESULT getBus(const char* path, Bus** bus) const;
    ZEVO_RESULT getBusByID(const ZEVO_GUID* id, Bus** bus) const;
    ZEVO_RESULT getVCA(const char* path, VCA** vca) const;
    ZEVO_RESULT getVCAByID(const ZEVO_GUID* id, VCA** vca) const;

    ZEVO_RESULT setNumListeners(int count);
    ZEVO_RESULT setListenerAttributes(int listener, const ZEVO_3D_ATTRIBUTES* attributes);
    ZEVO_RESULT getListenerAttributes(int listener, ZEVO_3D_ATTRIBUTES* attributes) const;
    /// The share (0 to 1) of a listener in the listeners' mix of positions.
    ZEVO_RESULT setListenerWeight(int listener, float weight);

private:
    System();
    System(const System&);
};

class EventDescription
{
public:
    /// ZEVO_ERR_NOT_LOADED when the event's master track or a bus it routes through to the master bus is in no
    /// loaded bank (its master bank is not loaded, or is of another build); the log names the missing one. An
    /// instance whose mix goes before the runtime has made it gets START_FAILED (when started) and DESTROYED.
    ZEVO_RESULT createInstance(EventInstance** instance) const;
    /// The 3D distances of the event's panners, from its model.
    ZEVO_RESULT getMinimumDistance(float* distance) const;
    ZEVO_RESULT getMaximumDistance(float* distance) const;
    /// Keeps the event's sample data loaded until the matching unload.
    ZEVO_RESULT loadSampleData();
    ZEVO_RESULT unloadSampleData();
    /// ZEVO_SARNEL_LOADING_STATE_*, as the requests made so far will leave it.
    ZEVO_RESULT getSampleLoadingState(int* state) const;
    /// The instances whose handles are valid, in creation order.
    ZEVO_RESULT getInstanceCount(int* count) const;
    /// Up to `capacity` instance handles into `array`; `count` receives how many were written.
    ZEVO_RESULT getInstanceList(EventInstance** array, int capacity, int* count) const;
    /// Releases every instance of the event at once, whether it plays or not (carried out by the next update).
    ZEVO_RESULT releaseAllInstances();

private:
    EventDescription();
    EventDescription(const EventDescription&);
};

class EventInstance
{
public:
    ZEVO_RESULT start();
    /// ZEVO_SARNEL_STOP_ALLOWFADEOUT or ZEVO_SARNEL_STOP_IMMEDIATE.
    ZEVO_RESULT stop(int mode);
    /// The instance is destroyed once it has stopped; its handle then turns invalid.
    ZEVO_RESULT release();
    ZEVO_RESULT triggerCue();
    ZEVO_RESULT set3DAttributes(const ZEVO_3D_ATTRIBUTES* attributes);
    ZEVO_RESULT getParameter(const char* name, ParameterInstance** parameter);
    ZEVO_RESULT getParameterByIndex(int index, ParameterInstance** parameter);
    ZEVO_RESULT getParameterCount(int* count) const;
    /// The value is clamped to the parameter's range; parameters the runtime drives itself refuse it.
    ZEVO_RESULT setParameterValue(const char* name, float value);
    ZEVO_RESULT setParameterValueByIndex(int index, float value);
    ZEVO_RESULT setPaused(bool paused);
    ZEVO_RESULT getPaused(bool* paused) const;
    /// A linear gain on the instance's output (1 as authored; 0 to 1e6).
    ZEVO_RESULT setVolume(float volume);
    /// A pitch factor (1 as authored, 0 or above).
    ZEVO_RESULT setPitch(float pitch);
    /// One of ZEVO_SARNEL_EVENT_PROPERTY_*; -1 restores the event's own value.
    ZEVO_RESULT setProperty(int index, float value);
    /// The send level (a linear gain, 0 to 1e6) to the engine's reverb `index` (0 to 3).
    ZEVO_RESULT setReverbLevel(int index, float level);
    /// Moves the timeline to `milliseconds` from its start.
    ZEVO_RESULT setTimelinePosition(int milliseconds);
    /// The listeners (bit per listener) that hear the instance; with none of the listeners in use it is silent.
    ZEVO_RESULT setListenerMask(unsigned int mask);
    /// The master track's engine channel group; ZEVO_ERR_NOT_LOADED until the runtime has made the instance.
    /// The group and what it holds (its groups, voices, units and the bank's sounds) are the runtime's: the
    /// engine refuses a release, a move or a disconnection of them (ZEVO_ERR_INVALID_HANDLE).
    ZEVO_RESULT getChannelGroup(Zevo::ChannelGroup** group) const;
    ZEVO_RESULT getDescription(EventDescription** description) const;
    /// The callback and the callback types it receives (mask 0 when the callback is null).
    ZEVO_RESULT setCallback(EventCallback callback, unsigned int mask = ZEVO_SARNEL_EVENT_CALLBACK_ALL);
    ZEVO_RESULT setUserData(void* userData);
    ZEVO_RESULT getUserData(void** userData) const;

private:
    EventInstance();
    EventInstance(const EventInstance&);
};

class ParameterInstance
{
public:
    /// The last value set through this interface (clamped), or the parameter's default.
    ZEVO_RESULT getValue(float* value) const;
    ZEVO_RESULT setValue(float value);

private:
    ParameterInstance();
    ParameterInstance(const ParameterInstance&);
};

/// A global bus of the project mixer. The values set here last while the bus plays nothing.
class Bus
{
public:
    /// A linear gain (0 to 1e6) on the bus's output.
    ZEVO_RESULT setVolume(float volume);
    /// The volume last set through this interface (1 at first).
    ZEVO_RESULT getVolume(float* volume) const;
    /// The same as setVolume.
    ZEVO_RESULT setFaderLevel(float volume);
    ZEVO_RESULT setPaused(bool paused);
    ZEVO_RESULT getPaused(bool* paused) const;
    ZEVO_RESULT setMute(bool mute);
    ZEVO_RESULT getMute(bool* mute) const;
    /// Stops every event instance whose output passes through the bus.
    ZEVO_RESULT stopAllEvents(int mode);
    /// Keeps the bus's channel group while no event plays into it, until unlocked.
    ZEVO_RESULT lockChannelGroup();
    ZEVO_RESULT unlockChannelGroup();
    /// The bus's engine channel group; ZEVO_ERR_NOT_LOADED while the bus does not play. The group and its units
    /// are the runtime's: the engine refuses a release, a move or a disconnection of them.
    ZEVO_RESULT getChannelGroup(Zevo::ChannelGroup** group) const;

private:
    Bus();
    Bus(const Bus&);
};

/// A bank whose load was asked for. Its handle is valid from the load call until its unload is carried out.
class Bank
{
public:
    /// ZEVO_SARNEL_LOADING_STATE_*. A failed load gives ZEVO_SARNEL_LOADING_STATE_ERROR and returns the
    /// load's failure.
    ZEVO_RESULT getLoadingState(int* state) const;
    /// Keeps the sample data of every event of the bank loaded until the matching unload.
    ZEVO_RESULT loadSampleData();
    ZEVO_RESULT unloadSampleData();
    ZEVO_RESULT getSampleLoadingState(int* state) const;
    /// Unloads the bank; its event instances are destroyed, and the handle turns invalid once it is carried
    /// out.
    ZEVO_RESULT unload();
    /// The bank's events, in the bank's order.
    ZEVO_RESULT getEventCount(int* count) const;
    ZEVO_RESULT getEventList(EventDescription** array, int capacity, int* count) const;
    /// The bank's global buses and its VCAs, in the bank's order.
    ZEVO_RESULT getBusCount(int* count) const;
    ZEVO_RESULT getBusList(Bus** array, int capacity, int* count) const;
    ZEVO_RESULT getVCACount(int* count) const;
    ZEVO_RESULT getVCAList(VCA** array, int capacity, int* count) const;

private:
    Bank();
    Bank(const Bank&);
};

/// A loaded command capture performed again at the pace it was recorded, its handles mapped to this run's.
class CommandReplay
{
public:
    ZEVO_RESULT start();
    /// Stops; the next update releases the instances and unloads the banks the replay made.
    ZEVO_RESULT stop();
    ZEVO_RESULT setPaused(bool paused);
    ZEVO_RESULT getPaused(bool* paused) const;
    /// Goes on from the first frame at or after `seconds`.
    ZEVO_RESULT seekToTime(float seconds);
    /// Banks recorded with a path are loaded from this folder instead (null or empty: as recorded).
    ZEVO_RESULT setBankPath(const char* path);
    /// The time the capture covers, in seconds.
    ZEVO_RESULT getLength(float* seconds) const;
    /// The time of the last frame reached, in seconds.
    ZEVO_RESULT getCurrentTime(float* seconds) const;
    ZEVO_RESULT isPlaying(bool* playing) const;
    ZEVO_RESULT release();

private:
    CommandReplay();
    CommandReplay(const CommandReplay&);
};

/// A VCA: its volume scales every bus and VCA it controls.
class VCA
{
public:
    /// A linear gain (0 to 1e6) on everything the VCA controls.
    ZEVO_RESULT setVolume(float volume);
    ZEVO_RESULT getVolume(float* volume) const;
    /// The same as setVolume.
    ZEVO_RESULT setFaderLevel(float volume);

private:
    VCA();
    VCA(const VCA&);
};

} // namespace Sarnel
} // namespace Zevo

// The engine instance behind the public System handle.
#pragma once

#include "zevo_common.h"
#include "zevo_dsp_description.h"
#include "zevo_dsp_graph.h"
#include "zevo_dsp_returnregistry.h"
#include "zevo_linkedlist.h"
#include "zevo_memory.h"
#include "zevo_reverbi.h"
#include "zevo_thread.h"

struct ZEVO_OS_CRITICALSECTION;
struct ZEVO_CREATESOUNDEXINFO;
struct ZEVO_CODEC_WAVEFORMAT;
struct ZEVO_CODEC_DESCRIPTION;
struct ZEVO_OUTPUT_OBJECT3DINFO;

namespace Zevo {

class AutoUpdateLock;
class InstanceCall;
struct Vqz5HeaderCache;
class DSPConnectionI;
class DSPI;
template <typename T> class ExpandingPool;
struct DSPBuffer;
struct DSPQueueCommand;
struct DSPQueueChunk;
class ChannelGroupI;
class ChannelI;
class ChannelStream;
class DownMix;
class FFT;
class GeometryMgr;
class GeometryObject;
class Output;
class OutputEmulated;
class OutputSoftware;
class Pan;
class PluginFactory;
class Profile;
class ProfileDsp;
class SoundI;
class SoundGroupI;
class Codec;
class DSPCodecPool;
class ChannelPool;
class File;

/// Numbered engine locks.
enum
{
    ZEVO_CRIT_MIXER = 0,
    ZEVO_CRIT_DSP = 1,
    ZEVO_CRIT_MIXER_GRAPH = 2,
    ZEVO_CRIT_DSP_CONNECTION = 3,
    ZEVO_CRIT_DSPCODEC_POOL = 4,
    ZEVO_CRIT_FADER = 5,
    ZEVO_CRIT_METERING = 6,
    ZEVO_CRIT_STREAM_STATE = 7,
    ZEVO_CRIT_STREAM_READ = 8,
    ZEVO_CRIT_SOUND_LIST = 9,
    ZEVO_CRIT_SOUND = 10,
    ZEVO_CRIT_MAIN_UPDATE = 11,
    ZEVO_CRIT_SPARE = 12,
    ZEVO_CRIT_USER_CALLBACK = 13,
    ZEVO_CRIT_RECORD = 14,
    ZEVO_CRIT_OBJECT3D = 15,
    ZEVO_CRIT_SAMPLEBANK_CODEC = 16,
    ZEVO_CRIT_FFT = 17,
    ZEVO_CRIT_PENDING_RELEASE = 18,
    /// Held for a whole pass of the stream service, which the update may run beside the stream thread.
    ZEVO_CRIT_STREAM_SERVICE = 19,
    ZEVO_CRIT_MAX = 20
};

/// Slots of the instance's thread-id table (1 mixer, 2 stream, ... up to 6; 0 unused).
#define ZEVO_SYSTEM_THREAD_SLOTS 7

#define INTERNALCALLBACK_USER_ENTER 0x100002u
#define INTERNALCALLBACK_USER_LEAVE 0x100004u

/// Highest channel count of System::init (a channel handle keeps the index in 12 bits).
#define ZEVO_MAX_CHANNELS 4095

typedef ZEVO_RESULT (*SystemInternalCallback)(SystemI* system, unsigned int type, void* a, void* b,
                                               void* userData);

struct Listener
{
    ZEVO_VECTOR mPosition;
    ZEVO_VECTOR mLastPosition;
    ZEVO_VECTOR mVelocity;
    ZEVO_VECTOR mLastVelocity;
    ZEVO_VECTOR mUp;
    ZEVO_VECTOR mLastUp;
    ZEVO_VECTOR mForward;
    ZEVO_VECTOR mLastForward;
    ZEVO_VECTOR mRight;
    uint8_t mMoved;
    uint8_t mRotated;
};

struct Speaker
{
    int mSpeaker;
    float mX;
    float mZero;
    float mY;
    ZEVO_VECTOR mDirection;
    float mPseudoAngle;
    float mAngle;
    bool mActive;
    bool mGap;
    float mGapWinding;
};

/// Pseudo-angle of a direction (x to the right, z ahead): 0 up to 8 clockwise, ahead is 1.
float speakerPseudoAngle(float x, float z);

int getChannelsFromSpeakerMode(int mode);
int getSpeakerModeFromChannels(int channels);

class SystemI
{
public:
    SystemI();
    ~SystemI();
    SystemI(const SystemI&) = delete;
    SystemI& operator=(const SystemI&) = delete;

    // Changes made through the public channel and group methods by callers other than the runtime's own
    // update, which marks its thread while it runs: the runtime keeps what it derived from these objects
    // until the count moves.
    uint64_t outsideControlChanges() const { return __atomic_load_n(&mOutsideControlChanges, __ATOMIC_ACQUIRE); }
    void noteOutsideControlChange() { __atomic_add_fetch(&mOutsideControlChanges, 1, __ATOMIC_ACQ_REL); }
    /// While set on a thread, its public channel and group calls are the runtime's own and are not counted.
    static void setRuntimeCallsOnThisThread(bool runtime);
    static bool runtimeCallsOnThisThread();

    // Lifecycle.
    ZEVO_RESULT init(int maxChannels, unsigned int flags, void* extraDriverData);
    ZEVO_RESULT close(bool cleanupOnly);
    // Waits until no sound of this instance is still being opened in the background.
    void waitForOpens();
    /// Closes, destroys output and plug-in factory, clears the slot and frees the instance.
    ZEVO_RESULT release();
    ZEVO_RESULT initPlugins();
    // Profiler server (zevo_systemi_profile.cpp): created by init with ZEVO_INIT_PROFILE_ENABLE, pumped by
    // update, released by close.
    ZEVO_RESULT initProfiler();
    void updateProfiler();
    void releaseProfiler();
    Profile* getProfile() const { return mProfile; }
    ZEVO_RESULT fireInternalCallback(unsigned int type, void* a, void* b);

    /// The System check: `handle` must be one of the registered instances.
    static ZEVO_RESULT validate(const void* handle, SystemI** system, AutoUpdateLock* lock);
    /// Validates a public call that takes no API lock and counts it in `call`: ZEVO_ERR_INVALID_HANDLE while
    /// the instance is being released by another thread.
    static ZEVO_RESULT validateCall(const void* handle, SystemI** system, InstanceCall* call);
    static ZEVO_RESULT getInstance(int slot, SystemI** system);

    // Locks and thread rules.
    ZEVO_RESULT enterCrit(int number);
    /// Enters lock `number` when no other thread holds it; false (and nothing held) when one does.
    bool tryEnterCrit(int number);
    void countEntry(int number);
    ZEVO_RESULT leaveCrit(int number);
    ZEVO_RESULT enterMainUpdateLock();
    ZEVO_RESULT leaveMainUpdateLock();
    bool isInMixerThread();
    ZEVO_RESULT lockDSPGraph();
    ZEVO_RESULT unlockDSPGraph();
    ZEVO_RESULT enterUserCallback(bool noBlocking);
    ZEVO_RESULT leaveUserCallback();

    // Speaker modes and positions.
    ZEVO_RESULT initChannelLayouts();
    ZEVO_RESULT addChannelLayout(const void* description, int* index);
    void releaseChannelLayouts();
    ZEVO_RESULT getChannelLayout(int mode, Pan** layout);
    ZEVO_RESULT setSpeakerModeInternal(int mode, int rawChannels);
    ZEVO_RESULT setSpeakerPosition(int speaker, float x, float y, bool active);
    ZEVO_RESULT getSpeakerPosition(int speaker, float* x, float* y, bool* active);
    ZEVO_RESULT getSpeakerModeChannels(int mode, int* channels);
    ZEVO_RESULT getDefaultMixMatrix(int sourceMode, int targetMode, float* matrix, int matrixHop);
    ZEVO_RESULT updateSpeakerRing();
    Speaker* getSpeakerRing(int index) const { return index >= 0 && index < 8 ? mSpeakerRing[index] : nullptr; }

    // Output and drivers.
    ZEVO_RESULT setOutput(int type);
    ZEVO_RESULT setOutputByPlugin(unsigned int handle);
    ZEVO_RESULT getOutput(int* type);
    ZEVO_RESULT getOutputByPlugin(unsigned int* handle);
    ZEVO_RESULT setOutputInternal(int type, int handle);
    ZEVO_RESULT getNumDrivers(int* count);
    ZEVO_RESULT getDriverInfo(int id, char* name, int nameLength, ZEVO_GUID* guid, int* rate,
                              ZEVO_SPEAKERMODE* speakerMode, int* speakerModeChannels);
    ZEVO_RESULT getDriver(int* driver);
    ZEVO_RESULT setDriver(int driver);
    ZEVO_RESULT setDriverInternal(int driver);
    ZEVO_RESULT startDriver(int driver);
    ZEVO_RESULT stopDriver();
    /// Device-list changes and output restart requests; `fromUpdate` false only polls the device count.
    ZEVO_RESULT checkDriverList(bool fromUpdate);
    /// Re-enumerates the output's record drivers when their count changed (at most once a second).
    ZEVO_RESULT updateRecordCache();
    ZEVO_RESULT recordStop(int id);
    /// Starts recording driver `id` into a sample sound (its format, rate and channels proposed to the device).
    ZEVO_RESULT recordStart(int id, SoundI* sound, bool loop);
    /// The record pump of every running recording (mix step, section 14).
    ZEVO_RESULT updateRecord();
    /// Stops running recordings and frees the record-driver cache (close).
    void releaseRecordCache();

    /// Per-frame update; `fromApi` false (close, driver stop) skips device polling.
    ZEVO_RESULT update(bool fromApi);
    ZEVO_RESULT updateChannels(unsigned int deltaMs);
    /// True when `mOutput` mixes only in the update, one block per call (a non-real-time output).
    bool outputMixesOnlyInUpdate() const;
    /// Whole milliseconds `mOutput` mixed since the last call (0 at the first call and after an output change).
    unsigned int mixedMsSinceLastUpdate();
    /// The stream service: refills the playing streams and marks released streams detached (zevo_systemi_stream.cpp).
    ZEVO_RESULT updateStreams();
    /// Takes channel `index`, or with -1 the first free one, stealing the least important when none is free.
    ZEVO_RESULT allocateChannel(int index, SoundI* sound, ChannelI** channel);
    ZEVO_RESULT playSound(SoundI* sound, ChannelGroupI* group, bool paused, ChannelI** channel);
    /// Takes a channel for a unit played as a voice, as allocateChannel does for a sound.
    ZEVO_RESULT allocateDSPChannel(int index, DSPI* unit, ChannelI** channel);
    /// Plays `unit` as the source of a voice; a channel already playing it stops first.
    ZEVO_RESULT playDSP(DSPI* unit, ChannelGroupI* group, bool paused, ChannelI** channel);
    /// Stops every channel that plays `sound`, which is being released: it also leaves its sound group.
    ZEVO_RESULT stopSound(SoundI* sound);
    /// After stopping the voices of a sound being freed: returns once no block of a mixer thread reads them,
    /// neither the block in progress (their units play on until it ends) nor a later one.
    ZEVO_RESULT letMixerGoOfStoppedVoices();
    /// A new sound group (name copied when given), idle until a sound joins it.
    ZEVO_RESULT createSoundGroup(const char* name, SoundGroupI** group);
    /// Fades the channels that muting sound groups silence or let play again (update).
    ZEVO_RESULT updateSoundGroups(unsigned int deltaMs);
    /// Frees every sound group, the master group too (close).
    ZEVO_RESULT releaseSoundGroups();

    // Sound creation: file choice, codec scan, samples and streams (zevo_sound_create.cpp, zevo_codec_scan.cpp).
    ZEVO_RESULT createSound(const char* nameOrData, unsigned int mode, ZEVO_CREATESOUNDEXINFO* exinfo, SoundI** sound);
    /// Hands out the sound object at once (opening) and queues its open to a non-blocking open thread.
    ZEVO_RESULT createSoundNonBlocking(const char* nameOrData, unsigned int mode, ZEVO_CREATESOUNDEXINFO* exinfo,
                                       SoundI** sound);
    ZEVO_RESULT createStream(const char* nameOrData, unsigned int mode, ZEVO_CREATESOUNDEXINFO* exinfo,
                             SoundI** sound);
    static ZEVO_RESULT createSoundInternal(SystemI* system, const char* nameOrData, unsigned int mode,
                                           unsigned int streamBufferSize, unsigned int streamBufferSizeType,
                                           ZEVO_CREATESOUNDEXINFO* exinfo, bool registerSound, SoundI** sound);
    static ZEVO_RESULT createCodec(SystemI* system, int index, unsigned int mode, unsigned int streamBufferSize,
                                   File* file, ZEVO_CREATESOUNDEXINFO* exinfo, Codec** codec, int* channels,
                                   int* frequency);
    /// `clearData` false: the caller overwrites the sample data at once, so only its guard areas are zeroed.
    static ZEVO_RESULT createSample(SystemI* system, unsigned int mode, ZEVO_CODEC_WAVEFORMAT* waveformat,
                                    SoundI** sound, bool clearData = true);
    static ZEVO_RESULT createDiskFile(SystemI* system, const char* name, ZEVO_CREATESOUNDEXINFO* exinfo, File** file,
                                      bool* isNetwork);
    static ZEVO_RESULT createMemoryFile(SystemI* system, File** file);
    static ZEVO_RESULT guessSoundType(SystemI* system, const char* name, int* type);

    // Occlusion geometry (zevo_systemi_geometry.cpp).
    /// A geometry object with room for `maxPolygons` polygons; the first one sets the geometry up.
    ZEVO_RESULT createGeometry(int maxPolygons, GeometryObject** object);
    void releaseGeometry();

    // Reverb slots and 3D reverb zones (zevo_reverbi.cpp).
    /// Null properties remove the slot's unit; `force` applies without storing (the 3D blend).
    ZEVO_RESULT setReverbPropertiesInternal(int slot, const ZEVO_REVERB_PROPERTIES* properties, bool force);
    /// Every playing voice and every group refreshes its send to the slot.
    ZEVO_RESULT updateReverbConnections(int slot);
    ZEVO_RESULT createReverb3D(Reverb3D** reverb);
    /// Blends the active 3D reverb zones (and the slot's own properties) into slot reverb3DSlot.
    ZEVO_RESULT blendReverb3D();
    void releaseReverbs();

    // Settings and queries.
    ZEVO_RESULT setAdvancedSettings(ZEVO_ADVANCEDSETTINGS* settings);
    ZEVO_RESULT getAdvancedSettings(ZEVO_ADVANCEDSETTINGS* settings);
    ZEVO_RESULT setSoftwareFormat(int sampleRate, int speakerMode, int numRawSpeakers);
    ZEVO_RESULT getDSPBufferSize(unsigned int* bufferLength, int* numBuffers);
    ZEVO_RESULT setFileSystem(void* userOpen, void* userClose, void* userRead, void* userSeek, void* userAsyncRead,
                              void* userAsyncCancel, int blockAlign);
    ZEVO_RESULT get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale);
    ZEVO_RESULT set3DNumListeners(int count);
    ZEVO_RESULT get3DNumListeners(int* count);
    ZEVO_RESULT set3DListenerAttributes(int listener, const ZEVO_VECTOR* position, const ZEVO_VECTOR* velocity,
                                        const ZEVO_VECTOR* forward, const ZEVO_VECTOR* up);
    ZEVO_RESULT get3DListenerAttributes(int listener, ZEVO_VECTOR* position, ZEVO_VECTOR* velocity,
                                        ZEVO_VECTOR* forward, ZEVO_VECTOR* up);
    ZEVO_RESULT getCPUUsage(float* dsp, float* stream, float* geometry, float* update, float* total);
    ZEVO_RESULT getFileUsage(long long* sampleBytesRead, long long* streamBytesRead, long long* otherBytesRead);
    ZEVO_RESULT getVersion(unsigned int* version);
    ZEVO_RESULT getMasterChannelGroup(ChannelGroupI** group);
    ZEVO_RESULT getNumPlugins(int type, int* count);
    ZEVO_RESULT getPluginHandle(int type, int index, unsigned int* handle);
    ZEVO_RESULT getPluginInfo(unsigned int handle, int* type, char* name, int nameLength, unsigned int* version);
    ZEVO_RESULT getNestedPlugin(unsigned int handle, int index, unsigned int* nested);
    ZEVO_RESULT getNumNestedPlugins(unsigned int handle, int* count);
    ZEVO_RESULT loadPlugin(const char* fileName, unsigned int* handle, unsigned int priority);
    ZEVO_RESULT unloadPlugin(unsigned int handle);
    ZEVO_RESULT registerDSP(const ZEVO_DSP_DESCRIPTION* description, unsigned int* handle);
    ZEVO_RESULT getDSPInfoByPlugin(unsigned int handle, const ZEVO_DSP_DESCRIPTION** description);

    // DSP graph (zevo_dsp_*.cpp): command queue, unit creation, connections, pending releases, pools.
    ZEVO_RESULT lockDSPQueueCmd(DSPQueueCommand** packet, int size, bool lock);
    ZEVO_RESULT unlockDSPQueueCmd(DSPQueueCommand* packet, bool unlock);
    /// Holds the queue lock across several packets of this thread: inside, their reservations skip the lock
    /// (which they would only re-enter). False, and nothing to end, when no batch was opened here.
    bool beginDSPQueueBatch();
    void endDSPQueueBatch();
    ZEVO_RESULT flushDSPQueue(bool takeConnectionLock);
    ZEVO_RESULT createDSP(const ZEVO_DSP_DESCRIPTION* description, DSPI** dsp);
    ZEVO_RESULT createDSPByPlugin(unsigned int handle, DSPI** dsp);
    ZEVO_RESULT createDSPByType(int type, DSPI** dsp);
    /// Creates the DSP codec pool of `poolType` (0..7) on first registration; an existing pool is kept.
    ZEVO_RESULT DSPCodecPoolRegister(int poolType, const ZEVO_CODEC_DESCRIPTION* description, int count,
                                     int channels);
    /// 31 for a type above 7 (or a null out), ZEVO_ERR_DSP_NOTFOUND for a type without a pool.
    ZEVO_RESULT getDSPCodecPool(int poolType, DSPCodecPool** pool);
    ZEVO_RESULT createDSPInternal(const DSPClassDescription* classDescription, const ZEVO_DSP_DESCRIPTION* description,
                                  DSPI** dsp, bool clear);
    ZEVO_RESULT allocConnection(DSPConnectionI** connection, bool lock);
    ZEVO_RESULT freeConnection(DSPConnectionI* connection);
    // Audio objects of the 3D object panner: allocated on API threads, freed and updated by the mixer.
    ZEVO_RESULT allocObject3D(ZEVO_OUTPUT_OBJECT3DINFO** info);
    ZEVO_RESULT freeObject3D(ZEVO_OUTPUT_OBJECT3DINFO* info);
    /// Hands the panner's block to the object: `matrix` (8 columns per row, or null to keep the last) and gain.
    ZEVO_RESULT updateObject3D(ZEVO_OUTPUT_OBJECT3DINFO* info, const float* matrix);
    /// Frees every object still held when the graph closes.
    void releaseObjects3D();
    ZEVO_RESULT releasePendingDSPs();
    /// Lists a unit made by a public create call (under the API lock): the instance frees it at its release if
    /// the caller has not asked for that by then.
    void adoptMadeUnit(DSPI* unit);
    /// Frees the listed units, disconnected first; the graph has stopped running.
    ZEVO_RESULT releaseMadeUnits();
    /// Carries out the queued graph edits and frees the units whose release they complete.
    ZEVO_RESULT releaseQueuedDSPs();
    ZEVO_RESULT stopDSPChannels(DSPI* unit);
    ZEVO_RESULT registerMeteringContext(DSPI* unit);
    ZEVO_RESULT unregisterMeteringContext(DSPI* unit);
    /// Publishes the levels the mixer measured for every enabled metering side (update).
    ZEVO_RESULT updateMetering();
    /// The cached FFT object of `size` samples, made on first use; kept until close.
    ZEVO_RESULT getFFT(unsigned int size, FFT** fft);
    void releaseFFTs();
    /// The DSP state's DFT entries: spectrum of a real signal and its inverse through the cached FFT objects.
    static ZEVO_RESULT fftReal(ZEVO_DSP_STATE* state, int size, const float* signal, float* dft, const float* window,
                               int signalHop);
    static ZEVO_RESULT inverseFftReal(ZEVO_DSP_STATE* state, int size, const float* dft, float* signal,
                                      const float* window, int signalHop);
    ZEVO_RESULT initDSPGraph();
    ZEVO_RESULT closeDSPGraph();
    ZEVO_RESULT allocateBufferBlock();
    void freeBufferBlocks();
    ZEVO_RESULT allocateFadePointBlock();
    void freeFadePointBlocks();

    // ---- Data (declaration order follows the design's data model). ----
    bool mInitialized;
    bool mPluginsLoaded;
    unsigned int mFlags;
    int mNumChannels;
    int mNumChannelsPlaying;
    ChannelI* mChannelPool;
    LinkedListNode mChannelUsedHead;
    LinkedListNode mChannelFreeHead;
    LinkedListNode mChannelSortedHead;
    Output* mOutput;
    unsigned int mOutputType;
    unsigned int mOutputHandle;
    int mDriver;
    ZEVO_GUID mDriverGuid;
    OutputEmulated* mEmulatedOutput;
    OutputSoftware* mSoftwareOutput;
    int mSampleRate;
    int mSpeakerModeChannels;
    unsigned int mDSPBlockSize;
    unsigned int mDSPBufferLength;
    int mMixBufferChannels;
    MemPool mDSPCachePool;
    MemPool mDSPLevelsPool;
    DownMix* mDownMix;
    Listener mListener[ZEVO_MAX_LISTENERS];
    int mNumListeners;
    float mDistanceFactor;
    float mRolloffScale;
    float mDopplerScale;
    PluginFactory* mPluginFactory;
    char mPluginPath[256];
    unsigned int mWavCodecHandle;
    unsigned int mMPEGCodecHandle;
    ZEVO_OS_CRITICALSECTION* mCrit[ZEVO_CRIT_MAX];
    uint64_t mCritOwnerThread[ZEVO_CRIT_MAX];
    int mCritEnterCount[ZEVO_CRIT_MAX];
    /// Parsed sample-bank container headers shared by the codecs that open them (container lock).
    Vqz5HeaderCache* mVqz5Headers = nullptr;
    unsigned long long mFileUsage[3];
    ZEVO_ADVANCEDSETTINGS mAdvancedSettings;
    unsigned long long mUserData;
    /// CPU meters: mixing, stream service, geometry occlusion and update (read by getCPUUsage).
    CpuMeter mDSPTimeMeter = {};
    CpuMeter mStreamTimeMeter = {};
    CpuMeter mGeometryTimeMeter = {};
    CpuMeter mUpdateTimeMeter = {};
    unsigned int mLastUpdateTime;
    /// For an output that mixes only in the update: the output and its mix tick at the last update, and the
    /// mixed samples (times 1000) not yet counted as a whole millisecond.
    Output* mMixTimeOutput = nullptr;
    unsigned int mMixTimeTick = 0;
    unsigned long long mMixTimeRemainder = 0;
    int mIndex;
    /// Tells this instance's voice handles from those of the instances its slot held before (never 0 for an
    /// instance made by createSystem): bits 48-63 of each voice handle.
    uint32_t mHandleSerial = 0;
    /// Held by its maker (zevo_held.h): a public release refuses it.
    bool mHeld = false;
    int mNumSoftwareChannels;
    /// A fader whose output connection passes its channels on unchanged mixes straight into its reader (one pass
    /// instead of two, the same sum). Off only to compare against the two passes.
    bool mFaderMixesIntoReader = true;
    /// A fader handed nothing in a block does only what its block changes (no format queries, nothing to mix
    /// or pass on); the re-clock does it for faders without inputs. Off only to compare with the full run.
    bool mEmptyFadersSkipRun = true;
    unsigned int mDriverListPollTime;
    bool mDriverListChanged;
    int mLastDeviceCount = -1; // output devices at this engine's last check; -1 before the first
    // Record-driver cache (zevo_output_manager.cpp).
    struct RecordDriverEntry* mRecordDriverCache = nullptr;
    int mRecordNumDrivers = 0;
    int mRecordNumConnected = 0;
    int mRecordCacheCapacity = 0;
    bool mRecordListChanged = false;
    unsigned int mRecordLastPoll = 0;
    /// Processing buffers and unit list of this instance's VST host units (while any exists).
    void* mVSTHost = nullptr;
    /// Every sound of the instance (global sound lock).
    LinkedListNode mSoundHead;
    unsigned int mUserOutputType;
    unsigned int mUserOutputHandle;
    ZEVO_GUID mUserDriverGuid;
    ChannelGroupI* mMasterChannelGroup;
    LinkedListNode mChannelGroupHead;
    LinkedListNode mChannelGroupUpdateHead;
    /// DSP codec pools by pool type 0 to 7.
    DSPCodecPool* mDSPCodecPool[8] = {};
    /// The software voices init made for the software output (released by close, whatever pool the output holds).
    ChannelPool* mSoftwareChannels = nullptr;
    bool mUseUserFileSystem;
    int mFileBlockAlign;
    uint32_t mRandomState[4];
    void* mUserFileCallbacks[6];
    ZEVO_SYSTEM_CALLBACK mCallback;
    unsigned int mCallbackMask;
    void* mCallbackUserData;
    SystemInternalCallback mInternalCallback;
    void* mInternalCallbackData;
    ZEVO_DSP_STATE_FUNCTIONS mDSPStateFunctions;
    ZEVO_DSP_STATE_PAN_FUNCTIONS mDSPPanFunctions;
    ZEVO_DSP_STATE_DFT_FUNCTIONS mDSPDFTFunctions;
    uint64_t mUserCallbackThreadId;
    bool mUserCallbackNoBlocking;
    unsigned int mStreamBufferSize;
    unsigned int mStreamBufferSizeType;
    int mSpeakerMode;
    Speaker mSpeakers[ZEVO_SPEAKER_MAX];
    Speaker* mSpeakerRing[ZEVO_SPEAKER_MAX];
    int mASIOSpeakerMap[ZEVO_MAX_CHANNEL_WIDTH];
    Pan** mChannelLayouts;
    int mNumChannelLayouts;
    Thread mStreamThread;
    bool mStreamThreadActive;
    /// Stream channels that play (the stream service refills them) and every stream sound; lock 9 guards both.
    LinkedListNode mStreamChannelHead;
    LinkedListNode mStreamSoundHead;
    /// The stream service's next entry while it works outside lock 9; a stream channel that leaves moves it on.
    LinkedListNode* mStreamListNext = nullptr;
    /// The stream channel the service works on outside lock 9 (null between two), and whether a release waits
    /// for it to move on; both are written under lock 9.
    ChannelStream* mStreamListCurrent = nullptr;
    bool mStreamCurrentWaited = false;
    /// Passes of the stream service completed.
    unsigned int mStreamPasses = 0;
    float mReverbProperties[4][12];
    /// The global reverb slots; a slot's unit (which reverb sends feed) exists while it has properties.
    ReverbInstance mReverbGlobal[4];
    /// 3D reverb zones, blended into slot reverb3DSlot around the first listener each update.
    LinkedListNode mReverb3DHead;
    uint64_t mThreadIds[ZEVO_SYSTEM_THREAD_SLOTS];
    // DSP graph state.
    /// Return units by ID (changed on the mixer thread; IDs handed out on API threads).
    ReturnRegistry mReturnRegistry;
    alignas(8) uint8_t mDSPQueueCmd[65536] = {};
    int mDSPQueueCmdOffset = 0;
    uint8_t mDSPQueueCmdBusy = 0;
    /// Room the queue takes on when the buffer above is full while the mixer runs its block: packets go on
    /// in these, in order, instead of the writer waiting for the block to end to run the queue. Chunks from
    /// the first to `mDSPQueueTail` hold packets (none while the tail is null); the others wait to be reused.
    DSPQueueChunk* mDSPQueueChunks = nullptr;
    DSPQueueChunk* mDSPQueueTail = nullptr;
    int mDSPQueueChunkCount = 0;
    /// Runs of the queue that carried packets out (guarded by lock 1); starts at 1, so that a unit's 0 is none.
    unsigned int mDSPQueueRuns = 1;
    LinkedListNode mPendingReleaseHead;
    LinkedListNode mMadeUnitHead;
    DSPJobList mDSPJobList = {};
    ExpandingPool<DSPConnectionI>* mConnectionPool = nullptr;
    /// The audio objects (critical section 15); each record's index is its place here.
    ZEVO_OUTPUT_OBJECT3DINFO** mObject3DHead = nullptr;
    int mObject3DCount = 0;
    int mObject3DCapacity = 0;
    DSPBuffer* mBufferFreeList = nullptr;
    LinkedListNode mBufferBlockHead;
    int mBuffersPerBlock = 8;
    LinkedListNode mFadePointFreeHead;
    LinkedListNode mFadePointBlockHead;
    // Profiler server and the instance's copy of the advanced setting profilerBindAddress.
    Profile* mProfile = nullptr;
    /// Non-blocking opens queued for this instance and not finished yet: close waits for them.
    int mAsyncOpens = 0;
    /// Set as the release begins: the game's reads for the instance's files are given up, so that no open or
    /// close it waits for waits on the game.
    bool mReleasing = false;
    /// The DSP network data source of the profiler (owned by mProfile).
    ProfileDsp* mProfileDsp = nullptr;
    char mProfilerBindAddress[64] = {};
    LinkedListNode mMeteringHead;
    int mNumMeteringEnabled = 0;
    /// FFT objects by size (lock 17).
    LinkedListNode mFFTHead;
    /// Sound groups: the master group "Zevo master", idle groups (new ones start here) and the groups the
    /// update walks (global sound lock).
    SoundGroupI* mMasterSoundGroup = nullptr;
    LinkedListNode mSoundGroupHead;
    LinkedListNode mSoundGroupUsedHead;
    unsigned int mDSPCycleMark = 0;
    /// Queued commands that may join units anew (a chain reordered or cut short): while one waits,
    /// the cycle check runs the queue first (guarded by lock 1).
    int mDSPQueueRewires = 0;
    /// Counts the mixer's runs of the queue (under lock 1) and, once its graph is clocked after one, the run
    /// it was clocked after: equal, the graph's clocks hold still until the queue runs again.
    unsigned int mDSPQueueRunTick = 0;
    unsigned int mDSPClockedTick = 0;
    /// Occlusion geometry: made with the first geometry object, released by close.
    GeometryMgr* mGeometryManager = nullptr;

    /// Updates run so far (the engine tick); a sound played in this or the last tick counts as playing.
    unsigned int mUpdateTick = 0;

    /// Stops every channel that plays `sound` (the sound stays as it is; the update lock is held).
    ZEVO_RESULT stopSoundChannels(SoundI* sound);

private:
    uint64_t mOutsideControlChanges = 0;
    /// The channel and voice steps shared by sounds and units; `sound` (or null) decides the codec test.
    ZEVO_RESULT takeChannel(int index, SoundI* sound, ChannelI** channel);
    ZEVO_RESULT createLocks();
    void releaseLocks();
    ZEVO_RESULT initOutputDriver(void* extraDriverData);
    ZEVO_RESULT applyDownMix();
    void wirePanFunctions();
    void wireDFTFunctions();
};

} // namespace Zevo

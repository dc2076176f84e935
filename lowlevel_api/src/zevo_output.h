// Output back-end base: the description record of output plug-ins and the object the engine drives.
#pragma once

#include "zevo_common.h"
#include "zevo_linkedlist.h"
#include "zevo_thread.h"

#include <stddef.h>

typedef struct ZEVO_OUTPUT_STATE ZEVO_OUTPUT_STATE;

typedef ZEVO_RESULT (*ZEVO_OUTPUT_GETNUMDRIVERS_CALLBACK)(ZEVO_OUTPUT_STATE* state, int* numdrivers);
typedef ZEVO_RESULT (*ZEVO_OUTPUT_GETDRIVERINFO_CALLBACK)(ZEVO_OUTPUT_STATE* state, int id, char* name,
                                                          int namelen, ZEVO_GUID* guid, int* systemrate,
                                                          ZEVO_SPEAKERMODE* speakermode, int* speakermodechannels);
typedef ZEVO_RESULT (*ZEVO_OUTPUT_INIT_CALLBACK)(ZEVO_OUTPUT_STATE* state, int selecteddriver, unsigned int flags,
                                                 int* outputrate, ZEVO_SPEAKERMODE* speakermode,
                                                 int* speakermodechannels, ZEVO_SOUND_FORMAT* outputformat,
                                                 int dspbufferlength, int dspnumbuffers, void* extradriverdata);
typedef ZEVO_RESULT (*ZEVO_OUTPUT_SIMPLE_CALLBACK)(ZEVO_OUTPUT_STATE* state);
typedef ZEVO_RESULT (*ZEVO_OUTPUT_GETHANDLE_CALLBACK)(ZEVO_OUTPUT_STATE* state, void** handle);
typedef ZEVO_RESULT (*ZEVO_OUTPUT_GETPOSITION_CALLBACK)(ZEVO_OUTPUT_STATE* state, unsigned int* pcm);
typedef ZEVO_RESULT (*ZEVO_OUTPUT_LOCK_CALLBACK)(ZEVO_OUTPUT_STATE* state, unsigned int offset, unsigned int length,
                                                 void** ptr1, void** ptr2, unsigned int* len1, unsigned int* len2);
typedef ZEVO_RESULT (*ZEVO_OUTPUT_UNLOCK_CALLBACK)(ZEVO_OUTPUT_STATE* state, void* ptr1, void* ptr2,
                                                   unsigned int len1, unsigned int len2);
typedef struct ZEVO_OUTPUT_OBJECT3DINFO ZEVO_OUTPUT_OBJECT3DINFO;
typedef ZEVO_RESULT (*ZEVO_OUTPUT_OBJECT3DGETINFO_CALLBACK)(ZEVO_OUTPUT_STATE* state, int* maxhardwareobjects);
typedef ZEVO_RESULT (*ZEVO_OUTPUT_OBJECT3DALLOC_CALLBACK)(ZEVO_OUTPUT_STATE* state, void** object3d);
typedef ZEVO_RESULT (*ZEVO_OUTPUT_OBJECT3DFREE_CALLBACK)(ZEVO_OUTPUT_STATE* state, void* object3d);
typedef ZEVO_RESULT (*ZEVO_OUTPUT_OBJECT3DUPDATE_CALLBACK)(ZEVO_OUTPUT_STATE* state, void* object3d,
                                                           const ZEVO_OUTPUT_OBJECT3DINFO* info);
typedef ZEVO_RESULT (*ZEVO_OUTPUT_OPENPORT_CALLBACK)(ZEVO_OUTPUT_STATE* state, int portType,
                                                    unsigned long long portIndex, int* portId, int* portRate,
                                                    int* portChannels, ZEVO_SOUND_FORMAT* portFormat);
typedef ZEVO_RESULT (*ZEVO_OUTPUT_CLOSEPORT_CALLBACK)(ZEVO_OUTPUT_STATE* state, int portId);

namespace Zevo {
struct RecordInfo;
}
typedef ZEVO_RESULT (*ZEVO_OUTPUT_RECORD_GETNUMDRIVERS_CALLBACK)(ZEVO_OUTPUT_STATE* state, int* numdrivers,
                                                                 int* changed);
typedef ZEVO_RESULT (*ZEVO_OUTPUT_RECORD_CALLBACK)(ZEVO_OUTPUT_STATE* state, Zevo::RecordInfo* record);
typedef ZEVO_RESULT (*ZEVO_OUTPUT_RECORD_GETPOSITION_CALLBACK)(ZEVO_OUTPUT_STATE* state, Zevo::RecordInfo* record,
                                                               unsigned int* pcm);
typedef ZEVO_RESULT (*ZEVO_OUTPUT_RECORD_LOCK_CALLBACK)(ZEVO_OUTPUT_STATE* state, Zevo::RecordInfo* record,
                                                        unsigned int offset, unsigned int length, void** ptr1,
                                                        void** ptr2, unsigned int* len1, unsigned int* len2);
typedef ZEVO_RESULT (*ZEVO_OUTPUT_RECORD_UNLOCK_CALLBACK)(ZEVO_OUTPUT_STATE* state, Zevo::RecordInfo* record,
                                                          void* ptr1, void* ptr2, unsigned int len1,
                                                          unsigned int len2);

namespace Zevo {
class DSPConnectionI;
}

/// One candidate for an object-based renderer, filled by a 3D object panner every block.
struct ZEVO_OUTPUT_OBJECT3DINFO
{
    float* buffer;
    unsigned int bufferlength;
    ZEVO_VECTOR position;
    float gain;
    float spread;
    /// 0 is the most important; inactive candidates count as 1.0.
    float priority;
    /// Mixes the object into the speaker bed when the back-end renders no object for it.
    Zevo::DSPConnectionI* connection;
    void* object;
    int index;
    bool active;
};

/// Description of an output back-end (264 bytes; the first 168 are the plain form of libraries).
/// A null callback means the back-end does not support that operation.
typedef struct ZEVO_OUTPUT_DESCRIPTION {
    unsigned int apiversion;
    const char* name;
    unsigned int version;
    /// 1: the base drives the device through getposition, lock and unlock.
    int polling;
    ZEVO_OUTPUT_GETNUMDRIVERS_CALLBACK getnumdrivers;
    ZEVO_OUTPUT_GETDRIVERINFO_CALLBACK getdriverinfo;
    ZEVO_OUTPUT_INIT_CALLBACK init;
    ZEVO_OUTPUT_SIMPLE_CALLBACK start;
    ZEVO_OUTPUT_SIMPLE_CALLBACK stop;
    ZEVO_OUTPUT_SIMPLE_CALLBACK close;
    ZEVO_OUTPUT_SIMPLE_CALLBACK update;
    ZEVO_OUTPUT_GETHANDLE_CALLBACK gethandle;
    ZEVO_OUTPUT_GETPOSITION_CALLBACK getposition;
    ZEVO_OUTPUT_LOCK_CALLBACK lock;
    ZEVO_OUTPUT_UNLOCK_CALLBACK unlock;
    /// Run over and over by the mixer thread; the back-end waits for its device and mixes itself.
    ZEVO_OUTPUT_SIMPLE_CALLBACK mixer;
    ZEVO_OUTPUT_OBJECT3DGETINFO_CALLBACK object3dgetinfo;
    ZEVO_OUTPUT_OBJECT3DALLOC_CALLBACK object3dalloc;
    ZEVO_OUTPUT_OBJECT3DFREE_CALLBACK object3dfree;
    ZEVO_OUTPUT_OBJECT3DUPDATE_CALLBACK object3dupdate;
    ZEVO_OUTPUT_OPENPORT_CALLBACK openport;
    ZEVO_OUTPUT_CLOSEPORT_CALLBACK closeport;
    // Fields set by the engine's own outputs and the plug-in factory.
    union {
        int outputtype;
        int type; // older name of outputtype
    };
    /// Size of the whole back-end object (base plus the back-end's own fields).
    int objectsize;
    void* library;
    unsigned int pluginhandle;
    int reserved;
    ZEVO_OUTPUT_RECORD_GETNUMDRIVERS_CALLBACK record_getnumdrivers;
    ZEVO_OUTPUT_GETDRIVERINFO_CALLBACK record_getdriverinfo;
    ZEVO_OUTPUT_RECORD_CALLBACK record_start;
    ZEVO_OUTPUT_RECORD_CALLBACK record_stop;
    ZEVO_OUTPUT_RECORD_GETPOSITION_CALLBACK record_getposition;
    ZEVO_OUTPUT_RECORD_LOCK_CALLBACK record_lock;
    ZEVO_OUTPUT_RECORD_UNLOCK_CALLBACK record_unlock;
    char reserved2[16];
} ZEVO_OUTPUT_DESCRIPTION;

#define ZEVO_OUTPUT_PLUGIN_VERSION 2
#define ZEVO_OUTPUT_DESCRIPTION_PLAIN_SIZE 168

typedef ZEVO_RESULT (*ZEVO_OUTPUT_READFROMMIXER)(ZEVO_OUTPUT_STATE* state, void* buffer, unsigned int length);
typedef void* (*ZEVO_OUTPUT_ALLOC)(unsigned int size, unsigned int align, const char* file, int line);
typedef void (*ZEVO_OUTPUT_FREE)(void* ptr, const char* file, int line);
typedef void (*ZEVO_OUTPUT_LOG)(unsigned int level, const char* file, int line, const char* function,
                                const char* format, ...);
typedef ZEVO_RESULT (*ZEVO_OUTPUT_COPYPORT)(ZEVO_OUTPUT_STATE* state, unsigned long long portid, void* buffer,
                                                unsigned int length);

/// State handed to every output callback.
struct ZEVO_OUTPUT_STATE {
    void* plugindata;
    ZEVO_OUTPUT_READFROMMIXER readfrommixer;
    ZEVO_OUTPUT_ALLOC alloc;
    ZEVO_OUTPUT_FREE free;
    ZEVO_OUTPUT_LOG log;
    ZEVO_OUTPUT_COPYPORT copyport;
};

#ifdef __cplusplus
static_assert(sizeof(ZEVO_OUTPUT_DESCRIPTION) == 264, "output description is 264 bytes");
static_assert(offsetof(ZEVO_OUTPUT_DESCRIPTION, getnumdrivers) == 24, "layout");
static_assert(offsetof(ZEVO_OUTPUT_DESCRIPTION, type) == 168, "layout");
static_assert(offsetof(ZEVO_OUTPUT_DESCRIPTION, objectsize) == 172, "layout");
static_assert(offsetof(ZEVO_OUTPUT_DESCRIPTION, library) == 176, "layout");
static_assert(offsetof(ZEVO_OUTPUT_DESCRIPTION, pluginhandle) == 184, "layout");
#endif

namespace Zevo {

class ChannelGroupI;
class ChannelPool;
class ChannelReal;
class DSPConnectionI;
class DSPI;
class SoundI;
class SystemI;

/// Samples and PCM bytes per sample of an output format (PCM8 1 to PCMFLOAT 4; 0 for anything else).
int outputBytesPerSample(ZEVO_SOUND_FORMAT format);

/// One running recording (the record pump moves its captured audio into the target sound).
struct RecordInfo
{
    int mRecordId;
    int mRecordReadCursor;
    ZEVO_SOUND_FORMAT mRecordFormat;
    int mRecordRate;
    int mRecordChannels;
    int mRecordBufferLength;
    void* mRecordPlatformSpecific;
    bool mLoop;
    bool mEnded;
    int mRecordWriteCursor;
    float* mRecordTempBuffer;
    SoundI* mRecordSound;
    DSPI* mRecordResamplerDSP;
    void* mRecordChannelConverter;
    float* mRecordTempBuffer2;
};

/// Channel conversion of captured frames (device channels to the record sound's), by the engine's
/// conversion matrix between the two speaker layouts.
struct RecordChannelConverter
{
    static ZEVO_RESULT create(SystemI* system, int inChannels, int outChannels, RecordChannelConverter** converter);
    void convert(const float* in, float* out, unsigned int frames) const;

    int mInChannels;
    int mOutChannels;
    /// One row per output channel, `mInChannels` gains each.
    float mMatrix[ZEVO_MAX_CHANNEL_WIDTH * ZEVO_MAX_CHANNEL_WIDTH];
};

/// An auxiliary port of an output (never opened by the engine itself; see Output::closePort).
struct OutputPort
{
    LinkedListNode mNode;
    DSPI* mDSP;
    int mPortId;
    int mRefCount;
    ZEVO_SOUND_FORMAT mFormat;
    int mChannels;
};

/// The output back-end object: the base every back-end object starts with. Built-in back-ends reach their
/// object from the state pointer, which directly follows the virtual-table pointer.
class Output
{
public:
    Output();
    virtual ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    /// The output whose state this is.
    static Output* fromState(ZEVO_OUTPUT_STATE* state)
    {
        return (Output*)((char*)state - sizeof(void*));
    }

    /// Calls the description's start, then creates the mixer thread when the back-end needs one.
    ZEVO_RESULT start();
    /// Closes the mixer thread, calls the description's stop and frees back-end 3D objects still held.
    ZEVO_RESULT stop();
    /// Calls the description's update; polls the device here when the engine mixes from its update.
    ZEVO_RESULT update();
    /// Calls the description's close when there is one.
    ZEVO_RESULT closeDriver();
    /// Calls close when set, then destroys the object and frees its memory.
    virtual void release();

    /// Mixes `length` samples of every output channel, interleaved, in the output format (readfrommixer).
    ZEVO_RESULT mix(void* buffer, unsigned int length);
    /// Fills every device block between the poll cursor and the play cursor (polling back-ends).
    ZEVO_RESULT pollMix();
    /// One graph block into `buffer` (float, the output's channel count).
    ZEVO_RESULT mixBlock(float* buffer, unsigned int length) noexcept;
    /// Read function of the output resampler (context: the output): mixes `frames` float frames of the
    /// engine's rate into `buffer`.
    static ZEVO_RESULT mixResampleCallback(void* context, void* buffer, unsigned int frames, unsigned int* read);

    /// A free real channel of this output's channel pool.
    ZEVO_RESULT getFreeChannel(ChannelReal** channel, bool acceptReserved);
    ZEVO_RESULT closePort(int portId);
    ZEVO_RESULT readFromPort(unsigned long long portId, void* buffer, unsigned int length);

    /// One pump step of a recording: moves what the device captured since the last step into its sound.
    ZEVO_RESULT recordUpdate(RecordInfo* record);
    /// Moves `available` device samples into the sound, in pieces of at most 2048 of its samples.
    ZEVO_RESULT recordFill(RecordInfo* record, unsigned int available);
    /// Reads `samples` captured frames as float (in the sound's channel count); also the record resampler's
    /// source.
    ZEVO_RESULT recordRead(RecordInfo* record, float* buffer, unsigned int samples);
    /// Stops the back-end's recording and frees the pump's buffers, resampler and converter.
    ZEVO_RESULT recordStop(RecordInfo* record);
    static void releaseRecordBuffers(RecordInfo* record);

    /// Calls the system-mix callback of every registered DSP description with `stage`.
    void notifyPluginsMixStage(int stage) noexcept;

    /// A byte ring that back-ends feeding a device from their own thread may embed.
    struct RingBuffer
    {
        RingBuffer();
        ZEVO_RESULT init(int blockLength, int numBlocks, int bytesPerFrame);
        /// Address of the next block to write; moves the write position one block on without checking room.
        void* getWriteBlock();
        /// Copies `bytes` out of the ring; missing bytes read as zeros.
        ZEVO_RESULT read(void* destination, int bytes);
        void release();
        /// Bytes available to the reader.
        unsigned int getAvailable() const { return mTotalBytesWritten - mTotalBytesRead; }

        char* mBuffer;
        int mBlockLength;
        int mBlockSizeBytes;
        int mTotalLength;
        int mSizeBytes;
        int mBytesPerFrame;
        int mWritePosBytes;
        int mReadPosBytes;
        unsigned int mTotalBytesRead;
        unsigned int mTotalBytesWritten;
    };

    ZEVO_OUTPUT_STATE mState;
    ChannelPool* mChannelPool;
    SystemI* mSystem;
    ZEVO_SOUND_FORMAT mFormat;
    ZEVO_SPEAKERMODE mSpeakerMode;
    union {
        int mNumChannels;
        int mChannels; // older name of mNumChannels
    };
    /// 0 keeps the engine order; 1 swaps channels 4-5 with 6-7 of every 8-channel frame.
    int mChannelOrder;
    unsigned int mChannelMask;
    int mRate;
    int mPollBlock;
    Thread mMixerThread;
    union {
        bool mEnumerated;
        bool mDriverCountValid; // older name of mEnumerated
    };
    union {
        bool mDeviceLost;
        bool mRestartRequested; // older name of mDeviceLost
    };
    int mExtraBlocks;
    unsigned int mMixTick;
    /// The tick of the block that last took the queued graph edits, set under the queue lock as it takes them:
    /// its own tick moves on only once its job list is made, and edits queued meanwhile wait for the next block.
    unsigned int mQueueTick;
    LinkedListNode mPorts;
    RecordInfo* mCurrentRecord;
    ZEVO_OUTPUT_DESCRIPTION mDescription;

    /// Set between start and stop.
    bool mStarted;
    ChannelGroupI* mMusicChannelGroup;
    /// Allocation that holds this object (set by the plug-in factory), freed by release.
    void* mRawMemory;
    /// Float block for formats other than float, made before the mixer thread runs.
    float* mMixScratch;
    unsigned int mMixScratchSamples;

private:
    static ZEVO_RESULT mixCallback(ZEVO_OUTPUT_STATE* state, void* buffer, unsigned int length);
    static void* allocCallback(unsigned int size, unsigned int align, const char* file, int line);
    static void freeCallback(void* ptr, const char* file, int line);
    static ZEVO_RESULT copyPortCallback(ZEVO_OUTPUT_STATE* state, unsigned long long portId, void* buffer,
                                        unsigned int length);
    static void mixerThreadCallback(void* userData);
    void freeObjects3D();
    ZEVO_RESULT mixerThreadStep();
    ZEVO_RESULT prepareMixScratch();
    /// Takes the queued graph edits and makes the job list; `head` is the master head the block plays from.
    ZEVO_RESULT beginMix(unsigned int length, DSPI** head) noexcept;
    DSPI* masterHead() const noexcept;
    ZEVO_RESULT readMasterMix(float* buffer, unsigned int length, DSPI* head) noexcept;
    void endMix() noexcept;
    void mixObjects3D(float* buffer, int channels, unsigned int length) noexcept;
};

/// A pool of voices counted by use (the voices' audio belongs to the output layer).
class VoicePool
{
public:
    explicit VoicePool(SystemI* system = nullptr)
        : mSystem(system), mNumVoices(0), mVoicesInUse(0), mChannelPool(nullptr)
    {
    }
    /// Records the voice count; 67 without an engine instance.
    ZEVO_RESULT init(int count);
    /// Takes a free voice; ZEVO_ERR_CHANNEL_ALLOC when every voice is in use.
    ZEVO_RESULT takeVoice();
    /// Gives a voice back.
    void releaseVoice();
    /// The pool's size.
    ZEVO_RESULT getFirstCount(int* count);
    /// Voices in use.
    ZEVO_RESULT getNumVoices(int* count);
    /// A free voice of the pool's channels: 31 for a null out, 2 when none is free or there is no channel pool.
    ZEVO_RESULT getFreeChannel(ChannelReal** voice, bool acceptReserved);

    SystemI* mSystem;
    int mNumVoices;
    int mVoicesInUse;
    /// The voices themselves, once the output layer has made them.
    ChannelPool* mChannelPool;
};

/// The software-mixing output's real voices.
class OutputSoftware : public VoicePool
{
public:
    explicit OutputSoftware(SystemI* system = nullptr) : VoicePool(system) { }
};

class ChannelEmulated;

/// The owner of the emulated channels: the voices that keep running in time without a real channel while their
/// sound is virtual. It is no device: its description is all zero, so no mixer thread ever drives it.
class OutputEmulated : public Output
{
public:
    OutputEmulated();
    ~OutputEmulated() override;

    /// Allocates and constructs an emulated output for `system` (freed by release).
    static ZEVO_RESULT create(SystemI* system, OutputEmulated** output);

    /// Makes the channel pool and `maxChannels` emulated channels in one array, channel i in pool slot i.
    /// 67 without an engine instance; a limit of 0 makes nothing.
    ZEVO_RESULT init(int maxChannels);
    /// Per-update work of the output itself: none (each voice advances its own emulated channel).
    ZEVO_RESULT update();
    /// Releases the channel pool and the channel array, then the object.
    void release() override;
    /// Emulated channels in use.
    ZEVO_RESULT getNumVoices(int* count);

    /// The emulated channels, null until init.
    ChannelEmulated* mChannels;
    /// The channel limit given to init.
    int mNumVoices;
};

/// Number of audio output devices, polled once a second by the update to notice device-list changes.
typedef int (*OutputDeviceCountFunc)();
/// Replaces the device counter (null restores the platform's).
void setOutputDeviceCountFunc(OutputDeviceCountFunc func);
int getOutputDeviceCount();
/// Compares the number of output devices now with `previousCount` (-1 before the first check, which never
/// reports a change), stores the new count there and writes whether it changed. Each engine passes its own
/// count, so every engine learns of a change. Always ZEVO_OK.
ZEVO_RESULT ZEVO_OS_Output_CheckDeviceCount(int* previousCount, bool* changed);

/// Description getters of the engine's own outputs.
ZEVO_OUTPUT_DESCRIPTION* getNoSoundOutputDescription();
ZEVO_OUTPUT_DESCRIPTION* getNoSoundNRTOutputDescription();
ZEVO_OUTPUT_DESCRIPTION* getWavWriterOutputDescription();
ZEVO_OUTPUT_DESCRIPTION* getWavWriterNRTOutputDescription();

class PluginFactory;
/// Registers the platform's output back-ends, in their fixed order, before the engine's own.
ZEVO_RESULT registerPlatformOutputs(PluginFactory* factory);

} // namespace Zevo

/// The output type the automatic choice stands for on this platform.
ZEVO_RESULT ZEVO_OS_Output_GetDefault(int* outputType);

// Output back-end base: the description record of output plug-ins and the object the engine drives.
#pragma once

#include "zevo_common.h"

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
typedef ZEVO_RESULT (*ZEVO_OUTPUT_OBJECT3DFREE_CALLBACK)(ZEVO_OUTPUT_STATE* state, void* object3d);
typedef ZEVO_RESULT (*ZEVO_OUTPUT_GENERIC_CALLBACK)(ZEVO_OUTPUT_STATE* state, ...);

/// Description of an output back-end (264 bytes; the first 168 are the plain form of libraries).
typedef struct ZEVO_OUTPUT_DESCRIPTION {
    unsigned int apiversion;
    const char* name;
    unsigned int version;
    int polling;
    ZEVO_OUTPUT_GETNUMDRIVERS_CALLBACK getnumdrivers;
    ZEVO_OUTPUT_GETDRIVERINFO_CALLBACK getdriverinfo;
    ZEVO_OUTPUT_INIT_CALLBACK init;
    ZEVO_OUTPUT_SIMPLE_CALLBACK start;
    ZEVO_OUTPUT_SIMPLE_CALLBACK stop;
    ZEVO_OUTPUT_SIMPLE_CALLBACK close;
    ZEVO_OUTPUT_SIMPLE_CALLBACK update;
    ZEVO_OUTPUT_GENERIC_CALLBACK gethandle;
    ZEVO_OUTPUT_GENERIC_CALLBACK getposition;
    ZEVO_OUTPUT_GENERIC_CALLBACK lock;
    ZEVO_OUTPUT_GENERIC_CALLBACK unlock;
    ZEVO_OUTPUT_SIMPLE_CALLBACK mixer;
    ZEVO_OUTPUT_GENERIC_CALLBACK object3dgetinfo;
    ZEVO_OUTPUT_GENERIC_CALLBACK object3dalloc;
    ZEVO_OUTPUT_OBJECT3DFREE_CALLBACK object3dfree;
    ZEVO_OUTPUT_GENERIC_CALLBACK object3dupdate;
    ZEVO_OUTPUT_GENERIC_CALLBACK openport;
    ZEVO_OUTPUT_GENERIC_CALLBACK closeport;
    // Fields set by the engine's own outputs and the plug-in factory.
    int type;
    int objectsize;
    void* library;
    unsigned int pluginhandle;
    int reserved;
    ZEVO_OUTPUT_GENERIC_CALLBACK recordgetnumdrivers;
    ZEVO_OUTPUT_GENERIC_CALLBACK recordgetdriverinfo;
    ZEVO_OUTPUT_GENERIC_CALLBACK recordstart;
    ZEVO_OUTPUT_GENERIC_CALLBACK recordstop;
    ZEVO_OUTPUT_GENERIC_CALLBACK recordgetposition;
    ZEVO_OUTPUT_GENERIC_CALLBACK recordlock;
    ZEVO_OUTPUT_GENERIC_CALLBACK recordunlock;
    char reserved2[16];
} ZEVO_OUTPUT_DESCRIPTION;

#define ZEVO_OUTPUT_PLUGIN_VERSION 2
#define ZEVO_OUTPUT_DESCRIPTION_PLAIN_SIZE 168

typedef ZEVO_RESULT (*ZEVO_OUTPUT_READFROMMIXER)(ZEVO_OUTPUT_STATE* state, void* buffer, unsigned int length);
typedef void* (*ZEVO_OUTPUT_ALLOC)(unsigned int size, unsigned int align, const char* file, int line);
typedef void (*ZEVO_OUTPUT_FREE)(void* ptr, const char* file, int line);
typedef void (*ZEVO_OUTPUT_LOG)(unsigned int level, const char* file, int line, const char* function,
                                const char* format, ...);
typedef ZEVO_RESULT (*ZEVO_OUTPUT_READFROMPORT)(ZEVO_OUTPUT_STATE* state, unsigned long long portid, void* buffer,
                                                unsigned int length);

/// State handed to every output callback.
struct ZEVO_OUTPUT_STATE {
    void* plugindata;
    ZEVO_OUTPUT_READFROMMIXER readfrommixer;
    ZEVO_OUTPUT_ALLOC alloc;
    ZEVO_OUTPUT_FREE free;
    ZEVO_OUTPUT_LOG log;
    ZEVO_OUTPUT_READFROMPORT readfromport;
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

class SystemI;
class ChannelGroupI;

/// The output back-end object. The output layer (mixer thread, software voices, downmix) builds on it.
class Output
{
public:
    Output();
    virtual ~Output();

    /// Calls the description's start callback. The engine's mixer thread belongs to the output layer and is
    /// not started here: this engine core has no DSP graph to mix yet.
    ZEVO_RESULT start();
    /// Calls the description's stop callback.
    ZEVO_RESULT stop();
    /// Calls the description's update callback.
    ZEVO_RESULT update();
    /// Calls the description's close callback when there is one.
    ZEVO_RESULT closeDriver();
    /// Destroys the object and frees its memory.
    virtual void release();

    ZEVO_OUTPUT_DESCRIPTION mDescription;
    ZEVO_OUTPUT_STATE mState;
    SystemI* mSystem;
    ZEVO_SOUND_FORMAT mFormat;
    ZEVO_SPEAKERMODE mSpeakerMode;
    int mChannels;
    unsigned int mChannelMask;
    int mRate;
    bool mDriverCountValid;
    bool mRestartRequested;
    bool mStarted;
    ChannelGroupI* mMusicChannelGroup;
    unsigned int mMixTick;
    int mChannelOrder;
    void* mRawMemory;
};

/// The software-mixing output's voice pool (voices themselves belong to the output layer).
class OutputSoftware
{
public:
    explicit OutputSoftware(SystemI* system = nullptr) : mSystem(system), mNumVoices(0) { }
    /// Records the voice count; 67 without an engine instance.
    ZEVO_RESULT init(int count);
    SystemI* mSystem;
    int mNumVoices;
};

/// The emulated (virtual-voice) output.
class OutputEmulated
{
public:
    explicit OutputEmulated(SystemI* system = nullptr) : mSystem(system), mNumVoices(0) { }
    ZEVO_RESULT init(int count);
    SystemI* mSystem;
    int mNumVoices;
};

/// Description getters of the engine's own outputs.
ZEVO_OUTPUT_DESCRIPTION* getNoSoundOutputDescription();
ZEVO_OUTPUT_DESCRIPTION* getNoSoundNRTOutputDescription();

} // namespace Zevo

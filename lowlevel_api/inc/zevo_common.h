// Public C-level types of the low-level engine: result codes, shared value types, flags.
#pragma once

#include <stddef.h>
#include <stdint.h>

/// Result of every engine and runtime operation; 0 is success.
typedef enum ZEVO_RESULT {
    ZEVO_OK,
    ZEVO_ERR_BADCOMMAND_TYPE,
    ZEVO_ERR_CHANNEL_ALLOC,
    ZEVO_ERR_CHANNEL_REUSED,
    ZEVO_ERR_DMA,
    ZEVO_ERR_DSP_CONNECTION,
    ZEVO_ERR_DSP_DONTPROCESS,
    ZEVO_ERR_DSP_FORMAT,
    ZEVO_ERR_DSP_IN_GRAPH,
    ZEVO_ERR_DSP_NOTFOUND,
    ZEVO_ERR_DSP_RESERVED,
    ZEVO_ERR_DSP_SILENCE,
    ZEVO_ERR_DSP_TYPE,
    ZEVO_ERR_FILE_BAD,
    ZEVO_ERR_FILE_NOSEEK,
    ZEVO_ERR_FILE_EJECTED,
    ZEVO_ERR_FILE_EOF,
    ZEVO_ERR_FILE_CHUNK_END,
    ZEVO_ERR_FILE_NOTFOUND,
    ZEVO_ERR_FORMAT,
    ZEVO_ERR_HEADER_VERSION,
    ZEVO_ERR_HTTP,
    ZEVO_ERR_HTTP_ACCESS,
    ZEVO_ERR_HTTP_PROXY_AUTH,
    ZEVO_ERR_HTTP_SERVER,
    ZEVO_ERR_HTTP_TIMEOUT,
    ZEVO_ERR_INIT_UNSUPPORTED,
    ZEVO_ERR_AFTER_INIT,
    ZEVO_ERR_INTERNAL,
    ZEVO_ERR_INVALID_FLOAT,
    ZEVO_ERR_INVALID_HANDLE,
    ZEVO_ERR_INVALID_PARAM,
    ZEVO_ERR_INVALID_POSITION,
    ZEVO_ERR_INVALID_SPEAKER,
    ZEVO_ERR_INVALID_SYNCPOINT,
    ZEVO_ERR_INVALID_THREAD,
    ZEVO_ERR_INVALID_VECTOR,
    ZEVO_ERR_MAX_AUDIBLE,
    ZEVO_ERR_MEMORY,
    ZEVO_ERR_MEMORY_POINT,
    ZEVO_ERR_NEEDS_3D,
    ZEVO_ERR_NEEDS_HARDWARE,
    ZEVO_ERR_NET_CONNECT,
    ZEVO_ERR_NET_SOCKET,
    ZEVO_ERR_NET_URL,
    ZEVO_ERR_NET_WOULD_BLOCK,
    ZEVO_ERR_NOT_READY,
    ZEVO_ERR_OUTPUT_IN_USE,
    ZEVO_ERR_OUTPUT_BUFFER,
    ZEVO_ERR_OUTPUT_DRIVER_CALL,
    ZEVO_ERR_OUTPUT_FORMAT,
    ZEVO_ERR_OUTPUT_INIT,
    ZEVO_ERR_OUTPUT_NO_DRIVERS,
    ZEVO_ERR_PLUGIN,
    ZEVO_ERR_PLUGIN_UNAVAILABLE,
    ZEVO_ERR_PLUGIN_RESOURCE,
    ZEVO_ERR_PLUGIN_VERSION,
    ZEVO_ERR_RECORD_INIT,
    ZEVO_ERR_REVERB_GROUP_OWNED,
    ZEVO_ERR_REVERB_INSTANCE,
    ZEVO_ERR_SUBSOUNDS,
    ZEVO_ERR_SUBSOUND_HAS_PARENT,
    ZEVO_ERR_SUBSOUND_SHARED,
    ZEVO_ERR_TAG_NOTFOUND,
    ZEVO_ERR_TOO_MANY_CHANNELS,
    ZEVO_ERR_TRUNCATED,
    ZEVO_ERR_UNIMPLEMENTED,
    ZEVO_ERR_NOT_STARTED,
    ZEVO_ERR_UNSUPPORTED,
    ZEVO_ERR_FILE_VERSION,
    ZEVO_ERR_BANK_ALREADY_LOADED,
    ZEVO_ERR_LIVEUPDATE_BUSY,
    ZEVO_ERR_LIVEUPDATE_MISMATCH,
    ZEVO_ERR_LIVEUPDATE_TIMEOUT,
    ZEVO_ERR_OBJECT_NOTFOUND,
    ZEVO_ERR_RUNTIME_UNINITIALIZED,
    ZEVO_ERR_NOT_LOADED,
    ZEVO_ERR_INVALID_STRING,
    ZEVO_ERR_ALREADY_LOCKED,
    ZEVO_ERR_NOT_LOCKED,
    ZEVO_ERR_RECORD_DISCONNECTED,
    ZEVO_ERR_TOO_LONG,
    ZEVO_RESULT_FORCEINT = 65536
} ZEVO_RESULT;

/// Number of defined result codes (0 to 81).
#define ZEVO_RESULT_COUNT 82

/// Three-component vector: x, y, z.
typedef struct ZEVO_VECTOR {
    float x;
    float y;
    float z;
} ZEVO_VECTOR;

/// 16-byte identifier of runtime models, banks and drivers.
typedef struct ZEVO_GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} ZEVO_GUID;

/// Kind of object whose method failed, as reported to the error callback.
typedef enum ZEVO_ERROR_OBJECT_TYPE {
    ZEVO_ERROR_OBJECT_NONE = 0,
    ZEVO_ERROR_OBJECT_SYSTEM = 1,
    ZEVO_ERROR_OBJECT_CHANNEL = 2,
    ZEVO_ERROR_OBJECT_CHANNELGROUP = 3,
    ZEVO_ERROR_OBJECT_CHANNELCONTROL = 4,
    ZEVO_ERROR_OBJECT_SOUND = 5,
    ZEVO_ERROR_OBJECT_DSP = 7,
    ZEVO_ERROR_OBJECT_DSPCONNECTION = 8,
    ZEVO_ERROR_OBJECT_SARNEL_SYSTEM = 11,
    ZEVO_ERROR_OBJECT_EVENTDESCRIPTION = 12,
    ZEVO_ERROR_OBJECT_EVENTINSTANCE = 13,
    ZEVO_ERROR_OBJECT_PARAMETERINSTANCE = 14,
    ZEVO_ERROR_OBJECT_BUS = 15,
    ZEVO_ERROR_OBJECT_VCA = 16,
    ZEVO_ERROR_OBJECT_BANK = 17,
    ZEVO_ERROR_OBJECT_COMMANDREPLAY = 18,
    ZEVO_ERROR_OBJECT_FORCEINT = 65536
} ZEVO_ERROR_OBJECT_TYPE;

/// Record handed to the global error callback; valid only during the callback.
typedef struct ZEVO_ERROR_INFO {
    ZEVO_RESULT result;
    ZEVO_ERROR_OBJECT_TYPE objectType;
    void* object;
    const char* functionName;
    const char* arguments;
} ZEVO_ERROR_INFO;

/// Callback types of the system and global callbacks.
#define ZEVO_CALLBACK_TYPE_DEVICELISTCHANGED 0x00000001u
#define ZEVO_CALLBACK_TYPE_MEMORYALLOCATIONFAILED 0x00000004u
#define ZEVO_CALLBACK_TYPE_THREADCREATED 0x00000008u
#define ZEVO_CALLBACK_TYPE_ERROR 0x00000080u
#define ZEVO_CALLBACK_TYPE_THREADDESTROYED 0x00000200u
#define ZEVO_CALLBACK_TYPE_PREUPDATE 0x00000400u
#define ZEVO_CALLBACK_TYPE_POSTUPDATE 0x00000800u
#define ZEVO_CALLBACK_TYPE_RECORDLISTCHANGED 0x00001000u

struct ZEVO_SYSTEM;
/// System and global callback: (system, type, first data, second data, user data).
typedef ZEVO_RESULT (*ZEVO_SYSTEM_CALLBACK)(ZEVO_SYSTEM* system, uint32_t type, void* commanddata1,
                                            void* commanddata2, void* userdata);

/// Debug level and display bits.
#define ZEVO_DEBUG_ERROR 0x00000001u
#define ZEVO_DEBUG_WARNING 0x00000002u
#define ZEVO_DEBUG_LOG 0x00000004u
#define ZEVO_DEBUG_MEMORY 0x00000100u
#define ZEVO_DEBUG_FILE 0x00000200u
#define ZEVO_DEBUG_CODEC 0x00000400u
#define ZEVO_DEBUG_TRACE 0x00000800u
#define ZEVO_DEBUG_SHOW_TIME 0x00010000u
#define ZEVO_DEBUG_SHOW_SOURCE 0x00020000u
#define ZEVO_DEBUG_SHOW_THREAD 0x00040000u

/// Debug output destinations.
#define ZEVO_DEBUG_MODE_DEBUGGER 0
#define ZEVO_DEBUG_MODE_FILE 1
#define ZEVO_DEBUG_MODE_CALLBACK 2

/// Debug callback: (level bits, file, line, function, indented message).
typedef ZEVO_RESULT (*ZEVO_DEBUG_CALLBACK)(uint32_t flags, const char* file, int line, const char* func,
                                           const char* message);

/// Engine version reported by System::getVersion.
#define ZEVO_VERSION 0x00010906u
#define ZEVO_BUILD_NUMBER 88495

/// Init flags of System::init.
#define ZEVO_INIT_NORMAL 0x00000000u
#define ZEVO_INIT_STREAM_FROM_UPDATE 0x00000001u
#define ZEVO_INIT_MIX_FROM_UPDATE 0x00000002u
#define ZEVO_INIT_3D_RIGHTHANDED 0x00000004u
/// Every software channel gets a low-pass unit: occlusion and the low-pass gain filter instead of attenuating.
#define ZEVO_INIT_CHANNEL_LOWPASS 0x00000100u
/// Every software channel gets a low-pass and a high-pass unit, the two ends of the distance filter.
#define ZEVO_INIT_CHANNEL_DISTANCEFILTER 0x00000200u
#define ZEVO_INIT_PROFILE_ENABLE 0x00010000u
#define ZEVO_INIT_VOL0_BECOMES_VIRTUAL 0x00020000u
#define ZEVO_INIT_PREFER_DOLBY_DOWNMIX 0x00080000u
/// Geometry occlusion takes the strongest single polygon on the way instead of the product of all of them.
#define ZEVO_INIT_GEOMETRY_USECLOSEST 0x00040000u
#define ZEVO_INIT_THREAD_UNSAFE 0x00100000u
#define ZEVO_INIT_PROFILE_METER_ALL 0x00200000u

/// Speaker modes.
typedef enum ZEVO_SPEAKERMODE {
    ZEVO_SPEAKERMODE_DEFAULT,
    ZEVO_SPEAKERMODE_RAW,
    ZEVO_SPEAKERMODE_MONO,
    ZEVO_SPEAKERMODE_STEREO,
    ZEVO_SPEAKERMODE_QUAD,
    ZEVO_SPEAKERMODE_SURROUND,
    ZEVO_SPEAKERMODE_5POINT1,
    ZEVO_SPEAKERMODE_7POINT1,
    ZEVO_SPEAKERMODE_MAX,
    ZEVO_SPEAKERMODE_FORCEINT = 65536
} ZEVO_SPEAKERMODE;

/// Speakers of the position operations.
typedef enum ZEVO_SPEAKER {
    ZEVO_SPEAKER_FRONT_LEFT,
    ZEVO_SPEAKER_FRONT_RIGHT,
    ZEVO_SPEAKER_FRONT_CENTER,
    ZEVO_SPEAKER_LOW_FREQUENCY,
    ZEVO_SPEAKER_SURROUND_LEFT,
    ZEVO_SPEAKER_SURROUND_RIGHT,
    ZEVO_SPEAKER_BACK_LEFT,
    ZEVO_SPEAKER_BACK_RIGHT,
    ZEVO_SPEAKER_MAX,
    ZEVO_SPEAKER_FORCEINT = 65536
} ZEVO_SPEAKER;

#define ZEVO_MAX_CHANNEL_WIDTH 32
#define ZEVO_MAX_LISTENERS 8
#define ZEVO_MAX_SYSTEMS 8

/// Sample formats.
typedef enum ZEVO_SOUND_FORMAT {
    ZEVO_SOUND_FORMAT_NONE,
    ZEVO_SOUND_FORMAT_PCM8,
    ZEVO_SOUND_FORMAT_PCM16,
    ZEVO_SOUND_FORMAT_PCM24,
    ZEVO_SOUND_FORMAT_PCM32,
    ZEVO_SOUND_FORMAT_PCMFLOAT,
    ZEVO_SOUND_FORMAT_FORCEINT = 65536
} ZEVO_SOUND_FORMAT;

/// Output types; 0 asks for the platform default.
typedef enum ZEVO_OUTPUTTYPE {
    ZEVO_OUTPUTTYPE_AUTODETECT = 0,
    ZEVO_OUTPUTTYPE_UNKNOWN = 1,
    ZEVO_OUTPUTTYPE_NOSOUND = 2,
    ZEVO_OUTPUTTYPE_WAVWRITER = 3,
    ZEVO_OUTPUTTYPE_NOSOUND_NRT = 4,
    ZEVO_OUTPUTTYPE_WAVWRITER_NRT = 5,
    ZEVO_OUTPUTTYPE_DSOUND = 6,
    ZEVO_OUTPUTTYPE_WINMM = 7,
    ZEVO_OUTPUTTYPE_WASAPI = 8,
    ZEVO_OUTPUTTYPE_ASIO = 9,
    ZEVO_OUTPUTTYPE_ATMOS = 20,
    ZEVO_OUTPUTTYPE_FORCEINT = 65536
} ZEVO_OUTPUTTYPE;

/// Plug-in kinds of the plug-in queries; 3 ends a library's description list.
typedef enum ZEVO_PLUGINTYPE {
    ZEVO_PLUGINTYPE_OUTPUT,
    ZEVO_PLUGINTYPE_CODEC,
    ZEVO_PLUGINTYPE_DSP,
    ZEVO_PLUGINTYPE_MAX,
    ZEVO_PLUGINTYPE_FORCEINT = 65536
} ZEVO_PLUGINTYPE;

/// Properties of a reverb: the twelve parameters of the reverb unit in their order.
typedef struct ZEVO_REVERB_PROPERTIES {
    float DecayTime;         // ms, 100 to 20000
    float EarlyDelay;        // ms, 0 to 300
    float LateDelay;         // ms, 0 to 100
    float HFReference;       // Hz, 20 to 20000
    float HFDecayRatio;      // percent, 10 to 100
    float Diffusion;         // percent, 0 to 100
    float Density;           // percent, 0 to 100
    float LowShelfFrequency; // Hz, 20 to 1000
    float LowShelfGain;      // dB, -36 to 12
    float HighCut;           // Hz, 20 to 20000
    float EarlyLateMix;      // percent, 0 to 100
    float WetLevel;          // dB, -80 to 20
} ZEVO_REVERB_PROPERTIES;

/// Advanced settings; the caller sets cbSize to the size it knows (112, 116, 120 or 128 to set).
typedef struct ZEVO_ADVANCEDSETTINGS {
    int cbSize;
    int mpegCodecPoolSize;
    int adpcmCodecPoolSize;
    int reservedCodecPoolSizeA;
    int vorbisCodecPoolSize;
    int reservedCodecPoolSizeB;
    int zadpcmCodecPoolSize;
    int pcmCodecPoolSize;
    int asioChannelCount;
    char** asioChannelNames;
    int* asioSpeakerMap;
    float reservedAngleMin;
    float reservedAngleMax;
    float reservedFrequency;
    float virtualVolumeThreshold;
    unsigned int streamDecodeBufferMs;
    unsigned short profilerPort;
    unsigned int occlusionFadeTimeMs;
    float distanceFilterFrequency;
    int reverb3DSlot;
    int mixBufferPoolSize;
    unsigned int streamThreadStackSize;
    unsigned int nonBlockingThreadStackSize;
    unsigned int mixerThreadStackSize;
    int defaultResampler;
    unsigned int reservedQueueSize;
    unsigned int randomSeed;
    /// IPv4 address the profiler server listens on; null or empty = every local address. The engine keeps
    /// its own copy; the text read back belongs to the engine instance.
    const char* profilerBindAddress;
} ZEVO_ADVANCEDSETTINGS;

#ifdef __cplusplus
static_assert(sizeof(ZEVO_ADVANCEDSETTINGS) == 128, "advanced settings record is 128 bytes");
static_assert(offsetof(ZEVO_ADVANCEDSETTINGS, asioChannelNames) == 40, "layout");
static_assert(offsetof(ZEVO_ADVANCEDSETTINGS, profilerPort) == 76, "layout");
static_assert(offsetof(ZEVO_ADVANCEDSETTINGS, occlusionFadeTimeMs) == 80, "layout");
static_assert(offsetof(ZEVO_ADVANCEDSETTINGS, randomSeed) == 116, "layout");
static_assert(offsetof(ZEVO_ADVANCEDSETTINGS, profilerBindAddress) == 120, "layout");
static_assert(sizeof(ZEVO_GUID) == 16, "GUID is 16 bytes");
#endif

#ifdef __cplusplus
extern "C" {
#endif
/// Constant English text of a result code; "Unknown error." outside 0 to 81.
const char* ZEVO_ErrorString(ZEVO_RESULT result);
#ifdef __cplusplus
}
#endif

// DSP description and parameter records: the binary interface between the engine and unit code.
#pragma once

#include "zevo_common.h"

/// Interface version of the built-in descriptions; registration refuses versions above it.
#define ZEVO_PLUGIN_SDK_VERSION 110

// Both structs are declared before their definitions because the callback types take pointers to
// them, while ZEVO_DSP_STATE itself leads to a table of functions that take the state. A pointer
// to an incomplete type is enough to break that circle.
typedef struct ZEVO_DSP_STATE ZEVO_DSP_STATE;
typedef struct ZEVO_DSP_BUFFER_ARRAY ZEVO_DSP_BUFFER_ARRAY;

// Tells one process callback which of two jobs a call is for. The callback must look at this value
// first, because both jobs arrive through the same function pointer with the same arguments.
typedef enum ZEVO_DSP_PROCESS_OPERATION {
    ZEVO_DSP_PROCESS_PERFORM = 0,
    ZEVO_DSP_PROCESS_QUERY = 1
} ZEVO_DSP_PROCESS_OPERATION;

// Selects the union member of ZEVO_DSP_PARAMETER_DESC that is valid. The last value is no
// parameter type: 65536 does not fit 16 bits, so the enum cannot be stored in a smaller type and
// the record keeps its layout.
typedef enum ZEVO_DSP_PARAMETER_TYPE {
    ZEVO_DSP_PARAMETER_TYPE_FLOAT = 0,
    ZEVO_DSP_PARAMETER_TYPE_INT = 1,
    ZEVO_DSP_PARAMETER_TYPE_BOOL = 2,
    ZEVO_DSP_PARAMETER_TYPE_DATA = 3,
    ZEVO_DSP_PARAMETER_TYPE_FORCEINT = 65536
} ZEVO_DSP_PARAMETER_TYPE;

// Values for the datatype field of a data parameter. Zero marks data of the unit's own; the
// negative values name records whose layout both sides must agree on, such as -5 for
// ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI. The numbers cross the binary interface, so existing ones
// must not be renumbered.
typedef enum ZEVO_DSP_DATA_KIND {
    ZEVO_DSP_DATA_USER = 0,
    ZEVO_DSP_DATA_OVERALLGAIN = -1,
    ZEVO_DSP_DATA_3DATTRIBUTES = -2,
    ZEVO_DSP_DATA_SIDECHAIN = -3,
    ZEVO_DSP_DATA_FFT = -4,
    ZEVO_DSP_DATA_3DATTRIBUTES_MULTI = -5,
    ZEVO_DSP_DATA_LOUDNESS_INFO = -100
} ZEVO_DSP_DATA_KIND;

// The state is the sole argument, so whatever a unit needs in later callbacks must be reachable
// through it; plugindata is the untyped slot there.
typedef ZEVO_RESULT (*ZEVO_DSP_CREATE_CALLBACK)(ZEVO_DSP_STATE* state);
typedef ZEVO_RESULT (*ZEVO_DSP_RELEASE_CALLBACK)(ZEVO_DSP_STATE* state);
typedef ZEVO_RESULT (*ZEVO_DSP_RESET_CALLBACK)(ZEVO_DSP_STATE* state);
/// A unit played as a voice's source (System::playDSP) has no input: its read gets silence of the voice's
/// channels in its output buffer (`inbuffer` == `outbuffer`).
typedef ZEVO_RESULT (*ZEVO_DSP_READ_CALLBACK)(ZEVO_DSP_STATE* state, float* inbuffer, float* outbuffer,
                                              unsigned int length, int inchannels, int* outchannels);
// The input array is const only at its top level: its counts and pointers cannot be replaced, but
// the compiler does not stop writes to the samples behind them. The output array is writable as a
// whole, so channel counts, masks and the speaker mode can be changed as well as samples.
typedef ZEVO_RESULT (*ZEVO_DSP_PROCESS_CALLBACK)(ZEVO_DSP_STATE* state, unsigned int length,
                                                 const ZEVO_DSP_BUFFER_ARRAY* inbufferarray,
                                                 ZEVO_DSP_BUFFER_ARRAY* outbufferarray, int inputsidle,
                                                 ZEVO_DSP_PROCESS_OPERATION op);
typedef ZEVO_RESULT (*ZEVO_DSP_SETPOSITION_CALLBACK)(ZEVO_DSP_STATE* state, unsigned int pos);
typedef ZEVO_RESULT (*ZEVO_DSP_SETPARAM_FLOAT_CALLBACK)(ZEVO_DSP_STATE* state, int index, float value);
typedef ZEVO_RESULT (*ZEVO_DSP_SETPARAM_INT_CALLBACK)(ZEVO_DSP_STATE* state, int index, int value);
typedef ZEVO_RESULT (*ZEVO_DSP_SETPARAM_BOOL_CALLBACK)(ZEVO_DSP_STATE* state, int index, bool value);
typedef ZEVO_RESULT (*ZEVO_DSP_SETPARAM_DATA_CALLBACK)(ZEVO_DSP_STATE* state, int index, void* data,
                                                       unsigned int length);
// The value goes out through the pointer and the result code reports success. No length comes with
// valuestr, so the text must keep to a size agreed outside this signature.
typedef ZEVO_RESULT (*ZEVO_DSP_GETPARAM_FLOAT_CALLBACK)(ZEVO_DSP_STATE* state, int index, float* value,
                                                        char* valuestr);
typedef ZEVO_RESULT (*ZEVO_DSP_GETPARAM_INT_CALLBACK)(ZEVO_DSP_STATE* state, int index, int* value, char* valuestr);
typedef ZEVO_RESULT (*ZEVO_DSP_GETPARAM_BOOL_CALLBACK)(ZEVO_DSP_STATE* state, int index, bool* value,
                                                       char* valuestr);
// Hands out a pointer instead of filling a buffer of the caller's, so the memory behind it must
// still exist after the callback returns; a local variable of the callback would not do.
typedef ZEVO_RESULT (*ZEVO_DSP_GETPARAM_DATA_CALLBACK)(ZEVO_DSP_STATE* state, int index, void** data,
                                                       unsigned int* length, char* valuestr);
// There is no output argument, so the answer can travel only in the result code. A result other
// than ZEVO_OK is therefore not necessarily a failure here.
typedef ZEVO_RESULT (*ZEVO_DSP_SHOULDIPROCESS_CALLBACK)(ZEVO_DSP_STATE* state, int inputsidle, unsigned int length,
                                                        unsigned int inmask, int inchannels, int speakermode);
typedef ZEVO_RESULT (*ZEVO_DSP_SYSTEM_REGISTER_CALLBACK)(ZEVO_DSP_STATE* state);
typedef ZEVO_RESULT (*ZEVO_DSP_SYSTEM_DEREGISTER_CALLBACK)(ZEVO_DSP_STATE* state);
typedef ZEVO_RESULT (*ZEVO_DSP_SYSTEM_MIX_CALLBACK)(ZEVO_DSP_STATE* state, int stage);

// The four parameter records are padded to 48 bytes so that they share one union size. Here five
// 4-byte fields make 20 bytes and mappingdata adds 28. A new field must be taken out of the spare
// bytes, not added to them.
typedef struct ZEVO_DSP_PARAMETER_DESC_FLOAT {
    float min;
    float max;
    float defaultval;
    int reserved;
    int mappingtype;
    // Starts at byte 68 of the whole parameter record, which is a multiple of 4 but not of 8. An
    // 8-byte pointer kept in it is aligned only from byte 72 on.
    char mappingdata[28];
} ZEVO_DSP_PARAMETER_DESC_FLOAT;

typedef struct ZEVO_DSP_PARAMETER_DESC_INT {
    int min;
    int max;
    int defaultval;
    int goestoinf;
    // No count comes with this array. The range beside it is the only size at hand: min 0 and max
    // 4, for example, span five values.
    const char* const* valuenames;
    char reserved[24];
} ZEVO_DSP_PARAMETER_DESC_INT;

// Has no min and max, so its default lies at byte 48 of the parameter record, where the float and
// int records keep their minimum. Reading it through the wrong union member gives a plausible but
// wrong number.
typedef struct ZEVO_DSP_PARAMETER_DESC_BOOL {
    int defaultval;
    int reserved;
    const char* const* valuenames;
    char reserved2[32];
} ZEVO_DSP_PARAMETER_DESC_BOOL;

typedef struct ZEVO_DSP_PARAMETER_DESC_DATA {
    int datatype;
    char reserved[44];
} ZEVO_DSP_PARAMETER_DESC_DATA;

/// One parameter of a DSP description (96 bytes).
typedef struct ZEVO_DSP_PARAMETER_DESC {
    ZEVO_DSP_PARAMETER_TYPE type;
    // Holds 15 characters and the terminating zero; the same goes for label.
    char name[16];
    char label[16];
    const char* description;
    // Only the member chosen by type may be read. ZEVO_DSP_PARAMETER_TYPE_INT, for instance, goes
    // with intdesc.
    union {
        ZEVO_DSP_PARAMETER_DESC_FLOAT floatdesc;
        ZEVO_DSP_PARAMETER_DESC_INT intdesc;
        ZEVO_DSP_PARAMETER_DESC_BOOL booldesc;
        ZEVO_DSP_PARAMETER_DESC_DATA datadesc;
    };
} ZEVO_DSP_PARAMETER_DESC;

/// Description of a DSP unit type (216 bytes).
typedef struct ZEVO_DSP_DESCRIPTION {
    // Stands first so that it can be read before anything is assumed about the rest of the record.
    // With the current limit of 110, a description that says 111 is refused.
    unsigned int sdkversion;
    char name[32];
    unsigned int version;
    int numinputbuffers;
    int numoutputbuffers;
    ZEVO_DSP_CREATE_CALLBACK create;
    ZEVO_DSP_RELEASE_CALLBACK release;
    ZEVO_DSP_RESET_CALLBACK reset;
    // Works on a single input and a single output buffer, whereas process gets arrays of buffers
    // plus an operation code. Code put here must cope with both buffers being the same memory, so
    // a sample has to be read before its place is overwritten.
    ZEVO_DSP_READ_CALLBACK read;
    ZEVO_DSP_PROCESS_CALLBACK process;
    ZEVO_DSP_SETPOSITION_CALLBACK setposition;
    int numparameters;
    // Array of numparameters pointers, not of records. The index passed to the parameter callbacks
    // counts from 0 to numparameters - 1.
    ZEVO_DSP_PARAMETER_DESC** paramdesc;
    ZEVO_DSP_SETPARAM_FLOAT_CALLBACK setparameterfloat;
    ZEVO_DSP_SETPARAM_INT_CALLBACK setparameterint;
    ZEVO_DSP_SETPARAM_BOOL_CALLBACK setparameterbool;
    ZEVO_DSP_SETPARAM_DATA_CALLBACK setparameterdata;
    ZEVO_DSP_GETPARAM_FLOAT_CALLBACK getparameterfloat;
    ZEVO_DSP_GETPARAM_INT_CALLBACK getparameterint;
    ZEVO_DSP_GETPARAM_BOOL_CALLBACK getparameterbool;
    ZEVO_DSP_GETPARAM_DATA_CALLBACK getparameterdata;
    ZEVO_DSP_SHOULDIPROCESS_CALLBACK shouldiprocess;
    // Not copied into a field of ZEVO_DSP_STATE; callbacks ask for it through getuserdata in the
    // function table.
    void* userdata;
    ZEVO_DSP_SYSTEM_REGISTER_CALLBACK sys_register;
    ZEVO_DSP_SYSTEM_DEREGISTER_CALLBACK sys_deregister;
    ZEVO_DSP_SYSTEM_MIX_CALLBACK sys_mix;
} ZEVO_DSP_DESCRIPTION;

/// Buffers handed to a process callback.
struct ZEVO_DSP_BUFFER_ARRAY {
    // The three arrays below run in parallel: entry i of each describes buffer i, and numbuffers
    // bounds the index. The speaker mode is a single value for the whole set.
    int numbuffers;
    int* buffernumchannels;
    unsigned int* bufferchannelmask;
    float** buffers;
    int speakermode;
};

typedef struct ZEVO_3D_VECTORS {
    ZEVO_VECTOR position;
    ZEVO_VECTOR velocity;
    ZEVO_VECTOR forward;
    ZEVO_VECTOR up;
} ZEVO_3D_VECTORS;

typedef struct ZEVO_DSP_PARAMETER_3DATTRIBUTES {
    ZEVO_3D_VECTORS relative;
    ZEVO_3D_VECTORS absolute;
} ZEVO_DSP_PARAMETER_3DATTRIBUTES;

// Fixed-size record with room for eight listeners, however many are in use. Listener i is
// described by relative[i] and weight[i], and only entries below numlisteners count. The absolute
// vectors appear once because they do not depend on a listener.
typedef struct ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI {
    int numlisteners;
    ZEVO_3D_VECTORS relative[ZEVO_MAX_LISTENERS];
    float weight[ZEVO_MAX_LISTENERS];
    ZEVO_3D_VECTORS absolute;
} ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI;

typedef struct ZEVO_DSP_PARAMETER_OVERALLGAIN {
    // Linear factors, not decibels: 1.0 leaves the level unchanged and 0.5 is about -6 dB.
    float linear_gain;
    float linear_gain_additive;
} ZEVO_DSP_PARAMETER_OVERALLGAIN;

typedef ZEVO_RESULT (*ZEVO_DSP_ALLOC_FUNC)(unsigned int size, unsigned int type, const char* sourcestr, void** out);
// Returns no result code, so a failure can show only in the returned pointer, which must be
// checked before use.
typedef void* (*ZEVO_DSP_ALLOC_FUNC_PTR)(unsigned int size, unsigned int type, const char* sourcestr);
typedef void* (*ZEVO_DSP_REALLOC_FUNC_PTR)(void* ptr, unsigned int size, unsigned int type, const char* sourcestr);
typedef void (*ZEVO_DSP_FREE_FUNC_PTR)(void* ptr, unsigned int type, const char* sourcestr);
typedef ZEVO_RESULT (*ZEVO_DSP_GETSAMPLERATE_FUNC)(ZEVO_DSP_STATE* state, int* rate);
typedef ZEVO_RESULT (*ZEVO_DSP_GETBLOCKSIZE_FUNC)(ZEVO_DSP_STATE* state, unsigned int* blocksize);
typedef ZEVO_RESULT (*ZEVO_DSP_GETSPEAKERMODE_FUNC)(ZEVO_DSP_STATE* state, int* speakermode_mixer,
                                                    int* speakermode_output);
// The clock is 64 bits wide because a 32-bit count of samples would wrap after about 24.9 hours at
// 48000 Hz.
typedef ZEVO_RESULT (*ZEVO_DSP_GETCLOCK_FUNC)(ZEVO_DSP_STATE* state, unsigned long long* clock,
                                              unsigned int* offset, unsigned int* length);
typedef ZEVO_RESULT (*ZEVO_DSP_GETLISTENERATTRIBUTES_FUNC)(ZEVO_DSP_STATE* state, int* numlisteners,
                                                           ZEVO_3D_VECTORS* attributes);
// The arguments after format are variadic: a float arrives as a double and a short as an int, and
// the compiler cannot check them against this pointer type without extra help.
typedef void (*ZEVO_DSP_LOG_FUNC)(unsigned int level, const char* file, int line, const char* function,
                                  const char* format, ...);
typedef ZEVO_RESULT (*ZEVO_DSP_GETUSERDATA_FUNC)(ZEVO_DSP_STATE* state, void** userdata);

// Both directions use plain float arrays for signal and spectrum, so no complex number type has to
// match across the binary interface. The inverse swaps which of the two is const.
typedef ZEVO_RESULT (*ZEVO_DSP_DFT_FFTREAL_FUNC)(ZEVO_DSP_STATE* state, int size, const float* signal,
                                                 float* dft, const float* window, int signalhop);
typedef ZEVO_RESULT (*ZEVO_DSP_DFT_IFFTREAL_FUNC)(ZEVO_DSP_STATE* state, int size, const float* dft,
                                                  float* signal, const float* window, int signalhop);

typedef struct ZEVO_DSP_STATE_DFT_FUNCTIONS {
    ZEVO_DSP_DFT_FFTREAL_FUNC fftreal;
    ZEVO_DSP_DFT_IFFTREAL_FUNC inversefftreal;
} ZEVO_DSP_STATE_DFT_FUNCTIONS;

// A mono target needs one matrix row only, so unlike the other matrix functions this one takes no
// row distance.
typedef ZEVO_RESULT (*ZEVO_DSP_PAN_SUMMONOMATRIX_FUNC)(ZEVO_DSP_STATE* state, int sourceSpeakerMode,
                                                       float lowFrequencyGain, float overallGain, float* matrix);
typedef ZEVO_RESULT (*ZEVO_DSP_PAN_SUMSTEREOMATRIX_FUNC)(ZEVO_DSP_STATE* state, int sourceSpeakerMode, float pan,
                                                         float lowFrequencyGain, float overallGain, int matrixHop,
                                                         float* matrix);
// The general form, with both speaker modes given by the caller. The two functions after it fix
// the source to mono or stereo; the mono one also drops rotation. The matrix is flat and matrixHop
// is the distance between rows in floats: with a hop of 32, row 2, column 1 is element 2 * 32 + 1
// = 65.
typedef ZEVO_RESULT (*ZEVO_DSP_PAN_SUMSURROUNDMATRIX_FUNC)(ZEVO_DSP_STATE* state, int sourceSpeakerMode,
                                                           int targetSpeakerMode, float direction, float extent,
                                                           float rotation, float lowFrequencyGain,
                                                           float overallGain, int matrixHop, float* matrix,
                                                           int flags);
typedef ZEVO_RESULT (*ZEVO_DSP_PAN_SUMMONOTOSURROUNDMATRIX_FUNC)(ZEVO_DSP_STATE* state, int targetSpeakerMode,
                                                                 float direction, float extent,
                                                                 float lowFrequencyGain, float overallGain,
                                                                 int matrixHop, float* matrix);
typedef ZEVO_RESULT (*ZEVO_DSP_PAN_SUMSTEREOTOSURROUNDMATRIX_FUNC)(ZEVO_DSP_STATE* state, int targetSpeakerMode,
                                                                   float direction, float extent, float rotation,
                                                                   float lowFrequencyGain, float overallGain,
                                                                   int matrixHop, float* matrix);
// The rolloff number is one of the channel rolloff modes, 0 to 4, as in the object panner's
// parameter.
typedef ZEVO_RESULT (*ZEVO_DSP_PAN_GETROLLOFFGAIN_FUNC)(ZEVO_DSP_STATE* state, int rolloff, float distance,
                                                        float mindistance, float maxdistance, float* gain);

typedef struct ZEVO_DSP_STATE_PAN_FUNCTIONS {
    ZEVO_DSP_PAN_SUMMONOMATRIX_FUNC summonomatrix;
    ZEVO_DSP_PAN_SUMSTEREOMATRIX_FUNC sumstereomatrix;
    ZEVO_DSP_PAN_SUMSURROUNDMATRIX_FUNC sumsurroundmatrix;
    ZEVO_DSP_PAN_SUMMONOTOSURROUNDMATRIX_FUNC summonotosurroundmatrix;
    ZEVO_DSP_PAN_SUMSTEREOTOSURROUNDMATRIX_FUNC sumstereotosurroundmatrix;
    ZEVO_DSP_PAN_GETROLLOFFGAIN_FUNC getrolloffgain;
} ZEVO_DSP_STATE_PAN_FUNCTIONS;

/// Services of the engine instance handed to every DSP callback.
typedef struct ZEVO_DSP_STATE_FUNCTIONS {
    // Unit code calls these entries by position, so the order is part of the binary interface; new
    // entries belong at the end. The asserts below do not cover this table, and a reordering would
    // still compile.
    ZEVO_DSP_ALLOC_FUNC_PTR alloc;
    ZEVO_DSP_REALLOC_FUNC_PTR realloc;
    ZEVO_DSP_FREE_FUNC_PTR free;
    ZEVO_DSP_GETSAMPLERATE_FUNC getsamplerate;
    ZEVO_DSP_GETBLOCKSIZE_FUNC getblocksize;
    // The transform and panning services are held by pointer, so those tables can grow without
    // moving the entries that follow here.
    ZEVO_DSP_STATE_DFT_FUNCTIONS* dft;
    ZEVO_DSP_STATE_PAN_FUNCTIONS* pan;
    ZEVO_DSP_GETSPEAKERMODE_FUNC getspeakermode;
    ZEVO_DSP_GETCLOCK_FUNC getclock;
    ZEVO_DSP_GETLISTENERATTRIBUTES_FUNC getlistenerattributes;
    ZEVO_DSP_LOG_FUNC log;
    ZEVO_DSP_GETUSERDATA_FUNC getuserdata;
} ZEVO_DSP_STATE_FUNCTIONS;

/// Identity and services of a unit, passed to every callback (56 bytes).
struct ZEVO_DSP_STATE {
    void* instance;
    void* plugindata;
    unsigned int channelmask;
    int source_speakermode;
    // Must be read together with sidechainchannels, which gives the width of this data.
    float* sidechaindata;
    int sidechainchannels;
    ZEVO_DSP_STATE_FUNCTIONS* functions;
    int systemobject;
};

namespace Zevo {

// One function serves all hook events. The event number decides how the two untyped arguments are
// to be read, so it must be tested before either is cast.
typedef ZEVO_RESULT (*DSPClassHook)(ZEVO_DSP_STATE* state, unsigned int event, void* first, void* second);

/// Class-hook events.
enum DSPClassHookEvent {
    // Each event is a bit of its own, so several can be combined in a mask: clock and update
    // together are 1 | 4 = 5. The eight bits fill the one-byte mHookMask completely, and a ninth
    // event would need a wider field.
    DSP_HOOK_CLOCK = 1,
    DSP_HOOK_COMMAND = 2,
    DSP_HOOK_UPDATE = 4,
    DSP_HOOK_EDITOR = 8,
    DSP_HOOK_DISCONNECT_ALL = 16,
    DSP_HOOK_GET_INFO = 32,
    DSP_HOOK_PAN_UPDATE = 64,
    DSP_HOOK_PENDING_RELEASE = 128
};

/// What the engine needs to instantiate a unit type (64 bytes; crosses the plug-in boundary).
struct DSPClassDescription
{
    ZEVO_DSP_DESCRIPTION* mDescription;
    const char* mName;
    int mObjectSize;
    unsigned int mPluginHandle;
    int mType;
    int mReserved;
    void* mPluginData;
    void* mLibrary;
    uint16_t mChannels;
    uint8_t mHookMask;
    // Fills bytes 51 to 55 so that mHook starts at byte 56. Widening mHookMask has to take its
    // bytes from here.
    uint8_t mReserved2[5];
    DSPClassHook mHook;
};

} // namespace Zevo

#ifdef __cplusplus
// The sizes and offsets assume 8-byte pointers, so a 32-bit build stops here at compile time. When
// one of these checks fails, the record has changed for unit code built earlier; altering the
// number only hides that.
static_assert(sizeof(ZEVO_DSP_DESCRIPTION) == 216, "DSP description is 216 bytes");
static_assert(offsetof(ZEVO_DSP_DESCRIPTION, create) == 48, "layout");
static_assert(offsetof(ZEVO_DSP_DESCRIPTION, numparameters) == 96, "layout");
static_assert(offsetof(ZEVO_DSP_DESCRIPTION, paramdesc) == 104, "layout");
static_assert(offsetof(ZEVO_DSP_DESCRIPTION, shouldiprocess) == 176, "layout");
static_assert(offsetof(ZEVO_DSP_DESCRIPTION, userdata) == 184, "layout");
static_assert(offsetof(ZEVO_DSP_DESCRIPTION, sys_mix) == 208, "layout");
static_assert(sizeof(ZEVO_DSP_PARAMETER_DESC) == 96, "parameter description is 96 bytes");
static_assert(offsetof(ZEVO_DSP_PARAMETER_DESC, description) == 40, "layout");
static_assert(offsetof(ZEVO_DSP_PARAMETER_DESC, floatdesc) == 48, "layout");
// Offsets inside the union are counted from the start of the whole record: 48 for the union plus
// 16 for the four fields before mappingtype gives 64.
static_assert(offsetof(ZEVO_DSP_PARAMETER_DESC, floatdesc.mappingtype) == 64, "layout");
static_assert(offsetof(ZEVO_DSP_PARAMETER_DESC, intdesc.goestoinf) == 60, "layout");
static_assert(offsetof(ZEVO_DSP_PARAMETER_DESC, intdesc.valuenames) == 64, "layout");
static_assert(offsetof(ZEVO_DSP_PARAMETER_DESC, booldesc.valuenames) == 56, "layout");
static_assert(sizeof(ZEVO_DSP_STATE) == 56, "DSP state is 56 bytes");
static_assert(offsetof(ZEVO_DSP_STATE, functions) == 40, "layout");
static_assert(offsetof(ZEVO_DSP_STATE, systemobject) == 48, "layout");
static_assert(offsetof(ZEVO_DSP_BUFFER_ARRAY, speakermode) == 32, "layout");
static_assert(sizeof(ZEVO_3D_VECTORS) == 48, "layout");
static_assert(sizeof(ZEVO_DSP_PARAMETER_3DATTRIBUTES) == 96, "layout");
// 4 bytes of count, 8 * 48 = 384 of relative vectors, 8 * 4 = 32 of weights and 48 of absolute
// vectors make 468. All members are 4 bytes wide at the base, so no padding is added.
static_assert(sizeof(ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI) == 468, "layout");
static_assert(sizeof(Zevo::DSPClassDescription) == 64, "class description is 64 bytes");
static_assert(offsetof(Zevo::DSPClassDescription, mChannels) == 48, "layout");
static_assert(offsetof(Zevo::DSPClassDescription, mHook) == 56, "layout");
#endif

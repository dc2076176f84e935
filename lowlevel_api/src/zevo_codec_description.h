// Codec plug-in interface: the description record of a codec kind (216 bytes; the first 88 are the plain
// form of plug-in libraries), the state at the start of every codec object and the wave format of a sub-sound.
#pragma once

#include "zevo_common.h"

// Defines the contract between the engine and a codec: a table of function pointers, the state
// block those functions receive first, and the format record of a sub-sound. A codec publishes one
// description; its open callback fills the sub-sound count and the format array in the state, and
// later calls pass the same state back so that the codec can find its own object. The codec
// reaches its file through function pointers kept in that state. Layout is part of the contract:
// the asserts at the end stop the build when the record size or a checked offset moves.
typedef struct ZEVO_CODEC_STATE ZEVO_CODEC_STATE;
typedef struct ZEVO_CODEC_WAVEFORMAT ZEVO_CODEC_WAVEFORMAT;

typedef ZEVO_RESULT (*ZEVO_CODEC_OPEN_CALLBACK)(ZEVO_CODEC_STATE* state, unsigned int mode, void* exinfo);
typedef ZEVO_RESULT (*ZEVO_CODEC_CLOSE_CALLBACK)(ZEVO_CODEC_STATE* state);
// `samples` and `samplesRead` count sample frames, not bytes or single channel values: CodecDLS
// multiplies by sample size and channel count before it reads, and divides by both to report the
// result.
typedef ZEVO_RESULT (*ZEVO_CODEC_READ_CALLBACK)(ZEVO_CODEC_STATE* state, void* buffer, unsigned int samples,
                                                unsigned int* samplesRead);
typedef ZEVO_RESULT (*ZEVO_CODEC_GETLENGTH_CALLBACK)(ZEVO_CODEC_STATE* state, unsigned int* length,
                                                     unsigned int timeunit);
typedef ZEVO_RESULT (*ZEVO_CODEC_SETPOSITION_CALLBACK)(ZEVO_CODEC_STATE* state, int subsound, unsigned int position,
                                                       unsigned int timeunit);
typedef ZEVO_RESULT (*ZEVO_CODEC_GETPOSITION_CALLBACK)(ZEVO_CODEC_STATE* state, unsigned int* position,
                                                       unsigned int timeunit);
typedef ZEVO_RESULT (*ZEVO_CODEC_SOUNDCREATE_CALLBACK)(ZEVO_CODEC_STATE* state, int subsound, void* sound);
typedef ZEVO_RESULT (*ZEVO_CODEC_GETWAVEFORMAT_CALLBACK)(ZEVO_CODEC_STATE* state, int index,
                                                         ZEVO_CODEC_WAVEFORMAT* waveformat);
typedef ZEVO_RESULT (*ZEVO_CODEC_RESET_CALLBACK)(ZEVO_CODEC_STATE* state);
typedef ZEVO_RESULT (*ZEVO_CODEC_CANPOINT_CALLBACK)(ZEVO_CODEC_STATE* state);
typedef ZEVO_RESULT (*ZEVO_CODEC_GETMUSICNUMCHANNELS_CALLBACK)(ZEVO_CODEC_STATE* state, int* numchannels);
typedef ZEVO_RESULT (*ZEVO_CODEC_SETMUSICCHANNELVOLUME_CALLBACK)(ZEVO_CODEC_STATE* state, int channel, float volume);
typedef ZEVO_RESULT (*ZEVO_CODEC_GETMUSICCHANNELVOLUME_CALLBACK)(ZEVO_CODEC_STATE* state, int channel,
                                                                 float* volume);
typedef ZEVO_RESULT (*ZEVO_CODEC_UPDATE_CALLBACK)(ZEVO_CODEC_STATE* state);
typedef ZEVO_RESULT (*ZEVO_CODEC_SETMUSICSPEED_CALLBACK)(ZEVO_CODEC_STATE* state, float speed);
typedef ZEVO_RESULT (*ZEVO_CODEC_GETMUSICSPEED_CALLBACK)(ZEVO_CODEC_STATE* state, float* speed);
typedef ZEVO_RESULT (*ZEVO_CODEC_GETMETADATA_CALLBACK)(ZEVO_CODEC_STATE* state, int subsound, void** data,
                                                       unsigned int* length);
/// Decoder memory per instance and decoding block; `state` is null when the engine sizes a decoder pool.
typedef ZEVO_RESULT (*ZEVO_CODEC_GETCONTEXTINFO)(ZEVO_CODEC_STATE* state, int channels, unsigned int* memory,
                                                 unsigned int* blocksize, unsigned int* memorytype, void* reserved);
typedef ZEVO_RESULT (*ZEVO_CODEC_INITFROMPARENT_CALLBACK)(ZEVO_CODEC_STATE* state, int channels, int frequency,
                                                          int subsound, void* memory, ZEVO_CODEC_STATE* parent,
                                                          void* reserved);
typedef ZEVO_RESULT (*ZEVO_CODEC_RELEASEFROMPARENT_CALLBACK)(ZEVO_CODEC_STATE* state, void* reserved);

/// Functions of the state through which a codec reads its file.
typedef ZEVO_RESULT (*ZEVO_CODEC_FILEREAD_FUNC)(void* handle, void* buffer, unsigned int size,
                                                unsigned int* bytesread);
// Like the read function, it takes the untyped file handle as its first argument and not the codec
// state.
typedef ZEVO_RESULT (*ZEVO_CODEC_FILESEEK_FUNC)(void* handle, unsigned int position);
/// Reports a tag: (state, tag type, name, data, data length, data type, unique).
typedef ZEVO_RESULT (*ZEVO_CODEC_METADATA_FUNC)(ZEVO_CODEC_STATE* state, int tagtype, const char* name, void* data,
                                                unsigned int datalen, int datatype, int unique);

// Member order is binary layout. With 8-byte pointers, the name and three 4-byte fields end at 20,
// padding moves `open` to 24, and eight callbacks of 8 bytes end at 88, where the extended part
// begins.
typedef struct ZEVO_CODEC_DESCRIPTION {
    const char* name;
    unsigned int version;
    int defaultasstream;
    unsigned int timeunits;
    ZEVO_CODEC_OPEN_CALLBACK open;
    ZEVO_CODEC_CLOSE_CALLBACK close;
    ZEVO_CODEC_READ_CALLBACK read;
    ZEVO_CODEC_GETLENGTH_CALLBACK getlength;
    ZEVO_CODEC_SETPOSITION_CALLBACK setposition;
    ZEVO_CODEC_GETPOSITION_CALLBACK getposition;
    ZEVO_CODEC_SOUNDCREATE_CALLBACK soundcreate;
    ZEVO_CODEC_GETWAVEFORMAT_CALLBACK getwaveformat;
    // Extended part, from offset 88.
    int type;
    // Size of the codec's object, not of this record: CodecDLS stores sizeof(CodecDLS) here.
    int size;
    /// Reserved for built-in codecs: the library and the handle of a registered description.
    void* library;
    unsigned int pluginhandle;
    int decoderkind;
    void* reserved;
    ZEVO_CODEC_RESET_CALLBACK reset;
    ZEVO_CODEC_CANPOINT_CALLBACK canpoint;
    ZEVO_CODEC_GETMUSICNUMCHANNELS_CALLBACK getmusicnumchannels;
    ZEVO_CODEC_SETMUSICCHANNELVOLUME_CALLBACK setmusicchannelvolume;
    ZEVO_CODEC_GETMUSICCHANNELVOLUME_CALLBACK getmusicchannelvolume;
    ZEVO_CODEC_UPDATE_CALLBACK update;
    ZEVO_CODEC_SETMUSICSPEED_CALLBACK setmusicspeed;
    ZEVO_CODEC_GETMUSICSPEED_CALLBACK getmusicspeed;
    ZEVO_CODEC_GETMETADATA_CALLBACK getmetadata;
    ZEVO_CODEC_GETCONTEXTINFO getcontextinfo;
    ZEVO_CODEC_INITFROMPARENT_CALLBACK initfromparent;
    ZEVO_CODEC_RELEASEFROMPARENT_CALLBACK releasefromparent;
} ZEVO_CODEC_DESCRIPTION;

// Must stay equal to the offset of `type` asserted below. A plain record ends here, so the members
// after it may be read only from a full 216-byte description.
#define ZEVO_CODEC_DESCRIPTION_PLAIN_SIZE 88

/// Wave format of one sub-sound.
struct ZEVO_CODEC_WAVEFORMAT {
    // A borrowed pointer. CodecDLS points it at the name inside its wave table, so it is valid
    // only until that codec closes.
    const char* name;
    int format;
    int channels;
    int frequency;
    unsigned int lengthbytes;
    // Length in sample frames: 4000 bytes of 16-bit stereo are 4000 / 2 / 2 = 1000.
    unsigned int lengthpcm;
    /// Sample frames that one decoder call produces (0 or 1: any count).
    unsigned int blocksize;
    unsigned int loopstart;
    // Last frame of the loop, inclusive: CodecDLS stores start + length - 1.
    unsigned int loopend;
    unsigned int mode;
    unsigned int channelmask;
    int channelorder;
    float peakvolume;
};

/// Lies at the start of every codec object; callbacks receive the object through it.
struct ZEVO_CODEC_STATE {
    int numsubsounds;
    // Array indexed by sub-sound. In CodecDLS the codec owns it, sets it at the end of a
    // successful open and clears it on close.
    ZEVO_CODEC_WAVEFORMAT* waveformat;
    void* plugindata;
    void* filehandle;
    unsigned int filesize;
    ZEVO_CODEC_FILEREAD_FUNC fileread;
    ZEVO_CODEC_FILESEEK_FUNC fileseek;
    ZEVO_CODEC_METADATA_FUNC metadata;
    // Set by the codec when it opens, to ZEVO_CODEC_WAVEFORMAT_VERSION in CodecDLS.
    int waveformatversion;
};

#define ZEVO_CODEC_WAVEFORMAT_VERSION 3

#ifdef __cplusplus
// These figures hold only for 8-byte pointers, so a 32-bit C++ build stops here. A C build skips
// the checks altogether.
static_assert(sizeof(ZEVO_CODEC_DESCRIPTION) == 216, "codec description is 216 bytes");
static_assert(offsetof(ZEVO_CODEC_DESCRIPTION, open) == 24, "layout");
static_assert(offsetof(ZEVO_CODEC_DESCRIPTION, type) == 88, "layout");
static_assert(offsetof(ZEVO_CODEC_DESCRIPTION, library) == 96, "layout");
static_assert(offsetof(ZEVO_CODEC_DESCRIPTION, pluginhandle) == 104, "layout");
static_assert(offsetof(ZEVO_CODEC_DESCRIPTION, decoderkind) == 108, "layout");
static_assert(offsetof(ZEVO_CODEC_DESCRIPTION, reset) == 120, "layout");
static_assert(offsetof(ZEVO_CODEC_DESCRIPTION, getcontextinfo) == 192, "layout");
static_assert(offsetof(ZEVO_CODEC_STATE, waveformatversion) == 64, "layout");
#endif

// Public types of sounds: creation mode bits, time units of lengths and positions, open states, the
// extended information of a create call, and the sound types and sample formats a sound reports.
#pragma once

#include "zevo_common.h"

/// Mode bits of System::createSound, System::createStream and ChannelControl::setMode.
#define ZEVO_LOOP_DISABLED 0x00000001u
#define ZEVO_LOOP_FORWARD 0x00000002u
#define ZEVO_LOOP_PINGPONG 0x00000004u
#define ZEVO_MODE_2D 0x00000008u
#define ZEVO_MODE_3D 0x00000010u
#define ZEVO_CREATESTREAM 0x00000080u
#define ZEVO_CREATESAMPLE 0x00000100u
#define ZEVO_CREATECOMPRESSEDSAMPLE 0x00000200u
#define ZEVO_OPENUSER 0x00000400u
#define ZEVO_OPENMEMORY 0x00000800u
#define ZEVO_OPENRAW 0x00001000u
#define ZEVO_OPENONLY 0x00002000u
#define ZEVO_ACCURATETIME 0x00004000u
/// MPEG files: look for the first frame through the whole file, not only its first 4096 bytes.
#define ZEVO_MPEGSEARCH 0x00008000u
#define ZEVO_NONBLOCKING 0x00010000u
#define ZEVO_3D_HEADRELATIVE 0x00040000u
#define ZEVO_3D_WORLDRELATIVE 0x00080000u
#define ZEVO_3D_ROLLOFF_INVERSE 0x00100000u
#define ZEVO_3D_ROLLOFF_LINEAR 0x00200000u
#define ZEVO_3D_ROLLOFF_LINEARSQUARED 0x00400000u
#define ZEVO_3D_ROLLOFF_INVERSETAPERED 0x00800000u
#define ZEVO_SKIPTAGS 0x02000000u
#define ZEVO_3D_ROLLOFF_CUSTOM 0x04000000u
#define ZEVO_NONAME 0x08000000u
#define ZEVO_OPENMEMORY_POINT 0x10000000u

/// Time units (bits) of getlength, setposition and getposition.
#define ZEVO_TIMEUNIT_MS 0x00000001u
#define ZEVO_TIMEUNIT_PCM 0x00000002u
#define ZEVO_TIMEUNIT_PCMBYTES 0x00000004u
#define ZEVO_TIMEUNIT_RAWBYTES 0x00000008u
#define ZEVO_TIMEUNIT_SONGORDER 0x00000100u
#define ZEVO_TIMEUNIT_SONGROW 0x00000200u
#define ZEVO_TIMEUNIT_SONGPATTERN 0x00000400u

/// Open states of a sound.
typedef enum ZEVO_OPENSTATE {
    ZEVO_OPENSTATE_READY = 0,
    ZEVO_OPENSTATE_OPENING,
    ZEVO_OPENSTATE_FAILED,
    ZEVO_OPENSTATE_NETCONNECT,
    ZEVO_OPENSTATE_NETBUFFER,
    ZEVO_OPENSTATE_SUBSOUNDSEEK,
    ZEVO_OPENSTATE_STREAMING,
    ZEVO_OPENSTATE_POSITIONING,
    ZEVO_OPENSTATE_MAX,
    ZEVO_OPENSTATE_FORCEINT = 65536
} ZEVO_OPENSTATE;

struct ZEVO_SOUND;
/// A sync point of a sound (opaque to callers).
typedef struct ZEVO_SYNCPOINT ZEVO_SYNCPOINT;

/// Data kinds of tags: texts of 8 bits, 16 bits with a byte-order mark, 16 bits, UTF-8; others are binary.
#define ZEVO_TAGDATATYPE_BINARY 0
#define ZEVO_TAGDATATYPE_INT 1
#define ZEVO_TAGDATATYPE_FLOAT 2
#define ZEVO_TAGDATATYPE_STRING 3
#define ZEVO_TAGDATATYPE_STRING_UTF16 4
#define ZEVO_TAGDATATYPE_STRING_UTF16BE 5
#define ZEVO_TAGDATATYPE_STRING_UTF8 6

/// A tag as `findTag` gives it: name and data point into the sound's list and stay valid until the tag
/// changes or the sound goes.
/// Where a tag came from (ZEVO_TAGINFO::type).
#define ZEVO_TAGTYPE_ID3V1 1
#define ZEVO_TAGTYPE_ID3V2 2
#define ZEVO_TAGTYPE_VORBISCOMMENT 3
#define ZEVO_TAGTYPE_ASF 6
#define ZEVO_TAGTYPE_PLAYLIST 8

typedef struct ZEVO_TAGINFO {
    int type;
    int datatype;
    char* name;
    void* data;
    unsigned int datalen;
    bool updated;
} ZEVO_TAGINFO;

typedef ZEVO_RESULT (*ZEVO_SOUND_PCMREAD_CALLBACK)(ZEVO_SOUND* sound, void* data, unsigned int datalen);
typedef ZEVO_RESULT (*ZEVO_SOUND_PCMSETPOS_CALLBACK)(ZEVO_SOUND* sound, int subsound, unsigned int position,
                                                     unsigned int postype);
typedef ZEVO_RESULT (*ZEVO_SOUND_NONBLOCK_CALLBACK)(ZEVO_SOUND* sound, ZEVO_RESULT result);

/// Extended information of a create call; `cbsize` is the size of the part the caller fills.
typedef struct ZEVO_CREATESOUNDEXINFO {
    int cbsize;
    unsigned int length;
    unsigned int fileoffset;
    int numchannels;
    int defaultfrequency;
    int format;
    unsigned int decodebuffersize;
    int initialsubsound;
    int numsubsounds;
    int* inclusionlist;
    int inclusionlistnum;
    ZEVO_SOUND_PCMREAD_CALLBACK pcmreadcallback;
    ZEVO_SOUND_PCMSETPOS_CALLBACK pcmsetposcallback;
    ZEVO_SOUND_NONBLOCK_CALLBACK nonblockcallback;
    const char* dlsname;
    const char* encryptionkey;
    int maxpolyphony;
    void* userdata;
    int suggestedsoundtype;
    void* useropen;
    void* userclose;
    void* userread;
    void* userseek;
    void* userasyncread;
    void* userasynccancel;
    void* fileuserdata;
    int fileblocksize;
    int channelorder;
    unsigned int channelmask;
    void* initialsoundgroup;
    unsigned int initialseekposition;
    int initialseekpostype;
    int ignoresetfilesystem;
    unsigned int audioqueuepolicy;
    unsigned int minmidigranularity;
    int asyncthreadindex;
    void* containerref;
} ZEVO_CREATESOUNDEXINFO;

static_assert(sizeof(ZEVO_CREATESOUNDEXINFO) == 232, "extended info is 232 bytes");
static_assert(offsetof(ZEVO_CREATESOUNDEXINFO, inclusionlist) == 40, "layout");
static_assert(offsetof(ZEVO_CREATESOUNDEXINFO, useropen) == 120, "layout");
static_assert(offsetof(ZEVO_CREATESOUNDEXINFO, initialsoundgroup) == 192, "layout");

/// Sound types a codec reports.
enum ZEVO_SOUND_TYPE_VALUES
{
    ZEVO_SOUND_TYPE_UNKNOWN = 0,
    ZEVO_SOUND_TYPE_AIFF = 1,
    ZEVO_SOUND_TYPE_ASF = 2,
    ZEVO_SOUND_TYPE_DLS = 3,
    ZEVO_SOUND_TYPE_FLAC = 4,
    ZEVO_SOUND_TYPE_VQZ = 5,
    ZEVO_SOUND_TYPE_IT = 6,
    ZEVO_SOUND_TYPE_MIDI = 7,
    ZEVO_SOUND_TYPE_MOD = 8,
    ZEVO_SOUND_TYPE_MPEG = 9,
    ZEVO_SOUND_TYPE_OGGVORBIS = 10,
    ZEVO_SOUND_TYPE_PLAYLIST = 11,
    ZEVO_SOUND_TYPE_RAW = 12,
    ZEVO_SOUND_TYPE_S3M = 13,
    ZEVO_SOUND_TYPE_USER = 14,
    ZEVO_SOUND_TYPE_WAV = 15,
    ZEVO_SOUND_TYPE_XM = 16,
    ZEVO_SOUND_TYPE_VORBIS = 20,
    ZEVO_SOUND_TYPE_ZADPCM = 23,
    ZEVO_SOUND_TYPE_TAGREADER = 1000
};

/// Container sample formats beyond the PCM ones of ZEVO_SOUND_FORMAT.
#define ZEVO_SOUND_FORMAT_IMAADPCM 7
#define ZEVO_SOUND_FORMAT_XMA 10
#define ZEVO_SOUND_FORMAT_MPEG 11
#define ZEVO_SOUND_FORMAT_AT9 13
#define ZEVO_SOUND_FORMAT_VORBIS 15
#define ZEVO_SOUND_FORMAT_ZADPCM 16

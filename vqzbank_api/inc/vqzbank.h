/* Sample-bank building library: turns source audio into one "VQZ5" sample-bank container per build. */
#ifndef VQZBANK_H
#define VQZBANK_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define VQZBANK_API __attribute__((visibility("default")))
#else
#define VQZBANK_API
#endif

typedef int VQZBANK_RESULT;

#define VQZBANK_RESULT_OK 0
#define VQZBANK_RESULT_CACHE_CHUNK_MISSING 1
/* Returned by the analyser when it sees the cancel flag during its rate search. */
#define VQZBANK_RESULT_CANCELLED 2
#define VQZBANK_RESULT_EARLIER_ERRORS 3
#define VQZBANK_RESULT_ENCODER_FAILED 4
#define VQZBANK_RESULT_ENCODER_INIT_FAILED 5
#define VQZBANK_RESULT_ENCODER_UNSUPPORTED 6
#define VQZBANK_RESULT_OS_FILE_ERROR 7
#define VQZBANK_RESULT_FILE_NOT_FOUND 8
#define VQZBANK_RESULT_ENGINE_ERROR 9
#define VQZBANK_RESULT_ALREADY_INITIALIZED 10
#define VQZBANK_RESULT_BAD_SOURCE 11
#define VQZBANK_RESULT_INVALID_ARGUMENT 12
/* Unlike other failures, this one does not make the dispatcher cancel the build at once: the job
   gets a second attempt after the workers finish. */
#define VQZBANK_RESULT_OUT_OF_MEMORY 13
#define VQZBANK_RESULT_NOT_INITIALIZED 14
#define VQZBANK_RESULT_FORMAT_NOT_IN_CONTAINER 15
#define VQZBANK_RESULT_LOOP_TOO_SHORT 16
#define VQZBANK_RESULT_HIGHFREQ_IGNORED 17
#define VQZBANK_RESULT_SEEKING_IGNORED 18
#define VQZBANK_RESULT_NAMES_FORCED_OFF 19
#define VQZBANK_RESULT_ENCODER_LIBRARY_MISSING 20
#define VQZBANK_RESULT_ENCODER_LIBRARY_BAD 21

typedef enum VQZBANK_FORMAT {
    VQZBANK_FORMAT_PCM = 0,
    VQZBANK_FORMAT_PCM_BE = 1,
    VQZBANK_FORMAT_XMA = 2,
    VQZBANK_FORMAT_AT9_VITA = 3,
    VQZBANK_FORMAT_AT9_PS4 = 4,
    VQZBANK_FORMAT_VORBIS = 5,
    VQZBANK_FORMAT_ZADPCM = 6
} VQZBANK_FORMAT;

#define VQZBANK_VQZVERSION_VQZ5 0

#define VQZBANK_INIT_NORMAL 0x00u
#define VQZBANK_INIT_CONTINUEONERROR 0x01u
#define VQZBANK_INIT_STRICT 0x02u
#define VQZBANK_INIT_WRITEHEADERFILE 0x04u
#define VQZBANK_INIT_NOCACHEREUSE 0x08u
#define VQZBANK_INIT_PROGRESS 0x10u

/* Of these flags, the cache compares only 0x002, 0x004 and 0x010 (together 0x016); a change in
   another bit does not by itself make a cache file stale. */
#define VQZBANK_BUILD_NOMARKERS 0x001u
#define VQZBANK_BUILD_NOSEAMLESSLOOP 0x002u
#define VQZBANK_BUILD_FILTERHIGHFREQ 0x004u
#define VQZBANK_BUILD_DISABLESEEKING 0x008u
#define VQZBANK_BUILD_AUTORATE 0x010u
/* This bit, 0x100 and 0x80000000 lie outside VQZBANK_BUILD_TOGGLE_MASK, so they have no effect in
   a sub-sound's flagToggles. */
#define VQZBANK_BUILD_VQZ5_DONTWRITENAMES 0x080u
#define VQZBANK_BUILD_VQZ5_NODIGEST 0x100u
#define VQZBANK_BUILD_VQZ5_WRITEPEAK 0x200u
#define VQZBANK_BUILD_XMA_LESEEKTABLE 0x80000000u

/* Bits of flagToggles that count. */
#define VQZBANK_BUILD_TOGGLE_MASK 0x21Fu

/* Sources are given either as paths or as memory buffers, in arrays of sourceCount entries. The
   cache code looks at sourcePaths first and turns to the buffers only when it is null. */
typedef struct VQZBANK_SUBSOUND_DESC {
    /* For the cache file name each path is hashed with its terminating zero, so the lists "ab",
       "c" and "a", "bc" hash different byte sequences. */
    const char* const* sourcePaths;
    /* Memory sources are identified by their bytes, not their address, so the same content loaded
       elsewhere still finds its cache file. */
    const void* const* sourceBuffers;
    /* Byte count of the buffer at the same index; the cache hashing reads it only when sourcePaths
       is null. */
    const unsigned int* sourceBufferSizes;
    unsigned int sourceCount;
    unsigned int flagToggles;
    unsigned int qualityOverride;
    /* In Hz; zero means no target. A nonzero value takes precedence over VQZBANK_BUILD_AUTORATE,
       and the rate search is then skipped. */
    float targetRate;
    /* Scales the rate found by the search: 50 turns 24000 Hz into 12000 Hz, and zero leaves it
       unscaled. It has no influence on a target rate or on the sound's own rate. */
    float optimisedRatePercent;
} VQZBANK_SUBSOUND_DESC;

typedef enum VQZBANK_STAGE {
    VQZBANK_STAGE_DECODING = 0,
    VQZBANK_STAGE_ANALYSING = 1,
    VQZBANK_STAGE_PREPARING = 2,
    VQZBANK_STAGE_ENCODING = 3,
    VQZBANK_STAGE_WRITING = 4,
    VQZBANK_STAGE_DONE = 5,
    VQZBANK_STAGE_FAILED = 6,
    VQZBANK_STAGE_WARNING = 7
} VQZBANK_STAGE;

typedef struct VQZBANK_STAGE_MESSAGE {
    int code;
    char text[256];
} VQZBANK_STAGE_MESSAGE;

typedef struct VQZBANK_PROGRESSITEM {
    int subSound;
    int worker;
    int stage;
    const VQZBANK_STAGE_MESSAGE* detail;
} VQZBANK_PROGRESSITEM;

VQZBANK_API VQZBANK_RESULT VQZBank_Init(int version, unsigned int initFlags, unsigned int workerCount,
                                        const char* cacheDirectory);
VQZBANK_API VQZBANK_RESULT VQZBank_Build(const VQZBANK_SUBSOUND_DESC* subSounds, unsigned int count, int format,
                                         unsigned int buildFlags, unsigned int quality, const char* key,
                                         const char* outputPath);
VQZBANK_API VQZBANK_RESULT VQZBank_BuildCancel(void);
VQZBANK_API VQZBANK_RESULT VQZBank_FetchNextProgressItem(const VQZBANK_PROGRESSITEM** item);
VQZBANK_API VQZBANK_RESULT VQZBank_ReleaseProgressItem(const VQZBANK_PROGRESSITEM* item);
VQZBANK_API VQZBANK_RESULT VQZBank_Release(void);
/* Text of a result code; "Unknown error." for values outside the table. */
VQZBANK_API const char* VQZBank_ResultText(VQZBANK_RESULT result);

#ifdef __cplusplus
}
#endif

#endif

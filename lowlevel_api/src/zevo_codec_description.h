// Description record of codecs (216 bytes; the first 88 are the plain form of plug-in libraries).
#pragma once

#include "zevo_common.h"

typedef struct ZEVO_CODEC_STATE ZEVO_CODEC_STATE;
typedef ZEVO_RESULT (*ZEVO_CODEC_CALLBACK)(ZEVO_CODEC_STATE* state, ...);

typedef struct ZEVO_CODEC_DESCRIPTION {
    const char* name;
    unsigned int version;
    int defaultasstream;
    unsigned int timeunits;
    ZEVO_CODEC_CALLBACK open;
    ZEVO_CODEC_CALLBACK close;
    ZEVO_CODEC_CALLBACK read;
    ZEVO_CODEC_CALLBACK getlength;
    ZEVO_CODEC_CALLBACK setposition;
    ZEVO_CODEC_CALLBACK getposition;
    ZEVO_CODEC_CALLBACK soundcreate;
    ZEVO_CODEC_CALLBACK getwaveformat;
    // Extended part, from offset 88.
    unsigned int type;
    int size;
    void* library;
    unsigned int pluginhandle;
    unsigned int dspcodecpool;
    char reserved[8];
    ZEVO_CODEC_CALLBACK reset;
    ZEVO_CODEC_CALLBACK internal[8];
    ZEVO_CODEC_CALLBACK getcontextinfo;
    ZEVO_CODEC_CALLBACK initsound;
    ZEVO_CODEC_CALLBACK releasesound;
} ZEVO_CODEC_DESCRIPTION;

#define ZEVO_CODEC_DESCRIPTION_PLAIN_SIZE 88

#ifdef __cplusplus
static_assert(sizeof(ZEVO_CODEC_DESCRIPTION) == 216, "codec description is 216 bytes");
static_assert(offsetof(ZEVO_CODEC_DESCRIPTION, open) == 24, "layout");
static_assert(offsetof(ZEVO_CODEC_DESCRIPTION, type) == 88, "layout");
static_assert(offsetof(ZEVO_CODEC_DESCRIPTION, library) == 96, "layout");
static_assert(offsetof(ZEVO_CODEC_DESCRIPTION, pluginhandle) == 104, "layout");
static_assert(offsetof(ZEVO_CODEC_DESCRIPTION, reset) == 120, "layout");
static_assert(offsetof(ZEVO_CODEC_DESCRIPTION, getcontextinfo) == 192, "layout");
#endif

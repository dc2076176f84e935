// The controls of the stand-in DirectSound library that the DirectSound tests set and read.
#pragma once

#include "zevo_os_dsound.h"

struct FakeDSoundControl
{
    int devices;        // listed after the default device (which has no GUID)
    int captureDevices;
    uint32_t speakerConfig;
    Zevo::DSRESULT cooperativeResult;
    uint32_t playCursor;
    uint32_t writeCursor;
    uint32_t captureReadCursor;
    int loseNextLock;
    // What the output asked for.
    Zevo::DSBufferDesc lastDesc;
    Zevo::DSWaveFormat lastFormat;
    Zevo::DSWaveFormat primaryFormat;
    int playing;
    int restored;
    int volumeSet;
    uint8_t* buffer;
    uint32_t bufferBytes;
    uint8_t* captureBuffer;
    uint32_t captureBytes;
    int captureStarted;
};

// The DirectSound interface as the DirectSound output uses it: the entry points it looks up by name in the library
// it loads at run time, the device, buffer and capture objects, and the records handed to them.
#pragma once

#include "zevo_common.h"

#include <stdint.h>

namespace Zevo {

typedef int32_t DSRESULT;
#define DS_OK 0
#define DSERR_GENERIC ((DSRESULT)0x80004005u)
#define DSERR_INVALIDPARAM ((DSRESULT)0x80070057u)
#define DSERR_ALLOCATED ((DSRESULT)0x8878000Au)
#define DSERR_BUFFERLOST ((DSRESULT)0x88780096u)

#define DSSCL_PRIORITY 2u
#define DSBCAPS_PRIMARYBUFFER 0x1u
#define DSBCAPS_CTRL3D 0x10u
#define DSBCAPS_CTRLVOLUME 0x80u
#define DSBCAPS_GLOBALFOCUS 0x8000u
#define DSBCAPS_GETCURRENTPOSITION2 0x10000u
#define DSBPLAY_LOOPING 0x1u
#define DSCBSTART_LOOPING 0x1u

/// Speaker configurations (low 16 bits of the device's answer).
enum
{
    DSSPEAKER_HEADPHONE = 1,
    DSSPEAKER_MONO = 2,
    DSSPEAKER_QUAD = 3,
    DSSPEAKER_STEREO = 4,
    DSSPEAKER_SURROUND = 5,
    DSSPEAKER_5POINT1_BACK = 6,
    DSSPEAKER_7POINT1_WIDE = 7,
    DSSPEAKER_7POINT1_SURROUND = 8,
    DSSPEAKER_5POINT1_SURROUND = 9
};

/// A wave format, plain (tag 1) or extensible (tag 0xFFFE with the fields after cbSize).
struct DSWaveFormat
{
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t cbSize;
    uint16_t validBitsPerSample;
    uint32_t channelMask;
    /// True for the IEEE float sub-format, false for PCM.
    bool subFormatFloat;
};

struct DSBufferDesc
{
    uint32_t size;
    uint32_t flags;
    uint32_t bufferBytes;
    const DSWaveFormat* format;
};

class IDirectSoundBuffer
{
public:
    virtual uint32_t Release() = 0;
    virtual DSRESULT GetCurrentPosition(uint32_t* play, uint32_t* write) = 0;
    virtual DSRESULT Lock(uint32_t offset, uint32_t bytes, void** p1, uint32_t* l1, void** p2, uint32_t* l2,
                          uint32_t flags) = 0;
    virtual DSRESULT Unlock(void* p1, uint32_t l1, void* p2, uint32_t l2) = 0;
    virtual DSRESULT Restore() = 0;
    virtual DSRESULT Play(uint32_t reserved, uint32_t priority, uint32_t flags) = 0;
    virtual DSRESULT Stop() = 0;
    virtual DSRESULT SetCurrentPosition(uint32_t position) = 0;
    virtual DSRESULT SetVolume(int32_t volume) = 0;
    virtual DSRESULT SetFormat(const DSWaveFormat* format) = 0;

protected:
    ~IDirectSoundBuffer() = default;
};

class IDirectSound8
{
public:
    virtual uint32_t Release() = 0;
    virtual DSRESULT CreateSoundBuffer(const DSBufferDesc* desc, IDirectSoundBuffer** buffer, void* outer) = 0;
    virtual DSRESULT GetCaps(void* caps) = 0;
    virtual DSRESULT SetCooperativeLevel(void* window, uint32_t level) = 0;
    virtual DSRESULT GetSpeakerConfig(uint32_t* config) = 0;

protected:
    ~IDirectSound8() = default;
};

class IDirectSoundCaptureBuffer
{
public:
    virtual uint32_t Release() = 0;
    virtual DSRESULT Start(uint32_t flags) = 0;
    virtual DSRESULT Stop() = 0;
    virtual DSRESULT GetCurrentPosition(uint32_t* capture, uint32_t* read) = 0;
    virtual DSRESULT Lock(uint32_t offset, uint32_t bytes, void** p1, uint32_t* l1, void** p2, uint32_t* l2,
                          uint32_t flags) = 0;
    virtual DSRESULT Unlock(void* p1, uint32_t l1, void* p2, uint32_t l2) = 0;

protected:
    ~IDirectSoundCaptureBuffer() = default;
};

class IDirectSoundCapture
{
public:
    virtual uint32_t Release() = 0;
    virtual DSRESULT CreateCaptureBuffer(const DSBufferDesc* desc, IDirectSoundCaptureBuffer** buffer, void* outer) = 0;

protected:
    ~IDirectSoundCapture() = default;
};

/// Called once per device: its GUID (null for the default device), UTF-16 description and module; non-zero goes on.
typedef int (*DSEnumCallback)(const ZEVO_GUID* guid, const char16_t* description, const char16_t* module,
                              void* context);
typedef DSRESULT (*DirectSoundCreateFunc)(const ZEVO_GUID* guid, IDirectSound8** device, void* outer);
typedef DSRESULT (*DirectSoundEnumerateFunc)(DSEnumCallback callback, void* context);
typedef DSRESULT (*DirectSoundCaptureCreateFunc)(const ZEVO_GUID* guid, IDirectSoundCapture** device, void* outer);

} // namespace Zevo

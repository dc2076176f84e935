// Wave layer: the legacy wave-out and wave-in calls (devices by number, open with a PCM format, buffers handed to
// the device by header, a looping play buffer, byte positions, completion callbacks) over the audio-endpoint
// layer's devices. Results keep the multimedia system's numbers, so callers map them as they always did.
#pragma once

#include "zevo_common.h"

#include <stdint.h>

namespace Zevo {

typedef uint32_t ZEVO_WAVE_RESULT;

enum : uint32_t
{
    MMSYSERR_NOERROR = 0,
    MMSYSERR_ERROR = 1,
    MMSYSERR_BADDEVICEID = 2,
    MMSYSERR_ALLOCATED = 4,
    MMSYSERR_INVALHANDLE = 5,
    MMSYSERR_NODRIVER = 6,
    MMSYSERR_NOMEM = 7,
    MMSYSERR_INVALPARAM = 11,
    WAVERR_BADFORMAT = 32,
    WAVERR_STILLPLAYING = 33,
    WAVERR_UNPREPARED = 34,
    WAVERR_SYNC = 35
};

enum : uint16_t
{
    WAVE_FORMAT_PCM = 1,
    WAVE_FORMAT_IEEE_FLOAT = 3,
    WAVE_FORMAT_EXTENSIBLE = 0xFFFE
};

/// Header flags.
enum : uint32_t
{
    WHDR_DONE = 0x1,
    WHDR_PREPARED = 0x2,
    WHDR_BEGINLOOP = 0x4,
    WHDR_ENDLOOP = 0x8,
    WHDR_INQUEUE = 0x10
};

/// Wave-in messages to the completion function.
enum : unsigned int
{
    WIM_OPEN = 0x3BE,
    WIM_CLOSE = 0x3BF,
    WIM_DATA = 0x3C0
};

/// Capability bits of the standard formats (rate group, mono/stereo, 8/16 bits): 11.025 kHz 0x1-0x8,
/// 22.05 kHz 0x10-0x80, 44.1 kHz 0x100-0x800, 48 kHz 0x1000-0x8000, 96 kHz 0x10000-0x80000.
enum : uint32_t
{
    WAVE_FORMAT_1M08 = 0x1,
    WAVE_FORMAT_2S16 = 0x80,
    WAVE_FORMAT_4S16 = 0x800,
    WAVE_FORMAT_48S16 = 0x8000,
    WAVE_FORMAT_96S16 = 0x80000
};

/// A wave format; `subFormatFloat` tells float from integer data in the extensible form.
struct WaveFormat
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
    bool subFormatFloat;
};

struct WaveHeader
{
    char* lpData;
    uint32_t dwBufferLength;
    uint32_t dwBytesRecorded;
    uintptr_t dwUser;
    uint32_t dwFlags;
    uint32_t dwLoops;
    WaveHeader* lpNext; // the layer's queue link
};

struct WaveCaps
{
    char name[128]; // UTF-8
    uint32_t formats;
    uint16_t channels;
};

struct WaveOut;
struct WaveIn;

typedef void (*WaveInProc)(WaveIn* handle, unsigned int message, uintptr_t instance, uintptr_t param1,
                           uintptr_t param2);

/// A device's stream below the layer: the ALSA stream of an endpoint, or a test's device.
class WaveStream
{
public:
    virtual ~WaveStream() = default;
    virtual ZEVO_WAVE_RESULT start() = 0;
    /// Waits until the device wants or has data, at most `timeoutMs`.
    virtual void wait(int timeoutMs) = 0;
    /// Render: frames the device takes now; `write` queues them. Capture: `read` returns frames captured.
    virtual uint32_t writable() = 0;
    virtual ZEVO_WAVE_RESULT write(const void* frames, uint32_t count) = 0;
    virtual uint32_t read(void* frames, uint32_t maxCount) = 0;
    /// Frames the device has played since start.
    virtual uint64_t framesPlayed() = 0;
    /// Wakes a `wait` at once (for closing).
    virtual void interrupt() = 0;
};

/// Where the layer finds its devices: the endpoint layer's, unless a test installs its own.
class WaveDeviceProvider
{
public:
    virtual ~WaveDeviceProvider() = default;
    virtual uint32_t count(bool capture) = 0;
    virtual ZEVO_WAVE_RESULT caps(bool capture, uint32_t id, WaveCaps* caps) = 0;
    virtual ZEVO_WAVE_RESULT open(bool capture, uint32_t id, const WaveFormat* format, WaveStream** stream) = 0;
};

/// Test seam: replaces the devices (null restores the system's).
void ZEVO_OS_Wave_SetProvider(WaveDeviceProvider* provider);

uint32_t ZEVO_OS_WaveOut_GetNumDevs();
ZEVO_WAVE_RESULT ZEVO_OS_WaveOut_GetDevCaps(uint32_t id, WaveCaps* caps);
ZEVO_WAVE_RESULT ZEVO_OS_WaveOut_Open(WaveOut** handle, uint32_t id, const WaveFormat* format);
ZEVO_WAVE_RESULT ZEVO_OS_WaveOut_PrepareHeader(WaveOut* handle, WaveHeader* header);
ZEVO_WAVE_RESULT ZEVO_OS_WaveOut_UnprepareHeader(WaveOut* handle, WaveHeader* header);
/// Queues a prepared header; a header flagged BEGINLOOP and ENDLOOP plays `dwLoops` times (0xFFFFFFFF: endless).
ZEVO_WAVE_RESULT ZEVO_OS_WaveOut_Write(WaveOut* handle, WaveHeader* header);
/// Bytes played since the open or the last reset.
ZEVO_WAVE_RESULT ZEVO_OS_WaveOut_GetPosition(WaveOut* handle, uint64_t* bytes);
/// Stops playback and hands every queued header back as done.
ZEVO_WAVE_RESULT ZEVO_OS_WaveOut_Reset(WaveOut* handle);
ZEVO_WAVE_RESULT ZEVO_OS_WaveOut_Close(WaveOut* handle);

uint32_t ZEVO_OS_WaveIn_GetNumDevs();
ZEVO_WAVE_RESULT ZEVO_OS_WaveIn_GetDevCaps(uint32_t id, WaveCaps* caps);
/// Opens a capture device; `callback` gets WIM_DATA with the filled header (as param1) on the layer's thread.
ZEVO_WAVE_RESULT ZEVO_OS_WaveIn_Open(WaveIn** handle, uint32_t id, const WaveFormat* format, WaveInProc callback,
                                     uintptr_t instance);
ZEVO_WAVE_RESULT ZEVO_OS_WaveIn_PrepareHeader(WaveIn* handle, WaveHeader* header);
ZEVO_WAVE_RESULT ZEVO_OS_WaveIn_UnprepareHeader(WaveIn* handle, WaveHeader* header);
ZEVO_WAVE_RESULT ZEVO_OS_WaveIn_AddBuffer(WaveIn* handle, WaveHeader* header);
ZEVO_WAVE_RESULT ZEVO_OS_WaveIn_Start(WaveIn* handle);
/// Stops capture and hands every queued header back as done (no callbacks after it returns).
ZEVO_WAVE_RESULT ZEVO_OS_WaveIn_Reset(WaveIn* handle);
ZEVO_WAVE_RESULT ZEVO_OS_WaveIn_Close(WaveIn* handle);

} // namespace Zevo

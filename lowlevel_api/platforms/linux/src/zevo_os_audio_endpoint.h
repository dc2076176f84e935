// Audio endpoint layer over ALSA: the device list with stable endpoint ids and friendly names, the shared
// format of a device, and float render streams (through the "plug" layer) that wait for their device.
#pragma once

#include "zevo_common.h"

namespace Zevo {

/// Status of an endpoint call, in the 32-bit form the output logs ("returned 0x%X").
typedef uint32_t ZEVO_ENDPOINT_STATUS;

#define ZEVO_ENDPOINT_OK 0u
/// No such endpoint (for instance no default device).
#define ZEVO_ENDPOINT_E_NOTFOUND 0x80070490u
/// The device went away.
#define ZEVO_ENDPOINT_E_DEVICE_INVALIDATED 0x88890004u
#define ZEVO_ENDPOINT_E_FAIL 0x80004005u
#define ZEVO_ENDPOINT_E_OUTOFMEMORY 0x8007000Eu
#define ZEVO_ENDPOINT_E_INVALIDARG 0x80070057u
/// Other system errors: 0x80070000 with the errno in the low 16 bits.
#define ZEVO_ENDPOINT_E_ERRNO(e) (0x80070000u | ((uint32_t)(e)&0xFFFFu))

/// Endpoint ids hold a device part in braces, a dot and the endpoint GUID in braces.
#define ZEVO_ENDPOINT_ID_LENGTH 56

enum ZEVO_ENDPOINT_FLOW
{
    ZEVO_ENDPOINT_RENDER = 0,
    ZEVO_ENDPOINT_CAPTURE = 1,
    /// Both flows (counting and listing only).
    ZEVO_ENDPOINT_ALL = 2
};

/// The shared format of a device: 32-bit float samples.
struct AudioEndpointFormat
{
    int channels;
    int rate;
    /// Speakers in the system's speaker-mask bits (front left 0x1 ... side right 0x400).
    unsigned int channelMask;
};

#define ZEVO_ENDPOINT_MAX 64

struct AudioEndpoint
{
    char mId[ZEVO_ENDPOINT_ID_LENGTH + 1];
    char mDevice[256];
    char mName[256];
    ZEVO_ENDPOINT_FLOW mFlow;
};

/// A snapshot of the device list, kept in its owner's memory.
struct AudioEndpointEnumerator
{
    int mCount;
    int mDefault[2];
    AudioEndpoint mEndpoints[ZEVO_ENDPOINT_MAX];

    const AudioEndpoint* find(const char* id) const;
};

struct AudioEndpointStream;

/// True when the system's device list can be read (whether or not it holds a device).
bool ZEVO_OS_AudioEndpoint_IsAvailable();

/// Number of playback devices present now (the device-change check compares it between polls).
int ZEVO_OS_AudioEndpoint_GetRenderDeviceCount();

/// Lists the present devices ("null" is not a device). Fails only when the device list cannot be read.
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_Enumerate(AudioEndpointEnumerator* enumerator);

/// Id of the default device of a flow; ZEVO_ENDPOINT_E_NOTFOUND when there is none.
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_GetDefault(AudioEndpointEnumerator* enumerator, ZEVO_ENDPOINT_FLOW flow,
                                                      char* id, int idCapacity);
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_GetCount(AudioEndpointEnumerator* enumerator, ZEVO_ENDPOINT_FLOW flow,
                                                    int* count);
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_GetId(AudioEndpointEnumerator* enumerator, ZEVO_ENDPOINT_FLOW flow,
                                                 int index, char* id, int idCapacity);
/// Friendly name of an endpoint, in UTF-8.
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_GetFriendlyName(AudioEndpointEnumerator* enumerator, const char* id,
                                                           char* name, int nameCapacity);
/// The device's shared format: 2 channels when it takes them, else its smallest count; 48000 Hz or the nearest.
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_GetMixFormat(AudioEndpointEnumerator* enumerator, const char* id,
                                                        AudioEndpointFormat* format);

/// Opens a float render stream of `periodFrames` periods and a buffer of about `bufferFrames`.
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_OpenRender(AudioEndpointEnumerator* enumerator, const char* id,
                                                      const AudioEndpointFormat* format, unsigned int periodFrames,
                                                      unsigned int bufferFrames, AudioEndpointStream** stream);
/// Buffer length in frames and the device period in frames.
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_GetBufferSize(AudioEndpointStream* stream, unsigned int* bufferFrames,
                                                         unsigned int* periodFrames);
/// Writes silence into the whole buffer and starts the device.
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_Start(AudioEndpointStream* stream);
/// Waits until the device wants data or `timeoutMs` passed; `signalled` false after a time-out.
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_Wait(AudioEndpointStream* stream, int timeoutMs, bool* signalled);
/// Frames queued on the device and not yet played.
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_GetPadding(AudioEndpointStream* stream, unsigned int* frames);
/// Queues interleaved float frames (at most the free room of the buffer).
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_Write(AudioEndpointStream* stream, const float* frames,
                                                 unsigned int count);
/// Stops the device and frees the stream.
void ZEVO_OS_AudioEndpoint_Close(AudioEndpointStream* stream);

/// Flow of an endpoint; ZEVO_ENDPOINT_E_NOTFOUND for an id not in the list.
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_GetFlow(AudioEndpointEnumerator* enumerator, const char* id,
                                                   ZEVO_ENDPOINT_FLOW* flow);

/// The format a device is asked about for exclusive compressed playback: an IEC 61937 stream of 16-bit frames.
struct AudioEndpointBitstreamFormat
{
    int channels;
    int rate;
    /// The stream's sub-format GUID (which compressed format the bursts carry).
    ZEVO_GUID subFormat;
};

#define ZEVO_ENDPOINT_E_UNSUPPORTED_FORMAT 0x88890008u

#define ZEVO_ENDPOINT_E_DEVICE_IN_USE 0x8889000Au

/// An exclusive bitstream stream: the device asks for a whole buffer of frames at a time.
class AudioEndpointBitstreamStream
{
public:
    virtual ~AudioEndpointBitstreamStream() = default;
    /// Device buffer length in frames.
    virtual unsigned int bufferFrames() = 0;
    virtual ZEVO_ENDPOINT_STATUS start() = 0;
    virtual ZEVO_ENDPOINT_STATUS stop() = 0;
    /// Waits until the device wants its next buffer or `timeoutMs` passed.
    virtual ZEVO_ENDPOINT_STATUS wait(int timeoutMs, bool* signalled) = 0;
    /// Hands the device one buffer (`bufferFrames` frames); null data plays silence.
    virtual ZEVO_ENDPOINT_STATUS write(const void* frames) = 0;
};

/// Devices that take an exclusive bitstream. The devices of this platform take PCM only, so without a test's
/// own devices every present endpoint answers ZEVO_ENDPOINT_E_UNSUPPORTED_FORMAT.
class AudioEndpointBitstreamDevices
{
public:
    virtual ~AudioEndpointBitstreamDevices() = default;
    virtual ZEVO_ENDPOINT_STATUS isSupported(const char* id, const AudioEndpointBitstreamFormat* format) = 0;
    virtual ZEVO_ENDPOINT_STATUS open(const char* id, const AudioEndpointBitstreamFormat* format,
                                      AudioEndpointBitstreamStream** stream) = 0;
};

/// Whether the device plays the bitstream exclusively (ZEVO_ENDPOINT_E_NOTFOUND for an id not in the list).
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_IsBitstreamSupported(AudioEndpointEnumerator* enumerator, const char* id,
                                                                const AudioEndpointBitstreamFormat* format);
/// Opens the device exclusively for the bitstream (the caller deletes the stream).
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_OpenBitstream(AudioEndpointEnumerator* enumerator, const char* id,
                                                         const AudioEndpointBitstreamFormat* format,
                                                         AudioEndpointBitstreamStream** stream);
/// Test seam: bitstream devices of a test's own (null restores the system's).
void ZEVO_OS_AudioEndpoint_SetBitstreamDevices(AudioEndpointBitstreamDevices* devices);

/// Opens a float capture stream of about `bufferFrames`. On a capture endpoint it records the device; with
/// `loopback` on a render endpoint it records what this process plays on that device.
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_OpenCapture(AudioEndpointEnumerator* enumerator, const char* id,
                                                       const AudioEndpointFormat* format, unsigned int bufferFrames,
                                                       bool loopback, AudioEndpointStream** stream);
/// Frames captured and not yet released (the packet handed out included).
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_GetCapturePadding(AudioEndpointStream* stream, unsigned int* frames);
/// The next packet of captured frames (at most one device period); 0 frames when nothing waits. Until it is
/// released the same packet is handed out again.
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_GetPacket(AudioEndpointStream* stream, const float** data,
                                                     unsigned int* frames);
/// Releases the packet: `frames` 0 keeps it for the next GetPacket, its frame count consumes it.
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_ReleasePacket(AudioEndpointStream* stream, unsigned int frames);
/// Stops a capture stream (it can be started again).
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_Stop(AudioEndpointStream* stream);

/// Device states reported by the notices.
#define ZEVO_ENDPOINT_STATE_ACTIVE 0x1u
#define ZEVO_ENDPOINT_STATE_NOTPRESENT 0x4u

/// Receiver of device notices. The calls come on the layer's watch thread (or the thread that runs
/// ZEVO_OS_AudioEndpoint_CheckForChanges) and must return quickly.
class AudioEndpointNotificationClient
{
public:
    virtual void onDeviceStateChanged(const char* id, unsigned int state) = 0;
    virtual void onDeviceAdded(const char* id) = 0;
    virtual void onDeviceRemoved(const char* id) = 0;
    virtual void onDefaultDeviceChanged(ZEVO_ENDPOINT_FLOW flow, const char* id) = 0;
    virtual void onPropertyValueChanged(const char* id) = 0;

protected:
    ~AudioEndpointNotificationClient() = default;
};

/// Starts delivering device notices to `client`; the first client starts the watch on the device list.
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_RegisterNotification(AudioEndpointNotificationClient* client);
/// Stops the notices; no call reaches the client after this returns.
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_UnregisterNotification(AudioEndpointNotificationClient* client);
/// Compares the device list with the one seen last and sends the notices for what changed (the watch
/// thread's step).
void ZEVO_OS_AudioEndpoint_CheckForChanges();
/// Milliseconds between two looks of the watch thread (1000 by default); 0 runs no thread, so that only
/// ZEVO_OS_AudioEndpoint_CheckForChanges sends notices. Takes effect when the watch starts next (with the
/// first registered client).
void ZEVO_OS_AudioEndpoint_SetWatchInterval(int milliseconds);

/// The millisecond clock of the device notices.
unsigned int ZEVO_OS_AudioEndpoint_GetTimeMs();
/// Replaces that clock (null restores the system's); for tests of the notices' timing.
void ZEVO_OS_AudioEndpoint_SetClock(unsigned int (*clock)());

} // namespace Zevo

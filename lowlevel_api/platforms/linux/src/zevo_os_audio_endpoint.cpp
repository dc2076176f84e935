/*
 * Lists ALSA PCM devices as render and capture endpoints, opens float streams on them and tells
 * clients when the list changes. A caller fills an AudioEndpointEnumerator first, because the open
 * calls look the id up there to get the device name. Render streams are started and then written
 * to; capture streams hand out one packet at a time, which is released before the next is read.
 * Loopback captures have no ALSA device of their own: the write path copies accepted frames into
 * their rings under a shared lock. A watch thread compares each new list with the last one.
 */
#include "zevo_os_audio_endpoint.h"

#include "zevo_memory.h"
#include "zevo_string.h"

#include "zevo_os_misc.h"

#include <atomic>
#include <alsa/asoundlib.h>
#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace Zevo {

namespace {

// ALSA calls return a negative errno on failure and zero or a positive count on success, so any
// non-negative value maps to OK. Errors that mean the device has gone share one status; those
// without a status of their own keep their errno inside ZEVO_ENDPOINT_E_ERRNO.
ZEVO_ENDPOINT_STATUS statusFromAlsa(int error)
{
    if (error >= 0)
        return ZEVO_ENDPOINT_OK;
    switch (-error) {
    case ENODEV:
    case ENXIO:
    case EBADFD:
    case ESHUTDOWN:
        return ZEVO_ENDPOINT_E_DEVICE_INVALIDATED;
    case ENOENT:
        return ZEVO_ENDPOINT_E_NOTFOUND;
    case ENOMEM:
        return ZEVO_ENDPOINT_E_OUTOFMEMORY;
    case EINVAL:
        return ZEVO_ENDPOINT_E_INVALIDARG;
    default:
        return ZEVO_ENDPOINT_E_ERRNO(-error);
    }
}

// Stable 16-byte id of a device name: two FNV-1a hashes with different bases.
void guidFromName(const char* name, ZEVO_ENDPOINT_FLOW flow, uint8_t out[16])
{
    // The flow goes into the first hash, so a device name that serves both playback and capture
    // gets two different ids.
    uint64_t a = 0xcbf29ce484222325ull ^ (uint64_t)flow;
    uint64_t b = 0x84222325cbf29ce4ull;
    for (const unsigned char* p = (const unsigned char*)name; *p; p++) {
        a = (a ^ *p) * 0x100000001b3ull;
        b = (b ^ *p) * 0x100000001b3ull;
        // This extra shift makes the second hash mix differently from the first, beyond its
        // different start value.
        b ^= b >> 29;
    }
    // Bytes are taken by shifting, lowest first, so the id does not depend on the machine's byte
    // order. The first hash fills bytes 0 to 7 and the second 8 to 15.
    for (int i = 0; i < 8; i++) {
        out[i] = (uint8_t)(a >> (8 * i));
        out[8 + i] = (uint8_t)(b >> (8 * i));
    }
}

// `id` must hold ZEVO_ENDPOINT_ID_LENGTH + 1 bytes. The text has 55 characters: 17 for the prefix
// with its flow digit and dot, then 38 for the braced hex part.
void makeId(const char* device, ZEVO_ENDPOINT_FLOW flow, char* id)
{
    uint8_t g[16];
    guidFromName(device, flow, g);
    snprintf(id, ZEVO_ENDPOINT_ID_LENGTH + 1,
             "{0.0.%d.00000000}.{%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
             flow == ZEVO_ENDPOINT_CAPTURE ? 1 : 0, g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9], g[10],
             g[11], g[12], g[13], g[14], g[15]);
}

// Speaker masks of the usual channel counts (ALSA's 5.1 and 7.1 orders put the surround pair at the back).
unsigned int maskFromChannels(int channels)
{
    // Each mask has one bit per channel, for example 0x3F has six and 0x63F has eight. Counts not
    // listed, such as 3 or 7, give 0, meaning that no layout is known.
    switch (channels) {
    case 1:
        return 0x4;
    case 2:
        return 0x3;
    case 4:
        return 0x33;
    case 5:
        return 0x607;
    case 6:
        return 0x3F;
    case 8:
        return 0x63F;
    default:
        return 0;
    }
}

} // namespace

// Compares ids exactly, case included. The result points into this enumerator's own array, so it
// holds only until the list is filled again or goes away.
const AudioEndpoint* AudioEndpointEnumerator::find(const char* id) const
{
    if (!id)
        return nullptr;
    for (int i = 0; i < mCount; i++)
        if (strcmp(mEndpoints[i].mId, id) == 0)
            return &mEndpoints[i];
    return nullptr;
}

// State of one open stream of any of three kinds: render, device capture, or loopback capture. The
// first two use mPcm, while a loopback leaves it null and uses the ring instead. mPacket exists
// for both capture kinds.
struct AudioEndpointStream
{
    snd_pcm_t* mPcm;
    int mChannels;
    unsigned int mBufferFrames;
    unsigned int mPeriodFrames;
    /// ALSA device name (render streams feed the loopback captures of the same device).
    char mDevice[256];
    bool mCapture;
    /// One device period of captured frames, handed out until released.
    float* mPacket;
    // Frames in mPacket that were handed out and not yet released; 0 means that the next
    // ZEVO_OS_AudioEndpoint_GetPacket may fetch new ones.
    unsigned int mPacketFrames;
    /// Loopback capture: a ring of the frames this process rendered on the device.
    bool mLoopback;
    // Set by start and cleared by stop for loopback streams, under sLoopbackLock, since a
    // rendering thread reads it in feedLoopback.
    bool mRunning;
    float* mRing;
    // Ring position of the oldest unread frame, counted in frames. Together with mRingFill it
    // gives the write position, so an empty and a full ring can be told apart.
    unsigned int mRingRead;
    unsigned int mRingFill;
    AudioEndpointStream* mNextLoopback;
};

namespace {

// Loopback captures that are open, guarded by sLoopbackLock (render streams write into them).
pthread_mutex_t sLoopbackLock = PTHREAD_MUTEX_INITIALIZER;
AudioEndpointStream* sLoopbackHead = nullptr;

// Copies rendered frames into every running loopback capture of the device; what does not fit is dropped.
void feedLoopback(const AudioEndpointStream* render, const float* data, unsigned int frames)
{
    pthread_mutex_lock(&sLoopbackLock);
    for (AudioEndpointStream* lb = sLoopbackHead; lb; lb = lb->mNextLoopback) {
        // Streams are matched by ALSA device name, so a capture gets the sound that this process
        // writes to the same device, from any number of render streams.
        if (!lb->mRunning || strcmp(lb->mDevice, render->mDevice) != 0)
            continue;
        const unsigned int room = lb->mBufferFrames - lb->mRingFill;
        const unsigned int take = frames < room ? frames : room;
        for (unsigned int f = 0; f < take; f++) {
            // The write position wraps at the ring's end. With 1000 frames, a read position of 900
            // and a fill of 50, frame 60 lands at 1010 % 1000 = 10.
            const unsigned int at = (lb->mRingRead + lb->mRingFill + f) % lb->mBufferFrames;
            float* out = lb->mRing + (size_t)at * (size_t)lb->mChannels;
            const float* in = data + (size_t)f * (size_t)render->mChannels;
            // The two sides may differ in channel count: a stereo render fed to a 6-channel
            // capture fills channels 0 and 1 and zeroes the rest, and surplus render channels are
            // left out.
            for (int c = 0; c < lb->mChannels; c++)
                out[c] = c < render->mChannels ? in[c] : 0.0f;
        }
        lb->mRingFill += take;
    }
    pthread_mutex_unlock(&sLoopbackLock);
}

} // namespace

// Succeeds when ALSA can produce its list of PCM names at all, even if that list has no usable
// device in it.
bool ZEVO_OS_AudioEndpoint_IsAvailable()
{
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0)
        return false;
    snd_device_name_free_hint(hints);
    return true;
}

// A failed enumeration counts as zero devices, so the caller can't tell an error from an empty
// list here.
int ZEVO_OS_AudioEndpoint_GetRenderDeviceCount()
{
    AudioEndpointEnumerator list;
    int count = 0;
    if (ZEVO_OS_AudioEndpoint_Enumerate(&list) != ZEVO_ENDPOINT_OK)
        return 0;
    ZEVO_OS_AudioEndpoint_GetCount(&list, ZEVO_ENDPOINT_RENDER, &count);
    return count;
}

ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_Enumerate(AudioEndpointEnumerator* e)
{
    if (!e)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    memset(e, 0, sizeof(*e));
    // Index 0 is a real endpoint, so "no default" has to be -1 and must be set after the memset.
    e->mDefault[0] = e->mDefault[1] = -1;
    void** hints = nullptr;
    int error = snd_device_name_hint(-1, "pcm", &hints);
    if (error < 0)
        return statusFromAlsa(error);
    // The hint array ends with a null pointer. Devices beyond ZEVO_ENDPOINT_MAX are left out and
    // the call still reports OK.
    for (void** hint = hints; *hint && e->mCount < ZEVO_ENDPOINT_MAX; hint++) {
        char* name = snd_device_name_get_hint(*hint, "NAME");
        char* desc = snd_device_name_get_hint(*hint, "DESC");
        char* ioid = snd_device_name_get_hint(*hint, "IOID");
        // "null" discards everything: it is no device.
        if (name && strcmp(name, "null") != 0) {
            // ALSA gives no IOID for a device that works in both directions, so such a device
            // makes two endpoints. The loop number doubles as the ZEVO_ENDPOINT_FLOW value and as
            // the index into mDefault. If "default" comes first with no IOID, it fills entries 0
            // and 1 and becomes the default of both flows.
            for (int flow = 0; flow < 2 && e->mCount < ZEVO_ENDPOINT_MAX; flow++) {
                const char* wanted = flow == ZEVO_ENDPOINT_RENDER ? "Output" : "Input";
                if (ioid && strcmp(ioid, wanted) != 0)
                    continue;
                AudioEndpoint& ep = e->mEndpoints[e->mCount];
                ep.mFlow = (ZEVO_ENDPOINT_FLOW)flow;
                stringCopy(ep.mDevice, name, (int)sizeof(ep.mDevice));
                stringCopy(ep.mName, desc ? desc : name, (int)sizeof(ep.mName));
                // Descriptions come as lines; the friendly name keeps them on one.
                for (char* c = ep.mName; *c; c++)
                    if (*c == '\n')
                        *c = ' ';
                makeId(ep.mDevice, ep.mFlow, ep.mId);
                // Must run before mCount is raised, because mCount is still the index of the entry
                // just filled.
                if (strcmp(name, "default") == 0)
                    e->mDefault[flow] = e->mCount;
                e->mCount++;
            }
        }
        // snd_device_name_get_hint returns allocated strings that the caller frees; a hint that is
        // absent comes back as null, which free accepts.
        free(name);
        free(desc);
        free(ioid);
    }
    snd_device_name_free_hint(hints);
    return ZEVO_ENDPOINT_OK;
}

ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_GetDefault(AudioEndpointEnumerator* e, ZEVO_ENDPOINT_FLOW flow, char* id,
                                                      int idCapacity)
{
    if (!e || !id || idCapacity <= 0 || (flow != ZEVO_ENDPOINT_RENDER && flow != ZEVO_ENDPOINT_CAPTURE))
        return ZEVO_ENDPOINT_E_INVALIDARG;
    // mDefault stays at -1 when the list had no device named "default" for this flow; the first
    // device is not used in its place.
    if (e->mDefault[flow] < 0)
        return ZEVO_ENDPOINT_E_NOTFOUND;
    stringCopy(id, e->mEndpoints[e->mDefault[flow]].mId, idCapacity);
    return ZEVO_ENDPOINT_OK;
}

ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_GetCount(AudioEndpointEnumerator* e, ZEVO_ENDPOINT_FLOW flow, int* count)
{
    if (!e || !count)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    *count = 0;
    for (int i = 0; i < e->mCount; i++)
        if (flow == ZEVO_ENDPOINT_ALL || e->mEndpoints[i].mFlow == flow)
            (*count)++;
    return ZEVO_ENDPOINT_OK;
}

ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_GetId(AudioEndpointEnumerator* e, ZEVO_ENDPOINT_FLOW flow, int index,
                                                 char* id, int idCapacity)
{
    if (!e || !id || idCapacity <= 0 || index < 0)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    for (int i = 0; i < e->mCount; i++) {
        if (flow != ZEVO_ENDPOINT_ALL && e->mEndpoints[i].mFlow != flow)
            continue;
        // `index` counts down over matching endpoints only. In a list of render, capture, render,
        // asking for render index 1 skips the capture entry and returns the third. An index past
        // the end runs out of the loop and is an invalid argument.
        if (index-- == 0) {
            stringCopy(id, e->mEndpoints[i].mId, idCapacity);
            return ZEVO_ENDPOINT_OK;
        }
    }
    return ZEVO_ENDPOINT_E_INVALIDARG;
}

ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_GetFriendlyName(AudioEndpointEnumerator* e, const char* id, char* name,
                                                           int nameCapacity)
{
    const AudioEndpoint* ep = e ? e->find(id) : nullptr;
    if (!ep)
        return ZEVO_ENDPOINT_E_NOTFOUND;
    if (!name || nameCapacity <= 0)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    stringCopy(name, ep->mName, nameCapacity);
    return ZEVO_ENDPOINT_OK;
}

// Opens the device briefly to read its limits, then picks a format inside them. It is opened by
// its own name rather than through the plug layer, so the limits are those of the device as
// listed.
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_GetMixFormat(AudioEndpointEnumerator* e, const char* id,
                                                        AudioEndpointFormat* format)
{
    const AudioEndpoint* ep = e ? e->find(id) : nullptr;
    if (!ep)
        return ZEVO_ENDPOINT_E_NOTFOUND;
    if (!format)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    snd_pcm_t* pcm = nullptr;
    // Non-blocking mode makes a busy device fail at once instead of holding the caller until it is
    // free.
    int error = snd_pcm_open(&pcm, ep->mDevice,
                             ep->mFlow == ZEVO_ENDPOINT_RENDER ? SND_PCM_STREAM_PLAYBACK : SND_PCM_STREAM_CAPTURE,
                             SND_PCM_NONBLOCK);
    if (error < 0)
        return statusFromAlsa(error);
    snd_pcm_hw_params_t* hw = nullptr;
    error = snd_pcm_hw_params_malloc(&hw);
    // Each step runs only while `error` is not negative, so the first failure is kept and the
    // clean-up below is reached on every path.
    if (error >= 0)
        error = snd_pcm_hw_params_any(pcm, hw);
    unsigned int minChannels = 0;
    unsigned int maxChannels = 0;
    unsigned int minRate = 0;
    unsigned int maxRate = 0;
    if (error >= 0)
        error = snd_pcm_hw_params_get_channels_min(hw, &minChannels);
    if (error >= 0)
        error = snd_pcm_hw_params_get_channels_max(hw, &maxChannels);
    if (error >= 0)
        error = snd_pcm_hw_params_get_rate_min(hw, &minRate, nullptr);
    if (error >= 0)
        error = snd_pcm_hw_params_get_rate_max(hw, &maxRate, nullptr);
    if (hw)
        snd_pcm_hw_params_free(hw);
    snd_pcm_close(pcm);
    if (error < 0)
        return statusFromAlsa(error);
    // Stereo is preferred when the range allows it: 1 to 8 channels gives 2, 4 to 8 gives 4, and 1
    // to 1 gives 1. A minimum outside 1 to 32 falls back to 2.
    int channels = (minChannels <= 2 && maxChannels >= 2) ? 2 : (int)minChannels;
    if (channels < 1 || channels > 32)
        channels = 2;
    // 48000 is moved into the device's range: a device that ends at 44100 gets 44100, and one that
    // starts at 96000 gets 96000.
    unsigned int rate = 48000;
    if (rate < minRate)
        rate = minRate;
    if (rate > maxRate)
        rate = maxRate;
    format->channels = channels;
    format->rate = (int)rate;
    format->channelMask = maskFromChannels(channels);
    return ZEVO_ENDPOINT_OK;
}

ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_OpenRender(AudioEndpointEnumerator* e, const char* id,
                                                      const AudioEndpointFormat* format, unsigned int periodFrames,
                                                      unsigned int bufferFrames, AudioEndpointStream** out)
{
    if (!out || !format || format->channels <= 0 || format->rate <= 0 || !periodFrames)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    *out = nullptr;
    const AudioEndpoint* ep = e ? e->find(id) : nullptr;
    if (!ep || ep->mFlow != ZEVO_ENDPOINT_RENDER)
        return ZEVO_ENDPOINT_E_NOTFOUND;

    // The plug layer converts the float stream to whatever the device takes.
    char pcmName[300];
    // The quotes keep a device name with commas or colons of its own, such as hw:0,0, together as
    // a single argument of the plug device.
    snprintf(pcmName, sizeof(pcmName), "plug:'%s'", ep->mDevice);
    snd_pcm_t* pcm = nullptr;
    // Mode 0 opens the stream blocking, which is why ZEVO_OS_AudioEndpoint_Write can wait for room
    // instead of returning early.
    int error = snd_pcm_open(&pcm, pcmName, SND_PCM_STREAM_PLAYBACK, 0);
    if (error < 0)
        return statusFromAlsa(error);

    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_uframes_t period = periodFrames;
    // A buffer no larger than one period is replaced by two periods: 480 and 0 give 960, while 480
    // and 1920 keep 1920.
    snd_pcm_uframes_t buffer = bufferFrames > periodFrames ? bufferFrames : periodFrames * 2;
    unsigned int rate = (unsigned int)format->rate;
    error = snd_pcm_hw_params_malloc(&hw);
    if (error >= 0)
        error = snd_pcm_hw_params_any(pcm, hw);
    if (error >= 0)
        error = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
    if (error >= 0)
        error = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_FLOAT_LE);
    if (error >= 0)
        error = snd_pcm_hw_params_set_channels(pcm, hw, (unsigned int)format->channels);
    // The rate must be met exactly, while the period and buffer sizes below are only requests that
    // ALSA moves to the nearest it can do.
    if (error >= 0)
        error = snd_pcm_hw_params_set_rate(pcm, hw, rate, 0);
    if (error >= 0)
        error = snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr);
    if (error >= 0)
        error = snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer);
    if (error >= 0)
        error = snd_pcm_hw_params(pcm, hw);
    if (hw)
        snd_pcm_hw_params_free(hw);
    // Reads back the sizes ALSA settled on. Padding is computed from mBufferFrames, so it has to
    // be the real buffer size and not the requested one.
    if (error >= 0)
        error = snd_pcm_get_params(pcm, &buffer, &period);
    if (error < 0) {
        snd_pcm_close(pcm);
        return statusFromAlsa(error);
    }
    // The fields a render stream does not set, such as mCapture, mLoopback and mRing, depend on
    // this memory being zeroed; start and close branch on them.
    AudioEndpointStream* stream = (AudioEndpointStream*)ZEVO_Memory_Calloc(sizeof(AudioEndpointStream));
    if (!stream) {
        snd_pcm_close(pcm);
        return ZEVO_ENDPOINT_E_OUTOFMEMORY;
    }
    stream->mPcm = pcm;
    stream->mChannels = format->channels;
    stream->mBufferFrames = (unsigned int)buffer;
    stream->mPeriodFrames = (unsigned int)period;
    stringCopy(stream->mDevice, ep->mDevice, (int)sizeof(stream->mDevice));
    *out = stream;
    return ZEVO_ENDPOINT_OK;
}

ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_GetBufferSize(AudioEndpointStream* stream, unsigned int* bufferFrames,
                                                         unsigned int* periodFrames)
{
    if (!stream)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    if (bufferFrames)
        *bufferFrames = stream->mBufferFrames;
    if (periodFrames)
        *periodFrames = stream->mPeriodFrames;
    return ZEVO_ENDPOINT_OK;
}

ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_Start(AudioEndpointStream* stream)
{
    if (!stream)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    // A loopback has no device to start. Raising the flag lets feedLoopback write into the ring
    // from now on; sound rendered earlier is not recorded.
    if (stream->mLoopback) {
        pthread_mutex_lock(&sLoopbackLock);
        stream->mRunning = true;
        pthread_mutex_unlock(&sLoopbackLock);
        return ZEVO_ENDPOINT_OK;
    }
    if (stream->mCapture) {
        // Prepare brings a stream that was stopped with snd_pcm_drop back to a state from which it
        // can start. Capture needs the explicit start, as no write would set it going.
        int error = snd_pcm_prepare(stream->mPcm);
        if (error >= 0)
            error = snd_pcm_start(stream->mPcm);
        return statusFromAlsa(error);
    }
    int error = snd_pcm_prepare(stream->mPcm);
    // Prime the whole buffer with silence so that the first period has something to play.
    unsigned int left = stream->mBufferFrames;
    float silence[256];
    memset(silence, 0, sizeof(silence));
    // Frames of silence per write: the 256 floats hold 128 stereo frames or 32 frames of 8
    // channels. More than 256 channels gives 0, which skips the loop instead of repeating empty
    // writes.
    const unsigned int chunk = (unsigned int)(sizeof(silence) / sizeof(float)) / (unsigned int)stream->mChannels;
    while (error >= 0 && left > 0 && chunk > 0) {
        snd_pcm_sframes_t n = snd_pcm_writei(stream->mPcm, silence, left < chunk ? left : chunk);
        if (n < 0) {
            error = (int)n;
            break;
        }
        left -= (unsigned int)n;
    }
    // The writes above may already have started the device through ALSA's start threshold, and
    // starting a running stream is an error, so the state is checked first.
    if (error >= 0 && snd_pcm_state(stream->mPcm) == SND_PCM_STATE_PREPARED)
        error = snd_pcm_start(stream->mPcm);
    return statusFromAlsa(error);
}

// Blocks until the device is ready for more frames or the time is up. Running out of time is not
// an error: the status is OK and `signalled` is false.
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_Wait(AudioEndpointStream* stream, int timeoutMs, bool* signalled)
{
    if (!stream)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    int result = snd_pcm_wait(stream->mPcm, timeoutMs);
    if (signalled)
        *signalled = result > 0;
    // An underrun is reported by the next padding query; here it only ends the wait.
    if (result == -EPIPE || result == -ESTRPIPE) {
        if (signalled)
            *signalled = true;
        return ZEVO_ENDPOINT_OK;
    }
    return statusFromAlsa(result < 0 ? result : 0);
}

// Frames still queued for playback, worked out as buffer size minus free room: a buffer of 1920
// with 480 free gives 1440.
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_GetPadding(AudioEndpointStream* stream, unsigned int* frames)
{
    if (!stream || !frames)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    snd_pcm_sframes_t available = snd_pcm_avail_update(stream->mPcm);
    if (available == -EPIPE || available == -ESTRPIPE) {
        // The device ran dry: start again with nothing queued.
        int error = snd_pcm_recover(stream->mPcm, (int)available, 1);
        if (error < 0)
            return statusFromAlsa(error);
        *frames = 0;
        return ZEVO_ENDPOINT_OK;
    }
    // An underrunning device can report more room than the buffer holds; the comparison below
    // turns that into 0 where an unsigned subtraction would wrap to a huge number.
    if (available < 0)
        return statusFromAlsa((int)available);
    *frames = (unsigned int)available >= stream->mBufferFrames ? 0
                                                               : stream->mBufferFrames - (unsigned int)available;
    return ZEVO_ENDPOINT_OK;
}

// Writes all `count` frames, blocking as needed, and returns early only on an error it can't
// recover from. `data` holds interleaved floats in the stream's channel count.
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_Write(AudioEndpointStream* stream, const float* data, unsigned int count)
{
    if (!stream || !data)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    while (count > 0) {
        snd_pcm_sframes_t n = snd_pcm_writei(stream->mPcm, data, count);
        // Underrun, suspend and an interrupted call are repaired and the same frames are tried
        // again; neither `data` nor `count` has moved yet.
        if (n == -EPIPE || n == -ESTRPIPE || n == -EINTR) {
            int error = snd_pcm_recover(stream->mPcm, (int)n, 1);
            if (error < 0)
                return statusFromAlsa(error);
            continue;
        }
        if (n < 0)
            return statusFromAlsa((int)n);
        // Loopback captures get just the `n` frames the device accepted, so a partial write
        // followed by another round does not record a frame twice.
        feedLoopback(stream, data, (unsigned int)n);
        data += (size_t)n * (size_t)stream->mChannels;
        count -= (unsigned int)n;
    }
    return ZEVO_ENDPOINT_OK;
}

void ZEVO_OS_AudioEndpoint_Close(AudioEndpointStream* stream)
{
    if (!stream)
        return;
    // The stream is unlinked before anything is freed; otherwise a render write on another thread
    // could copy into a ring that is gone. ZEVO_OS_AudioEndpoint_OpenCapture also calls this for
    // half-built streams, which are not in the list yet, and the search then finds nothing.
    if (stream->mLoopback) {
        pthread_mutex_lock(&sLoopbackLock);
        // `link` is the address of the pointer that leads to each stream, so removing the head
        // works the same way as removing one further down.
        for (AudioEndpointStream** link = &sLoopbackHead; *link; link = &(*link)->mNextLoopback) {
            if (*link == stream) {
                *link = stream->mNextLoopback;
                break;
            }
        }
        pthread_mutex_unlock(&sLoopbackLock);
    }
    if (stream->mPcm) {
        // Drop throws away frames that are still queued, so closing does not wait for them to
        // play.
        snd_pcm_drop(stream->mPcm);
        snd_pcm_close(stream->mPcm);
    }
    if (stream->mPacket)
        ZEVO_Memory_Free(stream->mPacket);
    if (stream->mRing)
        ZEVO_Memory_Free(stream->mRing);
    ZEVO_Memory_Free(stream);
}

ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_GetFlow(AudioEndpointEnumerator* e, const char* id, ZEVO_ENDPOINT_FLOW* flow)
{
    if (!flow)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    const AudioEndpoint* ep = e ? e->find(id) : nullptr;
    if (!ep)
        return ZEVO_ENDPOINT_E_NOTFOUND;
    *flow = ep->mFlow;
    return ZEVO_ENDPOINT_OK;
}

namespace {
// Provider of bitstream output, or null when there is none; both bitstream calls then answer with
// an unsupported format. It is not owned here, so it must outlive any call that may be using it.
std::atomic<AudioEndpointBitstreamDevices*> sBitstreamDevices { nullptr };
}

ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_IsBitstreamSupported(AudioEndpointEnumerator* e, const char* id,
                                                                const AudioEndpointBitstreamFormat* format)
{
    if (!format)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    if (!e || !e->find(id))
        return ZEVO_ENDPOINT_E_NOTFOUND;
    AudioEndpointBitstreamDevices* devices = sBitstreamDevices.load(std::memory_order_acquire);
    return devices ? devices->isSupported(id, format) : ZEVO_ENDPOINT_E_UNSUPPORTED_FORMAT;
}

ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_OpenBitstream(AudioEndpointEnumerator* e, const char* id,
                                                         const AudioEndpointBitstreamFormat* format,
                                                         AudioEndpointBitstreamStream** stream)
{
    if (!format || !stream)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    *stream = nullptr;
    if (!e || !e->find(id))
        return ZEVO_ENDPOINT_E_NOTFOUND;
    AudioEndpointBitstreamDevices* devices = sBitstreamDevices.load(std::memory_order_acquire);
    return devices ? devices->open(id, format, stream) : ZEVO_ENDPOINT_E_UNSUPPORTED_FORMAT;
}

void ZEVO_OS_AudioEndpoint_SetBitstreamDevices(AudioEndpointBitstreamDevices* devices)
{
    // The release store pairs with the acquire loads, so a thread that sees the new pointer also
    // sees the object as it was set up before this call.
    sBitstreamDevices.store(devices, std::memory_order_release);
}

ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_OpenCapture(AudioEndpointEnumerator* e, const char* id,
                                                       const AudioEndpointFormat* format, unsigned int bufferFrames,
                                                       bool loopback, AudioEndpointStream** out)
{
    if (!out || !format || format->channels <= 0 || format->rate <= 0 || !bufferFrames)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    *out = nullptr;
    const AudioEndpoint* ep = e ? e->find(id) : nullptr;
    if (!ep)
        return ZEVO_ENDPOINT_E_NOTFOUND;
    // Loopback records a render endpoint, plain capture a capture endpoint.
    if ((ep->mFlow == ZEVO_ENDPOINT_RENDER) != loopback)
        return ZEVO_ENDPOINT_E_INVALIDARG;

    AudioEndpointStream* stream = (AudioEndpointStream*)ZEVO_Memory_Calloc(sizeof(AudioEndpointStream));
    if (!stream)
        return ZEVO_ENDPOINT_E_OUTOFMEMORY;
    stream->mCapture = true;
    stream->mLoopback = loopback;
    stream->mChannels = format->channels;
    stringCopy(stream->mDevice, ep->mDevice, (int)sizeof(stream->mDevice));

    if (loopback) {
        stream->mBufferFrames = bufferFrames;
        // A period is an eighth of the buffer and at least one frame: 4800 gives 600, and 4 gives
        // 1 because 4 / 8 rounds down to 0.
        stream->mPeriodFrames = bufferFrames / 8 ? bufferFrames / 8 : 1;
        stream->mRing = (float*)ZEVO_Memory_Calloc(sizeof(float) * (size_t)bufferFrames * (size_t)format->channels);
    } else {
        char pcmName[300];
        snprintf(pcmName, sizeof(pcmName), "plug:'%s'", ep->mDevice);
        // Non-blocking, so that reading a packet with nothing recorded returns at once with
        // -EAGAIN.
        int error = snd_pcm_open(&stream->mPcm, pcmName, SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
        snd_pcm_hw_params_t* hw = nullptr;
        snd_pcm_uframes_t buffer = bufferFrames;
        snd_pcm_uframes_t period = bufferFrames / 8 ? bufferFrames / 8 : 1;
        if (error >= 0)
            error = snd_pcm_hw_params_malloc(&hw);
        if (error >= 0)
            error = snd_pcm_hw_params_any(stream->mPcm, hw);
        if (error >= 0)
            error = snd_pcm_hw_params_set_access(stream->mPcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
        if (error >= 0)
            error = snd_pcm_hw_params_set_format(stream->mPcm, hw, SND_PCM_FORMAT_FLOAT_LE);
        if (error >= 0)
            error = snd_pcm_hw_params_set_channels(stream->mPcm, hw, (unsigned int)format->channels);
        if (error >= 0)
            error = snd_pcm_hw_params_set_rate(stream->mPcm, hw, (unsigned int)format->rate, 0);
        if (error >= 0)
            error = snd_pcm_hw_params_set_period_size_near(stream->mPcm, hw, &period, nullptr);
        if (error >= 0)
            error = snd_pcm_hw_params_set_buffer_size_near(stream->mPcm, hw, &buffer);
        if (error >= 0)
            error = snd_pcm_hw_params(stream->mPcm, hw);
        if (hw)
            snd_pcm_hw_params_free(hw);
        if (error >= 0)
            error = snd_pcm_get_params(stream->mPcm, &buffer, &period);
        if (error < 0) {
            ZEVO_OS_AudioEndpoint_Close(stream);
            return statusFromAlsa(error);
        }
        stream->mBufferFrames = (unsigned int)buffer;
        stream->mPeriodFrames = (unsigned int)period;
    }
    // Allocated after the parameters are final, because ALSA may have changed the period and
    // ZEVO_OS_AudioEndpoint_GetPacket reads up to mPeriodFrames into this buffer.
    stream->mPacket =
        (float*)ZEVO_Memory_Calloc(sizeof(float) * (size_t)stream->mPeriodFrames * (size_t)format->channels);
    if (!stream->mPacket || (loopback && !stream->mRing)) {
        ZEVO_OS_AudioEndpoint_Close(stream);
        return ZEVO_ENDPOINT_E_OUTOFMEMORY;
    }
    // The stream joins the list last, once its ring and packet exist, because from here on a
    // render thread may reach it.
    if (loopback) {
        pthread_mutex_lock(&sLoopbackLock);
        stream->mNextLoopback = sLoopbackHead;
        sLoopbackHead = stream;
        pthread_mutex_unlock(&sLoopbackLock);
    }
    *out = stream;
    return ZEVO_ENDPOINT_OK;
}

// Counts the frames not yet released: those waiting in the ring or device plus those of a packet
// the caller still holds.
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_GetCapturePadding(AudioEndpointStream* stream, unsigned int* frames)
{
    if (!stream || !frames || !stream->mCapture)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    if (stream->mLoopback) {
        pthread_mutex_lock(&sLoopbackLock);
        *frames = stream->mRingFill + stream->mPacketFrames;
        pthread_mutex_unlock(&sLoopbackLock);
        return ZEVO_ENDPOINT_OK;
    }
    snd_pcm_sframes_t available = snd_pcm_avail_update(stream->mPcm);
    if (available == -EPIPE || available == -ESTRPIPE) {
        // Overrun: what was not read is lost; capture starts again.
        int error = snd_pcm_recover(stream->mPcm, (int)available, 1);
        // Recovering only prepares the stream. Playback starts again with the next writes, but a
        // capture would stay silent without this start.
        if (error >= 0)
            error = snd_pcm_start(stream->mPcm);
        if (error < 0)
            return statusFromAlsa(error);
        available = 0;
    }
    if (available < 0)
        return statusFromAlsa((int)available);
    *frames = (unsigned int)available + stream->mPacketFrames;
    return ZEVO_ENDPOINT_OK;
}

// Returns up to one period of frames, valid until it is released or the stream is stopped or
// closed. Zero frames with an OK status means that nothing has been recorded yet.
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_GetPacket(AudioEndpointStream* stream, const float** data,
                                                     unsigned int* frames)
{
    if (!stream || !data || !frames || !stream->mCapture)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    *data = stream->mPacket;
    // While a packet is held the same one is returned again, so a repeated call loses no frames
    // and does not overwrite data in use.
    if (stream->mPacketFrames) {
        *frames = stream->mPacketFrames;
        return ZEVO_ENDPOINT_OK;
    }
    if (stream->mLoopback) {
        pthread_mutex_lock(&sLoopbackLock);
        const unsigned int take = stream->mRingFill < stream->mPeriodFrames ? stream->mRingFill : stream->mPeriodFrames;
        const size_t frameFloats = (size_t)stream->mChannels;
        // Copied frame by frame because the stretch may wrap: reading 100 frames from position 950
        // of 1000 takes 950 to 999 and then 0 to 49.
        for (unsigned int f = 0; f < take; f++) {
            const unsigned int at = (stream->mRingRead + f) % stream->mBufferFrames;
            memcpy(stream->mPacket + f * frameFloats, stream->mRing + at * frameFloats, frameFloats * sizeof(float));
        }
        stream->mRingRead = (stream->mRingRead + take) % stream->mBufferFrames;
        stream->mRingFill -= take;
        stream->mPacketFrames = take;
        pthread_mutex_unlock(&sLoopbackLock);
        *frames = take;
        return ZEVO_ENDPOINT_OK;
    }
    snd_pcm_sframes_t n = snd_pcm_readi(stream->mPcm, stream->mPacket, stream->mPeriodFrames);
    if (n == -EAGAIN) {
        n = 0;
    } else if (n == -EPIPE || n == -ESTRPIPE) {
        int error = snd_pcm_recover(stream->mPcm, (int)n, 1);
        if (error >= 0)
            error = snd_pcm_start(stream->mPcm);
        if (error < 0)
            return statusFromAlsa(error);
        // After an overrun the caller sees an empty packet, not an error, and new frames follow on
        // later calls.
        n = 0;
    } else if (n < 0) {
        return statusFromAlsa((int)n);
    }
    stream->mPacketFrames = (unsigned int)n;
    *frames = (unsigned int)n;
    return ZEVO_ENDPOINT_OK;
}

ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_ReleasePacket(AudioEndpointStream* stream, unsigned int frames)
{
    if (!stream || !stream->mCapture)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    // Releasing zero frames is accepted and keeps a held packet, so the next call hands out the
    // same frames again.
    if (frames == 0)
        return ZEVO_ENDPOINT_OK;
    // A packet is released whole or not at all.
    if (frames != stream->mPacketFrames)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    stream->mPacketFrames = 0;
    return ZEVO_ENDPOINT_OK;
}

// Drops what is queued or recorded, along with any held packet. The stream stays open and can be
// started again.
ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_Stop(AudioEndpointStream* stream)
{
    if (!stream)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    stream->mPacketFrames = 0;
    if (stream->mLoopback) {
        pthread_mutex_lock(&sLoopbackLock);
        stream->mRunning = false;
        // The ring is emptied so that a restarted loopback begins with new sound and not with what
        // was left from before.
        stream->mRingFill = 0;
        stream->mRingRead = 0;
        pthread_mutex_unlock(&sLoopbackLock);
        return ZEVO_ENDPOINT_OK;
    }
    return statusFromAlsa(snd_pcm_drop(stream->mPcm));
}

// Device notices: a watch thread looks at the device list now and then and tells the registered clients
// what changed since its last look.
namespace {

const int kMaxNotificationClients = 16;

// Shared state of the device watch. Where both locks are needed, mLifecycle is taken before mLock.
// The watch thread takes only mLock, so a thread holding mLifecycle may wait for it to end.
struct DeviceWatch
{
    pthread_mutex_t mLock = PTHREAD_MUTEX_INITIALIZER;      // clients and the last list
    pthread_mutex_t mLifecycle = PTHREAD_MUTEX_INITIALIZER; // start and stop of the thread
    pthread_cond_t mWake = PTHREAD_COND_INITIALIZER;
    AudioEndpointNotificationClient* mClients[kMaxNotificationClients] = {};
    int mNumClients = 0;
    AudioEndpointEnumerator* mLast = nullptr;
    // False while mLast holds no successful list; the next check then stores its list without
    // sending notices, as there is nothing to compare with.
    bool mHaveLast = false;
    pthread_t mThread;
    bool mThreadRunning = false;
    bool mStop = false;
    int mInterval = 1000;
};

DeviceWatch sWatch;
unsigned int (*sClock)() = nullptr;

// Runs `send` for each client. The callbacks run with mLock held, so a client must not register,
// unregister or ask for a check from inside one.
void notifyAll(void (*send)(AudioEndpointNotificationClient*, const void*), const void* arg)
{
    for (int i = 0; i < sWatch.mNumClients; i++)
        send(sWatch.mClients[i], arg);
}

// Sends the notices for the differences between the last list and `now`; called with the lock held.
void compareAndNotify(const AudioEndpointEnumerator* last, const AudioEndpointEnumerator* now)
{
    for (int i = 0; i < last->mCount; i++) {
        const AudioEndpoint& ep = last->mEndpoints[i];
        // Devices are matched by id, not by position, so a shift in the list is not taken for a
        // change. The id pointers passed to clients point into the lists and hold only during the
        // callback.
        const AudioEndpoint* still = now->find(ep.mId);
        if (!still) {
            notifyAll([](AudioEndpointNotificationClient* c, const void* id) {
                c->onDeviceStateChanged((const char*)id, ZEVO_ENDPOINT_STATE_NOTPRESENT);
                c->onDeviceRemoved((const char*)id);
            }, ep.mId);
        } else if (strcmp(still->mName, ep.mName) != 0) {
            notifyAll([](AudioEndpointNotificationClient* c, const void* id) { c->onPropertyValueChanged((const char*)id); },
                      ep.mId);
        }
    }
    for (int i = 0; i < now->mCount; i++) {
        const AudioEndpoint& ep = now->mEndpoints[i];
        if (!last->find(ep.mId)) {
            notifyAll([](AudioEndpointNotificationClient* c, const void* id) {
                c->onDeviceAdded((const char*)id);
                c->onDeviceStateChanged((const char*)id, ZEVO_ENDPOINT_STATE_ACTIVE);
            }, ep.mId);
        }
    }
    for (int flow = 0; flow < 2; flow++) {
        const char* before = last->mDefault[flow] >= 0 ? last->mEndpoints[last->mDefault[flow]].mId : "";
        const char* after = now->mDefault[flow] >= 0 ? now->mEndpoints[now->mDefault[flow]].mId : "";
        // Ids are compared because the index of an unchanged default moves when other devices come
        // or go. An empty string stands for no default, so losing it is reported with an empty id.
        if (strcmp(before, after) == 0)
            continue;
        for (int c = 0; c < sWatch.mNumClients; c++)
            sWatch.mClients[c]->onDefaultDeviceChanged((ZEVO_ENDPOINT_FLOW)flow, after);
    }
}

void* watchThread(void* argument)
{
    pthread_setname_np(pthread_self(), "Zevo device watch");
    // The interval is the one set when the watch started.
    const long long interval = (long long)(intptr_t)argument;
    pthread_mutex_lock(&sWatch.mLock);
    while (!sWatch.mStop) {
        struct timespec until;
        // pthread_cond_timedwait takes an absolute time, and a condition variable set up with
        // defaults measures it on CLOCK_REALTIME.
        clock_gettime(CLOCK_REALTIME, &until);
        long long ns = until.tv_nsec + interval * 1000000ll;
        // The nanosecond part must stay below one second. With 900000000 ns on the clock and a 250
        // ms interval the sum is 1150000000, which becomes one more second and 150000000 ns.
        until.tv_sec += (time_t)(ns / 1000000000ll);
        until.tv_nsec = (long)(ns % 1000000000ll);
        pthread_cond_timedwait(&sWatch.mWake, &sWatch.mLock, &until);
        if (sWatch.mStop)
            break;
        // The check takes mLock itself and the mutex is not recursive, so it has to be released
        // first. An early wake-up does no harm: it only brings the check forward.
        pthread_mutex_unlock(&sWatch.mLock);
        ZEVO_OS_AudioEndpoint_CheckForChanges();
        pthread_mutex_lock(&sWatch.mLock);
    }
    pthread_mutex_unlock(&sWatch.mLock);
    return nullptr;
}

} // namespace

void ZEVO_OS_AudioEndpoint_CheckForChanges()
{
    // The list is read outside the lock: reading the system's device list takes a while.
    AudioEndpointEnumerator* now = (AudioEndpointEnumerator*)malloc(sizeof(AudioEndpointEnumerator));
    if (!now)
        return;
    if (ZEVO_OS_AudioEndpoint_Enumerate(now) != ZEVO_ENDPOINT_OK) {
        free(now);
        return;
    }
    pthread_mutex_lock(&sWatch.mLock);
    // The last client may have left while the list was being read, and mLast is then freed, so
    // both are tested again under the lock.
    if (sWatch.mNumClients > 0 && sWatch.mLast) {
        if (sWatch.mHaveLast)
            compareAndNotify(sWatch.mLast, now);
        memcpy(sWatch.mLast, now, sizeof(*now));
        sWatch.mHaveLast = true;
    }
    pthread_mutex_unlock(&sWatch.mLock);
    free(now);
}

ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_RegisterNotification(AudioEndpointNotificationClient* client)
{
    if (!client)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    pthread_mutex_lock(&sWatch.mLifecycle);
    pthread_mutex_lock(&sWatch.mLock);
    ZEVO_ENDPOINT_STATUS status = ZEVO_ENDPOINT_OK;
    if (sWatch.mNumClients >= kMaxNotificationClients) {
        status = ZEVO_ENDPOINT_E_OUTOFMEMORY;
    } else if (sWatch.mNumClients == 0) {
        // The first client takes the list as it is now; later notices report changes against it.
        if (!sWatch.mLast)
            sWatch.mLast = (AudioEndpointEnumerator*)malloc(sizeof(AudioEndpointEnumerator));
        if (!sWatch.mLast)
            status = ZEVO_ENDPOINT_E_OUTOFMEMORY;
        else
            sWatch.mHaveLast = ZEVO_OS_AudioEndpoint_Enumerate(sWatch.mLast) == ZEVO_ENDPOINT_OK;
    }
    // Worked out before the client is added, while the count still tells whether this is the first
    // one.
    const bool first = status == ZEVO_ENDPOINT_OK && sWatch.mNumClients == 0;
    const int interval = sWatch.mInterval;
    if (status == ZEVO_ENDPOINT_OK)
        sWatch.mClients[sWatch.mNumClients++] = client;
    pthread_mutex_unlock(&sWatch.mLock);
    // The thread is created with mLock released but mLifecycle held, so two registrations can't
    // both start one. With an interval of 0 no thread runs and notices come only from direct calls
    // to ZEVO_OS_AudioEndpoint_CheckForChanges.
    if (first && interval > 0 && !sWatch.mThreadRunning) {
        sWatch.mStop = false;
        int error = pthread_create(&sWatch.mThread, nullptr, watchThread, (void*)(intptr_t)interval);
        if (error != 0) {
            pthread_mutex_lock(&sWatch.mLock);
            // Takes back the client just added. It is still the last entry, because mLifecycle
            // keeps other registrations and removals out.
            sWatch.mNumClients--;
            pthread_mutex_unlock(&sWatch.mLock);
            status = ZEVO_ENDPOINT_E_ERRNO(error);
        } else {
            sWatch.mThreadRunning = true;
        }
    }
    pthread_mutex_unlock(&sWatch.mLifecycle);
    return status;
}

ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_UnregisterNotification(AudioEndpointNotificationClient* client)
{
    if (!client)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    pthread_mutex_lock(&sWatch.mLifecycle);
    pthread_mutex_lock(&sWatch.mLock);
    ZEVO_ENDPOINT_STATUS status = ZEVO_ENDPOINT_E_NOTFOUND;
    for (int i = 0; i < sWatch.mNumClients; i++) {
        if (sWatch.mClients[i] != client)
            continue;
        // The last client moves into the freed slot, so the order of notices among clients may
        // change.
        sWatch.mClients[i] = sWatch.mClients[--sWatch.mNumClients];
        status = ZEVO_ENDPOINT_OK;
        break;
    }
    const bool last = status == ZEVO_ENDPOINT_OK && sWatch.mNumClients == 0;
    if (last) {
        free(sWatch.mLast);
        sWatch.mLast = nullptr;
        sWatch.mHaveLast = false;
        sWatch.mStop = true;
        // Wakes the watch thread from its wait, so that removing the last client does not take up
        // to a whole interval.
        pthread_cond_broadcast(&sWatch.mWake);
    }
    pthread_mutex_unlock(&sWatch.mLock);
    if (last && sWatch.mThreadRunning) {
        // The join comes after mLock is released, because the thread needs that lock to see mStop
        // and leave. mLifecycle stays held, so a new registration can't clear mStop before the old
        // thread has ended.
        pthread_join(sWatch.mThread, nullptr);
        sWatch.mThreadRunning = false;
    }
    pthread_mutex_unlock(&sWatch.mLifecycle);
    return status;
}

// Takes effect the next time the watch thread is started; a running thread keeps its interval.
// Zero or a negative value means no thread.
void ZEVO_OS_AudioEndpoint_SetWatchInterval(int milliseconds)
{
    pthread_mutex_lock(&sWatch.mLock);
    sWatch.mInterval = milliseconds > 0 ? milliseconds : 0;
    pthread_mutex_unlock(&sWatch.mLock);
}

// Uses the clock set through ZEVO_OS_AudioEndpoint_SetClock if there is one, otherwise the system
// time in milliseconds. The pointer is loaded once, so a change between the test and the call
// can't lead to a null call.
unsigned int ZEVO_OS_AudioEndpoint_GetTimeMs()
{
    unsigned int (*clock)() = __atomic_load_n(&sClock, __ATOMIC_ACQUIRE);
    if (clock)
        return clock();
    unsigned int now = 0;
    ZEVO_OS_Time_GetMs(&now);
    return now;
}

void ZEVO_OS_AudioEndpoint_SetClock(unsigned int (*clock)()) { __atomic_store_n(&sClock, clock, __ATOMIC_RELEASE); }

} // namespace Zevo

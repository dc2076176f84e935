#include "zevo_os_audio_endpoint.h"

#include "zevo_memory.h"
#include "zevo_string.h"

#include <alsa/asoundlib.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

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
    uint64_t a = 0xcbf29ce484222325ull ^ (uint64_t)flow;
    uint64_t b = 0x84222325cbf29ce4ull;
    for (const unsigned char* p = (const unsigned char*)name; *p; p++) {
        a = (a ^ *p) * 0x100000001b3ull;
        b = (b ^ *p) * 0x100000001b3ull;
        b ^= b >> 29;
    }
    for (int i = 0; i < 8; i++) {
        out[i] = (uint8_t)(a >> (8 * i));
        out[8 + i] = (uint8_t)(b >> (8 * i));
    }
}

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

const AudioEndpoint* AudioEndpointEnumerator::find(const char* id) const
{
    if (!id)
        return nullptr;
    for (int i = 0; i < mCount; i++)
        if (strcmp(mEndpoints[i].mId, id) == 0)
            return &mEndpoints[i];
    return nullptr;
}

struct AudioEndpointStream
{
    snd_pcm_t* mPcm;
    int mChannels;
    unsigned int mBufferFrames;
    unsigned int mPeriodFrames;
};

bool ZEVO_OS_AudioEndpoint_IsAvailable()
{
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0)
        return false;
    snd_device_name_free_hint(hints);
    return true;
}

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
    e->mDefault[0] = e->mDefault[1] = -1;
    void** hints = nullptr;
    int error = snd_device_name_hint(-1, "pcm", &hints);
    if (error < 0)
        return statusFromAlsa(error);
    for (void** hint = hints; *hint && e->mCount < ZEVO_ENDPOINT_MAX; hint++) {
        char* name = snd_device_name_get_hint(*hint, "NAME");
        char* desc = snd_device_name_get_hint(*hint, "DESC");
        char* ioid = snd_device_name_get_hint(*hint, "IOID");
        // "null" discards everything: it is no device.
        if (name && strcmp(name, "null") != 0) {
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
                if (strcmp(name, "default") == 0)
                    e->mDefault[flow] = e->mCount;
                e->mCount++;
            }
        }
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
        if (e->mEndpoints[i].mFlow == flow)
            (*count)++;
    return ZEVO_ENDPOINT_OK;
}

ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_GetId(AudioEndpointEnumerator* e, ZEVO_ENDPOINT_FLOW flow, int index,
                                                 char* id, int idCapacity)
{
    if (!e || !id || idCapacity <= 0 || index < 0)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    for (int i = 0; i < e->mCount; i++) {
        if (e->mEndpoints[i].mFlow != flow)
            continue;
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

ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_GetMixFormat(AudioEndpointEnumerator* e, const char* id,
                                                        AudioEndpointFormat* format)
{
    const AudioEndpoint* ep = e ? e->find(id) : nullptr;
    if (!ep)
        return ZEVO_ENDPOINT_E_NOTFOUND;
    if (!format)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    snd_pcm_t* pcm = nullptr;
    int error = snd_pcm_open(&pcm, ep->mDevice,
                             ep->mFlow == ZEVO_ENDPOINT_RENDER ? SND_PCM_STREAM_PLAYBACK : SND_PCM_STREAM_CAPTURE,
                             SND_PCM_NONBLOCK);
    if (error < 0)
        return statusFromAlsa(error);
    snd_pcm_hw_params_t* hw = nullptr;
    error = snd_pcm_hw_params_malloc(&hw);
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
    int channels = (minChannels <= 2 && maxChannels >= 2) ? 2 : (int)minChannels;
    if (channels < 1 || channels > 32)
        channels = 2;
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
    snprintf(pcmName, sizeof(pcmName), "plug:'%s'", ep->mDevice);
    snd_pcm_t* pcm = nullptr;
    int error = snd_pcm_open(&pcm, pcmName, SND_PCM_STREAM_PLAYBACK, 0);
    if (error < 0)
        return statusFromAlsa(error);

    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_uframes_t period = periodFrames;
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
    if (error >= 0)
        error = snd_pcm_get_params(pcm, &buffer, &period);
    if (error < 0) {
        snd_pcm_close(pcm);
        return statusFromAlsa(error);
    }
    AudioEndpointStream* stream = (AudioEndpointStream*)ZEVO_Memory_Calloc(sizeof(AudioEndpointStream));
    if (!stream) {
        snd_pcm_close(pcm);
        return ZEVO_ENDPOINT_E_OUTOFMEMORY;
    }
    stream->mPcm = pcm;
    stream->mChannels = format->channels;
    stream->mBufferFrames = (unsigned int)buffer;
    stream->mPeriodFrames = (unsigned int)period;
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
    int error = snd_pcm_prepare(stream->mPcm);
    // Prime the whole buffer with silence so that the first period has something to play.
    unsigned int left = stream->mBufferFrames;
    float silence[256];
    memset(silence, 0, sizeof(silence));
    const unsigned int chunk = (unsigned int)(sizeof(silence) / sizeof(float)) / (unsigned int)stream->mChannels;
    while (error >= 0 && left > 0 && chunk > 0) {
        snd_pcm_sframes_t n = snd_pcm_writei(stream->mPcm, silence, left < chunk ? left : chunk);
        if (n < 0) {
            error = (int)n;
            break;
        }
        left -= (unsigned int)n;
    }
    if (error >= 0 && snd_pcm_state(stream->mPcm) == SND_PCM_STATE_PREPARED)
        error = snd_pcm_start(stream->mPcm);
    return statusFromAlsa(error);
}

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
    if (available < 0)
        return statusFromAlsa((int)available);
    *frames = (unsigned int)available >= stream->mBufferFrames ? 0
                                                               : stream->mBufferFrames - (unsigned int)available;
    return ZEVO_ENDPOINT_OK;
}

ZEVO_ENDPOINT_STATUS ZEVO_OS_AudioEndpoint_Write(AudioEndpointStream* stream, const float* data, unsigned int count)
{
    if (!stream || !data)
        return ZEVO_ENDPOINT_E_INVALIDARG;
    while (count > 0) {
        snd_pcm_sframes_t n = snd_pcm_writei(stream->mPcm, data, count);
        if (n == -EPIPE || n == -ESTRPIPE || n == -EINTR) {
            int error = snd_pcm_recover(stream->mPcm, (int)n, 1);
            if (error < 0)
                return statusFromAlsa(error);
            continue;
        }
        if (n < 0)
            return statusFromAlsa((int)n);
        data += (size_t)n * (size_t)stream->mChannels;
        count -= (unsigned int)n;
    }
    return ZEVO_ENDPOINT_OK;
}

void ZEVO_OS_AudioEndpoint_Close(AudioEndpointStream* stream)
{
    if (!stream)
        return;
    if (stream->mPcm) {
        snd_pcm_drop(stream->mPcm);
        snd_pcm_close(stream->mPcm);
    }
    ZEVO_Memory_Free(stream);
}

} // namespace Zevo

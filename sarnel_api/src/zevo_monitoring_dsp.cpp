// The capture unit of the monitoring data: it passes the mix through unchanged and, once per mixer block,
// hands a copy to the monitoring module.
#include "zevo_monitoring_dsp.h"

#include "zevo.h"
#include "zevo_channelgroupi.h"
#include "zevo_debug.h"
#include "zevo_dsp.h"
#include "zevo_dsp_description.h"
#include "zevo_held.h"
#include "zevo_memory.h"
#include "zevo_monitoring_module.h"
#include "zevo_profile.h"

#include <math.h>
#include <string.h>

namespace Zevo {
namespace Monitoring {

namespace {

#pragma pack(push, 1)
struct CaptureHeader
{
    ProfilePacketHeader header;
    uint32_t version;
    ZEVO_GUID id;
    uint64_t clock;
    uint32_t length;
    uint32_t channels;
    float peak;
    uint32_t rate;
};
#pragma pack(pop)
static_assert(sizeof(CaptureHeader) == CAPTURE_HEADER_SIZE, "a capture header is 56 bytes");

struct CaptureState
{
    Module* module;
    ChannelGroup* group;
    ZEVO_GUID id;
    uint32_t bufferLength;
    uint32_t rate;
    /// Where the next block begins (mixer thread only): a block never starts before the end of the one before.
    uint64_t nextStart;
};

CaptureState* stateOf(ZEVO_DSP_STATE* dsp)
{
    void* data = nullptr;
    if (!dsp || !dsp->functions || !dsp->functions->getuserdata || dsp->functions->getuserdata(dsp, &data) != ZEVO_OK)
        return nullptr;
    return static_cast<CaptureState*>(data);
}

ZEVO_RESULT captureRead(ZEVO_DSP_STATE* dsp, float* in, float* out, unsigned int length, int inChannels,
                        int* outChannels)
{
    if (outChannels)
        *outChannels = inChannels;
    memcpy(out, in, sizeof(float) * length * (size_t)inChannels);
    CaptureState* state = stateOf(dsp);
    if (!state)
        return ZEVO_ERR_INVALID_PARAM;
    // On the mixer thread, which holds the graph while the API thread may wait for it: the public call would
    // take the API lock here and the two could wait on each other for ever.
    unsigned long long clock = 0;
    ZEVO_CHECK_RESULT(ChannelGroupI::readPublicDSPClock(state->group, &clock, nullptr));
    uint64_t start = clock >= state->bufferLength ? clock - state->bufferLength : 0;
    // A real-time mixer's first block can read a clock not yet past it, which would give the next block the same
    // start: blocks are placed end to end instead.
    if (start < state->nextStart)
        start = state->nextStart;
    state->nextStart = start + length;
    ProfilePacketHeader* packet = nullptr;
    ZEVO_CHECK_RESULT(createCapturePacket(in, length, inChannels, start, state->rate, state->id, &packet));
    ZEVO_RESULT result = state->module->addData(packet);
    if (result != ZEVO_OK)
        traceResult(result, ZEVO_SRC, __LINE__);
    return ZEVO_OK;
}

ZEVO_RESULT captureRelease(ZEVO_DSP_STATE* dsp)
{
    ZEVO_Memory_Free(stateOf(dsp));
    return ZEVO_OK;
}

ZEVO_RESULT captureShouldProcess(ZEVO_DSP_STATE*, int, unsigned int, unsigned int, int, int) { return ZEVO_OK; }

} // namespace

ZEVO_RESULT createCapturePacket(const float* samples, unsigned int length, int channels, uint64_t clock,
                                uint32_t rate, const ZEVO_GUID& id, ProfilePacketHeader** out)
{
    *out = nullptr;
    if (channels < 0)
        return ZEVO_ERR_INVALID_PARAM;
    const size_t count = (size_t)length * (size_t)channels;
    const size_t size = CAPTURE_HEADER_SIZE + 2 * count;
    uint8_t* memory = (uint8_t*)ZEVO_Memory_Alloc((unsigned int)size);
    if (!memory)
        return ZEVO_ERR_MEMORY;
    CaptureHeader* header = (CaptureHeader*)memory;
    memset(header, 0, sizeof(*header));
    header->header.size = (uint32_t)size;
    header->header.type = PACKET_TYPE;
    header->header.subtype = OutputCapture;
    header->header.version = PACKET_VERSION;
    header->version = CAPTURE_RECORD_VERSION;
    header->id = id;
    header->clock = clock;
    header->length = length;
    header->channels = (uint32_t)channels;
    header->rate = rate;
    float peak = 0.0f;
    for (size_t i = 0; i < count; i++)
        if (fabsf(samples[i]) > peak)
            peak = fabsf(samples[i]);
    header->peak = peak;
    int16_t* scaled = (int16_t*)(memory + CAPTURE_HEADER_SIZE);
    if (peak > CAPTURE_SILENCE_PEAK) {
        const float scale = 32767.0f / peak;
        for (size_t i = 0; i < count; i++)
            scaled[i] = (int16_t)(samples[i] * scale);
    } else {
        memset(scaled, 0, 2 * count);
    }
    *out = &header->header;
    return ZEVO_OK;
}

ZEVO_RESULT createCaptureDSP(Module* module, const ZEVO_GUID& id, System* system, ChannelGroup* master, DSP** out)
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    *out = nullptr;
    int rate = 0;
    ZEVO_CHECK_RESULT(system->getSoftwareFormat(&rate, nullptr, nullptr));
    unsigned int bufferLength = 0;
    ZEVO_CHECK_RESULT(system->getDSPBufferSize(&bufferLength, nullptr));
    CaptureState* state = (CaptureState*)ZEVO_Memory_Calloc(sizeof(CaptureState));
    if (!state)
        return ZEVO_ERR_MEMORY;
    *state = CaptureState { module, master, id, bufferLength, (uint32_t)rate, 0 };
    ZEVO_DSP_DESCRIPTION description;
    memset(&description, 0, sizeof(description));
    strcpy(description.name, "Profile");
    description.version = 0x20000;
    description.numinputbuffers = 1;
    description.numoutputbuffers = 1;
    description.read = captureRead;
    description.release = captureRelease;
    description.shouldiprocess = captureShouldProcess;
    description.userdata = state;
    DSP* dsp = nullptr;
    ZEVO_RESULT result = system->createDSP(&description, &dsp);
    if (result != ZEVO_OK) {
        ZEVO_Memory_Free(state);
        return ZEVO_TRACE(result);
    }
    result = Held::hold(dsp, true);
    if (result == ZEVO_OK)
        result = master->addDSP(0, dsp);
    if (result != ZEVO_OK) {
        dsp->release();
        return ZEVO_TRACE(result);
    }
    *out = dsp;
    return ZEVO_OK;
}

ZEVO_RESULT removeCaptureDSP(DSP* dsp)
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    if (!dsp)
        return ZEVO_OK;
    void* data = nullptr;
    ZEVO_CHECK_RESULT(dsp->getUserData(&data));
    CaptureState* state = static_cast<CaptureState*>(data);
    if (state && state->group)
        ZEVO_CHECK_RESULT(state->group->removeDSP(dsp));
    return ZEVO_TRACE(dsp->release());
}

} // namespace Monitoring
} // namespace Zevo

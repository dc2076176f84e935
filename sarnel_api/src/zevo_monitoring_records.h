// The three records a runtime sends to the tool in monitoring packets: the system's state (sub type 1),
// the playing event instances (2) and the mixer's levels (6). Reader and writer share one layout; fields
// that hold their defaults are left out behind flag bits, counts and indices are varint+1.
#pragma once

#include "zevo_array.h"
#include "zevo_dsp.h"
#include "zevo_serialization.h"

namespace Zevo {

class BlockWriter;

const uint32_t SYSTEM_MONITORING_VERSION = 3;
const uint32_t EVENT_MONITORING_VERSION = 3;
const uint32_t MIXER_MONITORING_VERSION = 1;
const int MONITORING_MAX_LISTENERS = 8;
const int MONITORING_MAX_CHANNELS = 32;

/// The 3D attributes an instance has until it is placed: at the origin, facing +z with +y up.
Attributes3D defaultMonitoringAttributes();

struct SystemMonitoringData
{
    uint32_t version = SYSTEM_MONITORING_VERSION;
    uint64_t time = 0; // mixer clock in 48 kHz samples
    int32_t listenerCount = 0;
    Attributes3D listeners[MONITORING_MAX_LISTENERS] = {};
    uint32_t is3D = 0;
    uint32_t memoryInUse = 0;
    int32_t mixerBufferMicroseconds = 0;
    int32_t updatePeriodMicroseconds = 0;
    float cpuUsage[5] = {};        // dsp, stream, geometry, update, then the runtime's update thread
    uint64_t fileUsage[3] = {};    // growth of the file counters since the previous record
};

struct ModelData
{
    ZEVO_GUID eventId = {};
    int32_t instanceCount = 0;
    int32_t playingInstanceCount = 0;
    int32_t playingInstanceStartIndex = 0;
    int32_t parameterCount = 0;
    int32_t parameterStartIndex = 0;
};

/// Flag bits of an event instance entry that announce optional fields.
enum EventInstanceMonitoringFlags : uint32_t
{
    EventInstanceMonitoring_Has3D = 0x20,
    EventInstanceMonitoring_HasExtraValue = 0x80,
    EventInstanceMonitoring_HasParent = 0x100,
    EventInstanceMonitoring_HasInstruments = 0x800,
};

struct EventInstanceData
{
    uint32_t handle = 0;
    uint32_t flags = 0;
    Attributes3D attributes = defaultMonitoringAttributes();
    int32_t timelinePositionMs = 0;
    int32_t realChannels = 0;
    int32_t allChannels = 0;
    int32_t firstParameterValue = 0;
    uint32_t extraValue = 0;
    uint32_t parentHandle = 0;
    ZEVO_GUID parentEventId = {};
    int32_t firstInstrument = 0;
    int32_t instrumentCount = 0;
};

struct InstrumentData
{
    ZEVO_GUID instrumentId = {};
    uint32_t firstValue = 0;
    uint32_t secondValue = 0;
};

struct EventMonitoringData
{
    uint32_t version = EVENT_MONITORING_VERSION;
    uint64_t time = 0;
    DynamicArray<ModelData> eventModels;
    DynamicArray<EventInstanceData> eventInstances;
    DynamicArray<ZEVO_GUID> paramGuids;
    DynamicArray<uint32_t> parameterValues; // f32 values as their bit patterns
    DynamicArray<InstrumentData> instruments;
};

struct EffectData
{
    ZEVO_GUID effectId = {};
    uint32_t instanceHandle = 0; // 0 for a global bus
    DspMeteringInfo levels = {};
};

struct LoudnessData
{
    ZEVO_GUID effectId = {};
    uint32_t instanceHandle = 0;
    ZEVO_DSP_LOUDNESS_INFO loudness = {}; // maxMomentary is not carried
};

struct BusData
{
    ZEVO_GUID busId = {};
    uint32_t instanceHandle = 0;
    int32_t processingTime = 0;
    int32_t ownProcessingTime = 0;
    DspMeteringInfo inputLevels = {};
    DspMeteringInfo outputLevels = {};
};

struct MixerMonitoringData
{
    uint32_t version = MIXER_MONITORING_VERSION;
    uint64_t time = 0;
    DynamicArray<EffectData> effects;
    DynamicArray<LoudnessData> loudnessMeters;
    DynamicArray<BusData> buses;
};

namespace Monitoring {

/// Each record written straight into a block, in the bytes `Serializer` writes for it.
ZEVO_RESULT writeRecord(BlockWriter& out, const SystemMonitoringData& record);
ZEVO_RESULT writeRecord(BlockWriter& out, const EventMonitoringData& record);
ZEVO_RESULT writeRecord(BlockWriter& out, const MixerMonitoringData& record);

} // namespace Monitoring

} // namespace Zevo

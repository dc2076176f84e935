// Monitoring records and packets for the profiler's tests, made the way a runtime sends them.
#pragma once

#include "Model/Runtime/RuntimeGuid.h"

#include "zevo_monitoring_records.h"

#include <QByteArray>
#include <QUuid>
#include <QVector>

#include <gtest/gtest.h>

#include <cstring>

namespace ProfilerRecords {

// The defaults give an active instance with no parameters and a null parent, so a test sets just
// the fields it checks.
struct Instance
{
    int key = 1;
    uint32_t flags = 0x1; // active
    int timelineMs = 0;
    int realVoices = 0;
    int voices = 0;
    // Values in parameter order; addEvent appends them to a table shared by the instances, as raw
    // bits.
    QVector<float> parameters;
    float intensity = 0.0f;
    int parentKey = 0;
    QUuid parentEvent;
    Zevo::Attributes3D attributes = Zevo::defaultMonitoringAttributes();
};

// Copies the bit pattern instead of converting: 1.0f gives 0x3F800000, where a cast would give 1.
inline uint32_t bitsOf(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Appends one event entry with its playing instances and parameter values.
inline void addEvent(Zevo::EventMonitoringData& data, const QUuid& event, int totalInstances,
                     const QVector<Instance>& instances, const QVector<QUuid>& parameters = {})
{
    Zevo::ModelData model;
    model.eventId = QUuid_toZevoGuid(event);
    // Taken as given and not compared with the list, so a test can report more instances than it
    // describes.
    model.instanceCount = totalInstances;
    model.playingInstanceCount = instances.size();
    // Read before this event's instances are appended, so it is the index of the first: after an
    // event with two instances, the next starts at 2.
    model.playingInstanceStartIndex = data.eventInstances.count();
    model.parameterCount = parameters.size();
    model.parameterStartIndex = data.paramGuids.count();
    // A failed ASSERT_EQ returns from addEvent only; the caller runs on.
    for (const QUuid& parameter : parameters)
        ASSERT_EQ(data.paramGuids.add(QUuid_toZevoGuid(parameter)), ZEVO_OK);
    for (const Instance& instance : instances) {
        Zevo::EventInstanceData entry;
        entry.handle = uint32_t(instance.key);
        entry.flags = instance.flags;
        entry.attributes = instance.attributes;
        entry.timelinePositionMs = instance.timelineMs;
        entry.realChannels = instance.realVoices;
        entry.allChannels = instance.voices;
        // Must be read before the loop below appends: instances with 2 and 3 values start at 0 and
        // 2 in an empty table.
        entry.firstParameterValue = data.parameterValues.count();
        entry.extraValue = bitsOf(instance.intensity);
        entry.parentHandle = uint32_t(instance.parentKey);
        entry.parentEventId = QUuid_toZevoGuid(instance.parentEvent);
        for (float value : instance.parameters)
            ASSERT_EQ(data.parameterValues.add(bitsOf(value)), ZEVO_OK);
        ASSERT_EQ(data.eventInstances.add(entry), ZEVO_OK);
    }
    // Added last, so a failed add above leaves no event entry pointing at missing rows.
    ASSERT_EQ(data.eventModels.add(model), ZEVO_OK);
}

// Callers name T because it sets the number of bytes written; a plain 4 would write a whole int.
// The buffer must already reach offset + sizeof(T).
template <typename T> void put(QByteArray& bytes, int offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

// A sound-data packet as the capture unit makes it (56-byte header, then the samples).
inline QByteArray soundPacket(uint32_t version, uint64_t position, uint32_t frames, int32_t channels, float scale,
                              int32_t rate, const QVector<qint16>& samples)
{
    QByteArray bytes(56 + samples.size() * 2, '\0');
    put<uint32_t>(bytes, 0, uint32_t(bytes.size()));
    put<uint8_t>(bytes, 9, 4);
    put<uint32_t>(bytes, 12, version);
    put<uint64_t>(bytes, 32, position);
    // Frames and channels are not checked against the samples: 4800 stereo frames need 9600
    // values.
    put<uint32_t>(bytes, 40, frames);
    put<int32_t>(bytes, 44, channels);
    put<float>(bytes, 48, scale);
    put<int32_t>(bytes, 52, rate);
    if (!samples.isEmpty())
        std::memcpy(bytes.data() + 56, samples.constData(), size_t(samples.size()) * 2);
    return bytes;
}

// A command-data packet: the clock at 16, the text from 24 (with its NUL unless `terminate` is off).
inline QByteArray commandPacket(uint64_t time, const QByteArray& text, bool terminate = true)
{
    // The zero fill supplies the NUL: "abc" makes 28 bytes, or 27 without it.
    QByteArray bytes(24 + text.size() + (terminate ? 1 : 0), '\0');
    put<uint32_t>(bytes, 0, uint32_t(bytes.size()));
    put<uint8_t>(bytes, 9, 5);
    put<uint32_t>(bytes, 12, 1);
    put<uint64_t>(bytes, 16, time);
    std::memcpy(bytes.data() + 24, text.constData(), size_t(text.size()));
    return bytes;
}

} // namespace ProfilerRecords

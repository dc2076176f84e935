// The profiler's recording speed: a synthetic 10-minute recording (50 event packets a second, 200
// playing instances with 8 parameters each) decoded alone and decoded into a session's data; and the
// session data stream written and read back against a raw QDataStream round trip of the same samples.
#include "Model/Runtime/RuntimeGuid.h"
#include "Profiler/ProfilerSessionData.h"
#include "bench_minimal.h"

#include "zevo_monitoring_records.h"
#include "zevo_serialization.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDataStream>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kPacketsPerSecond = 50;
// Multiplied by the packet rate this sets the work of an iteration: 600 seconds make 30,000
// packets, 10 seconds make 500.
const int kSeconds = ZevoBench::sized(600, 10);
constexpr int kInstances = 200;
constexpr int kParameters = 8;
// Distinct payloads, cycled: their values still change from packet to packet.
constexpr int kDistinct = 250;

// The packet's parameter values are stored as raw 32-bit words. The copy keeps the float's bits
// without reading it through a pointer of another type, which the language does not allow.
uint32_t bitsOf(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Twenty events of ten instances; a parameter moves every tenth packet, positions every packet.
std::vector<std::vector<uint8_t>> makePayloads()
{
    std::vector<std::vector<uint8_t>> payloads;
    for (int p = 0; p < kDistinct; ++p) {
        Zevo::EventMonitoringData data;
        // At 50 packets a second, steps of 960 add up to 48,000 a second. The payloads are cycled,
        // so this time falls back to 0 after packet 249.
        data.time = uint64_t(p) * 960;
        // One list of eight parameter ids serves every model of the packet, which is why each
        // model's parameterStartIndex is 0.
        for (int k = 0; k < kParameters; ++k)
            data.paramGuids.add(QUuid_toZevoGuid(QUuid(0x22220000u + k, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)));
        for (int e = 0; e < 20; ++e) {
            Zevo::ModelData model;
            model.eventId = QUuid_toZevoGuid(QUuid(0x11110000u + e, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
            model.instanceCount = 10;
            model.playingInstanceCount = 10;
            // Must be read before this model's instances are added below: for e = 3 it is 30, the
            // index of its first instance.
            model.playingInstanceStartIndex = data.eventInstances.count();
            model.parameterCount = kParameters;
            model.parameterStartIndex = 0;
            for (int i = 0; i < 10; ++i) {
                Zevo::EventInstanceData instance;
                // Handles run from 1 to 200 and are the same in every payload, so the recording
                // follows the same instances from packet to packet.
                instance.handle = uint32_t(e * 10 + i + 1);
                instance.flags = 0x1 | 0x20;
                instance.attributes.position.x = float(p % 50) * 0.1f + float(i);
                instance.timelinePositionMs = p * 20;
                instance.realChannels = 1;
                instance.allChannels = 2;
                // Taken before the eight values are added, so it points at this instance's own
                // first one: 24 for the fourth instance of the packet.
                instance.firstParameterValue = data.parameterValues.count();
                // p / 10 is an integer division, which holds a value still for ten packets: p = 20
                // to 29 with k = 3 all give 3.02.
                for (int k = 0; k < kParameters; ++k)
                    data.parameterValues.add(bitsOf(float(p / 10) * 0.01f + float(k)));
                data.eventInstances.add(instance);
            }
            data.eventModels.add(model);
        }
        Zevo::MemorySerializer memory;
        memory.writeEventMonitoringData(data);
        // The bytes are copied out because the serializer ends with this pass of the loop.
        payloads.emplace_back(memory.data(), memory.data() + memory.size());
    }
    return payloads;
}

const std::vector<std::vector<uint8_t>>& payloads()
{
    // Built on the first call and kept for the whole process, so the decoding and recording loops
    // share the same bytes.
    static const std::vector<std::vector<uint8_t>> made = makePayloads();
    return made;
}

// Callers pass a newly made object for each packet, so nothing of an earlier packet can be left in
// it.
bool decode(const std::vector<uint8_t>& payload, Zevo::EventMonitoringData* data)
{
    Zevo::ChunkFileReader reader(payload.data(), unsigned(payload.size()), nullptr);
    return reader.readEventMonitoringData(data) == ZEVO_OK;
}

void BM_DecodeTenMinutesOfEventPackets(benchmark::State& state)
{
    for (auto _ : state) {
        // The sum gives the decoded data a use that DoNotOptimize can hold on to. 30,000 packets
        // of 200 instances reach 6,000,000, well within an int.
        int instances = 0;
        for (int n = 0; n < kPacketsPerSecond * kSeconds; ++n) {
            Zevo::EventMonitoringData data;
            if (!decode(payloads()[size_t(n % kDistinct)], &data))
                state.SkipWithError("a payload did not decode");
            instances += data.eventInstances.count();
        }
        benchmark::DoNotOptimize(instances);
    }
}
BENCHMARK(BM_DecodeTenMinutesOfEventPackets)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(ZevoBench::iterations(3));

void record(ProfilerSessionData& session)
{
    for (int n = 0; n < kPacketsPerSecond * kSeconds; ++n) {
        Zevo::EventMonitoringData data;
        decode(payloads()[size_t(n % kDistinct)], &data);
        // The session's time comes from the packet number, not from the payload's own time, so it
        // keeps rising when the payloads start over: n = 275 is 5.5 s. The cast comes first to
        // keep the fraction.
        session.addEventData(double(n) / kPacketsPerSecond, data);
    }
}

void BM_DecodeAndRecordTenMinutesOfEventPackets(benchmark::State& state)
{
    for (auto _ : state) {
        // Held by pointer so that it can be destroyed at a chosen point, while the timer is
        // paused. A local would be destroyed at the end of the loop body, on the clock.
        auto session = std::make_unique<ProfilerSessionData>();
        record(*session);
        benchmark::DoNotOptimize(session->endTime());
        // Freeing hundreds of megabytes of series is not the intake's cost.
        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DecodeAndRecordTenMinutesOfEventPackets)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(ZevoBench::iterations(3));

// Both stream benchmarks read this one recording, which makes their figures comparable. It is made
// on the first call, outside their timed loops, and is never deleted.
const ProfilerSessionData& recorded()
{
    static ProfilerSessionData* session = [] {
        auto* made = new ProfilerSessionData;
        record(*made);
        return made;
    }();
    return *session;
}

void BM_SessionStreamRoundTrip(benchmark::State& state)
{
    const ProfilerSessionData& session = recorded();
    qint64 bytesWritten = 0;
    for (auto _ : state) {
        QByteArray bytes;
        {
            // The inner scope ends the writing stream and buffer before the same bytes are opened
            // for reading.
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QDataStream out(&buffer);
            session.write(out);
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QDataStream in(&buffer);
        // A new session for each pass, destroyed within the loop body, so its freeing is part of
        // the measured time here.
        ProfilerSessionData read;
        read.read(in);
        bytesWritten = bytes.size();
        benchmark::DoNotOptimize(read.endTime());
    }
    state.counters["MB"] = double(bytesWritten) / 1e6;
}
BENCHMARK(BM_SessionStreamRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(ZevoBench::iterations(5));

// Every series' samples as raw vectors of time and value, written and read by QDataStream alone.
void BM_RawDataStreamRoundTripOfTheSameSamples(benchmark::State& state)
{
    QVector<QVector<double>> times;
    QVector<QVector<float>> values;
    // Appends one series as a pair: its times and its values land at the same index of the two
    // outer vectors.
    auto take = [&](const ProfilerSeries& series) {
        QVector<double> t;
        QVector<float> v;
        for (const ProfilerSample& sample : series.samples()) {
            t.append(sample.time);
            v.append(sample.value);
        }
        times.append(t);
        values.append(v);
    };
    for (const ProfilerEventData& event : recorded().events()) {
        for (const ProfilerInstanceData& instance : event.instances) {
            for (const ProfilerSeries& series : instance.parameterValues)
                take(series);
            take(instance.playing);
            take(instance.timelinePosition);
            // A 3D sample is its time and twelve values.
            QVector<double> t;
            QVector<float> v;
            for (const Profiler3DSample& sample : instance.position.samples()) {
                t.append(sample.time);
                // The values are laid flat, so a position series has twelve times as many values
                // as times.
                for (float value : sample.attributes)
                    v.append(value);
            }
            times.append(t);
            values.append(v);
        }
    }
    qint64 bytesWritten = 0;
    for (auto _ : state) {
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QDataStream out(&buffer);
            // With QDataStream's default precision a float is written as a double, so each value
            // takes eight bytes here, as each time does. Changing the precision would change both
            // the MB counter and the time.
            out << times << values;
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QDataStream in(&buffer);
        QVector<QVector<double>> readTimes;
        QVector<QVector<float>> readValues;
        in >> readTimes >> readValues;
        bytesWritten = bytes.size();
        benchmark::DoNotOptimize(readTimes.size());
    }
    state.counters["MB"] = double(bytesWritten) / 1e6;
}
BENCHMARK(BM_RawDataStreamRoundTripOfTheSameSamples)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(ZevoBench::iterations(5));

} // namespace

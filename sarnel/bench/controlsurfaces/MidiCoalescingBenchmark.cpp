// The output thread's coalescing of one 10,000-message batch over 64 controls, against one
// pass that keeps the newest message per key in a QHash.
#include "ControlSurfaces/MidiMessage.h"
#include "ControlSurfaces/MidiPorts.h"

#include <benchmark/benchmark.h>

#include <QHash>
#include <QRandomGenerator>

namespace {

constexpr int kMessages = 10000;
constexpr int kControls = 64;

// Pitch bends on 16 channels and controllers 0..47, with random values.
QList<QByteArray> batch()
{
    QRandomGenerator random(7);
    QList<QByteArray> messages;
    for (int i = 0; i < kMessages; ++i) {
        const int control = int(random.bounded(kControls));
        QByteArray m(3, 0);
        if (control < 16) {
            m[0] = char(0xE0 | control);
        } else {
            m[0] = char(0xB0);
            m[1] = char(control - 16);
        }
        m[2] = char(random.bounded(128));
        messages.append(m);
    }
    return messages;
}

void BM_OutputCoalescing(benchmark::State& state)
{
    const QList<QByteArray> messages = batch();
    for (auto _ : state) {
        QList<QByteArray> out = MidiOutputThread::coalesce(messages);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_OutputCoalescing)->Unit(benchmark::kMicrosecond);

void BM_NewestPerKeyInHash(benchmark::State& state)
{
    const QList<QByteArray> messages = batch();
    for (auto _ : state) {
        QHash<quint32, QByteArray> newest;
        for (const QByteArray& m : messages)
            newest.insert(midiKey(m), m);
        benchmark::DoNotOptimize(newest);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_NewestPerKeyInHash)->Unit(benchmark::kMicrosecond);

} // namespace

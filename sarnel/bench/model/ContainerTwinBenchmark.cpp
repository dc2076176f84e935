// A multi sound of 256 entries built in index order and torn down through its twins, as a
// project load does, against the same multi instrument filled through the runtime's handles.
// The counter "playlist calls per entry" counts the runtime playlist changes the twins make
// while the entries enter (goal: at most 2).
#include "TwinBenchSupport.h"

#include "Model/Runtime/RuntimeGuid.h"
#include "Model/Runtime/RuntimeMultiSound.h"
#include "Model/Runtime/RuntimeSingleSound.h"
#include "Model/WorkspaceModelClasses.h"

#include "zevo_instrumentmodel.h"
#include "zevo_observerinterfaces.h"
#include "zevo_runtime_manager.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Counts every change of any runtime playlist.
class PlaylistCallCounter : public Zevo::PlaylistInstrumentModelObserver
{
public:
    // Registration happens on construction, so runtime playlist changes are counted from here
    // until the destructor runs. The manager is kept as a plain pointer and must outlive the
    // counter.
    explicit PlaylistCallCounter(Zevo::Manager* manager)
        : mManager(manager)
    {
        // The cast picks the observer base as the registered pointer. The destructor passes the
        // same list and the same cast, so that the entry it takes out is the one put in here.
        Zevo::ObserverLists::registerObserver(mManager->models().list(Zevo::SharedList_PlaylistInstrumentModel),
            static_cast<Zevo::PlaylistInstrumentModelObserver*>(this));
    }
    ~PlaylistCallCounter() override
    {
        Zevo::ObserverLists::unregisterObserver(mManager->models().list(Zevo::SharedList_PlaylistInstrumentModel),
            static_cast<Zevo::PlaylistInstrumentModelObserver*>(this));
    }
    // The four hooks share one tally, so adding an entry and then setting its weight counts as two
    // calls, not one.
    ZEVO_RESULT onAddEntry(Zevo::PlaylistInstrumentModel*, const ZEVO_GUID&, int, float) override { return count(); }
    ZEVO_RESULT onSetEntryWeight(Zevo::PlaylistInstrumentModel*, const ZEVO_GUID&, int, float) override
    {
        return count();
    }
    ZEVO_RESULT onRemoveEntry(Zevo::PlaylistInstrumentModel*, const ZEVO_GUID&) override { return count(); }
    ZEVO_RESULT onClear(Zevo::PlaylistInstrumentModel*) override { return count(); }

    long long calls = 0;

private:
    // Returning ZEVO_OK tells the runtime that the hook succeeded, so counting does not report an
    // error into the change being measured.
    ZEVO_RESULT count()
    {
        ++calls;
        return ZEVO_OK;
    }
    Zevo::Manager* mManager;
};

void BM_MultiSoundTwinBuiltInIndexOrder(benchmark::State& state)
{
    registerWorkspaceModelClasses();
    TwinBench bench;
    if (!bench.ready()) {
        state.SkipWithError("no runtime");
        return;
    }
    const int entries = int(state.range(0));
    RuntimeMultiSound multi(QUuid::createUuid(), bench.workspace);
    // Both links are set before isValid() is asked. The benchmark stops if the multi sound is
    // still not valid, since its entries would then not measure the intended work.
    multi.findLink("audioTrack")->setTarget(bench.track.get());
    multi.findLink("parameter")->setTarget(bench.parameter.get());
    if (!multi.isValid()) {
        state.SkipWithError("the multi sound is not valid");
        return;
    }
    // The sound twins are made once, before the loop, so their construction is not timed. Each
    // pass only moves them into the container and out again.
    std::vector<std::unique_ptr<RuntimeSingleSound>> sounds;
    for (int i = 0; i < entries; ++i)
        sounds.push_back(std::make_unique<RuntimeSingleSound>(QUuid::createUuid(), bench.workspace));
    // Declared after the bench, so it is destroyed first and unregisters while the runtime's
    // manager still exists.
    PlaylistCallCounter counter(bench.system->runtime());
    long long buildCalls = 0;
    for (auto _ : state) {
        // The running total also grows while entries leave, so each pass takes its own starting
        // value and reads the difference before the teardown begins. Removal is therefore timed
        // but left out of the calls per entry.
        const long long before = counter.calls;
        for (int i = 0; i < entries; ++i)
            sounds[size_t(i)]->setContainer(&multi, i);
        buildCalls += counter.calls - before;
        for (auto& sound : sounds)
            sound->clearContainer();
    }
    // Each sound has cleared its container by now, so a remaining entry means that the passes did
    // not all start from an empty multi sound.
    if (int(multi.sounds().size()) != 0)
        state.SkipWithError("entries left behind");
    state.counters["entries"] = entries;
    // Total calls are spread over entries and passes: 256 entries in 10 passes with 5,120 calls
    // give 5120 / (256 * 10) = 2.0.
    state.counters["playlist calls per entry"]
        = double(buildCalls) / (double(entries) * double(state.iterations()));
    sounds.clear();
}

// The same waveform instruments made and added to one multi instrument's playlist in order,
// then taken out and destroyed, through the handles.
void BM_MultiInstrumentThroughHandles(benchmark::State& state)
{
    registerWorkspaceModelClasses();
    TwinBench bench;
    if (!bench.ready()) {
        state.SkipWithError("no runtime");
        return;
    }
    const int entries = int(state.range(0));
    Zevo::Manager* manager = bench.system->runtime();
    Zevo::MultiInstrumentHandle multi;
    manager->createMultiInstrument(QUuid_toZevoGuid(QUuid::createUuid()), &multi);
    // The ids are drawn before the loop, which keeps their generation out of the timing. They are
    // reused in each pass, because the instruments carrying them are destroyed at its end.
    std::vector<QUuid> ids;
    for (int i = 0; i < entries; ++i)
        ids.push_back(QUuid::createUuid());
    std::vector<Zevo::WaveformInstrumentHandle> handles{ size_t(entries) };
    for (auto _ : state) {
        Zevo::PlaylistHandle playlist = multi.playlist();
        for (int i = 0; i < entries; ++i) {
            Zevo::WaveformInstrumentHandle& h = handles[size_t(i)];
            manager->createWaveformInstrument(QUuid_toZevoGuid(ids[size_t(i)]), &h);
            h.setResource(Zevo::LooseWaveformResourceHandle());
            h.setOutputChannelLayout(2, 1);
            // The instrument joins the playlist before its remaining settings are made, so the
            // setters below act on an instrument that is already an entry.
            playlist.add(h, 1.0f);
            h.setTriggerChance(100.0f);
            h.setTriggerDelay(0.0f, 0.0f);
            h.setQuantization(0, 0);
            h.setInitialSeekPercent(0.0f);
            h.setLeftTrimOffset(0);
            h.setMaximumPolyphony(2147483647);
            h.setCutoff(false);
            h.setPolyphonyLimitBehavior(2);
            h.setVolume(0.0f);
            h.setPitch(0.0f);
            h.setLoopCount(0);
        }
        // An instrument leaves the playlist before it is destroyed, and the playlist is empty
        // again when the next pass creates instruments with the same ids.
        for (int i = 0; i < entries; ++i) {
            Zevo::WaveformInstrumentHandle& h = handles[size_t(i)];
            playlist.remove(h);
            h.setResource(Zevo::LooseWaveformResourceHandle());
            h.destroy();
        }
    }
    multi.destroy();
    state.counters["entries"] = entries;
}

} // namespace

// The argument reaches both functions as state.range(0). Keep the two equal, or the twins and the
// handles are timed over different numbers of entries.
BENCHMARK(BM_MultiSoundTwinBuiltInIndexOrder)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiInstrumentThroughHandles)->Arg(256)->Unit(benchmark::kMillisecond);

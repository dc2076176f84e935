// What an update and a creation cost as the instances alive grow, through the public interface, for three
// kinds of event a game keeps many of: an engine (a long sound whose volume and pitch follow a parameter the
// game sweeps; it never parks), an impact (a short sound with a random volume modulator) and birds (a
// scatterer spawning short sounds), on one-event banks and on the example project's own events. Each benchmark
// runs two runtimes side by side in this process, times one step of each per iteration, and reports each side's
// median and "ratio", the ratio of the two medians.
#include "bench_minimal.h"
#include "example_game_support.h"
#include "public_event_fixture.h"
#include "sample_bank_support.h"
#include "test_ids.h"
#include "zevo.h"
#include "zevo_debug.h"
#include "zevo_instrumentmodel.h"
#include "zevo_manager_models.h"
#include "zevo_modelhandle.h"
#include "zevo_objectlookup.h"
#include "zevo_parametermodel.h"
#include "zevo_sarnel.h"
#include "zevo_systemi.h"
#include "zevo_timelinemodel.h"

#include <benchmark/benchmark.h>

#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace Zevo;
using RuntimeTest::guid;

namespace {

/// The two pool sizes compared, and the two counts of playing engines (small in the minimal mode).
const int kFewCreated = ZevoBench::sized(500, 5);
const int kManyCreated = ZevoBench::sized(4000, 40);
const int kFewPlaying = ZevoBench::sized(128, 2);
const int kManyPlaying = ZevoBench::sized(4000, 40);

enum class Kind { Engine, Impact, Birds };

const char* kindName(Kind kind)
{
    return kind == Kind::Engine ? "engine" : kind == Kind::Impact ? "impact" : "birds";
}

/// The sample bank of one event (2000) of the kind: its timeline 2001, instrument 2002, master track 2003.
SampleBankTest::SampleBankSpec specOf(Kind kind)
{
    SampleBankTest::SampleBankSpec spec = SampleBankTest::eventSpec(2, kind == Kind::Engine);
    switch (kind) {
    case Kind::Engine:
        // Longer than any run, so that it plays throughout.
        spec.frames = 48000 * ZevoBench::sized(240, 2);
        break;
    case Kind::Impact:
        spec.frames = 12000;
        spec.modulatorKind = 1;
        spec.modulatedProperty = 0;
        break;
    case Kind::Birds:
        spec.frames = 4800;
        spec.playlists = true;
        break;
    }
    return spec;
}

/// A runtime of `channels` real channels, synchronous unless `threaded`, with the bank of one event of `kind`
/// loaded. With `mixes` set each update also mixes one block, as a game's frame pays for it; otherwise the
/// engine mixes on its own thread, so that an update is the runtime's and the engine's bookkeeping alone.
struct Runtime
{
    Sarnel::System* system = nullptr;
    Sarnel::EventDescription* description = nullptr;
    Sarnel::Bank* bank = nullptr;
    std::vector<Sarnel::EventInstance*> instances;

    bool load(benchmark::State& state, Kind kind, bool mixes, bool threaded = false, int channels = 128)
    {
        initializeDebug(0, ZEVO_DEBUG_MODE_DEBUGGER, nullptr, nullptr);
        Sarnel::System::create(&system);
        Zevo::System* engine = nullptr;
        system->getLowLevelSystem(&engine);
        engine->setOutput(mixes ? ZEVO_OUTPUTTYPE_NOSOUND_NRT : ZEVO_OUTPUTTYPE_NOSOUND);
        const std::vector<uint8_t> bytes = SampleBankTest::sampleBankFile(specOf(kind));
        const ZEVO_GUID event = guid(2000);
        if (system->initialize(channels, threaded ? ZEVO_SARNEL_INIT_NORMAL : ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0,
                               nullptr)
                != ZEVO_OK
            || system->loadBankMemory((const char*)bytes.data(), (int)bytes.size(), ZEVO_SARNEL_LOAD_MEMORY, 0, &bank)
                   != ZEVO_OK
            || system->getEventByID(&event, &description) != ZEVO_OK) {
            state.SkipWithError("no event");
            return false;
        }
        Manager* manager = PublicApiTest::managerOf(system);
        ObjectLookup* lookup = manager->models().lookup();
        bool ok = true;
        if (kind == Kind::Engine) {
            // Its parameter sheet only automates, as the engine's "RPM" does.
            ParameterLayoutModel* sheet = lookup->get<ParameterLayoutModel>(SampleBankTest::sheetLayoutId(0));
            if (sheet)
                sheet->mInstruments.clear();
            WaveformInstrumentHandle sound(guid(2002), lookup);
            ok = SampleBankTest::automateFromSheet(
                     manager, 800, sound.volume(), { { 0.0f, -20.0f }, { 0.5f, -6.0f }, { 1.0f, 0.0f } })
                 && SampleBankTest::automateFromSheet(manager, 801, sound.pitch(), { { 0.0f, -12.0f }, { 1.0f, 12.0f } });
        } else if (kind == Kind::Birds) {
            // The scatterer plays on the timeline in place of the sound, a bird every 150 to 300 ms.
            SpawningInstrumentModel* scatterer = lookup->get<SpawningInstrumentModel>(SampleBankTest::scattererId(0));
            TimelineModel* timeline = lookup->get<TimelineModel>(guid(2001));
            ok = scatterer && timeline;
            if (ok) {
                scatterer->mSpawnTimeMinimum = 0.15f;
                scatterer->mSpawnTimeMaximum = 0.3f;
                timeline->mTimeLockedInstruments[0] = TimelineEntry { scatterer->mID, 0, 48000u * 240u };
            }
        }
        if (!ok)
            state.SkipWithError("cannot shape the event");
        return ok;
    }
    /// As `load`, for the example project's banks as built into `folder` (Build/Desktop, with the plug-ins of
    /// its Plugins folder) and its event `path`: a runtime of its own update thread with the engine mixing on
    /// its own thread, or with `synchronous` set a synchronous one whose every update mixes one block.
    bool loadExample(benchmark::State& state, const std::string& folder, const char* path, int channels,
        bool synchronous = false)
    {
        initializeDebug(0, ZEVO_DEBUG_MODE_DEBUGGER, nullptr, nullptr);
        Sarnel::System::create(&system);
        Zevo::System* engine = nullptr;
        system->getLowLevelSystem(&engine);
        engine->setOutput(synchronous ? ZEVO_OUTPUTTYPE_NOSOUND_NRT : ZEVO_OUTPUTTYPE_NOSOUND);
        ExampleGame::loadPlugins(engine, folder);
        if (system->initialize(channels,
                synchronous ? ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE : ZEVO_SARNEL_INIT_NORMAL, 0, nullptr)
            != ZEVO_OK) {
            state.SkipWithError("no runtime");
            return false;
        }
        for (const char* name :
            { "Master Bank.bank", "Master Bank.strings.bank", "SFX.bank", "Ambience.bank" }) {
            Sarnel::Bank* bank = nullptr;
            const std::string file = folder + "/Build/Desktop/" + name;
            if (system->loadBankFile(file.c_str(), 0, &bank) != ZEVO_OK) {
                state.SkipWithError(("cannot load " + file).c_str());
                return false;
            }
        }
        if (system->getEvent(path, &description) != ZEVO_OK) {
            state.SkipWithError("no event");
            return false;
        }
        return true;
    }
    /// `count` instances created (and started when `start` is set), carried out by one update.
    bool create(benchmark::State& state, int count, bool start)
    {
        for (int i = 0; i < count; i++) {
            Sarnel::EventInstance* instance = nullptr;
            if (description->createInstance(&instance) != ZEVO_OK || (start && instance->start() != ZEVO_OK)) {
                state.SkipWithError("creation failed");
                return false;
            }
            instances.push_back(instance);
        }
        if (system->flushCommands() != ZEVO_OK) {
            state.SkipWithError("update failed");
            return false;
        }
        return true;
    }
    ~Runtime()
    {
        if (system)
            system->release();
    }
};

double secondsNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Updates until none of the event's instances is left, within a minute; false when some outlive it.
bool instancesGoneWithinAMinute(Runtime& r)
{
    const double bound = secondsNow() + 60.0;
    int alive = 1;
    while (alive > 0 && secondsNow() < bound) {
        r.system->flushCommands();
        r.description->getInstanceCount(&alive);
    }
    return alive == 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

/// Reports each side's median in microseconds and their ratio.
void report(benchmark::State& state, const std::vector<double>& few, const std::vector<double>& many, int fewCount,
            int manyCount)
{
    const double a = median(few), b = median(many);
    state.counters["us_" + std::to_string(fewCount)] = a * 1e6;
    state.counters["us_" + std::to_string(manyCount)] = b * 1e6;
    state.counters["ratio"] = a > 0 ? b / a : 0.0;
}

/// Runs `step` on each runtime once per iteration, timing each, and reports the medians.
template <typename Step>
void sideBySide(benchmark::State& state, Runtime& few, Runtime& many, int fewCount, int manyCount, Step step)
{
    std::vector<double> fewTimes, manyTimes;
    for (auto _ : state) {
        fewTimes.push_back(step(few));
        manyTimes.push_back(step(many));
    }
    report(state, fewTimes, manyTimes, fewCount, manyCount);
}

/// One update, mixing its block, with no command beside 500 and beside 4,000 instances created and not started.
void BM_UpdateBesideCreatedPool(benchmark::State& state)
{
    const Kind kind = (Kind)state.range(0);
    state.SetLabel(kindName(kind));
    Runtime few, many;
    if (!few.load(state, kind, true) || !many.load(state, kind, true) || !few.create(state, kFewCreated, false)
        || !many.create(state, kManyCreated, false))
        return;
    sideBySide(state, few, many, kFewCreated, kManyCreated, [&](Runtime& r) {
        const double start = secondsNow();
        if (r.system->update() != ZEVO_OK)
            state.SkipWithError("update failed");
        return secondsNow() - start;
    });
}

/// One instance created and carried out by an update, beside 500 and beside 4,000 created-not-started
/// instances; its release and the update after it are not timed, so the pool keeps its size.
void BM_CreateBesidePool(benchmark::State& state)
{
    const Kind kind = (Kind)state.range(0);
    state.SetLabel(kindName(kind));
    Runtime few, many;
    if (!few.load(state, kind, true) || !many.load(state, kind, true) || !few.create(state, kFewCreated, false)
        || !many.create(state, kManyCreated, false))
        return;
    sideBySide(state, few, many, kFewCreated, kManyCreated, [&](Runtime& r) {
        const double start = secondsNow();
        Sarnel::EventInstance* instance = nullptr;
        if (r.description->createInstance(&instance) != ZEVO_OK || r.system->update() != ZEVO_OK)
            state.SkipWithError("creation failed");
        const double took = secondsNow() - start;
        if (instance)
            instance->release();
        r.system->update();
        return took;
    });
}

/// One update with 128 and with 4,000 engine instances playing, each placed apart in 3D, that carries out a
/// game frame's calls: every instance's parameter moves and the listener moves (the calls are not timed).
void BM_UpdateWithSweptEngines(benchmark::State& state)
{
    Runtime few, many;
    if (!few.load(state, Kind::Engine, false) || !many.load(state, Kind::Engine, false) || !few.create(state, kFewPlaying, true)
        || !many.create(state, kManyPlaying, true))
        return;
    for (Runtime* r : { &few, &many }) {
        for (size_t i = 0; i < r->instances.size(); i++) {
            ZEVO_3D_ATTRIBUTES at = { { (float)(i % 64) * 2.0f, 0.0f, (float)(i / 64) * 2.0f }, {}, { 0, 0, 1 },
                                      { 0, 1, 0 } };
            r->instances[i]->set3DAttributes(&at);
        }
        for (int u = 0; u < 8; u++)
            r->system->update();
    }
    long frame = 0;
    sideBySide(state, few, many, kFewPlaying, kManyPlaying, [&](Runtime& r) {
        const float phase = (float)(frame % 240) / 240.0f;
        for (size_t i = 0; i < r.instances.size(); i++)
            r.instances[i]->setParameterValueByIndex(0, fmodf(phase + (float)i * 0.001f, 1.0f));
        ZEVO_3D_ATTRIBUTES listener = { { sinf(phase * 6.283f) * 10.0f, 0.0f, cosf(phase * 6.283f) * 10.0f },
                                        {}, { 0, 0, 1 }, { 0, 1, 0 } };
        r.system->setListenerAttributes(0, &listener);
        const double start = secondsNow();
        if (r.system->update() != ZEVO_OK)
            state.SkipWithError("update failed");
        const double took = secondsNow() - start;
        if (&r == &many)
            frame++;
        return took;
    });
}

} // namespace

namespace traffic {
extern const char ExampleProjectFolder[];
}

namespace {

// The built example project: the one $ZEVO_EXAMPLE_PROJECT names, else the copy the build wrote (none in a
// build without the tool).
std::string exampleProjectFolder()
{
    const char* named = getenv("ZEVO_EXAMPLE_PROJECT");
    return named && *named ? named : std::string(traffic::ExampleProjectFolder);
}

/// The example project's events a game keeps many of: the fountain (its one event with a spatializer), the
/// vehicle engine (a parameter automating its volume and pitch) and the birds (a scatterer).
const char* const kExampleEvents[]
    = { "event:/Ambience/Fountain", "event:/Vehicles/Engine", "event:/Ambience/Birds" };

/// `step` (giving the seconds it took) timed beside 500 and beside 16,000 instances of the example event the
/// benchmark's argument picks, created and not started.
template <typename Step> void besideCreatedExample(benchmark::State& state, Step step)
{
    const char* path = kExampleEvents[state.range(0)];
    state.SetLabel(path);
    const int fewCount = ZevoBench::sized(500, 5), manyCount = ZevoBench::sized(16000, 160);
    const std::string folder = exampleProjectFolder();
    Runtime few, many;
    if (!few.loadExample(state, folder, path, 128, true) || !many.loadExample(state, folder, path, 128, true)
        || !few.create(state, fewCount, false) || !many.create(state, manyCount, false))
        return;
    sideBySide(state, few, many, fewCount, manyCount, step);
}

/// One update, mixing its block, with no command beside 500 and beside 16,000 instances of an example event
/// created and not started: instances that play nothing cost an update nothing.
void BM_UpdateBesideCreatedExample(benchmark::State& state)
{
    besideCreatedExample(state, [&](Runtime& r) {
        const double start = secondsNow();
        if (r.system->update() != ZEVO_OK)
            state.SkipWithError("update failed");
        return secondsNow() - start;
    });
}

/// The example project's events kept for reuse: created once, started, stopped and kept until the level ends.
const char* const kKeptExampleEvents[]
    = { "event:/Ambience/Fountain", "event:/Vehicles/Engine", "event:/SFX/Drone", "event:/Ambience/Birds" };

/// The engine's voices in use (real or virtual): what a paused instance still holds, bounded by the voice
/// pool.
int voicesInUse(Sarnel::System* system)
{
    Zevo::System* engine = nullptr;
    if (system->getLowLevelSystem(&engine) != ZEVO_OK || !engine)
        return 0;
    const LinkedListNode& used = ((SystemI*)engine)->mChannelUsedHead;
    int count = 0;
    for (const LinkedListNode* n = used.getNext(); n != &used; n = n->getNext())
        count++;
    return count;
}

/// One update, mixing its block, with no command beside 500 and beside 16,000 instances of an example event
/// that played a third of a second (within the Drone's half second) and were then stopped with their
/// fade-out, stopped at once, or paused (argument 1, an index into ExampleGame::endings(); the updates that
/// carry the stops or pauses out and let them end, six seconds of mix, are not timed): instances that play
/// nothing cost an update nothing, whether they never started, have stopped or are paused. "voices_500" and
/// "voices_16000" count the engine's voices each side holds while timed: a paused voice costs the engine's
/// update its own work, which the voice pool bounds, not the instances (the Birds' depend on which were
/// sounding).
void BM_UpdateBesideStoppedExample(benchmark::State& state)
{
    const char* path = kKeptExampleEvents[state.range(0)];
    const ExampleGame::Ending& ending = ExampleGame::endings()[size_t(state.range(1))];
    state.SetLabel(std::string(path) + ", " + ending.name);
    const int fewCount = ZevoBench::sized(500, 5), manyCount = ZevoBench::sized(16000, 160);
    const std::string folder = exampleProjectFolder();
    Runtime few, many;
    if (!few.loadExample(state, folder, path, 128, true) || !many.loadExample(state, folder, path, 128, true)
        || !few.create(state, fewCount, true) || !many.create(state, manyCount, true))
        return;
    const int playUpdates = ZevoBench::sized(16, 8);
    for (Runtime* r : { &few, &many }) {
        for (int u = 0; u < playUpdates; u++)
            r->system->update();
        for (Sarnel::EventInstance* instance : r->instances)
            ending.end(instance);
        for (int u = 0; u < ZevoBench::sized(300, 40); u++)
            r->system->update();
    }
    state.counters["voices_" + std::to_string(fewCount)] = voicesInUse(few.system);
    state.counters["voices_" + std::to_string(manyCount)] = voicesInUse(many.system);
    sideBySide(state, few, many, fewCount, manyCount, [&](Runtime& r) {
        const double start = secondsNow();
        if (r.system->update() != ZEVO_OK)
            state.SkipWithError("update failed");
        return secondsNow() - start;
    });
}

/// A game thread's read of an event's instance count (under the command-queue lock, which the update thread
/// waits for) beside 500 and beside 16,000 instances of an example event created and not started: the count
/// costs the same however many there are.
void BM_InstanceCountBesideCreatedExample(benchmark::State& state)
{
    besideCreatedExample(state, [&](Runtime& r) {
        const double start = secondsNow();
        int count = 0;
        if (r.description->getInstanceCount(&count) != ZEVO_OK || count != int(r.instances.size()))
            state.SkipWithError("wrong instance count");
        return secondsNow() - start;
    });
}

/// A burst of one-shots: 5,000 and 40,000 impacts created, started and released in one frame of a runtime
/// with its own update thread and 256 channels; times the flush that carries them out. Between iterations
/// the runtime waits (untimed) until every impact has played out, so each burst starts alike. Argument 0 is
/// the impact of a one-event bank, 1 the example project's "event:/SFX/Impact" (registered where there is a
/// built example project).
void BM_StartBurstInOneFrame(benchmark::State& state)
{
    const int fewCount = ZevoBench::sized(5000, 50), manyCount = ZevoBench::sized(40000, 400);
    Runtime few, many;
    if (state.range(0) == 1) {
        state.SetLabel("example");
        const std::string folder = exampleProjectFolder();
        if (!few.loadExample(state, folder, "event:/SFX/Impact", 256)
            || !many.loadExample(state, folder, "event:/SFX/Impact", 256))
            return;
    } else {
        state.SetLabel("impact");
        if (!few.load(state, Kind::Impact, false, true, 256) || !many.load(state, Kind::Impact, false, true, 256))
            return;
    }
    auto burst = [&](Runtime& r, int count) {
        for (int i = 0; i < count; i++) {
            Sarnel::EventInstance* instance = nullptr;
            if (r.description->createInstance(&instance) != ZEVO_OK || instance->start() != ZEVO_OK
                || instance->release() != ZEVO_OK) {
                state.SkipWithError("creation failed");
                return 0.0;
            }
        }
        const double start = secondsNow();
        if (r.system->flushCommands() != ZEVO_OK)
            state.SkipWithError("update failed");
        const double took = secondsNow() - start;
        if (!instancesGoneWithinAMinute(r))
            state.SkipWithError("instances outlived their sound");
        return took;
    };
    std::vector<double> fewTimes, manyTimes;
    for (auto _ : state) {
        fewTimes.push_back(burst(few, fewCount));
        manyTimes.push_back(burst(many, manyCount));
    }
    report(state, fewTimes, manyTimes, fewCount, manyCount);
}

/// Gives event 2000 `count` more game parameters (range 0 to 1), each on a sheet of its own whose controller
/// automates the sound's volume, as a game's engine with many inputs has them.
bool addVolumeParameters(Runtime& runtime, int count)
{
    Manager* manager = PublicApiTest::managerOf(runtime.system);
    ObjectLookup* lookup = manager->models().lookup();
    WaveformInstrumentHandle sound(guid(2002), lookup);
    for (int k = 0; k < count; k++) {
        const uint32_t n = 600000u + 8u * (uint32_t)k;
        ParameterHandle parameter;
        ParameterLayoutHandle layout;
        ControllerHandle controller;
        if (manager->createParameter(guid(n), false, 0, &parameter) != ZEVO_OK
            || manager->createParameterLayout(guid(n + 1), &layout) != ZEVO_OK
            || layout.connectParameter(parameter) != ZEVO_OK
            || EventHandle(guid(2000), lookup).parameterLayouts().add(layout) != ZEVO_OK
            || manager->createController(guid(n + 2), guid(n + 2), &controller) != ZEVO_OK
            || sound.volume().controllers().add(controller) != ZEVO_OK
            || ControllerListHandle(guid(n + 1), lookup).add(controller) != ZEVO_OK)
            return false;
        lookup->get<ParameterModel>(guid(n))->mMaximum = 1.0f;
        CurvePointListHandle curve(guid(n + 2), lookup, NULL_GUID);
        int index = -1;
        if (curve.insert(0.0f, -12.0f, 0.0f, 0, &index) != ZEVO_OK || curve.insert(1.0f, 0.0f, 0.0f, 0, &index) != ZEVO_OK)
            return false;
    }
    return true;
}

/// One update of 200 playing engines each with 10 and each with 100 parameters automating its volume, every
/// parameter of every instance set anew before it (the calls are not timed): the cost per parameter set should
/// not grow with the parameters.
void BM_UpdateWithEveryParameterSet(benchmark::State& state)
{
    const int instances = ZevoBench::sized(200, 4);
    const int fewParameters = 10, manyParameters = ZevoBench::sized(100, 20);
    Runtime few, many;
    if (!few.load(state, Kind::Engine, false) || !many.load(state, Kind::Engine, false)
        || !addVolumeParameters(few, fewParameters) || !addVolumeParameters(many, manyParameters)
        || !few.create(state, instances, true) || !many.create(state, instances, true))
        return;
    for (Runtime* r : { &few, &many })
        for (int u = 0; u < 4; u++)
            r->system->update();
    long frame = 0;
    std::vector<double> fewTimes, manyTimes;
    auto step = [&](Runtime& r, int parameters) {
        // The event's own sheet parameter comes first; every parameter is set.
        for (size_t i = 0; i < r.instances.size(); i++)
            for (int k = 0; k <= parameters; k++) {
                const float value = fmodf((float)(frame + k) * 0.013f + (float)i * 0.001f, 1.0f);
                if (r.instances[i]->setParameterValueByIndex(k, value) != ZEVO_OK) {
                    state.SkipWithError("no parameter to set");
                    return 0.0;
                }
            }
        const double start = secondsNow();
        if (r.system->update() != ZEVO_OK)
            state.SkipWithError("update failed");
        return secondsNow() - start;
    };
    for (auto _ : state) {
        fewTimes.push_back(step(few, fewParameters));
        manyTimes.push_back(step(many, manyParameters));
        frame++;
    }
    report(state, fewTimes, manyTimes, fewParameters, manyParameters);
}

/// The update that creates and starts 200 engines each with 10 and each with 100 parameters automating its
/// volume: the cost per parameter should not grow with the parameters. Between iterations the instances are
/// released and the runtime updated until none is left (not timed).
void BM_CreateWithManyParameters(benchmark::State& state)
{
    const int instances = ZevoBench::sized(200, 4);
    const int fewParameters = 10, manyParameters = ZevoBench::sized(100, 20);
    Runtime few, many;
    if (!few.load(state, Kind::Engine, false) || !many.load(state, Kind::Engine, false)
        || !addVolumeParameters(few, fewParameters) || !addVolumeParameters(many, manyParameters))
        return;
    auto burst = [&](Runtime& r) {
        r.instances.clear();
        for (int i = 0; i < instances; i++) {
            Sarnel::EventInstance* instance = nullptr;
            if (r.description->createInstance(&instance) != ZEVO_OK || instance->start() != ZEVO_OK) {
                state.SkipWithError("creation failed");
                return 0.0;
            }
            r.instances.push_back(instance);
        }
        const double start = secondsNow();
        if (r.system->flushCommands() != ZEVO_OK)
            state.SkipWithError("update failed");
        const double took = secondsNow() - start;
        for (Sarnel::EventInstance* instance : r.instances) {
            instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE);
            instance->release();
        }
        r.instances.clear();
        if (!instancesGoneWithinAMinute(r))
            state.SkipWithError("instances outlived their release");
        return took;
    };
    std::vector<double> fewTimes, manyTimes;
    for (auto _ : state) {
        fewTimes.push_back(burst(few));
        manyTimes.push_back(burst(many));
    }
    report(state, fewTimes, manyTimes, fewParameters, manyParameters);
}

/// Taking down `fewCount` and `manyCount` engine instances playing (their sounds mostly virtual on 128
/// channels): the unload of their bank with the update that carries it out (mixing its block), or (range 1) the
/// release of the whole runtime.
/// Each iteration builds both runtimes anew; only the teardown is timed.
void teardownOfPlayingInstances(benchmark::State& state, int fewCount, int manyCount)
{
    const bool release = state.range(0) == 1;
    state.SetLabel(release ? "System::release" : "Bank::unload");
    auto teardown = [&](int count) {
        Runtime runtime;
        // The engine mixes in the update only, so that no mixer thread contends for the locks the teardown takes.
        if (!runtime.load(state, Kind::Engine, true) || !runtime.create(state, count, true)
            || runtime.system->update() != ZEVO_OK) {
            state.SkipWithError("no instances");
            return 0.0;
        }
        const double start = secondsNow();
        if (release) {
            if (runtime.system->release() != ZEVO_OK)
                state.SkipWithError("release failed");
            runtime.system = nullptr;
        } else if (runtime.bank->unload() != ZEVO_OK || runtime.system->update() != ZEVO_OK) {
            state.SkipWithError("unload failed");
        }
        return secondsNow() - start;
    };
    std::vector<double> fewTimes, manyTimes;
    for (auto _ : state) {
        fewTimes.push_back(teardown(fewCount));
        manyTimes.push_back(teardown(manyCount));
    }
    report(state, fewTimes, manyTimes, fewCount, manyCount);
}

void BM_TeardownOfPlayingInstances(benchmark::State& state)
{
    teardownOfPlayingInstances(state, ZevoBench::sized(1000, 4), ZevoBench::sized(16000, 64));
}

/// The same between 16,000 and 32,000: two crowds whose state (about 5 KB of blocks an instance) both exceed a
/// last-level cache of 32 MB, so that the ratio reads how the teardown grows with the count alone, without the
/// step from a crowd the cache holds to one it does not.
void BM_TeardownOfPlayingInstancesBeyondTheCache(benchmark::State& state)
{
    teardownOfPlayingInstances(state, ZevoBench::sized(16000, 8), ZevoBench::sized(32000, 16));
}

} // namespace

BENCHMARK(BM_UpdateWithEveryParameterSet)
    ->Iterations(ZevoBench::iterations(100))
    ->Repetitions(ZevoBench::repetitions(5))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateWithManyParameters)
    ->Iterations(ZevoBench::iterations(20))
    ->Repetitions(ZevoBench::repetitions(5))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TeardownOfPlayingInstances)
    ->DenseRange(0, 1)
    ->Iterations(ZevoBench::iterations(5))
    ->Repetitions(ZevoBench::repetitions(1))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TeardownOfPlayingInstancesBeyondTheCache)
    ->DenseRange(0, 1)
    ->Iterations(ZevoBench::iterations(5))
    ->Repetitions(ZevoBench::repetitions(1))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartBurstInOneFrame)
    ->DenseRange(0, exampleProjectFolder().empty() ? 0 : 1)
    ->Iterations(ZevoBench::iterations(5))
    ->Repetitions(ZevoBench::repetitions(5))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateBesideCreatedPool)
    ->DenseRange(0, 2)
    ->Iterations(ZevoBench::iterations(300))
    ->Repetitions(ZevoBench::repetitions(5))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
// Only where there is a built example project.
static const bool kExampleRegistered = !exampleProjectFolder().empty()
    && benchmark::RegisterBenchmark("BM_UpdateBesideCreatedExample", BM_UpdateBesideCreatedExample)
           ->DenseRange(0, 2)
           ->Iterations(ZevoBench::iterations(300))
           ->Repetitions(ZevoBench::repetitions(5))
           ->ReportAggregatesOnly(true)
           ->Unit(benchmark::kMicrosecond);
static const bool kExampleStoppedRegistered = !exampleProjectFolder().empty()
    && benchmark::RegisterBenchmark("BM_UpdateBesideStoppedExample", BM_UpdateBesideStoppedExample)
           ->ArgsProduct({ benchmark::CreateDenseRange(0, 3, 1),
               benchmark::CreateDenseRange(0, int(ExampleGame::endings().size()) - 1, 1) })
           ->Iterations(ZevoBench::iterations(300))
           ->Repetitions(ZevoBench::repetitions(5))
           ->ReportAggregatesOnly(true)
           ->Unit(benchmark::kMicrosecond);
static const bool kExampleCountRegistered = !exampleProjectFolder().empty()
    && benchmark::RegisterBenchmark("BM_InstanceCountBesideCreatedExample", BM_InstanceCountBesideCreatedExample)
           ->DenseRange(0, 2)
           ->Iterations(ZevoBench::iterations(300))
           ->Repetitions(ZevoBench::repetitions(5))
           ->ReportAggregatesOnly(true)
           ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateBesidePool)
    ->DenseRange(0, 2)
    ->Iterations(ZevoBench::iterations(300))
    ->Repetitions(ZevoBench::repetitions(5))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateWithSweptEngines)
    ->Iterations(ZevoBench::iterations(200))
    ->Repetitions(ZevoBench::repetitions(5))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

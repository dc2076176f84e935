// What a game pays at a studio's size, on the banks of generated projects (make_large_project's, built by the
// tool: 250 events a bank, a master bank and a strings bank), through the public interface: each bank load as
// the loaded banks grow (the last of 66 against the first event bank), one bank's unload beside 8 and beside 64
// loaded event banks, an event looked up by path at 16,000 against 4,000 events, and the first update after many different events start in one frame (16,000 against
// 2,000). Both sides of each comparison run in this process; each reports its medians and "ratio".
//
// The projects are made once and kept in the build folder (or the folder $ZEVO_LARGE_PROJECTS names, holding
// p<events>/Build/Desktop): making the 16,000-event one takes about two minutes. The minimal mode uses
// projects of 260 and 520 events.
#include "bench_minimal.h"
#include "zevo.h"
#include "zevo_debug.h"
#include "zevo_runtime_manager.h"
#include "zevo_sarnel.h"
#include "zevo_weakhandle_system.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace Zevo;

namespace studio {
extern const char LargeProjectTool[];
extern const char BuildTool[];
extern const char LargeProjectsFolder[];
} // namespace studio

namespace {

double secondsNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

/// Each side's median in microseconds (named after its count) and their ratio.
void report(benchmark::State& state, const char* what, const std::vector<double>& few, const std::vector<double>& many,
            int fewCount, int manyCount)
{
    const double a = median(few), b = median(many);
    state.counters[std::string("us_") + what + std::to_string(fewCount)] = a * 1e6;
    state.counters[std::string("us_") + what + std::to_string(manyCount)] = b * 1e6;
    state.counters["ratio"] = a > 0 ? b / a : 0.0;
}

bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// The longest a tool run of the generated projects may take, far past what the largest of them needs.
const int kToolSeconds = 900;

/// The built banks folder of the generated project of `events` events, made when missing; empty on failure.
std::string projectBanks(int events)
{
    const char* named = getenv("ZEVO_LARGE_PROJECTS");
    const std::string root = named && *named ? named : studio::LargeProjectsFolder;
    const std::string project = root + "/p" + std::to_string(events);
    const std::string banks = project + "/Build/Desktop";
    if (exists(project + "/built"))
        return banks;
    if (!*studio::LargeProjectTool || !*studio::BuildTool)
        return std::string();
    const std::string making = project + ".making";
    // The tools keep their logs, settings and unsaved projects in a per-user folder of their runs' own, in the
    // temporary folder and removed after them: this process names none, and the user's is not the benchmark's.
    const char* temporary = getenv("TMPDIR");
    std::string userData = std::string(temporary && *temporary ? temporary : "/tmp") + "/zevo-studio-user-XXXXXX";
    if (!mkdtemp(&userData[0])) {
        fprintf(stderr, "No per-user folder for the tools in %s\n", userData.c_str());
        return std::string();
    }
    // Each tool run is held to a time: a tool that waited (on a box, a lock) would hold the benchmark for ever.
    const std::string tools
        = "LOCALAPPDATA=" + quoted(userData) + " timeout --kill-after=10 " + std::to_string(kToolSeconds) + " ";
    const std::string steps = "rm -rf " + quoted(making) + " " + quoted(project) + " && mkdir -p " + quoted(root)
        + " && " + tools + quoted(studio::LargeProjectTool) + " " + quoted(making) + " " + std::to_string(events)
        + " >/dev/null 2>&1 && QT_QPA_PLATFORM=offscreen " + tools + quoted(studio::BuildTool) + " -build "
        + quoted(making + "/Large.kavro") + " >/dev/null 2>&1 && mv " + quoted(making) + " " + quoted(project)
        + " && touch " + quoted(project + "/built");
    const std::string commands = "(" + steps + "); made=$?; rm -rf " + quoted(userData) + "; exit $made";
    fprintf(stderr, "Making the generated project of %d events in %s\n", events, project.c_str());
    const int status = system(commands.c_str());
    if (status != 0 || !exists(project + "/built")) {
        fprintf(stderr, "The generated project of %d events was not made (status %d; a tool past %d s is stopped)\n",
            events, WIFEXITED(status) ? WEXITSTATUS(status) : -1, kToolSeconds);
        return std::string();
    }
    return banks;
}

/// The bank files in load order: the master bank, its strings, then the event banks by name.
std::vector<std::string> bankFiles(const std::string& folder)
{
    std::vector<std::string> events;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.compare(0, 5, "Bank ") == 0)
                events.push_back(folder + "/" + name);
        }
        closedir(dir);
    }
    std::sort(events.begin(), events.end());
    std::vector<std::string> files = { folder + "/Master Bank.bank", folder + "/Master Bank.strings.bank" };
    files.insert(files.end(), events.begin(), events.end());
    return files;
}

/// The path of generated event `i`.
std::string eventPath(int i)
{
    char path[96];
    snprintf(path, sizeof(path), "event:/Events/Group %05d/Event %05d", i / 25, i);
    return path;
}

/// A synchronous runtime (each update mixes one block) on a silent output.
struct Runtime
{
    Sarnel::System* system = nullptr;
    std::vector<std::string> files;
    std::vector<Sarnel::Bank*> banks;
    int events = 0;

    /// `idleBytes`: the runtime's budget of sample data kept loaded without a reference (its default when 0).
    bool start(benchmark::State& state, int projectEvents, int idleBytes = 0)
    {
        const std::string folder = projectBanks(projectEvents);
        if (folder.empty()) {
            state.SkipWithError("no generated project (make_large_project and the tool must be built)");
            return false;
        }
        files = bankFiles(folder);
        events = projectEvents;
        initializeDebug(0, ZEVO_DEBUG_MODE_DEBUGGER, nullptr, nullptr);
        Sarnel::System::create(&system);
        Manager* manager = nullptr;
        if (idleBytes > 0 && WeakHandleSystem::lookupManager((uint32_t)(uintptr_t)system, &manager) == ZEVO_OK)
            manager->mAdvancedSettings.idlesampledatapoolsize = idleBytes;
        Zevo::System* engine = nullptr;
        system->getLowLevelSystem(&engine);
        engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
        if (system->initialize(256, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0, nullptr) != ZEVO_OK) {
            state.SkipWithError("no runtime");
            return false;
        }
        return true;
    }
    /// Loads every bank, each load timed into `took` when given.
    bool loadAll(benchmark::State& state, std::vector<double>* took = nullptr)
    {
        banks.clear();
        for (const std::string& file : files) {
            Sarnel::Bank* bank = nullptr;
            const double begin = secondsNow();
            if (system->loadBankFile(file.c_str(), 0, &bank) != ZEVO_OK) {
                state.SkipWithError(("cannot load " + file).c_str());
                return false;
            }
            if (took)
                took->push_back(secondsNow() - begin);
            banks.push_back(bank);
        }
        return true;
    }
    /// Loads the sample data of event bank `i` and gives it back: it stays loaded, idle, within the budget.
    bool idleSamples(benchmark::State& state, size_t i)
    {
        int loading = 0;
        if (banks[i]->loadSampleData() != ZEVO_OK) {
            state.SkipWithError("cannot load sample data");
            return false;
        }
        const double bound = secondsNow() + 60.0;
        do {
            system->update();
            banks[i]->getSampleLoadingState(&loading);
        } while (loading != ZEVO_SARNEL_LOADING_STATE_LOADED && secondsNow() < bound);
        if (loading != ZEVO_SARNEL_LOADING_STATE_LOADED || banks[i]->unloadSampleData() != ZEVO_OK
            || system->update() != ZEVO_OK) {
            state.SkipWithError("sample data not loaded");
            return false;
        }
        return true;
    }
    bool unloadAll(benchmark::State& state)
    {
        if (system->unloadAll() != ZEVO_OK || system->update() != ZEVO_OK) {
            state.SkipWithError("unload failed");
            return false;
        }
        banks.clear();
        return true;
    }
    ~Runtime()
    {
        if (system)
            system->release();
    }
};

/// Every bank of the 16,000-event project loaded in order, one after the other (the master bank, its strings,
/// then 64 event banks of 250 events), and all unloaded between iterations: the load of the first event bank
/// against that of the last, the 66th bank.
void BM_BankLoadAsLoadedBanksGrow(benchmark::State& state)
{
    Runtime runtime;
    if (!runtime.start(state, ZevoBench::sized(16000, 520)))
        return;
    std::vector<double> first, last;
    for (auto _ : state) {
        std::vector<double> took;
        if (!runtime.loadAll(state, &took) || !runtime.unloadAll(state))
            return;
        first.push_back(took[2]);
        last.push_back(took.back());
    }
    report(state, "bank", first, last, 3, (int)runtime.files.size());
}

/// One event bank's unload (250 events) with the update that carries it out, with 8 and with 64 event banks of
/// the 16,000-event project loaded (each runtime also holds the master and strings banks): the same work beside
/// more loaded banks. With range 1, the sample data of every event bank was loaded and given back, kept idle
/// (the budget holds it all), and the unload also frees the bank's idle data. The bank is loaded again
/// between iterations (not timed).
void BM_BankUnloadAsLoadedBanksGrow(benchmark::State& state)
{
    const bool idle = state.range(0) == 1;
    state.SetLabel(idle ? "idle sample data" : "metadata");
    const int fewBanks = ZevoBench::sized(8, 1), manyBanks = ZevoBench::sized(64, 2);
    const int idleBytes = idle ? 256 << 20 : 0;
    Runtime few, many;
    if (!few.start(state, ZevoBench::sized(16000, 520), idleBytes)
        || !many.start(state, ZevoBench::sized(16000, 520), idleBytes))
        return;
    few.files.resize(2 + (size_t)fewBanks);
    many.files.resize(std::min(many.files.size(), 2 + (size_t)manyBanks));
    if (!few.loadAll(state) || !many.loadAll(state))
        return;
    for (Runtime* r : { &few, &many })
        for (size_t i = 2; idle && i < r->banks.size(); i++)
            if (!r->idleSamples(state, i))
                return;
    auto unloadFirst = [&](Runtime& r) {
        const double begin = secondsNow();
        if (r.banks[2]->unload() != ZEVO_OK || r.system->update() != ZEVO_OK) {
            state.SkipWithError("unload failed");
            return 0.0;
        }
        const double took = secondsNow() - begin;
        if (r.system->loadBankFile(r.files[2].c_str(), 0, &r.banks[2]) != ZEVO_OK)
            state.SkipWithError("cannot load the bank again");
        else if (idle)
            r.idleSamples(state, 2);
        return took;
    };
    std::vector<double> fewTimes, manyTimes;
    for (auto _ : state) {
        fewTimes.push_back(unloadFirst(few));
        manyTimes.push_back(unloadFirst(many));
    }
    report(state, "banks", fewTimes, manyTimes, fewBanks, (int)many.files.size() - 2);
}

/// `System::getEvent` by path, each call another event's path, with every bank of the 4,000-event project
/// loaded in one runtime and of the 16,000-event project in the other.
void BM_GetEventByPath(benchmark::State& state)
{
    Runtime few, many;
    if (!few.start(state, ZevoBench::sized(4000, 260)) || !many.start(state, ZevoBench::sized(16000, 520))
        || !few.loadAll(state) || !many.loadAll(state))
        return;
    // Each event is looked up once before the timed calls: a first lookup also gives the description its
    // handle, and 20,000 calls would otherwise repeat the 4,000 events five times but the 16,000 barely once.
    for (Runtime* r : { &few, &many })
        for (int i = 0; i < r->events; i++) {
            Sarnel::EventDescription* description = nullptr;
            if (r->system->getEvent(eventPath(i).c_str(), &description) != ZEVO_OK) {
                state.SkipWithError("no event");
                return;
            }
        }
    std::vector<double> fewTimes, manyTimes;
    long call = 0;
    auto lookup = [&](Runtime& r, std::vector<double>& times) {
        const std::string path = eventPath((int)((call * 7919) % r.events));
        Sarnel::EventDescription* description = nullptr;
        const double begin = secondsNow();
        const ZEVO_RESULT result = r.system->getEvent(path.c_str(), &description);
        times.push_back(secondsNow() - begin);
        if (result != ZEVO_OK)
            state.SkipWithError(("no " + path).c_str());
    };
    for (auto _ : state) {
        lookup(few, fewTimes);
        lookup(many, manyTimes);
        call++;
    }
    report(state, "events", fewTimes, manyTimes, few.events, many.events);
}

/// One instance each of the first `range(0)` and of the first 16,000 events of the 16,000-event project created
/// and started in one frame: the first update, which carries the starts out. Between iterations every instance
/// is stopped and released and the runtime updated until none is left (not timed).
void BM_FirstUpdateAfterDistinctStarts(benchmark::State& state)
{
    const int fewCount = ZevoBench::sized(2000, 60), manyCount = ZevoBench::sized(16000, 480);
    Runtime runtime;
    if (!runtime.start(state, ZevoBench::sized(16000, 520)) || !runtime.loadAll(state))
        return;
    std::vector<Sarnel::EventDescription*> descriptions;
    for (int i = 0; i < manyCount; i++) {
        Sarnel::EventDescription* description = nullptr;
        if (runtime.system->getEvent(eventPath(i).c_str(), &description) != ZEVO_OK) {
            state.SkipWithError("no event");
            return;
        }
        descriptions.push_back(description);
    }
    auto burst = [&](int count) {
        std::vector<Sarnel::EventInstance*> instances;
        for (int i = 0; i < count; i++) {
            Sarnel::EventInstance* instance = nullptr;
            if (descriptions[(size_t)i]->createInstance(&instance) != ZEVO_OK || instance->start() != ZEVO_OK) {
                state.SkipWithError("start failed");
                return 0.0;
            }
            instances.push_back(instance);
        }
        const double begin = secondsNow();
        if (runtime.system->update() != ZEVO_OK)
            state.SkipWithError("update failed");
        const double took = secondsNow() - begin;
        for (Sarnel::EventInstance* instance : instances) {
            instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE);
            instance->release();
        }
        const double bound = secondsNow() + 60.0;
        for (bool alive = true; alive && secondsNow() < bound;) {
            runtime.system->update();
            alive = false;
            for (int i = 0; i < count && !alive; i++) {
                int left = 0;
                descriptions[(size_t)i]->getInstanceCount(&left);
                alive = left > 0;
            }
        }
        return took;
    };
    std::vector<double> fewTimes, manyTimes;
    for (auto _ : state) {
        fewTimes.push_back(burst(fewCount));
        manyTimes.push_back(burst(manyCount));
    }
    report(state, "events", fewTimes, manyTimes, fewCount, manyCount);
}

} // namespace

BENCHMARK(BM_BankLoadAsLoadedBanksGrow)
    ->Iterations(ZevoBench::iterations(5))
    ->Repetitions(ZevoBench::repetitions(1))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BankUnloadAsLoadedBanksGrow)
    ->DenseRange(0, 1)
    ->Iterations(ZevoBench::iterations(15))
    ->Repetitions(ZevoBench::repetitions(1))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetEventByPath)
    ->Iterations(ZevoBench::iterations(20000))
    ->Repetitions(ZevoBench::repetitions(1))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstUpdateAfterDistinctStarts)
    ->Iterations(ZevoBench::iterations(3))
    ->Repetitions(ZevoBench::repetitions(1))
    ->Unit(benchmark::kMillisecond);

// Loading a bank of 200 events, each with one second of 48 kHz stereo PCM, from a file in the page cache:
// from queueing the load until every event reports its sample data loaded, against reading the file's
// bytes in the same run (the goal is at most 1.1 times as long). The sample data of each load lives in
// blocks freshly taken from the system, so the fair comparison is the read into a fresh block
// (fresh:1); the read into a kept buffer (fresh:0) shows what the copy alone costs. Also the project
// list's read rate for a bank of 5,000 events without sample data.
#include "bank_build_support.h"
#include "manager_bank_support.h"
#include "sample_bank_support.h"
#include "test_ids.h"
#include "zevo_bankfile.h"
#include "zevo_bankmodel.h"
#include "zevo_eventmodel.h"
#include "zevo_file.h"
#include "zevo_runtime_manager.h"
#include "zevo_serialization.h"
#include "zevo_shadow_bank.h"
#include "temp_path.h"

#include <benchmark/benchmark.h>

#include <sched.h>
#include <stdio.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

using namespace Zevo;
using RuntimeTest::guid;

namespace {

const int kEvents = 200;
const uint32_t kFrames = 48000;

/// The 200-event bank written once per run into a temporary file.
struct SampleBank
{
    SampleBank()
    {
        SampleBankTest::SampleBankSpec spec;
        spec.waveforms = kEvents;
        spec.frames = kFrames;
        spec.channels = 2;
        spec.events = true;
        const std::vector<uint8_t> bytes = SampleBankTest::sampleBankFile(spec);
        size = bytes.size();
        path = zevoTempPath("zevo_bank_load_bench_") + std::to_string(getpid()) + ".bank";
        FILE* f = fopen(path.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    ~SampleBank() { unlink(path.c_str()); }
    std::string path;
    size_t size = 0;
};

SampleBank& sampleBank()
{
    static SampleBank bank;
    return bank;
}

/// Reads the bank file's bytes. With `fresh` the bytes go into a block allocated for each read, as a
/// load's sample data does: on a system where touching new pages is costly that dominates both.
void BM_ReadBankFileBytes(benchmark::State& state)
{
    SampleBank& bank = sampleBank();
    const bool fresh = state.range(0) != 0;
    std::unique_ptr<uint8_t[]> kept(new uint8_t[bank.size]);
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> block(fresh ? new uint8_t[bank.size] : nullptr);
        uint8_t* into = fresh ? block.get() : kept.get();
        FILE* f = fopen(bank.path.c_str(), "rb");
        size_t got = fread(into, 1, bank.size, f);
        fclose(f);
        benchmark::DoNotOptimize(got);
        benchmark::DoNotOptimize(into);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bank.size);
}
BENCHMARK(BM_ReadBankFileBytes)->Arg(0)->Arg(1)->ArgName("fresh")->Unit(benchmark::kMillisecond);

void BM_LoadBankUntilEveryEventIsLoaded(benchmark::State& state)
{
    SampleBank& bank = sampleBank();
    Manager* manager = nullptr;
    Manager::create(false, &manager);
    manager->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
    manager->init(32, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE | (unsigned int)state.range(0), 0, nullptr);
    BankSource source;
    source.location = BankSource::File;
    source.file.path = const_cast<char*>(bank.path.c_str());
    uint32_t handle = 1;
    for (auto _ : state) {
        ShadowBank* shadow = BankTest::queueBank(manager, source, handle++);
        if (!shadow || !BankTest::settleBankLoads(manager) || shadow->mLoadResult != ZEVO_OK) {
            state.SkipWithError("the bank did not load");
            break;
        }
        RuntimeBankModel* model = shadow->mBank;
        std::vector<EventModel*> events;
        for (int e = 0; e < kEvents; e++) {
            EventModel* event = manager->models().repository<EventModel>().find(guid(2000 + 4 * e), true);
            event->mAPIData.shadowLoadSampleData();
            event->mAPIData.loadSampleDataFromBank(manager->playbackSystem(), manager->models().lookup());
            events.push_back(event);
        }
        shadow->mSampleLoadCountMain = 1;
        for (bool loaded = false; !loaded;) {
            manager->update();
            loaded = true;
            for (EventModel* event : events) {
                uint32_t s = 0;
                event->mAPIData.getSampleLoadingState(&s);
                loaded = loaded && s == SampleLoadingState_Loaded;
            }
            if (!loaded)
                sched_yield();
        }
        state.PauseTiming();
        for (EventModel* event : events)
            event->mAPIData.shadowUnloadSampleData();
        manager->unloadBank(model);
        state.ResumeTiming();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bank.size);
    manager->release();
}
BENCHMARK(BM_LoadBankUntilEveryEventIsLoaded)
    ->Arg(0)
    ->Arg(ZEVO_SARNEL_INIT_NO_LOADER_THREADS)
    ->ArgName("noLoaderThreads")
    ->Unit(benchmark::kMillisecond);

void BM_ReadProjectList(benchmark::State& state)
{
    SampleBankTest::SampleBankSpec spec;
    spec.waveforms = 5000;
    spec.frames = 32;
    spec.events = true;
    spec.exportFlags = 0;
    const std::vector<uint8_t> bytes = SampleBankTest::sampleBankFile(spec);
    for (auto _ : state) {
        MemoryFile file;
        file.init(nullptr, 0, 0);
        file.open((const char*)bytes.data(), (int)bytes.size(), 0, nullptr);
        ChunkFileReader reader(&file);
        RIFF::ReadStream stream(&reader);
        RuntimeBankModel* bank = allocModel<RuntimeBankModel>(ZEVO_SRC, __LINE__, (ManagerModels*)nullptr);
        if (stream.open(FORMID_QRX) != ZEVO_OK || serializeProject(&stream, bank) != ZEVO_OK)
            state.SkipWithError("the project list did not read");
        state.PauseTiming();
        BankTest::destroyBankAndModels(bank);
        stream.close();
        file.close();
        state.ResumeTiming();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(BM_ReadProjectList)->Unit(benchmark::kMillisecond);

} // namespace

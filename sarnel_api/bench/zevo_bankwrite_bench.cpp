// The project list of a bank of 5,000 events without sample data (each with its timeline, input bus, master
// bus and a waveform instrument playing a loose waveform that stays loose): written from a tool bank (content
// walk, path tree, file) and read back into a bank model, in MB/s of the file.
#include "zevo_bank_write.h"
#include "zevo_bankfile.h"
#include "zevo_bankmodel.h"
#include "zevo_busmodel.h"
#include "zevo_debug.h"
#include "zevo_eventmodel.h"
#include "zevo_file.h"
#include "zevo_instrumentmodel.h"
#include "zevo_manager_models.h"
#include "zevo_playbacksystem.h"
#include "zevo_resourcemodel.h"
#include "zevo_riffstream.h"
#include "zevo_runtime_encoder.h"
#include "zevo_timelinemodel.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Zevo;

namespace {

// Sets the size of the project both benchmarks share. The constructor creates six models for each
// event, so 5,000 events make 30,000 models beside the tool bank.
const int kEvents = 5000;

// Builds a repeatable id from a small number. The second word is n itself, so different numbers
// can't collide, and the last word is a nonzero constant, so no id is all zero. The copy takes
// sizeof(id) bytes, which must not exceed the 16 bytes of the array.
ZEVO_GUID idOf(uint32_t n)
{
    uint32_t words[4] = { n * 2654435761u + 1u, n, ~n, 0x7f4a7c15u };
    ZEVO_GUID id;
    memcpy(&id, words, sizeof(id));
    return id;
}

/// The tool's stream into memory; the buffer keeps its capacity between writes.
class MemoryStream : public RuntimeAPI::OutputStream
{
public:
    ZEVO_RESULT write(const void* data, unsigned int length) override
    {
        // Grows only when the write runs past the end. A write after seeking back overwrites bytes
        // in place and keeps what follows: with 100 bytes held, 4 bytes written at position 20
        // leave the size at 100.
        if (position + length > bytes.size())
            bytes.resize(position + length);
        memcpy(&bytes[position], data, length);
        position += length;
        return ZEVO_OK;
    }
    ZEVO_RESULT tell(uint64_t* at) override
    {
        *at = position;
        return ZEVO_OK;
    }
    ZEVO_RESULT seek(int64_t offset, int origin) override
    {
        // Origin 1 counts from the current position, and origin 2 is refused below. Any other
        // origin counts from the start. A target equal to the size is accepted, so the writer can
        // return to the end and append.
        int64_t target = origin == 1 ? (int64_t)position + offset : offset;
        if (origin == 2 || target < 0 || (uint64_t)target > bytes.size())
            return ZEVO_ERR_INVALID_POSITION;
        position = (size_t)target;
        return ZEVO_OK;
    }
    void rewind()
    {
        bytes.clear();
        position = 0;
    }
    std::vector<uint8_t> bytes;
    size_t position = 0;
};

struct Project
{
    Project()
    {
        initializeDebug(0, ZEVO_DEBUG_MODE_DEBUGGER, nullptr, nullptr);
        models.init(nullptr, &playback);
        models.mToolBankFactory->create(idOf(1), &toolBank);
        for (uint32_t e = 0; e < (uint32_t)kEvents; e++) {
            // Each event owns a block of eight numbers and uses the first six: event 0 takes 10 to
            // 15, event 1 takes 18 to 23. Number 1 stays free for the tool bank.
            const uint32_t n = 10 + e * 8;
            EventModel* event = nullptr;
            TimelineModel* timeline = nullptr;
            InputBusModel* input = nullptr;
            MasterBusModel* master = nullptr;
            WaveformInstrumentModel* instrument = nullptr;
            LooseWaveformResourceModel* resource = nullptr;
            models.mEventFactory->create(idOf(n), NULL_GUID, &event);
            models.mTimelineFactory->create(idOf(n + 1), &timeline);
            models.mInputBusFactory->create(idOf(n + 2), &input);
            models.mMasterBusFactory->create(idOf(n + 3), false, &master);
            models.mWaveformInstrumentFactory.create(idOf(n + 4), &instrument);
            models.mLooseWaveformResourceFactory.create(idOf(n + 5), &resource);
            // Models refer to each other by id, not by pointer, so each id here must repeat the
            // number its model was created with above.
            event->mTimeline = idOf(n + 1);
            event->mInputBus = idOf(n + 2);
            event->mMasterTrack = idOf(n + 3);
            timeline->mOwner = idOf(n);
            timeline->mTimeLockedInstruments.add(TimelineEntry { idOf(n + 4), 0, 48000 });
            input->mOutput = idOf(n + 3);
            instrument->mResource = idOf(n + 5);
            resource->mPath.assign(("audio/footsteps/step_" + std::to_string(e) + ".wav").c_str());
            toolBank->mEvents.add(idOf(n));
            toolBank->addString(idOf(n), ("event:/footsteps/step_" + std::to_string(e)).c_str());
        }
        toolBank->sortStrings();
    }

    // Declared before the models, which are given its address in init, so that it is destroyed
    // after them.
    PlaybackSystem playback;
    ManagerModels models;
    ToolBankModel* toolBank = nullptr;
};

Project& project()
{
    // Built on the first call and then shared. Both benchmarks call this ahead of their loops, so
    // building the project is not timed.
    static Project p;
    return p;
}

void BM_WriteBankProjectList(benchmark::State& state)
{
    Project& p = project();
    MemoryStream stream;
    for (auto _ : state) {
        // Without this each pass would append to the last, and the size reported below would cover
        // all passes instead of one file.
        stream.rewind();
        if (writeToolBank(&p.models, nullptr, idOf(1), &stream, 0, 0) != ZEVO_OK)
            state.SkipWithError("the bank cannot be written");
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)stream.bytes.size());
    state.counters["file bytes"] = (double)stream.bytes.size();
}
BENCHMARK(BM_WriteBankProjectList)->Unit(benchmark::kMillisecond);

void BM_ReadBankProjectList(benchmark::State& state)
{
    Project& p = project();
    MemoryStream stream;
    // Written once before the loop, so only reading is timed. On failure there is nothing to read,
    // so the benchmark returns.
    if (writeToolBank(&p.models, nullptr, idOf(1), &stream, 0, 0) != ZEVO_OK) {
        state.SkipWithError("the bank cannot be written");
        return;
    }
    for (auto _ : state) {
        MemoryFile file;
        file.init(nullptr, 0, 0);
        // The size is passed as an int, so the file must stay below 2 GiB.
        file.open((const char*)stream.bytes.data(), (int)stream.bytes.size(), 0, nullptr);
        ChunkFileReader reader(&file);
        RIFF::ReadStream riff(&reader);
        RuntimeBankModel* bank = allocModel<RuntimeBankModel>(ZEVO_SRC, __LINE__, &p.models);
        if (riff.open(FORMID_QRX) != ZEVO_OK || serializeProject(&riff, bank) != ZEVO_OK)
            state.SkipWithError("the bank cannot be read");
        riff.close();
        file.close();
        // The bank goes last because its own lists, one for each model type, are what these loops
        // walk. Timing is not paused, so the teardown counts towards the read rate.
        for (int t = 0; t < ModelType_Count; t++)
            for (int i = 0; i < bank->mModels[t].count(); i++)
                destroyModel(bank->mModels[t][i]);
        destroyModel(bank);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)stream.bytes.size());
}
BENCHMARK(BM_ReadBankProjectList)->Unit(benchmark::kMillisecond);

} // namespace

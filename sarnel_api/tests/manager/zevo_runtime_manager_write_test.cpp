/*
 * Tool-side bank models are written into memory as bank files and read back, and the result is
 * compared with what the models and the encoder said. The fixture prepares a tool bank with one
 * routed event, hangs waveform instruments on its timeline and calls writeToolBank with an encoder
 * that records every question and build. The bytes then go through ReadBack, which parses them
 * into models of its own and destroys them again. The last test takes the same path through a tool
 * Manager and its handles. The VQZBank library has to be initialised before anything is encoded
 * and is released at the end.
 */
#include "bank_container_encoder.h"
#include "bank_test_support.h"
#include "runtime_test_support.h"
#include "vqzbank.h"
#include "zevo_bank_write.h"
#include "zevo_bankfile.h"
#include "zevo_bankmodel.h"
#include "zevo_busmodel.h"
#include "zevo_eventmodel.h"
#include "zevo_globals.h"
#include "zevo_hash.h"
#include "zevo_instrumentmodel.h"
#include "zevo_radixtree.h"
#include "zevo_resourcemodel.h"
#include "zevo_riffstream.h"
#include "zevo_runtime_manager.h"
#include "zevo_soundtable.h"
#include "zevo_test_support.h"
#include "zevo_timelinemodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string.h>

using namespace Zevo;
using namespace BankTest;
using RuntimeTest::guid;

namespace {

/// The tool side of a loose waveform: its path, and whether bank writing embeds it.
class ToolWaveform : public RuntimeAPI::WaveformCallbackInterface
{
public:
    // The embed flag decides which kind of resource the written bank holds: a bank waveform when
    // true, a loose one when false.
    ToolWaveform(std::string path, bool embed) : mPath(std::move(path)), mEmbed(embed) { }
    // Hands out a pointer into mPath, which stays valid only while this object lives and the
    // string is unchanged. The counter lets a test see how often a write asked.
    ZEVO_RESULT getFilePath(const char** path) override
    {
        pathRequests++;
        *path = mPath.c_str();
        return ZEVO_OK;
    }
    bool embedInBank() override { return mEmbed; }
    std::string mPath;
    bool mEmbed;
    int pathRequests = 0;
};

// Supplies the key and path pairs of an audio table in a fixed order. An entry's position matters,
// since it is the index the written table stores beside the key's hash. The returned pointers go
// into the strings of entries, so the vector must not change while they are in use.
class AudioTable : public RuntimeAPI::BankCallbackInterface
{
public:
    int getAudioTableEntryCount() override { return (int)entries.size(); }
    ZEVO_RESULT getAudioTableEntry(int index, const char** key, const char** path) override
    {
        *key = entries[(size_t)index].first.c_str();
        *path = entries[(size_t)index].second.c_str();
        return ZEVO_OK;
    }
    std::vector<std::pair<std::string, std::string>> entries;
};

/// A written bank read back: its versions and its models, destroyed with it.
class ReadBack
{
public:
    // The models are read only if the stream opens, and result keeps whichever step failed. Check
    // it before touching the models: after a failure the bank object exists but may be empty or
    // incomplete.
    ReadBack(ManagerModels* models, const Bytes& file) : mBank(allocModel<RuntimeBankModel>(ZEVO_SRC, __LINE__, models))
    {
        MemoryInput in(file);
        RIFF::ReadStream stream(&in.mReader);
        result = stream.open(FORMID_QRX);
        fileVersion = stream.fileVersion();
        compatVersion = stream.compatVersion();
        if (result == ZEVO_OK)
            result = serializeProject(&stream, mBank);
    }
    ~ReadBack()
    {
        // The bank's lists are the only way to reach the models that were read, so each model is
        // destroyed before the bank that lists them.
        for (int t = 0; t < ModelType_Count; t++)
            for (int i = 0; i < mBank->mModels[t].count(); i++)
                destroyModel(mBank->mModels[t][i]);
        destroyModel(mBank);
    }
    RuntimeBankModel* operator->() { return mBank; }
    // An unchecked cast: T has to be the class that belongs to the given type, and i must be below
    // that list's count.
    template <typename T> T* model(ModelType type, int i) { return static_cast<T*>(mBank->mModels[type][i]); }
    // Searches by id, because the order of the waveforms in the file is not the order in which a
    // test created them. Gives null when the id is absent.
    BankWaveformResourceModel* waveform(const ZEVO_GUID& id)
    {
        for (int i = 0; i < mBank->mModels[ModelType_BankWaveformResource].count(); i++)
            if (model<BankWaveformResourceModel>(ModelType_BankWaveformResource, i)->mID == id)
                return model<BankWaveformResourceModel>(ModelType_BankWaveformResource, i);
        return nullptr;
    }

    ZEVO_RESULT result;
    int fileVersion = 0, compatVersion = 0;

private:
    RuntimeBankModel* mBank;
};

// Base of the bank tests: the models come from the parent fixture, and this class adds the encoder
// library, tool bank 1 and event 100 with its timeline and buses as 101 to 103. Tests number their
// own objects from 200 to keep clear of these.
class BankWriting : public RuntimeTest::ModelsFixture
{
protected:
    void SetUp() override
    {
        RuntimeTest::ModelsFixture::SetUp();
        // The encoder library is process-wide, so it is started for each test and released in
        // TearDown. Its cache lies in the test's own folder, so no test finds encoded data left by
        // another.
        ASSERT_EQ(VQZBank_Init(0, VQZBANK_INIT_NOCACHEREUSE, 1, mFolder.file("cache").c_str()), VQZBANK_RESULT_OK);
        ASSERT_EQ(mModels->mToolBankFactory->create(guid(1), &mToolBank), ZEVO_OK);
        mEvent = routedEvent(100);
    }
    void TearDown() override
    {
        VQZBank_Release();
        RuntimeTest::ModelsFixture::TearDown();
    }

    /// An event n with its timeline n + 1, input bus n + 2 and master bus n + 3, assigned to the bank.
    EventModel* routedEvent(uint32_t n)
    {
        EventModel* event = makeRoutedEvent(n);
        // Assigning the event is what brings it into this bank; making the models alone does not.
        EXPECT_EQ(mToolBank->mEvents.add(guid(n)), ZEVO_OK);
        return event;
    }

    /// A waveform instrument n on the event's timeline playing loose resource n + 1, a tone file of
    /// `frames` frames unless `path` is given.
    LooseWaveformResourceModel* waveform(uint32_t n, int frames, bool embed = true, const char* path = nullptr)
    {
        WaveformInstrumentModel* instrument = nullptr;
        LooseWaveformResourceModel* resource = nullptr;
        EXPECT_EQ(mModels->mWaveformInstrumentFactory.create(guid(n), &instrument), ZEVO_OK);
        EXPECT_EQ(mModels->mLooseWaveformResourceFactory.create(guid(n + 1), &resource), ZEVO_OK);
        instrument->mResource = guid(n + 1);
        // Models refer to each other by id only: the event to its timeline, this entry to the
        // instrument, the instrument to the resource. Without the entry nothing would lead from
        // the event to the waveform.
        EXPECT_EQ(timelineOf(mEvent)->mTimeLockedInstruments.add(TimelineEntry { guid(n), 0, 48000 }), ZEVO_OK);
        // Only a null path makes a tone file. An empty string counts as a given path, so no file
        // is written and the resource reports an empty path.
        std::string file = path ? path : mFolder.file("tone" + std::to_string(n) + ".wav");
        if (!path) {
            std::vector<float> samples((size_t)frames);
            // The pattern repeats every 17 frames and stays within -0.25 and 0.25. It depends on
            // n, so the files differ: for n = 200 the frame i = 1 gives 200 % 17 = 13, then 0.25 *
            // 5 / 8 = 0.15625, while n = 204 is a multiple of 17 and gives a constant -0.25.
            for (int i = 0; i < frames; i++)
                samples[(size_t)i] = 0.25f * (float)((i * (int)n) % 17 - 8) / 8.0f;
            EXPECT_TRUE(ZevoTest::writeMonoFloatWav(file, 48000, samples));
        }
        // The resource keeps a bare pointer, so the fixture owns the callback for the whole test.
        // Holding it through a unique pointer keeps its address fixed when the vector grows.
        // Positions follow the order of the calls: the fourth waveform is mCallbacks[3].
        mCallbacks.push_back(std::make_unique<ToolWaveform>(file, embed));
        resource->mCallbackInterface = mCallbacks.back().get();
        return resource;
    }

    // The bytes come back even when the write fails, so a test can check how much was written
    // before the error.
    Bytes write(uint32_t version, uint32_t flags, ZEVO_RESULT* result, RuntimeAPI::EncoderInterface* encoder)
    {
        VectorStream stream;
        *result = writeToolBank(mModels, encoder, guid(1), &stream, version, flags);
        return stream.buffer;
    }
    Bytes write(uint32_t version, uint32_t flags, ZEVO_RESULT* result) { return write(version, flags, result, &mEncoder); }

    // Must stay declared before mEncoder, whose initialiser asks this folder for its path; members
    // are constructed in the order of their declaration.
    ZevoTest::TempFolder mFolder;
    ContainerEncoder mEncoder { mFolder.path() };
    ToolBankModel* mToolBank = nullptr;
    EventModel* mEvent = nullptr;
    std::vector<std::unique_ptr<ToolWaveform>> mCallbacks;
};

std::string text(const ZEVO_GUID& id) { return GuidText(id).c_str(); }

TEST_F(BankWriting, VersionsAndTheLegacyLoadingModes)
{
    LooseWaveformResourceModel* resource = waveform(200, 64);
    // The mode is set on the resource, while the table below looks at the instrument's. A file
    // older than version 70 has it copied from the one to the other during the write.
    resource->mLoadingMode = WaveformLoadingMode_Stream;
    WaveformInstrumentModel* instrument = mModels->mWaveformInstrumentModelRepository.find(guid(200), true);
    ASSERT_NE(instrument, nullptr);
    struct Case
    {
        // 0 asks for the current version, so its row expects the same as 88. A compatVersion of -1
        // means that the value is not checked.
        uint32_t version;
        ZEVO_RESULT result;
        int fileVersion, compatVersion;
        uint32_t instrumentMode; // in the repository after the write
    } cases[] = {
        // 43 is refused by the file writer only, after the loading modes were copied.
        { 0, ZEVO_OK, 88, 86, 0 },
        { 88, ZEVO_OK, 88, 86, 0 },
        { 70, ZEVO_OK, 70, -1, 0 },
        { 69, ZEVO_OK, 69, -1, WaveformLoadingMode_Stream },
        { 89, ZEVO_ERR_INTERNAL, 0, 0, 0 },
        { 43, ZEVO_ERR_INTERNAL, 0, 0, WaveformLoadingMode_Stream },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The copy made for old versions stays in the repository after the write. Without this
        // reset the value left by version 69 would still be there when 89 is checked, and that row
        // would fail.
        instrument->mMode = 0;
        ZevoTest::LogCapture log(RuntimeTest::kAllLevels);
        ZEVO_RESULT result;
        Bytes file = write(c.version, 1, &result);
        ASSERT_EQ(result, c.result);
        EXPECT_EQ(instrument->mMode, c.instrumentMode);
        if (c.result != ZEVO_OK) {
            // Only a version above the current one must leave the stream empty. Version 43 is
            // refused at a later stage, so nothing is claimed about its bytes.
            if (c.version > 88) {
                EXPECT_TRUE(file.empty()) << "nothing may be written before the version is refused";
                EXPECT_TRUE(log.contains("bankVersion <= RIFF::CURRENT_FILEVERSION"));
            }
            continue;
        }
        ReadBack back(mModels, file);
        ASSERT_EQ(back.result, ZEVO_OK);
        EXPECT_EQ(back.fileVersion, c.fileVersion);
        if (c.compatVersion >= 0) {
            EXPECT_EQ(back.compatVersion, c.compatVersion);
        }
        ASSERT_EQ(back->mModels[ModelType_WaveformInstrument].count(), 1);
        // From 70 on the file carries no instrument mode: the read keeps the instrument's default.
        const WaveformInstrumentModel fresh;
        // The zero test is needed because 0 is below 70 but means the current version, whose files
        // carry no mode.
        EXPECT_EQ(back.model<WaveformInstrumentModel>(ModelType_WaveformInstrument, 0)->mMode,
                  c.version != 0 && c.version < 70 ? (uint32_t)WaveformLoadingMode_Stream : fresh.mMode);
    }
}

TEST_F(BankWriting, EmbeddedWaveformsAreGroupedIntoAlignedContainersLocatedByTheHeader)
{
    // Waveform resources 201, 203 and 205: formats PCM, big-endian PCM, PCM.
    waveform(200, 100);
    waveform(202, 37);
    waveform(204, 250);
    // Only waveform 203 gets a format of its own here; the other two fall back to the encoder's
    // PCM. That makes two sample banks out of three waveforms.
    mEncoder.formats = { { text(guid(203)), VQZBANK_FORMAT_PCM_BE } };
    // Export flag 1 asks for sample data and flag 2 for names. The flags given to the encoder
    // differ by 0x80 when names are left out, and a write without sample data builds nothing, so
    // its expected value is not looked at.
    struct Case
    {
        const char* name;
        uint32_t exportFlags;
        unsigned int buildFlags;
    } cases[] = {
        { "sample data with names", 3, 0x200u },
        { "sample data without names", 1, 0x280u },
        { "no sample data", 0, 0 },
        { "names only", 2, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One encoder serves all four rounds and keeps adding to its records, so they are cleared
        // before each write.
        mEncoder.builds.clear();
        mEncoder.waveformQuestions.clear();
        ZEVO_RESULT result;
        Bytes file = write(88, c.exportFlags, &result);
        ASSERT_EQ(result, ZEVO_OK);
        // Every embedded waveform is asked about, in ascending id order, with the preset values.
        ASSERT_EQ(mEncoder.waveformQuestions.size(), 3u);
        std::vector<std::string> ids = { text(guid(201)), text(guid(203)), text(guid(205)) };
        std::vector<ZEVO_GUID> sorted = { guid(201), guid(203), guid(205) };
        // The order is that of the ids' bytes, not of the numbers passed to guid(). The sort uses
        // the same kind of comparison, so the test does not depend on how the numbers are laid out
        // in an id.
        std::sort(sorted.begin(), sorted.end(),
                  [](const ZEVO_GUID& a, const ZEVO_GUID& b) { return guidCompareBytes(a, b) < 0; });
        for (size_t i = 0; i < 3; i++) {
            const ContainerEncoder::Question& q = mEncoder.waveformQuestions[i];
            EXPECT_EQ(q.id, text(sorted[i]));
            EXPECT_EQ(q.format, 7);
            EXPECT_EQ(q.quality, -1);
            EXPECT_EQ(q.sampleRate, 0.0f);
            EXPECT_EQ(q.flags, 0);
        }

        ReadBack back(mModels, file);
        ASSERT_EQ(back.result, ZEVO_OK);
        EXPECT_EQ(back->mExportFlags, c.exportFlags);
        EXPECT_EQ(back->mModels[ModelType_LooseWaveformResource].count(), 0);
        ASSERT_EQ(back->mModels[ModelType_BankWaveformResource].count(), 3);
        // Taken in ascending id order, each waveform joins the first sample bank of its format, which is
        // opened by the first waveform of that format: both PCM waveforms share one, as sub-sounds 0 and 1.
        std::vector<int32_t> bankFormats;
        std::vector<uint32_t> subsounds;
        for (size_t i = 0; i < 3; i++) {
            SCOPED_TRACE(i);
            const int32_t format = sorted[i] == guid(203) ? VQZBANK_FORMAT_PCM_BE : VQZBANK_FORMAT_PCM;
            // Rebuilds the expected grouping. If the ids sort as 201, 203, 205, then 201 opens
            // bank 0 as sub-sound 0, 203 opens bank 1 as sub-sound 0, and 205 joins bank 0 as
            // sub-sound 1. A format not yet seen gives an index equal to the list's size, which is
            // the bank about to be opened.
            uint32_t bankIndex = (uint32_t)(std::find(bankFormats.begin(), bankFormats.end(), format) - bankFormats.begin());
            if (bankIndex == bankFormats.size()) {
                bankFormats.push_back(format);
                subsounds.push_back(0);
            }
            BankWaveformResourceModel* w = back.waveform(sorted[i]);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->mSource.mSoundBankIndex, bankIndex);
            EXPECT_EQ(w->mSource.mSubsoundIndex, subsounds[bankIndex]++);
        }
        ASSERT_EQ(bankFormats.size(), 2u);
        ASSERT_EQ(back->mSoundBankOffsets.count(), 2);
        // Without sample data the waveforms still have their bank and sub-sound indices, and the
        // header still has an entry for each bank, but with offset and size 0 and no sample chunk
        // in the file.
        if (!(c.exportFlags & 1)) {
            EXPECT_TRUE(mEncoder.builds.empty());
            for (int j = 0; j < 2; j++) {
                EXPECT_EQ(back->mSoundBankOffsets[j].offset, 0u);
                EXPECT_EQ(back->mSoundBankOffsets[j].size, 0u);
            }
            EXPECT_EQ(memmem(file.data(), file.size(), "SND ", 4), nullptr);
            continue;
        }
        ASSERT_EQ(mEncoder.builds.size(), 2u);
        for (int j = 0; j < 2; j++) {
            SCOPED_TRACE(j);
            const ContainerEncoder::Build& build = mEncoder.builds[(size_t)j];
            EXPECT_EQ(build.index, j);
            EXPECT_EQ(build.count, 2);
            EXPECT_EQ(build.buildFlags, c.buildFlags);
            EXPECT_EQ(build.format, bankFormats[(size_t)j]);
            EXPECT_EQ(build.names.size(), bankFormats[(size_t)j] == VQZBANK_FORMAT_PCM ? 2u : 1u);
            EXPECT_EQ(build.startTell, 0u);
            const SampleDataLocation& at = back->mSoundBankOffsets[j];
            // Each container starts at a multiple of 32 counted from the start of the file, so the
            // header's offset can be used directly to find it.
            EXPECT_EQ(at.offset % 32, 0u);
            ASSERT_EQ(at.size, build.container.size());
            // An assertion and not an expectation, because the comparisons below read that many
            // bytes from the buffer and would run past its end.
            ASSERT_LE((size_t)at.offset + at.size, file.size());
            EXPECT_EQ(memcmp(&file[at.offset], build.container.data(), at.size), 0);
            EXPECT_EQ(memcmp(&file[at.offset], "VQZ5", 4), 0);
        }
    }
}

TEST_F(BankWriting, WaveformsWithoutDataAreWrittenWithoutIndicesAndLooseOnesStayLoose)
{
    waveform(200, 40);
    // Three ways to end up without sample data are set side by side: 203 has an empty path, 205 is
    // refused by the encoder and 207 is not to be embedded. Only 201 is encoded.
    waveform(202, 40, true, "");
    waveform(204, 40);
    waveform(206, 40, false);
    mEncoder.refused = { text(guid(205)) };
    ZEVO_RESULT result;
    Bytes file = write(88, 1, &result);
    ASSERT_EQ(result, ZEVO_OK);
    // The empty path is not asked about; the refused one is.
    ASSERT_EQ(mEncoder.waveformQuestions.size(), 2u);
    ReadBack back(mModels, file);
    ASSERT_EQ(back.result, ZEVO_OK);
    ASSERT_EQ(back->mModels[ModelType_BankWaveformResource].count(), 3);
    for (uint32_t id : { 203u, 205u }) {
        SCOPED_TRACE(id);
        ASSERT_NE(back.waveform(guid(id)), nullptr);
        // The indices are unsigned, so a missing one is stored as the highest value and is read as
        // -1 after the cast.
        EXPECT_EQ((int32_t)back.waveform(guid(id))->mSource.mSoundBankIndex, -1);
        EXPECT_EQ((int32_t)back.waveform(guid(id))->mSource.mSubsoundIndex, -1);
    }
    EXPECT_EQ(back.waveform(guid(201))->mSource.mSoundBankIndex, 0u);
    ASSERT_EQ(back->mModels[ModelType_LooseWaveformResource].count(), 1);
    EXPECT_EQ(back.model<LooseWaveformResourceModel>(ModelType_LooseWaveformResource, 0)->mID, guid(207));
    EXPECT_EQ(mCallbacks[3]->pathRequests, 1) << "the loose one refreshed its path once";
    // One container with a single name: a waveform without data neither opens a sample bank nor
    // takes up a sub-sound number.
    ASSERT_EQ(mEncoder.builds.size(), 1u);
    EXPECT_EQ(mEncoder.builds[0].names.size(), 1u);
}

TEST_F(BankWriting, TheSampleSourcesAreTheEmbeddedWaveformsWithAPathThatAWriteAsksAbout)
{
    waveform(200, 40);
    waveform(202, 40, true, "");
    waveform(204, 40);
    waveform(206, 40, false);
    mEncoder.refused = { text(guid(205)) };
    std::vector<std::pair<std::string, std::string>> sources;
    // Captures nothing, so it converts to a plain function pointer; the vector travels through the
    // context argument. The path is copied into a string at once, so the result does not depend on
    // how long the visitor's pointer lives.
    const auto visit = [](void* context, const ZEVO_GUID& id, const char* path) {
        static_cast<std::vector<std::pair<std::string, std::string>>*>(context)->push_back({ text(id), path });
    };
    ASSERT_EQ(visitToolBankSampleSources(mModels, guid(1), visit, &sources), ZEVO_OK);
    // Nothing is asked of the encoder and nothing written; a second visit finds the same.
    EXPECT_TRUE(mEncoder.waveformQuestions.empty());
    EXPECT_TRUE(mEncoder.builds.empty());
    std::vector<std::pair<std::string, std::string>> again;
    ASSERT_EQ(visitToolBankSampleSources(mModels, guid(1), visit, &again), ZEVO_OK);
    EXPECT_EQ(again, sources);

    ZEVO_RESULT result;
    write(88, 1, &result);
    ASSERT_EQ(result, ZEVO_OK);
    std::vector<std::string> visited;
    for (const auto& source : sources)
        visited.push_back(source.first);
    std::vector<std::string> asked;
    for (const ContainerEncoder::Question& q : mEncoder.waveformQuestions)
        asked.push_back(q.id);
    // Resource 205 is in both lists although the encoder refuses it: the visit reports what would
    // be asked, not what the answer will be.
    EXPECT_EQ(visited, asked) << "the same waveforms, in the same order";
    ASSERT_EQ(sources.size(), 2u);
    // Tone files are named after the instrument, one below the resource's number, so resource 201
    // plays tone200 and 205 plays tone204.
    for (const auto& source : sources)
        EXPECT_EQ(source.second, mFolder.file(source.first == text(guid(201)) ? "tone200.wav" : "tone204.wav"));

    EXPECT_EQ(visitToolBankSampleSources(mModels, guid(999), visit, &sources), ZEVO_ERR_INVALID_HANDLE);
}

TEST_F(BankWriting, TheAudioTableGetsASampleBankOfItsOwnAndKeysByLookup3)
{
    waveform(200, 40);
    AudioTable table;
    for (int i = 0; i < 3; i++) {
        std::string path = mFolder.file("dialogue" + std::to_string(i) + ".wav");
        // The files hold 30, 40 and 50 frames, so the entries differ in length.
        ASSERT_TRUE(ZevoTest::writeMonoFloatWav(path, 48000, std::vector<float>(30 + 10 * (size_t)i, 0.1f)));
        table.entries.push_back({ "line_" + std::to_string(i), path });
    }
    mToolBank->mCallbackInterface = &table;
    mEncoder.tableFormat = VQZBANK_FORMAT_PCM; // the format of the waveforms' sample bank too
    ZevoTest::LogCapture log(RuntimeTest::kAllLevels);
    ZEVO_RESULT result;
    Bytes file = write(88, 1, &result);
    ASSERT_EQ(result, ZEVO_OK);
    EXPECT_TRUE(log.contains("Writing audio table with 3 entries."));
    ASSERT_EQ(mEncoder.tableQuestions.size(), 1u);
    EXPECT_EQ(mEncoder.tableQuestions[0].id, text(guid(1)));
    // One build for the waveform and one for the table, although both are PCM. Table entries are
    // not merged into a waveform bank of the same format, and the table's bank comes last, which
    // is why its index is 1 below.
    ASSERT_EQ(mEncoder.builds.size(), 2u);
    EXPECT_EQ(mEncoder.builds[1].names,
              (std::vector<std::string> { table.entries[0].second, table.entries[1].second, table.entries[2].second }));

    ReadBack back(mModels, file);
    ASSERT_EQ(back.result, ZEVO_OK);
    ASSERT_NE(back->mSoundTable, nullptr);
    EXPECT_EQ(back->mSoundTable->mSoundBankIndex, 1u);
    ASSERT_EQ(back->mSoundTable->count(), 3);
    std::vector<std::pair<uint64_t, uint32_t>> expected;
    for (uint32_t i = 0; i < 3; i++) {
        uint32_t low = 0, high = 0;
        const std::string& key = table.entries[i].first;
        // The two words are both seeds and results, so they must be 0 beforehand. The second
        // becomes the upper half of the key: low 5 and high 2 give 2 * 4294967296 + 5 =
        // 8589934597.
        hashLittle2(key.data(), key.size(), &low, &high);
        expected.push_back({ ((uint64_t)high << 32) | low, i });
    }
    // The table holds its keys in ascending hash order, each with the entry's original position.
    // Sorting the pairs moves the position along with the key, so the sub-sound can still be
    // found.
    std::sort(expected.begin(), expected.end());
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(back->mSoundTable->mKeys[i], expected[(size_t)i].first);
        EXPECT_EQ(back->mSoundTable->mIndices[i].get(), expected[(size_t)i].second);
    }
}

TEST_F(BankWriting, FailuresGiveTheirResultAndLeaveNoPoolMemory)
{
    waveform(200, 40);
    waveform(202, 40);
    // A failWriteAt of 0 lets every write through. The last row also starts with 0, because its
    // number is known only after a whole write has been counted in the loop.
    struct Case
    {
        const char* name;
        int failWriteAt;
        bool encoder;
        uint32_t toolBank;
        ZEVO_RESULT result;
        const char* log;
    } cases[] = {
        { "written whole", 0, true, 1, ZEVO_OK, nullptr },
        { "no encoder", 0, false, 1, ZEVO_ERR_INTERNAL, "mEncoder" },
        { "no such tool bank", 0, true, 77, ZEVO_ERR_INVALID_HANDLE, "Lookup failed for ToolBankModel" },
        { "first write fails", 1, true, 1, ZEVO_ERR_FILE_EOF, nullptr },
        { "a write in the project list fails", 30, true, 1, ZEVO_ERR_FILE_EOF, nullptr },
        { "a write among the last ones fails", 0, true, 1, ZEVO_ERR_FILE_EOF, nullptr },
    };
    // The encoder reads its sources as streams, and the engine's shared file thread, made for the first one a
    // process reads, stays until the process ends: one whole write first, so that what is measured is a write's.
    {
        VectorStream warmUp;
        ASSERT_EQ(writeToolBank(mModels, &mEncoder, guid(1), &warmUp, 88, 1), ZEVO_OK);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned int start = gGlobals->mMemPool->getCurrentAlloced();
        ZevoTest::LogCapture log(RuntimeTest::kAllLevels);
        VectorStream stream;
        stream.failWriteAt = c.failWriteAt;
        // The row is recognised by its name, so the text here and in the table must be changed
        // together.
        if (!strcmp(c.name, "a write among the last ones fails")) {
            // Count the writes of a whole file, then fail one after the sample data began.
            VectorStream probe;
            ASSERT_EQ(writeToolBank(mModels, &mEncoder, guid(1), &probe, 88, 1), ZEVO_OK);
            // Counted back from the end of a complete write so that it keeps hitting the last part
            // when the file grows: with 100 writes it is number 96.
            stream.failWriteAt = probe.writes - 4;
        }
        ZEVO_RESULT result = writeToolBank(mModels, c.encoder ? &mEncoder : nullptr, guid(c.toolBank), &stream, 88, 1);
        EXPECT_EQ(result, c.result);
        if (c.log) {
            EXPECT_TRUE(log.contains(c.log));
        }
        // Measured with the spare write of the last row included, so both the complete write and
        // the failed one must have returned everything they took.
        EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), start);
        // The repository is left as it was: the loose resources are still loose and registered.
        EXPECT_NE(mModels->mLooseWaveformResourceModelRepository.find(guid(201), true), nullptr);
    }
}

TEST_F(BankWriting, EveryAllocationThatFailsFailsTheWriteAndLeavesNoPoolMemory)
{
    waveform(200, 40);
    waveform(202, 40);
    // A string entry makes the write build the path table as well, so the allocations made for it
    // are among those refused.
    ASSERT_EQ(mToolBank->addString(guid(100), "event:/footsteps"), ZEVO_OK);
    ASSERT_EQ(mToolBank->sortStrings(), ZEVO_OK);
    ZevoTest::LogCapture log(RuntimeTest::kAllLevels);
    // Without sample data nothing is encoded, so every allocation counted is the write's own.
    int failures = 0;
    for (int n = 1; n < 10000; n++) {
        SCOPED_TRACE(n);
        const unsigned int start = gGlobals->mMemPool->getCurrentAlloced();
        VectorStream stream;
        ZEVO_RESULT result;
        {
            // Lives only for this block: the spy is gone before the pool is measured, and each
            // round starts with a new one.
            RuntimeTest::PoolSpy spy;
            spy.failAt(n);
            result = writeToolBank(mModels, &mEncoder, guid(1), &stream, 88, 0);
            // The write finished without reaching allocation n, so every one before it has been
            // refused in an earlier round. This complete run must succeed, and it ends the loop.
            if (!spy.failed()) {
                EXPECT_EQ(result, ZEVO_OK);
                break;
            }
        }
        failures++;
        EXPECT_NE(result, ZEVO_OK);
        EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), start);
    }
    // Shows that allocations were really refused. With a spy that had no effect, the loop would
    // end in its first round and prove nothing.
    EXPECT_GT(failures, 5);
    EXPECT_TRUE(log.contains("assertion: '_memory' failed"));
}

TEST_F(BankWriting, AStringsBankCarriesThePathTreeAndEmptyLists)
{
    ToolBankModel* strings = nullptr;
    ASSERT_EQ(mModels->mToolBankFactory->create(guid(2), &strings), ZEVO_OK);
    ASSERT_EQ(strings->addString(guid(100), "event:/music/boss"), ZEVO_OK);
    ASSERT_EQ(strings->addString(guid(103), "bus:/"), ZEVO_OK);
    ASSERT_EQ(strings->sortStrings(), ZEVO_OK);
    VectorStream stream;
    // No encoder is passed, and the write still succeeds: this bank has no events and so nothing
    // to encode. The bank with waveforms above fails without one.
    ASSERT_EQ(writeToolBank(mModels, nullptr, guid(2), &stream, 0, 3), ZEVO_OK);
    ReadBack back(mModels, stream.buffer);
    ASSERT_EQ(back.result, ZEVO_OK);
    // Each model type below ToolBank has to be readable as an empty list, not merely be absent.
    for (int t = 0; t < ModelType_ToolBank; t++)
        EXPECT_EQ(back->mModels[t].count(), 0) << "model type " << t;
    ASSERT_NE(back->mStringTable, nullptr);
    char path[64];
    int needed = 0;
    ASSERT_EQ(back->mStringTable->lookupPath(guid(100), path, sizeof(path), &needed), ZEVO_OK);
    EXPECT_STREQ(path, "event:/music/boss");
    ASSERT_EQ(back->mStringTable->lookupPath(guid(103), path, sizeof(path), &needed), ZEVO_OK);
    EXPECT_STREQ(path, "bus:/");

    // The same path under another id is refused; an unsorted table is written all the same, with its assertion.
    ASSERT_EQ(strings->addString(guid(104), "event:/music/boss"), ZEVO_OK);
    ZevoTest::LogCapture log(RuntimeTest::kAllLevels);
    VectorStream again;
    // Adding the second id was accepted, and no sort followed, so the conflict comes out only in
    // the write, as an internal error. The logged assertion shows that the table was still marked
    // as unsorted.
    EXPECT_EQ(writeToolBank(mModels, nullptr, guid(2), &again, 0, 3), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(log.contains("!mStringsDirty"));
}

} // namespace

namespace {

/// Through the tool's runtime: models made by the creation family, the encoder set on the manager.
TEST(ManagerBankWrite, TheToolsRuntimeWritesABankThroughItsEncoder)
{
    ZevoTest::TempFolder folder;
    ASSERT_EQ(VQZBank_Init(0, VQZBANK_INIT_NOCACHEREUSE, 1, folder.file("cache").c_str()), VQZBANK_RESULT_OK);
    Manager* m = nullptr;
    ASSERT_EQ(Manager::create(true, &m), ZEVO_OK);
    ASSERT_EQ(m->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(m->init(64, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, ZEVO_INIT_THREAD_UNSAFE, nullptr), ZEVO_OK);
    ContainerEncoder encoder(folder.path());
    // The manager's writeBank takes no encoder argument, so this has to be set before the call.
    // The encoder is a local object here and must outlive the write.
    ASSERT_EQ(m->setEncoderInterface(&encoder), ZEVO_OK);

    ToolBankHandle bank;
    EventHandle event;
    TimelineHandle timeline;
    InputBusHandle input;
    MasterBusHandle master;
    WaveformInstrumentHandle instrument;
    LooseWaveformResourceHandle resource;
    ASSERT_EQ(m->createToolBank(guid(1), &bank), ZEVO_OK);
    ASSERT_EQ(m->createEvent(guid(10), &event), ZEVO_OK);
    ASSERT_EQ(m->createTimeline(guid(11), &timeline), ZEVO_OK);
    ASSERT_EQ(m->createInputBus(guid(12), &input), ZEVO_OK);
    ASSERT_EQ(m->createMasterBus(guid(13), false, &master), ZEVO_OK);
    ASSERT_EQ(m->createWaveformInstrument(guid(14), &instrument), ZEVO_OK);
    ASSERT_EQ(m->createLooseWaveformResource(guid(15), &resource), ZEVO_OK);
    ObjectLookup* lookup = m->models().lookup();
    EventModel* e = lookup->get<EventModel>(guid(10));
    ASSERT_NE(e, nullptr);
    // The creation calls return unconnected objects. The ids set here join event 10 to timeline
    // 11, input bus 12 and master bus 13; the lines below send the input bus to the master, name
    // the timeline's owner and lead from the timeline to instrument 14 and resource 15.
    e->mTimeline = guid(11);
    e->mInputBus = guid(12);
    e->mMasterTrack = guid(13);
    lookup->get<InputBusModel>(guid(12))->mOutput = guid(13);
    lookup->get<TimelineModel>(guid(11))->mOwner = guid(10);
    ASSERT_EQ(lookup->get<TimelineModel>(guid(11))->mTimeLockedInstruments.add(TimelineEntry { guid(14), 0, 10 }),
              ZEVO_OK);
    lookup->get<WaveformInstrumentModel>(guid(14))->mResource = guid(15);
    const std::string path = folder.file("step.wav");
    ASSERT_TRUE(ZevoTest::writeMonoFloatWav(path, 48000, std::vector<float>(200, 0.5f)));
    ToolWaveform tool(path, true);
    lookup->get<LooseWaveformResourceModel>(guid(15))->mCallbackInterface = &tool;
    ToolBankModel* toolBank = lookup->get<ToolBankModel>(guid(1));
    ASSERT_EQ(toolBank->mEvents.add(guid(10)), ZEVO_OK);

    VectorStream stream;
    // Version 0 stands for the current one, read back as 88 below, and flag 1 asks for sample data
    // without names.
    ASSERT_EQ(m->writeBank(bank, &stream, 0, 1), ZEVO_OK);
    ASSERT_EQ(encoder.builds.size(), 1u);
    EXPECT_EQ(encoder.builds[0].names, std::vector<std::string> { path });
    {
        // Kept in a block of its own because the models read back are made from this manager's
        // models. They must be destroyed before the manager is released at the end.
        ReadBack back(&m->models(), stream.buffer);
        ASSERT_EQ(back.result, ZEVO_OK);
        EXPECT_EQ(back.fileVersion, 88);
        EXPECT_EQ(back->mTopLevelEventCount, 1);
        ASSERT_EQ(back->mModels[ModelType_Event].count(), 1);
        EXPECT_EQ(back.model<EventModel>(ModelType_Event, 0)->mID, guid(10));
        ASSERT_NE(back.waveform(guid(15)), nullptr);
        EXPECT_EQ(back.waveform(guid(15))->mSource.mSoundBankIndex, 0u);
        ASSERT_EQ(back->mSoundBankOffsets.count(), 1);
        EXPECT_EQ(back->mSoundBankOffsets[0].size, encoder.builds[0].container.size());
    }

    // A handle that names no tool bank.
    ZevoTest::LogCapture log(RuntimeTest::kAllLevels);
    VectorStream none;
    // The id 2 was not created on this manager, so the handle resolves to nothing. The write has
    // to stop there, before the first byte reaches the stream.
    EXPECT_EQ(m->writeBank(ToolBankHandle(guid(2), lookup), &none, 0, 1), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_TRUE(log.contains("assertion: 'bank' failed"));
    EXPECT_TRUE(none.buffer.empty());
    EXPECT_EQ(m->release(), ZEVO_OK);
    // Released after the manager, in the reverse order of the start.
    VQZBank_Release();
}

} // namespace

// Containers built by the library from WAV sources that the tests write, then opened by the engine as samples
// and streams: every frame must equal the source's, with rate, loop, markers and names carried over.
#include "vqzbank.h"
#include "zevo.h"
#include "zevo_codec_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace ZevoTest;

namespace {

struct SourceSpec
{
    int channels;
    int rate;
    unsigned int frames;
    bool loop;
    std::vector<std::pair<unsigned int, std::string>> markers; // frame, label ("" for none)
};

struct Source
{
    std::string path;
    Bytes file;
    std::vector<int16_t> samples;
};

Source makeSource(const std::string& path, const SourceSpec& s, unsigned int seed)
{
    Source out;
    out.path = path;
    Bytes data = patternBytes(s.frames, (unsigned)s.channels, 2, seed);
    out.samples.resize(data.size() / 2);
    for (size_t i = 0; i < out.samples.size(); i++)
        out.samples[i] = (int16_t)((uint16_t)data[2 * i] | ((uint16_t)data[2 * i + 1] << 8));
    std::vector<Bytes> chunks = { fmtChunk(1, (unsigned)s.channels, (unsigned)s.rate, 16) };
    if (s.loop)
        chunks.push_back(smplChunk(1, s.frames / 4, s.frames / 2));
    if (!s.markers.empty()) {
        std::vector<Cue> cues;
        std::vector<std::pair<unsigned int, std::string>> labels;
        for (size_t i = 0; i < s.markers.size(); i++) {
            cues.push_back({ (unsigned)i + 1, s.markers[i].first });
            if (!s.markers[i].second.empty())
                labels.push_back({ (unsigned)i + 1, s.markers[i].second });
        }
        chunks.push_back(cueChunk(cues));
        if (!labels.empty())
            chunks.push_back(adtlList(labels));
    }
    chunks.push_back(chunk("data", data));
    out.file = riffWave(chunks);
    EXPECT_TRUE(path.empty() || writeFile(path, out.file));
    return out;
}

struct SoundFacts
{
    int channels = 0;
    float rate = 0;
    unsigned int length = 0;
    unsigned int loopStart = 0;
    unsigned int loopEnd = 0;
    std::string name;
    std::vector<std::pair<unsigned int, std::string>> syncs;
};

SoundFacts factsOf(Zevo::Sound* s)
{
    SoundFacts f;
    int type = 0, format = 0, bits = 0;
    s->getFormat(&type, &format, &f.channels, &bits);
    s->getDefaults(&f.rate, nullptr);
    s->getLength(&f.length, ZEVO_TIMEUNIT_PCM);
    s->getLoopPoints(&f.loopStart, ZEVO_TIMEUNIT_PCM, &f.loopEnd, ZEVO_TIMEUNIT_PCM);
    char name[256] = {};
    s->getName(name, sizeof(name));
    f.name = name;
    int n = 0;
    s->getNumSyncPoints(&n);
    for (int i = 0; i < n; i++) {
        ZEVO_SYNCPOINT* p = nullptr;
        char label[256] = {};
        unsigned int at = 0;
        s->getSyncPoint(i, &p);
        s->getSyncPointInfo(p, label, sizeof(label), &at, ZEVO_TIMEUNIT_PCM);
        f.syncs.push_back({ at, label });
    }
    return f;
}

class BankBuild : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startNoSoundEngine(&mEngine, 4)); }
    void TearDown() override
    {
        VQZBank_Release();
        if (mEngine) {
            EXPECT_EQ(mEngine->release(), ZEVO_OK);
        }
    }

    void init(unsigned int flags, unsigned int workers)
    {
        ASSERT_EQ(VQZBank_Init(0, flags, workers, mFolder.file("cache").c_str()), VQZBANK_RESULT_OK);
    }

    std::vector<Source> sources(const std::vector<SourceSpec>& specs, const char* stem = "src")
    {
        std::vector<Source> out;
        for (size_t i = 0; i < specs.size(); i++)
            out.push_back(makeSource(mFolder.file(std::string(stem) + std::to_string(i) + ".wav"), specs[i],
                                     (unsigned)i + 3));
        return out;
    }

    /// One sub-sound per source path.
    VQZBANK_RESULT buildFromPaths(const std::vector<Source>& srcs, int format, unsigned int flags, const char* key,
                                  const std::string& out)
    {
        mPaths.clear();
        for (const Source& s : srcs)
            mPaths.push_back(s.path.c_str());
        std::vector<VQZBANK_SUBSOUND_DESC> descs(srcs.size());
        for (size_t i = 0; i < srcs.size(); i++) {
            memset(&descs[i], 0, sizeof(descs[i]));
            descs[i].sourcePaths = &mPaths[i];
            descs[i].sourceCount = 1;
        }
        return VQZBank_Build(descs.data(), (unsigned)descs.size(), format, flags, 50, key, out.c_str());
    }

    /// The engine's view of a source file, the reference for the container's sub-sound.
    SoundFacts sourceFacts(const Source& s)
    {
        Zevo::Sound* sound = nullptr;
        EXPECT_EQ(mEngine->createSound(s.path.c_str(), ZEVO_CREATESAMPLE, nullptr, &sound), ZEVO_OK);
        SoundFacts f = sound ? factsOf(sound) : SoundFacts();
        if (sound)
            sound->release();
        return f;
    }

    void expectContainerHolds(const std::string& path, const std::vector<Source>& srcs, const char* key,
                              bool names)
    {
        for (unsigned int mode : { ZEVO_CREATESAMPLE, ZEVO_CREATESTREAM }) {
            SCOPED_TRACE(mode == ZEVO_CREATESAMPLE ? "sample" : "stream");
            const int opens = mode == ZEVO_CREATESAMPLE ? 1 : (int)srcs.size();
            for (int o = 0; o < opens; o++) {
                ZEVO_CREATESOUNDEXINFO ex;
                memset(&ex, 0, sizeof(ex));
                ex.cbsize = (int)sizeof(ex);
                ex.encryptionkey = key;
                int only[1] = { o };
                if (mode == ZEVO_CREATESTREAM) {
                    ex.inclusionlist = only;
                    ex.inclusionlistnum = 1;
                    ex.numsubsounds = 1;
                }
                Zevo::Sound* bankSound = nullptr;
                ASSERT_EQ(mEngine->createSound(path.c_str(), mode, &ex, &bankSound), ZEVO_OK);
                int count = 0;
                bankSound->getNumSubSounds(&count);
                ASSERT_EQ(count, mode == ZEVO_CREATESAMPLE ? (int)srcs.size() : 1);
                for (int k = 0; k < count; k++) {
                    const int i = mode == ZEVO_CREATESAMPLE ? k : o;
                    SCOPED_TRACE("sub-sound " + std::to_string(i));
                    Zevo::Sound* sub = nullptr;
                    ASSERT_EQ(bankSound->getSubSound(k, &sub), ZEVO_OK);
                    SoundFacts got = factsOf(sub);
                    SoundFacts want = sourceFacts(srcs[(size_t)i]);
                    EXPECT_EQ(got.channels, want.channels);
                    EXPECT_EQ(got.rate, want.rate);
                    EXPECT_EQ(got.length, want.length);
                    EXPECT_EQ(got.loopStart, want.loopStart);
                    EXPECT_EQ(got.loopEnd, want.loopEnd);
                    EXPECT_EQ(got.syncs, want.syncs);
                    // Without names a sample has none; a stream then goes by its file name.
                    if (names) {
                        EXPECT_EQ(got.name, "src" + std::to_string(i));
                    } else if (mode == ZEVO_CREATESAMPLE) {
                        EXPECT_EQ(got.name, "");
                    }
                    const std::vector<int16_t>& ref = srcs[(size_t)i].samples;
                    std::vector<int16_t> frames(ref.size());
                    if (mode == ZEVO_CREATESAMPLE) {
                        void *p1 = nullptr, *p2 = nullptr;
                        unsigned int l1 = 0, l2 = 0;
                        ASSERT_EQ(sub->lock(0, (unsigned)(ref.size() * 2), &p1, &p2, &l1, &l2), ZEVO_OK);
                        ASSERT_EQ(l1, ref.size() * 2);
                        memcpy(frames.data(), p1, l1);
                        sub->unlock(p1, p2, l1, l2);
                    } else {
                        unsigned int read = 0;
                        ASSERT_EQ(sub->seekData(0), ZEVO_OK);
                        ASSERT_EQ(sub->readData(frames.data(), (unsigned)(frames.size() * 2), &read), ZEVO_OK);
                        ASSERT_EQ(read, frames.size() * 2);
                    }
                    EXPECT_TRUE(frames == ref) << "frames differ from the source";
                }
                bankSound->release();
            }
        }
    }

    TempFolder mFolder;
    Zevo::System* mEngine = nullptr;
    std::vector<const char*> mPaths;
};

struct RoundTrip
{
    const char* label;
    int format;
    const char* key;
};

class BankRoundTrip : public BankBuild, public ::testing::WithParamInterface<RoundTrip>
{
};

TEST_P(BankRoundTrip, ContainerFramesEqualTheSources)
{
    const RoundTrip& c = GetParam();
    init(VQZBANK_INIT_NORMAL, 3);
    std::vector<Source> srcs = sources({
        { 1, 44100, 1000, false, {} },
        { 2, 48000, 777, true, { { 5, "hit" }, { 600, "tail" } } },
        { 6, 22000, 300, false, { { 1, "" }, { 299, "" } } },
        { 9, 96000, 129, true, {} },
    });
    const std::string out = mFolder.file("bank.vqz");
    ASSERT_EQ(buildFromPaths(srcs, c.format, 0, c.key, out), VQZBANK_RESULT_OK);
    expectContainerHolds(out, srcs, c.key, true);
}

INSTANTIATE_TEST_SUITE_P(Formats, BankRoundTrip,
                         ::testing::Values(RoundTrip { "pcm", VQZBANK_FORMAT_PCM, nullptr },
                                           RoundTrip { "pcm_big_endian", VQZBANK_FORMAT_PCM_BE, nullptr },
                                           RoundTrip { "pcm_key3", VQZBANK_FORMAT_PCM, "k3y" },
                                           RoundTrip { "pcm_be_key40", VQZBANK_FORMAT_PCM_BE,
                                                       "0123456789012345678901234567890123456789" }),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.label); });

TEST_F(BankBuild, OneAndEightWorkersWriteTheSameBytes)
{
    std::vector<Source> srcs;
    for (int i = 0; i < 12; i++) {
        srcs.push_back(makeSource(mFolder.file("src" + std::to_string(i) + ".wav"),
                                  { 1 + i % 2, 32000, 100u + 37u * (unsigned)i, i % 3 == 0, {} }, (unsigned)i));
    }
    Bytes first, second;
    for (unsigned int workers : { 1u, 8u }) {
        init(VQZBANK_INIT_NOCACHEREUSE, workers);
        const std::string out = mFolder.file("bank" + std::to_string(workers) + ".vqz");
        ASSERT_EQ(buildFromPaths(srcs, VQZBANK_FORMAT_PCM, 0, nullptr, out), VQZBANK_RESULT_OK);
        (workers == 1 ? first : second) = readFile(out);
        VQZBank_Release();
    }
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second);
}

TEST_F(BankBuild, MemorySourcesWarnAndLeaveTheNamesOut)
{
    init(VQZBANK_INIT_PROGRESS, 2);
    Source a = makeSource("", { 1, 44100, 500, false, {} }, 1);
    Source b = makeSource("", { 2, 24000, 300, false, {} }, 2);
    const void* buffers[2] = { a.file.data(), b.file.data() };
    unsigned int sizes[2] = { (unsigned)a.file.size(), (unsigned)b.file.size() };
    VQZBANK_SUBSOUND_DESC descs[2];
    memset(descs, 0, sizeof(descs));
    for (int i = 0; i < 2; i++) {
        descs[i].sourceBuffers = &buffers[i];
        descs[i].sourceBufferSizes = &sizes[i];
        descs[i].sourceCount = 1;
    }
    const std::string out = mFolder.file("memory.vqz");
    ASSERT_EQ(VQZBank_Build(descs, 2, VQZBANK_FORMAT_PCM, 0, 0, nullptr, out.c_str()), VQZBANK_RESULT_OK);
    int warnings = 0;
    const VQZBANK_PROGRESSITEM* item = nullptr;
    while (VQZBank_FetchNextProgressItem(&item) == VQZBANK_RESULT_OK && item) {
        if (item->stage == VQZBANK_STAGE_WARNING) {
            EXPECT_EQ(item->detail->code, VQZBANK_RESULT_NAMES_FORCED_OFF);
            EXPECT_STREQ(item->detail->text, VQZBank_ResultText(VQZBANK_RESULT_NAMES_FORCED_OFF));
            warnings++;
        }
        VQZBank_ReleaseProgressItem(item);
    }
    EXPECT_EQ(warnings, 2);
    Bytes bytes = readFile(out);
    ASSERT_GE(bytes.size(), 60u);
    EXPECT_EQ(bytes[16] | bytes[17] | bytes[18] | bytes[19], 0) << "no names area";
    a.path = mFolder.file("a.wav");
    b.path = mFolder.file("b.wav");
    ASSERT_TRUE(writeFile(a.path, a.file));
    ASSERT_TRUE(writeFile(b.path, b.file));
    expectContainerHolds(out, { a, b }, nullptr, false);
}

TEST_F(BankBuild, ArgumentChecks)
{
    VQZBANK_SUBSOUND_DESC d;
    memset(&d, 0, sizeof(d));
    const char* path = "x.wav";
    d.sourcePaths = &path;
    d.sourceCount = 1;
    EXPECT_EQ(VQZBank_Build(&d, 1, 0, 0, 0, nullptr, nullptr), VQZBANK_RESULT_NOT_INITIALIZED);
    EXPECT_EQ(VQZBank_Init(1, 0, 1, nullptr), VQZBANK_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(VQZBank_Init(0, 0, 0, nullptr), VQZBANK_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(VQZBank_Init(0, 0, 257, nullptr), VQZBANK_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(VQZBank_Build(&d, 1, 0, 0, 0, nullptr, nullptr), VQZBANK_RESULT_NOT_INITIALIZED)
        << "failed inits leave the library uninitialised";
    init(0, 1);
    EXPECT_EQ(VQZBank_Init(0, 0, 1, nullptr), VQZBANK_RESULT_ALREADY_INITIALIZED);
    EXPECT_EQ(VQZBank_Build(nullptr, 1, 0, 0, 0, nullptr, nullptr), VQZBANK_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(VQZBank_Build(&d, 0, 0, 0, 0, nullptr, nullptr), VQZBANK_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(VQZBank_Build(&d, 1, 7, 0, 0, nullptr, nullptr), VQZBANK_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(VQZBank_Build(&d, 1, 0, 0, 101, nullptr, nullptr), VQZBANK_RESULT_INVALID_ARGUMENT);
    d.sourceCount = 17;
    EXPECT_EQ(VQZBank_Build(&d, 1, 0, 0, 0, nullptr, nullptr), VQZBANK_RESULT_INVALID_ARGUMENT);
    d.sourceCount = 1;
    const std::string missing = mFolder.file("missing.wav");
    const char* missingPath = missing.c_str();
    d.sourcePaths = &missingPath;
    EXPECT_EQ(VQZBank_Build(&d, 1, 0, 0, 0, nullptr, mFolder.file("o.vqz").c_str()), VQZBANK_RESULT_FILE_NOT_FOUND);
    const std::string junk = mFolder.file("junk.wav");
    ASSERT_TRUE(writeFile(junk, Bytes(100, 0x11)));
    const char* junkPath = junk.c_str();
    d.sourcePaths = &junkPath;
    EXPECT_EQ(VQZBank_Build(&d, 1, 0, 0, 0, nullptr, mFolder.file("o.vqz").c_str()), VQZBANK_RESULT_BAD_SOURCE);
    const VQZBANK_PROGRESSITEM* item = nullptr;
    EXPECT_EQ(VQZBank_FetchNextProgressItem(&item), VQZBANK_RESULT_OK);
    EXPECT_EQ(item, nullptr) << "progress records are off";
    EXPECT_EQ(VQZBank_FetchNextProgressItem(nullptr), VQZBANK_RESULT_INVALID_ARGUMENT);
}

TEST_F(BankBuild, SeveralSourcesMakeOneSubSoundOfAllTheirChannels)
{
    init(VQZBANK_INIT_NORMAL, 1);
    std::vector<Source> srcs = sources({ { 1, 32000, 400, false, {} }, { 2, 32000, 300, false, {} } });
    const char* paths[2] = { srcs[0].path.c_str(), srcs[1].path.c_str() };
    VQZBANK_SUBSOUND_DESC d;
    memset(&d, 0, sizeof(d));
    d.sourcePaths = paths;
    d.sourceCount = 2;
    const std::string out = mFolder.file("multi.vqz");
    ASSERT_EQ(VQZBank_Build(&d, 1, VQZBANK_FORMAT_PCM, 0, 0, nullptr, out.c_str()), VQZBANK_RESULT_OK);
    Zevo::Sound* bankSound = nullptr;
    ASSERT_EQ(mEngine->createSound(out.c_str(), ZEVO_CREATESAMPLE, nullptr, &bankSound), ZEVO_OK);
    Zevo::Sound* sub = nullptr;
    ASSERT_EQ(bankSound->getSubSound(0, &sub), ZEVO_OK);
    SoundFacts f = factsOf(sub);
    EXPECT_EQ(f.channels, 3);
    EXPECT_EQ(f.length, 400u);
    EXPECT_EQ(f.name, "src0_et_al");
    void *p1 = nullptr, *p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    ASSERT_EQ(sub->lock(0, 400 * 3 * 2, &p1, &p2, &l1, &l2), ZEVO_OK);
    const int16_t* frames = (const int16_t*)p1;
    for (unsigned int i = 0; i < 400; i++) {
        ASSERT_EQ(frames[i * 3], srcs[0].samples[i]) << i;
        // The shorter source is padded with silence.
        for (unsigned int c = 0; c < 2; c++)
            ASSERT_EQ(frames[i * 3 + 1 + c], i < 300 ? srcs[1].samples[i * 2 + c] : 0) << i;
    }
    sub->unlock(p1, p2, l1, l2);
    bankSound->release();
}

TEST_F(BankBuild, TargetRateAndRateOptimisationResampleTheSubSound)
{
    init(VQZBANK_INIT_NORMAL, 2);
    std::vector<Source> srcs = sources({ { 2, 48000, 4800, true, { { 1200, "half" } } } });
    const char* path = srcs[0].path.c_str();
    struct Case
    {
        float targetRate;
        unsigned int flags;
        float percent;
        float rate;
    };
    // The source is a pattern with energy up to its Nyquist rate: the search keeps the whole rate.
    const Case cases[] = { { 24000, 0, 0, 24000 }, { 0, VQZBANK_BUILD_AUTORATE, 50, 24000 }, { 0, 0, 0, 48000 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        VQZBANK_SUBSOUND_DESC d;
        memset(&d, 0, sizeof(d));
        d.sourcePaths = &path;
        d.sourceCount = 1;
        d.targetRate = c.targetRate;
        d.optimisedRatePercent = c.percent;
        const std::string out = mFolder.file("rate.vqz");
        ASSERT_EQ(VQZBank_Build(&d, 1, VQZBANK_FORMAT_PCM, c.flags, 0, nullptr, out.c_str()), VQZBANK_RESULT_OK);
        Zevo::Sound* bankSound = nullptr;
        ASSERT_EQ(mEngine->createSound(out.c_str(), ZEVO_CREATESAMPLE, nullptr, &bankSound), ZEVO_OK);
        Zevo::Sound* sub = nullptr;
        ASSERT_EQ(bankSound->getSubSound(0, &sub), ZEVO_OK);
        const SoundFacts f = factsOf(sub);
        const double scale = c.rate / 48000.0;
        EXPECT_EQ(f.rate, c.rate);
        EXPECT_EQ(f.length, (unsigned int)(4800 * scale));
        EXPECT_EQ(f.loopStart, (unsigned int)((1200 + 0.5) * scale));
        ASSERT_EQ(f.syncs.size(), 1u);
        EXPECT_EQ(f.syncs[0].first, (unsigned int)((1200 + 0.5) * scale));
        bankSound->release();
    }
}

TEST(BankResults, TextsOfEveryCode)
{
    const std::pair<int, const char*> table[] = {
        { 0, "No errors." },
        { 1, "An expected chunk is missing from the cache, perhaps try deleting cache files." },
        { 2, "The build process was cancelled during compilation by the user." },
        { 3, "The build process cannot continue due to previously ignored errors." },
        { 4, "Encoder for chosen format has encountered an unexpected error." },
        { 5, "Encoder initialization failed." },
        { 6, "Encoder for chosen format is not supported on this platform." },
        { 7, "An operating system based file error was encountered." },
        { 8, "A specified file could not be found." },
        { 9, "Internal error from Zevo sub-system." },
        { 10, "Already initialized." },
        { 11, "The format of the source file is invalid." },
        { 12, "An invalid parameter has been passed to this function." },
        { 13, "Run out of memory." },
        { 14, "Not initialized yet." },
        { 15, "Chosen encode format is not supported by this VQZ version." },
        { 16, "Source file is too short for seamless looping. Looping disabled." },
        { 17, "VQZBANK_BUILD_FILTERHIGHFREQ flag ignored: feature only supported by XMA format." },
        { 18, "VQZBANK_BUILD_DISABLESEEKING flag ignored: feature only supported by XMA format." },
        { 19, "VQZBANK_BUILD_VQZ5_DONTWRITENAMES flag forced: cannot write names when source is from memory." },
        { 20, "External encoder dynamic library not found" },
        { 21, "External encoder dynamic library could not be loaded, possibly incorrect binary format, incorrect "
              "architecture, or file corruption" },
        { 22, "Unknown error." },
        { -1, "Unknown error." },
    };
    for (const auto& row : table)
        EXPECT_STREQ(VQZBank_ResultText(row.first), row.second) << row.first;
}

} // namespace

// The Atmos encoder binding and the IEC 61937 packing of its MAT frames: the parser and burst writer on MAT data
// the test makes, and the library binding, objects and bed over fake encoder libraries of the tests' own folder.
#include "zevo_atmos_state.h"
#include "zevo_os_audio_endpoint.h"
#include "zevo_output.h"
#include "zevo_systemi.h"

#include "outputs/zevo_output_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <dlfcn.h>
#include <mutex>
#include <stdlib.h>
#include <string>
#include <vector>

namespace zevo_test_paths {
// The folder alone, without a trailing slash: FakeLibrary adds the slash and the file name.
extern const char ATMOS_FAKES[];
}

namespace {

using namespace Zevo;

/// A MAT frame: sync, then three chunks of the given word counts (payload bytes counting up, 2 trailing bytes).
std::vector<uint8_t> matFrame(int a, int b, int c)
{
    // The length is 2 + 3 * 4 + 2 * (a + b + c) bytes, so it is even and the tests can walk a
    // frame in byte pairs. matFrame(10, 20, 30) gives 2 + 12 + 120 = 134.
    std::vector<uint8_t> f = {0x07, 0x9E};
    const int words[3] = {a, b, c};
    for (int k = 0; k < 3; k++) {
        // Sizes are big-endian and count 16-bit words: 200 goes out as 00 C8 and is followed by
        // 400 payload bytes.
        f.push_back((uint8_t)(words[k] >> 8));
        f.push_back((uint8_t)(words[k] & 0xFF));
        // The three payloads start at 0, 50 and 100 and wrap at 256. Each byte is one more than
        // the byte before it, so no payload can contain the pair 07 9E and pass for a sync word.
        for (int i = 0; i < words[k] * 2; i++)
            f.push_back((uint8_t)(k * 50 + i));
        f.push_back(0xAA);
        f.push_back(0xBB);
    }
    return f;
}

/// An encoder state fed by the test: MAT bytes are put where the encoder would leave them.
struct Packer
{
    AtmosState state;
    std::vector<uint8_t> mat = std::vector<uint8_t>(65536);
    // One burst of two 30720-byte blocks. The 0xCC fill keeps a byte that the writer skipped from
    // being counted as zero padding.
    std::vector<uint8_t> ring = std::vector<uint8_t>(2 * 30720, 0xCC);

    Packer()
    {
        state.mMatChunk.mData = mat.data();
        state.mMatChunk.mCapacity = mat.size();
    }
    // Overwrites the last delivery and rewinds the read position, so bytes not yet consumed are
    // lost. The parser's own fields are left alone, which lets a frame continue in the next
    // delivery. The bytes must fit the 65536 of the buffer.
    void deliver(const std::vector<uint8_t>& bytes)
    {
        memcpy(mat.data(), bytes.data(), bytes.size());
        state.mMatChunk.mProduced = bytes.size();
        state.mMatConsumed = 0;
    }
    // 1920 frames of 16 bytes make 30720 bytes; `block` is 0 or 1, the two halves of the ring.
    ZEVO_RESULT fill(int block) { return state.fill_block(1920, ring.data() + (size_t)block * 30720); }
};

TEST(AtmosFraming, AFrameBecomesOneBurstOfPreambleSwappedWordsAndZeros)
{
    Packer p;
    // Parts total 1000 bytes: 2 + (4 + 200) + (4 + 400) + (4 + 386).
    const std::vector<uint8_t> frame = matFrame(100, 200, 193);
    ASSERT_EQ(frame.size(), 1000u);
    EXPECT_EQ(p.fill(0), ZEVO_ERR_NOT_READY) << "no MAT data yet";
    p.deliver(frame);
    ASSERT_EQ(p.fill(0), ZEVO_OK) << "the whole frame and the padding of the first block";
    // As little-endian words this is F872, 4E1F, 0016 and EFF0: the two IEC 61937 sync words, the
    // data type and the length. EFF0 is 61424, 16 less than the 61440 bytes of the burst.
    const uint8_t preamble[] = {0x72, 0xF8, 0x1F, 0x4E, 0x16, 0x00, 0xF0, 0xEF};
    EXPECT_EQ(memcmp(p.ring.data(), preamble, 8), 0);
    EXPECT_EQ(p.ring[8], 0x9E) << "07 9E travels as a swapped word";
    EXPECT_EQ(p.ring[9], 0x07);
    for (size_t i = 0; i < frame.size(); i += 2) {
        ASSERT_EQ(p.ring[8 + i], frame[i + 1]) << i;
        ASSERT_EQ(p.ring[8 + i + 1], frame[i]) << i;
    }
    // The second block of the burst is padding alone: it needs no MAT data.
    ASSERT_EQ(p.fill(1), ZEVO_OK);
    // All that follows the 8 preamble bytes and the 1000 frame bytes must be zero: 2 * 30720 -
    // 1008 = 60432.
    size_t zeros = 0;
    for (size_t i = 8 + frame.size(); i < p.ring.size(); i++)
        zeros += p.ring[i] == 0;
    EXPECT_EQ(zeros, 60432u);
    EXPECT_EQ(p.state.mWriterState, 0) << "the next burst starts at the next block";
    EXPECT_EQ(p.fill(0), ZEVO_ERR_NOT_READY);
}

TEST(AtmosFraming, AFrameSplitOverTwoDeliveriesIsCompletedWithTheParserStateKept)
{
    Packer p;
    const std::vector<uint8_t> frame = matFrame(10, 20, 30);
    // 33 bytes: the sync word, the 24 bytes of chunk 1, then the size and 5 payload bytes of chunk
    // 2. The cut is odd, so it also splits a 16-bit word.
    const size_t cut = 2 + 4 + 20 + 7; // inside the payload of chunk 2
    p.deliver(std::vector<uint8_t>(frame.begin(), frame.begin() + (long)cut));
    EXPECT_EQ(p.fill(0), ZEVO_ERR_NOT_READY);
    EXPECT_EQ(p.state.mChunkNumber, 2);
    // This lands on top of the first 33 bytes in the MAT buffer, so the burst can come out right
    // only if the parser has already kept those bytes elsewhere.
    p.deliver(std::vector<uint8_t>(frame.begin() + (long)cut, frame.end()));
    ASSERT_EQ(p.fill(0), ZEVO_OK);
    for (size_t i = 0; i < frame.size(); i += 2)
        ASSERT_EQ(p.ring[8 + i], frame[i + 1]) << i;
    // Leading bytes before a sync word are skipped.
    Packer q;
    // 07 and 9E both occur here but not side by side, so neither may start a frame.
    std::vector<uint8_t> noisy = {0x01, 0x07, 0x02, 0x9E};
    noisy.insert(noisy.end(), frame.begin(), frame.end());
    q.deliver(noisy);
    ASSERT_EQ(q.fill(0), ZEVO_OK);
    EXPECT_EQ(q.ring[8], 0x9E);
    EXPECT_EQ(q.ring[10], frame[3]);
}

TEST(AtmosFraming, InvalidChunkSizesDropTheFrame)
{
    // One size is too large, as 0x8000 words would be 65536 payload bytes, and the other leaves
    // the chunk empty.
    for (uint16_t size : {0x8000, 0x0000}) {
        Packer p;
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        std::vector<uint8_t> bad = {0x07, 0x9E, (uint8_t)(size >> 8), (uint8_t)size, 1, 2, 3, 4};
        p.deliver(bad);
        EXPECT_EQ(p.fill(0), ZEVO_ERR_NOT_READY);
        EXPECT_TRUE(log.contains("MAT: Invalid chunk size: ")) << size;
        // Nothing of the dropped frame may stay behind, or its bytes would end up in front of the
        // next one.
        EXPECT_EQ(p.state.mChunkNumber, 0);
        EXPECT_EQ(p.state.mCacheLength, 0u);
        // The parser looks for the next sync word and frames that one.
        p.deliver(matFrame(4, 4, 4));
        EXPECT_EQ(p.fill(0), ZEVO_OK);
    }
}

// The call is qualified because the C library has an lrintf too, which in the default rounding
// mode takes halves to the even neighbour: 2.5 gives 2 there and 3 here.
TEST(AtmosFraming, LrintfRoundsHalvesAwayFromZero)
{
    const struct
    {
        float in;
        int out;
    } cases[] = {{2.5f, 3}, {-2.5f, -3}, {-0.4f, 0}, {0.4f, 0}, {1.49f, 1}, {-1.5f, -2}};
    for (auto& c : cases)
        EXPECT_EQ(Zevo::lrintf(c.in), c.out) << c.in;
}

/// Points the state at one of the fake libraries for the lifetime of the object.
struct FakeLibrary
{
    // The library name and the environment variable belong to the whole process, so one object may
    // be alive at a time. Declare it before the AtmosState that uses it, so that the state is
    // destroyed first.
    explicit FakeLibrary(const std::string& file, const char* version = nullptr)
    {
        path = std::string(zevo_test_paths::ATMOS_FAKES) + "/" + file;
        AtmosState::setLibraryName(path.c_str());
        if (version)
            setenv("ZEVO_FAKE_ATMOS_VERSION", version, 1);
    }
    ~FakeLibrary()
    {
        AtmosState::setLibraryName(nullptr);
        unsetenv("ZEVO_FAKE_ATMOS_VERSION");
    }
    template <class T> T* symbol(const char* name)
    {
        // RTLD_NOLOAD succeeds if the library is already loaded, so call this after a successful
        // init; otherwise it returns null. dlclose gives back just the reference taken here, and
        // the address stays good for as long as the state keeps the library loaded.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        void* address = handle ? dlsym(handle, name) : nullptr;
        if (handle)
            dlclose(handle);
        return (T*)address;
    }
    std::string path;
};

TEST(AtmosBinding, TheLibraryIsFoundCheckedAndItsVersionMustBeOnePointTwo)
{
    {
        AtmosState s;
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        EXPECT_EQ(s.init(1024, 48000), ZEVO_ERR_PLUGIN_UNAVAILABLE) << "the library does not ship";
        EXPECT_TRUE(log.contains("liblib_dlb_asm.so")) << "messages name the file looked for";
    }
    {
        FakeLibrary fake("libzevo_fake_atmos_text.so");
        AtmosState s;
        EXPECT_EQ(s.init(1024, 48000), ZEVO_ERR_FILE_BAD);
    }
    {
        FakeLibrary fake("libzevo_fake_atmos_partial.so");
        AtmosState s;
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        EXPECT_EQ(s.init(1024, 48000), ZEVO_ERR_FILE_BAD);
        EXPECT_TRUE(log.contains("Symbol 'dlb_asm_process_mat_chunk' not found in dynamic library"));
    }
    {
        FakeLibrary fake("libzevo_fake_atmos.so", "1.3.0.0");
        AtmosState s;
        ZevoTest::LogCapture log(ZEVO_DEBUG_LOG);
        EXPECT_EQ(s.init(1024, 48000), ZEVO_ERR_FILE_VERSION);
        EXPECT_TRUE(log.contains("Loaded Atmos version 1.3.0.0."));
        EXPECT_TRUE(log.contains("Invalid Atmos DLL version detected, please use v1.2.x."));
    }
    FakeLibrary fake("libzevo_fake_atmos.so", "1.2.7.1");
    AtmosState s;
    ASSERT_EQ(s.init(1024, 44100), ZEVO_OK);
    // Read before release, because the variable lives in the library and not in the test.
    auto* config = fake.symbol<AtmosConfig>("fake_atmos_last_config");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->mVersion, 4);
    EXPECT_EQ(config->mBlockLength, 1024);
    EXPECT_EQ(config->mMaxObjects, 128);
    EXPECT_EQ(config->mMaxElements, 255);
    EXPECT_EQ(config->mRate, 44100);
    EXPECT_EQ(config->mOne, 1);
    EXPECT_EQ(s.release(), ZEVO_OK);
}

TEST(AtmosBinding, ObjectsAndTheBedReachTheEncoderAndFramesComeBack)
{
    FakeLibrary fake("libzevo_fake_atmos.so");
    AtmosState* s = new AtmosState();
    ASSERT_EQ(s->init(256, 48000), ZEVO_OK);
    AtmosObject* objects[ZEVO_ATMOS_MAX_OBJECTS];
    for (int i = 0; i < ZEVO_ATMOS_MAX_OBJECTS; i++)
        ASSERT_EQ(s->allocObject(&objects[i]), ZEVO_OK) << i;
    AtmosObject* extra = nullptr;
    EXPECT_EQ(s->allocObject(&extra), ZEVO_ERR_PLUGIN_RESOURCE) << "the 121st";
    int32_t number = -1;
    // The object's number is at byte 40 of its metadata and counts from 0 in order of allocation.
    memcpy(&number, objects[119]->mMetadata + 40, 4);
    EXPECT_EQ(number, 119);
    objects[5]->setPosition(0.6f, -0.8f, 0.0f);
    objects[5]->setGain(0.5f);
    objects[5]->setSize(90.0f / 360.0f);

    std::vector<float> block(256 * 8);
    // The whole part of a sample names its channel: frame 0 holds 1 to 8, the last frame 1.255 to
    // 8.255. Read as planes without de-interleaving, channel 1 would start at sample 256, which is
    // 1.032 and not 2.
    for (int f = 0; f < 256; f++)
        for (int c = 0; c < 8; c++)
            block[(size_t)f * 8 + c] = (float)(c + 1) + f * 0.001f;
    ASSERT_EQ(s->freeObject(objects[0]), ZEVO_OK);
    EXPECT_EQ(s->allocObject(&extra), ZEVO_ERR_PLUGIN_RESOURCE) << "freed objects wait for the next block";
    ASSERT_EQ(s->consume_pcm(block.data()), ZEVO_OK);
    auto* elements = fake.symbol<int32_t>("fake_atmos_last_elements");
    auto* sent = fake.symbol<uint8_t>("fake_atmos_last_objects");
    auto* bedFirst = fake.symbol<float>("fake_atmos_last_bed_first");
    ASSERT_TRUE(elements && sent && bedFirst);
    EXPECT_EQ(*elements, 8 + 119);
    for (int c = 0; c < 8; c++)
        EXPECT_FLOAT_EQ(bedFirst[c], (float)(c + 1)) << "bed channel " << c << " de-interleaved";
    // Object 5 is fifth in the list now that object 0 left it.
    float x = 0, minusZ = 0, gain = 0, size = 0;
    // Object records are 48 bytes long, so index 4 begins at byte 192. The first two arguments of
    // setPosition are at bytes 0 and 4, the gain at 12 and the size at 16, where 90 / 360 arrives
    // as 0.25.
    memcpy(&x, sent + 4 * 48 + 0, 4);
    memcpy(&minusZ, sent + 4 * 48 + 4, 4);
    memcpy(&gain, sent + 4 * 48 + 12, 4);
    memcpy(&size, sent + 4 * 48 + 16, 4);
    EXPECT_FLOAT_EQ(x, 0.6f);
    EXPECT_FLOAT_EQ(minusZ, -0.8f);
    EXPECT_FLOAT_EQ(gain, 0.5f);
    EXPECT_FLOAT_EQ(size, 0.25f);
    ASSERT_EQ(s->allocObject(&extra), ZEVO_OK) << "available after the block";
    // The memory of object 0 comes back under a new number, so the number and not the address
    // tells the two uses apart.
    EXPECT_EQ(extra, objects[0]);
    memcpy(&number, extra->mMetadata + 40, 4);
    EXPECT_EQ(number, 120) << "numbers are never reused";

    ASSERT_EQ(s->encode_mat_frame(), ZEVO_OK);
    EXPECT_EQ(s->mMatChunk.mProduced, 1000u);
    std::vector<uint8_t> ring(2 * 30720);
    ASSERT_EQ(s->fill_block(1920, ring.data()), ZEVO_OK);
    ASSERT_EQ(s->fill_block(1920, ring.data() + 30720), ZEVO_OK);
    EXPECT_EQ(ring[0], 0x72);
    EXPECT_EQ(ring[8], 0x9E);
    EXPECT_EQ(s->encode_mat_frame(), ZEVO_ERR_NOT_READY) << "nothing until the next block";
    {
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        // No encode_mat_frame comes between the two calls, so the second finds a chunk still
        // waiting. That is logged, yet the call returns ZEVO_OK.
        ASSERT_EQ(s->consume_pcm(block.data()), ZEVO_OK);
        ASSERT_EQ(s->consume_pcm(block.data()), ZEVO_OK);
        EXPECT_TRUE(log.contains("assertion: 'mat_chunk_ready == false' failed"));
    }
    EXPECT_EQ(s->release(), ZEVO_OK);
    delete s;
}

/// An exclusive receiver the test paces: each device period waits for the test to grant it, and what the device
/// is handed is kept.
class Receiver : public AudioEndpointBitstreamStream
{
public:
    // 3840 frames of 16 bytes are 61440 bytes, so one device period takes the length of one burst.
    unsigned int bufferFrames() override { return 3840; }
    ZEVO_ENDPOINT_STATUS start() override { return ZEVO_ENDPOINT_OK; }
    ZEVO_ENDPOINT_STATUS stop() override { return ZEVO_ENDPOINT_OK; }
    ZEVO_ENDPOINT_STATUS wait(int timeoutMs, bool* signalled) override
    {
        std::unique_lock<std::mutex> lock(mMutex);
        // Counted before blocking, so that grant can tell the feeder is back even while no period
        // is available.
        mEntries++;
        mChanged.notify_all();
        *signalled = mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return mGranted > 0; });
        if (*signalled) {
            mGranted--;
            mPeriods++;
            mEntryOfLastPeriod = mEntries;
            mChanged.notify_all();
        }
        return ZEVO_ENDPOINT_OK;
    }
    ZEVO_ENDPOINT_STATUS write(const void* frames) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // A null pointer adds no bytes, so a period served that way does not show in mPlayed.
        if (frames)
            mPlayed.insert(mPlayed.end(), (const uint8_t*)frames, (const uint8_t*)frames + 3840 * 16);
        mChanged.notify_all();
        return ZEVO_ENDPOINT_OK;
    }
    /// Grants `count` periods and waits until the feeder has served them and come back for the next.
    void grant(int count)
    {
        // Taking the last period is not enough, as its write comes after wait has returned. If
        // turn 7 takes it, mEntryOfLastPeriod is 7 and this ends once mEntries reaches 8, when the
        // feeder has come back. The 30-second limit turns a stuck feeder into a failed check
        // instead of a hang.
        std::unique_lock<std::mutex> lock(mMutex);
        const int target = mPeriods + count;
        mGranted += count;
        mChanged.notify_all();
        EXPECT_TRUE(mChanged.wait_for(lock, std::chrono::seconds(30),
                                      [&] { return mPeriods >= target && mEntries > mEntryOfLastPeriod; }));
    }
    /// Waits until the device was handed `bytes` bytes.
    bool waitForPlayed(size_t bytes)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, std::chrono::seconds(30), [&] { return mPlayed.size() >= bytes; });
    }
    std::vector<uint8_t> played()
    {
        // A copy made under the lock, since the feeder may append to mPlayed while the test reads.
        std::lock_guard<std::mutex> lock(mMutex);
        return mPlayed;
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    int mGranted = 0;
    int mPeriods = 0;
    /// Turns of the feeder that reached the wait, and the turn that took the last period.
    int mEntries = 0;
    int mEntryOfLastPeriod = 0;
    std::vector<uint8_t> mPlayed;
};

struct Receivers : AudioEndpointBitstreamDevices
{
    // The registration holds for the whole process, so this object has to outlive an engine that
    // opens devices through it.
    Receivers() { ZEVO_OS_AudioEndpoint_SetBitstreamDevices(this); }
    ~Receivers() override { ZEVO_OS_AudioEndpoint_SetBitstreamDevices(nullptr); }
    ZEVO_ENDPOINT_STATUS isSupported(const char*, const AudioEndpointBitstreamFormat*) override
    {
        return ZEVO_ENDPOINT_OK;
    }
    ZEVO_ENDPOINT_STATUS open(const char*, const AudioEndpointBitstreamFormat*,
                              AudioEndpointBitstreamStream** stream) override
    {
        last = new Receiver();
        *stream = last;
        return ZEVO_ENDPOINT_OK;
    }
    Receiver* last = nullptr;
};

/// Holds the engine's mix steps until opened (a pre-mix user callback that waits).
struct MixGate
{
    static ZEVO_RESULT callback(ZEVO_SYSTEM*, uint32_t, void*, void*, void* user)
    {
        MixGate* gate = (MixGate*)user;
        std::unique_lock<std::mutex> lock(gate->mMutex);
        // mOpen stays true once set, so mix steps after that pass straight through.
        gate->mChanged.wait(lock, [&] { return gate->mOpen; });
        return ZEVO_OK;
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
    }
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mOpen = false;
};

TEST(AtmosOutput, BlockLengthsOutsideTheEncoderRangeAreRefused)
{
    // 1152 is 9 * 128 and fails on range alone; 1000 is in range but not a multiple of 128. 1024
    // passes both checks and gets as far as looking for a driver, hence its different error.
    const struct
    {
        unsigned int length;
        ZEVO_RESULT result;
        const char* message;
    } cases[] = {{1024, ZEVO_ERR_OUTPUT_NO_DRIVERS, nullptr},
                 {1152, ZEVO_ERR_OUTPUT_INIT, "DSP block size must be between 128 and 1024 inclusive."},
                 {1000, ZEVO_ERR_OUTPUT_INIT, "DSP block size must be a multiple of 128."}};
    for (auto& c : cases) {
        ZevoOutputTest::Instance s;
        ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_ATMOS), ZEVO_OK);
        Output* o = s->mOutput;
        int rate = 48000, channels = 2;
        ZEVO_SPEAKERMODE mode = ZEVO_SPEAKERMODE_STEREO;
        ZEVO_SOUND_FORMAT format = ZEVO_SOUND_FORMAT_PCM16;
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        // Called directly, so that no fallback of the engine hides the result. For 1024 the mode,
        // channels and format are already replaced by the time the missing driver is reported.
        EXPECT_EQ(o->mDescription.init(&o->mState, 0, 0, &rate, &mode, &channels, &format, (int)c.length, 4, nullptr),
                  c.result)
            << c.length;
        if (c.message)
            EXPECT_TRUE(log.contains(c.message)) << c.message;
        else {
            EXPECT_EQ(format, ZEVO_SOUND_FORMAT_PCMFLOAT);
            EXPECT_EQ(mode, ZEVO_SPEAKERMODE_7POINT1);
            EXPECT_EQ(channels, 8);
        }
        EXPECT_EQ(o->mDescription.close(&o->mState), ZEVO_OK);
    }
}

TEST(AtmosOutput, TheMixReachesTheReceiverAsWholeBurstsAndAStarvedDeviceIsLogged)
{
    ZevoOutputTest::TempDir dir;
    ZevoOutputTest::AlsaConfig config(dir, ZevoOutputTest::fileDevice("zevotest", dir.file("a.raw"), "Receiver"));
    FakeLibrary fake("libzevo_fake_atmos.so");
    Receivers receivers;
    MixGate gate;
    ZevoOutputTest::Instance s;
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_ATMOS), ZEVO_OK);
    // Installed before init, so that the gate already holds the first mix.
    s->mCallback = MixGate::callback;
    s->mCallbackMask |= 0x20;
    s->mCallbackUserData = &gate;
    ASSERT_EQ(s.system->init(8, 0, nullptr), ZEVO_OK);
    ASSERT_EQ(s->mOutputType, (unsigned int)ZEVO_OUTPUTTYPE_ATMOS);
    Receiver* device = receivers.last;
    ASSERT_NE(device, nullptr);
    // The ring starts as four blocks of zeros: two device buffers, then the feeder finds the mixer held.
    device->grant(2);
    {
        ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING);
        // The four blocks, 122880 bytes, went into the first two periods of 61440, so this third
        // one finds nothing while the gate is shut.
        device->grant(1);
        EXPECT_TRUE(log.contains("Starvation detected in WASAPI output buffer!"));
    }
    gate.open();
    device->grant(6);
    ASSERT_TRUE(device->waitForPlayed((size_t)(2 + 6) * 61440));
    std::vector<uint8_t> played = device->played();
    const uint8_t preamble[] = {0x72, 0xF8, 0x1F, 0x4E, 0x16, 0x00, 0xF0, 0xEF};
    size_t first = 0;
    // The opening silence is zeros and a burst starts with 0x72, so the first nonzero byte marks
    // the first burst. If there is none, `first` ends at the size and the next check stops the
    // test.
    while (first < played.size() && played[first] == 0)
        first++;
    ASSERT_LT(first, played.size());
    // A burst may begin in either half of a device buffer, hence 30720 and not 61440.
    EXPECT_EQ(first % 30720, 0u) << "bursts start at block boundaries";
    int bursts = 0;
    for (size_t at = first; at + 61440 <= played.size(); at += 61440) {
        EXPECT_EQ(memcmp(played.data() + at, preamble, 8), 0) << at;
        EXPECT_EQ(played[at + 8], 0x9E) << at;
        bursts++;
    }
    EXPECT_GE(bursts, 2);
    EXPECT_EQ(s.system->release(), ZEVO_OK);
    s.system = nullptr;
}

} // namespace

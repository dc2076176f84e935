// The sound object through the public Sound methods and its internal settings: defaults, 3D settings, loop
// region, mode, direct data reads, sample locks and sub-sounds made by a test codec.
#include "zevo.h"
#include "zevo_codec.h"
#include "zevo_codec_test_support.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_pluginfactory.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace Zevo;
using namespace ZevoTest;

namespace {

// Gives false when the open, the write or the close fails. The callers wrap it in a test check, so
// a file that was not fully written fails at its cause and not later as a strange decode result.
bool writeFile(const std::string& path, const Bytes& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first in the expression so that the file is closed even after a short write.
    // Its result counts because buffered bytes may reach the disk only then.
    return fclose(f) == 0 && ok;
}

// A test codec of three sub-sounds over any file that starts with "SUBS": sub-sound i has 100 * (i + 1) mono
// 16-bit frames whose value is i * 1000 + frame.
const int kSubSounds = 3;
// Gives 100, 200 and 300 frames for sub-sounds 0, 1 and 2. The codec and the expectations both use
// it, and as the lengths differ, a length alone tells which sub-sound a test was given.
unsigned int subLength(int i) { return 100u * (unsigned int)(i + 1); }

// The per-file state of the test codec. mSub and mPos are the read cursor: subSetPosition assigns
// both, subRead advances mPos, and subOpen leaves them alone.
struct SubCodec : Codec
{
    ZEVO_CODEC_WAVEFORMAT mFormats[kSubSounds];
    int mSub;
    unsigned int mPos;
};

// Goes down the class chain in two static casts, so the compiler applies any base offset. It is
// valid only for a state that belongs to a SubCodec, which holds for the callbacks that
// subDescription lists.
SubCodec* subOf(ZEVO_CODEC_STATE* state) { return static_cast<SubCodec*>(static_cast<Codec*>(state)); }

// Reads the file front to back: four bytes that must match, then four optional bytes that choose a
// variant. With any other start it returns before it has written anything to the codec.
ZEVO_RESULT subOpen(ZEVO_CODEC_STATE* state, unsigned int, void*)
{
    SubCodec* c = subOf(state);
    char magic[4] = {};
    unsigned int got = 0;
    if (state->fileread(state->filehandle, magic, 4, &got) != ZEVO_OK || got != 4 || memcmp(magic, "SUBS", 4) != 0)
        return ZEVO_ERR_FORMAT;
    for (int i = 0; i < kSubSounds; i++) {
        ZEVO_CODEC_WAVEFORMAT& wf = c->mFormats[i];
        // Cleared first, so that each format field not set below is zero.
        memset(&wf, 0, sizeof(wf));
        wf.format = ZEVO_SOUND_FORMAT_PCM16;
        wf.channels = 1;
        // The rates are 8000, 16000 and 24000 Hz, so the tests can recognise a sub-sound by its
        // frequency as well as by its length.
        wf.frequency = 8000 * (i + 1);
        wf.lengthpcm = subLength(i);
        wf.lengthbytes = subLength(i) * 2;
    }
    // A file that goes on with "TITL" carries a 16-bit title tag.
    char more[4] = {};
    // `got` is used again below for the "ONE1" check, so it must keep the count of this second
    // read. The default tail of four zero bytes matches neither word and gives three sub-sounds
    // without a title.
    if (state->fileread(state->filehandle, more, 4, &got) == ZEVO_OK && got == 4 && memcmp(more, "TITL", 4) == 0) {
        // UTF-16 text with a little-endian byte order mark: FF FE and then the four letters of
        // "Rain", ten bytes in all. There is no terminator, so the length passed with the tag is
        // what ends the text.
        const char title[] = { '\xFF', '\xFE', 'R', 0, 'a', 0, 'i', 0, 'n', 0 };
        state->metadata(state, 1, "TIT2", (void*)title, sizeof(title), ZEVO_TAGDATATYPE_STRING_UTF16, 1);
    }
    // A file that goes on with "ONE1" has only its first sub-sound.
    c->numsubsounds = got == 4 && memcmp(more, "ONE1", 4) == 0 ? 1 : kSubSounds;
    // Points into the codec object itself, so the table lives as long as the codec and needs no
    // freeing of its own.
    c->waveformat = c->mFormats;
    c->waveformatversion = 3;
    return ZEVO_OK;
}

// Hands out what is left of the current sub-sound, at most `samples` frames. With mSub 0, mPos 95
// and 10 frames asked, it writes 95 to 99, sets the count to 5 and returns the end-of-file result
// with it. A read that stops exactly at the end still returns ZEVO_OK; the next one gives 0 frames
// and the end.
ZEVO_RESULT subRead(ZEVO_CODEC_STATE* state, void* buffer, unsigned int samples, unsigned int* got)
{
    SubCodec* c = subOf(state);
    // The subtraction is unsigned, so it relies on mPos being no greater than the sub-sound's
    // length.
    unsigned int left = subLength(c->mSub) - c->mPos;
    unsigned int n = samples < left ? samples : left;
    short* out = (short*)buffer;
    // Frame 10 of sub-sound 2 becomes 2010. The largest value is 2299, so the cast to short loses
    // nothing, and a sample shows both its sub-sound and its frame.
    for (unsigned int i = 0; i < n; i++)
        out[i] = (short)(c->mSub * 1000 + (int)(c->mPos + i));
    c->mPos += n;
    *got = n;
    return n < samples ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
}

// Holds the codec's seeks while closed, so that a test sees a non-blocking operation in progress.
struct SeekGate
{
    std::mutex mutex;
    std::condition_variable changed;
    // Starts open, so tests that never touch the gate are not held up.
    bool open = true;

    // The flag changes under the mutex, so a thread in pass() cannot check it, miss the
    // notification and then sleep on.
    void set(bool isOpen)
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = isOpen;
        changed.notify_all();
    }
    // Returns at once while the gate is open. The predicate is checked again after each wake-up,
    // so a spurious one does not let a seek through.
    void pass()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return open; });
    }
};
// One gate serves every instance of the codec in the process. A test that closes it has to open it
// again, or each later seek of the codec blocks its thread.
SeekGate gSeekGate;

// Waits at the gate before it touches the codec, so mSub and mPos keep their old values while a
// seek is held. This is the only place where the codec changes to another sub-sound.
ZEVO_RESULT subSetPosition(ZEVO_CODEC_STATE* state, int subsound, unsigned int position, unsigned int)
{
    gSeekGate.pass();
    SubCodec* c = subOf(state);
    c->mSub = subsound;
    c->mPos = position;
    return ZEVO_OK;
}

ZEVO_RESULT subGetPosition(ZEVO_CODEC_STATE* state, unsigned int* position, unsigned int)
{
    *position = subOf(state)->mPos;
    return ZEVO_OK;
}

// Builds the description anew for each registration. It is cleared first, so callbacks that this
// codec does not provide stay null.
ZEVO_CODEC_DESCRIPTION subDescription()
{
    ZEVO_CODEC_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.name = "Test Sub-sound Codec";
    // Positions are counted in PCM frames, which is the unit of mPos in the seek, read and
    // position callbacks.
    d.timeunits = ZEVO_TIMEUNIT_PCM;
    d.open = subOpen;
    d.read = subRead;
    d.setposition = subSetPosition;
    d.getposition = subGetPosition;
    // The size of the derived type, not of Codec: subOf casts the engine's state to SubCodec, so
    // the memory behind it must have room for the formats and the cursor.
    d.size = (int)sizeof(SubCodec);
    return d;
}

// Each test gets its own engine and folder. TearDown runs before the members are destroyed, so the
// engine is released while mFolder still exists.
class SoundObject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT inside the helper leaves only the helper. This wrapper makes it end
        // SetUp as well, and the test body is then not run.
        ASSERT_NO_FATAL_FAILURE(ZevoTest::startNoSoundEngine(&mSystem, 4));
    }
    void TearDown() override
    {
        // The pointer is still null when SetUp failed before an engine was made, and TearDown runs
        // in that case too.
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }

    // A WAV file of `frames` frames of pattern data; the data chunk's bytes go to `data` when asked.
    std::string wav(const char* name, unsigned int tag, unsigned int channels, unsigned int bits, unsigned int frames,
                    Bytes* data = nullptr, const std::vector<Bytes>& extra = {})
    {
        Bytes samples = patternBytes(frames, channels, bits / 8, frames + bits);
        std::vector<Bytes> chunks = { fmtChunk(tag, channels, 44100, bits) };
        // Extra chunks go between the format and the data chunk. The rate in the format chunk is
        // fixed at 44100 Hz, and the millisecond values in the loop test depend on it.
        chunks.insert(chunks.end(), extra.begin(), extra.end());
        chunks.push_back(chunk("data", samples));
        std::string path = mFolder.file(name);
        EXPECT_TRUE(writeFile(path, riffWave(chunks)));
        if (data)
            *data = samples;
        return path;
    }

    // A file of the sub-sound test codec (registered on first use): "SUBS" and then `tail`.
    std::string subsFile(const char* name, const Bytes& tail = Bytes { 0, 0, 0, 0 })
    {
        // The flag belongs to the fixture, as the engine does, so the codec is registered once per
        // test however many files the test makes.
        if (!mSubCodec) {
            ZEVO_CODEC_DESCRIPTION description = subDescription();
            EXPECT_EQ(((SystemI*)mSystem)->mPluginFactory->registerCodecEx(&description, nullptr, 100), ZEVO_OK);
            mSubCodec = true;
        }
        Bytes bytes = { 'S', 'U', 'B', 'S' };
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        std::string path = mFolder.file(name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    // A failure is recorded but does not stop the caller, so the tests check the pointer for null
    // before they use it.
    Sound* open(const std::string& path, unsigned int mode)
    {
        Sound* sound = nullptr;
        EXPECT_EQ(mSystem->createSound(path.c_str(), mode, nullptr, &sound), ZEVO_OK);
        return sound;
    }

    TempFolder mFolder;
    System* mSystem = nullptr;
    bool mSubCodec = false;
};

TEST(SoundObjectDefaults, NewSoundAndClampedSettings)
{
    // Made directly, without an engine, so the values read below are the ones the constructor
    // sets.
    SoundI* sound = new SoundI();
    float frequency = 0;
    int priority = 0;
    ASSERT_EQ(sound->getDefaults(&frequency, &priority), ZEVO_OK);
    EXPECT_EQ(frequency, 44100.0f);
    EXPECT_EQ(priority, 128);
    float mn = 0, mx = 0;
    sound->get3DMinMaxDistance(&mn, &mx);
    EXPECT_EQ(mn, 1.0f);
    EXPECT_EQ(mx, 10000.0f);
    float inside = 0, outside = 0, volume = 0;
    sound->get3DCone(&inside, &outside, &volume);
    EXPECT_EQ(inside, 360.0f);
    EXPECT_EQ(outside, 360.0f);
    EXPECT_EQ(volume, 1.0f);
    int loops = 0, channels = 0;
    ASSERT_EQ(sound->getRepeatCount(&loops), ZEVO_OK);
    EXPECT_EQ(loops, -1);
    sound->getFormat(nullptr, nullptr, &channels, nullptr);
    EXPECT_EQ(channels, 1);

    struct PriorityCase
    {
        int given, stored;
    };
    // An out-of-range priority is accepted and clamped, not refused: 300 is stored as 256 and -5
    // as 0, while 77 stays as given.
    for (const PriorityCase& c : { PriorityCase { 300, 256 }, PriorityCase { -5, 0 }, PriorityCase { 77, 77 } }) {
        ASSERT_EQ(sound->setDefaults(22050.0f, c.given), ZEVO_OK);
        sound->getDefaults(&frequency, &priority);
        EXPECT_EQ(priority, c.stored) << c.given;
        EXPECT_EQ(frequency, 22050.0f);
    }

    struct DistanceCase
    {
        float mn, mx;
        ZEVO_RESULT result;
    };
    // Equal distances and a minimum of 0 are accepted. A minimum above the maximum and a negative
    // minimum are refused.
    const DistanceCase distances[] = { { 5, 5, ZEVO_OK }, { 6, 5, ZEVO_ERR_INVALID_PARAM },
                                       { -1, 5, ZEVO_ERR_INVALID_PARAM }, { 0, 20, ZEVO_OK } };
    for (const DistanceCase& c : distances) {
        // A new capture for each case, so the message of an earlier refused pair cannot count for
        // a later one. The message must appear exactly when the call fails.
        LogCapture log(ZEVO_DEBUG_ERROR);
        EXPECT_EQ(sound->set3DMinMaxDistance(c.mn, c.mx), c.result) << c.mn << " " << c.mx;
        EXPECT_EQ(log.contains("ERROR! Invalid parameter passed in."), c.result != ZEVO_OK);
    }
    sound->get3DMinMaxDistance(&mn, &mx);
    EXPECT_EQ(mn, 0.0f);
    EXPECT_EQ(mx, 20.0f) << "a refused pair leaves the last accepted one";

    // Cone values are clamped, a NaN becomes 0.
    EXPECT_EQ(sound->set3DCone(-10.0f, 400.0f, NAN), ZEVO_OK);
    // Unlike the distances, cone values out of range still give ZEVO_OK: -10 reads back as 0, 400
    // as 360 and the NaN volume as 0.
    sound->get3DCone(&inside, &outside, &volume);
    EXPECT_EQ(inside, 0.0f);
    EXPECT_EQ(outside, 360.0f);
    EXPECT_EQ(volume, 0.0f);

    struct RolloffCase
    {
        std::vector<ZEVO_VECTOR> points;
        ZEVO_RESULT result;
    };
    // The rows show the rules for a curve: each distance must be greater than the one before it,
    // so 10 followed by 10 is refused, and each volume must lie between 0 and 1, so 1.5 and -0.1
    // are refused.
    const RolloffCase rolloffs[] = {
        { { { 0, 1, 0 }, { 10, 0.5f, 0 }, { 20, 0, 0 } }, ZEVO_OK },
        { { { 0, 1, 0 }, { 10, 0.5f, 0 }, { 10, 0, 0 } }, ZEVO_ERR_INVALID_PARAM },
        { { { 0, 1.5f, 0 }, { 10, 0.5f, 0 } }, ZEVO_ERR_INVALID_PARAM },
        { { { 0, 1, 0 }, { 10, -0.1f, 0 } }, ZEVO_ERR_INVALID_PARAM },
    };
    for (const RolloffCase& c : rolloffs) {
        std::vector<ZEVO_VECTOR> points = c.points;
        EXPECT_EQ(sound->set3DRolloffPoints(points.data(), (int)points.size()), c.result);
    }
    EXPECT_EQ(sound->set3DRolloffPoints(nullptr, -1), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(sound->setRepeatCount(-2), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(sound->setRepeatCount(3), ZEVO_OK);
    sound->getRepeatCount(&loops);
    EXPECT_EQ(loops, 3);
    delete sound;
}

TEST(SoundObjectDefaults, SetModeChangesOnlyItsParts)
{
    SoundI sound;
    // Set directly instead of through setMode. ZEVO_CREATESAMPLE is there as a bit that setMode
    // must never change, and the comparison below adds it to each expected value.
    sound.mMode = ZEVO_LOOP_DISABLED | ZEVO_MODE_2D | ZEVO_3D_ROLLOFF_INVERSE | ZEVO_CREATESAMPLE;
    struct ModeCase
    {
        unsigned int given;
        unsigned int expected;
    };
    // The rows build on each other, since the same sound keeps its mode from one to the next. A
    // group that is not named keeps its bits: row two changes to 3D and linear rolloff but still
    // loops forward from row one. Where one call names two loop modes, forward wins over ping-pong
    // and disabled wins over forward.
    const ModeCase cases[] = {
        { ZEVO_LOOP_FORWARD | ZEVO_LOOP_PINGPONG, ZEVO_LOOP_FORWARD | ZEVO_MODE_2D | ZEVO_3D_ROLLOFF_INVERSE },
        { ZEVO_MODE_3D | ZEVO_3D_ROLLOFF_LINEAR, ZEVO_LOOP_FORWARD | ZEVO_MODE_3D | ZEVO_3D_ROLLOFF_LINEAR },
        { ZEVO_3D_HEADRELATIVE, ZEVO_LOOP_FORWARD | ZEVO_MODE_3D | ZEVO_3D_ROLLOFF_LINEAR | ZEVO_3D_HEADRELATIVE },
        { ZEVO_3D_WORLDRELATIVE | ZEVO_LOOP_DISABLED | ZEVO_LOOP_FORWARD,
          ZEVO_LOOP_DISABLED | ZEVO_MODE_3D | ZEVO_3D_ROLLOFF_LINEAR | ZEVO_3D_WORLDRELATIVE },
        // Bits outside the changeable parts (here: open flags) are ignored.
        { ZEVO_OPENMEMORY | ZEVO_MODE_2D, ZEVO_LOOP_DISABLED | ZEVO_MODE_2D | ZEVO_3D_ROLLOFF_LINEAR
                                              | ZEVO_3D_WORLDRELATIVE },
    };
    for (const ModeCase& c : cases) {
        ASSERT_EQ(sound.setMode(c.given), ZEVO_OK);
        unsigned int mode = 0;
        sound.getMode(&mode);
        EXPECT_EQ(mode, c.expected | ZEVO_CREATESAMPLE) << std::hex << c.given;
    }
}

TEST_F(SoundObject, LoopPointsLengthAndLocks)
{
    // 44100 frames at 44100 Hz last exactly one second, which makes the unit conversions below
    // easy to check: 1 ms is 44.1 frames and one mono 16-bit frame is 2 bytes.
    Sound* sound = open(wav("loop.wav", 1, 1, 16, 44100), ZEVO_CREATESAMPLE);
    ASSERT_NE(sound, nullptr);
    unsigned int ms = 0;
    ASSERT_EQ(sound->getLength(&ms, ZEVO_TIMEUNIT_MS), ZEVO_OK);
    EXPECT_EQ(ms, 1000u);

    SoundI* soundi = SoundI::resolve(sound);
    struct LoopCase
    {
        unsigned int start, startUnit, end, endUnit;
        ZEVO_RESULT result;
        unsigned int expectStart, expectEnd;
    };
    // The end is the last frame played, so 0 to 0 selects the whole sound and reads back as 44099.
    // A refused call must leave the region as it was, hence the repeated 0 and 44099. In the fifth
    // row 50 ms is frame 2205, and 20000 bytes are frame 10000.
    const LoopCase cases[] = {
        { 0, ZEVO_TIMEUNIT_PCM, 0, ZEVO_TIMEUNIT_PCM, ZEVO_OK, 0, 44099 },
        { 100, ZEVO_TIMEUNIT_PCM, 50, ZEVO_TIMEUNIT_PCM, ZEVO_ERR_INVALID_PARAM, 0, 44099 },
        { 0, ZEVO_TIMEUNIT_RAWBYTES, 10, ZEVO_TIMEUNIT_PCM, ZEVO_ERR_FORMAT, 0, 44099 },
        // 100 ms is frame 4410, 400 bytes frame 200: a start after the end is refused.
        { 100, ZEVO_TIMEUNIT_MS, 400, ZEVO_TIMEUNIT_PCMBYTES, ZEVO_ERR_INVALID_PARAM, 0, 44099 },
        { 50, ZEVO_TIMEUNIT_MS, 20000, ZEVO_TIMEUNIT_PCMBYTES, ZEVO_OK, 2205, 10000 },
        // A start beyond the sound becomes 0.
        { 50000, ZEVO_TIMEUNIT_PCM, 1000, ZEVO_TIMEUNIT_PCM, ZEVO_OK, 0, 1000 },
    };
    for (const LoopCase& c : cases) {
        EXPECT_EQ(soundi->setLoopPoints(c.start, c.startUnit, c.end, c.endUnit), c.result) << c.start << " " << c.end;
        // Started at 1, a value no row expects, so an output that was not written shows up.
        unsigned int start = 1, end = 1;
        ASSERT_EQ(sound->getLoopPoints(&start, ZEVO_TIMEUNIT_PCM, &end, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        EXPECT_EQ(start, c.expectStart) << c.start << " " << c.end;
        EXPECT_EQ(end, c.expectEnd) << c.start << " " << c.end;
    }
    unsigned int startMs = 0, endBytes = 0;
    // Read back in other units: frame 4410 is 100 ms, and frame 22049 times 2 bytes is 44098.
    ASSERT_EQ(soundi->setLoopPoints(4410, ZEVO_TIMEUNIT_PCM, 22049, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    ASSERT_EQ(sound->getLoopPoints(&startMs, ZEVO_TIMEUNIT_MS, &endBytes, ZEVO_TIMEUNIT_PCMBYTES), ZEVO_OK);
    EXPECT_EQ(startMs, 100u);
    EXPECT_EQ(endBytes, 44098u);
    EXPECT_EQ(sound->getLoopPoints(&startMs, ZEVO_TIMEUNIT_RAWBYTES, nullptr, ZEVO_TIMEUNIT_PCM), ZEVO_ERR_FORMAT);

    // A loaded sample's memory can be locked; its data cannot be read through the file any more.
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    ASSERT_EQ(sound->lock(0, 64, &p1, &p2, &l1, &l2), ZEVO_OK);
    EXPECT_NE(p1, nullptr);
    EXPECT_EQ(l1, 64u);
    EXPECT_EQ(sound->unlock(p1, p2, l1, l2), ZEVO_OK);
    EXPECT_EQ(sound->lock(0, 64, nullptr, &p2, &l1, &l2), ZEVO_ERR_INVALID_PARAM);
    char buffer[16];
    // Starts at 99 to show that the refused read itself sets the count to 0.
    unsigned int got = 99;
    EXPECT_EQ(sound->readData(buffer, sizeof(buffer), &got), ZEVO_ERR_UNSUPPORTED);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(sound->release(), ZEVO_OK);

    Sound* stream = open(wav("stream.wav", 1, 1, 16, 44100), ZEVO_CREATESTREAM);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->lock(0, 64, &p1, &p2, &l1, &l2), ZEVO_ERR_BADCOMMAND_TYPE);
    EXPECT_EQ(stream->release(), ZEVO_OK);
}

struct ReadCase
{
    const char* name;
    // `tag` is the format tag of the WAV header: 1 for integer PCM and 3 for float samples.
    unsigned int tag, channels, bits;
    unsigned int mode;
    unsigned int piece; // bytes asked per call: rounded down to whole frames
};

class SoundReadData : public SoundObject, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(SoundReadData, WholeFileInOddPiecesEqualsTheData)
{
    const ReadCase& c = GetParam();
    Bytes data;
    // Chosen so that the last read is a short one in each case. The pieces hold 9, 333 and 41
    // whole frames, and 1999 frames leave 1, 1 and 31 for the last call.
    const unsigned int frames = 1999;
    Sound* sound = open(wav("read.wav", c.tag, c.channels, c.bits, frames, &data), c.mode);
    ASSERT_NE(sound, nullptr);
    const unsigned int frameBytes = c.channels * c.bits / 8;
    Bytes got;
    std::vector<unsigned char> piece(c.piece);
    ZEVO_RESULT result = ZEVO_OK;
    int calls = 0;
    // The call limit ends the test if the reads never report the end of the file.
    while (result == ZEVO_OK && calls++ < 100000) {
        unsigned int read = 0;
        result = sound->readData(piece.data(), c.piece, &read);
        EXPECT_EQ(read % frameBytes, 0u) << "reads are whole frames";
        // Integer division rounds down to whole frames: 37 bytes with 4-byte frames allow 36.
        EXPECT_LE(read, c.piece / frameBytes * frameBytes);
        // Appended before the loop looks at the result, because the call that reports the end can
        // also deliver the last bytes.
        got.insert(got.end(), piece.begin(), piece.begin() + read);
    }
    EXPECT_EQ(result, ZEVO_ERR_FILE_EOF);
    ASSERT_EQ(got.size(), data.size());
    EXPECT_TRUE(got == data);

    // Once at the end, a further read gives nothing; a seek makes the data from that frame readable again.
    unsigned int read = 1;
    EXPECT_EQ(sound->readData(piece.data(), c.piece, &read), ZEVO_ERR_FILE_EOF);
    EXPECT_EQ(read, 0u);
    // The position counts frames, not bytes, as the offset of 1000 * frameBytes in the comparison
    // shows. Ten frames from there end well before frame 1999, so this read returns ZEVO_OK and
    // not the end.
    ASSERT_EQ(sound->seekData(1000), ZEVO_OK);
    std::vector<unsigned char> tail(frameBytes * 10);
    ASSERT_EQ(sound->readData(tail.data(), (unsigned int)tail.size(), &read), ZEVO_OK);
    ASSERT_EQ(read, tail.size());
    EXPECT_EQ(0, memcmp(tail.data(), data.data() + 1000 * frameBytes, tail.size()));
    EXPECT_EQ(sound->readData(nullptr, 4, &read), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(sound->release(), ZEVO_OK);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, SoundReadData,
                         ::testing::Values(ReadCase { "pcm16_stereo_sample", 1, 2, 16, ZEVO_OPENONLY, 37 },
                                           ReadCase { "pcm24_mono_sample", 1, 1, 24, ZEVO_OPENONLY, 1001 },
                                           ReadCase { "float_stereo_stream", 3, 2, 32,
                                                      ZEVO_CREATESTREAM | ZEVO_OPENONLY, 333 }),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST_F(SoundObject, SubSoundsOfATestCodec)
{
    std::string path = subsFile("three.subs");

    // Loaded: a container of three samples holding each sub-sound's frames.
    Sound* container = open(path, ZEVO_CREATESAMPLE);
    ASSERT_NE(container, nullptr);
    int count = 0;
    ASSERT_EQ(container->getNumSubSounds(&count), ZEVO_OK);
    ASSERT_EQ(count, kSubSounds);
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    EXPECT_EQ(container->lock(0, 4, &p1, &p2, &l1, &l2), ZEVO_ERR_SUBSOUNDS) << "a container holds no data";
    for (int i = 0; i < kSubSounds; i++) {
        Sound* sub = nullptr;
        ASSERT_EQ(container->getSubSound(i, &sub), ZEVO_OK);
        ASSERT_NE(sub, nullptr);
        unsigned int length = 0;
        ASSERT_EQ(sub->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        EXPECT_EQ(length, subLength(i));
        float frequency = 0;
        sub->getDefaults(&frequency, nullptr);
        EXPECT_EQ(frequency, 8000.0f * (float)(i + 1));
        // Sub-sounds are mono 16-bit, so the length in frames times 2 locks the whole sample. The
        // next check needs it all in the first part, because the loop reads only through p1.
        ASSERT_EQ(sub->lock(0, length * 2, &p1, &p2, &l1, &l2), ZEVO_OK);
        ASSERT_EQ(l1, length * 2);
        const short* samples = (const short*)p1;
        for (unsigned int f = 0; f < length; f++)
            ASSERT_EQ(samples[f], (short)(i * 1000 + (int)f)) << "sub-sound " << i << " frame " << f;
        sub->unlock(p1, p2, l1, l2);
    }
    Sound* none = nullptr;
    EXPECT_EQ(container->getSubSound(kSubSounds, &none), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(container->getSubSound(-1, &none), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(container->release(), ZEVO_OK);

    // Opened only: the sub-sounds share the codec, and reading one after another reads each from where it was.
    Sound* shared = open(path, ZEVO_CREATESAMPLE | ZEVO_OPENONLY);
    ASSERT_NE(shared, nullptr);
    Sound* subs[kSubSounds] = {};
    for (int i = 0; i < kSubSounds; i++)
        ASSERT_EQ(shared->getSubSound(i, &subs[i]), ZEVO_OK);
    short a[10], b[10];
    unsigned int read = 0;
    // Sub-sound 2 reads frames 0 to 9, then sub-sound 1 moves the one codec to its frame 50. The
    // third read has no seek before it, so the values 2010 to 2019 appear only if sub-sound 2
    // keeps its own position and puts the codec back there.
    ASSERT_EQ(subs[2]->seekData(0), ZEVO_OK);
    ASSERT_EQ(subs[2]->readData(a, sizeof(a), &read), ZEVO_OK);
    ASSERT_EQ(subs[1]->seekData(50), ZEVO_OK);
    ASSERT_EQ(subs[1]->readData(b, sizeof(b), &read), ZEVO_OK);
    ASSERT_EQ(subs[2]->readData(a, sizeof(a), &read), ZEVO_OK);
    for (int f = 0; f < 10; f++) {
        EXPECT_EQ(b[f], (short)(1000 + 50 + f));
        EXPECT_EQ(a[f], (short)(2000 + 10 + f)) << "the second read of sub-sound 2 goes on where the first ended";
    }
    EXPECT_EQ(shared->release(), ZEVO_OK);

    // Opened in the background: the sample object handed out at once becomes the container.
    static std::mutex mutex;
    // Static because the callback is a lambda without captures, as a plain function pointer
    // requires, and can reach only static variables.
    static std::condition_variable opened;
    static int finished = 0;
    // A static keeps its value if the test runs again in the same process, so it is reset here.
    finished = 0;
    ZEVO_CREATESOUNDEXINFO exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.nonblockcallback = [](ZEVO_SOUND*, ZEVO_RESULT) -> ZEVO_RESULT {
        std::lock_guard<std::mutex> lock(mutex);
        finished++;
        opened.notify_all();
        return ZEVO_OK;
    };
    Sound* background = nullptr;
    ASSERT_EQ(mSystem->createSound(path.c_str(), ZEVO_CREATESAMPLE | ZEVO_NONBLOCKING, &exinfo, &background),
              ZEVO_OK);
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate also covers a callback that ran before this thread began to wait.
        opened.wait(lock, [] { return finished > 0; });
    }
    ASSERT_EQ(background->getNumSubSounds(&count), ZEVO_OK);
    EXPECT_EQ(count, kSubSounds);
    EXPECT_EQ(background->lock(0, 4, &p1, &p2, &l1, &l2), ZEVO_ERR_SUBSOUNDS);
    Sound* last = nullptr;
    ASSERT_EQ(background->getSubSound(kSubSounds - 1, &last), ZEVO_OK);
    unsigned int length = 0;
    ASSERT_EQ(last->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(length, subLength(kSubSounds - 1));
    EXPECT_EQ(background->release(), ZEVO_OK);
}

// The frames a stream's decode buffer holds from its start, as the test codec's values.
std::vector<short> bufferFrames(Sound* stream, unsigned int frames)
{
    // Looks straight into the decode buffer, so a test sees what was decoded without playing it.
    // Without a buffer the result is empty and the comparison fails cleanly. `frames` must not
    // exceed what the buffer holds, and callers pass the length of the current sub-sound.
    const SoundI* buffer = (SoundI::resolve(stream))->mDecodeBuffer;
    if (!buffer || !buffer->mData)
        return {};
    const short* data = (const short*)buffer->mData;
    return std::vector<short>(data, data + frames);
}

// Computes the expected values with the same formula as subRead, so the two must be changed
// together.
std::vector<short> subFrames(int sub, unsigned int frames)
{
    std::vector<short> out(frames);
    for (unsigned int f = 0; f < frames; f++)
        out[f] = (short)(sub * 1000 + (int)f);
    return out;
}

TEST_F(SoundObject, StreamSwitchesToTheSubSoundAskedFor)
{
    std::string path = subsFile("three.subs");
    Sound* stream = open(path, ZEVO_CREATESTREAM);
    ASSERT_NE(stream, nullptr);
    // A newly opened stream has already decoded sub-sound 0, before anything asked for it.
    EXPECT_EQ(bufferFrames(stream, subLength(0)), subFrames(0, subLength(0)));
    // The order covers a jump forward, a jump back, a step to a neighbour and a second request for
    // the current sub-sound.
    for (int i : { 2, 0, 1, 1 }) {
        SCOPED_TRACE(i);
        Sound* sub = nullptr;
        ASSERT_EQ(stream->getSubSound(i, &sub), ZEVO_OK);
        ASSERT_NE(sub, nullptr);
        unsigned int length = 0;
        ASSERT_EQ(sub->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        EXPECT_EQ(length, subLength(i));
        float frequency = 0;
        ASSERT_EQ(sub->getDefaults(&frequency, nullptr), ZEVO_OK);
        EXPECT_EQ(frequency, 8000.0f * (float)(i + 1));
        EXPECT_EQ(bufferFrames(sub, subLength(i)), subFrames(i, subLength(i)));
    }
    Sound* none = nullptr;
    EXPECT_EQ(stream->getSubSound(kSubSounds, &none), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(stream->getSubSound(-1, &none), ZEVO_ERR_INVALID_PARAM);

    // A playing stream stops when it switches: its voice played the other sub-sound.
    Sound* sub = nullptr;
    Channel* channel = nullptr;
    ASSERT_EQ(mSystem->playSound(stream, nullptr, true, &channel), ZEVO_OK);
    bool playing = false;
    ASSERT_EQ(channel->isPlaying(&playing), ZEVO_OK);
    ASSERT_TRUE(playing);
    // The loop above ended on sub-sound 1, so asking for 2 makes a real switch while the channel
    // exists.
    ASSERT_EQ(stream->getSubSound(2, &sub), ZEVO_OK);
    EXPECT_NE(channel->isPlaying(&playing), ZEVO_OK) << "the channel was stopped and handed back";
    EXPECT_EQ(bufferFrames(sub, subLength(2)), subFrames(2, subLength(2)));
    EXPECT_EQ(stream->release(), ZEVO_OK);
}

TEST_F(SoundObject, NonBlockingStreamSwitchesOnItsOpenThread)
{
    std::string path = subsFile("three.subs");
    static std::mutex mutex;
    static std::condition_variable changed;
    static std::vector<ZEVO_RESULT> results;
    // The list is static and outlives the test body, so results of an earlier run in the same
    // process must go first.
    results.clear();
    ZEVO_CREATESOUNDEXINFO exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.asyncthreadindex = 2;
    exinfo.nonblockcallback = [](ZEVO_SOUND*, ZEVO_RESULT result) -> ZEVO_RESULT {
        std::lock_guard<std::mutex> lock(mutex);
        results.push_back(result);
        changed.notify_all();
        return ZEVO_OK;
    };
    // Waits for at least `count` results and returns a copy made under the lock, so the caller can
    // read it while the callback thread goes on. The copy may hold more than `count` entries,
    // which the last check of this test relies on.
    auto waitFor = [](size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return results.size() >= count; });
        return results;
    };
    Sound* stream = nullptr;
    ASSERT_EQ(mSystem->createSound(path.c_str(), ZEVO_CREATESTREAM | ZEVO_NONBLOCKING, &exinfo, &stream), ZEVO_OK);
    ASSERT_EQ(waitFor(1)[0], ZEVO_OK);

    // The sub-sound the buffer already holds needs no background work.
    Sound* sub = nullptr;
    int state = -1;
    ASSERT_EQ(stream->getSubSound(0, &sub), ZEVO_OK);
    ASSERT_EQ(stream->getOpenState(&state), ZEVO_OK);
    EXPECT_EQ(state, ZEVO_OPENSTATE_READY);

    // Another one is switched to on the open thread; the stream is not ready until it is done.
    gSeekGate.set(false);
    Sound* first = sub;
    ASSERT_EQ(stream->getSubSound(2, &sub), ZEVO_OK);
    EXPECT_NE(sub, stream);
    EXPECT_EQ(sub, first) << "one shared sub-sound stream serves every index";
    ASSERT_EQ(sub->getOpenState(&state), ZEVO_OK);
    EXPECT_EQ(state, ZEVO_OPENSTATE_SUBSOUNDSEEK);
    ASSERT_EQ(stream->getOpenState(&state), ZEVO_OK);
    EXPECT_EQ(state, ZEVO_OPENSTATE_SUBSOUNDSEEK);
    unsigned int length = 0;
    // Calls during the switch must be refused at once instead of waiting: the gate opens only
    // further down on this same thread, so a waiting call would hang the test.
    EXPECT_EQ(stream->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_ERR_NOT_READY);
    EXPECT_EQ(stream->getSubSound(2, &sub), ZEVO_ERR_NOT_READY);
    // Has to come before the wait for the second result, which cannot arrive while the seek is
    // held.
    gSeekGate.set(true);
    std::vector<ZEVO_RESULT> done = waitFor(2);
    EXPECT_EQ(done[1], ZEVO_OK);
    // No further wait here: once the callback has run, the stream must already read as ready.
    ASSERT_EQ(stream->getOpenState(&state), ZEVO_OK);
    EXPECT_EQ(state, ZEVO_OPENSTATE_READY);
    ASSERT_EQ(stream->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(length, subLength(2));
    ASSERT_EQ(sub->getOpenState(&state), ZEVO_OK);
    EXPECT_EQ(state, ZEVO_OPENSTATE_READY);
    ASSERT_EQ(sub->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(length, subLength(2));
    EXPECT_EQ(bufferFrames(stream, subLength(2)), subFrames(2, subLength(2)));

    // Asked again, the primed sub-sound is handed out without queueing another switch.
    ASSERT_EQ(stream->getSubSound(2, &sub), ZEVO_OK);
    ASSERT_EQ(stream->getOpenState(&state), ZEVO_OK);
    EXPECT_EQ(state, ZEVO_OPENSTATE_READY);
    EXPECT_EQ(stream->release(), ZEVO_OK);
    // Two results are already there, so this returns without waiting. The exact size is the check:
    // one from the open, one from the switch, and none from the repeated request.
    EXPECT_EQ(waitFor(2).size(), 2u) << "no further operation ran";
}

TEST_F(SoundObject, StreamSubSoundsAreOneSharedStreamThatGoesWithItsParent)
{
    std::string path = subsFile("shared.subs");
    // A first stream makes what the engine keeps for every later one.
    Sound* warm = open(path, ZEVO_CREATESTREAM);
    ASSERT_NE(warm, nullptr);
    ASSERT_EQ(warm->release(), ZEVO_OK);
    // Taken after the codec was registered and one stream has come and gone, so the memory the
    // engine keeps from those steps is already counted and the final comparison sees only what
    // this stream leaves behind.
    const unsigned int before = gGlobals->mMemPool->getCurrentAlloced();
    Sound* stream = open(path, ZEVO_CREATESTREAM);
    ASSERT_NE(stream, nullptr);
    Sound* a = nullptr;
    Sound* b = nullptr;
    ASSERT_EQ(stream->getSubSound(0, &a), ZEVO_OK);
    ASSERT_EQ(stream->getSubSound(2, &b), ZEVO_OK);
    EXPECT_NE(a, stream);
    // Both requests return the same object, so after the second one `a` too stands for sub-sound
    // 2.
    EXPECT_EQ(a, b);
    int count = -1;
    ASSERT_EQ(b->getNumSubSounds(&count), ZEVO_OK);
    EXPECT_EQ(count, 0);

    // It cannot be released on its own, and stays whole when that is tried.
    EXPECT_EQ(b->release(), ZEVO_ERR_SUBSOUND_SHARED);
    unsigned int length = 0;
    ASSERT_EQ(b->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(length, subLength(2));
    EXPECT_EQ(bufferFrames(stream, subLength(2)), subFrames(2, subLength(2)));

    // Switching it through the parent moves it to the other sub-sound.
    ASSERT_EQ(stream->getSubSound(1, &b), ZEVO_OK);
    ASSERT_EQ(b->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(length, subLength(1));
    float frequency = 0;
    ASSERT_EQ(b->getDefaults(&frequency, nullptr), ZEVO_OK);
    // The rate of sub-sound 1, 8000 * 2. It shows that the shared object takes over the frequency
    // as well as the length and the data.
    EXPECT_EQ(frequency, 16000.0f);
    EXPECT_EQ(bufferFrames(stream, subLength(1)), subFrames(1, subLength(1)));

    // Releasing the parent frees it with everything else.
    EXPECT_EQ(stream->release(), ZEVO_OK);
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), before);
}

TEST_F(SoundObject, StreamWithOneSubSoundKeepsADedicatedOneThatCanBeReleased)
{
    // This tail makes subOpen report one sub-sound. With a single one the stream need not share
    // the object between indexes, and releasing it alone is allowed, unlike in the test above.
    std::string path = subsFile("one.subs", Bytes { 'O', 'N', 'E', '1' });
    // A first stream makes what the engine keeps for every later one.
    Sound* warm = open(path, ZEVO_CREATESTREAM);
    ASSERT_NE(warm, nullptr);
    ASSERT_EQ(warm->release(), ZEVO_OK);
    const unsigned int before = gGlobals->mMemPool->getCurrentAlloced();
    Sound* stream = open(path, ZEVO_CREATESTREAM);
    ASSERT_NE(stream, nullptr);
    int count = 0;
    ASSERT_EQ(stream->getNumSubSounds(&count), ZEVO_OK);
    ASSERT_EQ(count, 1);
    Sound* sub = nullptr;
    ASSERT_EQ(stream->getSubSound(0, &sub), ZEVO_OK);
    ASSERT_NE(sub, nullptr);
    EXPECT_NE(sub, stream);
    unsigned int length = 0;
    ASSERT_EQ(sub->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(length, subLength(0));

    // Released on its own it leaves the parent's table, and the parent what it shared.
    EXPECT_EQ(sub->release(), ZEVO_OK);
    Sound* gone = nullptr;
    // The stream refuses the index after the release. A sample container differs: it returns
    // ZEVO_OK and a null sound for an emptied entry.
    EXPECT_EQ(stream->getSubSound(0, &gone), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(stream->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(stream->release(), ZEVO_OK);
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), before);
}

// The stream thread may be inside a pass that took the played sub-sound's stream before a stop took the stream
// off its list (a stop does not wait for a refill): the container's release, which owns the shared channel and the
// file, waits until that pass let go of it, although only the sub-sound was played.
TEST_F(SoundObject, ContainerStreamReleaseWaitsForAPassStillHoldingItsPlayedSubSound)
{
    std::string path = subsFile("held.subs");
    Sound* stream = open(path, ZEVO_CREATESTREAM);
    ASSERT_NE(stream, nullptr);
    Sound* sub = nullptr;
    ASSERT_EQ(stream->getSubSound(0, &sub), ZEVO_OK);
    ASSERT_NE(sub, nullptr);
    SystemI* system = (SystemI*)mSystem;
    // The test depends on a separate thread that refills streams. Without it no pass could be
    // caught at the lock.
    ASSERT_TRUE(system->mStreamThreadActive);
    Channel* channel = nullptr;
    ASSERT_EQ(mSystem->playSound(sub, nullptr, false, &channel), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    // Holding the read lock stops the thread's next pass at this stream, with the stream in hand. The locks are
    // taken in the engine's order, the API lock first (as an update serving the streams and a stop take them),
    // and the API lock is given back before the release, which takes it on its own thread.
    ASSERT_EQ(system->enterMainUpdateLock(), ZEVO_OK);
    ASSERT_EQ(system->enterCrit(ZEVO_CRIT_STREAM_READ), ZEVO_OK);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The stream thread writes this field, so it is read atomically. A value other than null shows
    // that a pass has taken a stream and is on its way to the lock held here. The time limit turns
    // a pass that never comes into a failure instead of a hang.
    while (__atomic_load_n(&system->mStreamListNext, __ATOMIC_ACQUIRE) == nullptr
           && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    ASSERT_NE(__atomic_load_n(&system->mStreamListNext, __ATOMIC_ACQUIRE), nullptr) << "no pass reached the stream";
    // Stops the voice while the pass still has the stream in hand, which is the state the release
    // has to cope with.
    ASSERT_EQ(channel->stop(), ZEVO_OK);
    ASSERT_EQ(system->leaveMainUpdateLock(), ZEVO_OK);
    // Runs on another thread because the release is expected to block until the read lock is free,
    // and this thread holds that lock. Called here it would never return.
    std::future<ZEVO_RESULT> released = std::async(std::launch::async, [stream] { return stream->release(); });
    // A timeout is the wanted outcome: the release must still be waiting after 200 ms.
    EXPECT_EQ(released.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "the container freed the stream the pass still holds";
    // Lets the held pass finish, after which the waiting release can complete and get() returns
    // its result.
    system->leaveCrit(ZEVO_CRIT_STREAM_READ);
    EXPECT_EQ(released.get(), ZEVO_OK);
}

TEST_F(SoundObject, SampleSubSoundReleasedAloneLeavesItsContainer)
{
    std::string path = subsFile("container.subs");
    // Taken after subsFile, so whatever the codec's registration allocates is already in the
    // number.
    const unsigned int before = gGlobals->mMemPool->getCurrentAlloced();
    Sound* container = open(path, ZEVO_CREATESAMPLE);
    ASSERT_NE(container, nullptr);
    Sound* sub = nullptr;
    ASSERT_EQ(container->getSubSound(1, &sub), ZEVO_OK);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->release(), ZEVO_OK);
    // The entry is empty now: the container neither hands out nor frees the released sound again.
    Sound* gone = nullptr;
    // The index stays valid and the other entries do not move up: sub-sound 2 is still found at
    // index 2 below.
    EXPECT_EQ(container->getSubSound(1, &gone), ZEVO_OK);
    EXPECT_EQ(gone, nullptr);
    ASSERT_EQ(container->getSubSound(2, &sub), ZEVO_OK);
    unsigned int length = 0;
    ASSERT_EQ(sub->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(length, subLength(2));
    EXPECT_EQ(container->release(), ZEVO_OK);
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), before);
}

TEST(SoundObjectPlayback, SharedSubSoundStreamPlaysTheSubSoundItWasSwitchedTo)
{
    // The engine mixes at the rate of sub-sound 1 (16 kHz), so the voice copies its frames one for one.
    TempFolder folder;
    const std::string mix = folder.file("mix.wav");
    const std::string path = folder.file("play.subs");
    ASSERT_TRUE(writeFile(path, Bytes { 'S', 'U', 'B', 'S', 0, 0, 0, 0 }));
    System* system = nullptr;
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    // The rate, the output and the driver are chosen before init. This is why the test makes its
    // own engine instead of using the fixture, whose engine is already started.
    ASSERT_EQ(system->setSoftwareFormat(16000, ZEVO_SPEAKERMODE_MONO, 0), ZEVO_OK);
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
    ASSERT_EQ(system->setDriver(4), ZEVO_OK); // a float mix
    ASSERT_EQ(system->init(8, ZEVO_INIT_STREAM_FROM_UPDATE, (void*)mix.c_str()), ZEVO_OK);
    ZEVO_CODEC_DESCRIPTION description = subDescription();
    ASSERT_EQ(((SystemI*)system)->mPluginFactory->registerCodecEx(&description, nullptr, 100), ZEVO_OK);
    Sound* stream = nullptr;
    // Looping is switched off so that the voice ends by itself after the last frame.
    ASSERT_EQ(system->createSound(path.c_str(), ZEVO_CREATESTREAM | ZEVO_LOOP_DISABLED, nullptr, &stream), ZEVO_OK);
    Sound* sub = nullptr;
    ASSERT_EQ(stream->getSubSound(1, &sub), ZEVO_OK);
    ASSERT_NE(sub, stream);
    Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(sub, nullptr, false, &channel), ZEVO_OK);
    bool playing = true;
    // At most 20 updates, so a voice that never ends fails the test instead of hanging it. An
    // error from isPlaying also counts as ended, because a finished channel may already have been
    // handed back.
    for (int i = 0; i < 20 && playing; i++) {
        ASSERT_EQ(system->update(), ZEVO_OK);
        if (channel->isPlaying(&playing) != ZEVO_OK)
            playing = false;
    }
    EXPECT_FALSE(playing) << "the sub-sound ends after its own length";
    EXPECT_EQ(stream->release(), ZEVO_OK);
    // The engine must be released before the file is read, so that the output has finished writing
    // it.
    ASSERT_EQ(system->release(), ZEVO_OK);

    // The mix holds sub-sound 1's frames (1000 + frame, after the voice's start ramp at one gain) for exactly
    // its length, then silence.
    const std::vector<float> out = readFloatData(mix);
    // Takes the first output that is not zero as frame 0 of the voice and counts everything below
    // from there.
    size_t start = 0;
    while (start < out.size() && out[start] == 0.0f)
        start++;
    ASSERT_LT(start + subLength(1), out.size());
    // Frame 100 of 200, well after the ramp at the start, so one constant gain fits the frames
    // from here on.
    const unsigned int half = subLength(1) / 2;
    // The frame holds 1100, so dividing the output by 1100 gives the gain without assuming how the
    // mixer scales samples.
    const float gain = out[start + half] / (float)(1000 + half);
    ASSERT_GT(gain, 0.0f);
    // Neighbouring frames differ by one gain step, and the tolerance is a tenth of that, so a
    // frame skipped or repeated in this half is noticed.
    for (unsigned int f = half; f < subLength(1); f++)
        ASSERT_NEAR(out[start + f], gain * (float)(1000 + f), 1e-4f * gain * 1000.0f) << "frame " << f;
    // Sub-sound 2 would go on for 300 frames, so any output after frame 199 shows that a wrong
    // length was used.
    for (size_t i = start + subLength(1); i < out.size(); i++)
        ASSERT_EQ(out[i], 0.0f) << "frame " << i - start;
}

TEST_F(SoundObject, TitleTagNamesTheSound)
{
    std::string titled = subsFile("titled.subs", Bytes { 'T', 'I', 'T', 'L' });
    std::string plain = subsFile("plain.subs");
    struct Case
    {
        const std::string* path;
        unsigned int mode;
        const char* name;
    };
    // The title tag wins over the file name, ZEVO_NONAME leaves the name empty even with a tag,
    // and without a title the name is the file name without its folder.
    const Case cases[] = {
        { &titled, ZEVO_CREATESAMPLE, "Rain" },
        { &titled, ZEVO_CREATESAMPLE | ZEVO_NONAME, "" },
        { &plain, ZEVO_CREATESAMPLE, "plain.subs" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sound* sound = open(*c.path, c.mode);
        ASSERT_NE(sound, nullptr);
        char name[64];
        ASSERT_EQ(sound->getName(name, sizeof(name)), ZEVO_OK);
        EXPECT_STREQ(name, c.name);
        int tags = 0, updated = 0;
        ASSERT_EQ(sound->getTagCount(&tags, &updated), ZEVO_OK);
        // Comparing the two counts also fits the file without a title, where there may be no tags
        // at all. It comes after getName to show that reading the name does not mark the tag as
        // seen.
        EXPECT_EQ(updated, tags) << "the title still reads as new";
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }
}

} // namespace

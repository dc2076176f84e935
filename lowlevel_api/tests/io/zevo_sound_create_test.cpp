// Sound creation: sources (disk, memory, user callbacks), the codec scan, samples, containers and streams.
#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_codec.h"
#include "zevo_codec_scan.h"
#include "zevo_codec_wav.h"
#include "zevo_file.h"
#include "zevo_memory.h"
#include "zevo_pluginfactory.h"
#include "zevo_sample_software.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"
#include "zevo_test_support.h"
#include "temp_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Zevo;

namespace {

// ---------------------------------------------------------------------------------------------------------
// Fixtures made by the tests: a PCM16 WAV file and the "ZTST" test format.

std::vector<int16_t> makeFrames(unsigned int frames, int channels, int seed)
{
    // The count is widened to size_t before multiplying, so frames times channels is not computed
    // in int.
    std::vector<int16_t> pcm((size_t)frames * (size_t)channels);
    // Sample i of seed s is (i * 37 + s * 1001) % 30000 - 15000, which stays between -15000 and
    // 14999: with seed 1 the first two samples are -13999 and -13962. The pattern repeats only
    // after 30000 samples, so data loaded from a wrong offset or from another sub-sound's seed
    // does not compare equal by luck.
    for (size_t i = 0; i < pcm.size(); i++)
        pcm[i] = (int16_t)((int)(i * 37 + (size_t)seed * 1001) % 30000 - 15000);
    return pcm;
}

// Appends the value lowest byte first, the order RIFF files use: 0x01020304 goes out as 04 03 02
// 01.
void put32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back((unsigned char)(v >> (8 * i)));
}
// Low byte first, like put32.
void put16(std::vector<unsigned char>& out, uint16_t v)
{
    out.push_back((unsigned char)v);
    out.push_back((unsigned char)(v >> 8));
}

// Builds the smallest PCM16 WAV: 12 bytes of RIFF header, a 24-byte "fmt " chunk and the 8-byte
// "data" header. The audio therefore starts at byte 44, an offset that other tests here use as a
// plain number.
std::vector<unsigned char> makeWav(const std::vector<int16_t>& pcm, int channels, int rate)
{
    std::vector<unsigned char> out;
    // Two bytes per PCM16 sample; `pcm` already counts the samples of all channels, so the channel
    // count does not enter here.
    uint32_t dataBytes = (uint32_t)(pcm.size() * 2);
    out.insert(out.end(), { 'R', 'I', 'F', 'F' });
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data header make 36, plus the audio.
    put32(out, 36 + dataBytes);
    out.insert(out.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    put32(out, 16);
    // Format tag 1 is plain PCM, and 16 is the matching length of the format chunk written just
    // before it.
    put16(out, 1);
    put16(out, (uint16_t)channels);
    put32(out, (uint32_t)rate);
    // Bytes per second, then bytes per frame: 44100 Hz in stereo gives 176400 and 4.
    put32(out, (uint32_t)(rate * channels * 2));
    put16(out, (uint16_t)(channels * 2));
    put16(out, 16);
    out.insert(out.end(), { 'd', 'a', 't', 'a' });
    put32(out, dataBytes);
    // The samples are copied in the host's byte order, which agrees with the file's on a
    // little-endian machine.
    const unsigned char* p = (const unsigned char*)pcm.data();
    out.insert(out.end(), p, p + dataBytes);
    return out;
}

// "ZTST": u32 sub-sound count (0 = a single sound), channels, rate, block size, frames per sub-sound;
// then the PCM16 frames of each sub-sound in turn.
std::vector<unsigned char> makeTestFormat(unsigned int subSounds, int channels, int rate, unsigned int blockSize,
                                          unsigned int frames)
{
    // Four letters and five 32-bit fields make the 24 bytes of kTestHeader. testOpen reads the
    // fields back in this order, so a change here must be made there too.
    std::vector<unsigned char> out = { 'Z', 'T', 'S', 'T' };
    put32(out, subSounds);
    put32(out, (uint32_t)channels);
    put32(out, (uint32_t)rate);
    put32(out, blockSize);
    put32(out, frames);
    // A count of 0 still writes one block of frames, because it stands for a single sound and not
    // for an empty container.
    for (unsigned int s = 0; s < (subSounds ? subSounds : 1); s++) {
        // The sub-sound's index is the seed, so a test can tell from the samples alone which
        // sub-sound was loaded.
        std::vector<int16_t> pcm = makeFrames(frames, channels, (int)s);
        const unsigned char* p = (const unsigned char*)pcm.data();
        out.insert(out.end(), p, p + pcm.size() * 2);
    }
    return out;
}

// Per-sound state of the test codec, allocated zeroed by testOpen and freed by testClose.
struct TestCodecData
{
    // Room for 16 sub-sounds, the limit testOpen enforces. The codec state's waveformat points
    // into this array, so the array must live as long as the opened codec.
    ZEVO_CODEC_WAVEFORMAT formats[16];
    // Frames of one sub-sound; the sub-sounds of a container have the same length, which lets
    // testSetPosition compute their offsets.
    unsigned int frames;
    int channels;
    int subSounds;
    // Frame reached inside the current sub-sound, moved on by testRead and set by testSetPosition.
    unsigned int position;
    int current;
};

// Bytes before the first frame: the 4 letters and five 32-bit fields. It is the base of the seek
// offsets in testSetPosition.
const unsigned int kTestHeader = 24;

TestCodecData* dataOf(ZEVO_CODEC_STATE* state) { return (TestCodecData*)state->plugindata; }

// Accepts a file that begins with "ZTST" and publishes one wave format per sub-sound. The cast to
// Codec gives access to the file functions, and describe() names sizeof(Codec) as the state's size
// to go with it.
ZEVO_RESULT testOpen(ZEVO_CODEC_STATE* state, unsigned int, void*)
{
    Codec* codec = static_cast<Codec*>(state);
    unsigned char header[kTestHeader];
    unsigned int got = 0;
    ZEVO_RESULT r = codec->fileRead(header, 1, kTestHeader, &got);
    // A file shorter than the header ends in EOF here. That is let through so that the next check
    // can refuse it as another format, while a real read failure goes back to the caller
    // unchanged.
    if (r != ZEVO_OK && r != ZEVO_ERR_FILE_EOF)
        return r;
    // The byte count is tested first, since `header` is uninitialised past what was read.
    if (got < kTestHeader || memcmp(header, "ZTST", 4) != 0)
        return ZEVO_ERR_FORMAT;
    uint32_t v[5];
    memcpy(v, header + 4, sizeof(v));
    // The count indexes `formats`, so a larger one has to be refused before the loop below fills
    // the array.
    if (v[0] > 16)
        return ZEVO_ERR_FORMAT;
    // Zeroed memory starts the read position at frame 0 and leaves unset format fields at 0.
    TestCodecData* d = (TestCodecData*)ZEVO_Memory_Calloc(sizeof(TestCodecData));
    if (!d)
        return ZEVO_ERR_MEMORY;
    d->subSounds = (int)v[0];
    d->channels = (int)v[1];
    d->frames = v[4];
    // A single sound has subSounds 0 but still needs its one format entry, hence the 1.
    for (int i = 0; i < (d->subSounds ? d->subSounds : 1); i++) {
        ZEVO_CODEC_WAVEFORMAT& wf = d->formats[i];
        // Only the sub-sound at index 1 gets a name; the others hold null.
        wf.name = i == 1 ? "second" : nullptr;
        wf.format = ZEVO_SOUND_FORMAT_PCM16;
        wf.channels = (int)v[1];
        wf.frequency = (int)v[2];
        wf.blocksize = v[3];
        wf.lengthpcm = v[4];
        // Frames times channels times 2 bytes: 500 mono frames give 1000.
        wf.lengthbytes = v[4] * v[1] * 2;
    }
    // From here the block belongs to the codec state, and testClose frees it. The refusals above
    // happen before anything is allocated, so they have nothing to clean up.
    state->plugindata = d;
    state->waveformat = d->formats;
    // Stays 0 for a single sound, the case where `formats` holds one entry all the same.
    state->numsubsounds = d->subSounds;
    state->waveformatversion = ZEVO_CODEC_WAVEFORMAT_VERSION;
    codec->mDataOffset = kTestHeader;
    return ZEVO_OK;
}

// Serves the raw codec as well, since both keep one block from ZEVO_Memory_Calloc in plugindata.
// The test for null covers a state whose open stored nothing.
ZEVO_RESULT testClose(ZEVO_CODEC_STATE* state)
{
    if (state->plugindata)
        ZEVO_Memory_Free(state->plugindata);
    state->plugindata = nullptr;
    return ZEVO_OK;
}

// Reads whole frames from the current sub-sound and stops at its end, because the next sub-sound's
// frames follow directly in the file. With 100 frames, position 90 and 32 asked for, it delivers
// 10 frames and ZEVO_ERR_FILE_EOF.
ZEVO_RESULT testRead(ZEVO_CODEC_STATE* state, void* buffer, unsigned int samples, unsigned int* samplesRead)
{
    TestCodecData* d = dataOf(state);
    // A position at or past the end counts as nothing left; the plain unsigned subtraction would
    // wrap to a huge number.
    unsigned int left = d->frames > d->position ? d->frames - d->position : 0;
    unsigned int n = samples < left ? samples : left;
    unsigned int got = 0;
    ZEVO_RESULT r = ZEVO_OK;
    // The file is read in elements of 2 bytes, so `got` counts single samples and has to be
    // divided by the channels to give frames.
    if (n)
        r = static_cast<Codec*>(state)->fileRead(buffer, 2, n * (unsigned)d->channels, &got);
    unsigned int frames = got / (unsigned)d->channels;
    d->position += frames;
    *samplesRead = frames;
    // The frames that did arrive are already reported and counted when a failure is passed on.
    if (r != ZEVO_OK)
        return r;
    // Fewer frames than asked for, with no read error, means the sub-sound has ended.
    return frames < samples ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
}

// Seeks by arithmetic alone, as the sub-sounds are equally long: sub-sound 5 of 500 mono frames at
// position 0 lies at 24 + 2500 * 2 = 5024.
ZEVO_RESULT testSetPosition(ZEVO_CODEC_STATE* state, int subsound, unsigned int position, unsigned int)
{
    TestCodecData* d = dataOf(state);
    d->current = subsound;
    // Has to move together with the file, because testRead works out the frames left from it.
    d->position = position;
    unsigned int offset = kTestHeader + ((unsigned)subsound * d->frames + position) * (unsigned)d->channels * 2;
    return static_cast<Codec*>(state)->fileSeek(offset);
}

// Codecs that refuse every file in a chosen way.
ZEVO_RESULT refuseEof(ZEVO_CODEC_STATE*, unsigned int, void*) { return ZEVO_ERR_FILE_EOF; }
// Unlike a format mismatch or an end of file, this result must stop the scan and reach the caller
// of createSound.
ZEVO_RESULT refuseMemory(ZEVO_CODEC_STATE*, unsigned int, void*) { return ZEVO_ERR_MEMORY; }

// Opens counted by countingRefuse over the whole process. A test that checks it sets it to 0
// first, since earlier tests may have left a count.
int sRefuseOpens = 0;
ZEVO_RESULT countingRefuse(ZEVO_CODEC_STATE*, unsigned int, void*)
{
    sRefuseOpens++;
    return ZEVO_ERR_FORMAT;
}

// Headerless PCM as the caller describes it.
struct RawData
{
    // The codec state's waveformat points at this member, so it lives in the allocated block and
    // not on rawOpen's stack.
    ZEVO_CODEC_WAVEFORMAT wf;
    unsigned int position;
};

// Takes whatever bytes it is given as long as there is extended info, having no signature to
// check. The scan must therefore keep it for ZEVO_OPENRAW: the junk data in the CodecScan tests is
// expected to end in ZEVO_ERR_FORMAT although this codec is registered.
ZEVO_RESULT rawOpen(ZEVO_CODEC_STATE* state, unsigned int, void* exinfoPtr)
{
    ZEVO_CREATESOUNDEXINFO* exinfo = (ZEVO_CREATESOUNDEXINFO*)exinfoPtr;
    if (!exinfo)
        return ZEVO_ERR_FORMAT;
    RawData* d = (RawData*)ZEVO_Memory_Calloc(sizeof(RawData));
    d->wf.format = exinfo->format;
    d->wf.channels = exinfo->numchannels;
    d->wf.frequency = exinfo->defaultfrequency;
    // With no header, the whole file is audio.
    d->wf.lengthbytes = state->filesize;
    d->wf.lengthpcm = 1; // replaced by the engine from the file size
    state->plugindata = d;
    state->waveformat = &d->wf;
    state->waveformatversion = ZEVO_CODEC_WAVEFORMAT_VERSION;
    return ZEVO_OK;
}

// Works in bytes: stereo PCM16 has 4 bytes a frame, so 10 frames ask for 40 bytes and `got` is
// divided by 4 again. The format must have at least one channel, or the division would be by zero.
ZEVO_RESULT rawRead(ZEVO_CODEC_STATE* state, void* buffer, unsigned int samples, unsigned int* samplesRead)
{
    RawData* d = (RawData*)state->plugindata;
    unsigned int frameBytes = (unsigned)(d->wf.channels * soundBytesPerSample(d->wf.format));
    unsigned int got = 0;
    ZEVO_RESULT r = static_cast<Codec*>(state)->fileRead(buffer, 1, samples * frameBytes, &got);
    *samplesRead = got / frameBytes;
    // The result of the file goes back as it is, including an end of file that comes with a
    // partial count.
    return r;
}

// There is no header to skip, so frame 0 is byte 0 of the file.
ZEVO_RESULT rawSetPosition(ZEVO_CODEC_STATE* state, int, unsigned int position, unsigned int)
{
    RawData* d = (RawData*)state->plugindata;
    return static_cast<Codec*>(state)->fileSeek(position * (unsigned)(d->wf.channels * soundBytesPerSample(d->wf.format)));
}

// Describes a codec with the test format's close, read and seek functions. Codecs that refuse
// every file need only their own open; a codec with other data, such as the raw one, must replace
// read and setposition afterwards.
ZEVO_CODEC_DESCRIPTION describe(const char* name, int type, ZEVO_CODEC_OPEN_CALLBACK open)
{
    ZEVO_CODEC_DESCRIPTION d;
    // Callbacks and fields not set below stay null or 0.
    memset(&d, 0, sizeof(d));
    d.name = name;
    d.open = open;
    d.close = testClose;
    d.read = testRead;
    d.setposition = testSetPosition;
    d.timeunits = ZEVO_TIMEUNIT_PCM | ZEVO_TIMEUNIT_RAWBYTES;
    d.type = type;
    d.size = (int)sizeof(Codec);
    return d;
}

// Owns a started system for one test. Tests declare it before their SoundGuard, so C++ destroys
// the guard first and the sound is released while its system still exists.
struct Engine
{
    System* system = nullptr;
    Engine(unsigned int flags = ZEVO_INIT_STREAM_FROM_UPDATE)
    {
        // EXPECT and not ASSERT: the fatal gtest macros return from the function, which a
        // constructor does not allow.
        EXPECT_EQ(createSystem(&system), ZEVO_OK);
        EXPECT_EQ(system->init(4, flags, nullptr), ZEVO_OK);
    }
    ~Engine() { system->release(); }
    // Gives the internal class, whose createSound hands out a SoundI that the tests can look into.
    SystemI* operator->() const { return (SystemI*)system; }
    SystemI* get() const { return (SystemI*)system; }

    // Registers a codec under a priority; a lower number is tried earlier in the scan. Tests give
    // their refusing codecs 10 or 50 to place them ahead of the codecs of addTestCodecs, which
    // start at 100.
    unsigned int add(const ZEVO_CODEC_DESCRIPTION& d, unsigned int priority)
    {
        unsigned int handle = 0;
        EXPECT_EQ(get()->mPluginFactory->registerCodecEx(&d, &handle, priority), ZEVO_OK);
        return handle;
    }
    // The test format comes first, then the engine's WAV codec, then raw data.
    void addTestCodecs()
    {
        add(describe("Test Format Codec", 50, testOpen), 100);
        add(*CodecWav::getDescription(), 200);
        ZEVO_CODEC_DESCRIPTION raw = describe("Test Raw Codec", ZEVO_SOUND_TYPE_RAW, rawOpen);
        // The inherited callbacks would treat the raw codec's plugindata as TestCodecData, so both
        // are replaced; testClose fits either type and stays.
        raw.read = rawRead;
        raw.setposition = rawSetPosition;
        add(raw, 300);
    }
};

// A file on disk for the length of a scope. Tests declare it before the SoundGuard, so a stream
// that keeps its file open is released before the file is removed.
struct TempFile
{
    explicit TempFile(const std::vector<unsigned char>& data, const char* suffix)
    {
        // The process id keeps test processes running side by side apart, and the counter
        // separates files within one process. The suffix comes last because the engine guesses the
        // sound type from the extension.
        path = zevoTempPath("zevo_sound_test_") + std::to_string(getpid()) + "_" + std::to_string(sCounter++)
            + suffix;
        FILE* f = fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        fwrite(data.data(), 1, data.size(), f);
        // Closing flushes the buffered bytes, so the engine finds the complete file when it opens
        // the path.
        fclose(f);
    }
    ~TempFile() { unlink(path.c_str()); }
    std::string path;
    static int sCounter;
};
int TempFile::sCounter = 0;

// Releases the sound at the end of the scope, also when an ASSERT leaves the test early. After a
// failed creation the pointer is still null and nothing is done.
struct SoundGuard
{
    SoundI* sound = nullptr;
    ~SoundGuard()
    {
        if (sound)
            SoundI::publicHandle(sound)->release(); // the public release stops the sound's channels first
    }
};

// Zeroed extended info with its size filled in. The size is needed: ArgumentChecks shows that a
// cbsize of 0 is refused.
ZEVO_CREATESOUNDEXINFO exinfoOf()
{
    ZEVO_CREATESOUNDEXINFO x;
    memset(&x, 0, sizeof(x));
    x.cbsize = (int)sizeof(x);
    return x;
}

// User file callbacks over a byte vector (the handle is the vector).
struct UserBytes
{
    std::vector<unsigned char> data;
    // Next byte to read. It may lie past the end of the data after a seek; ubRead then delivers
    // nothing.
    size_t pos = 0;
    // Makes all reads fail, and they are then not counted in `reads`.
    bool failReads = false;
    size_t claimedSize = 0; // the size the open reports, when not 0: a file that ends before it
    int reads = 0;          // the reads asked for so far
    int failAt = 0;         // the read (from 1) that fails, once, when not 0
    std::vector<size_t>* positions = nullptr; // where each read starts, when kept
};
// The name is ignored, so any name opens the same bytes. The position is not rewound here, which
// is why tests use a fresh UserBytes for a new open.
ZEVO_RESULT ubOpen(const char*, unsigned int* size, void** handle, void* userdata)
{
    UserBytes* u = (UserBytes*)userdata;
    *size = (unsigned int)(u->claimedSize ? u->claimedSize : u->data.size());
    *handle = u;
    return ZEVO_OK;
}
// Nothing to free: the bytes belong to the test, which has to keep them until the sound is
// released.
ZEVO_RESULT ubClose(void*, void*) { return ZEVO_OK; }
ZEVO_RESULT ubRead(void* handle, void* buffer, unsigned int size, unsigned int* got, void*)
{
    UserBytes* u = (UserBytes*)handle;
    *got = 0;
    // Noted before the read can fail, so entry n - 1 of the list belongs to read number n whatever
    // its outcome.
    if (u->positions)
        u->positions->push_back(u->pos);
    // The count goes up before the comparison, so failAt 1 means the first read and failAt 0
    // matches none. Later reads have a higher count and succeed again, which makes the failure
    // happen once.
    if (u->failReads || ++u->reads == u->failAt)
        return ZEVO_ERR_FILE_BAD;
    // The inner minimum keeps the subtraction from wrapping when the position is past the end.
    // With 2844 bytes of data, a read of 2048 at position 2048 gives 796.
    size_t n = std::min((size_t)size, u->data.size() - std::min(u->pos, u->data.size()));
    memcpy(buffer, u->data.data() + u->pos, n);
    u->pos += n;
    *got = (unsigned int)n;
    // A short read still delivers its bytes and reports the end of the file along with them.
    return n < size ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
}
// Accepts any position, even one past the data; the next read then reports the end of the file.
ZEVO_RESULT ubSeek(void* handle, unsigned int pos, void*)
{
    ((UserBytes*)handle)->pos = pos;
    return ZEVO_OK;
}

// Extended info that opens through the user file callbacks over `user`, in blocks of `blockSize`.
ZEVO_CREATESOUNDEXINFO userBytesExinfo(UserBytes& user, int blockSize)
{
    ZEVO_CREATESOUNDEXINFO x = exinfoOf();
    x.useropen = (void*)ubOpen;
    x.userclose = (void*)ubClose;
    x.userread = (void*)ubRead;
    x.userseek = (void*)ubSeek;
    // Only the address is kept, so `user` has to outlive the sound opened through this info.
    x.fileuserdata = &user;
    x.fileblocksize = blockSize;
    return x;
}

// ---------------------------------------------------------------------------------------------------------

enum class Source { Disk, Memory, User };

// What createSound takes to load `wav` from `source`: the file at `path`, the bytes in memory, or the user file
// callbacks over `user` (named "any-name.wav"); `x` and `mode` get the source's fields and bits.
const char* sampleSource(Source source, const std::vector<unsigned char>& wav, const std::string& path,
                         UserBytes& user, ZEVO_CREATESOUNDEXINFO* x, unsigned int* mode)
{
    // The pointer returned refers to the caller's `wav` or `path` or to a literal; nothing is
    // copied, so both arguments must stay alive while it is used.
    switch (source) {
    case Source::Memory:
        // Raw memory has no end mark, so the length must be given along with it.
        x->length = (unsigned int)wav.size();
        *mode |= ZEVO_OPENMEMORY;
        return (const char*)wav.data();
    case Source::User:
        x->useropen = (void*)ubOpen;
        x->userclose = (void*)ubClose;
        x->userread = (void*)ubRead;
        x->userseek = (void*)ubSeek;
        x->fileuserdata = &user;
        return "any-name.wav";
    case Source::Disk:
        break;
    }
    // A disk file needs neither extra fields nor extra mode bits.
    return path.c_str();
}

class SampleFromSource : public ::testing::TestWithParam<Source>
{
};

// One body runs for the three sources, so they must give the same sample and differ only in the
// name checked at the end.
TEST_P(SampleFromSource, WavBecomesASampleWithTheFileSamples)
{
    Engine e;
    e.addTestCodecs();
    std::vector<int16_t> pcm = makeFrames(3000, 2, 1);
    std::vector<unsigned char> wav = makeWav(pcm, 2, 44100);
    TempFile file(wav, ".wav");
    UserBytes user;
    user.data = wav;

    ZEVO_CREATESOUNDEXINFO x = exinfoOf();
    unsigned int mode = ZEVO_CREATESAMPLE;
    const char* source = sampleSource(GetParam(), wav, file.path, user, &x, &mode);
    SoundGuard g;
    ASSERT_EQ(e->createSound(source, mode, &x, &g.sound), ZEVO_OK);
    SoundI* s = g.sound;
    EXPECT_EQ(s->mType, ZEVO_SOUND_TYPE_WAV);
    EXPECT_EQ(s->mFormat, ZEVO_SOUND_FORMAT_PCM16);
    EXPECT_EQ(s->mChannels, 2);
    EXPECT_EQ(s->mDefaultFrequency, 44100);
    EXPECT_EQ(s->mLength, 3000u);
    // Fatal on purpose: the memcmp below reads this many bytes from the expected frames too.
    ASSERT_EQ(s->mDataBytes, pcm.size() * 2);
    EXPECT_EQ(0, memcmp(s->mData, pcm.data(), s->mDataBytes));
    EXPECT_EQ(s->mCodec->mFile, nullptr) << "a loaded sample keeps no file";
    ZEVO_OPENSTATE state = ZEVO_OPENSTATE_FAILED;
    EXPECT_EQ(s->getOpenState(&state), ZEVO_OK);
    EXPECT_EQ(state, ZEVO_OPENSTATE_READY);
    EXPECT_TRUE(s->mNode.isLinked()) << "the sound is in the instance's sound list";

    char name[256];
    ASSERT_EQ(s->getName(name, sizeof(name)), ZEVO_OK);
    if (GetParam() == Source::Memory)
        EXPECT_STREQ(name, "") << "a memory source without tags gets no name";
    else if (GetParam() == Source::User)
        EXPECT_STREQ(name, "any-name.wav");
    else
        EXPECT_EQ(std::string(name), file.path.substr(file.path.rfind('/') + 1));
}

INSTANTIATE_TEST_SUITE_P(Sources, SampleFromSource, ::testing::Values(Source::Disk, Source::Memory, Source::User),
                         [](const ::testing::TestParamInfo<Source>& info) {
                             // Names the instances Disk, Memory and User in the test output; gtest
                             // would number them otherwise.
                             return info.param == Source::Disk ? "Disk" : info.param == Source::Memory ? "Memory"
                                                                                                        : "User";
                         });

TEST(SoundCreate, LoopingSampleGuardHoldsTheLoopStartAfterTheData)
{
    Engine e;
    e.addTestCodecs();
    std::vector<int16_t> pcm = makeFrames(500, 2, 6);
    TempFile file(makeWav(pcm, 2, 22050), ".wav");
    SoundGuard g;
    ASSERT_EQ(e->createSound(file.path.c_str(), ZEVO_CREATESAMPLE | ZEVO_LOOP_FORWARD, nullptr, &g.sound), ZEVO_OK);
    SoundI* s = g.sound;
    // The two checks make sure the loop covers the entire sample; only then is the guard's
    // expected content the first frames of the file.
    ASSERT_EQ(s->mLoopStart, 0u);
    ASSERT_EQ(s->mLoopLength, 500u);
    // Interpolating playback reads 8 frames past the loop end: they repeat the loop start.
    const int16_t* data = (const int16_t*)s->mData;
    EXPECT_EQ(0, memcmp(data, pcm.data(), pcm.size() * 2)) << "the data itself is intact";
    // The data ends at sample 500 * 2 = 1000 of the buffer. Eight stereo PCM16 frames after it are
    // 8 * 2 * 2 = 32 bytes.
    EXPECT_EQ(0, memcmp(data + 500 * 2, pcm.data(), 8 * 2 * 2));
}

// New engine memory is filled with a non-zero pattern while one of these is alive, so memory the engine forgets
// to clear shows up as that pattern instead of passing for silence by chance.
void* patternAlloc(unsigned int size, unsigned int, const char*)
{
    // A failed allocation is returned as null and not filled.
    void* p = std::malloc(size);
    if (p)
        memset(p, 0xA5, size);
    return p;
}
void* plainRealloc(void* ptr, unsigned int size, unsigned int, const char*) { return std::realloc(ptr, size); }
void plainFree(void* ptr, unsigned int, const char*) { std::free(ptr); }
// Tests create it after the Engine and before the SoundGuard, so the sample's memory is both
// allocated and freed while these callbacks are set.
struct PatternedAllocations
{
    PatternedAllocations() { gGlobals->mMemPool->setCallbacks(patternAlloc, plainRealloc, plainFree); }
    ~PatternedAllocations() { gGlobals->mMemPool->setCallbacks(nullptr, nullptr, nullptr); }
};

// True for a length of 0, which the fully read samples rely on: nothing is left over there to be
// silent.
bool allZero(const void* p, size_t n)
{
    const unsigned char* b = (const unsigned char*)p;
    for (size_t i = 0; i < n; i++)
        if (b[i])
            return false;
    return true;
}

// A loaded sample holds exactly what was read; whatever the read did not fill (a file that ends before its
// size and header say) and the guard areas around the data are silence, never left-over memory.
TEST(SoundCreate, SampleMemoryHoldsTheReadDataThenSilence)
{
    struct Case
    {
        const char* name;
        Source source;
        // The header, and for a user file the reported size too, promise claimedFrames; only
        // presentFrames are really there. Only the user source can differ, as disk and memory
        // receive the complete WAV.
        unsigned int claimedFrames, presentFrames;
    } cases[] = {
        { "full from memory", Source::Memory, 2000, 2000 },
        { "full from disk", Source::Disk, 2000, 2000 },
        { "full from a user file", Source::User, 2000, 2000 },
        { "short user file", Source::User, 2000, 700 },
        { "user file with three frames", Source::User, 2000, 3 },
    };
    const int channels = 2;
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        Engine e;
        e.addTestCodecs();
        // Set after the engine has started, so the pattern goes into what is allocated for the
        // sample.
        PatternedAllocations pattern;
        std::vector<int16_t> pcm = makeFrames(tc.claimedFrames, channels, 9);
        std::vector<unsigned char> wav = makeWav(pcm, channels, 48000);
        TempFile file(wav, ".wav");
        UserBytes user;
        // The open reports the full 8044 bytes while the vector below ends earlier, so the
        // shortage shows only when reads come back short.
        user.claimedSize = wav.size();
        // Header plus present frames of 4 bytes: 700 frames leave 2844 bytes, 3 frames leave 56.
        user.data.assign(wav.begin(), wav.begin() + 44 + (ptrdiff_t)tc.presentFrames * channels * 2);
        ZEVO_CREATESOUNDEXINFO x = exinfoOf();
        unsigned int mode = ZEVO_CREATESAMPLE;
        const char* source = sampleSource(tc.source, wav, file.path, user, &x, &mode);
        SoundGuard g;
        ASSERT_EQ(e->createSound(source, mode, &x, &g.sound), ZEVO_OK);
        SampleSoftware* s = static_cast<SampleSoftware*>(g.sound);
        // 2000 frames take 8000 bytes even if only 12 of them could be read. The comparisons below
        // compute their ranges from this size, so a mismatch ends the test.
        ASSERT_EQ(s->mDataBytes, (size_t)tc.claimedFrames * channels * 2) << "the sample is sized by the header";
        const size_t readBytes = (size_t)tc.presentFrames * channels * 2;
        EXPECT_EQ(0, memcmp(s->mData, pcm.data(), readBytes)) << "the data read is bit-exact";
        EXPECT_TRUE(allZero((const unsigned char*)s->mData + readBytes, s->mDataBytes - readBytes))
            << "what the read left is silence";
        // The memory keeps its full size, but the loop shrinks to the frames read: 700 of 2000 in
        // the short file.
        EXPECT_EQ(s->mLoopLength, tc.presentFrames) << "a short sample plays only what was read";
        // The allocation begins before the data; the bytes between mRawBlock and mData are the
        // leading guard.
        const unsigned char* raw = (const unsigned char*)s->mRawBlock;
        EXPECT_TRUE(allZero(raw, (size_t)((const unsigned char*)s->mData - raw))) << "leading guard";
        // These samples do not loop, so the guard after the data must be silence. For a looping
        // sample it repeats the loop start instead.
        EXPECT_TRUE(allZero((const unsigned char*)s->mData + s->mDataBytes, s->mGuardBytes)) << "trailing guard";
    }
}

// Samples the load does not fill itself start out as silence: a user sound without a read callback (the
// caller writes it later through lock) and a sound only opened.
TEST(SoundCreate, SamplesNotFilledByTheLoadStartAsSilence)
{
    Engine e;
    e.addTestCodecs();
    PatternedAllocations pattern;
    {
        ZEVO_CREATESOUNDEXINFO x = exinfoOf();
        x.format = ZEVO_SOUND_FORMAT_PCM16;
        x.numchannels = 2;
        x.defaultfrequency = 48000;
        // 4000 stereo frames of 2 bytes, the 16000 bytes checked below.
        x.length = 4000 * 2 * 2;
        SoundGuard g;
        // A null source is accepted because ZEVO_OPENUSER describes the sound through the extended
        // info alone; without that bit it is refused, as ArgumentChecks shows.
        ASSERT_EQ(e->createSound(nullptr, ZEVO_OPENUSER | ZEVO_CREATESAMPLE, &x, &g.sound), ZEVO_OK);
        ASSERT_EQ(g.sound->mDataBytes, 16000u);
        EXPECT_TRUE(allZero(g.sound->mData, g.sound->mDataBytes)) << "user sound";
    }
    {
        TempFile file(makeWav(makeFrames(1000, 1, 3), 1, 22050), ".wav");
        SoundGuard g;
        // The memory is sized from the header, 1000 mono frames or 2000 bytes, but opening only
        // leaves the audio unread.
        ASSERT_EQ(e->createSound(file.path.c_str(), ZEVO_CREATESAMPLE | ZEVO_OPENONLY, nullptr, &g.sound), ZEVO_OK);
        ASSERT_EQ(g.sound->mDataBytes, 2000u);
        EXPECT_TRUE(allZero(g.sound->mData, g.sound->mDataBytes)) << "opened only";
    }
}

// A point sound plays the caller's memory in place: looping it (at creation, by mode or by loop points) must
// not write loop guards into that memory, before the data or past its end.
TEST(SoundCreate, PointSoundNeverWritesTheCallerMemory)
{
    struct LoopCase
    {
        unsigned int mode;
        unsigned int start, length; // length 0: the loop the sound was created with
    };
    // The loops include the whole sample, one at its start, one inside it, and two that end
    // exactly at frame 500, where a guard would fall just outside the data.
    const LoopCase cases[] = {
        { ZEVO_LOOP_FORWARD, 0, 0 },  { ZEVO_LOOP_FORWARD, 0, 100 }, { ZEVO_LOOP_FORWARD, 50, 450 },
        { ZEVO_LOOP_PINGPONG, 0, 0 }, { ZEVO_LOOP_PINGPONG, 100, 200 }, { ZEVO_LOOP_FORWARD, 492, 8 },
    };
    Engine e;
    e.addTestCodecs();
    const std::vector<int16_t> pcm = makeFrames(500, 2, 7);
    // The file followed by bytes the caller owns too: a guard past the data would land there.
    std::vector<unsigned char> memory = makeWav(pcm, 2, 22050);
    const size_t fileBytes = memory.size();
    // The 256 extra bytes are more than the 32 that a guard of 8 stereo PCM16 frames takes, so
    // such a write would land in memory the test compares.
    memory.resize(fileBytes + 256, 0xA5);
    const std::vector<unsigned char> original = memory;
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " loop " << c.start << "+" << c.length);
        ZEVO_CREATESOUNDEXINFO x = exinfoOf();
        // Only the WAV itself is announced; the bytes after it are not the engine's to touch.
        x.length = (unsigned int)fileBytes;
        SoundGuard g;
        ASSERT_EQ(e->createSound((const char*)memory.data(), ZEVO_OPENMEMORY_POINT | ZEVO_CREATESAMPLE | c.mode, &x,
                                 &g.sound),
                  ZEVO_OK);
        SoundI* s = g.sound;
        ASSERT_EQ(s->mLength, 500u);
        // The same address as the caller's byte 44, right after the WAV header, shows that no copy
        // was made.
        EXPECT_EQ((const unsigned char*)s->mData, memory.data() + 44) << "the data is played in place";
        EXPECT_EQ(memory, original) << "after creation";
        SampleSoftware* sample = static_cast<SampleSoftware*>(s);
        if (c.length) {
            EXPECT_EQ(sample->setLoopPoints(c.start, c.length), ZEVO_OK);
        }
        // Looping is switched off first so that the next call really changes the mode.
        EXPECT_EQ(sample->setMode(ZEVO_LOOP_DISABLED), ZEVO_OK);
        EXPECT_EQ(sample->setMode(c.mode), ZEVO_OK);
        EXPECT_EQ(memory, original) << "after changing the loop";
        Channel* channel = nullptr;
        ASSERT_EQ(e.system->playSound(SoundI::publicHandle(s), nullptr, false, &channel), ZEVO_OK);
        // Several updates let the mixer run over the looping sample before the memory is compared
        // again.
        for (int i = 0; i < 4; i++)
            ASSERT_EQ(e.system->update(), ZEVO_OK);
        EXPECT_EQ(memory, original) << "while playing";
    }
}

// A memory source's data is not a string (no zero byte need follow it): file logging names it by address and
// length, never by reading it as text.
TEST(SoundCreate, MemorySourceIsLoggedByAddressAndLength)
{
    Engine e;
    e.addTestCodecs();
    const std::vector<unsigned char> wav = makeWav(makeFrames(100, 1, 3), 1, 22050);
    ZEVO_CREATESOUNDEXINFO x = exinfoOf();
    x.length = (unsigned int)wav.size();
    ZevoTest::LogCapture log(ZEVO_DEBUG_FILE);
    SoundGuard g;
    ASSERT_EQ(e->createSound((const char*)wav.data(), ZEVO_OPENMEMORY | ZEVO_CREATESAMPLE, &x, &g.sound), ZEVO_OK);
    char expected[64];
    // Formatted from the same pointer and length that createSound received, so the log has to show
    // exactly these.
    snprintf(expected, sizeof(expected), "memory %p : length %u", (const void*)wav.data(), x.length);
    EXPECT_TRUE(log.contains(expected)) << expected;
    // The WAV begins with these four letters, so they would turn up if its bytes were printed as a
    // string.
    EXPECT_FALSE(log.contains("RIFF")) << "the data was logged as text";
}

// Unlike the other tests, this one starts the engine with ZEVO_INIT_NORMAL in place of streaming
// from update.
TEST(SoundCreate, StreamPrimesItsDecodeBufferAndSwitchesToDoubleBuffering)
{
    Engine e(ZEVO_INIT_NORMAL);
    e.addTestCodecs();
    std::vector<int16_t> pcm = makeFrames(48000, 1, 3);
    TempFile file(makeWav(pcm, 1, 48000), ".wav");
    SoundGuard g;
    ASSERT_EQ(e->createStream(file.path.c_str(), 0, nullptr, &g.sound), ZEVO_OK);
    SoundI* s = g.sound;
    ASSERT_TRUE(s->mIsStream);
    EXPECT_TRUE(s->mMode & ZEVO_CREATESTREAM);
    EXPECT_TRUE(s->mMode & ZEVO_LOOP_DISABLED);
    ASSERT_NE(s->mDecodeBuffer, nullptr);
    // 400 ms at 48 kHz in blocks of 256 frames.
    EXPECT_EQ(s->mBlockLength, 256u);
    // 0.4 s * 48000 = 19200 frames, which is exactly 75 blocks of 256.
    EXPECT_EQ(s->mDecodeBuffer->mLength, 19200u);
    EXPECT_EQ(0, memcmp(s->mDecodeBuffer->mData, pcm.data(), 19200 * 2));
    ASSERT_NE(s->mCodec->mFile, nullptr) << "a stream keeps its file";
    EXPECT_NE(s->mCodec->mFile->mFileThread, nullptr);
    // Double buffering: the file's buffer holds two of its blocks.
    EXPECT_EQ(s->mCodec->mFile->mBufferSize, 2 * s->mCodec->mFile->mBlockSize);

    // Refilling goes on from where the first fill stopped.
    ASSERT_EQ(s->flush(), ZEVO_OK);
    // The second fill covers frames 19200 to 38399. The file has 48000, so neither fill meets its
    // end.
    EXPECT_EQ(0, memcmp(s->mDecodeBuffer->mData, pcm.data() + 19200, 19200 * 2));
}

TEST(SoundCreate, DecodeBufferLengthFollowsTheCodecBlock)
{
    struct Case
    {
        unsigned int block;
        // Expected block length and decode buffer length, both in frames.
        unsigned int expectB;
        unsigned int expectL;
    };
    // A block of at least 256 is kept, and 100 becomes 300, its first multiple that reaches 256.
    // The buffer is the number of whole blocks that fit into 19200 frames: 16 of 1152 make 18432,
    // 75 of 256 and 64 of 300 make exactly 19200.
    const Case cases[] = { { 1152, 1152, 16 * 1152 }, { 0, 256, 19200 }, { 100, 300, 19200 } };
    for (const Case& c : cases) {
        Engine e;
        e.addTestCodecs();
        // 60000 frames are more than the largest buffer expected, so the file's length does not
        // limit it.
        std::vector<unsigned char> data = makeTestFormat(0, 1, 48000, c.block, 60000);
        ZEVO_CREATESOUNDEXINFO x = exinfoOf();
        x.length = (unsigned int)data.size();
        SoundGuard g;
        ASSERT_EQ(e->createStream((const char*)data.data(), ZEVO_OPENMEMORY, &x, &g.sound), ZEVO_OK) << c.block;
        EXPECT_EQ(g.sound->mBlockLength, c.expectB) << c.block;
        EXPECT_EQ(g.sound->mDecodeBuffer->mLength, c.expectL) << c.block;
    }
}

TEST(SoundCreate, ContainerLoadsOnlyTheIncludedSubSounds)
{
    Engine e;
    e.addTestCodecs();
    std::vector<unsigned char> data = makeTestFormat(10, 1, 22050, 0, 500);
    ZEVO_CREATESOUNDEXINFO x = exinfoOf();
    x.length = (unsigned int)data.size();
    // Indices of the sub-sounds to load. The info holds only a pointer to this array, so it must
    // stay alive during the creation.
    int include[] = { 2, 5 };
    x.inclusionlist = include;
    x.inclusionlistnum = 2;
    SoundGuard g;
    ASSERT_EQ(e->createSound((const char*)data.data(), ZEVO_OPENMEMORY, &x, &g.sound), ZEVO_OK);
    SoundI* c = g.sound;
    // The container still counts its ten sub-sounds, so indices keep their meaning; only the
    // active count drops to 2.
    ASSERT_EQ(c->mNumSubSounds, 10);
    EXPECT_EQ(c->mNumActiveSubSounds, 2);
    for (int i = 0; i < 10; i++) {
        SoundI* sub = nullptr;
        // Asking for a sub-sound left out of the list is no error: the call succeeds and yields
        // null.
        ASSERT_EQ(c->getSubSound(i, &sub), ZEVO_OK);
        if (i == 2 || i == 5) {
            ASSERT_NE(sub, nullptr) << i;
            // makeTestFormat used the index as seed, so this matches only if the loader sought to
            // the right sub-sound.
            std::vector<int16_t> expect = makeFrames(500, 1, i);
            EXPECT_EQ(sub->mSubSoundIndex, i);
            EXPECT_EQ(sub->mSubSoundParent, c);
            EXPECT_EQ(0, memcmp(sub->mData, expect.data(), 1000)) << i;
        } else {
            EXPECT_EQ(sub, nullptr) << i;
        }
    }
}

TEST(SoundCreate, RawDataTakesItsFormatFromTheExtendedInfo)
{
    Engine e;
    e.addTestCodecs();
    std::vector<int16_t> pcm = makeFrames(1000, 2, 9);
    std::vector<unsigned char> bytes((const unsigned char*)pcm.data(), (const unsigned char*)pcm.data() + pcm.size() * 2);
    ZEVO_CREATESOUNDEXINFO x = exinfoOf();
    x.length = (unsigned int)bytes.size();
    x.format = ZEVO_SOUND_FORMAT_PCM16;
    x.numchannels = 2;
    x.defaultfrequency = 32000;
    sRefuseOpens = 0;
    // At priority 50 it stands ahead of the other codecs, so an ordinary scan would reach it first
    // and raise the counter.
    e.add(describe("Never Opened", 60, countingRefuse), 50);
    SoundGuard g;
    ASSERT_EQ(e->createSound((const char*)bytes.data(), ZEVO_OPENMEMORY | ZEVO_OPENRAW, &x, &g.sound), ZEVO_OK);
    EXPECT_EQ(sRefuseOpens, 0) << "with raw data only the raw codec is opened";
    // 4000 bytes at 4 bytes a frame. rawOpen reported a length of 1, so this value shows that the
    // engine computed it from the file size.
    EXPECT_EQ(g.sound->mLength, 1000u);
    EXPECT_EQ(g.sound->mDefaultFrequency, 32000);
    EXPECT_EQ(0, memcmp(g.sound->mData, pcm.data(), bytes.size()));
}

TEST(SoundCreate, ArgumentChecks)
{
    Engine e;
    e.addTestCodecs();
    std::vector<unsigned char> data = makeTestFormat(0, 1, 8000, 0, 100);
    SoundI* s = nullptr;
    struct CbCase
    {
        int cbsize;
        bool accepted;
    };
    // Sizes that pass are multiples of 4 up to 232. Refused are 0, the larger 236, and 2 and 230,
    // which are not multiples of 4.
    const CbCase cbCases[] = { { 232, true }, { 228, true }, { 4, true }, { 0, false }, { 2, false },
                               { 236, false }, { 230, false } };
    for (const CbCase& c : cbCases) {
        // A fresh capture for each size, so a message from an earlier case cannot satisfy or spoil
        // this one.
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        ZEVO_CREATESOUNDEXINFO x = exinfoOf();
        x.cbsize = c.cbsize;
        x.length = (unsigned int)data.size();
        ZEVO_RESULT r = e->createSound((const char*)data.data(), ZEVO_OPENMEMORY, &x, &s);
        if (c.accepted) {
            // A record of 4 bytes holds no length: the memory open then lacks its length.
            EXPECT_EQ(r, c.cbsize == 4 ? ZEVO_ERR_INVALID_PARAM : ZEVO_OK) << c.cbsize;
            EXPECT_FALSE(log.contains("Info has invalid cbsize")) << c.cbsize;
            if (s)
                s->release();
        } else {
            EXPECT_EQ(r, ZEVO_ERR_INVALID_PARAM) << c.cbsize;
            EXPECT_TRUE(log.contains("Info has invalid cbsize = " + std::to_string(c.cbsize))) << c.cbsize;
        }
        // Cleared so that the next round does not release the same sound again.
        s = nullptr;
    }

    // From here on single arguments are wrong: a memory source with length 0, then one without
    // extended info.
    ZEVO_CREATESOUNDEXINFO x = exinfoOf();
    EXPECT_EQ(e->createSound((const char*)data.data(), ZEVO_OPENMEMORY, &x, &s), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(e->createSound((const char*)data.data(), ZEVO_OPENMEMORY, nullptr, &s), ZEVO_ERR_INVALID_PARAM);
    x.length = 100;
    x.format = ZEVO_SOUND_FORMAT_PCM16;
    x.defaultfrequency = 8000;
    // The raw description is complete but for its channels, so the refusal comes from the count of
    // 0.
    x.numchannels = 0;
    EXPECT_EQ(e->createSound((const char*)data.data(), ZEVO_OPENMEMORY | ZEVO_OPENRAW, &x, &s), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(e->createSound(nullptr, 0, nullptr, &s), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(e->createSound("x.wav", 0, nullptr, nullptr), ZEVO_ERR_INVALID_PARAM);
    // None of the refused calls may have stored a sound.
    EXPECT_EQ(s, nullptr);

    // Initial seek position types: 3 is no time unit.
    x = exinfoOf();
    x.length = (unsigned int)data.size();
    x.initialseekpostype = 3;
    EXPECT_EQ(e->createStream((const char*)data.data(), ZEVO_OPENMEMORY, &x, &s), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(s, nullptr);

    // Created but not initialised, so createSound has to refuse before it looks for the file.
    System* fresh = nullptr;
    ASSERT_EQ(createSystem(&fresh), ZEVO_OK);
    EXPECT_EQ(((SystemI*)fresh)->createSound("x.wav", 0, nullptr, &s), ZEVO_ERR_NOT_STARTED);
    fresh->release();
}

TEST(SoundCreate, ModeBitsAreNormalised)
{
    Engine e;
    e.addTestCodecs();
    std::vector<unsigned char> data = makeTestFormat(0, 1, 8000, 0, 100);
    struct Case
    {
        unsigned int mode;
        unsigned int mustHave;
        unsigned int mustNotHave;
    };
    // When bits conflict one wins: inverse tapered over linear rolloff, and forward over ping-pong
    // looping. Linear rolloff alone makes the sound 3D, while inverse tapered alone leaves it 2D.
    // With no bits at all the sound is 2D, does not loop and is no stream.
    const Case cases[] = {
        { ZEVO_MODE_2D | ZEVO_3D_ROLLOFF_LINEAR | ZEVO_3D_ROLLOFF_INVERSETAPERED,
          ZEVO_MODE_2D | ZEVO_3D_ROLLOFF_INVERSETAPERED, ZEVO_3D_ROLLOFF_LINEAR | ZEVO_MODE_3D },
        { ZEVO_3D_ROLLOFF_LINEAR, ZEVO_MODE_3D | ZEVO_3D_ROLLOFF_LINEAR, ZEVO_MODE_2D },
        { ZEVO_3D_ROLLOFF_INVERSETAPERED, ZEVO_MODE_2D | ZEVO_3D_ROLLOFF_INVERSETAPERED, ZEVO_MODE_3D },
        { ZEVO_LOOP_FORWARD | ZEVO_LOOP_PINGPONG, ZEVO_LOOP_FORWARD, ZEVO_LOOP_PINGPONG | ZEVO_LOOP_DISABLED },
        { 0, ZEVO_LOOP_DISABLED | ZEVO_MODE_2D, ZEVO_CREATESTREAM },
    };
    for (const Case& c : cases) {
        ZEVO_CREATESOUNDEXINFO x = exinfoOf();
        x.length = (unsigned int)data.size();
        SoundGuard g;
        ASSERT_EQ(e->createSound((const char*)data.data(), ZEVO_OPENMEMORY | c.mode, &x, &g.sound), ZEVO_OK);
        // Compared with the whole mask, so that one missing bit is enough to fail.
        EXPECT_EQ(g.sound->mMode & c.mustHave, c.mustHave) << std::hex << c.mode;
        EXPECT_EQ(g.sound->mMode & c.mustNotHave, 0u) << std::hex << c.mode;
    }
}

TEST(CodecScan, FormatMismatchesGoOnAndOtherFailuresStop)
{
    std::vector<unsigned char> data = makeTestFormat(0, 1, 8000, 0, 100);
    {
        // A codec's end-of-file counts as "not my format".
        Engine e;
        // Priority 10 puts the refusing codec before the test format, so it is asked first.
        e.add(describe("Eof Codec", 70, refuseEof), 10);
        e.addTestCodecs();
        ZEVO_CREATESOUNDEXINFO x = exinfoOf();
        x.length = (unsigned int)data.size();
        SoundGuard g;
        // Success means that the scan went on to the test format after the end-of-file result.
        EXPECT_EQ(e->createSound((const char*)data.data(), ZEVO_OPENMEMORY, &x, &g.sound), ZEVO_OK);
    }
    {
        Engine e;
        e.add(describe("Broken Codec", 71, refuseMemory), 10);
        e.addTestCodecs();
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        ZEVO_CREATESOUNDEXINFO x = exinfoOf();
        x.length = (unsigned int)data.size();
        SoundI* s = nullptr;
        // The test format could load this data, so an error here shows that the scan stopped at
        // the broken codec.
        EXPECT_EQ(e->createSound((const char*)data.data(), ZEVO_OPENMEMORY, &x, &s), ZEVO_ERR_MEMORY);
        EXPECT_EQ(s, nullptr);
        EXPECT_TRUE(log.contains("Fatal error (38) scanning the codecs.  (ie not ZEVO_ERR_FORMAT or ZEVO_ERR_FILE_EOF)"));
    }
    {
        // Nothing accepts the data.
        Engine e;
        e.addTestCodecs();
        // These bytes match neither "ZTST" nor a RIFF header.
        std::vector<unsigned char> junk(200, 0x55);
        ZEVO_CREATESOUNDEXINFO x = exinfoOf();
        x.length = (unsigned int)junk.size();
        SoundI* s = nullptr;
        EXPECT_EQ(e->createSound((const char*)junk.data(), ZEVO_OPENMEMORY, &x, &s), ZEVO_ERR_FORMAT);
    }
    {
        // A missing file and a failing user read reach the caller.
        Engine e;
        e.addTestCodecs();
        SoundI* s = nullptr;
        EXPECT_EQ(e->createSound("/nonexistent/dir/sound.wav", 0, nullptr, &s), ZEVO_ERR_FILE_NOTFOUND);
        UserBytes user;
        user.data = data;
        user.failReads = true;
        ZEVO_CREATESOUNDEXINFO x = userBytesExinfo(user, -1);
        ZEVO_RESULT r = e->createSound("user.ztst", 0, &x, &s);
        EXPECT_EQ(r, ZEVO_ERR_FILE_BAD);
        EXPECT_EQ(s, nullptr);
    }
}

// A read that the source fails once, at any read of an open: one of the file's start (where the tags before the audio
// are looked for, and the codec's header) fails the open with the source's result, never passed over as a file
// without tags or of another format. The look for tags at the file's end, made before it, may find its end cut off
// (a stream cut short): a failure there either fails the open the same way (a sample reads those bytes at once) or
// leaves the open the one a sound read makes (its leading tags skipped, its loop and every cue point after the
// audio read), for a read of those bytes to tell. For a sample and a stream, with tags or without.
TEST(SoundCreate, AReadTheSourceFailsOnceAtAnyPointOfTheOpenFailsItButAtTheEndsLook)
{
    // 3000 stereo frames: 12000 bytes of audio after the 44-byte header.
    const std::vector<unsigned char> plain = makeWav(makeFrames(3000, 2, 5), 2, 22050);
    std::vector<unsigned char> tagged = plain;
    // An ID3v1 tag is the last 128 bytes of a file and starts with "TAG"; the array's remaining
    // bytes are zero.
    const char tag[128] = "TAGTitle";
    tagged.insert(tagged.end(), tag, tag + sizeof tag);
    // An ID3v2 tag of 10 bytes of padding before the audio.
    std::vector<unsigned char> leading = { 'I', 'D', '3', 3, 0, 0, 0, 0, 0, 10 };
    // The 10-byte ID3v2 header and its 10 bytes of padding, after which the WAV begins.
    leading.resize(20, 0);
    leading.insert(leading.end(), tagged.begin(), tagged.end());
    // A loop ("smpl", one loop from frame 100 to 2000) and six cue points after the audio, where the look at the end
    // reads: the cue chunk begins 12 bytes before the 512-byte block that the look reads last, so that the look
    // fails its records and not its header.
    std::vector<unsigned char> looped = plain;
    looped.insert(looped.end(), { 's', 'm', 'p', 'l' });
    // The chunk holds 15 words of 4 bytes: nine of header, the eighth being the loop count 1, and
    // six for the loop itself.
    put32(looped, 60);
    for (uint32_t v : { 0u, 0u, 0u, 60u, 0u, 0u, 0u, 1u, 0u, 0u, 0u, 100u, 2000u, 0u, 0u })
        put32(looped, v);
    looped.insert(looped.end(), { 'J', 'U', 'N', 'K' });
    // The filler takes 156 bytes: the file has 12116 after the "JUNK" letters, this size field
    // makes 12120, and the cue chunk is to start at 12276.
    put32(looped, uint32_t(12288 - 12 - (looped.size() + 4)));
    looped.resize(12288 - 12, 0);
    looped.insert(looped.end(), { 'c', 'u', 'e', ' ' });
    // A count of 4 bytes and six records of 24 make 148. With the 8-byte chunk header and the
    // count, the records begin at byte 12288, a multiple of 512.
    put32(looped, 4 + 6 * 24);
    put32(looped, 6);
    for (uint32_t cue = 1; cue <= 6; ++cue) {
        for (uint32_t v : { cue, 100 * cue, 0x61746164u, 0u, 0u, 100 * cue })
            put32(looped, v);
    }
    // The positions above rest on this size; if makeWav's layout changes, they have to be worked
    // out anew.
    ASSERT_EQ(plain.size(), 12044u);
    // makeWav's RIFF size covers only its own chunks, so it is raised to take in those added. The
    // tagged files keep theirs, because the tags lie outside the RIFF chunk.
    const uint32_t riff = uint32_t(looped.size() - 8);
    memcpy(looped.data() + 4, &riff, 4);
    const struct
    {
        const char* what;
        // A reference, so that comparing addresses further down can tell which file a case uses.
        const std::vector<unsigned char>& wav;
        unsigned int mode;
    } cases[] = {
        { "a sample", plain, 0 },
        { "a stream opened only", plain, ZEVO_CREATESTREAM | ZEVO_OPENONLY },
        { "a sample ending in a tag", tagged, 0 },
        { "a stream ending in a tag, opened only", tagged, ZEVO_CREATESTREAM | ZEVO_OPENONLY },
        { "a sample with tags before and after", leading, 0 },
        { "a stream with tags before and after, opened only", leading, ZEVO_CREATESTREAM | ZEVO_OPENONLY },
        { "a sample with a loop and a cue point after its audio", looped, 0 },
        { "a stream with a loop and a cue point after its audio, opened only", looped, ZEVO_CREATESTREAM | ZEVO_OPENONLY },
    };
    for (const auto& c : cases) {
        Engine e;
        e.addTestCodecs();
        std::vector<size_t> positions;
        // Opens the case's file through the callbacks in blocks of 512 bytes. The caller's
        // UserBytes decides which read fails, and it must outlive the sound.
        const auto open = [&](UserBytes& user, SoundI** sound) {
            user.data = c.wav;
            ZEVO_CREATESOUNDEXINFO x = userBytesExinfo(user, 512);
            return e->createSound("user.wav", c.mode, &x, sound);
        };
        // First a run without failures: it counts the reads, records their positions and gives the
        // values the failing runs are compared with.
        UserBytes clean;
        clean.positions = &positions;
        SoundGuard opened;
        ASSERT_EQ(open(clean, &opened.sound), ZEVO_OK) << c.what;
        unsigned int length = 0;
        ASSERT_EQ(opened.sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        // Sums up the loop and the number of cue points as text, such as "100-2000/6".
        const auto loopAndCues = [](SoundI* sound) {
            unsigned int start = 0, end = 0;
            int cues = 0;
            Sound* handle = SoundI::publicHandle(sound);
            handle->getLoopPoints(&start, ZEVO_TIMEUNIT_PCM, &end, ZEVO_TIMEUNIT_PCM);
            handle->getNumSyncPoints(&cues);
            return std::to_string(start) + "-" + std::to_string(end) + "/" + std::to_string(cues);
        };
        const std::string clean_ = loopAndCues(opened.sound);
        // A stream's data as it reads whole, or the first failure its reads say.
        const auto readWhole = [](SoundI* sound, std::vector<unsigned char>* out) {
            Sound* handle = SoundI::publicHandle(sound);
            // 700 is no multiple of the 512-byte file block, so reads cross block borders.
            unsigned char buffer[700];
            for (;;) {
                unsigned int got = 0;
                const ZEVO_RESULT result = handle->readData(buffer, sizeof(buffer), &got);
                // Appended before the result is looked at, as the last bytes can arrive together
                // with the end of the file.
                out->insert(out->end(), buffer, buffer + got);
                if (result != ZEVO_OK)
                    return result;
            }
        };
        std::vector<unsigned char> whole;
        // Only the streams are read through; a loaded sample keeps no file to read from.
        if (c.mode & ZEVO_CREATESTREAM) {
            ASSERT_EQ(readWhole(opened.sound, &whole), ZEVO_ERR_FILE_EOF) << c.what;
        }
        if (&c.wav == &looped) {
            // Pins the reference value itself, so the comparisons below cannot pass with the loop
            // and cue points missing from both sides.
            ASSERT_EQ(clean_, "100-2000/6") << c.what;
        }
        // Taken after the stream was read to its end, so for a stream it counts the reads of its
        // data as well as those of the open.
        const int reads = clean.reads;
        // The reads before the first of the file's start are the look at its end.
        const int endLooks = int(std::find(positions.begin(), positions.end(), size_t(0)) - positions.begin());
        // If no read began at position 0, the search above would give the full number of reads,
        // and this check would end the test.
        ASSERT_LT(endLooks, reads) << c.what;
        // Fails one read per round, numbered from 1 like failAt.
        for (int at = 1; at <= reads; ++at) {
            SCOPED_TRACE(std::string(c.what) + ", read " + std::to_string(at) + " of " + std::to_string(reads) + " (at "
                         + std::to_string(positions[size_t(at - 1)]) + ")");
            // New for each round, so position and read count start at 0 and the reads follow the
            // same course as in the clean run up to the failure.
            UserBytes user;
            user.failAt = at;
            SoundGuard g;
            const ZEVO_RESULT result = open(user, &g.sound);
            // Reached only by streams, when the failing read came after the look at the end and
            // the open still succeeded. A sample failing there must end in the last branch.
            if (at > endLooks && result == ZEVO_OK && (c.mode & ZEVO_CREATESTREAM)) {
                // A stream whose data block failed as its file went double-buffered: it opens with all the open
                // read, and its reads tell the failure at the data, or give the data whole.
                EXPECT_EQ(loopAndCues(g.sound), clean_);
                std::vector<unsigned char> read;
                const ZEVO_RESULT end = readWhole(g.sound, &read);
                if (end == ZEVO_ERR_FILE_EOF) {
                    // Reading to the end is right only with the same bytes as in the clean run;
                    // silently missing or altered data fails here.
                    EXPECT_TRUE(read == whole) << "a failed read of its data is told or made good";
                } else {
                    EXPECT_EQ(end, ZEVO_ERR_FILE_BAD);
                }
            } else if (at <= endLooks && result == ZEVO_OK) {
                unsigned int got = 0;
                EXPECT_EQ(g.sound->getLength(&got, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
                EXPECT_EQ(got, length);
                EXPECT_EQ(loopAndCues(g.sound), clean_);
            } else {
                // The source's own result has to come through, with no sound left behind.
                EXPECT_EQ(result, ZEVO_ERR_FILE_BAD);
                EXPECT_EQ(g.sound, nullptr);
            }
        }
    }
}

TEST(CodecScan, GuessedTypeIsTriedFirst)
{
    Engine e;
    sRefuseOpens = 0;
    // Placed first in the scan, so the counter shows whether the scan started at the front or went
    // straight to the guessed codec.
    e.add(describe("Counting Codec", 0, countingRefuse), 10);
    e.addTestCodecs();
    std::vector<int16_t> pcm = makeFrames(100, 1, 4);
    // The mixed case checks that the extension is compared without regard to case.
    TempFile wav(makeWav(pcm, 1, 8000), ".WaV");
    SoundGuard g;
    ASSERT_EQ(e->createSound(wav.path.c_str(), 0, nullptr, &g.sound), ZEVO_OK);
    EXPECT_EQ(sRefuseOpens, 0) << "the extension leads straight to the WAV codec";

    TempFile noExt(makeWav(pcm, 1, 8000), "");
    SoundGuard g2;
    ASSERT_EQ(e->createSound(noExt.path.c_str(), 0, nullptr, &g2.sound), ZEVO_OK);
    // The counter was 0 after the first file, so this is the one open made for the second.
    EXPECT_EQ(sRefuseOpens, 1) << "without an extension the scan starts at codec 0";
}

TEST(CodecScan, SoundTypeFromName)
{
    struct Case
    {
        const char* name;
        ZEVO_RESULT result;
        int type;
    };
    // An unrecognised extension succeeds but leaves the type alone, and a name with no dot is not
    // found. "dir.d/noext" belongs to the first kind, because the dot in its folder name counts.
    const Case cases[] = { { "song.MP3", ZEVO_OK, 9 },       { "a.b.wav", ZEVO_OK, 15 },
                           { "x.Ogg", ZEVO_OK, 10 },         { "list.m3u", ZEVO_OK, 11 },
                           { "clip.at9", ZEVO_OK, 19 },      { "noext", ZEVO_ERR_FILE_NOTFOUND, -7 },
                           { "file.unknown", ZEVO_OK, -7 },  { "dir.d/noext", ZEVO_OK, -7 } };
    for (const Case& c : cases) {
        // A value that none of the expected types has, so an untouched output can be seen.
        int type = -7;
        EXPECT_EQ(SystemI::guessSoundType(nullptr, c.name, &type), c.result) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
    }
}

TEST(CodecScan, FileChoiceFollowsTheCallbacksAndTheName)
{
    Engine e;
    File* f = nullptr;
    bool network = false;
    ZEVO_CREATESOUNDEXINFO x = exinfoOf();
    // The file object is only created here, not opened, so "a.wav" need not exist. A block size
    // left at 0 in the info gives 2048.
    ASSERT_EQ(SystemI::createDiskFile(e.get(), "a.wav", &x, &f, &network), ZEVO_OK);
    EXPECT_EQ(f->mBlockSize, 2048u);
    ZEVO_DELETE(f);

    x.fileblocksize = -1;
    x.useropen = (void*)ubOpen;
    x.userclose = (void*)ubClose;
    x.userasyncread = (void*)ubRead; // async pair incomplete without a cancel: not a user file
    ASSERT_EQ(SystemI::createDiskFile(e.get(), "a.wav", &x, &f, &network), ZEVO_OK);
    // A requested block size of -1 ends up as 0 in the file.
    EXPECT_EQ(f->mBlockSize, 0u);
    UserBytes user;
    user.data = { 1, 2, 3 };
    // ubOpen would accept any name, so failing on a missing path proves that the callbacks were
    // not used.
    EXPECT_NE(f->open("/nonexistent-file", 0, 0, nullptr), ZEVO_OK) << "a disk file";
    ZEVO_DELETE(f);

    // With a read and a seek beside open and close the set is complete, and the callbacks are now
    // used.
    x.userread = (void*)ubRead;
    x.userseek = (void*)ubSeek;
    x.fileuserdata = &user;
    ASSERT_EQ(SystemI::createDiskFile(e.get(), "a.wav", &x, &f, &network), ZEVO_OK);
    EXPECT_EQ(f->open("whatever", 0, 0, nullptr), ZEVO_OK) << "a user file";
    // The size reported by ubOpen, the three bytes of `user`.
    EXPECT_EQ(f->mFileSize, 3);
    f->close();
    ZEVO_DELETE(f);

    x.ignoresetfilesystem = 1;
    // The user callbacks are still set in the info, yet the URL is expected to give a network
    // file. It is not opened, so the host is not contacted.
    ASSERT_EQ(SystemI::createDiskFile(e.get(), "http://example.invalid/x.mp3", &x, &f, &network), ZEVO_OK);
    EXPECT_TRUE(network) << "a network file";
    ZEVO_DELETE(f);
}

} // namespace

// The sample-bank container codec through the public sound API: containers assembled byte by byte here from
// the format's tables, opened as samples and streams from memory, disk, a file range and with a key; frames,
// lengths, rates, loops, sync points and names must come back exactly; broken headers are refused.
#include "zevo.h"
#include "zevo_codec_test_support.h"
#include "zevo_codec_vqz5.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace Zevo;
using namespace ZevoTest;

namespace {

// A marker with an empty name is legal: it is stored either without text or as a blank name,
// depending on its neighbours in the same sub-sound.
struct Marker
{
    unsigned int frame;
    std::string name;
};

// One sub-sound as the test wants it. container() turns it into bytes and expectSubSound() checks
// the opened result against the same values, so a field added here needs both ends.
struct SubSpec
{
    int channels;
    int rate;
    unsigned int frames;
    // Written to the file only when loopEnd is non-zero; otherwise the expected start is 0.
    unsigned int loopStart;
    unsigned int loopEnd; // 0: whole sound
    std::vector<Marker> markers;
    std::string name;
};

// The position in this table is the rate code stored in the header word, so the order is part of
// the format: 44100 is code 8.
const int kRateTable[] = { 4000, 8000, 11000, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 96000 };

// A result of -1 means the rate has no code; container() then stores code 0 and gives the real
// rate in a chunk.
int rateIndex(int rate)
{
    for (int i = 0; i < 11; i++)
        if (kRateTable[i] == rate)
            return i;
    return -1;
}

// Two-bit code for the channel count. Only 1, 2, 6 and 8 have one; a count such as 9 yields -1 and
// travels in a chunk instead.
int channelIndex(int channels)
{
    switch (channels) {
    case 1: return 0;
    case 2: return 1;
    case 6: return 2;
    case 8: return 3;
    default: return -1;
    }
}

// Repeatable noise from a linear congruential generator: the same seed gives the same samples on
// each run, and different seeds keep neighbouring sub-sounds apart, so reading the wrong one shows
// up as a mismatch. The unsigned arithmetic wraps modulo 2^32 by design.
std::vector<int16_t> framesOf(const SubSpec& s, unsigned int seed)
{
    std::vector<int16_t> v((size_t)s.frames * (size_t)s.channels);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& sample : v) {
        x = x * 1664525u + 1013904223u;
        // The upper half is taken because the low bits of such a generator repeat with short
        // periods.
        sample = (int16_t)(x >> 16);
    }
    return v;
}

// Overwrites four bytes in place, lowest byte first, where putLE32 appends. The caller must make
// sure that at + 4 does not pass the end of the buffer. 0x01020304 is stored as 04 03 02 01.
void put(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + (size_t)i] = (uint8_t)(v >> (8 * i));
}

struct Chunk
{
    unsigned int type;
    Bytes payload;
};

// The container of the format tables: header word and chunks per sub-sound, names, data padded to 32 bytes.
Bytes container(const std::vector<SubSpec>& subs, const std::vector<std::vector<int16_t>>& pcm, bool bigEndian,
                bool names)
{
    // The main header is 60 bytes. Its size fields stay zero until the areas behind it are
    // complete and padded.
    Bytes header(60, 0);
    memcpy(header.data(), "VQZ5", 4);
    Bytes area;
    // Start of the current sub-sound's samples, counted in 32-byte units from the start of the
    // data area.
    unsigned int offsetUnits = 0;
    Bytes data;
    for (size_t i = 0; i < subs.size(); i++) {
        const SubSpec& s = subs[i];
        std::vector<Chunk> chunks;
        // 22000 Hz, for example, is not in the table and takes this path.
        if (rateIndex(s.rate) < 0) {
            Bytes p;
            putLE32(p, (unsigned)s.rate);
            chunks.push_back({ 2, p });
        }
        if (s.loopEnd) {
            Bytes p;
            putLE32(p, s.loopStart);
            putLE32(p, s.loopEnd);
            chunks.push_back({ 3, p });
        }
        // One named marker is enough to put the whole list into the named form, since the chunk
        // type applies to every record in it. The two markers of stereoLoop() thus take 2 * (4 +
        // 256) = 520 bytes, the second with blank text.
        bool named = false;
        for (const Marker& m : s.markers)
            named = named || !m.name.empty();
        if (!s.markers.empty()) {
            Bytes p;
            for (const Marker& m : s.markers) {
                putLE32(p, m.frame);
                if (named) {
                    // The text field has a fixed size, so a marker name must stay below 256 bytes
                    // to fit and keep a terminating zero.
                    Bytes text(256, 0);
                    memcpy(text.data(), m.name.data(), m.name.size());
                    append(p, text);
                }
            }
            chunks.push_back({ named ? 4u : 5u, p });
        }
        if (channelIndex(s.channels) < 0) {
            Bytes p;
            putLE32(p, (unsigned)s.channels);
            chunks.push_back({ 14, p });
        }
        // Bit 0 says that chunks follow, bits 1-4 hold the rate code, 5-6 the channel code, 7-33
        // the data offset and 34-63 the frame count. The casts to 64 bits come before the shifts,
        // or the frame count would be lost. For stereoLoop() behind mono44() the low half is 1 +
        // (9 << 1) + (1 << 5) + (63 << 7) = 8115 and the high half is 777 * 4 = 3108.
        uint64_t word = (chunks.empty() ? 0u : 1u) | ((uint64_t)(rateIndex(s.rate) < 0 ? 0 : rateIndex(s.rate)) << 1)
            | ((uint64_t)(channelIndex(s.channels) < 0 ? 0 : channelIndex(s.channels)) << 5)
            | ((uint64_t)offsetUnits << 7) | ((uint64_t)s.frames << 34);
        putLE32(area, (uint32_t)word);
        putLE32(area, (uint32_t)(word >> 32));
        for (size_t c = 0; c < chunks.size(); c++) {
            // Bit 0 says that another chunk follows, bits 1-24 hold the payload size and the bits
            // from 25 up the type. The 8-byte loop chunk of stereoLoop(), followed by its markers,
            // gets 1 + (8 << 1) + (3 << 25) = 0x06000011.
            uint32_t head = (c + 1 < chunks.size() ? 1u : 0u) | ((uint32_t)chunks[c].payload.size() << 1)
                | (chunks[c].type << 25);
            putLE32(area, head);
            append(area, chunks[c].payload);
        }
        // Only the samples change byte order; header words, chunks and name offsets stay
        // little-endian in both variants.
        for (int16_t v : pcm[i]) {
            uint16_t u = (uint16_t)v;
            if (bigEndian) {
                data.push_back((uint8_t)(u >> 8));
                data.push_back((uint8_t)u);
            } else {
                data.push_back((uint8_t)u);
                data.push_back((uint8_t)(u >> 8));
            }
        }
        // The offset field counts whole 32-byte units, so each sub-sound has to end on such a
        // boundary. The 2000 bytes of mono44() grow to 2016, and the next sub-sound starts at unit
        // 63.
        while (data.size() % 32)
            data.push_back(0);
        offsetUnits = (unsigned int)(data.size() / 32);
    }
    Bytes namesArea;
    // The names area is a table of 32-bit offsets, counted from the start of that area, followed
    // by zero-terminated strings. For the four sub-sounds of kMixed the table takes 16 bytes and
    // the offsets are 16, 21, 33 and 37.
    if (names) {
        Bytes text;
        for (const SubSpec& s : subs) {
            putLE32(namesArea, (unsigned)(subs.size() * 4 + text.size()));
            text.insert(text.end(), s.name.begin(), s.name.end());
            text.push_back(0);
        }
        append(namesArea, text);
        // The sample data must begin at a multiple of 32 from the start of the container. The
        // filler belongs to the last area before the data: the names area here, the sub-sound
        // header area when there are no names.
        while ((60 + area.size() + namesArea.size()) % 32)
            namesArea.push_back(0);
    } else {
        while ((60 + area.size()) % 32)
            area.push_back(0);
    }
    // The sizes are stored only now so that they include the filler; the start of the data is the
    // sum of 60 and the two area sizes.
    put(header, 4, 1);
    put(header, 8, (uint32_t)subs.size());
    put(header, 12, (uint32_t)area.size());
    put(header, 16, (uint32_t)namesArea.size());
    put(header, 20, (uint32_t)data.size());
    put(header, 24, 2);
    put(header, 32, bigEndian ? 1u : 0u);
    Bytes file = header;
    append(file, area);
    append(file, namesArea);
    append(file, data);
    return file;
}

// Mirrors the bits of a byte: bit 0 becomes bit 7, so 0x12 turns into 0x48.
uint8_t reversed(uint8_t b)
{
    uint8_t r = 0;
    for (int i = 0; i < 8; i++)
        if (b & (1u << i))
            r |= (uint8_t)(0x80u >> i);
    return r;
}

// Scrambled as the container writer does it: only the first 32 bytes of a longer key count.
Bytes scrambled(const Bytes& plain, const std::string& key)
{
    Bytes out(plain.size());
    // The key must not be empty, as the modulo below would divide by zero; callers scramble only
    // when they have a key.
    const size_t used = key.size() < 32 ? key.size() : 32;
    // XOR comes first and the bit reversal second; a reader has to undo them in the opposite
    // order. The key position counts from the first byte of the container and starts over after
    // the used length, so with a 40-byte key byte 32 meets key[0] again.
    for (size_t i = 0; i < plain.size(); i++)
        out[i] = reversed((uint8_t)(plain[i] ^ (uint8_t)key[i % used]));
    return out;
}

enum class Source
{
    Memory,
    Disk,
    DiskRange
};

// The label becomes part of the test's name, so it must be unique and consist of letters, digits
// and underscores.
struct RoundTripCase
{
    const char* label;
    std::vector<SubSpec> subs;
    bool bigEndian;
    bool names;
    Source source;
    std::string key;
};

// Serves both the parameterised round trip and the plain TEST_F tests. The latter run without a
// parameter and must not call GetParam().
class Vqz5Container : public ::testing::TestWithParam<RoundTripCase>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startNoSoundEngine(&mSystem, 4)); }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when there may be no system to release.
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }

    // Opens the bytes from the wanted source and returns the engine's result unchanged, so tests
    // can expect errors too. A caller's ex is modified: size, key, length and offset are filled in
    // here, and the caller supplies a zeroed structure with only the fields it cares about.
    ZEVO_RESULT open(const Bytes& bytes, Source source, const std::string& key, unsigned int mode, Sound** sound,
                     ZEVO_CREATESOUNDEXINFO* ex = nullptr)
    {
        ZEVO_CREATESOUNDEXINFO local;
        memset(&local, 0, sizeof(local));
        if (!ex)
            ex = &local;
        ex->cbsize = (int)sizeof(*ex);
        ex->encryptionkey = key.empty() ? nullptr : key.c_str();
        if (source == Source::Memory) {
            // The bytes are kept in the fixture so that the pointer given to the engine stays
            // valid after this call. The next open from memory replaces them.
            mMemory = bytes;
            ex->length = (unsigned int)mMemory.size();
            return mSystem->createSound((const char*)mMemory.data(), mode | ZEVO_OPENMEMORY, ex, sound);
        }
        // Each open from disk writes this same path. Tests that hold two containers open at once
        // therefore take one from disk and the other from memory.
        std::string path = mFolder.file("bank.vqz");
        Bytes file = bytes;
        if (source == Source::DiskRange) {
            // The container sits at offset 128 of a larger file, with foreign bytes on both sides.
            file.assign(128, 0x5A);
            append(file, bytes);
            file.insert(file.end(), 77, 0xA5);
            ex->fileoffset = 128;
            ex->length = (unsigned int)bytes.size();
        }
        EXPECT_TRUE(writeFile(path, file));
        return mSystem->createSound(path.c_str(), mode, ex, sound);
    }

    // TearDown releases the system before the members are destroyed, so the folder and the memory
    // block outlive the sounds that read from them.
    TempFolder mFolder;
    Bytes mMemory;
    System* mSystem = nullptr;
};

// Decodes a stream from its start. The explicit seek makes the result independent of where the
// decoder stood, and a short read is reported by the byte count.
std::vector<int16_t> readAllFrames(Sound* sub, unsigned int frames, int channels)
{
    std::vector<int16_t> out((size_t)frames * (size_t)channels);
    unsigned int read = 0;
    EXPECT_EQ(sub->seekData(0), ZEVO_OK);
    EXPECT_EQ(sub->readData(out.data(), (unsigned int)(out.size() * 2), &read), ZEVO_OK);
    EXPECT_EQ(read, out.size() * 2);
    return out;
}

std::vector<int16_t> lockedFrames(Sound* sub, unsigned int frames, int channels)
{
    void *p1 = nullptr, *p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    unsigned int bytes = frames * (unsigned int)channels * 2;
    std::vector<int16_t> out;
    EXPECT_EQ(sub->lock(0, bytes, &p1, &p2, &l1, &l2), ZEVO_OK);
    // Samples are copied only if the lock gave the whole range in one piece. Otherwise the result
    // stays empty, which the callers' comparison with the expected frames turns into a failure.
    if (p1 && l1 == bytes)
        out.assign((const int16_t*)p1, (const int16_t*)p1 + bytes / 2);
    sub->unlock(p1, p2, l1, l2);
    return out;
}

// Returns void because the ASSERT macros need it. A failed ASSERT leaves only this function; the
// caller goes on to compare the frames.
void expectSubSound(Sound* sub, const SubSpec& s, bool names)
{
    unsigned int length = 0;
    ASSERT_EQ(sub->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(length, s.frames);
    int type = 0, format = 0, channels = 0, bits = 0;
    ASSERT_EQ(sub->getFormat(&type, &format, &channels, &bits), ZEVO_OK);
    EXPECT_EQ(channels, s.channels);
    EXPECT_EQ(bits, 16);
    float rate = 0;
    sub->getDefaults(&rate, nullptr);
    EXPECT_EQ(rate, (float)s.rate);
    unsigned int ls = 0, le = 0;
    ASSERT_EQ(sub->getLoopPoints(&ls, ZEVO_TIMEUNIT_PCM, &le, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(ls, s.loopEnd ? s.loopStart : 0u);
    // Loop ends are inclusive, so a sub-sound of 1000 frames without a loop chunk reports 999.
    EXPECT_EQ(le, s.loopEnd ? s.loopEnd : s.frames - 1);
    char name[256] = {};
    sub->getName(name, sizeof(name));
    if (names) {
        EXPECT_STREQ(name, s.name.c_str());
    }
    int syncs = 0;
    ASSERT_EQ(sub->getNumSyncPoints(&syncs), ZEVO_OK);
    // Must be fatal, as the loop below uses the reported count to index the expected markers.
    ASSERT_EQ(syncs, (int)s.markers.size());
    for (int m = 0; m < syncs; m++) {
        ZEVO_SYNCPOINT* point = nullptr;
        ASSERT_EQ(sub->getSyncPoint(m, &point), ZEVO_OK);
        char label[256] = {};
        unsigned int offset = 0;
        ASSERT_EQ(sub->getSyncPointInfo(point, label, sizeof(label), &offset, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        EXPECT_EQ(offset, s.markers[(size_t)m].frame);
        // Unnamed markers have to come back with an empty label, whichever of the two chunk types
        // carried them.
        EXPECT_STREQ(label, s.markers[(size_t)m].name.c_str());
    }
}

TEST_P(Vqz5Container, EverySubSoundComesBackExactlyAsSampleAndStream)
{
    const RoundTripCase& c = GetParam();
    std::vector<std::vector<int16_t>> pcm;
    // The seed differs per sub-sound, so a wrong data offset cannot yield matching frames by
    // accident.
    for (size_t i = 0; i < c.subs.size(); i++)
        pcm.push_back(framesOf(c.subs[i], (unsigned)i + 7));
    Bytes plain = container(c.subs, pcm, c.bigEndian, c.names);
    Bytes bytes = c.key.empty() ? plain : scrambled(plain, c.key);

    for (unsigned int mode : { ZEVO_CREATESAMPLE, ZEVO_CREATESTREAM }) {
        SCOPED_TRACE(mode == ZEVO_CREATESAMPLE ? "sample" : "stream");
        // A sample container loads every sub-sound at once; a stream plays one, chosen by an inclusion list.
        const int opens = mode == ZEVO_CREATESAMPLE ? 1 : (int)c.subs.size();
        for (int o = 0; o < opens; o++) {
            Sound* sound = nullptr;
            int only[1] = { o };
            ZEVO_CREATESOUNDEXINFO ex;
            memset(&ex, 0, sizeof(ex));
            // With a list of one entry the stream exposes a single sub-sound, reached as index 0
            // whatever its number in the container.
            if (mode == ZEVO_CREATESTREAM) {
                ex.inclusionlist = only;
                ex.inclusionlistnum = 1;
                ex.numsubsounds = 1;
            }
            ASSERT_EQ(open(bytes, c.source, c.key, mode, &sound, &ex), ZEVO_OK);
            int count = 0;
            ASSERT_EQ(sound->getNumSubSounds(&count), ZEVO_OK);
            ASSERT_EQ(count, mode == ZEVO_CREATESAMPLE ? (int)c.subs.size() : 1);
            for (int k = 0; k < count; k++) {
                // Translates the index in the opened sound back to the one in the container: both
                // are equal for a sample, while a stream's only entry stands for number o.
                const int i = mode == ZEVO_CREATESAMPLE ? k : o;
                SCOPED_TRACE("sub-sound " + std::to_string(i));
                const SubSpec& s = c.subs[(size_t)i];
                Sound* sub = nullptr;
                ASSERT_EQ(sound->getSubSound(k, &sub), ZEVO_OK);
                expectSubSound(sub, s, c.names);
                std::vector<int16_t> got = mode == ZEVO_CREATESAMPLE ? lockedFrames(sub, s.frames, s.channels)
                                                                     : readAllFrames(sub, s.frames, s.channels);
                // Checked ahead of the contents so that a failed lock, which gives an empty
                // result, is told apart from wrong frames.
                ASSERT_EQ(got.size(), pcm[(size_t)i].size());
                EXPECT_TRUE(got == pcm[(size_t)i]) << "frames differ";
            }
            EXPECT_EQ(sound->release(), ZEVO_OK);
        }
    }
}

// The plain case: rate and channel count both have a code, so no chunks are written.
SubSpec mono44() { return { 1, 44100, 1000, 0, 0, {}, "door" }; }
// A partial loop plus one named and one unnamed marker, which forces the named form with a blank
// entry.
SubSpec stereoLoop() { return { 2, 48000, 777, 100, 699, { { 5, "hit" }, { 600, "" } }, "engine_loop" }; }
// A rate outside the table and only unnamed markers, placed on frame 1 and on the last frame, 299.
SubSpec sixOdd() { return { 6, 22000, 300, 0, 0, { { 1, "" }, { 299, "" } }, "six" }; }
// A channel count without a code, and a loop chunk that spans exactly the whole sound: 129 frames
// end at 128.
SubSpec nine() { return { 9, 96000, 129, 0, 128, {}, "nine" }; }

// Together these use each chunk type container() can write: 2 and 5 from sixOdd(), 3 and 4 from
// stereoLoop(), 3 and 14 from nine(). Their data starts at units 0, 63, 161 and 274.
const std::vector<SubSpec> kMixed = { mono44(), stereoLoop(), sixOdd(), nine() };

// The three-byte keys matter for the range case: 128 % 3 is 2, so a reader that counted the key
// from the start of the file and not of the container would be out of step. A key of 32 bytes
// would hide that, as 128 % 32 is 0. The 40-byte key covers the limit on the used length.
INSTANTIATE_TEST_SUITE_P(
    Sources, Vqz5Container,
    ::testing::Values(RoundTripCase { "memory", kMixed, false, true, Source::Memory, "" },
                      RoundTripCase { "memory_big_endian", kMixed, true, true, Source::Memory, "" },
                      RoundTripCase { "disk_no_names", kMixed, false, false, Source::Disk, "" },
                      RoundTripCase { "disk_range_128", kMixed, false, true, Source::DiskRange, "" },
                      RoundTripCase { "disk_key3", kMixed, false, true, Source::Disk, "k3y" },
                      RoundTripCase { "disk_range_key3", kMixed, true, true, Source::DiskRange, "abc" },
                      RoundTripCase { "memory_key40", { stereoLoop() }, false, true, Source::Memory,
                                      "0123456789012345678901234567890123456789" }),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.label); });

TEST_F(Vqz5Container, InclusionListPicksAndOrdersSubSounds)
{
    std::vector<SubSpec> subs = { mono44(), stereoLoop(), sixOdd() };
    std::vector<std::vector<int16_t>> pcm;
    for (size_t i = 0; i < subs.size(); i++)
        pcm.push_back(framesOf(subs[i], (unsigned)i + 7));
    Bytes bytes = container(subs, pcm, false, true);

    // Deliberately not in ascending order: index 0 of the opened sound must be container entry 2,
    // and index 1 entry 0.
    int list[2] = { 2, 0 };
    ZEVO_CREATESOUNDEXINFO ex;
    memset(&ex, 0, sizeof(ex));
    ex.inclusionlist = list;
    ex.inclusionlistnum = 2;
    ex.numsubsounds = 2;
    Sound* sound = nullptr;
    ASSERT_EQ(open(bytes, Source::Memory, "", ZEVO_CREATESAMPLE, &sound, &ex), ZEVO_OK);
    int count = 0;
    ASSERT_EQ(sound->getNumSubSounds(&count), ZEVO_OK);
    ASSERT_EQ(count, 2);
    for (int i = 0; i < 2; i++) {
        Sound* sub = nullptr;
        ASSERT_EQ(sound->getSubSound(i, &sub), ZEVO_OK);
        const SubSpec& s = subs[(size_t)list[i]];
        char name[64] = {};
        sub->getName(name, sizeof(name));
        EXPECT_STREQ(name, s.name.c_str());
        EXPECT_TRUE(lockedFrames(sub, s.frames, s.channels) == pcm[(size_t)list[i]]);
    }
    EXPECT_EQ(sound->release(), ZEVO_OK);

    // With three sub-sounds, 3 is the first index outside. The expected message prints the count
    // as its upper bound.
    int outside[1] = { 3 };
    memset(&ex, 0, sizeof(ex));
    ex.inclusionlist = outside;
    ex.inclusionlistnum = 1;
    ex.numsubsounds = 1;
    LogCapture log(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(open(bytes, Source::Memory, "", ZEVO_CREATESAMPLE, &sound, &ex), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(log.contains("Invalid inclusion list, index 3 outside range of 0 to 3.\n"));
}

TEST_F(Vqz5Container, ReleasingTheContainerStopsChannelsPlayingItsSubSounds)
{
    std::vector<SubSpec> subs = { mono44(), stereoLoop() };
    std::vector<std::vector<int16_t>> pcm;
    for (size_t i = 0; i < subs.size(); i++)
        pcm.push_back(framesOf(subs[i], (unsigned)i + 3));
    const Bytes bytes = container(subs, pcm, false, true);
    for (Source source : { Source::Memory, Source::Disk }) {
        Sound* sound = nullptr;
        // Looping keeps the 777-frame sub-sound from ending by itself, so the channel can only
        // stop because its sound was released.
        ASSERT_EQ(open(bytes, source, "", ZEVO_CREATESAMPLE | ZEVO_LOOP_FORWARD, &sound), ZEVO_OK);
        Sound* sub = nullptr;
        ASSERT_EQ(sound->getSubSound(1, &sub), ZEVO_OK);
        Channel* channel = nullptr;
        ASSERT_EQ(mSystem->playSound(sub, nullptr, false, &channel), ZEVO_OK);
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
        bool playing = false;
        ASSERT_EQ(channel->isPlaying(&playing), ZEVO_OK);
        ASSERT_TRUE(playing);
        EXPECT_EQ(sound->release(), ZEVO_OK);
        // The handle itself must be refused after the release; the value left in playing does not
        // matter here.
        EXPECT_NE(channel->isPlaying(&playing), ZEVO_OK) << "the channel outlived the sound it played";
        // One more mix has to succeed with the sound's data already gone.
        EXPECT_EQ(mSystem->update(), ZEVO_OK);
    }
}

TEST_F(Vqz5Container, AStreamBufferIsNoLongerThanTheLongestSubSoundWhateverTheRate)
{
    // A rate chunk of 700 MHz would ask for a buffer of 280 million frames at the default 400 ms.
    std::vector<SubSpec> subs = { { 2, 700000000, 300, 0, 0, {}, "fast" }, mono44() };
    std::vector<std::vector<int16_t>> pcm;
    for (size_t i = 0; i < subs.size(); i++)
        pcm.push_back(framesOf(subs[i], (unsigned)i + 11));
    Sound* sound = nullptr;
    ASSERT_EQ(open(container(subs, pcm, false, true), Source::Memory, "", ZEVO_CREATESTREAM, &sound), ZEVO_OK);
    SoundI* soundi = nullptr;
    ASSERT_EQ(SoundI::validate(sound, &soundi), ZEVO_OK);
    ASSERT_NE(soundi->mDecodeBuffer, nullptr);
    // The longest sub-sound is mono44() with 1000 frames, which is what the bound of 1024 relates
    // to.
    EXPECT_LE(soundi->mDecodeBuffer->mLength, 1024u);
    Sound* sub = nullptr;
    ASSERT_EQ(sound->getSubSound(0, &sub), ZEVO_OK);
    EXPECT_TRUE(readAllFrames(sub, 300, 2) == pcm[0]);
    EXPECT_EQ(sound->release(), ZEVO_OK);
}

// A stream opened only, as a bank's stream is, plays the sub-sound it is given from that sub-sound's first frame
// at its start delay, frame for frame as the same sub-sound loaded as a sample: choosing the sub-sound fills the
// stream's buffer, blocking or on the open thread, also when the decoder already stands on it. Mixed into the
// non-real-time writer with the stream serviced by the update, and with the stream thread running.
TEST_F(Vqz5Container, AStreamOpenedOnlyPlaysItsChosenSubSoundFromItsFirstFrameAtItsDelay)
{
    // Longer than the stream's 400 ms buffer, so that a buffer never filled would be heard as silence.
    const SubSpec long48 { 1, 48000, 48000, 0, 0, {}, "long" };
    std::vector<std::vector<int16_t>> pcm { framesOf(long48, 5) };
    for (int16_t& v : pcm[0])
        v = (int16_t)(v | 0x100); // no frame is silent
    const std::string bank = mFolder.file("long.vqz");
    ASSERT_TRUE(writeFile(bank, container({ long48 }, pcm, false, true)));
    // Counted in clock ticks of the 48000 Hz mix, so the start lies 62.5 ms ahead.
    const unsigned long long delay = 3000;
    // What the sub-sound, opened with `mode`, mixes when started `delay` ticks ahead; `at` is that clock.
    const auto mixOf = [&](unsigned int mode, unsigned int init, unsigned long long* at) {
        // Each call overwrites this file, which is why its contents are read back and returned
        // before the next mix is made.
        const std::string mix = mFolder.file("mix.wav");
        System* system = nullptr;
        EXPECT_EQ(createSystem(&system), ZEVO_OK);
        // The mix runs at the sound's own rate, so its frames map one to one and can be compared
        // exactly.
        EXPECT_EQ(system->setSoftwareFormat(48000, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        EXPECT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
        EXPECT_EQ(system->setDriver(4), ZEVO_OK);
        EXPECT_EQ(system->init(8, init, (void*)mix.c_str()), ZEVO_OK);
        Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(bank.c_str(), mode, nullptr, &sound), ZEVO_OK);
        // One deadline covers both waits below, so an open that never completes fails the test
        // instead of hanging it.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Returns the last state seen. A null sound gives OPENING at once, which the callers'
        // expectation of READY reports as a failure.
        const auto readyOrGiveUp = [&](Sound* s) {
            int state = ZEVO_OPENSTATE_OPENING;
            while (s && s->getOpenState(&state) == ZEVO_OK && state != ZEVO_OPENSTATE_READY
                   && state != ZEVO_OPENSTATE_FAILED && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
            return state;
        };
        EXPECT_EQ(readyOrGiveUp(sound), ZEVO_OPENSTATE_READY);
        Sound* sub = nullptr;
        if (sound) {
            EXPECT_EQ(sound->getSubSound(0, &sub), ZEVO_OK);
        }
        // Waited for separately, because choosing the sub-sound can start new work on the open
        // thread after the container was ready.
        EXPECT_EQ(readyOrGiveUp(sub), ZEVO_OPENSTATE_READY);
        Channel* channel = nullptr;
        if (sub) {
            // Started paused so that nothing is mixed before the delay is in place.
            EXPECT_EQ(system->playSound(sub, nullptr, true, &channel), ZEVO_OK);
        }
        if (channel) {
            EXPECT_EQ(channel->getDSPClock(nullptr, at), ZEVO_OK);
            *at += delay;
            // The start is an absolute clock value, handed back through at so that the caller can
            // measure the first heard frame against it.
            EXPECT_EQ(channel->setDelay(*at, 0, true), ZEVO_OK);
            EXPECT_EQ(channel->setPaused(false), ZEVO_OK);
        }
        // A non-real-time output mixes in the update, which then refills the streams as well.
        for (int i = 0; i < 48; i++)
            EXPECT_EQ(system->update(), ZEVO_OK);
        if (sound) {
            EXPECT_EQ(sound->release(), ZEVO_OK);
        }
        // The system is released before the file is read, so that the writer has finished with it.
        EXPECT_EQ(system->release(), ZEVO_OK);
        return readFloatData(mix);
    };
    // Index of the first stereo frame with a non-zero sample, or -1 if the mix is silent. The data
    // is interleaved, so sample index 6001 belongs to frame 3000.
    const auto firstHeard = [](const std::vector<float>& heard) {
        for (size_t i = 0; i < heard.size(); i++)
            if (heard[i] != 0.0f)
                return (long)(i / 2);
        return -1L;
    };
    unsigned long long sampleAt = 0;
    // The loaded sample is the reference for the four stream variants: serviced by the update or
    // by the thread, each blocking and non-blocking.
    const std::vector<float> sample = mixOf(ZEVO_CREATESAMPLE, ZEVO_INIT_STREAM_FROM_UPDATE, &sampleAt);
    ASSERT_GE(firstHeard(sample), 0);
    for (const unsigned int init : { (unsigned int)ZEVO_INIT_STREAM_FROM_UPDATE, 0u }) {
        for (const unsigned int blocking : { 0u, (unsigned int)ZEVO_NONBLOCKING }) {
            SCOPED_TRACE(std::string(init ? "serviced by the update" : "stream thread")
                         + (blocking ? ", non-blocking" : ", blocking"));
            unsigned long long streamAt = 0;
            const std::vector<float> stream = mixOf(ZEVO_CREATESTREAM | ZEVO_OPENONLY | blocking, init, &streamAt);
            // Compares distances from the requested start and not absolute positions, since each
            // mix has its own start clock.
            EXPECT_EQ(firstHeard(stream) - (long)streamAt, firstHeard(sample) - (long)sampleAt)
                << "the first frame after the delay as the sample's";
            // Then its frames in order, as the sample's (no frame lost, repeated or late).
            const long from = firstHeard(stream), reference = firstHeard(sample);
            ASSERT_GE(from, 0);
            // 30000 frames are 625 ms, more than the 400 ms buffer of 19200 frames, so the
            // comparison also runs across refills. It stays below the 48000 frames of the sound.
            const long frames = 30000;
            ASSERT_GE((long)stream.size(), (from + frames) * 2);
            ASSERT_GE((long)sample.size(), (reference + frames) * 2);
            long wrong = 0;
            for (long k = 0; k < frames * 2; k++)
                wrong += stream[(size_t)(from * 2 + k)] != sample[(size_t)(reference * 2 + k)];
            EXPECT_EQ(wrong, 0) << "samples that differ from the sample's";
        }
    }
}

/// The container with a content identity in its main header.
Bytes withIdentity(Bytes file, uint8_t seed)
{
    // Fills bytes 44 to 59, the last 16 of the main header. The container is taken by value, so
    // the caller's copy keeps its zero identity.
    for (int i = 0; i < 16; i++)
        file[44 + i] = (uint8_t)(seed + i);
    return file;
}

// The cast is unchecked: pass only a container that was opened by this codec. An invalid handle
// gives null.
CodecVQZ5* containerCodecOf(Sound* sound)
{
    SoundI* soundi = nullptr;
    EXPECT_EQ(SoundI::validate(sound, &soundi), ZEVO_OK);
    return soundi ? static_cast<CodecVQZ5*>(soundi->mCodec) : nullptr;
}

// Gives an empty string when the sub-sound cannot be fetched; the expectation above it tells that
// apart from a sub-sound without a name.
std::string nameOf(Sound* container, int index)
{
    Sound* sub = nullptr;
    EXPECT_EQ(container->getSubSound(index, &sub), ZEVO_OK);
    char name[64] = {};
    if (sub)
        sub->getName(name, sizeof(name));
    return name;
}

TEST_F(Vqz5Container, OpensOfOneContainerShareItsHeadersUntilTheLastIsReleased)
{
    std::vector<SubSpec> subs = { mono44(), stereoLoop() };
    std::vector<std::vector<int16_t>> pcm = { framesOf(subs[0], 1), framesOf(subs[1], 2) };
    const Bytes bank = withIdentity(container(subs, pcm, false, true), 7);
    Sound* first = nullptr;
    Sound* second = nullptr;
    ASSERT_EQ(open(bank, Source::Disk, "", ZEVO_CREATESTREAM, &first), ZEVO_OK);
    // Source and mode differ on purpose: sharing must depend on the container's contents, not on
    // how it was opened.
    ASSERT_EQ(open(bank, Source::Memory, "", ZEVO_CREATESAMPLE, &second), ZEVO_OK);
    CodecVQZ5* a = containerCodecOf(first);
    CodecVQZ5* b = containerCodecOf(second);
    ASSERT_TRUE(a && b && a->mCache);
    EXPECT_EQ(a->mCache, b->mCache) << "the headers were parsed once";
    EXPECT_EQ(a->mCache->references, 2);
    EXPECT_EQ(first->release(), ZEVO_OK);
    // The first opener is gone, so this name and the frames below must come from headers that the
    // second one keeps alive.
    EXPECT_EQ(nameOf(second, 1), "engine_loop");
    Sound* sub = nullptr;
    ASSERT_EQ(second->getSubSound(0, &sub), ZEVO_OK);
    EXPECT_TRUE(lockedFrames(sub, subs[0].frames, 1) == pcm[0]);
    EXPECT_EQ(second->release(), ZEVO_OK);
    SystemI* systemi = nullptr;
    ASSERT_EQ(SystemI::validate(mSystem, &systemi, nullptr), ZEVO_OK);
    EXPECT_EQ(systemi->mVqz5Headers, nullptr) << "the last release frees the shared headers";
}

TEST_F(Vqz5Container, EqualIdentitiesShareOnlyWhatIsReallyTheSame)
{
    std::vector<SubSpec> subs = { mono44(), stereoLoop() };
    std::vector<std::vector<int16_t>> pcm = { framesOf(subs[0], 1), framesOf(subs[1], 2) };
    const Bytes bank = withIdentity(container(subs, pcm, false, true), 7);
    // The same headers with other names of the same length: the identity does not cover names.
    std::vector<SubSpec> renamed = subs;
    // Only the letter case changes, so the area sizes and name offsets stay equal and just the
    // name bytes differ.
    renamed[0].name = "DOOR";
    renamed[1].name = "ENGINE_LOOP";
    const Bytes otherNames = withIdentity(container(renamed, pcm, false, true), 7);
    // The same identity on another layout: one sub-sound fewer.
    const Bytes otherLayout = withIdentity(container({ mono44() }, { pcm[0] }, false, true), 7);
    // No identity at all: never shared.
    const Bytes anonymous = container(subs, pcm, false, true);

    // Stays open throughout the loop, so its headers are available for sharing each time another
    // container is opened.
    Sound* original = nullptr;
    ASSERT_EQ(open(bank, Source::Disk, "", ZEVO_CREATESAMPLE, &original), ZEVO_OK);
    struct Case
    {
        const char* label;
        const Bytes* bytes;
        unsigned int mode;
        const char* name0;
    };
    // The last case opens the very same bytes as the original with one more mode bit. It expects
    // an empty name and therefore headers of its own.
    const Case cases[] = { { "other names", &otherNames, ZEVO_CREATESAMPLE, "DOOR" },
                           { "other layout", &otherLayout, ZEVO_CREATESAMPLE, "door" },
                           { "no identity", &anonymous, ZEVO_CREATESAMPLE, "door" },
                           { "names skipped", &bank, ZEVO_CREATESAMPLE | 0x8000000u, "" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Sound* other = nullptr;
        ASSERT_EQ(open(*c.bytes, Source::Memory, "", c.mode, &other), ZEVO_OK);
        EXPECT_NE(containerCodecOf(other)->mCache, containerCodecOf(original)->mCache);
        EXPECT_EQ(nameOf(other, 0), c.name0);
        EXPECT_EQ(other->release(), ZEVO_OK);
    }
    // The original's names must be unaffected by the other containers that came and went.
    EXPECT_EQ(nameOf(original, 0), "door");
    EXPECT_EQ(original->release(), ZEVO_OK);
}

TEST_F(Vqz5Container, WrongKeyIsNotAContainer)
{
    std::vector<SubSpec> subs = { mono44() };
    Bytes bytes = scrambled(container(subs, { framesOf(subs[0], 1) }, false, true), "right");
    Sound* sound = nullptr;
    // Any error will do; the test does not fix which one a wrong key gives.
    EXPECT_NE(open(bytes, Source::Memory, "wrong", ZEVO_CREATESAMPLE, &sound), ZEVO_OK);
}

// The patch is a plain function pointer, so the lambdas in the table cannot capture anything. A
// null log means that no message is checked.
struct BrokenCase
{
    const char* label;
    void (*breakIt)(Bytes& b);
    ZEVO_RESULT expected;
    const char* log;
};

class Vqz5Broken : public Vqz5Container
{
};

// Patches use absolute offsets into the container built by the test below. 1000 sub-sounds would
// need at least 8000 bytes of header words, far more than its header area. The chunk patch hits
// offset 88, the head of the marker chunk: type 4, last in its list, with a size of 16777215. The
// frame patch sets the top byte of the first header word, which raises the count from 1000 to
// 1069548520.
const BrokenCase kBroken[] = {
    { "old_magic", [](Bytes& b) { memcpy(b.data(), "VQZ4", 4); }, ZEVO_ERR_FILE_VERSION,
      "Header check failed. VQZ4 deprecated\n" },
    { "sub_version_0", [](Bytes& b) { put(b, 4, 0); }, ZEVO_ERR_FILE_VERSION,
      "Header check failed. VQZ5 sub-version 0 is deprecated\n" },
    { "sub_version_2", [](Bytes& b) { put(b, 4, 2); }, ZEVO_ERR_FILE_VERSION,
      "Header check failed. VQZ5 sub-version 2 is unknown\n" },
    { "non_interleaved", [](Bytes& b) { put(b, 32, 2); }, ZEVO_ERR_FILE_VERSION,
      "Header check failed. Cannot open legacy non interleaved VQZ data.\n" },
    { "xma", [](Bytes& b) { put(b, 24, 10); }, ZEVO_ERR_UNSUPPORTED,
      "Header check failed. Cannot open compression format 10 on this platform.\n" },
    { "legacy_format", [](Bytes& b) { put(b, 24, 5); }, ZEVO_ERR_FILE_VERSION,
      "Header check failed. Cannot open legacy compression format 5.\n" },
    // Counts and sizes that reach outside the file or the header area.
    { "count_past_header_area", [](Bytes& b) { put(b, 8, 1000); }, ZEVO_ERR_FILE_BAD, nullptr },
    { "data_past_file", [](Bytes& b) { put(b, 20, 0x7FFFFFF0u); }, ZEVO_ERR_FILE_BAD, nullptr },
    { "huge_header_area", [](Bytes& b) { put(b, 12, 0xFFFFFF00u); }, ZEVO_ERR_FILE_BAD, nullptr },
    { "chunk_past_area", [](Bytes& b) { put(b, 60 + 8 + 8 + 4 + 8, 0x09FFFFFEu); }, ZEVO_ERR_FILE_BAD, nullptr },
    { "name_offset_outside", [](Bytes& b) {
          // Two bytes of the size field are enough, as the header area here is only 552 bytes
          // long. The names area starts right behind it, and its first word is the name offset of
          // sub-sound 0.
          uint32_t area = (uint32_t)b[12] | ((uint32_t)b[13] << 8);
          put(b, 60 + area, 0x00FFFFFFu);
      },
      ZEVO_ERR_FILE_BAD, nullptr },
    { "frames_past_data", [](Bytes& b) { b[60 + 7] = 0xFF; }, ZEVO_ERR_FILE_BAD, nullptr },
};

TEST_F(Vqz5Broken, HeadersThatBreakTheFormatAreRefused)
{
    // Sub-sound 1 has two chunks (loop, markers); the case table patches fields at their known offsets.
    std::vector<SubSpec> subs = { mono44(), stereoLoop() };
    std::vector<std::vector<int16_t>> pcm = { framesOf(subs[0], 1), framesOf(subs[1], 2) };
    // 60 bytes of header, 552 of sub-sound headers, 28 of names and 5152 of data make 5792. With
    // the huge header area a sum in 32 bits would wrap to 4984 and seem to fit, so that case needs
    // a wider or stepwise check.
    const Bytes good = container(subs, pcm, false, true);
    Sound* sound = nullptr;
    // The unpatched container must open first; only then does a refusal below follow from the
    // patch.
    ASSERT_EQ(open(good, Source::Memory, "", ZEVO_CREATESAMPLE, &sound), ZEVO_OK);
    sound->release();
    for (const BrokenCase& c : kBroken) {
        SCOPED_TRACE(c.label);
        Bytes bad = good;
        c.breakIt(bad);
        // A new capture per case, so a message from an earlier one cannot satisfy the check.
        LogCapture log(ZEVO_DEBUG_ERROR | ZEVO_DEBUG_CODEC);
        // Cleared each time so that the null check proves that a refused open leaves no sound
        // behind.
        sound = nullptr;
        EXPECT_EQ(open(bad, Source::Memory, "", ZEVO_CREATESAMPLE, &sound), c.expected);
        EXPECT_EQ(sound, nullptr);
        if (c.log) {
            EXPECT_TRUE(log.contains(c.log));
        }
    }
}

} // namespace

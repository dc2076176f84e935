// DLS collections written by the test (melodic regions, articulation blocks, a drum kit, looped and plain
// waves of every sample width) opened through sound creation: waves as sub-sounds with their own formats and
// loops, instruments, regions and articulation as the file gives them, declared counts that the lists do not
// match, and sub-sounds loaded one at a time.
#include "zevo_dls_test_builder.h"

#include "zevo.h"
#include "zevo_codec_dls.h"
#include "zevo_sound.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

using namespace Zevo;
using namespace ZevoTest;
using namespace DLSTest;

namespace {

// The cast is unchecked, so this is only for a sound that the DLS codec opened. The tests use the
// pointer only before they release the sound.
CodecDLS* dlsOf(Sound* sound)
{
    return static_cast<CodecDLS*>((SoundI::resolve(sound))->mCodec);
}

// The first three arguments are frames, channels and bytes per sample, in step with the lengths
// and formats the first test expects: 300 frames of 2 channels at 2 bytes make 1200 bytes for
// kData16.
const Bytes kData8 = patternBytes(100, 1, 1, 1);
const Bytes kData16 = patternBytes(300, 2, 2, 2);
const Bytes kData24 = patternBytes(50, 1, 3, 3);

// 64 mono frames that climb from -0.5 to 0.484375 in steps of 1/64. Each value is exact in binary,
// and memcpy takes the float's bytes as the host holds them, so the result can be compared byte
// for byte.
Bytes floatData()
{
    Bytes b;
    for (int i = 0; i < 64; i++) {
        float f = (float)i / 64.0f - 0.5f;
        unsigned char p[4];
        memcpy(p, &f, 4);
        b.insert(b.end(), p, p + 4);
    }
    return b;
}

// The piano's two regions point at waves 0 and 1 and the kit's at waves 2 and 3, so each of the
// four waves is used once. The piano passes its articulation as the last argument and the kit as
// the fifth: that alone puts the list after or before the regions, and the articulation test
// depends on it. Only "sixteen" carries a loop, with start 10 and length 200.
Bytes standardCollection()
{
    // The scale is -786432000 once multiplied out, which still fits a 32-bit int.
    const Bytes attack = art1({ { 0, 0, 518, 0, -12000 * 65536 } });
    return collection(
        {
            instrument("Piano", 0, 0, { region(0, 59, 0, 0), region(60, 127, 0, 1, wsmp(72, -20, 0, false)) },
                Bytes(), attack),
            instrument("Kit", 0x80000000u, 0, { region(42, 42, 1, 2), region(46, 46, 1, 3) }, attack),
        },
        { wave("eight", 1, 8, 1, kData8), wave("sixteen", 1, 16, 2, kData16, wsmp(60, 5, 0, true, 10, 200)),
            wave("twentyfour", 1, 24, 1, kData24), wave("float", 3, 32, 1, floatData()) });
}

TEST(CodecDLS, WavesAreSubSoundsWithTheirOwnFormatsAndLoops)
{
    // Declared before the engine, so it is destroyed after it; the other tests here keep the same
    // order.
    CodecGlobals globals;
    Engine e;
    Sound* sound = nullptr;
    ASSERT_EQ(e.open(standardCollection(), ZEVO_CREATESAMPLE, &sound), ZEVO_OK);
    int count = 0;
    ASSERT_EQ(sound->getNumSubSounds(&count), ZEVO_OK);
    ASSERT_EQ(count, 4);
    struct Expect
    {
        const char* name;
        int format;
        int channels;
        unsigned int length;
    };
    const Expect expect[] = { { "eight", ZEVO_SOUND_FORMAT_PCM8, 1, 100 },
        { "sixteen", ZEVO_SOUND_FORMAT_PCM16, 2, 300 }, { "twentyfour", ZEVO_SOUND_FORMAT_PCM24, 1, 50 },
        { "float", ZEVO_SOUND_FORMAT_PCMFLOAT, 1, 64 } };
    // Runs parallel to expect[]: entry i of both describes wave i of the collection, so a change
    // to the wave order must be made in all three places.
    const Bytes datas[] = { kData8, kData16, kData24, floatData() };
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(expect[i].name);
        Sound* sub = nullptr;
        ASSERT_EQ(sound->getSubSound(i, &sub), ZEVO_OK);
        ASSERT_NE(sub, nullptr);
        SoundI* s = SoundI::resolve(sub);
        char name[64] = "";
        EXPECT_EQ(sub->getName(name, sizeof(name)), ZEVO_OK);
        EXPECT_STREQ(name, expect[i].name);
        EXPECT_EQ(s->mFormat, expect[i].format);
        EXPECT_EQ(s->mChannels, expect[i].channels);
        unsigned int length = 0;
        EXPECT_EQ(sub->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        EXPECT_EQ(length, expect[i].length);
        // A copy, because the 8-bit case rewrites the expected bytes below.
        Bytes want = datas[i];
        // 8-bit waves are unsigned in the file and signed in the engine.
        if (i == 0)
            for (uint8_t& b : want)
                b ^= 0x80;
        Bytes got = sampleBytes(sub);
        // The sample's buffer may be longer than the wave. The size check comes first because
        // resize would otherwise fill a short result with zeros and hide the missing bytes.
        ASSERT_GE(got.size(), want.size());
        got.resize(want.size());
        EXPECT_TRUE(got == want);
    }
    Sound* looped = nullptr;
    // Wave 1 is the looped one. The end is the last frame inside the loop: 10 + 200 - 1 = 209.
    ASSERT_EQ(sound->getSubSound(1, &looped), ZEVO_OK);
    unsigned int start = 0, end = 0;
    EXPECT_EQ(looped->getLoopPoints(&start, ZEVO_TIMEUNIT_PCM, &end, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(start, 10u);
    EXPECT_EQ(end, 209u) << "loop end = start + length - 1";
    EXPECT_EQ(sound->release(), ZEVO_OK);
}

TEST(CodecDLS, InstrumentsRegionsAndArticulationAsWritten)
{
    CodecGlobals globals;
    Engine e;
    Sound* sound = nullptr;
    // Opening only is enough here, as the test looks at the tables the codec parsed and not at
    // sample data.
    ASSERT_EQ(e.open(standardCollection(), ZEVO_CREATESAMPLE | ZEVO_OPENONLY, &sound, { -1 }), ZEVO_OK);
    CodecDLS* dls = dlsOf(sound);
    ASSERT_EQ(dls->numInstruments, 2);
    const DLSInstrument& piano = dls->instruments[0];
    EXPECT_STREQ(piano.name, "Piano");
    EXPECT_EQ(piano.bank, 0u);
    ASSERT_EQ(piano.regionCount, 2u);
    EXPECT_EQ(piano.regions[0].keyHigh, 59);
    // A size of 0 is how a region shows that it brought no wave sample; its other wave sample
    // fields then say nothing about the file.
    EXPECT_EQ(piano.regions[0].waveSample.size, 0u) << "a region without its own wave sample";
    EXPECT_EQ(piano.regions[1].waveSample.unityNote, 72);
    EXPECT_EQ(piano.regions[1].waveSample.fineTune, -20);
    EXPECT_EQ(piano.regions[1].tableIndex, 1u);
    // After the region list: the instrument's own list.
    ASSERT_EQ(piano.articulationCount, 1u);
    EXPECT_EQ(piano.articulation[0].destination, 518);
    EXPECT_EQ(piano.articulation[0].scale, -12000 * 65536);
    EXPECT_EQ(piano.regions[0].articulationCount, 0u);
    const DLSInstrument& kit = dls->instruments[1];
    EXPECT_EQ(kit.bank, 0x80000000u);
    EXPECT_EQ(kit.regions[0].keyGroup, 1);
    // Before the region list: taken by the first region.
    EXPECT_EQ(kit.articulationCount, 0u);
    EXPECT_EQ(kit.regions[0].articulationCount, 1u);
    EXPECT_EQ(dls->waves[1].waveSample.unityNote, 60);
    EXPECT_EQ(dls->waves[1].waveSample.fineTune, 5);
    EXPECT_EQ(sound->release(), ZEVO_OK);
}

TEST(CodecDLS, CountsThatDoNotMatchTheLists)
{
    CodecGlobals globals;
    Engine e;
    const Bytes a = instrument("A", 0, 1, { region(0, 127, 0, 0) });
    // The last argument declares one region while the list holds two, so a reader that trusts the
    // list would report 2 where the test wants 1.
    const Bytes b
        = instrument("B", 0, 2, { region(0, 127, 0, 1), region(0, 127, 0, 0) }, Bytes(), Bytes(), 1);
    const Bytes w0 = wave("w0", 1, 16, 1, kData16);
    const Bytes w1 = wave("w1", 1, 8, 1, kData8);
    struct Case
    {
        const char* what;
        Bytes file;
        int instruments;
        int waves;
    };
    // The third and fourth arguments of collection() are the declared instrument and wave counts,
    // where -1 declares nothing false. In the two expectation columns -1 means that no exact count
    // is required, only the bound checked below. A small excess is kept as declared: one
    // instrument with 3 declared gives 3.
    const Case cases[] = {
        { "fewer instruments declared", collection({ a, b }, { w0, w1 }, 1), 1, 2 },
        { "more instruments declared", collection({ a }, { w0, w1 }, 3), 3, 2 },
        { "fewer waves declared", collection({ a, b }, { w0, w1 }, -1, 1), 2, 1 },
        { "more waves declared than the file could hold", collection({ a }, { w0 }, -1, 0x7FFFFFFF), 1, -1 },
        { "huge instrument count", collection({ a }, { w0 }, 0x40000000), -1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sound* sound = nullptr;
        ASSERT_EQ(e.open(c.file, ZEVO_CREATESAMPLE | ZEVO_OPENONLY, &sound, { -1 }), ZEVO_OK);
        CodecDLS* dls = dlsOf(sound);
        // A RIFF chunk takes at least 8 bytes for its id and size, so a file of n bytes cannot
        // hold more than n / 8 entries. The cast to size_t also makes a negative count fail, since
        // it turns into a huge number.
        if (c.instruments >= 0)
            EXPECT_EQ(dls->numInstruments, c.instruments);
        else
            EXPECT_LE((size_t)dls->numInstruments, c.file.size() / 8) << "bounded by the file's size";
        if (c.waves >= 0)
            EXPECT_EQ(dls->numWaves, c.waves);
        else
            EXPECT_LE((size_t)dls->numWaves, c.file.size() / 8) << "bounded by the file's size";
        // Every case writes "A" first, so entry 0 has a name whatever the declared count did to
        // the rest.
        EXPECT_STREQ(dls->instruments[0].name, "A");
        // Only the case with fewer waves declared gets here, as it is the one that expects exactly
        // two instruments. With 3 declared, entry 1 has no instrument in the file behind it.
        if (dls->numInstruments > 1 && c.instruments == 2) {
            EXPECT_EQ(dls->instruments[1].regionCount, 1u)
                << "the region beyond the declared count is skipped";
        }
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }
}

TEST(CodecDLS, LongNamesAreCutAndFilesWithoutInstrumentsDecline)
{
    CodecGlobals globals;
    Engine e;
    const std::string longName(400, 'n');
    Sound* sound = nullptr;
    ASSERT_EQ(e.open(collection({ instrument(longName, 0, 0, { region(0, 127, 0, 0) }) },
                         { wave("w", 1, 16, 1, kData16) }),
                  ZEVO_CREATESAMPLE | ZEVO_OPENONLY, &sound, { -1 }),
        ZEVO_OK);
    // Of the 400 characters the first 255 remain.
    EXPECT_EQ(std::string(dlsOf(sound)->instruments[0].name), longName.substr(0, 255));
    EXPECT_EQ(sound->release(), ZEVO_OK);
    Sound* none = nullptr;
    // Waves alone do not make a collection: the open must fail, with whatever error. There is no
    // sound to release afterwards.
    EXPECT_NE(e.open(collection({}, { wave("w", 1, 16, 1, kData16) }), ZEVO_CREATESAMPLE, &none), ZEVO_OK);
}

TEST(SoundLoadSubSound, LoadsOneWaveOfAnOpenedCollection)
{
    CodecGlobals globals;
    Engine e;
    Sound* sound = nullptr;
    // An opened-only sound keeps reading the memory it was made from.
    const Bytes file = standardCollection();
    ASSERT_EQ(e.open(file, ZEVO_CREATESAMPLE | ZEVO_OPENONLY, &sound, { -1 }), ZEVO_OK);
    SoundI* s = SoundI::resolve(sound);
    Sound* sub = nullptr;
    // Asking for a sub-sound that is not loaded succeeds and gives null, so callers have to check
    // the pointer as well as the result.
    ASSERT_EQ(sound->getSubSound(1, &sub), ZEVO_OK);
    EXPECT_EQ(sub, nullptr) << "nothing loaded yet";
    // The collection has waves 0 to 3, so 4 is the first index past the end and -1 the one before
    // the start.
    EXPECT_EQ(s->loadSubSound(4, 0x8), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(s->loadSubSound(-1, 0x8), ZEVO_ERR_INVALID_PARAM);
    ASSERT_EQ(s->loadSubSound(1, 0x8), ZEVO_OK);
    ASSERT_EQ(sound->getSubSound(1, &sub), ZEVO_OK);
    ASSERT_NE(sub, nullptr);
    Bytes got = sampleBytes(sub);
    got.resize(kData16.size());
    EXPECT_TRUE(got == kData16) << "the wave's data";
    // The seek chose the wave: the one after it reads with its own format.
    ASSERT_EQ(s->loadSubSound(0, 0x8), ZEVO_OK);
    ASSERT_EQ(sound->getSubSound(0, &sub), ZEVO_OK);
    got = sampleBytes(sub);
    got.resize(kData8.size());
    // Flipping the top bit turns unsigned into signed samples: 0x80, the middle of the unsigned
    // range, becomes 0, and 0x00 becomes -128.
    Bytes signed8 = kData8;
    for (uint8_t& b : signed8)
        b ^= 0x80;
    EXPECT_TRUE(got == signed8);
    // ZEVO_OPENONLY makes the sample and reads nothing into it.
    ASSERT_EQ(s->loadSubSound(3, 0x8 | ZEVO_OPENONLY), ZEVO_OK);
    ASSERT_EQ(sound->getSubSound(3, &sub), ZEVO_OK);
    ASSERT_NE(sub, nullptr);
    got = sampleBytes(sub);
    EXPECT_EQ(got, Bytes(got.size(), 0)) << "silence, not the wave";
    EXPECT_EQ(sound->release(), ZEVO_OK);

    // A sound without sub-sounds.
    Sound* plain = nullptr;
    const Bytes wav = riffWave({ fmtChunk(1, 1, 22050, 16), chunk("data", kData16) });
    ASSERT_EQ(e.open(wav, ZEVO_CREATESAMPLE | ZEVO_OPENONLY, &plain), ZEVO_OK);
    // Index 0 is refused because the sound has no sub-sounds at all, which gives a different error
    // from an index out of range in a collection.
    EXPECT_EQ((SoundI::resolve(plain))->loadSubSound(0, 0x8), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(plain->release(), ZEVO_OK);
}

} // namespace

/*
 * Sends one instance of each instrument kind, plus a bank and a loose waveform resource, through
 * the chunk writer and reader in a single list. The same templated serialize call runs in both
 * directions, so writing and reading follow one order by construction. Round trips at each file
 * version check the fields and the rewritten bytes, with defaults expected where a version lacks a
 * field. The damage tests patch or fill in bad values at version 88 and require that a refused
 * read returns all of its pool memory.
 */
#include "bank_test_support.h"
#include "runtime_test_support.h"
#include "zevo_bankmodel.h"
#include "zevo_chunks_instrument.h"
#include "zevo_globals.h"
#include "zevo_guid.h"
#include "zevo_instrumentmodel.h"
#include "zevo_memory.h"
#include "zevo_property.h"
#include "zevo_resourcemodel.h"

#include <gtest/gtest.h>

using namespace Zevo;
using namespace BankTest;
using RuntimeTest::guid;

namespace {

const uint32_t FORM = RIFF::fourCC("QRX ");

// Holds the models by value, so destroying the struct also has to release what reading allocated
// inside them; the pool comparisons in the damage tests depend on that.
struct Instruments
{
    EffectInstrumentModel effect;
    EventInstrumentModel event;
    MultiInstrumentModel multi;
    ProgrammerInstrumentModel programmer;
    SpawningInstrumentModel spawning;
    WaveformInstrumentModel waveform;
    BankWaveformResourceModel resource;
    LooseWaveformResourceModel loose;
    // Handed to the waveform resource, which must point at this bank after reading. It stays null
    // when writing and in the damage tests, where the owner of the resource is not checked.
    RuntimeBankModel* bank = nullptr;

    // The order of the calls is the order of the chunks in the list, so a change here changes the
    // file and the reader together. The first failing step returns at once, leaving the list chunk
    // without its endChunk.
    template <typename Stream> ZEVO_RESULT serialize(Stream* s)
    {
        RIFF::Chunk list;
        ZEVO_CHECK_RESULT(s->beginListChunk(&list, RIFF::fourCC("INSS")));
        ZEVO_CHECK_RESULT(serializeEffectInstrument(s, &effect));
        ZEVO_CHECK_RESULT(serializeEventInstrument(s, &event));
        ZEVO_CHECK_RESULT(serializeMultiInstrument(s, &multi));
        ZEVO_CHECK_RESULT(serializeProgrammerInstrument(s, &programmer));
        ZEVO_CHECK_RESULT(serializeSpawningInstrument(s, &spawning));
        ZEVO_CHECK_RESULT(serializeWaveformInstrument(s, &waveform));
        ZEVO_CHECK_RESULT(serializeWaveformResource(s, &resource, bank));
        ZEVO_CHECK_RESULT(serializeLooseWaveformResource(s, &loose));
        return s->endChunk(&list);
    }
};

// Fills the base class fields shared by the six kinds. Ids run from n + 1 to n + 4, and callers
// pass n in steps of ten, so an id read into the wrong kind shows up: the effect's output is
// guid(13), the event's guid(23).
void fillCommon(InstrumentModel* i, uint32_t n)
{
    i->mTimeline = guid(n + 1);
    i->mVolume = -3.0f;
    i->mPitch = 1.0f;
    // A negative count checks that the sign survives the file.
    i->mLoopCount = -1;
    i->mCutoff = 1;
    i->m3DDistanceOffset = 2.0f;
    i->mTriggerChance = 75.0f;
    i->mTriggerDelayMinimum = 0.1f;
    i->mTriggerDelayMaximum = 0.2f;
    i->mQuantization = Quantization{ 1, 2 };
    i->mAutopitchParameter = guid(n + 2);
    i->mAutopitchReference = 0.5f;
    i->mProperty9 = 4.0f;
    i->mMaximumPolyphony = 3;
    i->mOutput = guid(n + 3);
    i->mOutputSpeakerMode = ZEVO_SPEAKERMODE_STEREO;
    i->mPolyphonyLimitBehavior = 2;
    i->mLeftTrimOffset = 480;
    i->mInitialSeekPercent = 25.0f;
    i->mAutopitchAtMinimum = 0.25f;
    // Property 0 gets a controller so that there is a driven property to carry; expectCommon looks
    // for exactly this one.
    ModelProperty* p = nullptr;
    i->getOrCreateProperty(0, &p);
    p->mControllers.add(guid(n + 4));
}

void fill(Instruments* s)
{
    s->effect.mID = guid(10);
    s->effect.mEffect = guid(11);
    fillCommon(&s->effect, 10);
    s->event.mID = guid(20);
    s->event.mEvent = guid(21);
    s->event.mSnapshotIntensity = 60.0f;
    // Gives stubs with property indices 1000 and 1001, parameters guid(22) and guid(23), and
    // initial values 0 and 0.5. After reading, index 1001 must also be found as a property of the
    // instrument.
    for (uint32_t k = 0; k < 2; k++) {
        ParameterStub* stub = allocModel<ParameterStub>(ZEVO_SRC, __LINE__);
        stub->mPropertyIndex = 1000 + k;
        stub->mParameter = guid(22 + k);
        stub->mInitialValue = 0.5f * (float)k;
        s->event.mParameterStubs.addTail(&stub->mNode);
    }
    fillCommon(&s->event, 20);
    s->multi.mID = guid(30);
    s->multi.mPlayMode = 2;
    s->multi.mSelectionMode = 1;
    s->multi.mEntries.add(PlaylistEntry{ guid(31), 1.0f });
    s->multi.mEntries.add(PlaylistEntry{ guid(32), 3.0f });
    fillCommon(&s->multi, 30);
    s->programmer.mID = guid(40);
    s->programmer.mInstrumentName.assign("dialogue");
    fillCommon(&s->programmer, 40);
    s->spawning.mID = guid(50);
    s->spawning.mMaximumSpawnPolyphony = 4;
    s->spawning.mSpawnCount = 9;
    // Reading accepts only a range with 0 < minimum <= maximum, so the default fixture has to keep
    // to it or the tests that expect a good read would fail.
    s->spawning.mSpawnTimeMinimum = 0.5f;
    s->spawning.mSpawnTimeMaximum = 1.5f;
    s->spawning.mSpawnPolyphonyLimitBehavior = 3;
    s->spawning.mPlayMode = 0;
    s->spawning.mSelectionMode = 1;
    s->spawning.mEntries.add(PlaylistEntry{ guid(51), 2.0f });
    fillCommon(&s->spawning, 50);
    s->waveform.mID = guid(60);
    // Differs on purpose from the resource's loading mode 2 below, so the round trip can tell
    // which of the two values a version carried.
    s->waveform.mMode = 1;
    s->waveform.mResource = guid(61);
    fillCommon(&s->waveform, 60);
    s->resource.mID = guid(61);
    s->resource.mSource.mSoundBankIndex = 2;
    s->resource.mSource.mSubsoundIndex = 17;
    s->resource.mLoadingMode = 2;
    s->loose.mID = guid(70);
    s->loose.mPath.assign("sfx/door.wav");
    s->loose.mLoadingMode = 0;
}

Bytes write(Instruments* s, int version)
{
    MemorySerializer out;
    RIFF::WriteStream stream(&out);
    EXPECT_EQ(stream.open(FORM, version), ZEVO_OK);
    EXPECT_EQ(s->serialize(&stream), ZEVO_OK);
    EXPECT_EQ(stream.close(), ZEVO_OK);
    return bytesOf(out);
}

// Returns the first error instead of failing the test, since the damage tests expect errors. On
// failure the models may be partly filled.
ZEVO_RESULT read(const Bytes& file, Instruments* s)
{
    MemoryInput in(file);
    RIFF::ReadStream stream(&in.mReader);
    ZEVO_CHECK_RESULT(stream.open(FORM));
    return s->serialize(&stream);
}

// Here a is the original and b the model read back. Fields newer than the file are expected at
// their defaults; at version 71, for example, the trim offset is 480 while the seek percentage is
// still 0.
void expectCommon(const InstrumentModel& a, const InstrumentModel& b, int version)
{
    EXPECT_EQ(b.mTimeline, a.mTimeline);
    EXPECT_EQ(b.mLoopCount, -1);
    EXPECT_EQ(b.mCutoff, 1);
    EXPECT_EQ(b.mTriggerDelayMaximum, a.mTriggerDelayMaximum);
    EXPECT_EQ(b.mQuantization.unit, 1u);
    EXPECT_EQ(b.mAutopitchParameter, a.mAutopitchParameter);
    EXPECT_EQ(b.mProperty9, 4.0f);
    EXPECT_EQ(b.mMaximumPolyphony, 3);
    EXPECT_EQ(b.mOutput, a.mOutput);
    EXPECT_EQ(b.mOutputSpeakerMode, a.mOutputSpeakerMode);
    EXPECT_EQ(b.mPolyphonyLimitBehavior, version >= 53 ? 2u : 0u);
    EXPECT_EQ(b.mLeftTrimOffset, version >= 71 ? 480u : 0u);
    EXPECT_EQ(b.mInitialSeekPercent, version >= 72 ? 25.0f : 0.0f);
    EXPECT_EQ(b.mAutopitchAtMinimum, version >= 80 ? 0.25f : 0.0f);
    ModelProperty* p = b.findProperty(0);
    // Guards the dereference below. A fatal assertion leaves only this helper, so the caller goes
    // on to its next instrument.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mControllers.count(), 1);
}

TEST(InstrumentChunks, RoundTripEveryKindAtEveryVersion)
{
    Instruments original;
    fill(&original);
    RuntimeBankModel bank(nullptr);
    for (int version = RIFF::OLDEST_FILEVERSION; version <= RIFF::CURRENT_FILEVERSION; version++) {
        SCOPED_TRACE(version);
        Bytes first = write(&original, version);
        Instruments back;
        // Must be set before reading, because the reader stores the pointer in the resource's
        // source.
        back.bank = &bank;
        ASSERT_EQ(read(first, &back), ZEVO_OK);
        // A value that a version does not carry may differ in the model, but it must not alter the
        // bytes written at that version.
        EXPECT_EQ(write(&back, version), first);
        expectCommon(original.effect, back.effect, version);
        expectCommon(original.event, back.event, version);
        expectCommon(original.multi, back.multi, version);
        expectCommon(original.programmer, back.programmer, version);
        expectCommon(original.spawning, back.spawning, version);
        expectCommon(original.waveform, back.waveform, version);
        EXPECT_EQ(back.effect.mEffect, guid(11));
        EXPECT_EQ(back.event.mSnapshotIntensity, 60.0f);
        int stubs = 0;
        for (LinkedListNode* n = back.event.mParameterStubs.getNext(); n != &back.event.mParameterStubs; n = n->getNext())
            stubs++;
        EXPECT_EQ(stubs, 2);
        EXPECT_NE(back.event.findProperty(1001), nullptr) << "stubs expose their properties";
        ASSERT_EQ(back.multi.mEntries.count(), 2);
        EXPECT_EQ(back.multi.mEntries[1].weight, 3.0f);
        EXPECT_EQ(back.multi.mPlayMode, 2u);
        EXPECT_STREQ(back.programmer.mInstrumentName.c_str(), "dialogue");
        EXPECT_EQ(back.spawning.mSpawnCount, 9);
        EXPECT_EQ(back.spawning.mSpawnTimeMaximum, 1.5f);
        EXPECT_EQ(back.spawning.mSpawnPolyphonyLimitBehavior, version >= 57 ? 3u : 0u);
        // The mode travels with the instrument below version 70 and with the resource from 70 on.
        // The side that is not stored reads as 3: version 69 gives mode 1 and loading mode 3,
        // version 70 gives 3 and 2.
        EXPECT_EQ(back.waveform.mMode, version < 70 ? 1u : 3u);
        EXPECT_EQ(back.waveform.mResource, guid(61));
        EXPECT_EQ(back.resource.mSource.mBank, &bank);
        EXPECT_EQ(back.resource.mSource.mSubsoundIndex, 17u);
        EXPECT_EQ(back.resource.mLoadingMode, version >= 70 ? 2u : 3u);
        EXPECT_STREQ(back.loose.mPath.c_str(), "sfx/door.wav");
        EXPECT_EQ(back.loose.mLoadingMode, version >= 70 ? 0u : 3u);
    }
}

TEST(InstrumentChunks, DamagedPlaylistModeIsRefusedAndLeavesNoMemory)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    Instruments original;
    fill(&original);
    Bytes good = write(&original, 88);
    size_t plst = 0;
    // Takes the first "PLST" in the file. The multi instrument is written before the spawning one,
    // so its playlist comes ahead of the other. The bound i + 4 keeps the four-byte compare inside
    // the buffer.
    for (size_t i = 0; i + 4 <= good.size(); i++)
        if (memcmp(&good[i], "PLST", 4) == 0) {
            plst = i;
            break;
        }
    // Offset 0 can stand for "not found" because the file begins with its own header.
    ASSERT_NE(plst, 0u);
    // 4 is the first refused value and 3 the last accepted one. The accepted case shows that the
    // refusal comes from the value and not from patching the byte.
    for (uint8_t mode : { 4, 3 }) {
        Bytes file = good;
        // Eight bytes skip the chunk's id and size, which leaves the first byte of its content.
        file[plst + 8] = mode;
        unsigned int start = gGlobals->mMemPool->getCurrentAlloced();
        {
            Instruments back;
            // The cast prints the mode as a number; a uint8_t would be streamed as a character.
            EXPECT_EQ(read(file, &back), mode < 4 ? ZEVO_OK : ZEVO_ERR_FILE_BAD) << (int)mode;
        }
        EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), start);
    }
}

// A spawning instrument's spawn time range is read only when it can be drawn from: a minimum above 0 and not
// above the maximum. An empty or reversed range (a damaged word) refuses the bank and leaves no memory.
TEST(InstrumentChunks, ASpawnTimeRangeThatCannotBeDrawnFromIsRefused)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    // Equal bounds are allowed, and 1e-9 shows that the lower limit is strictly zero with no
    // tolerance around it. The writer does not check the range, so the bad ones do reach the file.
    const struct
    {
        float minimum, maximum;
        ZEVO_RESULT result;
    } cases[] = { { 0.5f, 1.5f, ZEVO_OK },           { 0.01f, 0.01f, ZEVO_OK },        { 1e-9f, 1e-9f, ZEVO_OK },
                  { 0.15f, 0.0f, ZEVO_ERR_FILE_BAD }, { 1.5f, 0.5f, ZEVO_ERR_FILE_BAD }, { 0.0f, 0.0f, ZEVO_ERR_FILE_BAD },
                  { 0.0f, 1.0f, ZEVO_ERR_FILE_BAD },  { -0.1f, 1.0f, ZEVO_ERR_FILE_BAD } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << " to " << c.maximum);
        Instruments original;
        fill(&original);
        original.spawning.mSpawnTimeMinimum = c.minimum;
        original.spawning.mSpawnTimeMaximum = c.maximum;
        const Bytes file = write(&original, 88);
        const unsigned int start = gGlobals->mMemPool->getCurrentAlloced();
        {
            Instruments back;
            ASSERT_EQ(read(file, &back), c.result);
            if (c.result == ZEVO_OK) {
                // Exact comparison is right here, since the same 32-bit floats are stored and read
                // without any arithmetic.
                EXPECT_EQ(back.spawning.mSpawnTimeMinimum, c.minimum);
                EXPECT_EQ(back.spawning.mSpawnTimeMaximum, c.maximum);
            }
        }
        EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), start);
    }
}

} // namespace

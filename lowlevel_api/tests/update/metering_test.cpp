// Level metering as the update publishes it: the levels the mixer measured, the engine's list of metered units
// and its count of enabled sides.
#include "update_test_support.h"

#include "zevo.h"
#include "zevo_dspi.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace Zevo;
using namespace UpdateTest;

namespace {

// Holds the handles of one unit under test: the public unit, its internal object and the group it
// heads. addConstantUnit fills them one step at a time, so a pointer stays null until the step
// that sets it has run, and removeUnit undoes the setup.
struct MeteredUnit
{
    DSP* unit = nullptr;
    DSPI* internal = nullptr;
    ChannelGroup* group = nullptr;
};

// A constant unit at the head of a group of its own under the master group.
void addConstantUnit(System* system, int slot, float left, float right, MeteredUnit* out)
{
    ZEVO_DSP_DESCRIPTION description = constantDescription(slot, left, right);
    // A failed ASSERT leaves only this helper, not the test that called it. That is why callers
    // wrap the call in ASSERT_NO_FATAL_FAILURE, which stops the test too.
    ASSERT_EQ(system->createDSP(&description, &out->unit), ZEVO_OK);
    // The registration and batch read tests work on the internal object, so it is looked up once
    // here.
    ASSERT_EQ(DSPI::validate(out->unit, &out->internal, nullptr), ZEVO_OK);
    ASSERT_EQ(system->createChannelGroup(description.name, &out->group), ZEVO_OK);
    ASSERT_EQ(out->group->addDSP(0, out->unit), ZEVO_OK);
    ASSERT_EQ(out->unit->setActive(true), ZEVO_OK);
}

// Takes the unit out of its group before releasing it, and releases the group last. The pointers
// in `m` are not cleared, so it must not be used again without a new setup.
void removeUnit(MeteredUnit* m)
{
    ASSERT_EQ(m->group->removeDSP(m->unit), ZEVO_OK);
    ASSERT_EQ(m->unit->release(), ZEVO_OK);
    ASSERT_EQ(m->group->release(), ZEVO_OK);
}

TEST(Metering, TheUpdatePublishesTheLevelsOfTheBlocksMixedSinceTheLastOne)
{
    TempFolder folder;
    // Locals are destroyed in reverse order, so the engine goes before the folder that holds its
    // file.
    WavEngine engine(folder.file("mix.wav"), 4);
    ASSERT_EQ(engine.initResult, ZEVO_OK);
    MeteredUnit m;
    ASSERT_NO_FATAL_FAILURE(addConstantUnit(engine.system, 0, 0.25f, -0.5f, &m));
    // The flags are the input side, then the output side. Only the output is metered, which the
    // refusal at the end of the test depends on.
    ASSERT_EQ(m.unit->setMeteringEnabled(false, true), ZEVO_OK);

    DspMeteringInfo info;
    // With each byte 0xFF, numsamples cannot read as 0 unless the call below writes it.
    memset(&info, 0xFF, sizeof(info));
    ASSERT_EQ(m.unit->getMeteringInfo(nullptr, &info), ZEVO_OK);
    EXPECT_EQ(info.numsamples, 0) << "nothing is published before an update";

    // The non-real-time writer mixes one block per update, before the update publishes.
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(engine.system->update(), ZEVO_OK);
    ASSERT_EQ(m.unit->getMeteringInfo(nullptr, &info), ZEVO_OK);
    // Three updates mixed three blocks, yet one block is reported: each update publishes only what
    // was mixed since the one before, not a running total.
    EXPECT_EQ(info.numsamples, (int)kBlock);
    EXPECT_EQ(info.numchannels, 2);
    EXPECT_FLOAT_EQ(info.peaklevel[0], 0.25f);
    // A peak is a magnitude: the right channel carries -0.5 and reads 0.5.
    EXPECT_FLOAT_EQ(info.peaklevel[1], 0.5f);
    // The RMS of a constant is its magnitude, here sqrt(0.25 * 0.25) = 0.25. The tolerance leaves
    // room for rounding in the sum of squares.
    EXPECT_NEAR(info.rmslevel[0], 0.25f, 1e-5f);
    EXPECT_NEAR(info.rmslevel[1], 0.5f, 1e-5f);
    // The input side was not asked for.
    EXPECT_EQ(m.unit->getMeteringInfo(&info, nullptr), ZEVO_ERR_BADCOMMAND_TYPE);

    ASSERT_NO_FATAL_FAILURE(removeUnit(&m));
}

TEST(Metering, AUnitNoLongerMixedHasItsLevelsClearedAfterTwoBlocks)
{
    TempFolder folder;
    WavEngine engine(folder.file("mix.wav"), 4);
    ASSERT_EQ(engine.initResult, ZEVO_OK);
    MeteredUnit m;
    ASSERT_NO_FATAL_FAILURE(addConstantUnit(engine.system, 0, 0.25f, -0.5f, &m));
    ASSERT_EQ(m.unit->setMeteringEnabled(false, true), ZEVO_OK);
    for (int i = 0; i < 2; i++)
        ASSERT_EQ(engine.system->update(), ZEVO_OK);
    // Only the tie to the group is cut. The unit stays alive with metering on, so its levels can
    // still be asked for while nothing mixes it.
    ASSERT_EQ(m.group->removeDSP(m.unit), ZEVO_OK);

    DspMeteringInfo info;
    ASSERT_EQ(engine.system->update(), ZEVO_OK);
    ASSERT_EQ(m.unit->getMeteringInfo(nullptr, &info), ZEVO_OK);
    EXPECT_FLOAT_EQ(info.peaklevel[0], 0.25f) << "the last levels stay for two blocks";
    // With the update above, this makes four blocks since the removal, well past the two for which
    // the last levels stay.
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(engine.system->update(), ZEVO_OK);
    ASSERT_EQ(m.unit->getMeteringInfo(nullptr, &info), ZEVO_OK);
    EXPECT_EQ(info.numsamples, 0);
    EXPECT_EQ(info.peaklevel[0], 0.0f);
    // removeUnit does not fit here, because the unit has already left its group.
    ASSERT_EQ(m.unit->release(), ZEVO_OK);
    ASSERT_EQ(m.group->release(), ZEVO_OK);
}

TEST(Metering, TheEngineCountsEnabledSidesAndListsEachMeteredUnitOnce)
{
    TempFolder folder;
    WavEngine engine(folder.file("mix.wav"), 4);
    ASSERT_EQ(engine.initResult, ZEVO_OK);
    SystemI* systemi = internalOf(engine.system);
    ASSERT_NE(systemi, nullptr);
    // Both counts are compared as differences from these, so the checks hold whatever the engine
    // itself already meters.
    const int baseSides = systemi->mNumMeteringEnabled;
    const int baseUnits = systemi->mMeteringHead.count();

    MeteredUnit a, b;
    ASSERT_NO_FATAL_FAILURE(addConstantUnit(engine.system, 0, 0.1f, 0.1f, &a));
    ASSERT_NO_FATAL_FAILURE(addConstantUnit(engine.system, 1, 0.2f, 0.2f, &b));

    struct Step
    {
        // `sides` and `units` are totals over a and b after the step, relative to the base counts,
        // not the change the step makes.
        MeteredUnit* unit;
        bool input, output;
        int sides, units;
    };
    // Sides and units move apart: a with both sides gives 2 sides in 1 unit, and b's output makes
    // that 3 in 2. Dropping a's input leaves 2 sides but still 2 units, since a unit leaves the
    // list only when its last side is turned off.
    const Step steps[] = {
        { &a, true, true, 2, 1 },   { &b, false, true, 3, 2 }, { &a, false, true, 2, 2 },
        { &a, false, true, 2, 2 }, // asking again changes nothing
        { &a, false, false, 1, 1 }, { &b, false, false, 0, 0 },
    };
    for (const Step& s : steps) {
        ASSERT_EQ(s.unit->unit->setMeteringEnabled(s.input, s.output), ZEVO_OK);
        EXPECT_EQ(systemi->mNumMeteringEnabled - baseSides, s.sides);
        EXPECT_EQ(systemi->mMeteringHead.count() - baseUnits, s.units);
        // An update after each step makes the engine publish with the list as that step left it.
        ASSERT_EQ(engine.system->update(), ZEVO_OK);
    }

    // Registration refuses what would corrupt the list: no unit, a unit without metering, one listed twice.
    ASSERT_EQ(a.unit->setMeteringEnabled(false, true), ZEVO_OK);
    EXPECT_EQ(systemi->registerMeteringContext(nullptr), ZEVO_ERR_INVALID_PARAM);
    // The last step turned b's metering off, so b is the unit without metering; a was just turned
    // on again and is the one already listed.
    EXPECT_EQ(systemi->registerMeteringContext(b.internal), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(systemi->registerMeteringContext(a.internal), ZEVO_ERR_INVALID_PARAM);
    // The one unit is a: the three refusals changed nothing.
    EXPECT_EQ(systemi->mMeteringHead.count() - baseUnits, 1);

    // A released unit leaves the list; the next update does not reach it.
    for (MeteredUnit* m : { &a, &b })
        ASSERT_NO_FATAL_FAILURE(removeUnit(m));
    ASSERT_EQ(engine.system->update(), ZEVO_OK);
    EXPECT_EQ(systemi->mMeteringHead.count(), baseUnits);
    // Unit a was still metered when it was released, so the release itself has to give back its
    // enabled side as well as its place in the list.
    EXPECT_EQ(systemi->mNumMeteringEnabled, baseSides);
    ASSERT_EQ(engine.system->update(), ZEVO_OK);
}

TEST(Metering, MeteringTurnedOffAndOnWhileTheMixerThreadMetersKeepsMeasuring)
{
    // A real-time mixer meters the unit on its own thread while the API thread frees and makes the unit's
    // metering state again and again; whenever metering is on, the levels of the blocks come through.
    System* system = nullptr;
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    ASSERT_EQ(system->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
    // Unlike with the WAV writer, an update does not mix a block here, so the test has to wait for
    // levels to arrive.
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
    ASSERT_EQ(system->init(4, 0, nullptr), ZEVO_OK);
    MeteredUnit m;
    ASSERT_NO_FATAL_FAILURE(addConstantUnit(system, 0, 0.25f, -0.5f, &m));
    for (int round = 0; round < 20; round++) {
        ASSERT_EQ(m.unit->setMeteringEnabled(false, true), ZEVO_OK);
        DspMeteringInfo info;
        // Clearing the struct each round makes the loop below run at least once and keeps the last
        // round's levels from passing for new ones.
        memset(&info, 0, sizeof(info));
        // The deadline only bounds a failing run; a passing one leaves the loop at the first
        // samples. The steady clock is not moved by changes to the system time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (info.numsamples == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_EQ(system->update(), ZEVO_OK);
            ASSERT_EQ(m.unit->getMeteringInfo(nullptr, &info), ZEVO_OK);
        }
        // The loop also ends at the deadline, and this check tells the two endings apart.
        ASSERT_GT(info.numsamples, 0) << "round " << round;
        EXPECT_FLOAT_EQ(info.peaklevel[0], 0.25f) << "round " << round;
        EXPECT_FLOAT_EQ(info.peaklevel[1], 0.5f) << "round " << round;
        ASSERT_EQ(m.unit->setMeteringEnabled(false, false), ZEVO_OK);
        // The refusal holds as soon as metering is off, with no update in between.
        EXPECT_EQ(m.unit->getMeteringInfo(nullptr, &info), ZEVO_ERR_BADCOMMAND_TYPE) << "round " << round;
    }
    ASSERT_NO_FATAL_FAILURE(removeUnit(&m));
    EXPECT_EQ(system->release(), ZEVO_OK);
}

// A batch read answers for each unit what reading it alone would: the same levels (only the reported channels
// written), the same refusals, and units of another engine are refused instead of read under the wrong lock.
TEST(Metering, ABatchReadAnswersForEachUnitWhatReadingItAloneWould)
{
    TempFolder folder;
    WavEngine engine(folder.file("mix.wav"), 4);
    // The second engine exists only to own `foreign`.
    WavEngine other(folder.file("other.wav"), 4);
    ASSERT_EQ(engine.initResult, ZEVO_OK);
    ASSERT_EQ(other.initResult, ZEVO_OK);
    MeteredUnit a, b, foreign;
    ASSERT_NO_FATAL_FAILURE(addConstantUnit(engine.system, 0, 0.25f, -0.5f, &a));
    ASSERT_NO_FATAL_FAILURE(addConstantUnit(engine.system, 1, 0.75f, 0.125f, &b));
    ASSERT_NO_FATAL_FAILURE(addConstantUnit(other.system, 0, 0.5f, 0.5f, &foreign));
    ASSERT_EQ(a.unit->setMeteringEnabled(true, true), ZEVO_OK);
    ASSERT_EQ(b.unit->setMeteringEnabled(false, true), ZEVO_OK);
    ASSERT_EQ(foreign.unit->setMeteringEnabled(false, true), ZEVO_OK);
    // Both engines are updated, so `foreign` has had blocks mixed and published too, and its
    // refusal below cannot come from a lack of levels.
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(engine.system->update(), ZEVO_OK);
        ASSERT_EQ(other.system->update(), ZEVO_OK);
    }

    struct Case
    {
        // `input` and `output` choose which destinations are passed; a side not asked for gets a
        // null pointer.
        const char* name;
        DSPI* unit;
        bool input, output;
        ZEVO_RESULT expected;
    };
    // The first two entries must stay in place: the level checks at the end read them by index, as
    // a and b.
    const Case cases[] = {
        { "both sides", a.internal, true, true, ZEVO_OK },
        { "output only", b.internal, false, true, ZEVO_OK },
        { "a side not metered", b.internal, true, true, ZEVO_ERR_BADCOMMAND_TYPE },
        { "no side asked", a.internal, false, false, ZEVO_ERR_INVALID_PARAM },
        { "no unit", nullptr, false, true, ZEVO_ERR_INVALID_PARAM },
        { "a unit of another engine", foreign.internal, false, true, ZEVO_ERR_INVALID_PARAM },
    };
    // Being a constant expression, the count can size the arrays below.
    const int count = (int)(sizeof(cases) / sizeof(cases[0]));
    DspMeteringInfo got[count][2];
    DspMeteringRead reads[count];
    // The fill pattern shows which bytes a read wrote, including those of channels beyond the
    // reported ones.
    memset(got, 0xA5, sizeof(got));
    // Each result starts as an error no case expects, so an entry the batch skipped would fail its
    // check.
    for (int i = 0; i < count; i++)
        reads[i] = DspMeteringRead { cases[i].unit, cases[i].input ? &got[i][0] : nullptr,
                                     cases[i].output ? &got[i][1] : nullptr, ZEVO_ERR_INTERNAL };
    DSPI::readMeteringLevels(internalOf(engine.system), reads, count);

    for (int i = 0; i < count; i++) {
        const Case& c = cases[i];
        EXPECT_EQ(reads[i].result, c.expected) << c.name;
        if (c.expected != ZEVO_OK) {
            DspMeteringInfo untouched[2];
            memset(untouched, 0xA5, sizeof(untouched));
            EXPECT_EQ(memcmp(got[i], untouched, sizeof(untouched)), 0) << c.name << ": a refused read writes nothing";
            continue;
        }
        DspMeteringInfo alone[2];
        // The same pattern as in `got` is needed for a whole-struct comparison: bytes that neither
        // read writes then match, and a side not asked for compares equal as well.
        memset(alone, 0xA5, sizeof(alone));
        ASSERT_EQ(c.unit->getMeteringLevels(c.input ? &alone[0] : nullptr, c.output ? &alone[1] : nullptr), ZEVO_OK);
        EXPECT_EQ(memcmp(got[i], alone, sizeof(alone)), 0) << c.name;
        // Only the output side is checked, since each accepted case asks for it.
        EXPECT_EQ(got[i][1].numchannels, 2) << c.name;
    }
    // Fixed values guard against both ways of reading agreeing on a wrong level: b's left output
    // is 0.75, and a's right output of -0.5 has a peak of 0.5.
    EXPECT_FLOAT_EQ(got[1][1].peaklevel[0], 0.75f);
    EXPECT_FLOAT_EQ(got[0][1].peaklevel[1], 0.5f);

    for (MeteredUnit* m : { &a, &b, &foreign })
        ASSERT_NO_FATAL_FAILURE(removeUnit(m));
}

} // namespace

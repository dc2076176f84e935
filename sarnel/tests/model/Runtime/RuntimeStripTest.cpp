// Bus twins: what a bus pushes when it builds and in which order, its polyphony values, its
// validity without an output, re-routing in place or by a rebuild, and the project mixer's buses in the runtime.
#include "RuntimeEditRecorder.h"
#include "RuntimeTwinTestSupport.h"

#include "Model/MixerMaster.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "UndoStack.h"

#include <algorithm>
#include <memory>

namespace {

using Lines = std::vector<std::string>;

// Drives a master bus and a group bus directly through their setters and reads back, as lines of
// text, what reached the sound runtime. Each take() hands over the lines gathered since the last
// one, so a test empties the recorder just before the step it checks. A group bus is valid only
// while its output is, and setHeldInvalid() on either bus forces a teardown or a rebuild without
// touching the routing. The last test takes its buses from the project mixer instead, where
// deleting and undoing model objects drives the twins.
class RuntimeStripTest : public RuntimeTwinTest
{
protected:
    void SetUp() override
    {
        RuntimeTwinTest::SetUp();
        // Buses of an event's own mixer: the project mixer has its master bus already.
        master = std::make_unique<RuntimeMasterBus>(QUuid::createUuid(), modelObject("Master"), RuntimeBus::EventMixerBus);
        group = std::make_unique<RuntimeGroupBus>(QUuid::createUuid(), modelObject("Group"), RuntimeBus::EventMixerBus);
        recorder = std::make_unique<RuntimeEditRecorder>(sound->runtime());
    }
    void TearDown() override
    {
        // Released in reverse order of creation: the group may still be routed into the master, so
        // it goes first, and all three go before the base fixture takes down the sound system they
        // were made on.
        recorder.reset();
        group.reset();
        master.reset();
        RuntimeTwinTest::TearDown();
    }

    std::unique_ptr<RuntimeMasterBus> master;
    std::unique_ptr<RuntimeGroupBus> group;
    std::unique_ptr<RuntimeEditRecorder> recorder;
};

} // namespace

TEST_F(RuntimeStripTest, ValuesStoredWhileInvalidReachTheRuntimeInBuildOrder)
{
    // The group waits for its output.
    master->setHeldInvalid(true);
    // The output is linked but held invalid, so the group stays invalid too and every setter below
    // can only store its value.
    group->setOutput(master.get());
    group->setPitch(12.0f);
    group->setInputChannelFormat(1);
    group->setOutputChannelFormat(0);
    group->setMonitorMuted(true);
    group->setVolume(-6.0f);
    group->setMaxInstances(64);
    group->setInstanceStealing(1);
    EXPECT_FALSE(group->isValid());
    EXPECT_EQ(recorder->take(), Lines {});

    master->setHeldInvalid(false);
    ASSERT_TRUE(group->isValid());
    const Lines lines = recorder->take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "create master bus") << "the output builds first";
    // The master's lines come first, so the comparison starts at the group's own creation. It runs
    // to the end of the log, which means an extra or repeated push after the build fails it as
    // well.
    const auto groupStart = std::find(lines.begin(), lines.end(), "create group bus");
    // The order is the build's own, not that of the setter calls: polyphony and stealing come
    // before routing, and volume is last although it was set before the instance limit. Values are
    // translated on the way: stealing 1 arrives as 3, input format 1 as layout 3, output format 0
    // as layout 2.
    const Lines built { "create group bus", "polyphony 64", "stealing 3", "routed", "pitch 12", "input layout 3",
        "output layout 2", "mute", "volume -6" };
    EXPECT_EQ(Lines(groupStart, lines.end()), built);

    // Valid, each setter pushes at once.
    group->setVolume(-12.0f);
    group->setPitch(-3.0f);
    EXPECT_EQ(recorder->take(), (Lines { "volume -12", "pitch -3" }));

    group->setHeldInvalid(true);
    const Lines torn = recorder->take();
    // Gives the index of a line, or the size of the log when the line is absent. An order check
    // alone would pass if only the later line were absent, so the last check proves that the
    // destroy was really logged.
    const auto at = [&](const char* line) { return std::find(torn.begin(), torn.end(), line) - torn.begin(); };
    EXPECT_LT(at("unrouted"), at("destroy group bus"));
    EXPECT_LT(at("destroy group bus"), std::ptrdiff_t(torn.size()));
}

TEST_F(RuntimeStripTest, PolyphonyLimitsAndStealingAreMappedForTheRuntime)
{
    group->setOutput(master.get());
    ASSERT_TRUE(group->isValid());
    const struct
    {
        int maxInstances;
        const char* pushed;
    } limits[] = {
        { 64, "polyphony 64" },
        { 65, "polyphony 2147483647" },
        { 100, "polyphony 2147483647" },
        { 1, "polyphony 1" },
    };
    for (const auto& c : limits) {
        SCOPED_TRACE(c.maxInstances);
        recorder->take();
        group->setMaxInstances(c.maxInstances);
        EXPECT_EQ(recorder->take(), Lines { c.pushed });
    }
    const struct
    {
        int stealing;
        const char* pushed;
    } behaviours[] = {
        { 0, "stealing 2" }, // oldest
        { 1, "stealing 3" }, // quietest
        { 2, "stealing 1" }, // virtualize
        { 3, "stealing 0" }, // none
        { 7, "stealing 0" },
    };
    group->setInstanceStealing(3);
    for (const auto& c : behaviours) {
        SCOPED_TRACE(c.stealing);
        // Each case starts from a different setting, so the call under test is a real change: case
        // 3 starts from 0, the others from 3. The take() after it drops the push of this
        // preparation. Going from 3 to 7 still pushes, although both end up as 0 in the runtime.
        group->setInstanceStealing(c.stealing == 3 ? 0 : 3);
        recorder->take();
        group->setInstanceStealing(c.stealing);
        EXPECT_EQ(recorder->take(), Lines { c.pushed });
    }
}

// A valid bus rerouted onto a valid output moves in place: nothing routed through it is rebuilt (an event
// and its audition stay). Onto an output that is not valid it goes invalid with what is routed through it,
// what is routed through it first, and is rebuilt once the output is.
TEST_F(RuntimeStripTest, AnInputBusNeedsNoOutputAndReRoutingMovesTheBusOrRebuildsIt)
{
    EXPECT_FALSE(group->isValid()) << "a group bus without an output";
    RuntimeInputBus input(QUuid::createUuid(), modelObject("Input"));
    EXPECT_TRUE(input.isValid()) << "an input bus without an output";
    EXPECT_TRUE(input.inputBusHandle().model() != nullptr);

    RuntimeMasterBus other(QUuid::createUuid(), modelObject("Other"), RuntimeBus::EventMixerBus);
    group->setOutput(master.get());
    ASSERT_TRUE(group->isValid());
    // Makes a chain of behind, group and master, so the test can see what a move of the middle bus
    // does to the bus feeding it.
    RuntimeReturnBus behind(QUuid::createUuid(), modelObject("Behind"), RuntimeBus::EventMixerBus);
    behind.setOutput(group.get());
    ASSERT_TRUE(behind.isValid());
    ASSERT_TRUE(other.isValid());
    recorder->take();

    ZEVO_GUID buffer;
    group->setOutput(&other);
    Lines lines = recorder->take();
    for (const std::string& line : lines) {
        // rfind with position 0 matches only at the start of the line, so this rejects every line
        // that begins with the word and leaves routing lines alone.
        EXPECT_NE(line.rfind("create", 0), 0u) << line;
        EXPECT_NE(line.rfind("destroy", 0), 0u) << line;
    }
    EXPECT_TRUE(group->isValid());
    EXPECT_TRUE(behind.isValid());
    // Checked in the runtime's own model: the group now outputs to the other bus, while the return
    // bus still outputs to the same group.
    EXPECT_TRUE(group->routableHandle()->output().id() == other.busHandle()->mixinId(&buffer));
    EXPECT_TRUE(behind.routableHandle()->output().id() == group->busHandle()->mixinId(&buffer));

    // The group is still routed into the other bus, so holding the master invalid does not touch
    // it yet. Only the next line, which moves it onto the invalid master, takes it down.
    master->setHeldInvalid(true);
    group->setOutput(master.get());
    EXPECT_FALSE(group->isValid());
    EXPECT_FALSE(behind.isValid());
    lines = recorder->take();
    const auto at = [&](const char* line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    EXPECT_LT(at("destroy return bus"), at("destroy group bus")) << "what is routed through it goes first";
    EXPECT_LT(at("destroy group bus"), Lines::difference_type(lines.size()));
    // Releasing the master rebuilds the chain from the output inwards: the group needs the master,
    // and the return bus needs the group.
    master->setHeldInvalid(false);
    lines = recorder->take();
    EXPECT_LT(at("create group bus"), at("create return bus"));
    EXPECT_LT(at("create return bus"), Lines::difference_type(lines.size()));
    EXPECT_TRUE(behind.isValid());
    EXPECT_TRUE(group->routableHandle()->output().id() == master->busHandle()->mixinId(&buffer));
    EXPECT_TRUE(behind.routableHandle()->output().id() == group->busHandle()->mixinId(&buffer));
}

TEST_F(RuntimeStripTest, TheProjectMixerBuildsItsBusesAndTearsThemDownWithTheirObjects)
{
    recorder->take();
    MixerGroup* music = mixer->createGroupBus(QStringLiteral("Music"));
    ASSERT_NE(music, nullptr);
    auto* twin = qobject_cast<RuntimeGroupBus*>(music->runtimeStrip());
    ASSERT_NE(twin, nullptr);
    ASSERT_TRUE(twin->isValid());
    auto* masterTwin = qobject_cast<RuntimeMasterBus*>(mixer->masterBus()->runtimeStrip());
    ASSERT_NE(masterTwin, nullptr);
    EXPECT_TRUE(masterTwin->isValid());
    ZEVO_GUID buffer;
    // Nothing routed the new group bus by hand; the project mixer sent it to its master bus.
    EXPECT_TRUE(twin->routableHandle()->output().id() == masterTwin->busHandle()->mixinId(&buffer));

    recorder->take();
    // The twin outlives the deletion and only turns invalid, which is why the same pointer can be
    // checked again after the undo.
    edit([&] { music->deleteObject(); });
    EXPECT_FALSE(twin->isValid());
    Lines lines = recorder->take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "destroy group bus"), lines.end());
    project->dataSet->undoStack()->undo();
    EXPECT_TRUE(twin->isValid());
    lines = recorder->take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "create group bus"), lines.end());
}

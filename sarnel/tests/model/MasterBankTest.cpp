// The master bank's runtime links to the project mixer's buses and VCAs, the link sets that
// carry them, and the plug-ins the bank needs.
#include "ProjectModelTestSupport.h"

#include "Model/MasterBank.h"
#include "Model/MasterBankFolder.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerGroup.h"
#include "Model/MixerInput.h"
#include "Model/MixerReturn.h"
#include "Model/MixerVCA.h"
#include "Model/Runtime/RuntimeBank.h"
#include "Model/Runtime/RuntimeStrip.h"

#include "UndoStack.h"

#include <memory>

namespace {

class MasterBankTest : public ProjectMixerTest
{
protected:
    bool runsSoundSystem() const override { return true; }

    void SetUp() override
    {
        ProjectMixerTest::SetUp();
        auto* folder = qobject_cast<MasterBankFolder*>(workspace->masterBankFolder());
        ASSERT_NE(folder, nullptr);
        for (Bank* bank : folder->banks()) {
            if (auto* found = qobject_cast<MasterBank*>(bank))
                masterBank = found;
        }
        ASSERT_NE(masterBank, nullptr);
        twin = masterBank->runtimeBank();
        ASSERT_NE(twin, nullptr);
    }

    bool linked(MixerStrip* strip) const { return twin->strips().contains(strip->runtimeStrip()); }
    bool held(MixerStrip* strip) const { return twin->validStrips().contains(strip->runtimeStrip()); }

    // Plug-in effect on the bus's chain, with its plug-in; the plug-in.
    ManagedObject* addPluginEffect(MixerBus* bus)
    {
        auto* chain = qobject_cast<MixerBusEffectChain*>(bus->effectChain());
        EXPECT_NE(chain, nullptr);
        ManagedObject* effect = make<ManagedObject>("PluginEffect");
        ManagedObject* plugin = make<ManagedObject>("Plugin");
        if (!chain || !effect || !plugin)
            return nullptr;
        edit([&] {
            effect->addRelationshipDestination("plugin", plugin);
            chain->addRelationshipDestination("effects", effect);
        });
        return plugin;
    }

    MasterBank* masterBank = nullptr;
    RuntimeBank* twin = nullptr;
};

} // namespace

TEST_F(MasterBankTest, ProjectBusesAndVCAsAreLinkedWhileTheyExist)
{
    EXPECT_TRUE(linked(master)) << "the master bus from the start";
    MixerGroup* group = mixer->createGroupBus(QStringLiteral("Music"));
    MixerReturn* reverb = mixer->createReturnBus(QStringLiteral("Hall"), group);
    MixerGroup* nested = mixer->createGroupBus(QStringLiteral("Drums"), group);
    MixerVCA* vca = mixer->createVca(QStringLiteral("Dialogue"));
    ASSERT_TRUE(group && reverb && nested && vca);

    struct Case {
        const char* what;
        MixerStrip* strip;
    };
    for (const Case& c : { Case { "group", group }, Case { "return inside a group", reverb },
             Case { "nested group", nested }, Case { "VCA", vca } }) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(linked(c.strip));
    }
    const QList<MixerBus*> buses = masterBank->linkedBuses();
    EXPECT_EQ(QSet<MixerBus*>(buses.begin(), buses.end()), mixer->allBuses());
    EXPECT_EQ(masterBank->linkedVCAs(), QList<MixerVCA*> { vca });

    // Deleting a bus or a VCA removes its link.
    RuntimeStrip* groupTwin = nested->runtimeStrip();
    RuntimeStrip* vcaTwin = vca->runtimeStrip();
    edit([&] { nested->deleteObject(); });
    edit([&] { vca->deleteObject(); });
    EXPECT_FALSE(twin->strips().contains(groupTwin));
    EXPECT_FALSE(twin->strips().contains(vcaTwin));
    EXPECT_TRUE(masterBank->linkedVCAs().isEmpty());
    EXPECT_TRUE(linked(group));
}

TEST_F(MasterBankTest, TheLinksFollowTheUndoAndRedoOfACreationAndADeletion)
{
    UndoStack* stack = project->dataSet->undoStack();
    MixerGroup* group = nullptr;
    edit([&] { group = mixer->createGroupBus(QStringLiteral("Music")); });
    ASSERT_NE(group, nullptr);
    const ManagedObjectPtr keep(group);
    RuntimeStrip* strip = group->runtimeStrip();
    ASSERT_TRUE(linked(group));
    stack->undo();
    EXPECT_FALSE(twin->strips().contains(strip));
    EXPECT_FALSE(masterBank->linkedBuses().contains(group));
    stack->redo();
    EXPECT_TRUE(linked(group));
    EXPECT_TRUE(masterBank->linkedBuses().contains(group));

    edit([&] { group->deleteObject(); });
    EXPECT_FALSE(masterBank->linkedBuses().contains(group));
    stack->undo();
    EXPECT_TRUE(linked(group));
    EXPECT_TRUE(masterBank->linkedBuses().contains(group));
}

TEST_F(MasterBankTest, TheBankHoldsAStripOnlyWhileBothTwinsAreValid)
{
    MixerGroup* group = mixer->createGroupBus(QStringLiteral("Music"));
    ASSERT_NE(group, nullptr);
    RuntimeStrip* strip = group->runtimeStrip();
    ASSERT_TRUE(linked(group));
    struct Step {
        const char* what;
        RuntimeObject* changed;
        bool valid;
        bool held;
    };
    const Step steps[] = {
        { "strip valid, bank not yet", strip, true, false },
        { "bank valid too", twin, true, true },
        { "strip invalid", strip, false, false },
        { "strip valid again", strip, true, true },
        { "bank invalid", twin, false, false },
        { "bank valid again", twin, true, true },
    };
    strip->setHeldInvalid(true);
    twin->setHeldInvalid(true);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.changed->setHeldInvalid(!step.valid);
        EXPECT_EQ(held(group), step.held);
    }
    // Removed while both are valid, the bank lets it go at once.
    edit([&] { group->deleteObject(); });
    EXPECT_FALSE(twin->validStrips().contains(strip));
}

TEST_F(MasterBankTest, EventInputBusesAreNeverLinked)
{
    MixerGroup* group = mixer->createGroupBus(QStringLiteral("Music"));
    auto* input = make<MixerInput>("MixerInput");
    ASSERT_TRUE(group && input);
    QString error;
    bool routed = false;
    edit([&] { routed = input->setOutput(group, &error); });
    ASSERT_TRUE(routed) << qPrintable(error);
    ASSERT_TRUE(mixer->allBuses().contains(input)) << "the input feeds the project mix";
    EXPECT_FALSE(linked(input));
    EXPECT_FALSE(masterBank->linkedBuses().contains(input));
}

TEST_F(MasterBankTest, AttachingAgainChangesNothing)
{
    ASSERT_TRUE(twin->isValid());
    ASSERT_TRUE(master->runtimeStrip()->isValid());
    const QSet<RuntimeObject*> before = twin->strips().targets();
    const QList<RuntimeStrip*> heldBefore = twin->validStrips();
    masterBank->attachToMixer();
    masterBank->attachToMixer();
    EXPECT_EQ(twin->strips().targets(), before);
    EXPECT_EQ(twin->validStrips(), heldBefore);
    MixerGroup* group = mixer->createGroupBus(QStringLiteral("Music"));
    EXPECT_EQ(twin->strips().targets().size(), before.size() + 1);
    EXPECT_TRUE(linked(group));
}

TEST_F(MasterBankTest, LeavingTheGraphDropsEveryLinkAndStopsFollowingTheMixer)
{
    MixerVCA* vca = mixer->createVca(QStringLiteral("Dialogue"));
    ASSERT_NE(vca, nullptr);
    ASSERT_TRUE(twin->isValid());
    ASSERT_TRUE(master->runtimeStrip()->isValid());
    ASSERT_FALSE(twin->validStrips().isEmpty());
    masterBank->leftGraph();
    EXPECT_TRUE(masterBank->linkedBuses().isEmpty());
    EXPECT_TRUE(masterBank->linkedVCAs().isEmpty());
    EXPECT_TRUE(twin->strips().targets().isEmpty());
    EXPECT_TRUE(twin->validStrips().isEmpty());
    mixer->createGroupBus(QStringLiteral("Later"));
    EXPECT_TRUE(masterBank->linkedBuses().isEmpty()) << "the mixer's signals no longer reach the bank";

    masterBank->enteredGraph();
    EXPECT_TRUE(linked(vca));
    EXPECT_EQ(masterBank->linkedBuses().size(), mixer->allBuses().size());
}

TEST_F(MasterBankTest, UsedPluginsIncludeThoseOfTheLinkedBuses)
{
    MixerReturn* reverb = mixer->createReturnBus(QStringLiteral("Hall"));
    ASSERT_NE(reverb, nullptr);
    ManagedObject* plugin = addPluginEffect(reverb);
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->isInGraph());
    EXPECT_TRUE(masterBank->usedPlugins().contains(plugin));
    // A plain bank carries no buses.
    auto* bank = make<Bank>("Bank");
    ASSERT_NE(bank, nullptr);
    EXPECT_TRUE(bank->usedPlugins().isEmpty());
}

TEST_F(MasterBankTest, TwinsThatGoLeaveTheSetsThatHoldThem)
{
    RuntimeBank bank(QUuid::createUuid(), masterBank);
    ASSERT_TRUE(bank.isValid());
    auto strip = std::make_unique<RuntimeMasterBus>(QUuid::createUuid(), master, RuntimeBus::EventMixerBus);
    ASSERT_TRUE(strip->isValid());
    bank.strips().add(strip.get());
    bank.strips().add(strip.get());
    EXPECT_EQ(bank.strips().targets().size(), 1);
    EXPECT_EQ(bank.validStrips(), QList<RuntimeStrip*> { strip.get() });
    EXPECT_TRUE(strip->backReferences().contains(&bank.strips()));
    strip.reset();
    EXPECT_TRUE(bank.strips().targets().isEmpty());
    EXPECT_TRUE(bank.validStrips().isEmpty());

    // A set that goes first leaves no back reference behind.
    RuntimeInputBus survivor(QUuid::createUuid(), nullptr);
    {
        RuntimeBank gone(QUuid::createUuid(), nullptr);
        gone.strips().add(&survivor);
        EXPECT_EQ(survivor.backReferences().size(), 1);
    }
    EXPECT_TRUE(survivor.backReferences().isEmpty());
}

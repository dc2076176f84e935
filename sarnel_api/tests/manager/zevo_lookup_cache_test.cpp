// Cached lookups never outlive a model's registration: a handle or a lookup that answered before a destroy
// answers the new model (or nothing) afterwards, whichever copy of a handle did the destroy.
#include "mixer_graph.h"

#include "zevo_busmodel.h"
#include "zevo_instrumentmodel.h"

#include <future>
#include <thread>

using namespace Zevo;
using HandleTest::MixerGraph;
using RuntimeTest::guid;

TEST(LookupCache, AHandleCopyDoesNotKeepADestroyedModel)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    ZevoTest::LogCapture quiet(0);
    GroupBusHandle copy = g.b;
    ASSERT_TRUE(g.b.isValid());
    ASSERT_TRUE(static_cast<MixerStripHandle&>(g.b).isMixinValid()) << "the mix-in answers from the resolved bus";
    ASSERT_EQ(copy.destroy(), ZEVO_OK);
    EXPECT_FALSE(g.b.isValid()) << "the other copy no longer resolves";
    EXPECT_FALSE(static_cast<MixerStripHandle&>(g.b).isMixinValid());
    EXPECT_EQ(static_cast<MixerStripHandle&>(g.b).setVolume(-1.0f), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(g.inputsOf(guid(1)).add(static_cast<RoutableHandle&>(g.b)), ZEVO_ERR_INVALID_HANDLE);

    // The same id again names the new model, through the old handle and through the lookup.
    GroupBusHandle again;
    ASSERT_EQ(g.rt.m->createGroupBus(guid(3), true, &again), ZEVO_OK);
    GroupBusModel* fresh = g.find<GroupBusModel>(guid(3));
    EXPECT_EQ(g.b.model(), fresh);
    EXPECT_EQ(g.rt.lookup()->get<MixerStrip>(guid(3)), static_cast<MixerStrip*>(fresh));
    EXPECT_EQ(static_cast<MixerStripHandle&>(g.b).setVolume(-2.0f), ZEVO_OK);
    EXPECT_EQ(fresh->mVolume, -2.0f);
}

TEST(LookupCache, FamilyAnswersFollowTheRepositories)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    ZevoTest::LogCapture quiet(0);
    ObjectLookup* l = g.rt.lookup();
    InstrumentModel* before = l->get<InstrumentModel>(guid(20));
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(l->get<InstrumentModel>(guid(20)), before) << "a second answer is the same";
    ASSERT_EQ(WaveformInstrumentHandle(guid(20), l).destroy(), ZEVO_OK);
    EXPECT_EQ(l->get<InstrumentModel>(guid(20)), nullptr);
    EXPECT_EQ(l->get<Routable>(guid(20)), nullptr);
    MultiInstrumentHandle multi;
    ASSERT_EQ(g.rt.m->createMultiInstrument(guid(20), &multi), ZEVO_OK);
    InstrumentModel* after = l->get<InstrumentModel>(guid(20));
    EXPECT_EQ(after, static_cast<InstrumentModel*>(g.find<MultiInstrumentModel>(guid(20))));
    EXPECT_EQ(l->get<WaveformInstrumentModel>(guid(20)), nullptr) << "another type of the id is not taken for it";
}

TEST(LookupCache, AnotherThreadsCachedAnswerGoesWithTheModel)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    ZevoTest::LogCapture quiet(0);
    ObjectLookup* l = g.rt.lookup();
    std::promise<BusModel*> firstAnswer;
    std::promise<void> destroyed;
    std::promise<BusModel*> secondAnswer;
    // One thread asks twice, before and after this thread destroys the bus.
    std::thread reader([&] {
        BusModel* first = l->get<BusModel>(guid(4));
        first = l->get<BusModel>(guid(4));
        firstAnswer.set_value(first);
        destroyed.get_future().wait();
        secondAnswer.set_value(l->get<BusModel>(guid(4)));
    });
    EXPECT_NE(firstAnswer.get_future().get(), nullptr);
    EXPECT_EQ(GroupBusHandle(guid(4), l).destroy(), ZEVO_OK);
    destroyed.set_value();
    EXPECT_EQ(secondAnswer.get_future().get(), nullptr);
    reader.join();
}

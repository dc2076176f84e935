// Effect chains: insertion, moves and removal keep each effect fed by the one before it,
// carry the chain's input format through to its output, keep the runtime chain in the same
// order, and are one undo step each.
#include "ProjectModelTestSupport.h"

#include "Model/Mixer.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerBusFader.h"
#include "Model/MixerBusPanner.h"
#include "Model/MixerMaster.h"
#include "Model/NewObject.h"
#include "Model/Runtime/RuntimeEffect.h"
#include "UndoStack.h"
#include "Workspace.h"

#include <QSignalSpy>

namespace {

// Chains report their edits once they are part of a project's object graph.
class EffectChainTest : public ProjectMixerTest
{
protected:
    void SetUp() override
    {
        ProjectMixerTest::SetUp();
        bus = mixer->createGroupBus(QStringLiteral("Bus"));
        ASSERT_NE(bus, nullptr);
        chain = qobject_cast<MixerBusEffectChain*>(bus->effectChain());
        ASSERT_NE(chain, nullptr);
        fader = chain->fader();
        ASSERT_NE(fader, nullptr);
    }

    MixerEffect* newEffect() { return make<MixerEffect>("MixerBusFader"); }

    // The model order, the runtime order and the links between neighbours agree; the
    // bus's panner runs after every effect of the chain.
    void expectInStep(const QList<MixerEffect*>& expected)
    {
        EXPECT_EQ(chain->effects(), expected);
        QList<RuntimeEffect*> twins;
        for (MixerEffect* effect : expected)
            twins.append(effect->runtimeEffect());
        twins.append(bus->panner()->runtimeEffect());
        QList<RuntimeObject*> placed;
        for (RuntimeLink* link : chain->runtimeChain()->inboundLinks("effectChain"))
            placed.append(link->owner());
        EXPECT_EQ(placed, QList<RuntimeObject*>(twins.begin(), twins.end()));
        for (int i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(expected.at(i)->input(), i == 0 ? nullptr : expected.at(i - 1)) << i;
            EXPECT_EQ(expected.at(i)->indexInChain(), i);
            EXPECT_EQ(expected.at(i)->inputFormat(), chain->inputFormat()) << i;
        }
        EXPECT_EQ(chain->computeOutputFormat(), chain->inputFormat());
    }

    MixerGroup* bus = nullptr;
    MixerBusEffectChain* chain = nullptr;
    MixerEffect* fader = nullptr;
};

} // namespace

TEST_F(EffectChainTest, ANewBusChainHoldsOnlyItsFader)
{
    expectInStep({ fader });
    EXPECT_EQ(fader->uiName(), QStringLiteral("Fader"));
}

TEST_F(EffectChainTest, InsertMoveAndRemoveKeepModelRuntimeAndFormatsInStep)
{
    chain->setInputFormat(MixerEffect::Stereo);
    MixerEffect* a = newEffect();
    MixerEffect* b = newEffect();
    QSignalSpy inserted(chain, &EffectChain::effectInserted);
    QSignalSpy moved(chain, &EffectChain::effectMoved);
    QSignalSpy removed(chain, &EffectChain::effectRemoved);
    QSignalSpy output(chain, &MixerEffect::outputFormatChanged);

    edit([&] { chain->insertEffect(0, a); });
    expectInStep({ a, fader });
    edit([&] { chain->insertEffect(1, b); });
    expectInStep({ a, b, fader });
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted.at(1).at(0).toInt(), 1);

    // A new input format reaches every effect and leaves the chain as its output.
    chain->setInputFormat(MixerEffect::SevenPointOne);
    expectInStep({ a, b, fader });
    EXPECT_EQ(b->runtimeEffect()->inputChannelFormat(), int(MixerEffect::SevenPointOne));
    ASSERT_FALSE(output.isEmpty());
    EXPECT_EQ(output.last().at(0).toInt(), int(MixerEffect::SevenPointOne));

    edit([&] { chain->moveEffect(2, 0); });
    expectInStep({ fader, a, b });
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 2);
    EXPECT_EQ(moved.at(0).at(1).toInt(), 0);

    edit([&] { chain->removeEffect(a); });
    expectInStep({ fader, b });
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(a->runtimeEffect()->chain(), nullptr);
    EXPECT_EQ(a->input(), nullptr);

    // Each edit is one undo step, and undo keeps everything in step too.
    UndoStack* undo = project->dataSet->undoStack();
    undo->undo();
    expectInStep({ fader, a, b });
    undo->undo();
    expectInStep({ a, b, fader });
    undo->undo();
    expectInStep({ a, fader });
    undo->redo();
    expectInStep({ a, b, fader });
}

TEST_F(EffectChainTest, AnEmptiedChainPassesItsInputThrough)
{
    chain->setInputFormat(MixerEffect::Mono);
    QSignalSpy output(chain, &MixerEffect::outputFormatChanged);
    edit([&] { chain->removeEffect(fader); });
    EXPECT_TRUE(chain->effects().isEmpty());
    EXPECT_EQ(fader->runtimeEffect()->chain(), nullptr);
    ASSERT_FALSE(output.isEmpty());
    EXPECT_EQ(output.last().at(0).toInt(), int(MixerEffect::Mono));
    chain->setInputFormat(MixerEffect::Quad);
    EXPECT_EQ(chain->outputFormat(), int(MixerEffect::Quad));
    EXPECT_EQ(chain->computeOutputFormat(), int(MixerEffect::Quad));
}

TEST_F(EffectChainTest, ChannelFormatsCombine)
{
    const struct
    {
        int a;
        int b;
        int combined;
    } cases[] = {
        { MixerEffect::Mono, MixerEffect::Stereo, MixerEffect::Stereo },
        { MixerEffect::SevenPointOne, MixerEffect::Surround, MixerEffect::Surround },
        { MixerEffect::Surround, MixerEffect::Mono, MixerEffect::Surround },
        { MixerEffect::Unknown, MixerEffect::Quad, MixerEffect::Quad },
        { MixerEffect::FivePointOne, MixerEffect::FivePointZero, MixerEffect::FivePointOne },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MixerEffect::widerFormat(c.a, c.b), c.combined) << c.a << " " << c.b;
        EXPECT_EQ(MixerEffect::widerFormat(c.b, c.a), c.combined) << c.b << " " << c.a;
    }
}

TEST_F(EffectChainTest, TheFaderCannotBeBypassed)
{
    QSignalSpy bypass(fader, &MixerEffect::bypassChanged);
    fader->setBypass(true);
    EXPECT_TRUE(fader->bypass());
    EXPECT_TRUE(bypass.isEmpty());
    EXPECT_FALSE(fader->runtimeEffect()->isBypassed());
}

// A chain that leaves the graph with its bus loses its effects one by one, each still listed until its links go:
// afterwards none of them is fed by the chain or by another effect (the project's close frees them in any order,
// and a format change then reached a freed one), whatever took the bus away and however many effects it held; an
// undo puts them back in step.
TEST_F(EffectChainTest, EffectsThatLeftWithTheirBusAreFedByNothing)
{
    const struct
    {
        const char* how;
        int added;
        bool undoable;
    } cases[] = {
        { "deleted", 0, true },
        { "deleted", 1, true },
        { "deleted", 3, true },
        { "detached", 1, false },
        { "detached", 3, false },
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.how << " with " << c.added << " effects beside the fader");
        bus = mixer->createGroupBus(QStringLiteral("Leaving %1").arg(++made));
        ASSERT_NE(bus, nullptr);
        const ManagedObjectPtr keepBus(bus);
        chain = qobject_cast<MixerBusEffectChain*>(bus->effectChain());
        ASSERT_NE(chain, nullptr);
        chain->setInputFormat(MixerEffect::Stereo);
        QList<MixerEffect*> effects { chain->fader() };
        for (int i = 0; i < c.added; ++i) {
            MixerEffect* effect = newEffect();
            edit([&] { chain->insertEffect(i % 2 == 0 ? 0 : chain->effects().size(), effect); });
            effects = chain->effects();
        }
        expectInStep(effects);
        const QList<ManagedObjectPtr> keep(effects.begin(), effects.end());

        if (c.undoable)
            edit([&] { ManagedObject::deleteCascade(bus, true); });
        else
            ManagedObject::detachFromGraph(bus);
        QList<int> formats;
        for (MixerEffect* effect : effects) {
            EXPECT_EQ(effect->input(), nullptr) << effect->indexInChain();
            formats.append(effect->inputFormat());
        }
        chain->setInputFormat(MixerEffect::FivePointOne);
        for (int i = 0; i < effects.size(); ++i)
            EXPECT_EQ(effects.at(i)->inputFormat(), formats.at(i)) << "the chain fed an effect that left, " << i;

        if (c.undoable) {
            project->dataSet->undoStack()->undo();
            ASSERT_EQ(qobject_cast<MixerBusEffectChain*>(bus->effectChain()), chain);
            expectInStep(effects);
        }
    }
}

// Sends and side-chains: a send exists in the runtime only with its return bus and is rebuilt
// on a new one; a side-chain keeps one connection to each valid target, following the targets'
// validity, and gives a new runtime side-chain the solo it was given while absent.
#include "EffectTwinTestSupport.h"
#include "../../audio/WarningCatcher.h"

#include "Model/Runtime/RuntimeSendEffect.h"
#include "Model/Runtime/RuntimeSidechain.h"

#include "zevo.h"

namespace {

using Ids = std::vector<QUuid>;

// The type number passed to RuntimeBuiltInEffect for the effects that serve as side-chain targets.
constexpr int Compressor = 2;

class RuntimeSendEffectTest : public EffectTwinTest
{
protected:
    // Makes a return bus that is valid on return, because it is routed into the fixture's bus. The
    // caller owns it and must keep it alive while a send targets it. The check is an EXPECT since
    // the fatal ASSERT macros need a function returning void.
    std::unique_ptr<RuntimeReturnBus> returnBus(const char* name)
    {
        auto made = std::make_unique<RuntimeReturnBus>(QUuid::createUuid(), modelObject(name), RuntimeBus::EventMixerBus);
        made->setOutput(bus.get());
        EXPECT_TRUE(made->isValid());
        return made;
    }
    // The cast is unchecked and relies on the twin being a send. A missing runtime effect comes
    // through as null, so callers test the pointer before the first read.
    static const Zevo::SendEffectModel* runtimeSend(const RuntimeSendEffect& send)
    {
        return static_cast<const Zevo::SendEffectModel*>(send.effectHandle().mixinModel());
    }
    static const Zevo::SideChainEffectModel* runtimeSidechain(const RuntimeSidechain& sidechain)
    {
        return static_cast<const Zevo::SideChainEffectModel*>(sidechain.effectHandle().mixinModel());
    }
    // Whether the target effect lists the side-chain among its side-chain inputs.
    static bool feeds(const RuntimeSidechain& sidechain, const RuntimeEffect& target)
    {
        // A target without a runtime effect counts as not fed. A false result therefore does not
        // tell a removed connection from a missing target, and tests that care look at the
        // side-chain's own list or at the input count too.
        const Zevo::EffectModel* effect = target.effectHandle().mixinModel();
        if (!effect)
            return false;
        const auto& inputs = effect->sideChainInputs();
        for (int i = 0; i < inputs.count(); ++i) {
            // The link is found by id: the twin's QUuid is converted to the runtime's GUID form
            // and compared with each input.
            if (inputs[i] == QUuid_toZevoGuid(sidechain.id()))
                return true;
        }
        return false;
    }
};

} // namespace

TEST_F(RuntimeSendEffectTest, ASendExistsWithItsReturnBusAndIsRebuiltOnANewOne)
{
    auto* send = make<RuntimeSendEffect>();
    send->setChainPosition(chain.get(), 0);
    // Level and solo are given before any runtime send exists, so the -6 and 1 read after the bus
    // is set come from values the twin kept.
    send->setLevel(-6.0f);
    send->setSolo(true);
    EXPECT_FALSE(send->isValid()) << "no return bus yet";
    EXPECT_EQ(runtimeEffects(false), Ids {});

    std::unique_ptr<RuntimeReturnBus> first = returnBus("First");
    send->mReturn.setTarget(first.get());
    ASSERT_TRUE(send->isValid());
    // Fetched after each change of bus, because a new return bus means a new runtime send and the
    // old pointer must not be used.
    const Zevo::SendEffectModel* made = runtimeSend(*send);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->returnID() == QUuid_toZevoGuid(first->id()));
    EXPECT_FLOAT_EQ(made->mLevel, -6.0f);
    EXPECT_EQ(made->mSolo, 1);
    EXPECT_EQ(runtimeEffects(false), Ids { send->id() });
    EXPECT_EQ(send->propertyHandle(QStringLiteral("level")).propertyIndex(), 0);
    EXPECT_EQ(send->propertyHandle(QStringLiteral("volume")).propertyIndex(), -1);

    // Changing the level between the two buses shows that the rebuilt send takes the latest value,
    // -12, and not the -6 of its first creation.
    send->setLevel(-12.0f);
    EXPECT_FLOAT_EQ(runtimeSend(*send)->mLevel, -12.0f);

    std::unique_ptr<RuntimeReturnBus> second = returnBus("Second");
    send->mReturn.setTarget(second.get());
    ASSERT_TRUE(send->isValid());
    made = runtimeSend(*send);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->returnID() == QUuid_toZevoGuid(second->id())) << "connected afresh";
    EXPECT_FLOAT_EQ(made->mLevel, -12.0f);
    // The link is checked from both ends: the send names its bus through returnID, and the bus
    // lists the send in slot 0. On the old bus the same slot now gives an invalid id.
    EXPECT_TRUE(second->busWithSendsHandle().send(0).id() == QUuid_toZevoGuid(send->id()));
    EXPECT_FALSE(Zevo::guidIsValid(first->busWithSendsHandle().send(0).id())) << "the old return lost it";

    // The return bus going takes the send out of the runtime first.
    second->setHeldInvalid(true);
    EXPECT_FALSE(send->isValid());
    EXPECT_EQ(runtimeEffects(false), Ids {});
    // The send lets go of the bus while it still exists, since second is destroyed when this body
    // ends.
    send->mReturn.setTarget(nullptr);
}

TEST_F(RuntimeSendEffectTest, ASidechainFollowsItsTargetsValidity)
{
    auto* compressor = make<RuntimeBuiltInEffect>(Compressor);
    compressor->setChainPosition(chain.get(), 0);
    auto* sidechain = make<RuntimeSidechain>();
    // Holding the chain invalid before the side-chain joins it means solo and target both arrive
    // with no runtime side-chain to receive them.
    chain->setHeldInvalid(true);
    sidechain->setChainPosition(chain.get(), 1);
    sidechain->setSolo(true);
    sidechain->addTarget(compressor);
    EXPECT_EQ(sidechain->targets(), QList<RuntimeObject*> { compressor }) << "recorded while invalid";

    chain->setHeldInvalid(false);
    ASSERT_TRUE(sidechain->isValid());
    ASSERT_NE(runtimeSidechain(*sidechain), nullptr);
    EXPECT_TRUE(feeds(*sidechain, *compressor)) << "its creation connects every valid target";
    EXPECT_EQ(runtimeSidechain(*sidechain)->mSolo, 1) << "the solo given while absent";

    // The target going disconnects before its runtime effect goes; back, it is connected anew.
    compressor->setHeldInvalid(true);
    // Counted on the side-chain, because feeds() would answer false for an absent compressor even
    // if the connection had been left behind.
    EXPECT_EQ(runtimeSidechain(*sidechain)->mTargetEffects.count(), 0);
    compressor->setHeldInvalid(false);
    EXPECT_TRUE(feeds(*sidechain, *compressor));

    sidechain->setSolo(false);
    EXPECT_EQ(runtimeSidechain(*sidechain)->mSolo, 0);

    // Removing a target the side-chain never connected changes nothing.
    auto* other = make<RuntimeBuiltInEffect>(Compressor);
    sidechain->addTarget(other);
    // Created after addTarget, so it watches the removal: trying to disconnect something never
    // connected would show up as a warning.
    WarningCatcher warnings;
    sidechain->removeTarget(other);
    EXPECT_TRUE(warnings.caught().isEmpty()) << warnings.caught().join(QLatin1Char('\n')).toStdString();

    // Removing a connected target has to undo both parts, the runtime connection and the recorded
    // entry.
    sidechain->removeTarget(compressor);
    EXPECT_FALSE(feeds(*sidechain, *compressor));
    EXPECT_TRUE(sidechain->targets().isEmpty());
}

TEST_F(RuntimeSendEffectTest, ASidechainTornDownLeavesNoInputOnItsTargets)
{
    auto* compressor = make<RuntimeBuiltInEffect>(Compressor);
    compressor->setChainPosition(chain.get(), 0);
    auto* sidechain = make<RuntimeSidechain>();
    sidechain->setChainPosition(chain.get(), 1);
    sidechain->addTarget(compressor);
    ASSERT_TRUE(feeds(*sidechain, *compressor));
    // Here the side-chain goes while its target stays. The input count read below goes through the
    // compressor's model unchecked, so it depends on the compressor keeping its runtime effect.
    sidechain->setHeldInvalid(true);
    EXPECT_FALSE(feeds(*sidechain, *compressor));
    EXPECT_EQ(compressor->effectHandle().mixinModel()->sideChainInputs().count(), 0);
    // No target is added again: the recorded list outlives the runtime side-chain, and its new
    // creation reconnects from it.
    sidechain->setHeldInvalid(false);
    EXPECT_TRUE(feeds(*sidechain, *compressor));
}

/*
 * Runs the commands that add, reroute and connect sends and sidechains, first on one event and
 * then on several events edited together. Each test builds events with named return buses, gives a
 * command a chain or a send, and reads the result back from the effect chains and the undo stack.
 * In the bulk-edit tests bulkEdit() selects the events and equivalentsReady() must succeed before
 * a command is run, because the command acts on the equivalents found in the other events. The
 * last test covers routes that would lead a bus back into itself.
 */
#include "BulkEditCommandsTestSupport.h"

#include "Commands/SendCommands.h"
#include "Model/EventMixer.h"
#include "Model/LevelEffects.h"
#include "Model/MixerGroup.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerSend.h"
#include "Model/Sidechain.h"

namespace {

// Looks through the inputs of the event's master bus, so a return that has been routed into
// another bus is not found. The cast skips inputs of other kinds, such as groups, even when they
// bear the name. Returns null when nothing matches, which the undo checks rely on.
MixerReturn* returnNamed(Event* event, const QString& name)
{
    for (MixerBus* input : event->mixer()->masterBus()->inputs()) {
        auto* bus = qobject_cast<MixerReturn*>(input);
        if (bus && bus->name() == name)
            return bus;
    }
    return nullptr;
}

} // namespace

class SendCommandsTest : public BulkEditCommandsTest
{
protected:
    // An event with return tracks of the names.
    Event* eventWithReturns(const QString& name, const QStringList& returns)
    {
        Event* event = newEvent(name);
        edit([&] {
            for (const QString& each : returns)
                ASSERT_NE(event->mixer()->createReturnBus(each), nullptr);
        });
        return event;
    }

    // The send is put in the chain first and linked afterwards, in an edit of its own. Undoing a
    // command run later therefore leaves this send in place.
    MixerSend* appendSend(Event* event, MixerReturn* target)
    {
        auto* send = qobject_cast<MixerSend*>(appendEffect(chainOf(event), "MixerSend"));
        edit([&] { send->setMixerReturn(target); });
        return send;
    }
};

TEST_F(SendCommandsTest, ANewReturnTakesTheFirstFreeLetterAndASendAtMinus80)
{
    Event* event = eventWithReturns(QStringLiteral("Shot"), { "A", "C" });
    EffectChain* chain = chainOf(event);
    // The chain's length serves as the insert position, so the send goes to the very end. After
    // the undo the length must be this number again.
    const int index = chain->effects().size();
    AddSendToNewReturnCommand command(chain, index);
    // A and C are taken, so B is the first gap; a name that merely followed the last return would
    // be D.
    EXPECT_EQ(command.text(), "New Return \"B\"");
    ASSERT_TRUE(command.canExecute());
    const int steps = undoStack()->count();
    command.execute();
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Add Send To New Return");
    MixerReturn* made = returnNamed(event, QStringLiteral("B"));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(qobject_cast<EventMixerReturn*>(made), nullptr);
    auto* send = qobject_cast<MixerSend*>(chain->effects().value(index));
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->mixerReturn(), made);
    EXPECT_FLOAT_EQ(send->level(), -80.0f);
    // The next one is D.
    EXPECT_EQ(command.text(), "New Return \"D\"");
    // The command object is the same one as before, so its text is worked out from the returns
    // present when it is asked for: with A, B and C there, the first free letter is D. The undo
    // then takes back the return and the send together.
    undoStack()->undo();
    EXPECT_EQ(returnNamed(event, QStringLiteral("B")), nullptr);
    EXPECT_EQ(chain->effects().size(), index);
}

TEST_F(SendCommandsTest, AReturnAlreadyFedIsTickedAndGreyed)
{
    Event* event = eventWithReturns(QStringLiteral("Shot"), { "A", "C" });
    MixerReturn* a = returnNamed(event, QStringLiteral("A"));
    MixerReturn* c = returnNamed(event, QStringLiteral("C"));
    appendSend(event, a);
    // The set of returns already fed is gathered by the caller and passed in, as the menu does for
    // all its entries at once. A is in it and C is not, which is what sets the two actions apart.
    QSet<MixerReturn*> fed;
    for (MixerSend* send : sendsInChain(chainOf(event)))
        fed.insert(send->mixerReturn());
    Menu sends;
    QAction* fedAction = addCommandAction(&sends, new AddSendCommand(chainOf(event), a, fed, 1));
    QAction* freeAction = addCommandAction(&sends, new AddSendCommand(chainOf(event), c, fed, 1));
    ASSERT_NE(fedAction, nullptr);
    ASSERT_NE(freeAction, nullptr);
    EXPECT_EQ(fedAction->text(), "A");
    EXPECT_TRUE(fedAction->isCheckable() && fedAction->isChecked());
    EXPECT_FALSE(fedAction->isEnabled());
    EXPECT_FALSE(freeAction->isCheckable());
    EXPECT_TRUE(freeAction->isEnabled());
    freeAction->trigger();
    // The action was made with position 1, so the new send is looked for there, and the send to A
    // made earlier moves or stays around it.
    auto* made = qobject_cast<MixerSend*>(chainOf(event)->effects().value(1));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mixerReturn(), c);
    EXPECT_EQ(undoStack()->undoText(), "Add Send");
}

TEST_F(SendCommandsTest, ReroutingKeepsEachSendsPlaceAndUsesItsOwnEventsReturn)
{
    Event* a = eventWithReturns(QStringLiteral("A"), { "Reverb", "Echo" });
    // The two events have the same returns in opposite order. Matching by order would pair A's
    // Echo, made second, with B's Reverb; matching by name finds B's Echo.
    Event* b = eventWithReturns(QStringLiteral("B"), { "Echo", "Reverb" });
    MixerSend* send = appendSend(a, returnNamed(a, QStringLiteral("Reverb")));
    // An effect behind the send makes its place count: a reroute that took the send out and
    // appended it again would end up after the chorus and change the index.
    appendEffect(chainOf(a), "ChorusEffect");
    MixerSend* sendInB = appendSend(b, returnNamed(b, QStringLiteral("Reverb")));
    appendEffect(chainOf(b), "ChorusEffect");
    edit([&] { send->setLevel(-12.0f); });
    const int index = send->indexInChain();
    bulkEdit({ a, b });
    // The number is how many equivalents are awaited besides the shown object: two events selected
    // leave one. Chain, return and send are each awaited, since the reroute needs the other
    // event's counterpart of both the send and the return.
    ASSERT_TRUE(equivalentsReady(chainOf(a), EffectChain::staticMetaObject, 1));
    ASSERT_TRUE(equivalentsReady(returnNamed(a, "Echo"), MixerReturn::staticMetaObject, 1));
    ASSERT_TRUE(equivalentsReady(send, MixerSend::staticMetaObject, 1));

    std::unique_ptr<RerouteSendCommand> command(
        inContext(new RerouteSendCommand(send, returnNamed(a, QStringLiteral("Echo")), {})));
    ASSERT_TRUE(command->canExecute());
    const int length = chainOf(a)->effects().size();
    command->execute();
    EXPECT_EQ(undoStack()->undoText(), "Reroute Send");
    EXPECT_EQ(send->indexInChain(), index);
    EXPECT_EQ(send->mixerReturn(), returnNamed(a, QStringLiteral("Echo")));
    EXPECT_EQ(chainOf(a)->effects().size(), length);
    EXPECT_EQ(sendInB->mixerReturn(), returnNamed(b, QStringLiteral("Echo")));
    EXPECT_EQ(sendInB->chain(), chainOf(b));
    // Only the return changes.
    EXPECT_FLOAT_EQ(send->level(), -12.0f);
    EXPECT_EQ(sendInB->indexInChain(), index);

    // To a new return: each event gets its own, named alike.
    std::unique_ptr<RerouteSendToNewReturnCommand> toNew(inContext(new RerouteSendToNewReturnCommand(send)));
    // The returns are called Reverb and Echo in both events, so the first letter is still free in
    // each.
    EXPECT_EQ(toNew->text(), "New Return \"A\"");
    toNew->execute();
    EXPECT_EQ(send->mixerReturn(), returnNamed(a, QStringLiteral("A")));
    EXPECT_EQ(sendInB->mixerReturn(), returnNamed(b, QStringLiteral("A")));
    EXPECT_NE(returnNamed(b, QStringLiteral("A")), nullptr);
    EXPECT_EQ(send->indexInChain(), index);
}

TEST_F(SendCommandsTest, SidechainsSwitchTheirTargetsInputOnFirstAndOffLast)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    auto* compressor = qobject_cast<CompressorEffect*>(appendEffect(chainOf(event), "CompressorEffect"));
    ASSERT_NE(compressor, nullptr);
    MixerBus* master = event->mixer()->masterBus();
    // The sidechain sits in the master's chain while the compressor it feeds sits in the event's,
    // so the two ends of the link are in different chains.
    EffectChain* source = master->effectChain();
    AddSidechainCommand first(source, compressor, 0);
    EXPECT_EQ(first.text(), QStringLiteral("Compressor on '%1'").arg(chainOf(event)->mixerBus()->name()));
    ASSERT_TRUE(first.canExecute());
    first.execute();
    EXPECT_EQ(undoStack()->undoText(), "Add Sidechain");
    auto* sidechain = qobject_cast<Sidechain*>(source->effects().value(0));
    ASSERT_NE(sidechain, nullptr);
    EXPECT_TRUE(compressor->sidechains().contains(sidechain));
    EXPECT_TRUE(compressor->sidechainEnabled());
    // This one is also inserted at position 0 and pushes the first sidechain back, so the effect
    // read at 0 below is the new one.
    AddSidechainCommand(source, compressor, 0).execute();
    auto* second = qobject_cast<Sidechain*>(source->effects().value(0));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(compressor->sidechains().size(), 2);
    EXPECT_TRUE(compressor->sidechainEnabled());

    // A target that takes no sidechain input refuses.
    MixerEffect* chorus = appendEffect(chainOf(event), "ChorusEffect");
    EXPECT_FALSE(AddSidechainCommand(source, chorus, 0).canExecute());

    // Unticking one keeps the input on; unticking the last switches it off.
    SetSidechainCommand untickFirst(compressor, sidechain);
    EXPECT_TRUE(untickFirst.isChecked());
    // The entry is named after the bus that holds the sidechain, not after the compressor that it
    // feeds.
    EXPECT_EQ(untickFirst.text(), master->name());
    untickFirst.execute();
    EXPECT_EQ(undoStack()->undoText(), "Set Sidechains");
    EXPECT_TRUE(compressor->sidechainEnabled());
    // Executing the command flips the link as it stands, so the same class serves for unticking
    // here and for ticking below.
    SetSidechainCommand(compressor, second).execute();
    EXPECT_TRUE(compressor->sidechains().isEmpty());
    EXPECT_FALSE(compressor->sidechainEnabled());
    // Ticking again connects and switches it on.
    SetSidechainCommand tick(compressor, sidechain);
    EXPECT_FALSE(tick.isChecked());
    tick.execute();
    EXPECT_TRUE(compressor->sidechains().contains(sidechain));
    EXPECT_TRUE(compressor->sidechainEnabled());
}

TEST_F(SendCommandsTest, AnUnconnectedSidechainGoesToEveryEquivalentChain)
{
    Event* a = newEvent(QStringLiteral("A"));
    Event* b = newEvent(QStringLiteral("B"));
    bulkEdit({ a, b });
    ASSERT_TRUE(equivalentsReady(chainOf(a), EffectChain::staticMetaObject, 1));
    // With no target given, the command makes a sidechain that feeds nothing yet. There is no link
    // to match between events, so waiting for the chain's equivalent is enough.
    std::unique_ptr<AddSidechainCommand> command(inContext(new AddSidechainCommand(chainOf(a), nullptr, 0)));
    EXPECT_EQ(command->text(), "New Sidechain");
    command->execute();
    for (Event* event : { a, b }) {
        auto* sidechain = qobject_cast<Sidechain*>(chainOf(event)->effects().value(0));
        ASSERT_NE(sidechain, nullptr) << event->name().toStdString();
        EXPECT_TRUE(sidechain->targets().isEmpty());
    }
}

TEST_F(SendCommandsTest, EachEventsSendFeedsItsOwnReturnOnlyWhenEveryEventHasOne)
{
    Event* a = eventWithReturns(QStringLiteral("A"), { "Reverb" });
    Event* b = eventWithReturns(QStringLiteral("B"), { "Reverb" });
    Event* c = eventWithReturns(QStringLiteral("C"), { "Echo" });
    MixerReturn* reverb = returnNamed(a, QStringLiteral("Reverb"));
    // Taken from A's chain but used for B's as well: both events are newly made in the same way,
    // so their chains have the same length and the send lands at the same index.
    const int index = chainOf(a)->effects().size();

    // C has no return standing for A's: no event gets a send that C could not have.
    bulkEdit({ a, b, c });
    // Three events are selected, so two other chains are awaited. The return cannot be awaited in
    // the same way, because C has no Reverb to be found.
    ASSERT_TRUE(equivalentsReady(chainOf(a), EffectChain::staticMetaObject, 2));
    std::unique_ptr<AddSendCommand> refused(inContext(new AddSendCommand(chainOf(a), reverb, {}, index)));
    EXPECT_FALSE(refused->canExecute());

    bulkEdit({ a, b });
    ASSERT_TRUE(equivalentsReady(chainOf(a), EffectChain::staticMetaObject, 1));
    // Without this wait the command could be asked before B's Reverb is known, and it would refuse
    // for the same reason as it did for C.
    ASSERT_TRUE(equivalentsReady(reverb, MixerReturn::staticMetaObject, 1));
    std::unique_ptr<AddSendCommand> command(inContext(new AddSendCommand(chainOf(a), reverb, {}, index)));
    ASSERT_TRUE(command->canExecute());
    const int steps = undoStack()->count();
    command->execute();
    EXPECT_EQ(undoStack()->count(), steps + 1);
    for (Event* event : { a, b }) {
        auto* send = qobject_cast<MixerSend*>(chainOf(event)->effects().value(index));
        ASSERT_NE(send, nullptr) << event->name().toStdString();
        EXPECT_EQ(send->mixerReturn(), returnNamed(event, QStringLiteral("Reverb")));
    }

    // Once an equivalent chain feeds its return, a second send goes to the shown chain only.
    std::unique_ptr<AddSendCommand> again(inContext(new AddSendCommand(chainOf(a), reverb, {}, 0)));
    again->execute();
    // Inserted at 0, the second send is told apart from the first, which went to the end: A's
    // chain now starts with a send and B's does not.
    EXPECT_NE(qobject_cast<MixerSend*>(chainOf(a)->effects().value(0)), nullptr);
    EXPECT_EQ(qobject_cast<MixerSend*>(chainOf(b)->effects().value(0)), nullptr);
}

// A send feeds its return the bus that holds it: one whose return leads back to that bus (the return itself, or a
// return routed into the bus) is not offered, and the send's link is refused, so that no edit makes a feedback loop.
TEST_F(SendCommandsTest, ASendThatWouldFeedItsOwnBusIsNotOfferedNorLinked)
{
    Event* event = eventWithReturns(QStringLiteral("Shot"), { "A", "B" });
    MixerReturn* a = returnNamed(event, QStringLiteral("A"));
    MixerReturn* b = returnNamed(event, QStringLiteral("B"));
    ASSERT_TRUE(a && b);
    MixerBusEffectChain* group = chainOf(event);
    auto* groupBus = qobject_cast<MixerGroup*>(group->bus());
    ASSERT_NE(groupBus, nullptr);
    // B is routed into the group, which may still send to A.
    edit([&] { ASSERT_TRUE(b->setOutput(groupBus)); });
    // The order of the cases matters, because each offered link stays in the model for the cases
    // after it. The third links the group to A, and that link closes the circle of the fourth: A
    // to B, B into the group, the group to A. Run before the third, the fourth would not lead
    // back.
    const struct
    {
        const char* what;
        EffectChain* chain;
        MixerReturn* target;
        bool offered;
    } cases[] = {
        { "a return sending to itself", a->effectChain(), a, false },
        { "a group sending to a return routed into it", group, b, false },
        { "a group sending to a return routed elsewhere", group, a, true },
        // In turn: A feeds B, which is routed into the group, which sends to A.
        { "a return sending to a return that leads back to it through a send", a->effectChain(), b, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The set of fed returns is left empty, so a refusal here comes from the routing and not
        // from a send that already exists.
        AddSendCommand command(c.chain, c.target, {}, c.chain->effects().size());
        EXPECT_EQ(command.canExecute(), c.offered);
        // The same link made on a send already in the chain.
        auto* send = qobject_cast<MixerSend*>(appendEffect(c.chain, "MixerSend"));
        ASSERT_NE(send, nullptr);
        edit([&] { send->setMixerReturn(c.target); });
        // A refused link leaves the send with some other return or none, so comparing it with the
        // target gives false exactly when the command was not offered either.
        EXPECT_EQ(send->mixerReturn() == c.target, c.offered);
    }
}


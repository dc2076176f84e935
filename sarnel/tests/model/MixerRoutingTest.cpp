// The project mixer's routing: buses made under groups with their default names, strips
// listed in mixer order, paths that follow renames, and routings, sends and VCA assignments
// that would feed a signal back into itself refused and not stored.
#include "ProjectModelTestSupport.h"

#include "Model/Event.h"
#include "Model/Mixer.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerVCA.h"
#include "Model/NewObject.h"
#include "UndoStack.h"
#include "Workspace.h"

#include <QSignalSpy>

namespace {

// Each test gets a new mixer and its master bus from this fixture, builds a routing with the
// mixer's create calls, and then changes it through setOutput, insertInput, attachSend or
// addSlave. Results are read back from both ends of a link: a bus's output against its group's
// inputs, a send's target against the return's sending strips. The mixer made here is outside a
// project's object graph, which matters for the coalesced routing signal, so the test for that
// signal opens a project's mixer as well.
class MixerRoutingTest : public ProjectModelTest
{
protected:
    void SetUp() override
    {
        ProjectModelTest::SetUp();
        mixer = createNew<Mixer>("Mixer");
        // A fatal assertion in SetUp makes GoogleTest skip the test body, so the tests use mixer
        // and master without checking them again.
        ASSERT_NE(mixer, nullptr);
        master = mixer->masterBus();
        ASSERT_NE(master, nullptr);
    }

    // A send in the bus's chain, not yet pointing at a return.
    ManagedObject* addSend(MixerBus* bus)
    {
        ManagedObjectPtr send = createNewObject(bus, QStringLiteral("MixerSend"));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
        // compile in a function that returns one.
        EXPECT_NE(send.data(), nullptr);
        // Only this link puts the send into the chain's effects. Its "mixerReturn" relationship
        // stays empty until attachSend succeeds.
        bus->effectChain()->addRelationshipDestination("effects", send.data());
        return send.data();
    }

    // Both are null until SetUp fills them.
    Mixer* mixer = nullptr;
    MixerMaster* master = nullptr;
};

} // namespace

TEST_F(MixerRoutingTest, NewBusesGetTheirPartsAndDefaultNames)
{
    // A null name asks for the default one. The number depends on the groups already under the
    // same output: none gives "New Group", one gives "New Group 2", two give "New Group 3".
    MixerGroup* first = mixer->createGroupBus(QString());
    MixerGroup* second = mixer->createGroupBus(QString());
    MixerGroup* third = mixer->createGroupBus(QString());
    MixerGroup* nested = mixer->createGroupBus(QString(), first);
    ASSERT_TRUE(first && second && third && nested);
    EXPECT_EQ(first->name(), QStringLiteral("New Group"));
    EXPECT_EQ(second->name(), QStringLiteral("New Group 2"));
    EXPECT_EQ(third->name(), QStringLiteral("New Group 3"));
    // A group under another group counts only there.
    EXPECT_EQ(nested->name(), QStringLiteral("New Group"));
    EXPECT_NE(first->effectChain(), nullptr);
    EXPECT_NE(first->panner(), nullptr);
    ASSERT_NE(first->effectChain(), nullptr);
    // A new bus's chain is not empty: it starts with one effect, the fader.
    const QList<ManagedObject*> effects = first->effectChain()->relationshipDestinations("effects");
    ASSERT_EQ(effects.size(), 1);
    EXPECT_EQ(effects.first()->entity()->name(), QStringLiteral("MixerBusFader"));
    // A name that is given is used as it stands, with no number added.
    EXPECT_EQ(mixer->createGroupBus(QStringLiteral("Music"))->name(), QStringLiteral("Music"));
}

TEST_F(MixerRoutingTest, StripsAreListedInMixerOrder)
{
    // Groups and returns are made in turn, on two levels, so that neither the order of making nor
    // a plain sort by type would give the expected lists.
    MixerGroup* g1 = mixer->createGroupBus(QStringLiteral("G1"));
    MixerReturn* r0 = mixer->createReturnBus(QStringLiteral("R0"));
    MixerGroup* g2 = mixer->createGroupBus(QStringLiteral("G2"), g1);
    MixerReturn* r1 = mixer->createReturnBus(QStringLiteral("R1"), g1);
    MixerVCA* v = mixer->createVca(QStringLiteral("V"));
    // Groups go before returns whatever the order of making.
    EXPECT_EQ(master->inputs(), (QList<MixerBus*> { g1, r0 }));
    // A bus comes after the buses that feed it: G2 and R1 go into G1 and stand before it, and R0
    // follows as the master's next input. The VCA comes after those buses, and the master is last.
    EXPECT_EQ(mixer->mixerStrips(), (QList<MixerStrip*> { g2, r1, g1, r0, v, master }));
    // The returns keep that same order, so R1 inside G1 comes before R0, although R0 was made
    // first.
    EXPECT_EQ(mixer->returnBuses(), (QList<MixerReturn*> { r1, r0 }));
    // Compared as a set, so order does not count here. The master is one of the buses, the VCA is
    // not.
    EXPECT_EQ(mixer->allBuses(), (QSet<MixerBus*> { master, g1, g2, r0, r1 }));
    EXPECT_EQ(mixer->vcas(), QList<MixerVCA*> { v });
}

TEST_F(MixerRoutingTest, PathsFollowTheRoutingTree)
{
    MixerGroup* a = mixer->createGroupBus(QStringLiteral("Group A"));
    MixerGroup* b = mixer->createGroupBus(QStringLiteral("Group B"), a);
    MixerReturn* reverb = mixer->createReturnBus(QStringLiteral("Reverb"), b);
    // path() holds only the groups above the bus, without its own name and without the master.
    // Group A feeds the master directly, so its path is empty while its full path is "Group A".
    EXPECT_EQ(a->path(), QString());
    EXPECT_EQ(a->fullPath(), QStringLiteral("Group A"));
    EXPECT_EQ(a->objectPath(), QStringLiteral("bus:/Group A"));
    EXPECT_EQ(reverb->fullPath(), QStringLiteral("Group A/Group B/Reverb"));
    // The routing path runs from the nearest group outwards, the reverse of the written path, and
    // leaves the master out.
    EXPECT_EQ(reverb->routingPath(), (QList<MixerGroup*> { b, a }));
    EXPECT_EQ(master->findBus(QStringLiteral("Group A/Group B/Reverb")), reverb);
    EXPECT_EQ(reverb->mixer(), mixer);
    EXPECT_EQ(reverb->masterBus(), master);

    // Renaming a group alters the path of what lies below it. The group's own path does not
    // contain its name, so it reports searchPathChanged but no pathChanged.
    QSignalSpy reverbPath(reverb, &MixerBus::pathChanged);
    QSignalSpy groupPath(a, &MixerBus::pathChanged);
    QSignalSpy groupSearch(a, &MixerBus::searchPathChanged);
    a->setName(QStringLiteral("Ambience"));
    EXPECT_EQ(reverb->fullPath(), QStringLiteral("Ambience/Group B/Reverb"));
    EXPECT_FALSE(reverbPath.isEmpty());
    EXPECT_TRUE(groupPath.isEmpty());
    EXPECT_FALSE(groupSearch.isEmpty());
    // Routed straight into the master, the return loses both group names from its path at once.
    ASSERT_TRUE(reverb->setOutput(master));
    EXPECT_EQ(reverb->fullPath(), QStringLiteral("Reverb"));
}

// A rerouted bus follows the names of its new groups only, however often it moves between them.
TEST_F(MixerRoutingTest, APathFollowsOnlyTheGroupsTheBusRoutesIntoNow)
{
    MixerGroup* a = mixer->createGroupBus(QStringLiteral("A"));
    MixerGroup* b = mixer->createGroupBus(QStringLiteral("B"));
    MixerReturn* reverb = mixer->createReturnBus(QStringLiteral("Reverb"), a);
    QSignalSpy reverbPath(reverb, &MixerBus::pathChanged);
    // The steps share one mixer, and names carry over from step to step. The third expects
    // "A2/Reverb" because the first renamed A while the return was in B.
    const struct
    {
        MixerGroup* routedInto;
        MixerGroup* renamed;
        const char* name;
        const char* path;
        bool follows;
    } steps[] = {
        { b, a, "A2", "B/Reverb", false },
        { b, b, "B2", "B2/Reverb", true },
        { a, b, "B3", "A2/Reverb", false },
        { a, a, "A3", "A3/Reverb", true },
        { a, a, "A4", "A4/Reverb", true },
        { master, a, "A5", "Reverb", false },
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(reverb->setOutput(step.routedInto));
        // Cleared after the rerouting, so that only signals caused by the rename are counted.
        reverbPath.clear();
        step.renamed->setName(QString::fromLatin1(step.name));
        EXPECT_EQ(reverb->fullPath(), QString::fromLatin1(step.path)) << step.name;
        // The exact count shows both kinds of wrong connection: one left on a group the bus has
        // quit gives 1 where 0 is expected, and one made twice on coming back gives 2 where 1 is
        // expected.
        EXPECT_EQ(reverbPath.size(), step.follows ? 1 : 0) << step.name;
    }
    // The group at the top of the path still passes its name down through the group between.
    ASSERT_TRUE(b->setOutput(a));
    ASSERT_TRUE(reverb->setOutput(b));
    reverbPath.clear();
    a->setName(QStringLiteral("Top"));
    EXPECT_EQ(reverb->fullPath(), QStringLiteral("Top/B3/Reverb"));
    EXPECT_FALSE(reverbPath.isEmpty());
}

TEST_F(MixerRoutingTest, ACopiedBusReadsAsItsIdAndItsObjectPath)
{
    MixerGroup* music = mixer->createGroupBus(QStringLiteral("Music"));
    MixerReturn* reverb = mixer->createReturnBus(QStringLiteral("Hall"), music);
    ASSERT_TRUE(music && reverb);
    // The copied text is the id, one space, then the object path.
    const QString expected = reverb->id().toString() + QStringLiteral(" bus:/Music/Hall");
    EXPECT_TRUE(expected.startsWith(QLatin1Char('{'))) << "the id keeps its braces";
    EXPECT_EQ(reverb->mimeData().value(QStringLiteral("text/plain")).toString(), expected);
    // The second read after a rename shows that the text uses the path of the moment, while the id
    // part stays the same.
    music->setName(QStringLiteral("Score"));
    EXPECT_EQ(reverb->mimeData().value(QStringLiteral("text/plain")).toString(),
        reverb->id().toString() + QStringLiteral(" bus:/Score/Hall"));
}

TEST_F(MixerRoutingTest, FeedbackRoutingsAreRefusedAndNotStored)
{
    MixerGroup* a = mixer->createGroupBus(QStringLiteral("A"));
    MixerGroup* b = mixer->createGroupBus(QStringLiteral("B"), a);
    MixerGroup* c = mixer->createGroupBus(QStringLiteral("C"), b);
    MixerGroup* other = mixer->createGroupBus(QStringLiteral("Other"));
    MixerReturn* ret = mixer->createReturnBus(QStringLiteral("Return"));
    MixerReturn* deepReturn = mixer->createReturnBus(QStringLiteral("Deep Return"), c);
    // Deep Return feeds C, C feeds B and B feeds A. A send from A into it would therefore come
    // back to A, though no output of A changes.
    ManagedObject* sendOnA = addSend(a);
    ManagedObject* sendOnReturn = addSend(ret);
    ManagedObject* sendOnOther = addSend(other);

    enum Kind
    {
        Output,
        Input,
        Send
    };
    // The rows run in order on one mixer, and each allowed row changes the routing for those after
    // it. Once C has moved up to A, the refused send from A would loop through Deep Return and C
    // only, no longer through B.
    const struct
    {
        const char* what;
        Kind kind;
        MixerBus* from;
        MixerBus* to;
        ManagedObject* send;
        bool allowed;
    } cases[] = {
        { "group into itself", Output, a, a, nullptr, false },
        { "group into its child", Output, a, b, nullptr, false },
        { "group into its grandchild", Output, a, c, nullptr, false },
        { "group as input of its descendant", Input, a, c, nullptr, false },
        { "master into a group", Output, master, a, nullptr, false },
        { "grandchild up to the top group", Output, c, a, nullptr, true },
        { "sibling group into another", Output, other, b, nullptr, true },
        { "return into a group", Input, ret, a, nullptr, true },
        { "send from a group to a return below it", Send, a, deepReturn, sendOnA, false },
        { "send from a return to itself", Send, ret, ret, sendOnReturn, false },
        { "send to a return fed by the sending bus", Send, other, ret, sendOnOther, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The output and the send's target are read before the call, as a refused change must
        // leave both as they were. A send with no return yet reads as null, since value(0) on an
        // empty list gives null.
        MixerGroup* oldOutput = c.from->output();
        ManagedObject* oldReturn
            = c.send ? c.send->relationshipDestinations("mixerReturn").value(0) : nullptr;
        QString error;
        bool done = false;
        if (c.kind == Output)
            done = c.from->setOutput(qobject_cast<MixerGroup*>(c.to), &error);
        else if (c.kind == Input)
            done = qobject_cast<MixerGroup*>(c.to)->insertInput(0, c.from, &error);
        else
            done = qobject_cast<MixerReturn*>(c.to)->attachSend(c.send, c.from, &error);
        EXPECT_EQ(done, c.allowed);
        // The error text is filled exactly when the call is refused, so an allowed change must
        // leave it empty.
        EXPECT_EQ(error.isEmpty(), c.allowed) << error.toStdString();
        if (c.kind == Send) {
            ManagedObject* target = c.send->relationshipDestinations("mixerReturn").value(0);
            EXPECT_EQ(target, c.allowed ? c.to : oldReturn);
        } else {
            // For an Input row, too, it is the output of "from" that changes: inserting a bus as
            // an input of a group reroutes that bus.
            EXPECT_EQ(c.from->output(), c.allowed ? c.to : oldOutput);
        }
    }
    // With "Other" sending into "Return", routing "Return" into "Other" closes a loop.
    QString error;
    EXPECT_FALSE(ret->setOutput(other, &error));
    // The message names the bus being routed first and its refused destination second.
    EXPECT_EQ(error,
        QStringLiteral("Cannot route \"Return\" into \"Other\": the signal would feed back into itself."));
    // The refused routing leaves the send from Other in place, and the return's refused send to
    // itself is not listed.
    EXPECT_EQ(ret->sendingStrips(), QList<MixerBus*> { other });
}

TEST_F(MixerRoutingTest, VcasNeverControlEachOtherInALoop)
{
    MixerVCA* v1 = mixer->createVca(QStringLiteral("V1"));
    MixerVCA* v2 = mixer->createVca(QStringLiteral("V2"));
    MixerVCA* v3 = mixer->createVca(QStringLiteral("V3"));
    MixerGroup* g = mixer->createGroupBus(QStringLiteral("G"));
    // Each row builds on those before it. After the first three, V1 controls V2 and V2 controls
    // V3, so putting V1 under V3 would close a loop of three.
    const struct
    {
        const char* what;
        MixerVCA* vca;
        MixerStrip* slave;
        bool allowed;
    } cases[] = {
        { "bus under a VCA", v1, g, true },
        { "VCA under a VCA", v1, v2, true },
        { "chain of VCAs", v2, v3, true },
        { "VCA controlling itself", v1, v1, false },
        { "direct loop", v2, v1, false },
        { "loop through a third VCA", v3, v1, false },
        { "bus under a second VCA", v3, g, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Read before the call, so that a refused addSlave is checked to leave the list as it was.
        const bool before = c.vca->slaves().contains(c.slave);
        QString error;
        EXPECT_EQ(c.vca->addSlave(c.slave, &error), c.allowed);
        EXPECT_EQ(error.isEmpty(), c.allowed);
        EXPECT_EQ(c.vca->slaves().contains(c.slave), c.allowed || before);
    }
    // controls() looks through the chain: V3 is no direct slave of V1 but is reached by way of V2.
    EXPECT_TRUE(v1->controls(v3));
    // A bus may have several masters, here V1 and V3. Only loops are refused.
    EXPECT_EQ(g->masters().size(), 2);
    // VCAs by index, in the mixer's order.
    EXPECT_EQ(mixer->vcaAt(0), v1);
    EXPECT_EQ(mixer->vcaAt(2), v3);
    // With three VCAs the valid indexes are 0 to 2, and one outside them on either side gives
    // null.
    EXPECT_EQ(mixer->vcaAt(-1), nullptr);
    EXPECT_EQ(mixer->vcaAt(3), nullptr);
    EXPECT_EQ(mixer->indexOfVca(v2), 1);
}

TEST_F(MixerRoutingTest, RoutingChangesAreReportedOncePerEventLoopPass)
{
    // A mixer outside a project's object graph reports each change but no coalesced one.
    ASSERT_FALSE(mixer->isConnectedToGraph());
    QSignalSpy looseCompressed(mixer, &Mixer::routingChangedCompressed);
    mixer->createGroupBus(QStringLiteral("Loose"));
    // Runs the event loop once, so that a count of 0 means no signal was queued, not that it was
    // still waiting.
    QCoreApplication::processEvents();
    EXPECT_EQ(looseCompressed.count(), 0);

    Mixer* projectMixer = openProjectMixer();
    ASSERT_NE(projectMixer, nullptr);
    QCoreApplication::processEvents();
    ASSERT_TRUE(projectMixer->isConnectedToGraph());
    MixerGroup* a = projectMixer->createGroupBus(QStringLiteral("A"));
    MixerGroup* b = projectMixer->createGroupBus(QStringLiteral("B"));
    MixerVCA* vca = projectMixer->createVca(QStringLiteral("V"));
    // Delivers the coalesced signal of the setup before the spies are attached. Left pending, it
    // could be counted with the changes below.
    QCoreApplication::processEvents();
    QSignalSpy added(projectMixer, &Mixer::busAdded);
    QSignalSpy removedVca(projectMixer, &Mixer::VCARemoved);
    QSignalSpy routing(projectMixer, &Mixer::routingChanged);
    QSignalSpy compressed(projectMixer, &Mixer::routingChangedCompressed);
    {
        UndoMacroScope scope(QStringLiteral("Many changes"));
        projectMixer->createGroupBus(QStringLiteral("A1"), a);
        projectMixer->createGroupBus(QStringLiteral("B1"), b);
        projectMixer->createReturnBus(QStringLiteral("R"));
        projectMixer->removeRelationshipDestination("vca", vca);
    }
    EXPECT_EQ(added.count(), 3);
    EXPECT_EQ(removedVca.count(), 1);
    // A lower bound: the three new buses and the removed VCA each report at least once, and one
    // edit may report more.
    EXPECT_GE(routing.count(), 4);
    // The direct signals have all arrived, but the coalesced one waits for the event loop, and the
    // end of the undo macro does not send it early.
    EXPECT_EQ(compressed.count(), 0);
    QCoreApplication::processEvents();
    // One pass folds all those reports into a single signal.
    EXPECT_EQ(compressed.count(), 1);
}

TEST_F(MixerRoutingTest, ARoutingChangeIsOneUndoStep)
{
    MixerGroup* a = mixer->createGroupBus(QStringLiteral("A"));
    MixerGroup* b = mixer->createGroupBus(QStringLiteral("B"));
    {
        // The inner block ends the macro before undo() is called, so the undo acts on a finished
        // step.
        UndoMacroScope scope(QStringLiteral("Route"));
        ASSERT_TRUE(b->setOutput(a));
    }
    EXPECT_EQ(b->fullPath(), QStringLiteral("A/B"));
    project->dataSet->undoStack()->undo();
    EXPECT_EQ(b->output(), master);
    EXPECT_EQ(b->fullPath(), QStringLiteral("B"));
    // The undo also restores the master's input order, with B behind A again.
    EXPECT_EQ(master->inputs(), (QList<MixerBus*> { a, b }));
}

TEST_F(MixerRoutingTest, AnEventsNewInputBusGetsItsPartsAndItsEvent)
{
    auto* event = createNew<Event>("Event");
    ASSERT_NE(event, nullptr);
    event->setUpNewEvent(nullptr, false);
    MixerInput* input = event->mixerInput();
    ASSERT_NE(input, nullptr);
    // The link between event and input bus is checked from both ends, since each side is read
    // through its own accessor.
    EXPECT_EQ(input->eventObject(), event);
    EXPECT_EQ(event->relationshipDestinations("mixerInput"), QList<ManagedObject*> { input });
    ASSERT_NE(input->effectChain(), nullptr);
    ASSERT_NE(input->panner(), nullptr);
    const QList<ManagedObject*> effects = input->effectChain()->relationshipDestinations("effects");
    ASSERT_EQ(effects.size(), 1);
    EXPECT_EQ(effects.first()->entity()->name(), QStringLiteral("MixerBusFader"));
    EXPECT_FALSE(input->isInputFormatOverridden());
    EXPECT_FALSE(input->isOutputFormatOverridden());
}

/*
 * Checks the conversion of project events into copies nested in a parent event. The fixture
 * supplies two events, and a test passes the command a parent with a selection of events or of the
 * instruments that play them. The candidates, the text and canExecute() are read before execution.
 * Afterwards the copy is found through the parent's items, and the instruments show whether they
 * were pointed at it.
 */
#include "CommandsTestSupport.h"

#include "Commands/CreatePrivateEventCommand.h"
#include "Model/Bank.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"

class CreatePrivateEventCommandTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        // A failed ASSERT in the base SetUp() returns only from that function, so the failure is
        // asked for here, before newEvent() uses what the base prepares.
        if (HasFatalFailure())
            return;
        parent = newEvent(QStringLiteral("Parent"));
        footstep = newEvent(QStringLiteral("Footstep"));
    }

    Event* parent = nullptr;
    Event* footstep = nullptr;
};

TEST_F(CreatePrivateEventCommandTest, TwoInstrumentsOfOneEventShareOneNestedCopy)
{
    EventSound* first = player(parent, footstep);
    EventSound* second = player(parent, footstep);
    CreatePrivateEventCommand command(parent, { first, second });
    EXPECT_EQ(command.eventsToConvert(), QList<Event*>({ footstep }));
    EXPECT_EQ(command.text(), "Convert to Nested Event");
    ASSERT_TRUE(command.canExecute());
    // Counted after the events and instruments are made, so steps + 1 covers the command alone:
    // the copy and both redirected instruments form one undo step.
    const int steps = undoStack()->count();
    command.execute();

    ASSERT_EQ(parent->items().size(), 1);
    auto* copy = qobject_cast<Event*>(parent->items().first());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, footstep);
    EXPECT_EQ(copy->name(), "Footstep");
    EXPECT_EQ(first->nestedEvent(), copy);
    EXPECT_EQ(second->nestedEvent(), copy);
    EXPECT_EQ(footstep->folder(), masterEvents());
    EXPECT_EQ(undoStack()->count(), steps + 1);

    undoStack()->undo();
    EXPECT_TRUE(parent->items().isEmpty());
    EXPECT_EQ(first->nestedEvent(), footstep);
    EXPECT_EQ(second->nestedEvent(), footstep);
}

TEST_F(CreatePrivateEventCommandTest, WhatIsAlreadyNestedOrNoPlainEventIsNoCandidate)
{
    Event* nested = newEvent(QStringLiteral("Inner"), parent);
    EventSound* inner = player(parent, nested);
    // The event already lies in the parent and the instrument plays that same event, so neither
    // entry leaves anything to convert.
    CreatePrivateEventCommand alreadyNested(parent, { nested, inner });
    EXPECT_TRUE(alreadyNested.eventsToConvert().isEmpty());
    EXPECT_FALSE(alreadyNested.canExecute());

    CreatePrivateEventCommand withoutParent(nullptr, { footstep });
    EXPECT_FALSE(withoutParent.canExecute());

    // A second event makes the text plural; the parent's own folder members are counted once.
    Event* other = newEvent(QStringLiteral("Other"));
    // Four entries give two candidates: footstep is listed twice and the instrument stands for
    // other, which is listed too. The result keeps the order of first appearance.
    CreatePrivateEventCommand two(parent, { footstep, other, footstep, player(parent, other) });
    EXPECT_EQ(two.eventsToConvert(), QList<Event*>({ footstep, other }));
    EXPECT_EQ(two.text(), "Convert to Nested Events");
}

TEST_F(CreatePrivateEventCommandTest, ANestedCopyLeavesTheProjectMixerAndSharesTagsButNotBanks)
{
    MixerMaster* master = footstep->mixerInput()->output()
        ? qobject_cast<MixerMaster*>(footstep->mixerInput()->output())
        : nullptr;
    ASSERT_NE(master, nullptr);
    Bank* bank = nullptr;
    edit([&] {
        footstep->addTag(QStringLiteral("steps"));
        ManagedObjectPtr made = createNewObject(workspace()->masterBankFolder(), QStringLiteral("Bank"));
        held.append(made);
        bank = qobject_cast<Bank*>(made.data());
        ASSERT_NE(bank, nullptr);
        bank->addRelationshipDestination("events", footstep);
    });
    // Differs from "Footstep" in letter case alone and still occupies the name inside the parent,
    // so the copy has to become "Footstep (2)".
    Event* sameName = newEvent(QStringLiteral("footstep"), parent);

    CreatePrivateEventCommand command(parent, { footstep });
    ASSERT_TRUE(command.canExecute());
    command.execute();

    ASSERT_EQ(parent->items().size(), 2);
    auto* copy = qobject_cast<Event*>(parent->items().last());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, sameName);
    EXPECT_EQ(copy->name(), "Footstep (2)");
    EXPECT_EQ(copy->tags(), footstep->tags());
    EXPECT_TRUE(copy->banks().isEmpty());
    EXPECT_EQ(footstep->banks(), QSet<ManagedObject*>({ bank }));
    ASSERT_NE(copy->mixerInput(), nullptr);
    EXPECT_NE(copy->mixerInput(), footstep->mixerInput());
    // The copy has an input bus of its own that plays into nothing, while the original's bus stays
    // routed to the master.
    EXPECT_EQ(copy->mixerInput()->output(), nullptr);
    EXPECT_EQ(footstep->mixerInput()->output(), master);
    ASSERT_EQ(copy->groupTracks().size(), footstep->groupTracks().size());
    EXPECT_NE(copy->groupTracks().first(), footstep->groupTracks().first());
    EXPECT_NE(copy->timeline()->id(), footstep->timeline()->id());
}

/*
 * Covers the commands that add, replace and copy tags, copy user properties and look up the sends
 * of a return bus. The fixture makes three events, A, B and C. A bulk test seeds tags or
 * properties inside edit(), calls editTogether() so that the events become equivalents of one
 * another, and then builds its command through inContext(). Results are read back from the events
 * and from the undo stack. The last test uses the plain CommandsTest fixture instead.
 */
#include "BulkEditCommandsTestSupport.h"

#include "Commands/FindSendsCommand.h"
#include "Commands/TagCommands.h"
#include "Model/EventMixer.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/Tag.h"
#include "Model/UserProperty.h"
#include "WindowRequestsTestSupport.h"

namespace {

QStringList tagNames(const Event* event)
{
    QStringList names;
    for (ManagedObject* tag : event->tags())
        names << tag->stringPropertyValue("name");
    return names;
}

} // namespace

class TagCommandsTest : public BulkEditCommandsTest
{
protected:
    void SetUp() override
    {
        BulkEditCommandsTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be checked here before events are created on an unfinished fixture.
        if (HasFatalFailure())
            return;
        for (const char* name : { "A", "B", "C" })
            events << newEvent(QString::fromLatin1(name));
    }

    // Call this after seeding and before building the command under test. The 2 is the number of
    // events besides the first.
    void editTogether()
    {
        bulkEdit(events);
        ASSERT_TRUE(equivalentsReady(events.first(), Event::staticMetaObject, 2));
    }

    UserProperty* addProperty(Event* event, const QString& key, const QString& value)
    {
        UserProperty* property = nullptr;
        // The lambda fills the outer variable. If the cast fails, ASSERT_NE leaves the lambda
        // early and the caller gets null.
        edit([&] {
            ManagedObjectPtr made = createNewObject(event, QStringLiteral("UserProperty"));
            held.append(made);
            property = qobject_cast<UserProperty*>(made.data());
            ASSERT_NE(property, nullptr);
            property->setKey(key);
            property->setValue(value);
            // Inserting at the current size appends, so properties keep the order in which they
            // were added.
            event->insertUserProperty(event->userProperties().size(), property);
        });
        return property;
    }

    QList<Event*> events;
};

TEST_F(TagCommandsTest, ATagNameTheEventHasInAnyCaseIsRefused)
{
    Event* event = events.first();
    edit([&] { event->addTag(QStringLiteral("loud")); });
    EXPECT_FALSE(AddTagCommand(event, QStringLiteral("Loud")).canExecute());
    // The new name is refused even though its only match is the tag being replaced.
    EXPECT_FALSE(ReplaceTagCommand(event, event->tags().first(), QStringLiteral("LOUD")).canExecute());
    AddTagCommand quiet(event, QStringLiteral("Quiet"));
    ASSERT_TRUE(quiet.canExecute());
    EXPECT_EQ(quiet.text(), "Add Tag To Event");
    quiet.execute();
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    // Lists of one name need none.
    EXPECT_EQ(tagNames(event), (QStringList { "loud", "Quiet" }));
}

TEST_F(TagCommandsTest, AddingATagReachesEveryEditedEventOnceInOneStep)
{
    // B holds "Impact" while the command asks for "impact". The spelling already in the project
    // wins on all three events, and B gains no second tag.
    edit([&] { events.at(1)->addTag(QStringLiteral("Impact")); });
    editTogether();
    std::unique_ptr<AddTagCommand> command(inContext(new AddTagCommand(events.first(), QStringLiteral("impact"))));
    ASSERT_TRUE(command->canExecute());
    // Seeding may have left steps of its own, so the test compares against the count taken just
    // before execute.
    const int steps = undoStack()->count();
    command->execute();
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Add Tag To Event");
    EXPECT_EQ(tagNames(events.at(0)), QStringList { "Impact" });
    EXPECT_EQ(tagNames(events.at(1)), QStringList { "Impact" });
    EXPECT_EQ(tagNames(events.at(2)), QStringList { "Impact" });
    // One project tag serves all three.
    EXPECT_EQ(events.at(0)->tags().first(), events.at(2)->tags().first());
    // One undo takes the tag from A but leaves B's, which came from the earlier seeding edit.
    undoStack()->undo();
    EXPECT_TRUE(events.at(0)->tags().isEmpty());
    EXPECT_EQ(tagNames(events.at(1)), QStringList { "Impact" });
}

TEST_F(TagCommandsTest, ReplacingATagKeepsItsPlaceAndAppendsWhereItWasMissing)
{
    edit([&] {
        // Only A and B get the two tags. C has none, so the replacement must be appended there.
        for (Event* event : events.mid(0, 2)) {
            event->addTag(QStringLiteral("Old"));
            event->addTag(QStringLiteral("Keep"));
        }
    });
    // Taken before the command runs, because afterwards the event's list no longer leads to this
    // tag.
    ManagedObject* old = events.first()->tags().first();
    editTogether();
    std::unique_ptr<ReplaceTagCommand> command(
        inContext(new ReplaceTagCommand(events.first(), old, QStringLiteral("New"))));
    ASSERT_TRUE(command->canExecute());
    command->execute();
    EXPECT_EQ(undoStack()->undoText(), "Replace Tag On Event");
    EXPECT_EQ(tagNames(events.at(0)), (QStringList { "New", "Keep" }));
    EXPECT_EQ(tagNames(events.at(1)), (QStringList { "New", "Keep" }));
    EXPECT_EQ(tagNames(events.at(2)), QStringList { "New" });
    // The old tag stays in the project.
    EXPECT_TRUE(old->isConnectedToGraph());
}

TEST_F(TagCommandsTest, CopyTagToAllIsOfferedWhileSomeEventLacksTheTag)
{
    // B's tag differs from A's only in case, so it counts as already present: each event ends with
    // one tag and only C gains "Boom".
    edit([&] {
        events.at(0)->addTag(QStringLiteral("Boom"));
        events.at(1)->addTag(QStringLiteral("boom"));
    });
    ManagedObject* boom = events.first()->tags().first();
    // Without equivalent events there is no one to copy to.
    EXPECT_FALSE(CopyTagToAllCommand(events.first(), boom).canExecute());
    editTogether();
    std::unique_ptr<CopyTagToAllCommand> command(inContext(new CopyTagToAllCommand(events.first(), boom)));
    ASSERT_TRUE(command->canExecute());
    EXPECT_EQ(command->text(), "Copy Tag to All");
    command->execute();
    EXPECT_EQ(undoStack()->undoText(), "Copy Tag to All");
    for (Event* event : events)
        EXPECT_EQ(event->tags().size(), 1) << event->name().toStdString();
    EXPECT_EQ(tagNames(events.at(2)), QStringList { "Boom" });
    std::unique_ptr<CopyTagToAllCommand> again(inContext(new CopyTagToAllCommand(events.first(), boom)));
    // qWaitFor keeps processing events and returns as soon as the condition holds, so 5000 ms is
    // an upper limit and not a fixed delay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !again->canExecute(); }, 5000));
}

TEST_F(TagCommandsTest, CopyUserPropertyToAllSetsOrAppendsTheKeysValue)
{
    // Three starting points: A is the source with speed=2, B has the key with another value, and C
    // lacks the key. B's property is changed in place, while C goes from one property to two.
    UserProperty* speed = addProperty(events.at(0), QStringLiteral("speed"), QStringLiteral("2"));
    UserProperty* slower = addProperty(events.at(1), QStringLiteral("speed"), QStringLiteral("1"));
    addProperty(events.at(2), QStringLiteral("colour"), QStringLiteral("red"));
    editTogether();
    std::unique_ptr<CopyUserPropertyToAllCommand> command(
        inContext(new CopyUserPropertyToAllCommand(events.first(), speed)));
    ASSERT_TRUE(command->canExecute());
    const int steps = undoStack()->count();
    command->execute();
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Copy User Property to All");
    EXPECT_EQ(slower->value(), "2");
    ASSERT_EQ(events.at(2)->userProperties().size(), 2);
    UserProperty* appended = events.at(2)->userProperties().last();
    EXPECT_EQ(appended->key(), "speed");
    EXPECT_EQ(appended->value(), "2");
    // Unlike a tag, which events share, the copied property is a separate object with its own id.
    EXPECT_NE(appended->id(), speed->id());
    EXPECT_EQ(speed->value(), "2");
    EXPECT_EQ(events.at(0)->userProperties().size(), 1);
    // All hold the value now: nothing left to copy.
    std::unique_ptr<CopyUserPropertyToAllCommand> again(
        inContext(new CopyUserPropertyToAllCommand(events.first(), speed)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !again->canExecute(); }, 5000));
}

TEST_F(CommandsTest, FindSendsIsOfferedOnlyForOneReturnBus)
{
    MixerReturn* reverb = mixer()->createReturnBus(QStringLiteral("Reverb"));
    MixerGroup* music = mixer()->createGroupBus(QStringLiteral("Music"));
    ASSERT_NE(reverb, nullptr);
    Event* event = newEvent(QStringLiteral("Shot"));
    MixerReturn* inEvent = nullptr;
    // This bus has the same type as reverb but belongs to an event's mixer, so the type alone
    // cannot decide whether the command is offered.
    edit([&] { inEvent = event->mixer()->createReturnBus(QStringLiteral("Echo")); });
    struct Case
    {
        const char* what;
        QList<ManagedObject*> selection;
        bool offered;
    };
    // The "two returns" row lists the same bus twice, so it is the number of selected entries that
    // counts, not the number of distinct buses.
    const Case cases[] = {
        { "a return bus", { reverb }, true },
        { "a group bus", { music }, false },
        { "the master bus", { mixer()->masterBus() }, false },
        { "an event's return", { inEvent }, false },
        { "two returns", { reverb, reverb }, false },
        { "nothing", {}, false },
    };
    for (const Case& row : cases)
        EXPECT_EQ(FindSendsCommand(row.selection).canExecute(), row.offered) << row.what;

    FindSendsCommand command({ reverb });
    QMenu menu;
    QAction* action = command.createAction(&menu);
    EXPECT_EQ(action->text(), "Find sends...");
    ASSERT_NE(action->menu(), nullptr);
    QStringList scopes;
    for (QAction* entry : action->menu()->actions())
        scopes << entry->text();
    EXPECT_EQ(scopes, (QStringList { "In Events", "In Routing" }));
    WindowRequests requests;
    // The entries are triggered in reverse menu order, which is why the Routing request comes
    // first in the expected list.
    action->menu()->actions().at(1)->trigger();
    action->menu()->actions().at(0)->trigger();
    const QString id = reverb->id().toString();
    EXPECT_EQ(requests.seen, (QStringList { QStringLiteral("31 8 Routing #references:%1").arg(id),
                                 QStringLiteral("31 2 Events #references:%1").arg(id) }));
    // A disabled entry on anything else.
    FindSendsCommand onGroup({ music });
    QAction* disabled = onGroup.createAction(&menu);
    EXPECT_FALSE(disabled->isEnabled());
}

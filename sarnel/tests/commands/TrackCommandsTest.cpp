/*
 * Runs the commands that add, reroute and copy tracks, on a lone event and on several events
 * edited together. The fixture makes three events; selecting some of them lets the evaluator work
 * out which object of one event matches which object of another. Those matches are waited for, so
 * a test builds its tracks, calls bulkEdit until the expected matches are there, and then tries
 * the command. A command gets at the matches through the menu that inContext ties it to; one built
 * without inContext acts on its own arguments. Results are read from the tracks, the undo stack
 * and, for the copies, the saved project files.
 */
#include "CommandsTestSupport.h"

#include "BulkEditModel.h"
#include "Commands/TrackCommands.h"
#include "ManagedObjectSelectionModel.h"
#include "Menu.h"
#include "ModalWatcher.h"
#include "Model/AutomationTrack.h"
#include "Model/EventBulkEditEvaluator.h"
#include "Model/EventMixer.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "PassThroughMatcher.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

// The event editor's evaluator, with fixed equivalents for chosen objects: an event may lack
// what the others share.
class FixedEquivalentsEvaluator : public EventBulkEditEvaluator
{
public:
    using EventBulkEditEvaluator::EventBulkEditEvaluator;
    // An object missing here goes to the base evaluator, while one mapped to an empty list gets a
    // result without equivalents. The map is read when a result is created, so fill it before
    // bulkEdit; a later insert does not alter a result that already exists.
    QHash<ManagedObject*, QList<ManagedObject*>> fixed;

protected:
    // Replaces the matching for the objects in `fixed` and leaves the rest to the base class. The
    // entry works one way: fixing the equivalents of A's track does not settle what B's track is
    // matched with.
    BulkEditResultPointer createResult(ManagedObject* object) override
    {
        if (!fixed.contains(object))
            return EventBulkEditEvaluator::createResult(object);
        BulkEditResultPointer result(new BulkEditResult(new PassThroughMatcher, object));
        result->setEquivalentObjects(fixed.value(object));
        return result;
    }
};

// Members are destroyed in reverse order of declaration, so the menu goes first, then the
// selection, and the bulk-edit model that both work with goes last. Keep that order when adding
// fields.
class TrackCommandsTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before events are made in a project that may not be open.
        if (HasFatalFailure())
            return;
        a = newEvent(QStringLiteral("A"));
        b = newEvent(QStringLiteral("B"));
        c = newEvent(QStringLiteral("C"));
        evaluator = new FixedEquivalentsEvaluator(&bulkModel);
        evaluator->setSelectionModel(&selection);
        menu.setBulkEditModel(&bulkModel);
    }
    // The selection holds the events: it lets them go before the project closes.
    void TearDown() override
    {
        // These are the commands that inContext parented to the menu; they go while the objects
        // they were given still exist. Direct children are enough: a command nested in another one
        // would be deleted with its parent and then a second time from the list.
        qDeleteAll(menu.findChildren<Command*>(QString(), Qt::FindDirectChildrenOnly));
        selection.clearCurrentAndSelection();
        // Lets reactions queued by the cleared selection run while the project is still open.
        QCoreApplication::processEvents();
        CommandsTest::TearDown();
    }

    // Edits the events together, the first one shown; waits until `ready` holds.
    void bulkEdit(const QList<ManagedObject*>& events, const std::function<bool()>& ready)
    {
        // The list must not be empty. The first event is made current, then the selection is
        // widened to the whole list.
        selection.setCurrentAndSelection(events.first());
        selection.setSelection(events);
        // The wait keeps the event loop running between two checks of `ready`, for up to five
        // seconds, so queued evaluation can go on meanwhile.
        ASSERT_TRUE(QTest::qWaitFor(ready, 5000));
    }
    // Gives the command to the menu, which makes TearDown delete it, and takes its context from
    // the same menu, which is where the bulk-edit model was set. Pass a command made with new,
    // never one on the stack.
    template <typename T> T* inContext(T* command)
    {
        command->setParent(&menu);
        command->setContextFromWidget(&menu);
        return command;
    }
    GroupTrack* group(Event* event, const QString& name)
    {
        GroupTrack* made = nullptr;
        edit([&] { made = event->addGroupTrack(name); });
        return made;
    }
    // The mixer hands back a bus and not a track, so the event's return tracks are searched for
    // the one with that very bus. Gives null when none has it, which the caller must check.
    ReturnTrack* returnTrack(Event* event, const QString& name)
    {
        MixerReturn* bus = nullptr;
        edit([&] { bus = event->mixer()->createReturnBus(name); });
        for (ReturnTrack* track : event->returnTracks()) {
            if (track->bus() == bus)
                return track;
        }
        return nullptr;
    }
    // Names come in track order, so comparing two lists also checks positions. Return tracks and
    // the master are not in it: an event with a return track "D" still gives "Audio 1", "Audio 2".
    static QStringList groupNames(const Event* event)
    {
        QStringList names;
        for (GroupTrack* track : event->groupTracks())
            names << track->name();
        return names;
    }
    // Answers the overwrite dialog: ticks the rows, then presses the button; gives the rows' texts.
    static std::function<void(QWidget*)> answer(
        QStringList* rows, QString* message, const QList<int>& tick, const QString& button)
    {
        // The capture copies the pointers, not the strings behind them, so `rows` and `message`
        // must outlive the watcher. Both are appended to: a second dialog adds to what the first
        // one left unless the caller clears them.
        return [=](QWidget* modal) {
            auto* list = modal->findChild<QListWidget*>();
            ASSERT_NE(list, nullptr);
            for (int row = 0; row < list->count(); ++row)
                rows->append(list->item(row)->text());
            for (QLabel* label : modal->findChildren<QLabel*>())
                *message += label->text();
            // Ticks are row indexes from 0 and must be below the number of rows, since item()
            // gives null beyond the last one.
            for (int row : tick)
                list->item(row)->setCheckState(Qt::Checked);
            for (QPushButton* candidate : modal->findChildren<QPushButton*>()) {
                if (candidate->text() == button) {
                    QTest::mouseClick(candidate, Qt::LeftButton);
                    // The click can close the dialog, so the loop ends here and does not touch the
                    // remaining buttons.
                    return;
                }
            }
            ADD_FAILURE() << "no button " << button.toStdString();
        };
    }

    Event* a = nullptr;
    Event* b = nullptr;
    Event* c = nullptr;
    BulkEditModel bulkModel;
    FixedEquivalentsEvaluator* evaluator = nullptr;
    ManagedObjectSelectionModel selection;
    Menu menu;
};

TEST_F(TrackCommandsTest, AddingAnAudioTrackAddsItsNameWhereAnEquivalentEventLacksIt)
{
    // Each event has "Audio 1" and "Audio 2"; C already has the "Audio 3" that A's new track gets.
    GroupTrack* theirs = group(c, QStringLiteral("Audio 3"));
    // An object does not count among its own equivalents: with A, B and C selected, A has two.
    bulkEdit({ a, b, c }, [&] { return bulkEditEquivalentsIn(&bulkModel, a, Event::staticMetaObject).size() == 2; });
    auto* command = inContext(new AddAudioTrackCommand(QList<ManagedObject*>({ a })));
    EXPECT_EQ(command->text(), "Add Audio Track");
    ASSERT_TRUE(command->canExecute());
    const int steps = undoStack()->count();
    command->execute();
    // One step covers the tracks added to A and to B, so a single undo takes both away.
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Add Audio Track");
    const QStringList three = { "Audio 1", "Audio 2", "Audio 3" };
    EXPECT_EQ(groupNames(a), three);
    EXPECT_EQ(groupNames(b), three);
    EXPECT_EQ(groupNames(c), three);
    // The same pointer as before shows that C kept its own track; equal names alone would also fit
    // a replacement.
    EXPECT_EQ(c->groupTracks().last(), theirs);
    // The new track routes into its event's master.
    EXPECT_EQ(b->groupTracks().last()->outputTrack(), b->masterTrack());
    undoStack()->undo();
    EXPECT_EQ(groupNames(a), QStringList({ "Audio 1", "Audio 2" }));
    EXPECT_EQ(groupNames(b), QStringList({ "Audio 1", "Audio 2" }));
    // C was skipped by the command, so its "Audio 3" survives the undo.
    EXPECT_EQ(groupNames(c), three);

    Snapshot* snapshot = newSnapshot(QStringLiteral("Quiet"));
    // A snapshot is no event to add a track to, and an empty list names no event at all; both are
    // refused before execute.
    EXPECT_FALSE(AddAudioTrackCommand(QList<ManagedObject*>({ snapshot })).canExecute());
    EXPECT_FALSE(AddReturnTrackCommand(QList<ManagedObject*>({ snapshot })).canExecute());
    EXPECT_FALSE(AddAudioTrackCommand(QList<ManagedObject*>()).canExecute());
}

TEST_F(TrackCommandsTest, AddingAReturnTrackAddsItToEquivalentEventsByName)
{
    bulkEdit({ a, b }, [&] { return bulkEditEquivalentsIn(&bulkModel, a, Event::staticMetaObject).size() == 1; });
    auto* command = inContext(new AddReturnTrackCommand(QList<ManagedObject*>({ a })));
    EXPECT_EQ(command->text(), "Add Return Track");
    command->execute();
    EXPECT_EQ(undoStack()->undoText(), "Add Return Track");
    ASSERT_EQ(a->returnTracks().size(), 1);
    ASSERT_EQ(b->returnTracks().size(), 1);
    // The generated name is not spelled out: it must be the same in both events and not empty, so
    // the default naming can change without touching this test.
    EXPECT_EQ(b->returnTracks().first()->name(), a->returnTracks().first()->name());
    EXPECT_FALSE(a->returnTracks().first()->name().isEmpty());
}

TEST_F(TrackCommandsTest, ReroutingIntoItselfOrIntoAGroupThatFeedsItCannotRun)
{
    GroupTrack* drums = group(a, QStringLiteral("Drums"));
    GroupTrack* bus = group(a, QStringLiteral("Bus"));
    GroupTrack* sub = group(a, QStringLiteral("Sub"));
    // Builds the chain Sub to Bus to Drums, in which Drums is fed by Bus directly and by Sub
    // through one step.
    edit([&] {
        sub->setOutputTrack(bus);
        bus->setOutputTrack(drums);
    });
    EXPECT_FALSE(RerouteTrackCommand({ drums }, drums).canExecute());
    // Sub feeds Drums through Bus.
    EXPECT_FALSE(RerouteTrackCommand({ drums }, sub).canExecute());
    // Sub may skip Bus and go straight to Drums, because nothing leads from Drums back to Sub. The
    // command's text is the target's name, as for a menu of targets, while the undo step has a
    // general text.
    RerouteTrackCommand fine({ sub }, drums);
    EXPECT_EQ(fine.text(), "Drums");
    ASSERT_TRUE(fine.canExecute());
    const int steps = undoStack()->count();
    fine.execute();
    EXPECT_EQ(sub->outputTrack(), drums);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Reroute Track");
    EXPECT_FALSE(RerouteTrackCommand({ sub }, nullptr).canExecute());
}

TEST_F(TrackCommandsTest, ReroutingMovesEveryEventsCopyIntoThatEventsTarget)
{
    GroupTrack* voiceA = group(a, QStringLiteral("Voice"));
    GroupTrack* voiceB = group(b, QStringLiteral("Voice"));
    GroupTrack* voiceC = group(c, QStringLiteral("Voice"));
    GroupTrack* fxA = group(a, QStringLiteral("FX"));
    GroupTrack* fxB = group(b, QStringLiteral("FX"));
    GroupTrack* fxC = group(c, QStringLiteral("FX"));
    // Both the track and the target need their matches: the command pairs voiceB with fxB and
    // voiceC with fxC, so waiting for one of the two would leave the other to chance.
    bulkEdit({ a, b, c }, [&] {
        return bulkEditEquivalentsIn(&bulkModel, voiceA, GroupTrack::staticMetaObject).size() == 2
            && bulkEditEquivalentsIn(&bulkModel, fxA, GroupTrack::staticMetaObject).size() == 2;
    });
    auto* command = inContext(new RerouteTrackCommand({ voiceA }, fxA));
    ASSERT_TRUE(command->canExecute());
    command->execute();
    EXPECT_EQ(voiceA->outputTrack(), fxA);
    EXPECT_EQ(voiceB->outputTrack(), fxB);
    EXPECT_EQ(voiceC->outputTrack(), fxC);
    EXPECT_EQ(undoStack()->undoText(), "Reroute Track");
    undoStack()->undo();
    // New group tracks feed the master, so that is where undo has to put B's copy back.
    EXPECT_EQ(voiceB->outputTrack(), b->masterTrack());

    // A target without equivalents while the track has some: refused.
    GroupTrack* onlyA = group(a, QStringLiteral("Only A"));
    // This track has no counterpart to wait for, so the wait is for its result to exist. Without
    // it the refusal below could merely mean that the track was not evaluated yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bulkModel.resultForObject(onlyA) != nullptr; }, 5000));
    EXPECT_FALSE(inContext(new RerouteTrackCommand({ voiceA }, onlyA))->canExecute());
}

TEST_F(TrackCommandsTest, CopyTrackToAllAppendsWhereMissingAndAsksOnlyWhereTheNameClashes)
{
    GroupTrack* source = group(a, QStringLiteral("D"));
    GroupTrack* old = group(c, QStringLiteral("D"));
    bulkEdit({ a, b, c }, [&] { return bulkEditEquivalentsIn(&bulkModel, a, Event::staticMetaObject).size() == 2; });
    // The same command runs twice below, first without a tick and then with one, and must find the
    // clash afresh at each run.
    auto* command = inContext(new CopyTrackToAllCommand(QList<ManagedObject*>({ source })));
    EXPECT_EQ(command->text(), "Copy Track to All");
    ASSERT_TRUE(command->canExecute());
    const int steps = undoStack()->count();
    const QMap<QString, QByteArray> untouched = savedNow();
    QStringList rows;
    QString message;
    {
        // Pressing "Overwrite" with no row ticked still completes the command: B gets its copy and
        // C is left as it is.
        ModalWatcher watcher(answer(&rows, &message, {}, QStringLiteral("Overwrite")));
        command->execute();
        EXPECT_EQ(watcher.seen(), 1);
    }
    // A holds the source and B has no "D", so C is the one event to ask about.
    EXPECT_EQ(rows, QStringList({ "C" }));
    EXPECT_TRUE(message.contains("The following event already has an audio track of the same name.")) << message.toStdString();
    EXPECT_EQ(groupNames(b), QStringList({ "Audio 1", "Audio 2", "D" }));
    EXPECT_EQ(groupNames(c), QStringList({ "Audio 1", "Audio 2", "D" }));
    EXPECT_EQ(c->groupTracks().last(), old);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Copy Track to All");
    savedNow(); // Saved once done, so that the undo is a change since the save.
    undoStack()->undo();
    EXPECT_EQ(groupNames(b), QStringList({ "Audio 1", "Audio 2" }));
    expectSavedAs(untouched);

    // Ticked: the copy takes the old track's place and name.
    edit([&] { c->insertGroupTrack(0, c->groupTracks().last()); });
    ASSERT_EQ(groupNames(c), QStringList({ "D", "Audio 1", "Audio 2" }));
    rows.clear();
    const int before = undoStack()->count();
    const QMap<QString, QByteArray> reordered = savedNow();
    {
        ModalWatcher watcher(answer(&rows, &message, { 0 }, QStringLiteral("Overwrite")));
        command->execute();
    }
    EXPECT_EQ(groupNames(c), QStringList({ "D", "Audio 1", "Audio 2" }));
    // The names are the same before and after, so the pointer and the old track's state are what
    // prove the replacement.
    EXPECT_NE(c->groupTracks().first(), old);
    EXPECT_EQ(old->state(), ManagedObject::Removed);
    EXPECT_EQ(undoStack()->count(), before + 1);
    savedNow(); // Saved once done, so that the undo is a change since the save.
    undoStack()->undo();
    // Undo brings back the very object that was removed, not a new one with the same content, so
    // pointers held elsewhere refer to the right track again.
    EXPECT_EQ(c->groupTracks().first(), old);
    EXPECT_NE(old->state(), ManagedObject::Removed);
    expectSavedAs(reordered);
}

TEST_F(TrackCommandsTest, CancellingTheDialogLeavesNothingAndReturnTracksDoNotClashWithGroups)
{
    GroupTrack* source = group(a, QStringLiteral("D"));
    // B gets a return track and C a group track of the source's name, which separates a shared
    // name from a real clash.
    ReturnTrack* sameName = returnTrack(b, QStringLiteral("D"));
    ASSERT_NE(sameName, nullptr);
    group(c, QStringLiteral("D"));
    bulkEdit({ a, b, c }, [&] { return bulkEditEquivalentsIn(&bulkModel, a, Event::staticMetaObject).size() == 2; });
    auto* command = inContext(new CopyTrackToAllCommand(QList<ManagedObject*>({ source })));
    const int steps = undoStack()->count();
    const QMap<QString, QByteArray> before = savedNow();
    QStringList rows;
    QString message;
    {
        // The row is ticked on purpose: Cancel must win over a tick and overwrite nothing.
        ModalWatcher watcher(answer(&rows, &message, { 0 }, QStringLiteral("Cancel")));
        command->execute();
        EXPECT_EQ(watcher.seen(), 1);
    }
    // B's return track of the name is no clash: B was pasted at once, then undone by the cancel.
    EXPECT_EQ(rows, QStringList({ "C" }));
    EXPECT_EQ(groupNames(b), QStringList({ "Audio 1", "Audio 2" }));
    EXPECT_EQ(groupNames(c), QStringList({ "Audio 1", "Audio 2", "D" }));
    // The copy already pasted into B is rolled back without leaving a step, and the saved files
    // below show no trace of it.
    EXPECT_EQ(undoStack()->count(), steps);
    expectSavedAs(before);
}

TEST_F(TrackCommandsTest, OverwriteRowsAreEventsSoTwoEventsOfOnePathAreTwoRows)
{
    // B and C both show as "Twin".
    edit([&] {
        b->setName(QStringLiteral("Twin"));
        c->setName(QStringLiteral("Twin"));
    });
    GroupTrack* source = group(a, QStringLiteral("D"));
    GroupTrack* inB = group(b, QStringLiteral("D"));
    GroupTrack* inC = group(c, QStringLiteral("D"));
    bulkEdit({ a, b, c }, [&] { return bulkEditEquivalentsIn(&bulkModel, a, Event::staticMetaObject).size() == 2; });
    auto* command = inContext(new CopyTrackToAllCommand(QList<ManagedObject*>({ source })));
    QStringList rows;
    QString message;
    {
        // Ticks the first row only.
        ModalWatcher watcher(answer(&rows, &message, { 0 }, QStringLiteral("Overwrite")));
        command->execute();
    }
    EXPECT_EQ(rows, QStringList({ "Twin", "Twin" }));
    EXPECT_TRUE(message.contains("The following events already have")) << message.toStdString();
    // Rows follow the order of the equivalents, which this test does not fix, so it asks the
    // model. If B comes first, row 0 stands for inB, and inB must be the one removed.
    const QList<GroupTrack*> order = bulkEditEquivalentsIn(&bulkModel, a, Event::staticMetaObject).first() == b
        ? QList<GroupTrack*>({ inB, inC })
        : QList<GroupTrack*>({ inC, inB });
    EXPECT_EQ(order.at(0)->state(), ManagedObject::Removed);
    EXPECT_NE(order.at(1)->state(), ManagedObject::Removed);
}

TEST_F(TrackCommandsTest, AMixedSelectionOrOneWithoutEquivalentsEnablesNeitherCopy)
{
    GroupTrack* source = group(a, QStringLiteral("D"));
    AutomationTrack* lane = nullptr;
    edit([&] {
        // The lane belongs to the group track but automates that track's bus, so it needs both
        // relationships. They are set in the callback, while the object is being made.
        ManagedObjectPtr made = createNewObject(a, QStringLiteral("AutomationTrack"), [&](ManagedObject* track) {
            track->setPropertyValue("nameOfPropertyBeingAutomated", QStringLiteral("volume"));
            track->addRelationshipDestination("audioTrack", source);
            track->addRelationshipDestination("objectBeingAutomated", source->bus());
        });
        // `made` ends with the lambda, so it is stored in `held` before the raw pointer is taken
        // out for the test.
        held.append(made);
        lane = qobject_cast<AutomationTrack*>(made.data());
    });
    ASSERT_NE(lane, nullptr);
    // No bulk-edit model: nothing to copy to.
    EXPECT_FALSE(CopyTrackToAllCommand(QList<ManagedObject*>({ source })).canExecute());
    bulkEdit({ a, b }, [&] { return bulkEditEquivalentsIn(&bulkModel, a, Event::staticMetaObject).size() == 1; });
    EXPECT_TRUE(inContext(new CopyTrackToAllCommand(QList<ManagedObject*>({ source })))->canExecute());
    // The source alone has just been accepted, so the added lane is what blocks it. The command
    // for lanes refuses the same mix, so neither quietly acts on the part that suits it.
    EXPECT_FALSE(inContext(new CopyTrackToAllCommand(QList<ManagedObject*>({ source, lane })))->canExecute());
    EXPECT_FALSE(inContext(new CopyAutomationTrackToAllCommand(QList<ManagedObject*>({ source, lane })))->canExecute());
    // Each event has its own master, so a master track is refused even with equivalents present.
    EXPECT_FALSE(inContext(new CopyTrackToAllCommand(QList<ManagedObject*>({ a->masterTrack() })))->canExecute());
}

TEST_F(TrackCommandsTest, AnAutomationTrackIsCopiedToEveryEquivalentObject)
{
    GroupTrack* inA = group(a, QStringLiteral("D"));
    GroupTrack* inB = group(b, QStringLiteral("D"));
    AutomationTrack* lane = nullptr;
    edit([&] {
        ManagedObjectPtr made = createNewObject(a, QStringLiteral("AutomationTrack"), [&](ManagedObject* track) {
            track->setPropertyValue("nameOfPropertyBeingAutomated", QStringLiteral("volume"));
            track->addRelationshipDestination("audioTrack", inA);
            track->addRelationshipDestination("objectBeingAutomated", inA->bus());
        });
        held.append(made);
        lane = qobject_cast<AutomationTrack*>(made.data());
    });
    ASSERT_NE(lane, nullptr);
    // Waits on the bus and not on the track, since the bus is the object that the lane automates
    // and whose equivalents receive the copy.
    bulkEdit({ a, b }, [&] { return bulkEditEquivalentsIn(&bulkModel, inA->bus(), AutomatableObject::staticMetaObject).size() == 1; });
    auto* command = inContext(new CopyAutomationTrackToAllCommand(QList<ManagedObject*>({ lane })));
    ASSERT_TRUE(command->canExecute());
    const QMap<QString, QByteArray> before = savedNow();
    command->execute();
    auto* theirs = qobject_cast<AutomatableObject*>(inB->bus());
    ASSERT_NE(theirs, nullptr);
    // The copy is looked up by property on B's own bus, which proves that it was attached there
    // and does not point back to A's.
    EXPECT_NE(theirs->automationTrackForProperty(QStringLiteral("volume")), nullptr);
    EXPECT_EQ(undoStack()->undoText(), "Copy Track to All");
    savedNow(); // Saved once done, so that the undo is a change since the save.
    undoStack()->undo();
    EXPECT_EQ(theirs->automationTrackForProperty(QStringLiteral("volume")), nullptr);
    expectSavedAs(before);
}


TEST_F(TrackCommandsTest, ACopyWhoseEventLacksTheTargetsEquivalentKeepsItsRouting)
{
    GroupTrack* voiceA = group(a, QStringLiteral("Voice"));
    GroupTrack* voiceB = group(b, QStringLiteral("Voice"));
    GroupTrack* voiceC = group(c, QStringLiteral("Voice"));
    GroupTrack* fxA = group(a, QStringLiteral("FX"));
    GroupTrack* fxB = group(b, QStringLiteral("FX"));
    // C has no FX.
    evaluator->fixed.insert(fxA, { fxB });
    bulkEdit({ a, b, c }, [&] {
        // A's FX has one match and Voice has two, so one copy of Voice is left without a target.
        return bulkEditEquivalentsIn(&bulkModel, voiceA, GroupTrack::staticMetaObject).size() == 2
            && bulkEditEquivalentsIn(&bulkModel, fxA, GroupTrack::staticMetaObject).size() == 1;
    });
    auto* command = inContext(new RerouteTrackCommand({ voiceA }, fxA));
    ASSERT_TRUE(command->canExecute());
    command->execute();
    EXPECT_EQ(voiceA->outputTrack(), fxA);
    EXPECT_EQ(voiceB->outputTrack(), fxB);
    // One missing target does not stop the command: B is rerouted and C's Voice stays on the
    // master. This differs from a target with no equivalents at all, which is refused up front.
    EXPECT_EQ(voiceC->outputTrack(), c->masterTrack());
}

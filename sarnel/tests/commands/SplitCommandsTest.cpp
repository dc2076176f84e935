/*
 * Covers two commands of the timeline: splitting instruments at a position and copying an
 * automation curve to the same property of all bulk-edited events. The split tests place sounds
 * with known starts and lengths and compare the pieces. The curve tests select several events,
 * wait until the bulk-edit model has found their equivalent tracks, then answer the overwrite
 * dialog from a ModalWatcher. Both commands can stop halfway at a question to the user, and the
 * tests check that the project and the undo stack are then as before.
 */
#include "TimelineTestSupport.h"

#include "BulkEditModel.h"
#include "Commands/CopyCommands.h"
#include "Commands/SplitCommands.h"
#include "ManagedObjectSelectionModel.h"
#include "Menu.h"
#include "ModalWatcher.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationPoint.h"
#include "Model/AutomationTrack.h"
#include "Model/AutopitchModulator.h"
#include "Model/EventAutomatableProperties.h"
#include "Model/EventBulkEditEvaluator.h"
#include "Model/GroupTrack.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

class SplitCommandsTest : public TimelineCommandsTest
{
protected:
    // The instruments on the event's first group track, by start.
    static QList<Module*> modulesOn(Event* event)
    {
        QList<Module*> modules;
        for (Module* module : event->timeline()->modules()) {
            if (module->audioTrack() == event->groupTracks().first())
                modules << module;
        }
        // Sorted by start so that the tests can speak of the first or last piece by index,
        // whatever order the timeline returns.
        std::sort(
            modules.begin(), modules.end(), [](Module* a, Module* b) { return a->start() < b->start(); });
        return modules;
    }
};

TEST_F(SplitCommandsTest, SplitEndsTheInstrumentAndPlaysOnInItsCopy)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    AudioFile* file = audioOfSeconds(QStringLiteral("rain.wav"), 8.0);
    // Starts at 2 and lasts 4, so it covers 2 to 6. Cut at 5, the original keeps 2 to 5 and the
    // copy gets 5 to 6.
    SingleSound* sound = placedSound(event, 2.0, 4.0, file);
    SplitCommand command(Objects { sound }, 5.0);
    EXPECT_EQ(command.text(), "Split");
    ASSERT_TRUE(command.canExecute());
    const int steps = undoStack()->count();
    command.execute();

    const QList<Module*> modules = modulesOn(event);
    ASSERT_EQ(modules.size(), 2);
    // The left piece is the original object itself, so whatever refers to the instrument goes on
    // referring to that piece.
    EXPECT_EQ(modules.at(0), sound);
    EXPECT_DOUBLE_EQ(sound->start(), 2.0);
    EXPECT_DOUBLE_EQ(sound->end(), 5.0);
    auto* copy = qobject_cast<SingleSound*>(modules.at(1));
    ASSERT_NE(copy, nullptr);
    EXPECT_DOUBLE_EQ(copy->start(), 5.0);
    EXPECT_DOUBLE_EQ(copy->end(), 6.0);
    EXPECT_EQ(copy->audioFile(), file);
    // The copy plays on 3 s into the audio, where the original now stops.
    EXPECT_DOUBLE_EQ(copy->timelockedOffset(), 3.0);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Split");
    expectUndoAndRedoSaveTheSame();

    undoStack()->undo();
    EXPECT_EQ(modulesOn(event), QList<Module*> { sound });
    EXPECT_DOUBLE_EQ(sound->end(), 6.0);
}

TEST_F(SplitCommandsTest, OnlyInstrumentsTheSplitLiesInsideAreSplit)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    SingleSound* a = placedSound(event, 2.0, 4.0);
    SingleSound* b = placedSound(event, 7.0, 2.0);
    GameParameter* speed = gameParameter(event, QStringLiteral("Speed"), 0.0, 10.0);
    // Covers 1 to 5 on the axis of Speed and not on the timeline, so it is measured against
    // another cursor than a and b.
    SingleSound* onSpeed = placedSound(event, 1.0, 4.0, nullptr, speed);
    // At a start or an end nothing is cut.
    EXPECT_FALSE(SplitCommand(Objects { a }, 2.0).canExecute());
    EXPECT_FALSE(SplitCommand(Objects { a }, 6.0).canExecute());
    // The position 8 lies within b, which covers 7 to 9, and beyond a, which ends at 6. The event
    // is no instrument and is passed over without spoiling the selection.
    EXPECT_EQ(SplitCommand(Objects { a, b, event }, 8.0).splitList(), QList<Module*> { b });

    // Without a position every instrument is cut at its own axis cursor.
    setCursor(event->timeline(), 3.0);
    setCursor(speed, 2.5);
    SplitCommand atCursors(Objects { a, b, onSpeed });
    // The timeline's cursor at 3 is inside a but before b; the cursor of Speed at 2.5 is inside
    // the instrument placed there. So b drops out and keeps its end at 9.
    EXPECT_EQ(atCursors.splitList(), (QList<Module*> { a, onSpeed }));
    atCursors.execute();
    EXPECT_DOUBLE_EQ(a->end(), 3.0);
    EXPECT_DOUBLE_EQ(b->end(), 9.0);
    EXPECT_DOUBLE_EQ(onSpeed->end(), 2.5);
    // Read from the parameter's own modules to show that the copy stays on Speed: the original
    // ends at the cursor, 2.5, and the copy at the old end, 5.
    QList<double> speedEnds;
    for (Module* module : speed->modules())
        speedEnds << module->end();
    std::sort(speedEnds.begin(), speedEnds.end());
    EXPECT_EQ(speedEnds, (QList<double> { 2.5, 5.0 }));
}

TEST_F(SplitCommandsTest, AStoppedPasteLeavesTheProjectAsItWas)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    SingleSound* first = placedSound(event, 0.0, 2.0);
    // Covers 1 to 6 and the first covers 0 to 2, so a cut at 1.5 lies inside both.
    SingleSound* second = placedSound(event, 1.0, 5.0);
    // Autopitch cannot go on the timeline: pasting its sound asks whether to go on without it.
    edit([&] {
        ManagedObjectPtr made = createNewObject(
            second, QStringLiteral("AutopitchModulator"), [&](ManagedObject* object) {
                qobject_cast<AutopitchModulator*>(object)->setupForProperty(second, QStringLiteral("pitch"));
            });
        held.append(made);
    });
    ASSERT_EQ(second->modulators().size(), 1);
    const int steps = undoStack()->count();
    {
        // The first instrument is split before the second one's paste is stopped: both stay whole.
        AnsweringInterceptor answer(QMessageBox::No);
        SplitCommand(Objects { first, second }, 1.5).execute();
        // One question is asked, for the second instrument; the first has no modulator to lose.
        EXPECT_EQ(answer.titles.size(), 1);
    }
    EXPECT_DOUBLE_EQ(first->end(), 2.0);
    // The cut already made to the first instrument is rolled back without leaving a step, so there
    // is nothing for the user to undo.
    EXPECT_EQ(undoStack()->count(), steps);
    EXPECT_DOUBLE_EQ(second->end(), 6.0);
    EXPECT_EQ(modulesOn(event), (QList<Module*> { first, second }));

    // Going on, the copy comes without the modulator.
    AnsweringInterceptor answer(QMessageBox::Yes);
    // The interceptor that answered No has gone out of scope with its block, so this one gives the
    // answer now.
    SplitCommand(Objects { second }, 5.0).execute();
    const QList<Module*> modules = modulesOn(event);
    // The first sound still covers 0 to 2, so by start the order is first, second and then the
    // copy at 5, which is the one at index 2 below.
    ASSERT_EQ(modules.size(), 3);
    EXPECT_DOUBLE_EQ(second->end(), 5.0);
    EXPECT_TRUE(modules.at(2)->modulators().isEmpty());
    EXPECT_EQ(second->modulators().size(), 1);
}

// Adds to the timeline fixture what a bulk edit needs: a model, a selection observed by an
// evaluator, and a menu that carries the model. Commands receive that menu as their context widget
// and so learn which events are edited together.
class CopyCurveToAllTest : public TimelineCommandsTest
{
protected:
    void SetUp() override
    {
        TimelineCommandsTest::SetUp();
        if (HasFatalFailure())
            return;
        model = std::make_unique<BulkEditModel>();
        selection = std::make_unique<ManagedObjectSelectionModel>();
        evaluator = new EventBulkEditEvaluator(model.get());
        evaluator->setSelectionModel(selection.get());
        menu.setBulkEditModel(model.get());
    }

    // The selection and the results hold the events: they go before the project.
    void TearDown() override
    {
        // Both resets are harmless when SetUp() returned early, since resetting an empty
        // unique_ptr does nothing.
        model.reset();
        selection.reset();
        TimelineCommandsTest::TearDown();
    }

    // The event's automation of its doppler scale.
    AutomationTrack* automationOf(Event* event)
    {
        AutomationTrack* track = nullptr;
        edit([&] {
            track = event->automatableProperties()->createAutomationTrack(QStringLiteral("dopplerScale"));
        });
        // A non-fatal check, because the fatal assertions of Google Test need a function that
        // returns void. On failure the caller receives null.
        EXPECT_NE(track, nullptr);
        return track;
    }

    // A curve over the timeline with points at the positions.
    AutomationCurve* curveOn(AutomationTrack* track, Event* event, const QList<double>& positions)
    {
        AutomationCurve* curve = nullptr;
        edit([&] {
            // The parameter and the track are set in the callback while the curve is being
            // created, so the curve is already attached when createNewObject() returns it.
            ManagedObjectPtr made
                = createNewObject(track, QStringLiteral("AutomationCurve"), [&](ManagedObject* object) {
                      qobject_cast<AutomationCurve*>(object)->setParameterAndAutomationTrack(
                          event->timeline(), track);
                  });
            held.append(made);
            curve = qobject_cast<AutomationCurve*>(made.data());
            for (const double position : positions) {
                ManagedObjectPtr point
                    = createNewObject(curve, QStringLiteral("AutomationPoint"), [&](ManagedObject* object) {
                          curve->addAutomationPoint(qobject_cast<AutomationPoint*>(object));
                      });
                held.append(point);
                // Positions are set after the point has joined the curve, which is why
                // pointPositions() asks for the sorted points.
                qobject_cast<AutomationPoint*>(point.data())->setPosition(position);
            }
        });
        return curve;
    }

    static QList<double> pointPositions(const AutomationTrack* track)
    {
        QList<double> positions;
        // The track's curves come as a set, so the order between curves is not fixed, while the
        // points within each are sorted. The expected lists are exact because the tracks compared
        // have at most one curve.
        for (const AutomationCurve* curve : track->automationCurves()) {
            for (const AutomationPoint* point : curve->sortedAutomationPoints())
                positions << point->position();
        }
        return positions;
    }

    // Bulk-edits the events with the first current, and waits for the command to see them.
    void bulkEdit(const QList<ManagedObject*>& events, Command* command)
    {
        selection->setCurrentAndSelection(events.first());
        selection->setSelection(events);
        command->setContextFromWidget(&menu);
        // The equivalents turn up while the event loop runs, so the command is polled for up to
        // five seconds. A failure here ends this helper and not the test, which is why callers
        // wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(QTest::qWaitFor([&] { return command->canExecute(); }, 5000));
    }

    // Ticks the rows of the open overwrite dialog through the mouse, then answers it.
    static void answerDialog(
        QWidget* modal, const QList<int>& rows, const QString& answer, QStringList* listed)
    {
        auto* dialog = qobject_cast<CopyToAllDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Copy Curve to All");
        QListWidget* list = dialog->listWidget();
        // The texts are collected before the dialog is answered, as its list is not available to
        // the test afterwards.
        for (int row = 0; row < list->count(); ++row)
            listed->append(list->item(row)->text());
        for (const int row : rows) {
            const QRect rect = list->visualItemRect(list->item(row));
            // Clicks just inside the row's left edge at half its height, where the tick box is.
            // The click goes to the viewport because the row's rectangle is in viewport
            // coordinates.
            QTest::mouseClick(
                list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() + 8, rect.center().y()));
        }
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == answer) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        // When no button bears the text, the dialog is rejected so that the command waiting on it
        // can return and the test fails instead of hanging.
        ADD_FAILURE() << "no button " << answer.toStdString();
        dialog->reject();
    }

    std::unique_ptr<BulkEditModel> model;
    EventBulkEditEvaluator* evaluator = nullptr;
    std::unique_ptr<ManagedObjectSelectionModel> selection;
    Menu menu;
};

TEST_F(CopyCurveToAllTest, FreeTargetsGetTheCurveAndOnlyTickedOnesAreOverwritten)
{
    // The events lie in a folder so that the dialog's entries show the path, as in
    // "Weapons/Taken".
    Folder* weapons = newFolder(QStringLiteral("Weapons"), masterEvents());
    QList<Event*> events;
    QList<AutomationTrack*> tracks;
    for (const char* name : { "Source", "Free", "Taken", "Open", "Kept" }) {
        events << newEvent(QString::fromLatin1(name), weapons);
        tracks << automationOf(events.last());
    }
    // The source, the third and the fifth event get curves; the second and the fourth stay without
    // one and so need no question.
    AutomationCurve* source = curveOn(tracks.at(0), events.at(0), { 1.0, 3.0 });
    AutomationCurve* taken = curveOn(tracks.at(2), events.at(2), { 7.0 });
    AutomationCurve* kept = curveOn(tracks.at(4), events.at(4), { 9.0 });

    CopyCurveToAllCommand command(Objects { source });
    EXPECT_EQ(command.text(), "Copy Curve to All");
    // No events are selected yet and no menu has been given, so the command has no targets to copy
    // to.
    EXPECT_FALSE(command.canExecute());
    ASSERT_NO_FATAL_FAILURE(bulkEdit(Objects(events.cbegin(), events.cend()), &command));

    const int steps = undoStack()->count();
    // The saved project before the command, to be compared with what is saved after the undo.
    const QMap<QString, QByteArray> before = savedNow();
    QStringList listed;
    QString message;
    int dialogs = 0;
    {
        ModalWatcher watcher([&](QWidget* modal) {
            if (auto* label = modal->findChild<QLabel*>())
                message = label->text();
            // Row 0 is Taken and is ticked; row 1, Kept, is left alone and must keep its curve.
            answerDialog(modal, { 0 }, QStringLiteral("Overwrite"), &listed);
        });
        command.execute();
        // Copied out because the watcher ends with this block, while the checks come after it.
        dialogs = watcher.seen();
    }
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(listed, (QStringList { "Weapons/Taken", "Weapons/Kept" }));
    EXPECT_EQ(message,
        "The following events already have an automation curve for this property its corresponding "
        "timeline. Do you wish to overwrite the existing automation curves?");
    EXPECT_EQ(pointPositions(tracks.at(1)), (QList<double> { 1.0, 3.0 }));
    EXPECT_EQ(pointPositions(tracks.at(2)), (QList<double> { 1.0, 3.0 }));
    // An overwritten curve is replaced and not edited: the old object leaves the graph and a new
    // one carries the points 1 and 3.
    EXPECT_FALSE(taken->isConnectedToGraph());
    EXPECT_EQ(pointPositions(tracks.at(3)), (QList<double> { 1.0, 3.0 }));
    EXPECT_EQ(pointPositions(tracks.at(4)), QList<double> { 9.0 });
    EXPECT_TRUE(kept->isConnectedToGraph());
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Copy Curve to All");
    expectUndoAndRedoSaveTheSame();

    savedNow(); // Saved once done, so that the undo is a change since the save.
    undoStack()->undo();
    EXPECT_TRUE(pointPositions(tracks.at(1)).isEmpty());
    EXPECT_EQ(pointPositions(tracks.at(2)), QList<double> { 7.0 });
    expectSavedAs(before);
}

TEST_F(CopyCurveToAllTest, CancellingTheOverwriteUndoesTheCopiesMadeAlready)
{
    QList<Event*> events;
    QList<AutomationTrack*> tracks;
    for (const char* name : { "Source", "Free", "Taken" }) {
        events << newEvent(QString::fromLatin1(name));
        tracks << automationOf(events.last());
    }
    AutomationCurve* source = curveOn(tracks.at(0), events.at(0), { 1.0 });
    curveOn(tracks.at(2), events.at(2), { 7.0 });
    CopyCurveToAllCommand command(Objects { source });
    ASSERT_NO_FATAL_FAILURE(bulkEdit(Objects(events.cbegin(), events.cend()), &command));
    const int steps = undoStack()->count();
    const QMap<QString, QByteArray> before = savedNow();
    QStringList listed;
    {
        // The row is ticked before Cancel is pressed, so the tick alone must have no effect.
        ModalWatcher watcher(
            [&](QWidget* modal) { answerDialog(modal, { 0 }, QStringLiteral("Cancel"), &listed); });
        command.execute();
    }
    EXPECT_EQ(listed, QStringList { "Taken" });
    // This event needed no answer, yet it must not keep a copy either: cancelling takes back the
    // whole command, not just the overwriting.
    EXPECT_TRUE(pointPositions(tracks.at(1)).isEmpty());
    EXPECT_EQ(pointPositions(tracks.at(2)), QList<double> { 7.0 });
    EXPECT_EQ(undoStack()->count(), steps);
    expectSavedAs(before);
}

TEST_F(CopyCurveToAllTest, ANameListedTwiceStandsForEachOfItsTargets)
{
    QList<Event*> events;
    QList<AutomationTrack*> tracks;
    // Two targets of one path and name.
    for (const char* name : { "Source", "Twin", "Twin" }) {
        events << newEvent(QString::fromLatin1(name));
        tracks << automationOf(events.last());
    }
    AutomationCurve* source = curveOn(tracks.at(0), events.at(0), { 1.0 });
    curveOn(tracks.at(1), events.at(1), { 5.0 });
    curveOn(tracks.at(2), events.at(2), { 6.0 });
    CopyCurveToAllCommand command(Objects { source });
    ASSERT_NO_FATAL_FAILURE(bulkEdit(Objects(events.cbegin(), events.cend()), &command));
    QStringList listed;
    ModalWatcher watcher(
        [&](QWidget* modal) { answerDialog(modal, { 1 }, QStringLiteral("Overwrite"), &listed); });
    command.execute();
    ASSERT_EQ(listed, (QStringList { "Twin", "Twin" }));
    // The second entry is the second target of the name in the bulk-edit model's order.
    const QList<ManagedObject*> targets
        = bulkEditEquivalentsIn(model.get(), tracks.at(0), AutomationTrack::staticMetaObject);
    ASSERT_EQ(targets.size(), 2);
    // Which of the twins comes second is up to the model and need not follow the order in which
    // they were made, so both are looked up instead of assumed.
    auto* overwritten = static_cast<AutomationTrack*>(targets.at(1));
    auto* untouched = static_cast<AutomationTrack*>(targets.at(0));
    EXPECT_EQ(pointPositions(overwritten), QList<double> { 1.0 });
    // The two old curves have different points, 5 and 6, so the expected value depends on which
    // twin was left alone.
    EXPECT_EQ(pointPositions(untouched), QList<double> { untouched == tracks.at(1) ? 5.0 : 6.0 });
}

TEST_F(CopyCurveToAllTest, AGameParameterMissingInATargetIsMadeThereWithTheSameRange)
{
    QList<Event*> events;
    QList<AutomationTrack*> tracks;
    for (const char* name : { "Source", "Has", "Lacks" }) {
        events << newEvent(QString::fromLatin1(name));
        tracks << automationOf(events.last());
    }
    // The source's curve runs over this parameter. Has owns a parameter with the same name and
    // range, and Lacks owns none, so the command has to make one there.
    GameParameter* speed = gameParameter(events.at(0), QStringLiteral("Speed"), -10.0, 10.0);
    GameParameter* speedThere = gameParameter(events.at(1), QStringLiteral("Speed"), -10.0, 10.0);
    ASSERT_TRUE(speed && speedThere);
    AutomationCurve* source = nullptr;
    edit([&] {
        ManagedObjectPtr made
            = createNewObject(tracks.at(0), QStringLiteral("AutomationCurve"), [&](ManagedObject* object) {
                  qobject_cast<AutomationCurve*>(object)->setParameterAndAutomationTrack(speed, tracks.at(0));
              });
        held.append(made);
        source = qobject_cast<AutomationCurve*>(made.data());
    });
    ASSERT_EQ(events.at(2)->parameterNamed(QStringLiteral("Speed")), nullptr);
    CopyCurveToAllCommand command(Objects { source });
    // The selection is set by hand because bulkEdit() waits for canExecute(), which stays false
    // here. What is awaited instead is that both other tracks are known.
    selection->setCurrentAndSelection(events.first());
    selection->setSelection(Objects(events.cbegin(), events.cend()));
    command.setContextFromWidget(&menu);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return bulkEditEquivalentsIn(model.get(), tracks.at(0), AutomationTrack::staticMetaObject).size()
                == 2;
        },
        5000));
    // The parameter's own watcher finds no equivalent in every event, so the menu offers no
    // action; run directly, the command still gives the curve to every equivalent track.
    EXPECT_FALSE(command.canExecute());
    const QMap<QString, QByteArray> before = savedNow();
    command.execute();

    Parameter* made = events.at(2)->parameterNamed(QStringLiteral("Speed"));
    ASSERT_NE(qobject_cast<GameParameter*>(made), nullptr);
    // The new parameter takes over the source's range, including its negative start.
    EXPECT_EQ(made->range(), (Parameter::Range(-10.0, 10.0)));
    for (int target : { 1, 2 }) {
        const QSet<AutomationCurve*> curves = tracks.at(target)->automationCurves();
        ASSERT_EQ(curves.size(), 1) << target;
        // The copied curve must run over the parameter of its own event, not over the source
        // event's Speed.
        EXPECT_EQ((*curves.begin())->parameter(), events.at(target)->parameterNamed(QStringLiteral("Speed")));
    }
    savedNow(); // Saved once done, so that the undo is a change since the save.
    undoStack()->undo();
    // The parameter made along the way belongs to the same step, so the one undo removes it
    // together with the curves.
    EXPECT_EQ(events.at(2)->parameterNamed(QStringLiteral("Speed")), nullptr);
    expectSavedAs(before);
}

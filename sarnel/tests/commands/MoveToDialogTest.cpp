/*
 * Drives the move dialogs with simulated clicks and keys and checks what they show, what they
 * refuse and what they write. Text committed in a field either makes the other fields follow or
 * leaves a refusal on that field, which the shared reason label repeats and which keeps OK from
 * closing the dialog. The model and the undo stack are read before and after OK, so a test sees
 * both that nothing is written early and that a move lands as one step. Dialogs are built directly
 * on a target or on markers, or opened by a command; in the second case a watcher callback drives
 * the modal dialog while the command is still executing.
 */
#include "TimelineTestSupport.h"

#include "AppStyleProperties.h"
#include "EditorSettings.h"
#include "ApplicationStyle.h"
#include "Commands/MoveToDialog.h"
#include "text_contrast.h"
#include "typed_notation.h"
#include "Commands/TimelineCommands.h"
#include "Framework/SimpleButton.h"
#include "ModalWatcher.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationPoint.h"
#include "Model/AutomationTrack.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Transport/TimeCodeLabel.h"

#include <QGridLayout>
#include <QHash>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPushButton>

namespace zevo_test_paths {
// Declared without a size, so it serves here as a null-terminated string. Each use decodes it with
// fromUtf8 and appends a file name that brings its own leading slash.
extern const char SCREENSHOT_FOLDER[];
}

// Fixture shared by the tests below. googletest builds a new instance for each test, so the event
// and the objects placed on it are not carried from one test to the next.
class MoveToDialogTest : public TimelineCommandsTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since creating the event relies on the fixture being ready.
        TimelineCommandsTest::SetUp();
        // A failed ASSERT in the base leaves only the base's function, so control comes back here
        // and the failure has to be asked for. Returning leaves event null, and googletest does
        // not run a test body after a fatal failure in SetUp.
        if (HasFatalFailure())
            return;
        event = newEvent(QStringLiteral("Shot"));
    }

    // Types over the field from its first character and commits with Enter.
    static void type(TimeCodeLabel* field, const QString& text)
    {
        // The click gives the field the focus before any key is sent; Home then puts the cursor in
        // front of the first character wherever the click landed.
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_Home);
        // A plain number has no fixed width, so the old text is selected to its end and replaced
        // as a whole. In the other modes the digits are typed over the existing ones and the
        // separators are left out: 0003500 becomes 00:03.500.
        if (field->displayMode() == TimeCodeLabel::NumberMode)
            QTest::keyClick(field, Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClicks(field, text);
        // The commit is what makes the dialog judge the value, so callers can read refusals and
        // the other fields straight after this returns.
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Finds a button by its exact text and returns the first match. It takes a plain QWidget so
    // that the modal widget handed over by a ModalWatcher can be searched as well as a dialog on
    // the stack.
    static QPushButton* button(QWidget* dialog, const QString& text)
    {
        for (QPushButton* candidate : dialog->findChildren<QPushButton*>()) {
            if (candidate->text() == text)
                return candidate;
        }
        // ADD_FAILURE records the failure without leaving the function, which is why a null return
        // still follows.
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    // Collects the texts of the labels in the grid's top row, from left to right. A column whose
    // cell is empty or holds something other than a QLabel adds nothing, so the result can be
    // shorter than the column count.
    static QStringList labelsOf(QDialog* dialog)
    {
        QStringList texts;
        auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
        // The grid pointer is part of the loop condition: a dialog with another kind of layout
        // gives an empty list, and the comparison in the caller fails instead of a null pointer
        // being read.
        for (int column = 0; grid && column < grid->columnCount(); ++column) {
            QLayoutItem* item = grid->itemAtPosition(0, column);
            auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
            if (label)
                texts << label->text();
        }
        return texts;
    }

    // Filled by SetUp; the sounds, markers and game parameters of the tests are created on it.
    Event* event = nullptr;
};

// Follows one locked move from opening to undo: each end pulls the other by the fixed length, an
// impossible end is refused, and OK writes the result once.
TEST_F(MoveToDialogTest, LockedLengthMovesTheOtherEndAndIsWrittenAsOneStep)
{
    // Start 2 and length 4, so the dialog has to open with an end of 6.
    SingleSound* sound = placedSound(event, 2.0, 4.0);
    ModuleMoveToTarget target(sound);
    MoveToDialog dialog(&target);
    showActive(&dialog);
    EXPECT_EQ(dialog.windowTitle(), "Move To");
    EXPECT_EQ(dialog.startField()->text(), "00:02.000");
    EXPECT_EQ(dialog.endField()->text(), "00:06.000");
    EXPECT_EQ(dialog.lengthField()->text(), "00:04.000");
    // The dialog opens locked. The length is then not the user's to type, which the disabled field
    // and its grey background show.
    ASSERT_TRUE(dialog.lockButton()->isChecked());
    EXPECT_FALSE(dialog.lengthField()->isEnabled());
    EXPECT_EQ(dialog.lengthField()->styleSheet(), "QLineEdit { background:#444444; }");

    // 3.5 plus the locked 4 gives an end of 7.5.
    type(dialog.startField(), QStringLiteral("0003500"));
    EXPECT_EQ(dialog.endField()->text(), "00:07.500");
    EXPECT_EQ(dialog.lengthField()->text(), "00:04.000");
    // The lock works backwards too: 9 minus 4 gives a start of 5.
    type(dialog.endField(), QStringLiteral("0009000"));
    EXPECT_EQ(dialog.startField()->text(), "00:05.000");
    // An end the locked length cannot reach back from stays in its field with its reason under the fields, and
    // OK keeps the dialog open, where OK wrote the start it did not move.
    type(dialog.endField(), QStringLiteral("0003000"));
    // An end of 3 with a length of 4 would need a start of -1, so the start stays at the 5 it had
    // from the last end that was taken.
    EXPECT_EQ(dialog.startField()->text(), "00:05.000");
    EXPECT_EQ(dialog.endField()->text(), "00:03.000");
    EXPECT_TRUE(dialog.reasonLabel()->isVisible());
    EXPECT_EQ(dialog.reasonLabel()->text(), dialog.endField()->refusal());
    // The reason quotes the value as the field shows it, with separators, not the bare digits that
    // were typed.
    EXPECT_TRUE(dialog.reasonLabel()->text().contains(QStringLiteral("\"00:03.000\""))) << dialog.reasonLabel()->text().toStdString();
    QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible()) << "OK took an end the start did not follow";
    // The end taken before, typed again, is taken again.
    type(dialog.endField(), QStringLiteral("0009000"));
    EXPECT_FALSE(dialog.reasonLabel()->isVisible());
    // Nothing is written while the dialog is open.
    EXPECT_DOUBLE_EQ(sound->start(), 2.0);

    // Counted after the sound was placed and just before OK, so the difference is what OK alone
    // pushes.
    const int steps = undoStack()->count();
    QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(sound->start(), 5.0);
    EXPECT_DOUBLE_EQ(sound->length(), 4.0);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Move To");
    // One undo has to bring back both start and length, or the move was split over several steps.
    undoStack()->undo();
    EXPECT_DOUBLE_EQ(sound->start(), 2.0);
    EXPECT_DOUBLE_EQ(sound->length(), 4.0);
}

// With the lock released, start and end move independently and the length is the distance between
// them. A value that breaks the order start before end is refused without disturbing the other two
// fields.
TEST_F(MoveToDialogTest, UnlockedStartKeepsTheEndAndBadEndsOrLengthsAreNotCarriedOver)
{
    SingleSound* sound = placedSound(event, 2.0, 4.0);
    ModuleMoveToTarget target(sound);
    MoveToDialog dialog(&target);
    showActive(&dialog);
    // Dialogs open locked, so a single click releases the lock; the ASSERT stops the test if it
    // did not, as the numbers below hold only without it.
    QTest::mouseClick(dialog.lockButton(), Qt::LeftButton);
    ASSERT_FALSE(dialog.lockButton()->isChecked());
    EXPECT_TRUE(dialog.lengthField()->isEnabled());
    EXPECT_TRUE(dialog.lengthField()->styleSheet().isEmpty());

    // The end stays at 6, so a start of 3 shortens the length from 4 to 3. With the lock on, the
    // end would have moved to 7.
    type(dialog.startField(), QStringLiteral("0003000"));
    EXPECT_EQ(dialog.endField()->text(), "00:06.000");
    EXPECT_EQ(dialog.lengthField()->text(), "00:03.000");
    // An end before the start, and a length of 0, are refused in their own fields, the others kept.
    type(dialog.endField(), QStringLiteral("0002000"));
    EXPECT_EQ(dialog.startField()->text(), "00:03.000");
    EXPECT_EQ(dialog.lengthField()->text(), "00:03.000");
    EXPECT_EQ(dialog.endField()->refusal(), "\"00:02.000\" does not lie after the start, 00:03.000.");
    // 6 is the end already in force. Typing it again still has to clear the refusal, so a commit
    // is judged even when the value itself does not change.
    type(dialog.endField(), QStringLiteral("0006000"));
    EXPECT_TRUE(dialog.endField()->refusal().isEmpty());
    type(dialog.lengthField(), QStringLiteral("0000000"));
    EXPECT_EQ(dialog.endField()->text(), "00:06.000");
    EXPECT_EQ(dialog.lengthField()->refusal(), "\"00:00.000\" is no duration: the item lasts longer than nothing.");
    EXPECT_EQ(dialog.reasonLabel()->text(), dialog.lengthField()->refusal());
    // A length is measured from the start: 3 plus 3 keeps the end at 6, and the reason disappears
    // with the refusal.
    type(dialog.lengthField(), QStringLiteral("0003000"));
    EXPECT_FALSE(dialog.reasonLabel()->isVisible());

    QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(sound->start(), 3.0);
    EXPECT_DOUBLE_EQ(sound->length(), 3.0);
    EXPECT_DOUBLE_EQ(sound->end(), 6.0);
}

// The two ways to leave without a change: accepting untouched fields, and cancelling after an
// edit. Neither may add an undo step, so OK has to tell an untouched dialog from an edited one.
TEST_F(MoveToDialogTest, OkWithoutAnEditAndCancelAfterOneWriteNothing)
{
    SingleSound* sound = placedSound(event, 2.0, 4.0);
    ModuleMoveToTarget target(sound);
    // One count covers both blocks, so a step pushed by either dialog shows up at the end.
    const int steps = undoStack()->count();
    {
        MoveToDialog dialog(&target);
        showActive(&dialog);
        QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    {
        // A second dialog on the same target, opened after the first was destroyed. Its edit
        // reaches the field alone, and Cancel drops it together with the dialog.
        MoveToDialog dialog(&target);
        showActive(&dialog);
        type(dialog.startField(), QStringLiteral("0010000"));
        QTest::mouseClick(button(&dialog, "Cancel"), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(undoStack()->count(), steps);
    EXPECT_DOUBLE_EQ(sound->start(), 2.0);
}

// Checks which columns each kind of item gets and in which notation, then how the offset field
// judges its values with and without an audio file.
TEST_F(MoveToDialogTest, ColumnsFollowTheItemAndTheAxis)
{
    // Three seconds of audio under a sound four seconds long: the offset limit comes from the file
    // and not from the sound's length.
    AudioFile* file = audioOfSeconds(QStringLiteral("rain.wav"), 3.0);
    SingleSound* locked = placedSound(event, 2.0, 4.0, file);
    SingleSound* missing = placedSound(event, 8.0, 1.0);
    auto* region = newMarker<LoopRegion>(event, "LoopRegion", 1.0, 2.0);
    GameParameter* speed = gameParameter(event, QStringLiteral("Speed"), -10.0, 10.0);
    // Passing a parameter places the sound on that parameter's axis, from -8 to -4, instead of on
    // the timeline.
    SingleSound* onSpeed = placedSound(event, -8.0, 4.0, nullptr, speed);

    // One row for each kind of target. lockColumn is the column of the lock button in the grid's
    // second row; it comes right after the last field and so equals the number of labels.
    struct Case
    {
        MoveToTarget* target;
        QStringList labels;
        int lockColumn;
    };
    // The targets are declared outside the loop because each dialog receives a pointer to one, and
    // two of them are used again further down.
    ModuleMoveToTarget lockedTarget(locked);
    RegionMoveToTarget regionTarget(region);
    ModuleMoveToTarget speedTarget(onSpeed);
    const Case cases[] = {
        { &lockedTarget, { "Start:", "End:", "Offset:", "Duration:" }, 4 },
        { &regionTarget, { "Start:", "End:", "Duration:" }, 3 },
        // A sound on a game parameter plays freely: no offset, and plain numbers.
        { &speedTarget, { "Start:", "End:", "Length:" }, 3 },
    };
    for (const Case& row : cases) {
        MoveToDialog dialog(row.target);
        EXPECT_EQ(labelsOf(&dialog), row.labels);
        auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
        ASSERT_NE(grid, nullptr);
        // itemAtPosition returns null for an empty cell, so this has to hold before the widget is
        // read on the next line.
        ASSERT_NE(grid->itemAtPosition(1, row.lockColumn), nullptr);
        EXPECT_EQ(grid->itemAtPosition(1, row.lockColumn)->widget(), dialog.lockButton());
        EXPECT_EQ(grid->horizontalSpacing(), 12);
        EXPECT_EQ(grid->sizeConstraint(), QLayout::SetFixedSize);
    }
    {
        MoveToDialog dialog(&speedTarget);
        // On a parameter axis the values are bare numbers: start -8, length 4, end -8 + 4 = -4.
        EXPECT_EQ(dialog.startField()->text(), "-8");
        EXPECT_EQ(dialog.endField()->text(), "-4");
        EXPECT_EQ(dialog.lengthField()->text(), "4");
    }

    // An offset past the end of the audio file is refused, naming the file's length, where it became that
    // length without a word; its end is taken.
    {
        MoveToDialog dialog(&lockedTarget);
        showActive(&dialog);
        ASSERT_NE(dialog.offsetField(), nullptr);
        // 5 s into a file of 3 s. The text stays as typed so that the user can correct it.
        type(dialog.offsetField(), QStringLiteral("0005000"));
        EXPECT_EQ(dialog.offsetField()->text(), "00:05.000");
        EXPECT_EQ(dialog.offsetField()->refusal(),
            "\"00:05.000\" lies past the end of the sound's audio: an offset runs from 00:00.000 to 00:03.000.");
        EXPECT_EQ(dialog.reasonLabel()->text(), dialog.offsetField()->refusal());
        QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible()) << "OK took an offset past the audio";
        // A refused OK also puts the focus back on the field that holds the refused value.
        EXPECT_TRUE(dialog.offsetField()->hasFocus());
        EXPECT_DOUBLE_EQ(locked->timelockedOffset(), 0.0);
        // The limit itself is part of the range: an offset of exactly 3.000 is taken. Typing 1.5
        // afterwards shows that a later value replaces it before OK writes.
        type(dialog.offsetField(), QStringLiteral("0003000"));
        EXPECT_TRUE(dialog.offsetField()->refusal().isEmpty()) << dialog.offsetField()->refusal().toStdString();
        type(dialog.offsetField(), QStringLiteral("0001500"));
        QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_DOUBLE_EQ(locked->timelockedOffset(), 1.5);
        // Writing the offset must leave the start where it was.
        EXPECT_DOUBLE_EQ(locked->start(), 2.0);
    }
    // Without an audio file there is nothing to be offset into: said, and only 0 taken.
    {
        ModuleMoveToTarget target(missing);
        MoveToDialog dialog(&target);
        showActive(&dialog);
        // The offset field exists for a timeline sound even without audio, unlike for the sound on
        // a parameter, which has no offset column at all.
        ASSERT_NE(dialog.offsetField(), nullptr);
        type(dialog.offsetField(), QStringLiteral("0002000"));
        EXPECT_EQ(dialog.offsetField()->text(), "00:02.000");
        EXPECT_EQ(dialog.offsetField()->refusal(), "\"00:02.000\" cannot be taken: the sound has no audio to be offset into.");
        type(dialog.offsetField(), QStringLiteral("0000000"));
        EXPECT_TRUE(dialog.offsetField()->refusal().isEmpty());
    }
}

// On a parameter axis a locked move has two limits: the axis itself, and the room the locked
// length needs on it. Each is refused with its own reason.
TEST_F(MoveToDialogTest, TypedGameParameterPositionsOffTheAxisAreRefusedAndTheRestFitTheLockedLength)
{
    GameParameter* speed = gameParameter(event, QStringLiteral("Speed"), -10.0, 10.0);
    SingleSound* sound = placedSound(event, -8.0, 4.0, nullptr, speed);
    ModuleMoveToTarget target(sound);
    MoveToDialog dialog(&target);
    showActive(&dialog);
    // 50 lies off the axis: it stays with its reason, the start kept.
    type(dialog.startField(), QStringLiteral("50"));
    EXPECT_EQ(dialog.startField()->text(), "50");
    EXPECT_TRUE(dialog.startField()->refusal().contains(QStringLiteral("\"50\""))) << dialog.startField()->refusal().toStdString();
    // text() shows what was typed while value() still reports the last value taken, which is how a
    // refused entry and the value in force can stand side by side.
    EXPECT_DOUBLE_EQ(dialog.startField()->value(), -8.0);
    // OK keeps the dialog open while the field holds it.
    QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible()) << "OK took what the field refused";
    EXPECT_DOUBLE_EQ(sound->start(), -8.0);
    // 10 lies on the axis, but the locked length of 4 does not fit after it: refused with its reason.
    type(dialog.startField(), QStringLiteral("10"));
    EXPECT_EQ(dialog.startField()->text(), "10");
    // The end stays at the -4 that belongs to the untouched start. 10 + 4 would be 14 on an axis
    // ending at 10, so the latest start is 10 - 4 = 6.
    EXPECT_EQ(dialog.endField()->text(), "-4");
    EXPECT_EQ(dialog.startField()->refusal(),
        "\"10\" leaves no room for the locked length of 4 on Speed: with it the start runs from -10 to 6.");
    type(dialog.startField(), QStringLiteral("-9.5"));
    // -9.5 + 4 = -5.5 lies inside the axis at both ends, so the value is taken and clears the
    // refusal before OK.
    EXPECT_EQ(dialog.endField()->text(), "-5.5");
    QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(sound->start(), -9.5);
    EXPECT_DOUBLE_EQ(sound->length(), 4.0);
}

// Several markers move as a group: the dialog shows the earliest start, and the difference between
// that and the typed value is added to each marker.
TEST_F(MoveToDialogTest, MoveToOpensTheMarkerDialogThatKeepsTheMarkersApart)
{
    // The earliest marker is second in the selection, so showing 2.000 proves that the dialog
    // looks for the smallest position and does not take the first object.
    auto* a = newMarker<NamedMarker>(event, "NamedMarker", 5.0);
    auto* b = newMarker<NamedMarker>(event, "NamedMarker", 2.0);
    auto* c = newMarker<LoopRegion>(event, "LoopRegion", 9.0, 1.0);
    MoveToCommand command(Objects { a, b, c });
    ASSERT_TRUE(command.canExecute());
    const int steps = undoStack()->count();
    QString shown;
    // The callback has to be set up before execute is called, because execute does not return
    // while the modal dialog is open.
    ModalWatcher watcher([&](QWidget* modal) {
        auto* dialog = qobject_cast<MoveMarkerToDialog*>(modal);
        if (!dialog) {
            ADD_FAILURE() << "not the marker dialog";
            // Closing an unexpected dialog lets execute return, so the test fails instead of
            // hanging.
            modal->close();
            return;
        }
        showActive(dialog);
        // Copied out before the field is typed over; the comparison happens after execute has
        // returned.
        shown = dialog->startField()->text();
        type(dialog->startField(), QStringLiteral("0004000"));
        QTest::mouseClick(button(dialog, "OK"), Qt::LeftButton);
    });
    command.execute();
    // If no dialog opened, none of the checks in the callback would run; this count makes that
    // case fail.
    EXPECT_EQ(watcher.seen(), 1);
    EXPECT_EQ(shown, "00:02.000");
    // Typing 4 over 2 moves the group by 2: 5 becomes 7, 2 becomes 4 and 9 becomes 11.
    EXPECT_DOUBLE_EQ(a->position(), 7.0);
    EXPECT_DOUBLE_EQ(b->position(), 4.0);
    EXPECT_DOUBLE_EQ(c->position(), 11.0);
    // Three markers moved, one step on the stack.
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Move To");
    undoStack()->undo();
    EXPECT_DOUBLE_EQ(b->position(), 2.0);
}

// The selection decides whether the command runs at all and which dialog it opens.
TEST_F(MoveToDialogTest, MoveToPicksItsDialogByTheSelection)
{
    SingleSound* one = placedSound(event, 2.0, 4.0);
    SingleSound* two = placedSound(event, 8.0, 1.0);
    auto* first = newMarker<LoopRegion>(event, "LoopRegion", 3.0, 2.0);
    auto* second = newMarker<LoopRegion>(event, "LoopRegion", 1.0, 1.0);
    auto* named = newMarker<NamedMarker>(event, "NamedMarker", 6.0);
    EXPECT_EQ(MoveToCommand(Objects { one }).text(), "Move To...");
    // Two sounds, a sound mixed with a marker, and an empty selection all disable the command.
    EXPECT_FALSE(MoveToCommand(Objects { one, two }).canExecute());
    EXPECT_FALSE(MoveToCommand(Objects { one, first }).canExecute());
    EXPECT_FALSE(MoveToCommand(QList<ManagedObject*>()).canExecute());

    // dialogClass is the class name Qt reports for the dialog, and start is the text of the first
    // time field in it.
    struct Case
    {
        Objects selection;
        const char* dialogClass;
        const char* start;
    };
    // The second and third rows differ in what they show. Two regions at 3 and 1 give 3, the first
    // one selected; a region at 3 with a marker at 6 gives 3 as the earliest of the group.
    const Case cases[] = {
        { { one }, "MoveToDialog", "00:02.000" },
        // Regions only: the first region's own dialog.
        { { first, second }, "MoveToDialog", "00:03.000" },
        { { first, named }, "MoveMarkerToDialog", "00:03.000" },
    };
    for (const Case& row : cases) {
        MoveToCommand command(row.selection);
        ASSERT_TRUE(command.canExecute());
        QString className;
        QString start;
        ModalWatcher watcher([&](QWidget* modal) {
            // The name comes from the meta-object, so it is the class the dialog was really built
            // as and not the QWidget type of the pointer.
            className = QString::fromLatin1(modal->metaObject()->className());
            auto* field = modal->findChild<TimeCodeLabel*>();
            start = field ? field->text() : QString();
            // Cancel keeps the positions as they are, which matters because the rows share the
            // same objects.
            QTest::mouseClick(button(modal, "Cancel"), Qt::LeftButton);
        });
        command.execute();
        EXPECT_EQ(className, QString::fromLatin1(row.dialogClass));
        EXPECT_EQ(start, QString::fromLatin1(row.start));
    }
}

// Edits two automation points together. The position and the value are each tried with input that
// has to be refused, then with input that has to be taken, and OK writes both to both points.
TEST_F(MoveToDialogTest, PointDialogRefusesAPositionOrAValueItCannotTakeVisibly)
{
    // The points lie on this parameter, so its range of 0 to 10 is what limits their positions.
    GameParameter* speed = gameParameter(event, QStringLiteral("Speed"), 0.0, 10.0);
    AutomationTrack* automation = nullptr;
    AutomationCurve* curve = nullptr;
    QList<AutomationPoint*> points;
    SingleSound* sound = placedSound(event, 0.0, 10.0);
    // An ASSERT inside this lambda leaves the lambda and not the test, so the curve is checked
    // again after the edit.
    edit([&] {
        automation = sound->createAutomationTrack(QStringLiteral("volume"));
        ASSERT_NE(automation, nullptr);
        // The curve gets its parameter and its track in the callback that runs during creation,
        // before the points are added to it.
        ManagedObjectPtr made
            = createNewObject(automation, QStringLiteral("AutomationCurve"), [&](ManagedObject* object) {
                  qobject_cast<AutomationCurve*>(object)->setParameterAndAutomationTrack(speed, automation);
              });
        // made goes out of scope at the end of the lambda; the copy in held lasts beyond it, while
        // curve is just a plain pointer.
        held.append(made);
        curve = qobject_cast<AutomationCurve*>(made.data());
        // The points start at different positions but share a value, so the equal positions at the
        // end can come only from the dialog.
        for (const double position : { 2.0, 5.0 }) {
            ManagedObjectPtr point
                = createNewObject(curve, QStringLiteral("AutomationPoint"), [&](ManagedObject* object) {
                      curve->addAutomationPoint(qobject_cast<AutomationPoint*>(object));
                  });
            held.append(point);
            auto* typed = qobject_cast<AutomationPoint*>(point.data());
            typed->setPosition(position);
            typed->setValue(-6.0f);
            points << typed;
        }
    });
    ASSERT_NE(curve, nullptr);
    // The expected value texts are built with this descriptor, so the test does not depend on how
    // a number or its unit is written.
    auto* descriptor = qobject_cast<FloatPropertyDescriptor*>(automation->propertyDescriptor());
    ASSERT_NE(descriptor, nullptr);

    MovePointToCommand command(points, curve);
    EXPECT_EQ(command.text(), "Edit...");
    // Points without their curve cannot be edited, even though the list itself is not empty.
    EXPECT_FALSE(MovePointToCommand(points, nullptr).canExecute());
    const int steps = undoStack()->count();
    QString title;
    QString unreadableShown;
    ModalWatcher watcher([&](QWidget* modal) {
        auto* dialog = qobject_cast<MovePointToDialog*>(modal);
        // This too leaves just the callback when it fails.
        ASSERT_NE(dialog, nullptr);
        showActive(dialog);
        title = dialog->windowTitle();
        // Shows the first point's position, 2, in the plain notation of the parameter axis.
        EXPECT_EQ(dialog->positionField()->text(), "2");
        // A position off the axis (0 to 10), or no number, stays in the field with a reason naming
        // it, and OK keeps the dialog open; where the point groups thousands "1.000" is refused too.
        for (const auto& [locale, typed] : { std::pair<const char*, const char*>("C", "25"), { "C", "-1" },
                 { "C", "fast" }, { "C", "nan" }, { "C", "1e400" }, { "de_DE.UTF-8", "1.000" } }) {
            SCOPED_TRACE(typed);
            // Lives for one round of the loop, so each input is typed under the locale named in
            // its own row.
            const typed_notation::LocaleScope scope(locale);
            // 25 and -1 miss the axis on either side, fast is no number, nan compares with
            // nothing, and 1e400 is beyond the largest double. Under de_DE the point separates
            // thousands, so 1.000 could be meant as a thousand.
            type(dialog->positionField(), QString::fromLatin1(typed));
            EXPECT_EQ(dialog->positionField()->text(), QString::fromLatin1(typed));
            EXPECT_TRUE(dialog->reasonLabel()->isVisible());
            EXPECT_TRUE(dialog->reasonLabel()->text().contains(QStringLiteral("\"%1\"").arg(typed)))
                << dialog->reasonLabel()->text().toStdString();
            // The same sentence is on the field as a tooltip, so both have to change together.
            EXPECT_EQ(dialog->positionField()->toolTip(), dialog->reasonLabel()->text());
            QTest::mouseClick(button(dialog, "OK"), Qt::LeftButton);
            EXPECT_TRUE(dialog->isVisible()) << "OK took what cannot be taken";
        }
        dialog->grab().save(
            QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/point_dialog_position_refused.png"));
        // The upper end of the axis belongs to it. Taking it has to clear both the label and the
        // tooltip left by the last refusal.
        type(dialog->positionField(), QStringLiteral("10"));
        EXPECT_EQ(dialog->positionField()->text(), "10");
        EXPECT_FALSE(dialog->reasonLabel()->isVisible()) << dialog->reasonLabel()->text().toStdString();
        EXPECT_TRUE(dialog->positionField()->toolTip().isEmpty());
        QLineEdit* value = dialog->valueField();
        // What cannot be taken stays in the field with a reason naming it, and OK keeps the
        // dialog open: text, values that are no finite number, values outside the range. Tab
        // leaves the field; Enter would press OK at once.
        for (const char* typed : { "loud", "nan", "inf", "1e400", "80", "-1000" }) {
            SCOPED_TRACE(typed);
            // The value field is used as a plain QLineEdit and commits with Tab here, so type()
            // does not fit: the text is selected and replaced by hand.
            QTest::mouseClick(value, Qt::LeftButton);
            value->selectAll();
            QTest::keyClicks(value, QString::fromLatin1(typed));
            QTest::keyClick(value, Qt::Key_Tab);
            EXPECT_EQ(value->text(), QString::fromLatin1(typed));
            EXPECT_TRUE(dialog->reasonLabel()->isVisible());
            EXPECT_TRUE(dialog->reasonLabel()->text().contains(QStringLiteral("\"%1\"").arg(typed)))
                << dialog->reasonLabel()->text().toStdString();
            QTest::mouseClick(button(dialog, "OK"), Qt::LeftButton);
            EXPECT_TRUE(dialog->isVisible()) << "OK took what cannot be taken";
        }
        // The user's notation: a decimal comma under de_DE, full-width forms from an input method.
        for (const auto& [locale, typed] : { std::pair<const char*, QString>("de_DE.UTF-8", QStringLiteral("2,5")),
                 std::pair<const char*, QString>("ja_JP.UTF-8", typed_notation::fullWidth(QStringLiteral("2.5"))),
                 std::pair<const char*, QString>("C", QStringLiteral("2.5 dB")) }) {
            SCOPED_TRACE(locale);
            const typed_notation::LocaleScope scope(locale);
            QTest::mouseClick(value, Qt::LeftButton);
            value->selectAll();
            // Sent one character at a time because ASCII and full-width characters take different
            // routes into the field.
            for (const QChar c : typed) {
                if (c.unicode() < 0x7f) {
                    QTest::keyClick(value, c.toLatin1());
                } else {
                    // keyClick sends a Latin-1 character, which cannot carry a full-width form; an
                    // input method commit delivers it as text, the way such characters are entered
                    // by users.
                    QInputMethodEvent commit;
                    commit.setCommitString(QString(c));
                    QCoreApplication::sendEvent(value, &commit);
                }
            }
            QTest::keyClick(value, Qt::Key_Tab);
            // The three notations mean the same number, so one expected text serves all of them.
            // 2.5 is exact in a float, so no rounding gets into the text.
            EXPECT_EQ(value->text(), descriptor->valueToString(QVariant::fromValue(2.5f), 0, true));
            EXPECT_FALSE(dialog->reasonLabel()->isVisible()) << dialog->reasonLabel()->text().toStdString();
        }
        // A bare number is in the unit shown; the reason goes with the value taken.
        QTest::mouseClick(value, Qt::LeftButton);
        value->selectAll();
        QTest::keyClicks(value, QStringLiteral("3"));
        QTest::keyClick(value, Qt::Key_Tab);
        // Holds the field's text after the bare 3 was taken, with the unit added by the dialog,
        // for the comparison after execute.
        unreadableShown = value->text();
        EXPECT_FALSE(dialog->reasonLabel()->isVisible());
        // Both fields now hold values that were taken, 10 and 3, so this OK closes the dialog and
        // lets execute return.
        QTest::mouseClick(button(dialog, "OK"), Qt::LeftButton);
    });
    command.execute();
    EXPECT_EQ(watcher.seen(), 1);
    EXPECT_EQ(title, "Edit");
    EXPECT_EQ(unreadableShown, descriptor->valueToString(QVariant::fromValue(3.0f), 0, true));
    // Both points end at the same place, 10, although they started at 2 and 5: this dialog sets
    // positions, where the marker dialog shifts them and keeps the distances.
    for (AutomationPoint* point : points) {
        EXPECT_DOUBLE_EQ(point->position(), 10.0);
        EXPECT_FLOAT_EQ(point->value(), 3.0f);
    }
    // Two points with a position and a value each still make a single step.
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Move Automation Point");
}

// Saves a picture of the dialog with its offset column filled, and checks that the offset already
// stored on the sound is the one shown.
TEST_F(MoveToDialogTest, ScreenshotOfATimeLockedSound)
{
    AudioFile* file = audioOfSeconds(QStringLiteral("rain.wav"), 3.0);
    SingleSound* sound = placedSound(event, 2.0, 4.0, file);
    // Set before the dialog is built, since the test expects the field to show it on opening.
    edit([&] { sound->setTimelockedOffset(0.5); });
    {
        ModuleMoveToTarget target(sound);
        MoveToDialog dialog(&target);
        showActive(&dialog);
        ASSERT_NE(dialog.offsetField(), nullptr);
        EXPECT_EQ(dialog.offsetField()->text(), "00:00.500");
        const QString path
            = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/move_to_dialog.png");
        // The result of saving is checked here, so an unwritable folder fails the test and names
        // the path.
        EXPECT_TRUE(dialog.grab().save(path)) << path.toStdString();
    }
}

// A start typed past the timeline's end (12 hours) stays in the field, its reason under it, and OK keeps the
// dialog open with no marker moved, where it arrived as the end without a word; Escape takes the reason away,
// and the end itself is taken.
TEST_F(MoveToDialogTest, AMarkerStartPastTwelveHoursIsRefusedUnderItsFieldAndTheEndIsTaken)
{
    auto* a = newMarker<NamedMarker>(event, "NamedMarker", 5.0);
    auto* b = newMarker<NamedMarker>(event, "NamedMarker", 7.0);
    MoveMarkerToDialog dialog({ a, b });
    showActive(&dialog);
    // The digits typed below are laid out for the time notation, so the test stops if the field
    // shows another one.
    ASSERT_EQ(dialog.startField()->displayMode(), TimeCodeLabel::TimeMode);
    // Typed in the long shape, from an hour on.
    dialog.startField()->setValue(3600.0);
    // From one hour on the field shows hours, minutes and seconds without milliseconds, so six
    // digits fill it where seven were needed before.
    ASSERT_EQ(dialog.startField()->text(), "01:00:00");
    // One hour past the end, one second past it, and a value close to the most that six digits can
    // show.
    for (const char* typed : { "13:00:00", "12:00:01", "99:59:59" }) {
        SCOPED_TRACE(typed);
        // The colons are dropped because typing skips the separators: 13:00:00 is entered as
        // 130000.
        type(dialog.startField(), QString::fromLatin1(typed).remove(QLatin1Char(':')));
        EXPECT_EQ(dialog.startField()->text(), QString::fromLatin1(typed));
        EXPECT_TRUE(dialog.reasonLabel()->isVisible());
        EXPECT_TRUE(dialog.reasonLabel()->text().contains(QStringLiteral("\"%1\"").arg(typed)))
            << dialog.reasonLabel()->text().toStdString();
        EXPECT_TRUE(dialog.reasonLabel()->text().contains(QStringLiteral("12:00:00")));
        EXPECT_EQ(dialog.startField()->toolTip(), dialog.reasonLabel()->text());
        QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible()) << "OK took what cannot be taken";
        EXPECT_TRUE(dialog.startField()->hasFocus());
        // Read after each attempt at OK: neither marker may move, not even the one whose start is
        // shown.
        EXPECT_DOUBLE_EQ(a->position(), 5.0);
        EXPECT_DOUBLE_EQ(b->position(), 7.0);
    }
    // Taken after the loop, so the picture shows the last refused value with its reason.
    dialog.grab().save(
        QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/marker_move_to_refused.png"));
    QTest::keyClick(dialog.startField(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.reasonLabel()->isVisible());
    EXPECT_TRUE(dialog.reasonLabel()->text().isEmpty());
    type(dialog.startField(), QStringLiteral("120000"));
    EXPECT_FALSE(dialog.reasonLabel()->isVisible());
    QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // No marker is tested against the range: the later one keeps its distance.
    EXPECT_DOUBLE_EQ(a->position(), Timeline::kEnd);
    // The group moves by the distance from 5 to the end, and the marker at 7 moves with it to 2 s
    // past the end.
    EXPECT_DOUBLE_EQ(b->position(), Timeline::kEnd + 2.0);
}

// A sound's or a loop region's duration typed in bars and beats, or as a time, past the timeline's end stays in
// its field with its reason and OK keeps the dialog open, where OK wrote it and the item ran past the end; the
// duration that reaches the end is taken. From 43000 s at 120 in 4/4 (bars of 2 s) 100 bars are left.
TEST_F(MoveToDialogTest, ADurationInBeatsOrTimePastTheTimelinesEndIsRefusedInItsFieldAndTheEndTaken)
{
    EditorSettings* settings = EditorSettings::instance();
    ASSERT_NE(settings, nullptr);
    // The display mode is the user's setting: put back however the test ends.
    const struct ModeScope
    {
        EditorSettings* settings;
        // Initialised from the current mode before the switch to beats below; read any later, it
        // would restore the test's own mode.
        int before;
        ~ModeScope() { settings->setTimeDisplayMode(before); }
    } mode { settings, settings->timeDisplayMode() };
    // Switched before the dialogs are built, so that their fields come up in beats.
    settings->setTimeDisplayMode(TimeCodeLabel::BeatsMode);
    SingleSound* sound = placedSound(event, 43000.0, 4.0);
    auto* region = newMarker<LoopRegion>(event, "LoopRegion", 43000.0, 4.0);
    ModuleMoveToTarget soundTarget(sound);
    RegionMoveToTarget regionTarget(region);
    // The casts give the list a single element type; two pointers to different classes would not
    // let it be deduced.
    for (MoveToTarget* target : { static_cast<MoveToTarget*>(&soundTarget), static_cast<MoveToTarget*>(&regionTarget) }) {
        SCOPED_TRACE(target == &soundTarget ? "sound" : "loop region");
        MoveToDialog dialog(target);
        showActive(&dialog);
        TimeCodeLabel* duration = dialog.lengthField();
        ASSERT_EQ(duration->displayMode(), TimeCodeLabel::BeatsMode);
        // 4 s at 2 s a bar are two bars. A duration counts from zero, so it reads 0002.00.00 with
        // no bar or beat added.
        EXPECT_EQ(duration->text(), "0002.00.00");
        QTest::mouseClick(dialog.lockButton(), Qt::LeftButton);
        ASSERT_TRUE(duration->isEnabled());
        // Compared after each refusal: a refused duration must not drag the end along.
        const QString endBefore = dialog.endField()->text();
        // The smallest step past 100 bars, a whole bar past them, and a value far beyond.
        for (const char* typed : { "0100.00.01", "0101.00.00", "9999.04.04" }) {
            SCOPED_TRACE(typed);
            type(duration, QString::fromLatin1(typed).remove(QLatin1Char('.')));
            EXPECT_EQ(duration->text(), QString::fromLatin1(typed));
            const QString reason = duration->refusal();
            // The reason has to quote the typed value and name both ends of the range, 0 and 100
            // bars.
            EXPECT_TRUE(reason.contains(QStringLiteral("\"%1\"").arg(typed)) && reason.contains(QStringLiteral("0100.00.00"))
                && reason.contains(QStringLiteral("0000.00.00")))
                << reason.toStdString();
            EXPECT_EQ(duration->toolTip(), reason);
            EXPECT_EQ(dialog.endField()->text(), endBefore);
            QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
            EXPECT_TRUE(dialog.isVisible()) << "OK took what the field refused";
            EXPECT_TRUE(duration->hasFocus());
            EXPECT_DOUBLE_EQ(target->length(), 4.0);
        }
        // Taken for the sound alone; the loop region's round would write over the same file.
        if (target == &soundTarget)
            dialog.grab().save(
                QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/move_to_duration_in_beats_refused.png"));
        type(duration, QStringLiteral("01000000"));
        EXPECT_TRUE(duration->refusal().isEmpty()) << duration->refusal().toStdString();
        // A position counts from one: 43200 s at 2 s a bar are 21600 full bars, so the end is the
        // first beat of bar 21601.
        EXPECT_EQ(dialog.endField()->text(), "021601.01");
        QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_DOUBLE_EQ(target->start(), 43000.0);
        // 100 bars of 2 s are 200 s, and 43000 + 200 is exactly the 12 hours of the timeline.
        EXPECT_DOUBLE_EQ(target->length(), 200.0);
    }
    // A duration typed as a time ends on the timeline as well: 200 s are left.
    settings->setTimeDisplayMode(TimeCodeLabel::TimeMode);
    // The loop above left the sound at 200 s; the check for an unchanged length below needs the 4
    // s back.
    edit([&] { sound->setLength(4.0, true); });
    MoveToDialog dialog(&soundTarget);
    showActive(&dialog);
    QTest::mouseClick(dialog.lockButton(), Qt::LeftButton);
    // 3 min 20.001 s is 200.001 s, one millisecond more than what is left after 43000 s.
    type(dialog.lengthField(), QStringLiteral("0320001"));
    EXPECT_TRUE(dialog.lengthField()->refusal().contains(QStringLiteral("\"03:20.001\"")) &&
        dialog.lengthField()->refusal().contains(QStringLiteral("03:20.000")))
        << dialog.lengthField()->refusal().toStdString();
    QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_DOUBLE_EQ(sound->length(), 4.0);
    type(dialog.lengthField(), QStringLiteral("0320000"));
    QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_DOUBLE_EQ(sound->length(), 200.0);
}

// Every field refuses what the others cannot follow, with or without the lock, on the timeline and on a game
// parameter: the value stays in its field with the reason under the fields naming it and the ends it may take,
// the other fields keep theirs, and OK keeps the dialog open with nothing written, where the dialog kept the
// value without a word and OK wrote a start or end the others did not follow. Escape takes it back.
TEST_F(MoveToDialogTest, WhatTheOtherFieldsCannotFollowIsRefusedUnderThemAndNothingIsWritten)
{
    GameParameter* speed = gameParameter(event, QStringLiteral("Speed"), -10.0, 10.0);
    SingleSound* onSpeed = placedSound(event, -8.0, 4.0, nullptr, speed);
    AudioFile* file = audioOfSeconds(QStringLiteral("rain.wav"), 3.0);
    SingleSound* onTimeline = placedSound(event, 2.0, 4.0, file);
    SingleSound* withoutAudio = placedSound(event, 8.0, 1.0);
    ModuleMoveToTarget speedTarget(onSpeed);
    ModuleMoveToTarget timelineTarget(onTimeline);
    ModuleMoveToTarget withoutAudioTarget(withoutAudio);
    using Field = TimeCodeLabel* (MoveToDialog::*)() const;
    // keys is what is typed and shown is how the field then displays it; they differ in time
    // notation, where 0003999 reads 00:03.999. The field is chosen through a pointer to the
    // dialog's getter, so one loop can serve them all.
    struct Case
    {
        MoveToTarget* target;
        bool locked;
        Field field;
        const char* keys;
        const char* shown;
        const char* reason;
    };
    // The sound on Speed runs from -8 to -4. Locked at 4, its start may reach 10 - 4 = 6 and its
    // end may go down to -10 + 4 = -6. Unlocked, a start of exactly -4 or an end of exactly -8 is
    // refused as well, since the length would be zero.
    const Case cases[] = {
        { &speedTarget, true, &MoveToDialog::startField, "7", "7",
            "\"7\" leaves no room for the locked length of 4 on Speed: with it the start runs from -10 to 6." },
        { &speedTarget, true, &MoveToDialog::endField, "-7", "-7",
            "\"-7\" leaves no room for the locked length of 4 on Speed: with it the end runs from -6 to 10." },
        { &speedTarget, false, &MoveToDialog::startField, "-4", "-4", "\"-4\" does not lie before the end, -4." },
        { &speedTarget, false, &MoveToDialog::startField, "5", "5", "\"5\" does not lie before the end, -4." },
        { &speedTarget, false, &MoveToDialog::endField, "-8", "-8", "\"-8\" does not lie after the start, -8." },
        { &speedTarget, false, &MoveToDialog::endField, "-9.5", "-9.5", "\"-9.5\" does not lie after the start, -8." },
        { &speedTarget, false, &MoveToDialog::lengthField, "0", "0",
            "\"0\" is no length: the item lasts longer than nothing." },
        // A length that vanishes at six decimals is none.
        { &speedTarget, false, &MoveToDialog::lengthField, "0.0000001", "0.0000001",
            "\"0.0000001\" is no length: the item lasts longer than nothing." },
        { &timelineTarget, true, &MoveToDialog::endField, "0003999", "00:03.999",
            "\"00:03.999\" leaves no room for the locked duration of 00:04.000 on the timeline: with it the end runs "
            "from 00:04.000 to 12:00:00." },
        { &timelineTarget, false, &MoveToDialog::startField, "0006000", "00:06.000",
            "\"00:06.000\" does not lie before the end, 00:06.000." },
        { &timelineTarget, true, &MoveToDialog::offsetField, "0003001", "00:03.001",
            "\"00:03.001\" lies past the end of the sound's audio: an offset runs from 00:00.000 to 00:03.000." },
        { &withoutAudioTarget, true, &MoveToDialog::offsetField, "0000001", "00:00.001",
            "\"00:00.001\" cannot be taken: the sound has no audio to be offset into." },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.keys);
        // Read from the target before the dialog exists, so the later checks compare with what the
        // item held and not with what the fields say.
        const double start = row.target->start();
        const double length = row.target->length();
        const double offset = row.target->offset();
        MoveToDialog dialog(row.target);
        showActive(&dialog);
        // A new dialog is locked, so just the unlocked rows need the click; the ASSERT confirms
        // the state for both kinds.
        if (!row.locked)
            QTest::mouseClick(dialog.lockButton(), Qt::LeftButton);
        ASSERT_EQ(dialog.lockButton()->isChecked(), row.locked);
        TimeCodeLabel* field = (dialog.*row.field)();
        ASSERT_NE(field, nullptr);
        // The field under test leaves an empty string in its place, so the two lists stay aligned
        // and a difference can come only from the other fields.
        QStringList before;
        for (TimeCodeLabel* other : dialog.findChildren<TimeCodeLabel*>())
            before << (other == field ? QString() : other->text());
        type(field, QString::fromLatin1(row.keys));
        EXPECT_EQ(field->text(), QString::fromLatin1(row.shown));
        EXPECT_EQ(field->refusal(), QString::fromUtf8(row.reason));
        EXPECT_TRUE(dialog.reasonLabel()->isVisible());
        EXPECT_EQ(dialog.reasonLabel()->text(), QString::fromUtf8(row.reason));
        QStringList after;
        for (TimeCodeLabel* other : dialog.findChildren<TimeCodeLabel*>())
            after << (other == field ? QString() : other->text());
        EXPECT_EQ(after, before);
        QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible()) << "OK took what the others cannot follow";
        EXPECT_TRUE(field->hasFocus());
        EXPECT_DOUBLE_EQ(row.target->start(), start);
        EXPECT_DOUBLE_EQ(row.target->length(), length);
        EXPECT_DOUBLE_EQ(row.target->offset(), offset);
        // Escape returns the field to the last value taken, so the next OK has nothing left to
        // refuse.
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_FALSE(dialog.reasonLabel()->isVisible());
        EXPECT_TRUE(field->refusal().isEmpty());
        QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        // The rows share three targets, so the closing OK has to leave the item as it was for the
        // rows that follow.
        EXPECT_DOUBLE_EQ(row.target->start(), start);
        EXPECT_DOUBLE_EQ(row.target->length(), length);
    }
}

// What the lock refused is asked again when the lock is let go, and a duration refused while unlocked goes back
// to the one taken when it is locked; an arrow step stops where the locked duration meets the timeline's end.
TEST_F(MoveToDialogTest, TheLockAsksAgainAndStepsStopWhereTheLockedDurationFits)
{
    GameParameter* speed = gameParameter(event, QStringLiteral("Speed"), -10.0, 10.0);
    SingleSound* onSpeed = placedSound(event, -8.0, 4.0, nullptr, speed);
    ModuleMoveToTarget speedTarget(onSpeed);
    {
        MoveToDialog dialog(&speedTarget);
        showActive(&dialog);
        // With the length locked at 4 an end of -7 needs a start of -11, below the axis, so it is
        // refused.
        type(dialog.endField(), QStringLiteral("-7"));
        ASSERT_FALSE(dialog.endField()->refusal().isEmpty());
        // Releasing the lock judges the same text again: -7 lies after the start at -8, so it is
        // taken without being typed anew and the length becomes 1.
        QTest::mouseClick(dialog.lockButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog.endField()->refusal().isEmpty()) << dialog.endField()->refusal().toStdString();
        EXPECT_FALSE(dialog.reasonLabel()->isVisible());
        EXPECT_EQ(dialog.endField()->text(), "-7");
        EXPECT_EQ(dialog.lengthField()->text(), "1");
        type(dialog.lengthField(), QStringLiteral("0"));
        ASSERT_FALSE(dialog.lengthField()->refusal().isEmpty());
        // Locking disables the length field, where a refused 0 could no longer be corrected; it
        // goes back to 1, the last length taken.
        QTest::mouseClick(dialog.lockButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog.lengthField()->isEnabled());
        EXPECT_EQ(dialog.lengthField()->text(), "1");
        EXPECT_FALSE(dialog.reasonLabel()->isVisible());
        QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_DOUBLE_EQ(onSpeed->start(), -8.0);
        // The length comes from the end that was refused at first: -7 - (-8) = 1.
        EXPECT_DOUBLE_EQ(onSpeed->length(), 1.0);
    }
    // Starts 6 s before the end and lasts 4 s, which leaves 2 s of room for the steps.
    SingleSound* late = placedSound(event, Timeline::kEnd - 6.0, 4.0);
    ModuleMoveToTarget lateTarget(late);
    MoveToDialog dialog(&lateTarget);
    showActive(&dialog);
    ASSERT_EQ(dialog.startField()->text(), "11:59:54");
    QTest::mouseClick(dialog.startField(), Qt::LeftButton);
    // Index 6 of 11:59:54 is in front of the seconds, the group the arrow keys are meant to
    // change.
    dialog.startField()->setCursorPosition(6);
    for (int step = 0; step < 4; ++step)
        QTest::keyClick(dialog.startField(), Qt::Key_Up);
    // The latest start with 4 s locked is 11:59:56. Steps stop there without a reason being shown,
    // whereas a typed value beyond it would be refused.
    EXPECT_EQ(dialog.startField()->text(), "11:59:56");
    EXPECT_EQ(dialog.endField()->text(), "12:00:00");
    EXPECT_FALSE(dialog.reasonLabel()->isVisible());
    QTest::mouseClick(button(&dialog, "OK"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(late->start(), Timeline::kEnd - 4.0);
    EXPECT_DOUBLE_EQ(late->length(), 4.0);
}

// The reason under the fields reads whole within the dialog's width, at the contrast a designer needs.
TEST_F(MoveToDialogTest, TheReasonUnderTheFieldsIsLegibleAndWithinTheDialog)
{
    AudioFile* file = audioOfSeconds(QStringLiteral("rain.wav"), 3.0);
    SingleSound* sound = placedSound(event, 2.0, 4.0, file);
    ModuleMoveToTarget target(sound);
    MoveToDialog dialog(&target);
    showActive(&dialog);
    // Measured before any reason is shown, as the width to compare with later.
    const int width = dialog.width();
    type(dialog.offsetField(), QStringLiteral("0005000"));
    // The lock has to be off for the next refusal: locked, a start of 7 would simply push the end
    // to 11. Unlocked, it lies after the end at 6.
    QTest::mouseClick(dialog.lockButton(), Qt::LeftButton);
    type(dialog.startField(), QStringLiteral("0007000"));
    ASSERT_TRUE(dialog.reasonLabel()->isVisible());
    // Two refused fields give two reasons on separate lines, hence one line break.
    EXPECT_EQ(dialog.reasonLabel()->text().count(QLatin1Char('\n')), 1) << dialog.reasonLabel()->text().toStdString();
    // Lets pending layout work finish, so that the geometry read next is the final one.
    QCoreApplication::processEvents();
    const QRect label = dialog.reasonLabel()->geometry();
    // No wider than the fields: the red frames of refused fields add their own pixels.
    EXPECT_LE(dialog.width(), width + 2 * 2 * 2) << "the reason widened the dialog";
    EXPECT_GE(label.left(), dialog.startField()->geometry().left());
    EXPECT_LE(label.right(), dialog.lockButton()->geometry().right());
    EXPECT_TRUE(dialog.rect().contains(label)) << "the reason is cut";
    // A wrapped label needs the height that heightForWidth gives for its width; with less, the
    // last lines would be cut off.
    EXPECT_GE(label.height(), dialog.reasonLabel()->heightForWidth(label.width()));
    const QImage shot = dialog.grab().toImage();
    shot.save(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/move_to_refused.png"));
    // The background is the label's most frequent colour, the text the one furthest from it.
    QHash<QRgb, int> counts;
    // QRect's bottom and right are the last row and column inside the rectangle, so both loops
    // include them.
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            ++counts[shot.pixel(x, y) | 0xff000000u];
    // Zero is no key in the table, because the pixels were counted with full alpha. Its count
    // reads as 0 and the first colour visited replaces it.
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    // 1.0 is the contrast of a colour with itself, the lowest there is.
    double best = 1.0;
    // Colours found on fewer than three pixels are passed over, so a stray pixel cannot decide the
    // result.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() >= 3)
            best = std::max(best, ZevoTest::contrast(background, it.key()));
    // The message names the background colour that was found, which tells a wrong background from
    // text that is too faint.
    EXPECT_GE(best, 4.5) << QColor(background).name().toStdString();
}

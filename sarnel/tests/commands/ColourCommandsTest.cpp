/*
 * Drives SetColorCommand through the submenu it builds, reading the entries, triggering one and
 * checking the colour stored on the objects. The fixture supplies a red and a blue bus, both
 * routed into the master bus. The helpers ask the command for a new action on each call, so a
 * second reading shows the check mark after a change. The tests cover instruments, buses, tracks,
 * several objects at once and selections the command must refuse.
 */
#include "CommandsTestSupport.h"

#include "Commands/ColourCommands.h"
#include "Model/GroupTrack.h"
#include "Model/MixerMaster.h"

#include <QImage>

class ColourCommandsTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so without this
        // check the lines below would run on a project that may not exist.
        if (HasFatalFailure())
            return;
        red = newBus<MixerGroup>("MixerGroup", QStringLiteral("Red Bus"), mixer()->masterBus());
        blue = newBus<MixerGroup>("MixerGroup", QStringLiteral("Blue Bus"), mixer()->masterBus());
        edit([&] {
            red->setColor(QStringLiteral("Red"));
            blue->setColor(QStringLiteral("Blue"));
        });
    }

    // QIcon has no equality operator, so icons are rendered at one fixed size and compared by
    // their pixels.
    static QImage imageOf(const QIcon& icon) { return icon.pixmap(16, 16).toImage(); }

    // The entries' texts, and those that carry the check mark.
    QStringList entries(SetColorCommand& command, QStringList* checked = nullptr)
    {
        // Matches are appended to `checked` without clearing it, so a test that reads twice must
        // clear its list in between.
        QStringList texts;
        const QImage mark = imageOf(QIcon(QStringLiteral(":/Menu/CheckboxChecked.png")));
        // A null mark would equal the null image of an entry without an icon, and such entries
        // would count as checked.
        EXPECT_FALSE(mark.isNull());
        for (QAction* action : command.createAction(&parent)->menu()->actions()) {
            texts << action->text();
            if (checked && imageOf(action->icon()) == mark)
                *checked << action->text();
        }
        return texts;
    }
    void choose(SetColorCommand& command, const QString& text)
    {
        for (QAction* action : command.createAction(&parent)->menu()->actions()) {
            if (action->text() == text) {
                action->trigger();
                return;
            }
        }
        // Reached only when no text matched; without it a misspelt entry would look like a choice
        // that changed nothing.
        ADD_FAILURE() << "no entry " << text.toStdString();
    }

    QWidget parent;
    MixerGroup* red = nullptr;
    MixerGroup* blue = nullptr;
};

TEST_F(ColourCommandsTest, InstrumentsGetThePaletteWithSwatchesAndNoDefault)
{
    Event* event = newEvent(QStringLiteral("Host"));
    EventSound* sound = player(event, newEvent(QStringLiteral("Played")));
    SetColorCommand command({ sound });
    EXPECT_EQ(command.text(), "Set Color");
    ASSERT_TRUE(command.canExecute());
    QStringList checked;
    EXPECT_EQ(entries(command, &checked), QStringList({ "Blue", "Cyan", "Green", "Magenta", "Red", "Yellow" }));
    // A new instrument has its kind's colour.
    EXPECT_EQ(checked, QStringList({ sound->color() }));
    // The checked entry is skipped because its icon is the check mark, not a swatch. For the
    // others the file name follows from the text: "Blue" gives BlueModuleColorIcon.png.
    for (QAction* action : command.createAction(&parent)->menu()->actions()) {
        if (action->text() == sound->color())
            continue;
        EXPECT_EQ(imageOf(action->icon()),
            imageOf(QIcon(QStringLiteral(":/Menu/%1ModuleColorIcon.png").arg(action->text()))));
        EXPECT_FALSE(action->icon().isNull());
    }
    // The new colour must differ from the present one, or the checks below would pass even if the
    // choice did nothing.
    const QString other = sound->color() == "Red" ? QStringLiteral("Yellow") : QStringLiteral("Red");
    choose(command, other);
    EXPECT_EQ(sound->color(), other);
    checked.clear();
    entries(command, &checked);
    EXPECT_EQ(checked, QStringList({ other }));
}

TEST_F(ColourCommandsTest, StripsGetDefaultFirstWhichStoresTheEmptyNameAndIsCheckedThen)
{
    SetColorCommand command({ red });
    QStringList checked;
    EXPECT_EQ(entries(command, &checked),
        QStringList({ "Default", "Blue", "Cyan", "Green", "Magenta", "Red", "Yellow" }));
    EXPECT_EQ(checked, QStringList({ "Red" }));
    choose(command, "Default");
    EXPECT_EQ(red->color(), "");
    checked.clear();
    entries(command, &checked);
    EXPECT_EQ(checked, QStringList({ "Default" }));

    // A stored name "Default" shows the same entry checked.
    edit([&] { red->setColor(QStringLiteral("Default")); });
    checked.clear();
    entries(command, &checked);
    EXPECT_EQ(checked, QStringList({ "Default" }));
}

TEST_F(ColourCommandsTest, TheNameComesFromTheEntryDataNotItsText)
{
    SetColorCommand command({ blue });
    QAction* green = nullptr;
    for (QAction* action : command.createAction(&parent)->menu()->actions()) {
        if (action->text() == "Green")
            green = action;
    }
    ASSERT_NE(green, nullptr);
    // A theme gives the entry a mnemonic.
    green->setText(QStringLiteral("&Green"));
    // The entry now reads "&Green", so a command that stored the text would fail the check below.
    // `choose` can't be used here, as it would build another menu without the changed text.
    green->trigger();
    EXPECT_EQ(blue->color(), "Green");
}

TEST_F(ColourCommandsTest, MixedColoursCheckNothingAndOneChoiceColoursAllInOneStep)
{
    SetColorCommand command(QList<ManagedObject*>({ red, blue }));
    // "Unknown" stands for differing colours and matches no entry's text, which fits the empty
    // check list below.
    EXPECT_EQ(command.commonColor(), "Unknown");
    QStringList checked;
    entries(command, &checked);
    EXPECT_TRUE(checked.isEmpty());
    // Creating and colouring the buses may already have added steps, so the count is compared with
    // this starting value, not with zero.
    const int steps = undoStack()->count();
    choose(command, "Green");
    EXPECT_EQ(red->color(), "Green");
    EXPECT_EQ(blue->color(), "Green");
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Set Color");
    undoStack()->undo();
    EXPECT_EQ(red->color(), "Red");
    EXPECT_EQ(blue->color(), "Blue");
}

TEST_F(ColourCommandsTest, ATrackColoursItsBusAndMixedKindsCannotRun)
{
    Event* event = newEvent(QStringLiteral("Tracks"));
    GroupTrack* track = event->groupTracks().first();
    SetColorCommand command({ track });
    ASSERT_TRUE(command.canExecute());
    EXPECT_EQ(entries(command).first(), "Default");
    choose(command, "Magenta");
    // The track is coloured through its mixer group, so a command on that bus must check the same
    // entry as one on the track.
    EXPECT_EQ(track->mixerGroup()->color(), "Magenta");
    QStringList trackChecked;
    QStringList busChecked;
    entries(command, &trackChecked);
    SetColorCommand bus({ track->mixerGroup() });
    entries(bus, &busChecked);
    EXPECT_EQ(trackChecked, QStringList({ "Magenta" }));
    EXPECT_EQ(busChecked, trackChecked);

    EventSound* sound = player(event, newEvent(QStringLiteral("Played")));
    EXPECT_FALSE(SetColorCommand(QList<ManagedObject*>({ sound, track })).canExecute());
    // Refused although a track and a bus can each be coloured alone, and both end in a bus's
    // colour.
    EXPECT_FALSE(SetColorCommand(QList<ManagedObject*>({ red, track })).canExecute());
    EXPECT_FALSE(SetColorCommand(QList<ManagedObject*>()).canExecute());
}

/*
 * Exercises the menu that puts mixer strips under a VCA, the dialog that makes a new VCA, and the
 * command that either removes strips from VCAs or deletes VCAs. The fixture gives two group buses
 * and a chain of VCAs in which Top controls Middle and Middle controls Bottom. Menus are rebuilt
 * through createAction whenever their state matters, since the check marks describe the slaves at
 * that moment. Modal dialogs are answered by a watcher that must exist before the entry is
 * triggered.
 */
#include "CommandsTestSupport.h"

#include "Commands/VCACommands.h"
#include "MenuEntries.h"
#include "ModalWatcher.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerVCA.h"

#include <QLineEdit>
#include <QTest>

class VCACommandsTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        // Without a project there is no mixer to add to, and a fatal failure in the base SetUp
        // does not stop this function by itself.
        if (HasFatalFailure())
            return;
        music = newBus<MixerGroup>("MixerGroup", QStringLiteral("Music"), mixer()->masterBus());
        voices = newBus<MixerGroup>("MixerGroup", QStringLiteral("Voices"), mixer()->masterBus());
        edit([&] {
            top = mixer()->createVca(QStringLiteral("Top"));
            middle = mixer()->createVca(QStringLiteral("Middle"));
            bottom = mixer()->createVca(QStringLiteral("Bottom"));
            // The buses are left out of the chain, so tests start with no bus under a VCA and add
            // what they need.
            top->addSlave(middle);
            middle->addSlave(bottom);
        });
    }

    static QStringList entryTexts(QMenu* menu, QList<bool>* checked = nullptr)
    {
        return menuEntryTexts(menu, nullptr, checked);
    }
    static QAction* entry(QMenu* menu, const QString& text) { return menuEntry(menu, text); }

    // Runs "New VCA..." answering the name dialog with `typed`, or cancelling it when null;
    // gives the proposed name.
    QString newVca(AssignToVCACommand& command, const QString* typed)
    {
        QWidget parent;
        QAction* submenu = command.createAction(&parent);
        QString proposed;
        // Set up before the trigger, because the trigger does not return until the dialog is
        // closed, and the dialog is closed from in here.
        ModalWatcher watcher([&](QWidget* modal) {
            auto* field = modal->findChild<QLineEdit*>();
            ASSERT_NE(field, nullptr);
            proposed = field->text();
            // Null cancels with Escape, whereas a pointer to an empty string clears the field and
            // confirms it; the two paths are tested apart.
            if (!typed) {
                QTest::keyClick(modal, Qt::Key_Escape);
                return;
            }
            // The field opens with the proposed name, which has to go first or the typed text
            // would be mixed with it.
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, *typed);
            QTest::keyClick(field, Qt::Key_Return);
        });
        entry(submenu->menu(), QStringLiteral("New VCA..."))->trigger();
        EXPECT_EQ(watcher.seen(), 1);
        return proposed;
    }

    MixerGroup* music = nullptr;
    MixerGroup* voices = nullptr;
    MixerVCA* top = nullptr;
    MixerVCA* middle = nullptr;
    MixerVCA* bottom = nullptr;
};

TEST_F(VCACommandsTest, AVcaIsCheckedOnlyWhenBothBusesAreSlavesAndChoosingItThenRemovesBoth)
{
    QWidget parent;
    AssignToVCACommand command({ voices, music }, mixer());
    EXPECT_EQ(command.text(), "Assign to VCA");
    ASSERT_TRUE(command.canExecute());
    QList<bool> checked;
    QAction* submenu = command.createAction(&parent);
    EXPECT_EQ(submenu->menu()->title(), "Assign to VCA");
    EXPECT_EQ(entryTexts(submenu->menu(), &checked), QStringList({ "Top", "Middle", "Bottom", "-", "New VCA..." }));
    // Four marks for five texts: the separator has none. The order is Top, Middle, Bottom, "New
    // VCA...".
    EXPECT_EQ(checked, QList<bool>({ false, false, false, false }));

    const int steps = undoStack()->count();
    entry(submenu->menu(), "Bottom")->trigger();
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Assign to VCA");
    // Placed in the standard order: by name, not by selection.
    EXPECT_EQ(bottom->slaves(), QList<MixerStrip*>({ music, voices }));

    // Only one of the two is a slave of Middle: not checked, and choosing it adds the other.
    edit([&] { middle->addSlave(music); });
    checked.clear();
    entryTexts(command.createAction(&parent)->menu(), &checked);
    // Bottom has both buses and is checked; Middle has music but not voices and is not.
    EXPECT_EQ(checked, QList<bool>({ false, false, true, false }));

    QAction* again = command.createAction(&parent);
    ASSERT_TRUE(entry(again->menu(), "Bottom")->isChecked());
    // Choosing a checked VCA takes both buses out, and one undo puts both back.
    entry(again->menu(), "Bottom")->trigger();
    EXPECT_TRUE(bottom->slaves().isEmpty());
    undoStack()->undo();
    EXPECT_EQ(bottom->slaves().size(), 2);

    // Refused in turn: a selection with an event in it, which is no strip, then a missing mixer,
    // then an empty selection.
    EXPECT_FALSE(AssignToVCACommand({ music, newEvent(QStringLiteral("Line")) }, mixer()).canExecute());
    EXPECT_FALSE(AssignToVCACommand({ music }, nullptr).canExecute());
    EXPECT_FALSE(AssignToVCACommand({}, mixer()).canExecute());
}

TEST_F(VCACommandsTest, AVcaIsNotOfferedForItselfNorForAVcaItControls)
{
    // Top controls Middle, which controls Bottom.
    QWidget parent;
    // A VCA's own entry and those below it are dropped, since choosing one would close a loop. For
    // Top that removes Middle and, one level further, Bottom; Middle still offers Top, which
    // already controls it.
    const struct
    {
        MixerVCA* selected;
        QStringList offered;
    } cases[] = {
        { top, { "-", "New VCA..." } },
        { middle, { "Top", "-", "New VCA..." } },
        { bottom, { "Top", "Middle", "-", "New VCA..." } },
    };
    for (const auto& c : cases) {
        AssignToVCACommand command({ c.selected }, mixer());
        EXPECT_EQ(entryTexts(command.createAction(&parent)->menu()), c.offered) << c.selected->name().toStdString();
    }
}

TEST_F(VCACommandsTest, NewVcaIsNamedUniquelyAndCancellingOrAnEmptyNameMakesNothing)
{
    AssignToVCACommand command({ voices, music }, mixer());
    const int steps = undoStack()->count();
    EXPECT_EQ(newVca(command, nullptr), "New VCA");
    const QString empty;
    newVca(command, &empty);
    EXPECT_EQ(mixer()->vcas().size(), 3);
    EXPECT_EQ(undoStack()->count(), steps);

    const QString typed = QStringLiteral("top");
    newVca(command, &typed);
    ASSERT_EQ(mixer()->vcas().size(), 4);
    MixerVCA* made = mixer()->vcas().last();
    // "top" clashes with the existing "Top", so names are compared without regard to case, while
    // the typed spelling is kept.
    EXPECT_EQ(made->name(), "top (2)");
    // Two strips of one kind stay in the order of the selection, unlike the assignment to an
    // existing VCA, which sorts them by name.
    EXPECT_EQ(made->slaves(), QList<MixerStrip*>({ voices, music }));
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Assign to New VCA");

    const QString proposal = QStringLiteral("New VCA");
    newVca(command, &proposal);
    newVca(command, &proposal);
    // Index 3 is "top (2)", so the two new ones follow at 4 and 5, and the second gets the number.
    EXPECT_EQ(mixer()->vcas().at(4)->name(), "New VCA");
    EXPECT_EQ(mixer()->vcas().at(5)->name(), "New VCA (2)");
    // The proposal follows the names in use.
    EXPECT_EQ(newVca(command, nullptr), "New VCA (3)");
    // Three VCAs were made, one step each; the cancelled and the empty dialogs left nothing to
    // undo.
    undoStack()->undo();
    undoStack()->undo();
    undoStack()->undo();
    EXPECT_EQ(mixer()->vcas().size(), 3);
}

TEST_F(VCACommandsTest, NewVcaKeepsItsSlavesGroupedByKind)
{
    MixerReturn* reverb = newBus<MixerReturn>("MixerReturn", QStringLiteral("Reverb"), mixer()->masterBus());
    MixerStrip* line = newEvent(QStringLiteral("Line"))->mixerInput();
    // The selection mixes the kinds on purpose. The slaves come out as group, return, event input
    // and VCA, whatever the order given here.
    AssignToVCACommand command({ line, top, reverb, voices }, mixer());
    const QString name = QStringLiteral("Mix");
    newVca(command, &name);
    EXPECT_EQ(mixer()->vcas().last()->slaves(), QList<MixerStrip*>({ voices, reverb, line, top }));
}

TEST_F(VCACommandsTest, StripRowsRemoveFromTheirVcasVcaRowsDeleteAndAMixShowsNeither)
{
    edit([&] {
        top->addSlave(music);
        bottom->addSlave(music);
        bottom->addSlave(voices);
    });
    // One pair stands for one row, a strip under one of its VCAs, so music appears twice.
    const StripVCAPairs pairs = { { music, top }, { music, bottom }, { voices, bottom } };
    DeleteOrRemoveFromVCACommand remove({ music, voices }, pairs);
    EXPECT_EQ(remove.text(), "Remove from VCA");
    ASSERT_TRUE(remove.canExecute());
    const int steps = undoStack()->count();
    remove.execute();
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Remove from VCA");
    EXPECT_EQ(top->slaves(), QList<MixerStrip*>({ middle }));
    EXPECT_TRUE(bottom->slaves().isEmpty());
    undoStack()->undo();
    // Undo restores the positions too: music is again after Middle in Top and before voices in
    // Bottom.
    EXPECT_EQ(top->slaves(), QList<MixerStrip*>({ middle, music }));
    EXPECT_EQ(bottom->slaves(), QList<MixerStrip*>({ music, voices }));

    // Only some of the paired strips selected: not remove mode, and strips are no VCAs.
    DeleteOrRemoveFromVCACommand partial({ music }, pairs);
    EXPECT_FALSE(partial.canExecute());

    // Top is a VCA and music a paired strip, so the selection fits neither removing nor deleting.
    DeleteOrRemoveFromVCACommand mixed({ top, music }, { { music, top } });
    EXPECT_FALSE(mixed.canExecute());

    // No pairs and nothing but VCAs selected means delete. Both go in one step, so a single undo
    // brings the count back to three.
    DeleteOrRemoveFromVCACommand remove2({ bottom, middle }, {});
    EXPECT_EQ(remove2.text(), "Delete");
    ASSERT_TRUE(remove2.canExecute());
    remove2.execute();
    EXPECT_EQ(mixer()->vcas(), QList<MixerVCA*>({ top }));
    EXPECT_EQ(undoStack()->undoText(), "Delete");
    undoStack()->undo();
    EXPECT_EQ(mixer()->vcas().size(), 3);
    EXPECT_FALSE(DeleteOrRemoveFromVCACommand({}, {}).canExecute());
}

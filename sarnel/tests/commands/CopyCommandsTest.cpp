/*
 * Runs the copy commands against a test project and the application clipboard, checking which
 * selections they accept and what they leave behind. A test builds model objects, hands them to a
 * command, checks canExecute() and text(), then executes and reads the outcome back from the
 * clipboard, the model or the undo stack. The clipboard belongs to the whole process, so the
 * fixture empties it after each test. Setup changes to the model that no helper covers are wrapped
 * in edit().
 */
#include "CommandsTestSupport.h"

#include "Commands/CopyCommands.h"
#include "Commands/PasteDestination.h"
#include "Commands/PasteReport.h"
#include "Entity.h"
#include "ManagedObjectCopyMimeData.h"
#include "Model/Bank.h"
#include "Model/MasterBankFolder.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "ObjectPasteContext.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class CopyCommandsTest : public CommandsTest
{
protected:
    void TearDown() override
    {
        // Done before the base teardown: the clipboard outlives the test and may still hold mime
        // data made from this project's objects.
        QGuiApplication::clipboard()->clear();
        CommandsTest::TearDown();
    }

    // Takes whichever element the set yields first, as a QSet has no order, so the result is
    // definite only while the project has one MasterBank. Gives null when there is none.
    ManagedObject* masterBank() const
    {
        const QSet<ManagedObject*> banks = project->model()->entity(QStringLiteral("MasterBank"))->instances(false);
        return banks.isEmpty() ? nullptr : *banks.begin();
    }
    static QString clipboardText() { return QGuiApplication::clipboard()->mimeData()->text(); }
};

TEST_F(CopyCommandsTest, OnlyObjectsOfOneCopyCategoryAreCopiedTogether)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    Event* nested = newEvent(QStringLiteral("Nested"));
    ReturnTrack* returnTrack = nullptr;
    edit([&] {
        ManagedObjectPtr made = createNewObject(event, QStringLiteral("ReturnTrack"));
        // The local pointer ends with the lambda; held keeps the new track referenced for the rest
        // of the test.
        held.append(made);
        returnTrack = qobject_cast<ReturnTrack*>(made.data());
        ASSERT_NE(returnTrack, nullptr);
        event->insertReturnTrack(0, returnTrack);
    });
    // An ASSERT inside a lambda leaves only the lambda, so the pointer is checked again before the
    // test body relies on it.
    ASSERT_NE(returnTrack, nullptr);
    GroupTrack* groupTrack = event->groupTracks().first();
    auto* music = newBus<MixerGroup>("MixerGroup", QStringLiteral("Music"), mixer()->masterBus());
    ManagedObject* compressor = addEffect(music, "CompressorEffect");
    // The chain's first entry is the fader, not the compressor just added; it sits among the
    // effects but has no copy category.
    ManagedObject* fader = music->effectChain()->effects().first();
    EventSound* sound = player(event, nested);
    // An instrument whose event is gone is invalid: copying it would copy nothing.
    EventSound* orphan = player(event, nested);
    edit([&] { orphan->setEvent(nullptr); });
    ASSERT_TRUE(orphan->isMissing());
    Snapshot* snapshot = newSnapshot(QStringLiteral("Quiet"));

    // One selection and the verdict for it as a whole; name is streamed on failure to identify the
    // row.
    struct Case
    {
        const char* name;
        QList<ManagedObject*> objects;
        bool copyable;
    };
    // A selection is judged as a unit. Group and return tracks go together, a track with an effect
    // does not, and one orphan spoils a pair whose other instrument could be copied alone.
    const Case cases[] = {
        { "group and return track", { groupTrack, returnTrack }, true },
        { "track and effect", { groupTrack, compressor }, false },
        { "fader", { fader }, false },
        { "effect", { compressor }, true },
        { "instrument", { sound }, true },
        { "instrument without its event", { orphan }, false },
        { "instruments, one without its event", { sound, orphan }, false },
        { "snapshot and event", { snapshot, event }, false },
        { "events and a folder", { event, nested, masterEvents() }, true },
        { "a bus is no browser item", { music }, false },
        { "nothing", {}, false },
    };
    for (const Case& row : cases) {
        CopyCommand command(row.objects);
        EXPECT_EQ(command.canExecute(), row.copyable) << row.name;
        EXPECT_EQ(command.text(), "Copy") << row.name;
    }
    // An empty category marks an object that cannot be copied, in line with the fader's row above.
    // Null gets the same answer.
    EXPECT_EQ(copyCategory(fader), QString());
    EXPECT_EQ(copyCategory(returnTrack), "AudioTrack");
    EXPECT_EQ(copyCategory(snapshot), "Snapshot");
    EXPECT_EQ(copyCategory(nullptr), QString());
}

TEST_F(CopyCommandsTest, CopyPutsTheDeepCopyAndItsTextFormsOnTheClipboard)
{
    Folder* folder = newFolder(QStringLiteral("Weapons"), masterEvents());
    Event* event = newEvent(QStringLiteral("Shot"), folder);
    CopyCommand command(QList<ManagedObject*> { event, folder });
    ASSERT_TRUE(command.canExecute());
    command.execute();
    ManagedObjectCopyMimeData* data = ManagedObjectCopyMimeData::fromClipboard();
    ASSERT_NE(data, nullptr);
    // One line per selected object in selection order, so the event precedes the folder that
    // contains it. The event's line is GUID, space, path; the folder's is the GUID alone. CR LF
    // separates the lines and does not follow the last one.
    const QString expected = event->id().toString() + " event:/Weapons/Shot\r\n" + folder->id().toString();
    EXPECT_EQ(data->text(), expected);
    EXPECT_EQ(data->data(QStringLiteral("text/plain; charset=system")), expected.toUtf8());
    EXPECT_FALSE(data->hasUrls());
    // What is pasted is the state at copy time.
    edit([&] { event->setName(QStringLiteral("Renamed")); });
    const QList<ManagedObject*> copies = data->pasteContext()->copiesOf({ event });
    // The event was selected both by itself and through its folder, yet it is copied once. The
    // live object serves as the key, and renaming it does not disturb the lookup.
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies.first()->stringPropertyValue("name"), "Shot");
}

TEST_F(CopyCommandsTest, CopiedAssetsCarryTheirFileUrls)
{
    ASSERT_TRUE(writeFile(QStringLiteral("rain.wav")));
    AudioFile* file = audioFile(QStringLiteral("rain.wav"));
    ASSERT_NE(file, nullptr);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard takes ownership of the mime data, hence the plain new without a delete. No
    // command is involved: this checks the mime data class directly.
    clipboard->setMimeData(new ManagedObjectCopyMimeData({ file }));
    const QMimeData* data = clipboard->mimeData();
    ASSERT_TRUE(data->hasUrls());
    EXPECT_EQ(data->urls(), QList<QUrl> { QUrl::fromLocalFile(onDisk(QStringLiteral("rain.wav"))) });
    // Qt derives this format from the URLs; it is the one other programs read to receive files.
    EXPECT_TRUE(data->hasFormat(QStringLiteral("text/uri-list")));
}

TEST_F(CopyCommandsTest, GuidAndPathAreCopiedForOneIdentifiableObject)
{
    Folder* folder = newFolder(QStringLiteral("Weapons"), masterEvents());
    Event* event = newEvent(QStringLiteral("Shot"), folder);
    Event* other = newEvent(QStringLiteral("Other"));
    Snapshot* snapshot = newSnapshot(QStringLiteral("Quiet"));
    auto* music = newBus<MixerGroup>("MixerGroup", QStringLiteral("Music"), mixer()->masterBus());
    Bank* bank = newBank(QStringLiteral("Level 1"));

    // enabled holds for both commands. An empty path on an enabled row means that only the GUID
    // text is checked.
    struct Case
    {
        const char* name;
        QList<ManagedObject*> objects;
        bool enabled;
        QString path;
    };
    // The prefix follows the kind of object and folders become path segments, so Shot in Weapons
    // gives event:/Weapons/Shot. Music feeds the master bus directly, and that bus adds no
    // segment.
    const Case cases[] = {
        { "event in a folder", { event }, true, "event:/Weapons/Shot" },
        { "snapshot", { snapshot }, true, "snapshot:/Quiet" },
        { "bus", { music }, true, "bus:/Music" },
        { "bank", { bank }, true, "bank:/Level 1" },
        { "master bank", { masterBank() }, true, QString() },
        { "two events", { event, other }, false, QString() },
        { "input bus", { event->mixerInput() }, false, QString() },
        { "track", { event->groupTracks().first() }, false, QString() },
    };
    for (const Case& row : cases) {
        CopyGuidCommand guid(row.objects);
        CopyPathCommand path(row.objects);
        EXPECT_EQ(guid.text(), "Copy GUID");
        EXPECT_EQ(path.text(), "Copy Path");
        EXPECT_EQ(guid.canExecute(), row.enabled) << row.name;
        EXPECT_EQ(path.canExecute(), row.enabled) << row.name;
        if (!row.enabled)
            continue;
        guid.execute();
        EXPECT_EQ(clipboardText(), row.objects.first()->id().toString()) << row.name;
        EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain; charset=system")),
            row.objects.first()->id().toString().toUtf8());
        // A copied GUID is text only: no object copy is found on the clipboard, so it cannot be
        // pasted as an object. This has to be checked before path.execute() replaces the contents.
        EXPECT_EQ(ManagedObjectCopyMimeData::fromClipboard(), nullptr);
        if (row.path.isEmpty())
            continue;
        path.execute();
        EXPECT_EQ(clipboardText(), row.path) << row.name;
    }
}

TEST_F(CopyCommandsTest, BanksBrowserRemovesEventsFromTheirBanksOrDeletesBanks)
{
    Event* first = newEvent(QStringLiteral("First"));
    Event* second = newEvent(QStringLiteral("Second"));
    Bank* one = newBank(QStringLiteral("One"));
    Bank* two = newBank(QStringLiteral("Two"));
    edit([&] {
        one->addEvent(first);
        one->addEvent(second);
        two->addEvent(first);
    });
    // Keyed by event with one entry per bank, so the same event appears twice when it is to leave
    // two banks.
    QMultiMap<ManagedObject*, ManagedObject*> assignments;
    assignments.insert(first, one);
    assignments.insert(first, two);
    DeleteOrRemoveFromBankCommand remove({ first }, assignments);
    EXPECT_EQ(remove.text(), "Remove");
    ASSERT_TRUE(remove.canExecute());
    const int steps = undoStack()->count();
    remove.execute();
    // Leaving both banks counts as a single undo step.
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(one->events(), QList<ManagedObject*> { second });
    EXPECT_TRUE(two->events().isEmpty());

    // An event with a bank is deletion: the bank goes, the event stays.
    DeleteOrRemoveFromBankCommand remove2({ second, two }, {});
    EXPECT_EQ(remove2.text(), "Delete");
    ASSERT_TRUE(remove2.canExecute());
    remove2.execute();
    EXPECT_FALSE(masterBanks()->items().contains(two));
    EXPECT_TRUE(second->isConnectedToGraph());

    EXPECT_FALSE(DeleteOrRemoveFromBankCommand({ masterBank() }, {}).canExecute());
    // second is still in bank One, but the command goes by the assignments it is given, and an
    // empty map leaves nothing to remove.
    EXPECT_FALSE(DeleteOrRemoveFromBankCommand({ second }, {}).canExecute());
}

TEST_F(CopyCommandsTest, CopyToAllDialogListsTargetsToTickAndAgreesInNumber)
{
    struct Case
    {
        QStringList names;
        QString text;
    };
    // The wording follows the number of names: one gives "event", "has" and "track", three give
    // "events", "have" and "tracks".
    const Case cases[] = {
        { { "Shot" }, "The following event already has an automation track for this property. Do you wish to "
                      "overwrite the existing automation track?" },
        { { "Shot", "Step", "Shot" }, "The following events already have an automation track for this property. "
                                      "Do you wish to overwrite the existing automation tracks?" },
    };
    for (const Case& row : cases) {
        CopyToAllDialog dialog(row.names, QStringLiteral("event"), QStringLiteral("Copy Track to All"),
            QStringLiteral("an automation track for this property"), QStringLiteral("automation track"));
        EXPECT_EQ(dialog.windowTitle(), "Copy Track to All");
        QLabel* label = dialog.findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), row.text);
        QListWidget* list = dialog.listWidget();
        // Names are not merged: Shot occurs twice and gets two rows, since different objects may
        // share a name.
        ASSERT_EQ(list->count(), row.names.size());
        EXPECT_TRUE(dialog.checkedNames().isEmpty());
    }

    CopyToAllDialog dialog({ "Shot", "Step", "Shot" }, QStringLiteral("event"), QStringLiteral("Copy Track to All"),
        QStringLiteral("an automation track for this property"), QStringLiteral("automation track"));
    // The list has to be shown and laid out before visualItemRect() gives positions that a click
    // can hit.
    dialog.show();
    QListWidget* list = dialog.listWidget();
    // Ticking through the mouse, on the check box of the item.
    for (const int row : { 2, 1 }) {
        const QRect rect = list->visualItemRect(list->item(row));
        // Eight pixels in from the left edge lands on the check box; a click on the text would
        // select the row without ticking it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() + 8, rect.center().y()));
    }
    // Row 2 was ticked before row 1, yet the names come back in list order.
    EXPECT_EQ(dialog.checkedNames(), (QStringList { "Step", "Shot" }));
    QPushButton* overwrite = nullptr;
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == "Overwrite")
            overwrite = button;
    }
    ASSERT_NE(overwrite, nullptr);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QTest::mouseClick(overwrite, Qt::LeftButton);
    EXPECT_EQ(accepted.size(), 1);
}

TEST_F(CopyCommandsTest, CopyPasteLeavesTheClipboardAlone)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    Folder* folder = newFolder(QStringLiteral("Weapons"), masterEvents());
    // Known text is placed first, so any use of the clipboard by the command would show up at the
    // end.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    PasteReport report;
    CopyPasteCommand command(event, new WorkspaceItemPasteDestination(folder), QStringLiteral("Duplicate"), &report);
    EXPECT_EQ(command.text(), "Duplicate");
    ASSERT_TRUE(command.canExecute());
    {
        // The inner block closes the macro before the undo text is read; the step takes its name
        // from the macro.
        UndoMacroScope macro(command.text());
        command.execute();
    }
    EXPECT_TRUE(command.succeeded());
    ASSERT_EQ(folder->items().size(), 1);
    EXPECT_EQ(folder->items().first()->name(), "Shot");
    // The original stays where it was, and the folder receives a separate object of the same name.
    EXPECT_NE(folder->items().first(), event);
    EXPECT_EQ(clipboardText(), "kept");
    EXPECT_EQ(undoStack()->undoText(), "Duplicate");
    EXPECT_FALSE(CopyPasteCommand(nullptr, new WorkspaceItemPasteDestination(folder), QStringLiteral("Duplicate"), &report)
                     .canExecute());
}

// Events made from audio files: one per file named after it, one with a multi sound, one with
// a track per file; files outside are imported first; the dialog remembers its choices.
#include "AssetBrowser/EventCreationDialog.h"

#include "AssetBrowser/AssetCommands.h"
#include "AssetBrowserTestSupport.h"
#include "ModalWatcher.h"
#include "Model/EventFolder.h"
#include "Model/MasterEventFolder.h"
#include "Model/MultiSound.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QPushButton>

namespace {

// Works on a real project with three small audio files and a master event folder that already
// holds one sub-folder. Tests drive the dialog or its command, then read the result back from the
// model and the undo stack. New events therefore begin at item index 1.
class EventCreationDialogTest : public AssetBrowserTest
{
protected:
    void SetUp() override
    {
        AssetBrowserTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the setup would carry on with a half-built project.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(outside.isValid());
        ManagedObjectPtr made = singletonInstance<MasterEventFolder>(ManagedObjectFactory(project->model()));
        events = qobject_cast<MasterEventFolder*>(made.data());
        ASSERT_NE(events, nullptr);
        // A sub-folder leads the folder's items; events go after it.
        ManagedObjectPtr sub = project->model()->entity(QStringLiteral("EventFolder"))->createInstance(QUuid::createUuid());
        // The local pointer ends with SetUp, so the fixture keeps a handle of its own to the
        // sub-folder for the whole test.
        held.append(sub);
        auto* folderItem = qobject_cast<Folder*>(sub.data());
        ASSERT_NE(folderItem, nullptr);
        folderItem->setName(QStringLiteral("Sub"));
        events->insertItem(0, folderItem);
        // Files of half a second, one second and two seconds.
        const struct {
            const char* path;
            int frames;
        } files[] = { { "kick.01.wav", 4000 }, { "snare.wav", 8000 }, { "hat.wav", 16000 } };
        // The order of this table is the order of paths, and the tests rely on it: index 0 is
        // kick.01, 1 is snare and 2 is hat.
        for (const auto& f : files) {
            ASSERT_TRUE(writeFile(QString::fromLatin1(f.path), f.frames));
            ASSERT_NE(audioFile(QString::fromLatin1(f.path)), nullptr);
            paths << onDisk(QString::fromLatin1(f.path));
        }
        // The last choices are static and outlive a test. Resetting them here keeps a choice
        // clicked in one test from becoming the starting choice of the next.
        EventCreationOptionWidget::lastEventType = EventCreationOptionWidget::Event3D;
        EventCreationOptionWidget::lastAdditionalOption = EventCreationOptionWidget::EventPerAudioFile;
    }

    AudioFile* fileAt(int i) const { return qobject_cast<AudioFile*>(master->findAsset(paths.at(i), false)); }

    QStringList itemNames() const
    {
        QStringList names;
        for (WorkspaceItem* item : events->items())
            names << item->name();
        return names;
    }

    // The sounds of the file and the events they sit in.
    QList<SingleSound*> soundsOf(AudioFile* file) const { return file->relationshipDestinations<SingleSound>("sounds"); }

    // Runs the dialog's work without showing it. EventPerAudioFile is never clicked: it is the
    // starting choice set by SetUp, and with a single file there are no option buttons to click.
    // Calling this with that option after another option was chosen in the same test would use the
    // remembered one instead. A failed ASSERT leaves only this helper, not the calling test.
    void create(const QStringList& files, int option)
    {
        EventCreationDialog dialog({}, files, events, -1);
        if (option != EventCreationOptionWidget::EventPerAudioFile) {
            ASSERT_NE(dialog.options()->additionalOptionButtons(), nullptr);
            dialog.options()->additionalOptionButtons()->button(option)->click();
        }
        dialog.createEvents();
    }

    QTemporaryDir outside;
    MasterEventFolder* events = nullptr;
    QStringList paths;
};

} // namespace

TEST_F(EventCreationDialogTest, OneEventPerFileIsNamedAfterItAndPlaysItFromTheStart)
{
    {
        // With one file the additional options make no difference, so the dialog offers no buttons
        // for them.
        EventCreationDialog single({}, { paths.at(0) }, events, -1);
        EXPECT_EQ(single.options()->additionalOptionButtons(), nullptr);
    }
    const int steps = undoStack()->count();
    create(paths, EventCreationOptionWidget::EventPerAudioFile);
    // Only the last suffix is dropped: "kick.01.wav" becomes "kick.01", not "kick".
    EXPECT_EQ(itemNames(), (QStringList { "Sub", "kick.01", "snare", "hat" }));
    // Three events add a single undo step, so one undo takes the whole batch back.
    ASSERT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->text(steps), QStringLiteral("New Events"));
    for (int i = 0; i < 3; ++i) {
        const QList<SingleSound*> sounds = soundsOf(fileAt(i));
        ASSERT_EQ(sounds.size(), 1);
        EXPECT_DOUBLE_EQ(sounds.first()->start(), 0.0);
        EXPECT_DOUBLE_EQ(sounds.first()->length(), fileAt(i)->length());
        // The sub-folder takes item 0, so the event of file i is item i + 1; file 2, the hat, is
        // item 3.
        EXPECT_EQ(sounds.first()->audioTrack()->event(), events->items().at(i + 1));
    }
    // A second run with a taken name numbers it.
    create({ paths.at(1) }, EventCreationOptionWidget::EventPerAudioFile);
    EXPECT_EQ(itemNames().last(), QStringLiteral("snare (2)"));
    // One undo for the numbered snare, one for the batch of three; only the sub-folder is left.
    undoStack()->undo();
    undoStack()->undo();
    EXPECT_EQ(itemNames(), QStringList { "Sub" });
}

TEST_F(EventCreationDialogTest, OneMultiSoundHoldsTheFilesInOrderAndIsAsLongAsTheLongest)
{
    create(paths, EventCreationOptionWidget::OneMultiSound);
    ASSERT_EQ(itemNames(), (QStringList { "Sub", "New Event" }));
    auto* event = qobject_cast<Event*>(events->items().at(1));
    ASSERT_NE(event, nullptr);
    MultiSound* multi = nullptr;
    // The search covers the modules of every group track, so a multi sound on the wrong track is
    // still found and then fails the track check at the end.
    for (GroupTrack* track : event->groupTracks()) {
        for (Module* module : track->modules()) {
            if (auto* candidate = qobject_cast<MultiSound*>(module))
                multi = candidate;
        }
    }
    ASSERT_NE(multi, nullptr);
    QList<AudioFile*> inOrder;
    for (Sound* entry : multi->sounds())
        inOrder << qobject_cast<SingleSound*>(entry)->audioFile();
    EXPECT_EQ(inOrder, (QList<AudioFile*> { fileAt(0), fileAt(1), fileAt(2) }));
    // The entries are alternatives, not a sequence: lengths of 0.5, 1 and 2 seconds give 2.0,
    // where a sum would give 3.5.
    EXPECT_DOUBLE_EQ(multi->length(), 2.0);
    EXPECT_EQ(multi->audioTrack(), event->groupTracks().first());
}

TEST_F(EventCreationDialogTest, ATrackPerFileAddsTracksAsNeeded)
{
    create(paths, EventCreationOptionWidget::TrackPerAudioFile);
    ASSERT_EQ(itemNames(), (QStringList { "Sub", "New Event" }));
    auto* event = qobject_cast<Event*>(events->items().at(1));
    ASSERT_NE(event, nullptr);
    // More tracks than files are allowed here; the set below proves that the three sounds sit on
    // three different ones.
    EXPECT_GE(event->groupTracks().size(), 3);
    QSet<AudioTrack*> tracks;
    for (int i = 0; i < 3; ++i) {
        const QList<SingleSound*> sounds = soundsOf(fileAt(i));
        ASSERT_EQ(sounds.size(), 1);
        EXPECT_EQ(sounds.first()->audioTrack()->event(), event);
        EXPECT_DOUBLE_EQ(sounds.first()->length(), fileAt(i)->length());
        tracks.insert(sounds.first()->audioTrack());
    }
    // A set drops duplicates, so two sounds sharing a track would leave fewer than 3.
    EXPECT_EQ(tracks.size(), 3);
}

TEST_F(EventCreationDialogTest, AFileOutsideIsImportedFirstAndTheCommandRunsTheDialog)
{
    WavFixture wav;
    wav.rate = 8000;
    // This folder is separate from the project's assets, so the file has to be copied in before an
    // event can use it.
    const QString rain = outside.filePath(QStringLiteral("rain.wav"));
    ASSERT_TRUE(wav.writeSine(rain, 8000, 330.0));
    CreateEventsFromAudioFileCommand command(events, { rain }, -1);
    ASSERT_TRUE(command.canExecute());
    {
        // The watcher has to be in place before execute(), because the modal dialog holds up the
        // test until something presses Create.
        ModalWatcher watcher([](QWidget* modal) {
            for (QPushButton* button : modal->findChildren<QPushButton*>()) {
                if (button->text() == QStringLiteral("Create"))
                    button->click();
            }
        });
        command.execute();
        EXPECT_EQ(watcher.seen(), 1);
    }
    auto* imported = qobject_cast<AudioFile*>(master->findAsset(QStringLiteral("rain.wav"), false));
    ASSERT_NE(imported, nullptr);
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("rain.wav"))));
    EXPECT_EQ(itemNames(), (QStringList { "Sub", "rain" }));
    // One undo reverts both the event and the import, and the imported copy leaves the disk as
    // well.
    undoStack()->undo();
    EXPECT_EQ(itemNames(), QStringList { "Sub" });
    EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("rain.wav"))));
}

TEST_F(EventCreationDialogTest, TheDialogStartsWithTheLastChoices)
{
    {
        // This dialog goes away without createEvents() being called, so the clicks alone are
        // enough for the choices to be remembered. Both clicked values differ from those set by
        // SetUp, otherwise the checks below would pass without any memory.
        EventCreationDialog dialog({}, paths, events, -1);
        EXPECT_EQ(dialog.options()->eventTypeButtons()->checkedId(), int(EventCreationOptionWidget::Event3D));
        dialog.options()->eventTypeButtons()->button(EventCreationOptionWidget::Event2D)->click();
        dialog.options()->additionalOptionButtons()->button(EventCreationOptionWidget::TrackPerAudioFile)->click();
    }
    EventCreationDialog again({}, paths, events, -1);
    EXPECT_EQ(again.options()->eventTypeButtons()->checkedId(), int(EventCreationOptionWidget::Event2D));
    EXPECT_EQ(again.options()->additionalOption(), int(EventCreationOptionWidget::TrackPerAudioFile));
    // The project has no default events, so the box for choosing one is not made.
    EXPECT_EQ(again.options()->defaultEventBox(), nullptr);
    // A default-event choice with no default events left falls back to 3D.
    EventCreationOptionWidget::lastEventType = EventCreationOptionWidget::DefaultEvent;
    EventCreationDialog without({}, paths, events, -1);
    EXPECT_EQ(without.options()->eventTypeButtons()->checkedId(), int(EventCreationOptionWidget::Event3D));
}

/*
 * Covers the commands that move, resize and loop items on a timeline, replace audio with a trimmed
 * copy, and edit transitions. Each test places sounds or markers on an event's timeline or on a
 * parameter's axis, hands a selection to a command, and checks whether it may run, what it changed
 * and what it left on the undo stack. The trimming tests also reach the disk, where wavSamples()
 * reads source and copy back so that they can be compared sample by sample.
 */
#include "TimelineTestSupport.h"

#include "AudioFileReader.h"
#include "Commands/TimelineCommands.h"
#include "Model/TransitionMarker.h"

#include <QFileInfo>

namespace {

// The 16-bit samples of a mono PCM WAV file after its 44-byte header.
QVector<qint16> wavSamples(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty list, which the size assertions in the caller then catch.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QVector<qint16> samples;
    // Samples are stored low byte first: bytes 34 12 (hex) become 0x1234, and FE FF become -2. The
    // quint8 casts matter because a negative char would be sign-extended and its set bits would
    // overwrite the high byte. The offset + 1 test leaves out an odd trailing byte.
    for (int offset = 44; offset + 1 < bytes.size(); offset += 2)
        samples.append(qint16(quint8(bytes.at(offset)) | (quint8(bytes.at(offset + 1)) << 8)));
    return samples;
}

} // namespace

TEST_F(TimelineCommandsTest, MoveToCursorStartsTheEarliestAtTheCursorWithinTheAxis)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    GameParameter* speed = gameParameter(event, QStringLiteral("Speed"), -10.0, 10.0);
    struct Case
    {
        bool onTimeline;
        double first;
        double second;
        double cursor;
        double firstAfter;
        double secondAfter;
    };
    // In the first row the earliest start goes from 2 to 10, a shift of 8, so the second goes from
    // 5 to 13. In the last row the axis is the speed parameter, and a shift of 13 takes -8 to 5
    // and -6 to 7. The distance between the two sounds is kept in each row.
    const Case cases[] = {
        { true, 2.0, 5.0, 10.0, 10.0, 13.0 },
        // A span of 3 s from 43198 s would pass the end: the latest start meets it instead.
        { true, 2.0, 5.0, 43198.0, 43197.0, 43200.0 },
        { false, -8.0, -6.0, 5.0, 5.0, 7.0 },
    };
    for (const Case& row : cases) {
        // The cast to the base class gives both arms of the conditional a common type.
        Parameter* axis = row.onTimeline ? static_cast<Parameter*>(event->timeline()) : speed;
        SingleSound* a = placedSound(event, row.first, 1.0, nullptr, axis);
        SingleSound* b = placedSound(event, row.second, 1.0, nullptr, axis);
        setCursor(axis, row.cursor);
        // The expected starts hold only if the axis took the cursor value unchanged, so this is
        // checked before the command is built.
        ASSERT_DOUBLE_EQ(axis->cursorPosition(), row.cursor);
        MoveToCursorCommand command(Objects { a, b });
        EXPECT_EQ(command.text(), "Move To Cursor");
        ASSERT_TRUE(command.canExecute());
        const int steps = undoStack()->count();
        command.execute();
        EXPECT_DOUBLE_EQ(a->start(), row.firstAfter) << row.cursor;
        EXPECT_DOUBLE_EQ(b->start(), row.secondAfter) << row.cursor;
        EXPECT_EQ(undoStack()->count(), steps + 1);
        EXPECT_EQ(undoStack()->undoText(), "Move To Cursor");
        // Both sounds return in a single undo, which also leaves the stack ready for the next row.
        undoStack()->undo();
        EXPECT_DOUBLE_EQ(a->start(), row.first);
        EXPECT_DOUBLE_EQ(b->start(), row.second);
    }
    EXPECT_FALSE(MoveToCursorCommand(QList<ManagedObject*>()).canExecute());
    // An event is not something that can be placed at a cursor, so selecting it alone offers
    // nothing.
    EXPECT_FALSE(MoveToCursorCommand(Objects { event }).canExecute());
}

TEST_F(TimelineCommandsTest, MoveToCursorMovesMarkersButLeavesAShownTransitionInPlace)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    auto* named = newMarker<NamedMarker>(event, "NamedMarker", 4.0);
    auto* transition = newMarker<TransitionMarker>(event, "TransitionMarker", 2.0);
    SingleSound* sound = placedSound(event, 3.0, 1.0);
    setCursor(event->timeline(), 20.0);
    // Held: shown with a transition timeline of its own.
    edit([&] {
        // The callback attaches the new timeline to its transition through the named relationship.
        ManagedObjectPtr made
            = createNewObject(transition, QStringLiteral("TransitionTimeline"), [&](ManagedObject* object) {
                  transition->addRelationshipDestination("transitionTimeline", object);
              });
        held.append(made);
        transition->setPropertyValue("uiTransitionTimelineVisible", true);
    });
    // Both conditions for holding the marker are confirmed first: it has a timeline, and that
    // timeline is shown.
    ASSERT_NE(transition->transitionTimeline(), nullptr);
    ASSERT_TRUE(transition->isTransitionTimelineVisible());
    // The shift is 20 - 2 = 18, measured from the held transition, so the sound goes from 3 to 21
    // and the named marker from 4 to 22. Measured from the sound, the shift would be 17 and they
    // would land on 20 and 21.
    MoveToCursorCommand(Objects { named, transition, sound }).execute();
    // The held marker still counts for the earliest start.
    EXPECT_DOUBLE_EQ(transition->position(), 2.0);
    EXPECT_DOUBLE_EQ(named->position(), 22.0);
    EXPECT_DOUBLE_EQ(sound->start(), 21.0);
}

TEST_F(TimelineCommandsTest, NewLoopRegionSpansTheInstrumentsOnTheFirstMarkerTrack)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    Event* other = newEvent(QStringLiteral("Other"));
    SingleSound* a = placedSound(event, 1.0, 2.0);
    SingleSound* b = placedSound(event, 2.0, 4.0);
    SingleSound* elsewhere = placedSound(other, 1.0, 1.0);
    GameParameter* speed = gameParameter(event, QStringLiteral("Speed"), 0.0, 10.0);
    SingleSound* onSpeed = placedSound(event, 1.0, 1.0, nullptr, speed);
    // Three selections are refused: sounds of two events, sounds of one event on different axes,
    // and a sound together with an event.
    EXPECT_FALSE(NewLoopRegionCommand(Objects { a, elsewhere }).canExecute());
    EXPECT_FALSE(NewLoopRegionCommand(Objects { a, onSpeed }).canExecute());
    EXPECT_FALSE(NewLoopRegionCommand(Objects { a, event }).canExecute());

    // The later sound is passed first to show that selection order does not matter. The sounds
    // cover 1 to 3 and 2 to 6, so the region starts at 1 and has length 5.
    NewLoopRegionCommand command(Objects { b, a });
    EXPECT_EQ(command.text(), "New Loop Region");
    ASSERT_TRUE(command.canExecute());
    // Subtracting this set from the markers found later isolates the one the command created, and
    // after undo the two sets must match again.
    const QSet<Marker*> before = event->timeline()->markers();
    const int steps = undoStack()->count();
    command.execute();
    QSet<Marker*> added = event->timeline()->markers() - before;
    ASSERT_EQ(added.size(), 1);
    auto* region = qobject_cast<LoopRegion*>(*added.begin());
    ASSERT_NE(region, nullptr);
    EXPECT_DOUBLE_EQ(region->position(), 1.0);
    EXPECT_DOUBLE_EQ(region->length(), 5.0);
    EXPECT_EQ(region->markerTrack(), event->markerTracks().first());
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "New Loop Region");
    undoStack()->undo();
    EXPECT_EQ(event->timeline()->markers(), before);
}

TEST_F(TimelineCommandsTest, NewLoopRegionCannotRunWithoutAMarkerTrack)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    SingleSound* a = placedSound(event, 1.0, 2.0);
    edit([&] {
        for (MarkerTrack* track : event->markerTracks())
            track->deleteObject();
    });
    ASSERT_TRUE(event->markerTracks().isEmpty());
    NewLoopRegionCommand command(Objects { a });
    // A timeline is found for the selection, so the refusal that follows comes from the missing
    // marker track and not from the sounds.
    ASSERT_NE(command.commonTimeline(), nullptr);
    EXPECT_FALSE(command.canExecute());
}

TEST_F(TimelineCommandsTest, ResizeToContentsLengthFollowsPitch)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    AudioFile* file = audioOfSeconds(QStringLiteral("rain.wav"), 3.0);
    SingleSound* plain = placedSound(event, 0.0, 1.0, file);
    SingleSound* octaveUp = placedSound(event, 5.0, 1.0, file);
    // Twelve semitones up doubles the playback speed, so the 3 s file lasts 3 / 2 = 1.5 s.
    edit([&] { octaveUp->setPitch(12.0f); });
    SingleSound* empty = placedSound(event, 8.0, 1.0);
    GameParameter* speed = gameParameter(event, QStringLiteral("Speed"), 0.0, 10.0);
    SingleSound* onSpeed = placedSound(event, 1.0, 1.0, file, speed);
    // One sound without audio is enough to refuse the whole selection, and so is a sound on a
    // parameter axis.
    EXPECT_FALSE(ResizeSoundToContentsLengthCommand(Objects { plain, empty }).canExecute());
    EXPECT_FALSE(ResizeSoundToContentsLengthCommand(Objects { onSpeed }).canExecute());
    // The event in this selection is passed over and does not block the command, unlike an
    // unsuitable sound.
    ResizeSoundToContentsLengthCommand command(Objects { plain, octaveUp, event });
    EXPECT_EQ(command.text(), "Resize to Content's Length");
    ASSERT_TRUE(command.canExecute());
    command.execute();
    EXPECT_DOUBLE_EQ(plain->length(), 3.0);
    EXPECT_DOUBLE_EQ(octaveUp->length(), 1.5);
    EXPECT_EQ(undoStack()->undoText(), "Resize to Content's Length");
}

TEST_F(TimelineCommandsTest, TrimmedCopyWrapsToTheFileStartAndReplacesTheAudio)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    AudioFile* file = audioOfSeconds(QStringLiteral("Weather/rain.wav"), 3.0);
    SingleSound* sound = placedSound(event, 0.0, 4.0, file);
    // Playback starts 1 s into the file. The sound is 4 s long and the file only 3 s, so it runs
    // past the file's end and wraps round.
    edit([&] { sound->setTimelockedOffset(1.0); });
    ReplaceWithTrimmedAudioCommand command(Objects { sound });
    EXPECT_EQ(command.text(), "Replace Audio with Trimmed Copy");
    ASSERT_TRUE(command.canExecute());
    const int steps = undoStack()->count();
    command.execute();

    const QString copyPath = onDisk(QStringLiteral("Weather/rain - Trimmed.wav"));
    // This must come before the path comparison, since canonicalFilePath() returns an empty string
    // for a file that does not exist.
    ASSERT_TRUE(QFileInfo::exists(copyPath));
    ASSERT_NE(sound->audioFile(), nullptr);
    EXPECT_NE(sound->audioFile(), file);
    EXPECT_EQ(QFileInfo(sound->audioFile()->absoluteFilePath()).canonicalFilePath(),
        QFileInfo(copyPath).canonicalFilePath());
    // The copy already begins at the old offset, so keeping 1.0 would skip that second twice.
    EXPECT_DOUBLE_EQ(sound->timelockedOffset(), 0.0);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Replace Audio with Trimmed Copy");

    // 3 s of the 3 s file from 1 s on: its last 2 s, then its first second.
    const QVector<qint16> source = wavSamples(onDisk(QStringLiteral("Weather/rain.wav")));
    const QVector<qint16> copy = wavSamples(copyPath);
    // 24000 samples for 3 s make 8000 a second. The copy is no longer than the source although the
    // sound lasts 4 s, so it holds one pass through the file.
    ASSERT_EQ(source.size(), 24000);
    ASSERT_EQ(copy.size(), 24000);
    // Samples 8000 to 23999 of the source come first, followed by samples 0 to 7999.
    EXPECT_EQ(copy.mid(0, 16000), source.mid(8000, 16000));
    EXPECT_EQ(copy.mid(16000), source.mid(0, 8000));

    // Undo restores the sound's file and offset but leaves the written copy on disk.
    undoStack()->undo();
    EXPECT_EQ(sound->audioFile(), file);
    EXPECT_DOUBLE_EQ(sound->timelockedOffset(), 1.0);
    EXPECT_TRUE(QFileInfo::exists(copyPath));

    // The name is taken now: the next copy is numbered.
    command.execute();
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Weather/rain - Trimmed (2).wav"))));
}

TEST_F(TimelineCommandsTest, TrimmedCopyNeedsTimeLockedSoundsWithAudioAndSkipsMissingFiles)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    AudioFile* file = audioOfSeconds(QStringLiteral("rain.wav"), 1.0);
    AudioFile* gone = audioFile(QStringLiteral("gone.wav"));
    SingleSound* locked = placedSound(event, 0.0, 0.5, file);
    SingleSound* async = placedSound(event, 0.0, 0.5, file);
    edit([&] { async->setPropertyValue("isAsync", true); });
    SingleSound* empty = placedSound(event, 0.0, 0.5);
    SingleSound* missing = placedSound(event, 0.0, 0.5, gone);
    // A single unsuitable item refuses the whole selection, whether it is an async sound, a sound
    // without audio or an event.
    EXPECT_FALSE(ReplaceWithTrimmedAudioCommand(Objects { locked, async }).canExecute());
    EXPECT_FALSE(ReplaceWithTrimmedAudioCommand(Objects { locked, empty }).canExecute());
    EXPECT_FALSE(ReplaceWithTrimmedAudioCommand(Objects { locked, event }).canExecute());

    // A missing file does not stop the command from being offered; it is passed over on execution.
    // It is listed first here to show that the sounds after it are still handled.
    ReplaceWithTrimmedAudioCommand command(Objects { missing, locked });
    ASSERT_TRUE(command.canExecute());
    command.execute();
    EXPECT_EQ(missing->audioFile(), gone);
    EXPECT_NE(locked->audioFile(), file);
    EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("gone - Trimmed.wav"))));
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("rain - Trimmed.wav"))));
}

TEST_F(TimelineCommandsTest, TransitionDestinationsAreOfferedByNameAndSetTogether)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    auto* verse = newMarker<NamedMarker>(event, "NamedMarker", 1.0);
    auto* chorus = newMarker<NamedMarker>(event, "NamedMarker", 5.0);
    auto* unnamed = newMarker<NamedMarker>(event, "NamedMarker", 7.0);
    auto* marker = newMarker<TransitionMarker>(event, "TransitionMarker", 3.0);
    auto* region = newMarker<TransitionRegion>(event, "TransitionRegion", 8.0, 1.0);
    edit([&] {
        verse->setName(QStringLiteral("Verse"));
        chorus->setName(QStringLiteral("Chorus"));
        unnamed->setName(QString());
    });
    SetTransitionDestinationCommand command(Objects { marker, region });
    EXPECT_EQ(command.text(), "Set Destination To");
    // The markers come sorted by name, not by position or creation: Chorus at 5 s precedes Verse
    // at 1 s. The unnamed marker is left out.
    EXPECT_EQ(command.candidates(), (QList<NamedMarker*> { chorus, verse }));
    ASSERT_TRUE(command.canExecute());
    // Adding a marker that is not a transition makes the whole selection unsuitable.
    EXPECT_FALSE(SetTransitionDestinationCommand(Objects { marker, verse }).canExecute());

    QMenu parent;
    QAction* shown = command.createAction(&parent);
    ASSERT_NE(shown->menu(), nullptr);
    EXPECT_EQ(shown->text(), "Set Destination To");
    const QList<QAction*> actions = shown->menu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions.at(0)->text(), "Chorus");
    const int steps = undoStack()->count();
    // Index 1 is Verse in the sorted menu. One trigger sets both the marker and the region in a
    // single step, and the undo text includes the chosen name.
    actions.at(1)->trigger();
    EXPECT_EQ(marker->destination(), verse);
    EXPECT_EQ(region->destination(), verse);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Set Destination To Verse");
}

TEST_F(TimelineCommandsTest, RemoveTransitionTimelineCountsTheTimelines)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    auto* first = newMarker<TransitionMarker>(event, "TransitionMarker", 1.0);
    auto* second = newMarker<TransitionRegion>(event, "TransitionRegion", 3.0, 1.0);
    auto* bare = newMarker<TransitionMarker>(event, "TransitionMarker", 6.0);
    EXPECT_FALSE(RemoveTransitionTimelineCommand(Objects { bare }).canExecute());
    edit([&] {
        // The list is typed by the base class so that one loop can serve a transition marker and a
        // transition region.
        for (Marker* owner : QList<Marker*> { first, second }) {
            ManagedObjectPtr made
                = createNewObject(owner, QStringLiteral("TransitionTimeline"), [&](ManagedObject* object) {
                      owner->addRelationshipDestination("transitionTimeline", object);
                  });
            held.append(made);
        }
    });
    // The wording follows the number of timelines, not of selected items: two markers with one
    // timeline between them give the singular. The three items below hold two timelines and give
    // the plural.
    EXPECT_EQ(RemoveTransitionTimelineCommand(Objects { first, bare }).text(), "Remove Transition Timeline");
    RemoveTransitionTimelineCommand command(Objects { first, second, bare });
    EXPECT_EQ(command.text(), "Remove Transition Timelines");
    ASSERT_TRUE(command.canExecute());
    // The marker without a timeline stays in the selection and does not keep the others from being
    // processed.
    command.execute();
    EXPECT_EQ(first->transitionTimeline(), nullptr);
    EXPECT_EQ(second->transitionTimeline(), nullptr);
    EXPECT_EQ(undoStack()->undoText(), "Remove Transition Timelines");
    undoStack()->undo();
    EXPECT_NE(first->transitionTimeline(), nullptr);
}

// The sound panel of the instrument deck: what shows for each kind of sound, files dropped on
// the waveform as one undo step, the right-click removal, and volume and pitch reaching the
// audition.
#include "InstrumentDeckTestSupport.h"

#include "AudioFileAuditionWidget.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Deck/DeckControls.h"
#include "Deck/SoundTriggerControls.h"
#include "Deck/SoundWaveformPanels.h"
#include "EventEditor/EventSoundDeckWidget.h"

#include <QGraphicsProxyWidget>

namespace {

// Drives a waveform panel in a live scene and checks both the model and the widgets after each
// action. A test builds a sound, shows it through `showPanel`, then drops files, opens menus or
// edits properties inside an undo macro. The panel reacts to the model, so the tests read
// `shownAudioFile`, the audition widget and the undo stack instead of refreshing anything. Imports
// started by a drop finish only when events are processed, so those tests pump the event loop
// before looking at the sound.
class SoundWaveformPanelsTest : public InstrumentDeckTest
{
protected:
    // Keeps the new panel in the `panel` member, which the tests use to reach the waveforms.
    // Height 178 is also the lower bound checked later for the nested event.
    WaveformDeckPanel* showPanel(Sound* sound, const QString& title = QStringLiteral("Sound"))
    {
        panel = show(new WaveformDeckPanel(sound, title), QSizeF(700, 178));
        return panel;
    }
    QPointF waveformCentre(QGraphicsWidget* waveform) const { return centreOf(waveform); }
    // Reads the newest entry by position, not the current one, so after an undo it would still
    // name the undone step. The stack must hold at least one step.
    QString lastUndoText() const { return undoStack()->text(undoStack()->count() - 1); }

    WaveformDeckPanel* panel = nullptr;
};

TEST_F(SoundWaveformPanelsTest, EachKindOfSoundShowsItsOwnDisplay)
{
    Event* nestedEvent = project->addEvent(QString(), QStringLiteral("Inner"));
    auto* nested = instrument<EventSound>("EventSound");
    {
        // The inner block ends the macro at its closing brace, before the panel is built.
        UndoMacroScope edit(QStringLiteral("Nest"));
        nested->setEvent(nestedEvent);
    }
    // In each row exactly one of the three displays is expected. A multi sound and no sound at all
    // both fall back to the single waveform, but without the loop frame.
    const struct
    {
        const char* name;
        Sound* sound;
        bool single;
        bool placeholder;
        bool eventDisplay;
        bool loop;
    } cases[] = {
        {"single sound", instrument<SingleSound>("SingleSound"), true, false, false, true},
        {"programmer sound", instrument<ProgrammerSound>("ProgrammerSound"), false, true, false, true},
        {"nested event", nested, false, false, true, false},
        {"multi sound", instrument<MultiSound>("MultiSound"), true, false, false, false},
        {"none", nullptr, true, false, false, false},
    };
    // One panel starts empty and is retargeted through every row, so anything left over from the
    // previous sound would fail the next row.
    showPanel(nullptr);
    EXPECT_EQ(panel->title(), QStringLiteral("Sound"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel->setSound(c.sound);
        EXPECT_EQ(panel->targetObject(), c.sound);
        EXPECT_EQ(panel->singleSoundWaveform()->isVisible(), c.single);
        EXPECT_EQ(panel->placeholderWaveform()->isVisible(), c.placeholder);
        EXPECT_EQ(panel->eventDisplay()->isVisible(), c.eventDisplay);
        EXPECT_EQ(panel->loopFrame()->isVisible(), c.loop);
        // The loop button must be bound exactly when its frame shows; going from the programmer
        // sound to the nested event therefore has to drop the accessor.
        EXPECT_EQ(panel->loopButton()->propertyAccessor() != nullptr, c.loop);
    }
    // The last row left the panel without a sound, so the nested event is set again before its
    // label is read.
    panel->setSound(nested);
    EXPECT_EQ(panel->eventDisplay()->nameLabel()->text(), QStringLiteral("event:/Inner"));
    EXPECT_GE(panel->size().height(), 178);
}

TEST_F(SoundWaveformPanelsTest, AFileDroppedOnASingleSoundSetsItInOneStep)
{
    auto* sound = instrument<SingleSound>("SingleSound");
    {
        UndoMacroScope edit(QStringLiteral("Offset"));
        // A non-zero offset makes the reset visible: the drop takes 0.5 to 0.0 and the undo has to
        // bring 0.5 back.
        sound->setTimelockedOffset(0.5);
    }
    showPanel(sound);
    SingleSoundWaveformGraphicsWidget* waveform = panel->singleSoundWaveform();
    EXPECT_TRUE(waveform->acceptDrops());
    // The proxy lies inside the waveform and must refuse drops, so that the waveform item itself
    // receives them.
    EXPECT_FALSE(waveform->proxy()->acceptDrops());

    const int steps = undoStack()->count();
    QMimeData* file = urlsDrag({wav(QStringLiteral("kick.wav"))});
    EXPECT_EQ(drop(file, waveformCentre(waveform)), Qt::CopyAction);
    EXPECT_EQ(sound->audioFile(), nullptr) << "the import runs after the drop";
    // Runs the deferred import; without it the sound would still have no file.
    QCoreApplication::processEvents();
    ASSERT_NE(sound->audioFile(), nullptr);
    EXPECT_TRUE(sound->audioFile()->assetPath().endsWith(QStringLiteral("kick.wav")));
    EXPECT_EQ(sound->timelockedOffset(), 0.0);
    EXPECT_EQ(lastUndoText(), QStringLiteral("Set Sound"));
    EXPECT_EQ(waveform->shownAudioFile(), sound->audioFile());
    EXPECT_EQ(waveform->auditionWidget()->audioFile(), sound->audioFile());
    delete file;

    // One step puts the file and the offset back; the import itself is a step of its own.
    AudioFile* kick = sound->audioFile();
    // `kick` was kept so that the redo can be checked to restore the very same object, not a
    // second import.
    undoStack()->undo();
    EXPECT_EQ(sound->audioFile(), nullptr);
    EXPECT_EQ(sound->timelockedOffset(), 0.5);
    EXPECT_EQ(waveform->shownAudioFile(), nullptr);
    undoStack()->redo();
    EXPECT_EQ(sound->audioFile(), kick);
    // Only growth is checked, because the import adds a step besides "Set Sound".
    EXPECT_GT(undoStack()->count(), steps);

    // An asset of the project dragged from the asset browser sets its file the same way.
    AudioFile* snare = importedFile(QStringLiteral("snare.wav"));
    ASSERT_NE(snare, nullptr);
    QMimeData* asset = objectsDrag({snare}, QStringLiteral("application/x-sarnel-assets"));
    drop(asset, waveformCentre(waveform));
    QCoreApplication::processEvents();
    EXPECT_EQ(sound->audioFile(), snare);
    delete asset;
}

TEST_F(SoundWaveformPanelsTest, RemoveAudioFileFromTheWaveformsMenu)
{
    auto* sound = instrument<SingleSound>("SingleSound");
    showPanel(sound);
    SingleSoundWaveformGraphicsWidget* waveform = panel->singleSoundWaveform();
    EXPECT_EQ(popupMenu([&] { rightClick(waveformCentre(waveform)); }), QStringList({"<none>"}))
        << "nothing to remove";

    AudioFile* file = importedFile(QStringLiteral("loop.wav"));
    ASSERT_NE(file, nullptr);
    {
        UndoMacroScope edit(QStringLiteral("Set"));
        sound->setAudioFile(file);
    }
    EXPECT_EQ(waveform->shownAudioFile(), file);
    // The second argument names the entry to pick, so this call both lists the menu and removes
    // the file.
    EXPECT_EQ(popupMenu([&] { rightClick(waveformCentre(waveform)); }, QStringLiteral("Remove Audio File")),
        QStringList({"Remove Audio File"}));
    EXPECT_EQ(sound->audioFile(), nullptr);
    EXPECT_EQ(lastUndoText(), QStringLiteral("Remove Audio File"));
    EXPECT_EQ(waveform->shownAudioFile(), nullptr);
    // The waveform must follow the undo by itself, with no new `setSound`.
    undoStack()->undo();
    EXPECT_EQ(waveform->shownAudioFile(), file);
}

// Same drop and menu path as for a single sound, but the file lands in the sound's placeholder and
// the undo steps carry their own texts.
TEST_F(SoundWaveformPanelsTest, AProgrammerSoundTakesAPlaceholder)
{
    auto* sound = instrument<ProgrammerSound>("ProgrammerSound");
    showPanel(sound, QStringLiteral("Placeholder"));
    ProgrammerSoundWaveformGraphicsWidget* waveform = panel->placeholderWaveform();
    EXPECT_EQ(waveform->auditionWidget()->placeholderText(), QStringLiteral("Drop audio file here"));
    QMimeData* file = urlsDrag({wav(QStringLiteral("voice.wav"))});
    EXPECT_EQ(drop(file, waveformCentre(waveform)), Qt::CopyAction);
    QCoreApplication::processEvents();
    ASSERT_NE(sound->placeholder(), nullptr);
    EXPECT_EQ(lastUndoText(), QStringLiteral("Set Placeholder"));
    EXPECT_EQ(waveform->shownAudioFile(), sound->placeholder());
    delete file;

    popupMenu([&] { rightClick(waveformCentre(waveform)); }, QStringLiteral("Remove Placeholder"));
    EXPECT_EQ(sound->placeholder(), nullptr);
    EXPECT_EQ(lastUndoText(), QStringLiteral("Remove Placeholder"));
}

// With no sound there is nothing to write to, so the waveform turns drops off, shows no hint text
// and the drop ends as ignored.
TEST_F(SoundWaveformPanelsTest, AWaveformWithoutASoundRefusesDrops)
{
    showPanel(nullptr);
    SingleSoundWaveformGraphicsWidget* waveform = panel->singleSoundWaveform();
    EXPECT_FALSE(waveform->acceptDrops());
    EXPECT_TRUE(waveform->auditionWidget()->placeholderText().isEmpty());
    QMimeData* file = urlsDrag({wav(QStringLiteral("stray.wav"))});
    EXPECT_EQ(drop(file, waveformCentre(waveform)), Qt::IgnoreAction);
    delete file;
}

TEST_F(SoundWaveformPanelsTest, VolumeAndPitchReachTheAudition)
{
    auto* sound = instrument<SingleSound>("SingleSound");
    {
        UndoMacroScope edit(QStringLiteral("Level"));
        sound->setVolume(-6.0f);
        sound->setPitch(12.0f);
    }
    showPanel(sound);
    // The same player pointer is read through the whole test, so later changes must reach it live.
    AudioFileWaveformWidget* player = panel->singleSoundWaveform()->auditionWidget()->player();
    EXPECT_FLOAT_EQ(player->volume(), -6.0f);
    EXPECT_FLOAT_EQ(player->pitch(), 12.0f);
    {
        UndoMacroScope edit(QStringLiteral("Level"));
        sound->setVolume(-80.0f);
    }
    EXPECT_FLOAT_EQ(player->volume(), -80.0f);
    // The sound still exists after this; only the panel lets go of it. The next edit to 0 must
    // leave the player at -80.
    panel->setSound(nullptr);
    {
        UndoMacroScope edit(QStringLiteral("Level"));
        sound->setVolume(0.0f);
    }
    EXPECT_FLOAT_EQ(player->volume(), -80.0f) << "a sound no longer shown is not followed";
}

} // namespace

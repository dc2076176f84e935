// The audition player over a project's sound system on the non-real-time no-sound output:
// file length and height, playback with volume, pitch and looping on the running channel,
// seeking, the end of a sound, the error boxes, and the compressed preview that is built,
// played as the container's one sound and deleted when playback stops.
#include "AudioFileAuditionWidget.h"

#include "AssetTestSupport.h"
#include "AudioSettings.h"
#include "EditorSettings.h"
#include "Framework/UserDataPath.h"
#include "ManagedObjectFactory.h"
#include "Framework/ElidedPathLabel.h"
#include "Framework/PaintedIcon.h"
#include "Framework/SimpleButton.h"
#include "ManagedObjectSelectionModel.h"
#include "ModalWatcher.h"
#include "TallixDownloader.h"
#include "Model/EncodingSetting.h"
#include "Model/Platform.h"
#include "Model/ProjectSettings.h"
#include "SoundSystem.h"

#include "zevo.h"

#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// Gives each test a project whose sound system runs on the non-real-time output, and a player 200
// pixels wide. That width sets the scale for the seeking and mouse tests: in a file of ten seconds
// one pixel stands for 50 ms.
class AudioFileAuditionTest : public AssetProjectTest
{
protected:
    void SetUp() override
    {
        AssetProjectTest::SetUp();
        if (HasFatalFailure())
            return;
        editor = EditorSettings::instance();
        ASSERT_NE(editor, nullptr);
        // The settings are one shared instance, so values left by an earlier test would carry
        // over. Both are put to a known state here and again in TearDown.
        editor->setPropertyValue("loopAudioFilePlayback", false);
        editor->setPropertyValue("compressedAudioFilePlayback", false);
        AudioSettings* audio = AudioSettings::instance();
        ASSERT_NE(audio, nullptr);
        // The sound system follows the driver: playback advances only with its updates.
        audio->setDriverName(QStringLiteral("Zevo NoSound Output - Non real-time"));
        ASSERT_NE(project->soundSystem(), nullptr);
        ASSERT_NE(project->soundSystem()->system(), nullptr);
        // Made last, once the sound system it plays through is known to exist.
        player = std::make_unique<AudioFileWaveformWidget>();
        player->resize(200, 45);
    }

    void TearDown() override
    {
        // The player goes first: it reacts to the settings changed below and may still hold a
        // channel of the project's sound system, which the base class takes down.
        player.reset();
        editor->setPropertyValue("loopAudioFilePlayback", false);
        editor->setPropertyValue("compressedAudioFilePlayback", false);
        AssetProjectTest::TearDown();
    }

    // A file of `seconds` at 8 kHz with the channels given, made in the project.
    AudioFile* tone(const QString& path, double seconds, int channels = 1)
    {
        // The length is passed as a number of samples, so 0.05 seconds become 400. EXPECT is used
        // because a fatal assertion cannot stand in a function that returns a value.
        EXPECT_TRUE(writeFile(path, int(8000 * seconds), channels));
        return audioFile(path);
    }

    Platform* activePlatform() const
    {
        auto* settings = qobject_cast<ProjectSettings*>(
            project->model()->entity(QStringLiteral("ProjectSettings"))->singletonInstance());
        // Null when there is no settings object as well as when no platform is active, so callers
        // have to check the result.
        return settings ? settings->activePlatform() : nullptr;
    }

    // Gives the file an encoding for the active platform by joining a new setting to both. Its
    // assertions end only this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void encode(AudioFile* file, int format)
    {
        Platform* platform = activePlatform();
        ASSERT_NE(platform, nullptr);
        Entity* type = project->model()->entity(QStringLiteral("EncodingSetting"));
        ManagedObjectPtr made(ManagedObjectFactory(project->model()).create(*type, QUuid::createUuid()));
        // Keeps a reference beyond this method, whose own pointer ends with it.
        held.append(made);
        auto* setting = qobject_cast<EncodingSetting*>(made.data());
        ASSERT_NE(setting, nullptr);
        setting->attach(file, platform);
        setting->setEncodingFormat(format);
    }

    static float channelVolume(Zevo::Channel* channel)
    {
        // No test expects a negative volume, so a failed read cannot pass for silence.
        float volume = -1.0f;
        EXPECT_EQ(channel->getVolume(&volume), ZEVO_OK);
        return volume;
    }

    EditorSettings* editor = nullptr;
    std::unique_ptr<AudioFileWaveformWidget> player;
};


} // namespace

TEST_F(AudioFileAuditionTest, TheFileGivesTheLengthAndMoreThanTwoChannelsDoubleTheHeight)
{
    // Lengths are in milliseconds: 2.0 seconds at 8 kHz are 16000 samples, or 2000 ms. One and two
    // channels share the height of 45, and six channels take 90, which is twice that and not 45
    // for each channel.
    struct Case {
        const char* path;
        double seconds;
        int channels;
        unsigned int length;
        int minimumHeight;
    } cases[] = {
        { "stereo.wav", 2.0, 2, 2000, 45 },
        { "surround.wav", 0.5, 6, 500, 90 },
        { "mono.wav", 10.0, 1, 10000, 45 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        player->setAudioFile(tone(QString::fromLatin1(c.path), c.seconds, c.channels));
        EXPECT_EQ(player->length(), c.length);
        EXPECT_EQ(player->minimumHeight(), c.minimumHeight);
    }
    // A file that cannot be opened keeps the unknown length.
    player->setAudioFile(audioFile(QStringLiteral("missing.wav")));
    // The player held the file of 10000 ms just before, so this also shows that the old length
    // does not linger.
    EXPECT_EQ(player->length(), 1u);
    player->setAudioFile(nullptr);
    EXPECT_EQ(player->minimumHeight(), 45);
}

TEST_F(AudioFileAuditionTest, PlaybackAppliesVolumePitchAndLoopingToTheRunningChannel)
{
    player->setAudioFile(tone(QStringLiteral("tone.wav"), 2.0));
    QSignalSpy states(player.get(), &AudioFileWaveformWidget::playStateChanged);
    // Set before there is a channel, so the value has to be kept and applied when playback starts.
    player->setVolume(-6.0f);
    player->togglePlayState();
    Zevo::Channel* channel = player->channel();
    ASSERT_NE(channel, nullptr);
    ASSERT_FALSE(states.isEmpty());
    EXPECT_TRUE(states.last().at(0).toBool());
    // Decibels become a linear factor of 10^(dB/20): -6 / 20 is -0.3, and 10^-0.3 is 0.501187.
    EXPECT_NEAR(channelVolume(channel), 0.501187f, 1e-5f);

    struct Case {
        float decibels;
        float volume;
    } volumes[] = { { -80.0f, 0.0f }, { -100.0f, 0.0f }, { 0.0f, 1.0f }, { -20.0f, 0.1f } };
    // At -80 dB the formula alone would give 0.0001, which the tolerance of 1e-6 would not accept
    // as 0. The row therefore proves that -80 and everything tested below it is cut to silence,
    // while -20 still gives 0.1.
    for (const Case& c : volumes) {
        player->setVolume(c.decibels);
        EXPECT_NEAR(channelVolume(channel), c.volume, 1e-6f) << c.decibels;
    }
    player->setPitch(12.0f);
    float pitch = 0.0f;
    ASSERT_EQ(channel->getPitch(&pitch), ZEVO_OK);
    // Pitch is given in semitones: 12 make an octave, and 2^(12/12) doubles the playback rate.
    EXPECT_FLOAT_EQ(pitch, 2.0f);

    unsigned int mode = 0;
    ASSERT_EQ(channel->getMode(&mode), ZEVO_OK);
    EXPECT_TRUE(mode & ZEVO_LOOP_DISABLED);
    // Only the setting is changed. The same channel is read again afterwards, so the loop mode
    // must reach a sound that is already playing, without a restart.
    editor->toggleLoopAudioFilePlayback();
    ASSERT_EQ(channel->getMode(&mode), ZEVO_OK);
    EXPECT_TRUE(mode & ZEVO_LOOP_FORWARD);
    // The modes are separate bits, so the old one has to be seen cleared as well as the new one
    // set.
    EXPECT_FALSE(mode & ZEVO_LOOP_DISABLED);
    editor->toggleLoopAudioFilePlayback();
    ASSERT_EQ(channel->getMode(&mode), ZEVO_OK);
    EXPECT_FALSE(mode & ZEVO_LOOP_FORWARD);
    EXPECT_TRUE(mode & ZEVO_LOOP_DISABLED);

    // Playing: the toggle stops.
    player->togglePlayState();
    // After the stop the local channel pointer is stale; only the player's own state is read from
    // here on.
    EXPECT_EQ(player->channel(), nullptr);
    EXPECT_FALSE(states.last().at(0).toBool());
    EXPECT_EQ(player->position(), 0u);
}

TEST_F(AudioFileAuditionTest, SeekingMapsTheWidthOntoTheLengthAndMovesTheChannel)
{
    // Ten seconds over 200 pixels: x = 100 gives 100 * 10000 / 200 = 5000, and x = 1 gives 50. The
    // right edge and anything beyond it stop at 9999, the last millisecond inside the sound, and a
    // negative x stops at 0.
    player->setAudioFile(tone(QStringLiteral("ten.wav"), 10.0));
    ASSERT_EQ(player->length(), 10000u);
    struct Case {
        int x;
        unsigned int position;
    } cases[] = { { 100, 5000 }, { 200, 9999 }, { 500, 9999 }, { -5, 0 }, { 1, 50 } };
    for (const Case& c : cases) {
        // Nothing is playing yet, so the player has to remember the position by itself.
        player->seekToX(c.x);
        EXPECT_EQ(player->position(), c.position) << c.x;
    }
    player->startPlayback();
    ASSERT_NE(player->channel(), nullptr);
    player->seekToX(50);
    unsigned int position = 0;
    ASSERT_EQ(player->channel()->getPosition(&position, ZEVO_TIMEUNIT_MS), ZEVO_OK);
    // 50 of 200 pixels is a quarter, or 2500 ms. The channel can be compared exactly because
    // playback advances only with the sound system's updates, and none runs between the seek and
    // the read.
    EXPECT_EQ(position, 2500u);
}

TEST_F(AudioFileAuditionTest, TheEndOfTheSoundStopsPlayback)
{
    player->setAudioFile(tone(QStringLiteral("short.wav"), 0.05));
    QSignalSpy states(player.get(), &AudioFileWaveformWidget::playStateChanged);
    player->startPlayback();
    // Without a running channel there would be no end to wait for, and the wait below would only
    // time out.
    ASSERT_NE(player->channel(), nullptr);
    // Drops the signal of the start, so whatever the spy holds after the wait was sent later.
    states.clear();
    // The sound system's own updates mix the non-real-time output; the player's step notices the end.
    ASSERT_TRUE(states.wait(10000));
    EXPECT_FALSE(states.last().at(0).toBool());
    EXPECT_EQ(player->channel(), nullptr);
}

TEST_F(AudioFileAuditionTest, AFileThatCannotBePlayedIsReportedAndLeavesNothingPlaying)
{
    // The asset exists in the project, but no file was written for it, so opening the sound fails.
    player->setAudioFile(audioFile(QStringLiteral("gone.wav")));
    QStringList texts;
    ModalWatcher watcher([&texts](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        texts.append(modal->windowTitle() + QStringLiteral(": ") + (box ? box->text() : QString()));
        modal->close();
    });
    player->startPlayback();
    // Fatal, because at(0) below needs an entry. It also shows that the failure is reported once
    // and before startPlayback() returns.
    ASSERT_EQ(texts.size(), 1);
    // Only the fixed beginning is compared, as the message goes on with details of the failure.
    EXPECT_TRUE(texts.at(0).startsWith(QStringLiteral("Error Playing Audio File: Sarnel could not play the audio file")))
        << texts.at(0).toStdString();
    EXPECT_TRUE(texts.at(0).contains(QStringLiteral("Error code"))) << texts.at(0).toStdString();
    EXPECT_EQ(player->channel(), nullptr);
}

TEST_F(AudioFileAuditionTest, TheCompressedPreviewPlaysItsOneSoundAndGoesWhenPlaybackStops)
{
    AudioFile* file = tone(QStringLiteral("music.wav"), 1.0);
    ASSERT_NO_FATAL_FAILURE(encode(file, EncodingSetting::Vorbis));
    player->setAudioFile(file);
    // Playback reads this setting when it starts, so it has to be on before startPlayback().
    editor->setPropertyValue("compressedAudioFilePlayback", true);
    player->startPlayback();
    ASSERT_NE(player->channel(), nullptr);
    // Copied while playing: the player forgets the path when it stops, and the test still needs it
    // to see that the file is gone.
    const QString preview = player->previewPath();
    ASSERT_FALSE(preview.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(preview));
    EXPECT_TRUE(QFileInfo(preview).fileName().startsWith(QStringLiteral("FileAudition-")));
    // The channel plays the container's sound (not the file itself), of the file's length.
    Zevo::Sound* playing = nullptr;
    ASSERT_EQ(player->channel()->getCurrentSound(&playing), ZEVO_OK);
    ASSERT_NE(playing, nullptr);
    int type = -1, format = -1, channels = 0, bits = 0;
    ASSERT_EQ(playing->getFormat(&type, &format, &channels, &bits), ZEVO_OK);
    // The source is a WAV file, so this type can only come from the encoded preview.
    EXPECT_EQ(type, ZEVO_SOUND_TYPE_VQZ);
    unsigned int length = 0;
    ASSERT_EQ(playing->getLength(&length, ZEVO_TIMEUNIT_MS), ZEVO_OK);
    // Encoding may change the length slightly, hence the margin of 2 ms around one second.
    EXPECT_NEAR(double(length), 1000.0, 2.0);

    // Turning the setting off stops playback and deletes the preview.
    editor->setPropertyValue("compressedAudioFilePlayback", false);
    EXPECT_EQ(player->channel(), nullptr);
    EXPECT_TRUE(player->previewPath().isNull());
    EXPECT_FALSE(QFileInfo::exists(preview));
}

TEST_F(AudioFileAuditionTest, FormatsTheToolCannotDecodeAndAMissingPlatformRefuseTheCompressedPreview)
{
    AudioFile* file = tone(QStringLiteral("voice.wav"), 0.5);
    // The setting itself is accepted; the format is refused only when the preview is about to be
    // played.
    ASSERT_NO_FATAL_FAILURE(encode(file, EncodingSetting::XMA));
    player->setAudioFile(file);
    editor->setPropertyValue("compressedAudioFilePlayback", true);
    QStringList texts;
    ModalWatcher watcher([&texts](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        texts.append(modal->windowTitle() + QStringLiteral(": ") + (box ? box->text() : QString()));
        modal->close();
    });
    player->startPlayback();
    EXPECT_EQ(player->channel(), nullptr);

    auto* settings = qobject_cast<ProjectSettings*>(
        project->model()->entity(QStringLiteral("ProjectSettings"))->singletonInstance());
    ASSERT_NE(settings, nullptr);
    // The file keeps its XMA setting, yet the next attempt reports the platform: without an active
    // one there is no encoding to look up.
    settings->setActivePlatform(nullptr);
    player->startPlayback();
    EXPECT_EQ(player->channel(), nullptr);

    // Comparing the whole list proves one box for each attempt, in this order, with nothing
    // reported in between.
    EXPECT_EQ(texts,
        (QStringList { QStringLiteral("Failed to Audition: The XMA compression format cannot be auditioned within the tool."),
            QStringLiteral("Failed to Compress: The file cannot be played with compression as no platforms have been "
                           "configured. Please check the project build settings.") }));
    // Nothing was left in the temporary folder.
    EXPECT_TRUE(QDir(userDataPath(QStringLiteral("Temp")))
                    .entryList({ QStringLiteral("FileAudition-*") }, QDir::Files)
                    .isEmpty());
}

TEST_F(AudioFileAuditionTest, AClickPlaysFromTheClickedPlaceAndADragScrubsPaused)
{
    player->setAudioFile(tone(QStringLiteral("ten.wav"), 10.0));
    // The player is 200 pixels wide, so x = 100 is the middle of the ten seconds, 5000 ms. The
    // click both starts playback and sets the place.
    QTest::mouseClick(player.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 20));
    Zevo::Channel* channel = player->channel();
    ASSERT_NE(channel, nullptr);
    unsigned int position = 0;
    ASSERT_EQ(channel->getPosition(&position, ZEVO_TIMEUNIT_MS), ZEVO_OK);
    EXPECT_EQ(position, 5000u);
    // Starts as the opposite of what is expected, so the check cannot pass on an untouched
    // variable.
    bool paused = true;
    ASSERT_EQ(channel->getPaused(&paused), ZEVO_OK);
    EXPECT_FALSE(paused);

    // Held and dragged: paused at the dragged place; released: playing from there.
    QTest::mousePress(player.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // A move has no button of its own, but the left one is given as held down. That is what makes
    // this event a drag and not a hover.
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 20), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(player.get(), &move);
    ASSERT_EQ(channel->getPaused(&paused), ZEVO_OK);
    EXPECT_TRUE(paused);
    // 150 of 200 pixels is three quarters, or 7500 ms.
    EXPECT_EQ(player->position(), 7500u);
    QTest::mouseRelease(player.get(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 20));
    // The drag pauses and resumes the same channel instead of starting the sound again, so the
    // pointer taken after the first click is still the right one.
    ASSERT_EQ(player->channel(), channel);
    ASSERT_EQ(channel->getPaused(&paused), ZEVO_OK);
    EXPECT_FALSE(paused);
    ASSERT_EQ(channel->getPosition(&position, ZEVO_TIMEUNIT_MS), ZEVO_OK);
    EXPECT_EQ(position, 7500u);
}

namespace {

// The strip under a selection model whose flags admit unimported files, as the assets window's.
class AuditionStripTest : public AudioFileAuditionTest
{
protected:
    void SetUp() override
    {
        AudioFileAuditionTest::SetUp();
        if (HasFatalFailure())
            return;
        // Clears all flags, before the strip is made and before any test selects a file.
        selection.setFlags(0);
        strip = std::make_unique<AudioFileAuditionWidget>(&selection);
        strip->resize(300, 90);
    }

    void TearDown() override
    {
        // The strip was given a pointer to the selection, so it goes before the selection is
        // cleared and hears nothing of the change.
        strip.reset();
        // The selection holds its objects; they go with the project.
        selection.clearCurrentAndSelection();
        // Comes last, because it takes down the project whose objects the selection has just let
        // go.
        AudioFileAuditionTest::TearDown();
    }

    bool controlsShown() const
    {
        // The strip is never shown, so isVisible() would be false for every control. isHidden()
        // reports only whether a control was hidden explicitly. One hidden control is enough for
        // false.
        return !strip->pathLabel()->isHidden() && !strip->formatLabel()->isHidden()
            && !strip->playButton()->isHidden() && !strip->loopButton()->isHidden();
    }

    // Declared before the strip, so it is destroyed after the widget that points to it.
    ManagedObjectSelectionModel selection;
    std::unique_ptr<AudioFileAuditionWidget> strip;
};

} // namespace

TEST_F(AuditionStripTest, OnlyAnAudioFileOnDiskFillsTheStrip)
{
    // Written by hand because tone() makes files at 8 kHz only, and the format label should show a
    // rate with a fraction.
    WavFixture wav;
    wav.rate = 44100;
    wav.channels = 2;
    ASSERT_TRUE(QDir().mkpath(onDisk(QStringLiteral("Music"))));
    // 22050 samples at 44100 per second last half a second, which the length label shows as
    // 00:00.500.
    ASSERT_TRUE(wav.writeSine(onDisk(QStringLiteral("Music/theme.wav")), 44100 / 2, 220.0));
    AudioFile* file = audioFile(QStringLiteral("Music/theme.wav"));

    selection.setCurrent(file);
    EXPECT_EQ(strip->audioFile(), file);
    EXPECT_TRUE(strip->isEnabled());
    EXPECT_TRUE(controlsShown());
    EXPECT_EQ(strip->formatLabel()->text(), QStringLiteral("44.1 kHz, 2 Ch"));
    EXPECT_EQ(strip->pathLabel()->text(), QStringLiteral("Music/theme.wav"));
    EXPECT_EQ(strip->lengthLabel()->text(), QStringLiteral(" / 00:00.500"));
    EXPECT_EQ(strip->positionLabel()->text(), QStringLiteral("00:00.000"));
    EXPECT_EQ(strip->player()->audioFile(), file);

    // Not an audio file: empty and disabled.
    selection.setCurrent(folder(QStringLiteral("Music")));
    EXPECT_EQ(strip->audioFile(), nullptr);
    EXPECT_FALSE(strip->isEnabled());
    EXPECT_FALSE(controlsShown());
    EXPECT_EQ(strip->placeholderText(), QStringLiteral("Select an audio file to view its properties"));

    // A file missing on disk: enabled, but nothing to show or play.
    selection.setCurrent(audioFile(QStringLiteral("gone.wav")));
    // Differs from the folder above: the selected object is an audio file, so the strip stays
    // enabled although its controls are hidden.
    EXPECT_TRUE(strip->isEnabled());
    EXPECT_FALSE(controlsShown());
}

TEST_F(AuditionStripTest, TheButtonsDriveThePlayerAndTheEditorSettings)
{
    selection.setCurrent(tone(QStringLiteral("tone.wav"), 2.0));
    QTest::mouseClick(strip->playButton(), Qt::LeftButton);
    ASSERT_NE(strip->player()->channel(), nullptr);
    // The button shows the player's state, so it is checked because playback really started.
    EXPECT_TRUE(strip->playButton()->isChecked());

    // The loop button only asks: the setting answers and checks it, and the channel loops.
    QTest::mouseClick(strip->loopButton(), Qt::LeftButton);
    EXPECT_TRUE(editor->boolPropertyValue("loopAudioFilePlayback"));
    EXPECT_TRUE(strip->loopButton()->isChecked());
    unsigned int mode = 0;
    ASSERT_EQ(strip->player()->channel()->getMode(&mode), ZEVO_OK);
    EXPECT_TRUE(mode & ZEVO_LOOP_FORWARD);
    // Changed without touching the button, which still has to follow: the setting holds the state,
    // and the button only displays it.
    editor->setPropertyValue("loopAudioFilePlayback", false);
    EXPECT_FALSE(strip->loopButton()->isChecked());

    // A click of compress turns the setting on, which stops the running playback.
    QTest::mouseClick(strip->compressButton(), Qt::LeftButton);
    EXPECT_TRUE(editor->boolPropertyValue("compressedAudioFilePlayback"));
    EXPECT_TRUE(strip->compressButton()->isChecked());
    EXPECT_EQ(strip->player()->channel(), nullptr);
    // The play button was not clicked again. It is released because the player reported the stop.
    EXPECT_FALSE(strip->playButton()->isChecked());
}

TEST_F(AuditionStripTest, AFileStillDownloadingShowsItsProgressUntilItHasFinished)
{
    AudioFile* file = tone(QStringLiteral("web.wav"), 0.5);
    TallixDownloader downloader;
    // Attached before the strip gets the file, so the strip finds a download already running.
    downloader.attachTo(file);
    strip->setAudioFile(file);
    // The file is already complete on disk, so it is the download alone that disables the strip.
    EXPECT_FALSE(strip->isEnabled());
    EXPECT_EQ(strip->placeholderText(), QStringLiteral("Downloading..."));
    emit downloader.progressChanged(1536, 2048);
    // 1536 of 2048 bytes is 0.75, shown with one decimal.
    EXPECT_EQ(strip->placeholderText(), QStringLiteral("Downloading... 75.0%"));
    emit downloader.finished();
    EXPECT_TRUE(strip->isEnabled());

    // Another file: the old download no longer reaches the strip.
    strip->setAudioFile(tone(QStringLiteral("local.wav"), 0.5));
    // Half of the old download would read "Downloading... 50.0%" if the strip were still connected
    // to it.
    emit downloader.progressChanged(1, 2);
    EXPECT_EQ(strip->placeholderText(), QStringLiteral("Select an audio file to view its properties"));
}

TEST(AuditionBadgeTest, TheBadgeIsOutlinedWhileOffAndFilledWithTheAccentWhileOn)
{
    const QColor accent(55, 150, 244);
    const QIcon icon = coloredIcon(QStringLiteral("Loop"), accent);
    const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
    // The full badge first, then the abbreviated one ("L.") for small sizes.
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_EQ(sizes.first().height(), 14);
    EXPECT_LT(sizes.at(1).width(), sizes.first().width());
    const QImage off = icon.pixmap(sizes.first(), QIcon::Normal, QIcon::Off).toImage();
    const QImage on = icon.pixmap(sizes.first(), QIcon::Normal, QIcon::On).toImage();
    // Inside the box, away from the text: empty while off, the accent while on.
    const QPoint inside(3, 7);
    // Fully transparent, so the background of the button shows through while the badge is off.
    EXPECT_EQ(qAlpha(off.pixel(inside)), 0);
    EXPECT_EQ(QColor(on.pixel(inside)).rgb(), accent.rgb());
    // The same description is drawn once.
    EXPECT_EQ(coloredIcon(QStringLiteral("Loop"), accent).cacheKey(), icon.cacheKey());
}

TEST(AuditionPathLabelTest, ALongPathIsShortenedInItsFolderPartAndKeepsTheFileName)
{
    ElidedPathLabel label;
    const QString path = QStringLiteral("Sound Effects/Footsteps/Gravel/Running/step_01.wav");
    label.setText(path);
    const QFontMetrics metrics(label.font());
    // With more room than the path needs, the text comes back unchanged.
    EXPECT_EQ(label.elidedText(10000), path);
    // The width is measured in the label's own font, so the test does not depend on which font is
    // installed. It has room for the start of the first folder, the ellipsis, the last folder and
    // the file name, plus two pixels.
    const int narrow = metrics.horizontalAdvance(QStringLiteral("Sound\u2026Running/step_01.wav")) + 2;
    const QString shortened = label.elidedText(narrow);
    EXPECT_TRUE(shortened.startsWith(QStringLiteral("Sound"))) << shortened.toStdString();
    EXPECT_TRUE(shortened.endsWith(QStringLiteral("/step_01.wav"))) << shortened.toStdString();
    // The ellipsis is the single character U+2026, not three periods.
    EXPECT_TRUE(shortened.contains(QChar(0x2026))) << shortened.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(shortened), narrow);
    // The full path stays within reach however short the painted text gets.
    EXPECT_EQ(label.toolTip(), path);

    // What is painted is the shortened text, in the label's own frame.
    label.setFrameShape(QFrame::Box);
    // The frame takes its width from both sides, so adding it twice leaves exactly the narrow
    // width for the text.
    label.resize(narrow + 2 * label.frameWidth(), 30);
    const QImage painted = label.grab().toImage();
    QImage expected(painted.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        // A reference label that gets the shortened text directly. If it paints the same picture,
        // the first label painted that text too.
        ElidedPathLabel same;
        same.setFrameShape(QFrame::Box);
        same.resize(label.size());
        same.setText(shortened);
        // The reference has to show its text in full; if it were shortened once more, the two
        // pictures would no longer compare the same thing.
        ASSERT_EQ(same.elidedText(same.contentsRect().width()), shortened);
        expected = same.grab().toImage();
        same.setText(QString());
        // Rules out that the pictures match only because both show an empty frame.
        EXPECT_NE(same.grab().toImage(), painted) << "no text painted";
    }
    EXPECT_EQ(painted, expected);
}

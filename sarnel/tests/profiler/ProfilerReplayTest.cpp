// A profiler session's replay twin: with API playback on, the audition replays the command files
// the capture wrote in a second runtime system, the file that covers the playhead; the recorded
// audio is muted meanwhile and while the session records; stopping releases everything. The
// recorded audio itself is heard on the non-real-time WAV writer at the capture's place.
#include "ProfilerViewTestSupport.h"

#include "ExampleRender.h"

#include "AudioSettings.h"
#include "Editor/EditorContext.h"
#include "Framework/SimpleButton.h"
#include "Model/MixerEffect.h"
#include "Model/Runtime/RuntimeAutomationScale.h"
#include "Model/Runtime/RuntimeEventMasterBus.h"
#include "Model/Runtime/RuntimeProfilerSession.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "Model/Runtime/RuntimeTimeline.h"
#include "Profiler/ProfilerSessionFile.h"
#include "Transport/TimeCodeLabel.h"
#include "Transport/TransportBar.h"

#include "zevo_playback_event.h"
#include "zevo_runtime_manager.h"
#include "zevo_sarnel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <cmath>
#include <vector>

namespace {

// A replayable command capture of `frames` frames of 0.1 s each.
QByteArray replayText(int frames)
{
    QByteArray text("Playback::frame, 0\nPlayback::version, 2, 67846\n");
    for (int frame = 0; frame < frames; ++frame)
        text += "Playback::frame, 4800\n";
    return text;
}

bool replayPlaying(Zevo::Sarnel::CommandReplay* replay)
{
    bool playing = false;
    return replay && replay->isPlaying(&playing) == ZEVO_OK && playing;
}

float replayTime(Zevo::Sarnel::CommandReplay* replay)
{
    float seconds = -1.0f;
    if (replay)
        replay->getCurrentTime(&seconds);
    return seconds;
}

class ProfilerReplayTest : public ProfilerViewTest
{
protected:
    void SetUp() override
    {
        ProfilerViewTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(settings->apiPlaybackEnabled());
        twin = session->runtimeProfilerSession();
        ASSERT_NE(twin, nullptr);
    }

    void TearDown() override
    {
        if (twin && twin->eventInstance()) {
            twin->stopImmediate();
            twin->releaseEventInstance();
        }
        settings->setApiPlaybackEnabled(false);
        ProfilerViewTest::TearDown();
    }

    // Two recordings, each with a command file of 2 s: the first file starts at 1 s, the second
    // one second into the second recording, which begins after the first ends at 3 s and lasts
    // as long as its file (the playback ends with the recorded data, at 6 s).
    void recordTwoCommandFiles()
    {
        saveProject();
        record();
        frame(0, 1.0f, 1.0f);
        commands(kRate, replayText(20));
        frame(3 * kRate, 1.0f, 1.0f);
        stop();
        record();
        frame(0, 1.0f, 1.0f);
        commands(kRate, replayText(20));
        frame(3 * kRate, 1.0f, 1.0f);
        stop();
        ASSERT_EQ(data()->commandFiles().size(), 2);
        ASSERT_NEAR(data()->commandFiles()[0]->startTime(), 1.0, 1e-6);
        ASSERT_NEAR(data()->commandFiles()[1]->startTime(), 4.0, 1e-4);
    }

    void startAudition()
    {
        if (!twin->eventInstance())
            twin->acquireEventInstance();
        ASSERT_NE(twin->eventInstance(), nullptr);
        twin->play();
        ASSERT_TRUE(twin->isPlaying());
    }

    // The replays the twin holds, in file order.
    Zevo::Sarnel::CommandReplay* replay(int index) const { return twin->commandReplays().value(index); }

    // Waits (the replay timer and the sound system run) until only the replay of the index plays.
    bool waitUntilOnlyPlaying(int index)
    {
        return QTest::qWaitFor(
            [&] {
                for (int i = 0; i < twin->commandReplays().size(); ++i) {
                    if (replayPlaying(replay(i)) != (i == index))
                        return false;
                }
                return true;
            },
            10000);
    }

    RuntimeProfilerSession* twin = nullptr;
};

} // namespace

// Which file replays for a position: the last that starts at or before it, from the matching local
// time; none before the first. The table goes forwards and backwards while the audition plays.
TEST_F(ProfilerReplayTest, ThePositionStartsTheLastFileThatStartsAtOrBeforeIt)
{
    recordTwoCommandFiles();
    settings->setApiPlaybackEnabled(true);
    EXPECT_TRUE(twin->isApiPlaybackEnabled()) << "the twin follows the setting";
    startAudition();
    ASSERT_NE(twin->replaySystem(), nullptr);
    ASSERT_EQ(twin->commandReplays().size(), 2);
    ASSERT_NE(replay(0), nullptr);
    ASSERT_NE(replay(1), nullptr);
    struct Case
    {
        double position;
        int active;
        double localTime;
    };
    const Case cases[] = {
        { 4.5, 1, 0.5 },
        { 2.5, 0, 1.5 },
        { 1.0, 0, 0.0 },
        { 5.2, 1, 1.2 },
        { 0.5, -1, 0.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const int before = twin->activeReplay();
        twin->setTimelinePosition(c.position);
        if (c.active == -1) {
            // Before every file nothing new starts; what played goes on.
            EXPECT_EQ(twin->activeReplay(), before);
            continue;
        }
        EXPECT_EQ(twin->activeReplay(), c.active);
        ASSERT_TRUE(waitUntilOnlyPlaying(c.active));
        // Seeked to the first frame at or after the local time, then played on from there: the
        // first time the replay reports is there, not at its start.
        ASSERT_TRUE(QTest::qWaitFor([&] { return replayTime(replay(c.active)) > 0.0f; }, 10000));
        const float reached = replayTime(replay(c.active));
        EXPECT_GE(reached, c.localTime - 0.11);
        EXPECT_LT(reached, c.localTime + 1.0);
    }
}

// Played from before the first file, nothing replays; the playhead reaching the next file hands
// over to it from its beginning.
TEST_F(ProfilerReplayTest, BeforeTheFirstFileNothingReplaysUntilThePlayheadReachesIt)
{
    recordTwoCommandFiles();
    settings->setApiPlaybackEnabled(true);
    startAudition();
    twin->setTimelinePosition(0.7);
    ASSERT_NE(twin->replaySystem(), nullptr);
    EXPECT_EQ(twin->activeReplay(), -1);
    EXPECT_FALSE(replayPlaying(replay(0)));
    EXPECT_FALSE(replayPlaying(replay(1)));
    // Passing 1 s starts the first file from its start (the backward seek rule does not apply).
    twin->setTimelinePosition(3.85);
    ASSERT_EQ(twin->activeReplay(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return twin->activeReplay() == 1; }, 10000))
        << "the playhead passed the second file's start";
    EXPECT_GE(twin->timeline()->instanceValue(), 4.0);
    ASSERT_TRUE(waitUntilOnlyPlaying(1));
    EXPECT_LT(replayTime(replay(1)), 1.0) << "the next file starts at its beginning";
}

// Switching API playback while the session plays starts and releases the replay and mutes and
// unmutes the recorded audio; while stopped it only mutes. Pause follows the audition.
TEST_F(ProfilerReplayTest, ApiPlaybackToggledWhilePlayingStartsAndReleasesTheReplay)
{
    recordTwoCommandFiles();
    twin->acquireEventInstance();
    settings->setApiPlaybackEnabled(true);
    EXPECT_TRUE(twin->isMasterTrackMuted()) << "switched on while stopped: muted";
    EXPECT_EQ(twin->replaySystem(), nullptr) << "and nothing made";
    settings->setApiPlaybackEnabled(false);
    EXPECT_FALSE(twin->isMasterTrackMuted());

    startAudition();
    twin->setTimelinePosition(1.5);
    EXPECT_EQ(twin->replaySystem(), nullptr) << "API playback off: the recorded audio plays";
    EXPECT_FALSE(twin->isMasterTrackMuted());
    settings->setApiPlaybackEnabled(true);
    ASSERT_NE(twin->replaySystem(), nullptr);
    EXPECT_TRUE(twin->isMasterTrackMuted());
    EXPECT_EQ(twin->activeReplay(), 0) << "the file that covers the playhead";
    ASSERT_TRUE(waitUntilOnlyPlaying(0));

    twin->beginPauseAction();
    bool paused = false;
    ASSERT_EQ(replay(0)->getPaused(&paused), ZEVO_OK);
    EXPECT_TRUE(paused) << "paused with the audition";
    twin->endPauseAction();
    ASSERT_EQ(replay(0)->getPaused(&paused), ZEVO_OK);
    EXPECT_FALSE(paused);

    Zevo::Sarnel::System* system = twin->replaySystem();
    const QVector<Zevo::Sarnel::CommandReplay*> replays = twin->commandReplays();
    settings->setApiPlaybackEnabled(false);
    EXPECT_EQ(twin->replaySystem(), nullptr);
    EXPECT_TRUE(twin->commandReplays().isEmpty());
    EXPECT_EQ(twin->activeReplay(), -1);
    EXPECT_FALSE(twin->isMasterTrackMuted()) << "the recorded audio is heard again";
    for (Zevo::Sarnel::CommandReplay* released : replays)
        EXPECT_FALSE(Zevo::Sarnel::isValidHandle(released));
    EXPECT_FALSE(Zevo::Sarnel::isValidHandle(system));
    EXPECT_TRUE(twin->isPlaying()) << "the audition plays on";
}

// Stopping the audition releases the replays and the second system; playing again loads them anew.
// A file that cannot be loaded keeps its place as a null replay; a session without files gets a
// system and no replays.
TEST_F(ProfilerReplayTest, StoppingReleasesTheSecondSystemAndAFailedLoadKeepsItsPlace)
{
    recordTwoCommandFiles();
    settings->setApiPlaybackEnabled(true);
    startAudition();
    Zevo::Sarnel::System* first = twin->replaySystem();
    ASSERT_NE(first, nullptr);
    twin->stopImmediate();
    EXPECT_EQ(twin->replaySystem(), nullptr);
    EXPECT_TRUE(twin->commandReplays().isEmpty());
    EXPECT_FALSE(Zevo::Sarnel::isValidHandle(first));
    EXPECT_TRUE(twin->isMasterTrackMuted()) << "API playback is still on";

    ASSERT_TRUE(QFile::remove(data()->commandFiles()[0]->path()));
    startAudition();
    ASSERT_NE(twin->replaySystem(), nullptr);
    ASSERT_EQ(twin->commandReplays().size(), 2);
    EXPECT_EQ(replay(0), nullptr);
    ASSERT_NE(replay(1), nullptr);
    twin->setTimelinePosition(2.0);
    EXPECT_EQ(twin->activeReplay(), 0) << "the index follows the files";
    twin->setTimelinePosition(4.5);
    EXPECT_EQ(twin->activeReplay(), 1);
    EXPECT_TRUE(waitUntilOnlyPlaying(1));
    twin->stopImmediate();
    EXPECT_EQ(twin->replaySystem(), nullptr);

    ProfilerSession* empty = newSession();
    RuntimeProfilerSession* other = empty->runtimeProfilerSession();
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->isApiPlaybackEnabled()) << "a new twin starts from the setting";
    other->acquireEventInstance();
    other->play();
    EXPECT_NE(other->replaySystem(), nullptr);
    EXPECT_TRUE(other->commandReplays().isEmpty());
    EXPECT_EQ(other->activeReplay(), -1);
    other->stopImmediate();
    EXPECT_EQ(other->replaySystem(), nullptr);
    other->releaseEventInstance();
}

// In a profiler window: the transport's API playback button and Play start the replay, Record
// records instead (muted, no replay) and stopping the recording lets the replay begin; Stop
// pauses, then stops and releases.
TEST_F(ProfilerReplayTest, TheTransportsButtonsDriveReplayAndRecordingBlocksIt)
{
    recordTwoCommandFiles();
    SoundSystem* projectSound = soundSystemForObject(session);
    ASSERT_NE(projectSound, nullptr);
    EditorContext context(mixer(), nullptr);
    TransportBar bar;
    bar.resize(900, 57);
    bar.setEditorContext(&context);
    context.setProfilerSession(session);
    context.setEvent(session);
    bar.recordButton()->show();
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    ASSERT_NE(twin->eventInstance(), nullptr) << "the editor holds the audition";

    SimpleButton* api = bar.timeCodeWidget()->apiPlaybackButton();
    QTest::mousePress(api, Qt::LeftButton);
    QTest::mouseRelease(api, Qt::LeftButton);
    ASSERT_TRUE(settings->apiPlaybackEnabled());
    EXPECT_TRUE(twin->isMasterTrackMuted());

    // Record while API playback is on: the session records, the recorded audio stays muted and no
    // replay runs.
    QTest::mouseClick(bar.recordButton(), Qt::LeftButton);
    ASSERT_TRUE(session->isRecording());
    EXPECT_TRUE(twin->isRecording());
    EXPECT_TRUE(projectSound->profiler()->isRecording());
    EXPECT_TRUE(bar.recordButton()->isChecked());
    EXPECT_TRUE(twin->isPlaying()) << "Record plays the session";
    EXPECT_TRUE(twin->isMasterTrackMuted());
    EXPECT_EQ(twin->replaySystem(), nullptr);
    QTest::mouseClick(bar.recordButton(), Qt::LeftButton);
    EXPECT_FALSE(session->isRecording());
    EXPECT_FALSE(projectSound->profiler()->isRecording());
    EXPECT_FALSE(bar.recordButton()->isChecked());
    EXPECT_NE(twin->replaySystem(), nullptr) << "playing on, no longer recording: the replay starts";

    // Stop pressed and released at once pauses; pressed again it stops and releases.
    QTest::mouseClick(bar.stopButton(), Qt::LeftButton);
    ASSERT_TRUE(twin->eventInstance()->isPaused());
    ASSERT_NE(twin->replaySystem(), nullptr);
    QTest::mouseClick(bar.stopButton(), Qt::LeftButton);
    EXPECT_FALSE(twin->isPlaying());
    EXPECT_EQ(twin->replaySystem(), nullptr);

    // Play, then a seek to 4.5 s replays the second file.
    QTest::mouseClick(bar.playButton(), Qt::LeftButton);
    ASSERT_TRUE(twin->isPlaying());
    ASSERT_NE(twin->replaySystem(), nullptr);
    twin->setTimelinePosition(4.5);
    EXPECT_EQ(twin->activeReplay(), 1);
    EXPECT_TRUE(waitUntilOnlyPlaying(1));

    // Switched off in the bar: released, the recorded audio heard again.
    QTest::mousePress(api, Qt::LeftButton);
    QTest::mouseRelease(api, Qt::LeftButton);
    EXPECT_FALSE(settings->apiPlaybackEnabled());
    EXPECT_EQ(twin->replaySystem(), nullptr);
    EXPECT_FALSE(twin->isMasterTrackMuted());
    context.setEvent(nullptr);
}

// The captured output audio is heard: the session played on the non-real-time WAV writer sounds
// where its two captures lie on the timeline and is silent before, between and after them.
TEST_F(ProfilerReplayTest, TheCapturesAreHeardAtTheirPlaceOnTheTimeline)
{
    AudioSettings* audio = AudioSettings::instance();
    ASSERT_NE(audio, nullptr);
    QTemporaryDir heardFolder;
    ASSERT_TRUE(heardFolder.isValid());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(heardFolder.path()));
    struct Restore
    {
        AudioSettings* audio;
        QString folder;
        ~Restore()
        {
            audio->setDriverName(QString());
            QDir::setCurrent(folder);
        }
    } restore { audio, previous };
    SoundSystem* projectSound = soundSystemForObject(session);
    ASSERT_NE(projectSound, nullptr);
    audio->setDriverName(QStringLiteral("Zevo WavWriter Output - Non real-time"));
    ASSERT_EQ(projectSound->outputPlugins().value(projectSound->currentOutputPlugin()),
        QStringLiteral("Zevo WavWriter Output - Non real-time"));

    // A tone of 480 Hz: 0.25 s from 0.5 s in the first recording, and 0.25 s at the start of the
    // second, which begins when the first ends at 1 s.
    const int quarter = int(kRate) / 4;
    QVector<qint16> tone(quarter);
    for (int i = 0; i < quarter; ++i)
        tone[i] = qint16(8000.0 * std::sin(2.0 * M_PI * 480.0 * i / double(kRate)));
    saveProject();
    record();
    frame(0, 1.0f, 1.0f);
    sound16(kRate / 2, quarter, tone);
    frame(kRate, 1.0f, 1.0f);
    stop();
    record();
    frame(0, 1.0f, 1.0f);
    sound16(0, quarter, tone);
    frame(kRate / 2, 1.0f, 1.0f);
    stop();
    ASSERT_EQ(data()->audioCaptures().size(), 2);
    session->rebuildCapturePlayback();
    ASSERT_NE(session->capturePlayback(1), nullptr);
    const double firstStart = session->capturePlayback(0)->start();
    const double secondStart = session->capturePlayback(1)->start();
    ASSERT_NEAR(firstStart, 0.5, 1e-3);
    ASSERT_NEAR(secondStart, 1.0, 1e-3);
    EXPECT_TRUE(twin->isValid());
    EXPECT_EQ(twin->findLink("input")->target(), twin->inputBus());

    twin->acquireEventInstance();
    ASSERT_NE(twin->eventInstance(), nullptr);
    twin->play();
    RuntimeTimeline* line = twin->timeline();
    ASSERT_NE(line, nullptr);
    // Stepped by hand, each update mixing the next block into the file, at the pace of the clock:
    // the captures stream, and a stream opens in wall-clock time.
    QElapsedTimer clock;
    clock.start();
    while (line->instanceValue() < 1.8 && clock.elapsed() < 60000) {
        projectSound->runtime()->update();
        while (clock.elapsed() < qint64(line->instanceValue() * 1000.0))
            QThread::msleep(1);
    }
    ASSERT_GE(line->instanceValue(), 1.8);
    twin->stopImmediate();
    twin->releaseEventInstance();
    for (int i = 0; i < 8; ++i)
        projectSound->runtime()->update();
    projectSound->uninitialize();

    // Every channel summed: where anything was heard.
    int channels = 0;
    const std::vector<float> heard = example_render::readWav(
        QDir(heardFolder.path()).filePath(QStringLiteral("zevooutput.wav")), &channels);
    ASSERT_GT(channels, 0);
    std::vector<float> level(heard.size() / size_t(channels), 0.0f);
    for (size_t i = 0; i < level.size() * size_t(channels); ++i)
        level[i / size_t(channels)] += std::fabs(heard[i]);
    // The stretches above the threshold, each ended by 10 ms of silence.
    QVector<QPair<long, long>> stretches;
    const long gap = long(kRate) / 100;
    for (long i = 0; i < long(level.size()); ++i) {
        if (level[size_t(i)] <= 1e-3f)
            continue;
        if (!stretches.isEmpty() && i - stretches.last().second <= gap)
            stretches.last().second = i;
        else
            stretches.append({ i, i });
    }
    ASSERT_EQ(stretches.size(), 2) << "one sound per capture";
    const double toSeconds = 1.0 / double(kRate);
    EXPECT_NEAR((stretches[0].second - stretches[0].first) * toSeconds, 0.25, 0.01);
    EXPECT_NEAR((stretches[1].second - stretches[1].first) * toSeconds, 0.25, 0.01);
    EXPECT_NEAR((stretches[1].first - stretches[0].first) * toSeconds, secondStart - firstStart, 0.01)
        << "the captures sound at their distance on the timeline";
    // Silence from the audition's start to the first capture: at least the half second before it
    // (the output ran a little before the audition started).
    EXPECT_GE(stretches[0].first * toSeconds, firstStart - 0.01);
    // And after the second capture until the audition stopped at 1.8 s or later.
    EXPECT_GE((long(level.size()) - stretches[1].second) * toSeconds, 0.5);
}

// The session plays through the speaker format of its widest capture: its private input bus (its
// id derived from the session's) and its master bus take that format in and out; mono without
// captures. It never loops.
TEST_F(ProfilerReplayTest, TheSessionsBusesTakeTheFormatOfItsWidestCapture)
{
    EXPECT_EQ(twin->inputBus()->id(),
        QUuid_munge(session->id(), QUuid(QStringLiteral("{b855cf6e-b302-483b-a8fe-d6771f92fffe}"))));
    ASSERT_TRUE(twin->isValid());
    ASSERT_NE(twin->eventMasterBus(), nullptr);
    EXPECT_EQ(twin->channelCount(), 1);
    const auto formats = [&](int format) {
        for (RuntimeBus* bus : { static_cast<RuntimeBus*>(twin->inputBus()),
                 static_cast<RuntimeBus*>(twin->eventMasterBus()) }) {
            EXPECT_EQ(bus->inputChannelFormat(), format) << bus->metaObject()->className();
            EXPECT_EQ(bus->outputChannelFormat(), format) << bus->metaObject()->className();
        }
    };
    formats(MixerEffect::Mono);

    // A mono capture, then a stereo one (the channel change starts the next).
    saveProject();
    record();
    frame(0, 1.0f, 1.0f);
    sound16(0, 4800, QVector<qint16>(4800, 1000));
    const QByteArray stereo
        = ProfilerRecords::soundPacket(2, 4800, 4800, 2, 1.0f, 48000, QVector<qint16>(9600, 1000));
    ASSERT_EQ(profiler->processPacket(Zevo::Monitoring::OutputCapture, stereo.constData(), true), ZEVO_OK);
    stop();
    ASSERT_EQ(data()->audioCaptures().size(), 2);
    session->rebuildCapturePlayback();
    EXPECT_EQ(twin->channelCount(), 2);
    formats(MixerEffect::Stereo);

    // Loop playback never applies to a session, though its timeline has content.
    twin->acquireEventInstance();
    ASSERT_NE(twin->eventInstance(), nullptr);
    ASSERT_NE(twin->timeline()->timelineHandle().calculateLength(), 0u);
    twin->setLooping(true);
    EXPECT_EQ(twin->eventInstance()->timeline().loopCount(), -1);
}

// A lost or new game link ends the recording as the stop control does (the audition pauses); while
// the profiler records another session, Record is refused and the audition plays on unrecorded.
TEST_F(ProfilerReplayTest, AGameLinkChangeEndsTheRecordingAndABusyProfilerRefusesIt)
{
    SoundSystem* projectSound = soundSystemForObject(session);
    ASSERT_NE(projectSound, nullptr);
    twin->acquireEventInstance();
    session->setRecording(true);
    ASSERT_TRUE(session->isRecording());
    EXPECT_TRUE(twin->isPlaying());
    EXPECT_TRUE(twin->isMasterTrackMuted()) << "not heard while recorded";
    QSignalSpy segments(session, &ProfilerSession::segmentRecorded);
    emit projectSound->connectionStateChanged(true);
    EXPECT_FALSE(session->isRecording());
    EXPECT_FALSE(twin->isRecording());
    EXPECT_FALSE(projectSound->profiler()->isRecording());
    EXPECT_EQ(segments.count(), 1);
    ASSERT_NE(twin->eventInstance(), nullptr);
    EXPECT_TRUE(twin->eventInstance()->isPaused());
    EXPECT_FALSE(twin->isMasterTrackMuted()) << "the recording's mute is released";

    twin->play();
    ASSERT_TRUE(twin->isPlaying()) << "resumed";
    ProfilerSessionData other;
    projectSound->profiler()->startRecording(&other);
    twin->toggleRecording();
    EXPECT_FALSE(twin->isRecording());
    EXPECT_FALSE(session->isRecording());
    EXPECT_TRUE(twin->isPlaying());
    projectSound->profiler()->stopRecording();
}

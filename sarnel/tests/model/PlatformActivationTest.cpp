// The active platform: the project follows it once it becomes active and again whenever its
// speaker format changes, always on the main thread; and each platform's bank cache folder.
#include "ProjectModelTestSupport.h"

#include "Model/Runtime/RuntimeAudioFile.h"
#include "AudioFile.h"
#include "Model/EncodingSetting.h"
#include "Model/Platform.h"
#include "Model/ProjectSettings.h"
#include "SoundSystem.h"
#include "Workspace.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QThread>

namespace {

// A snapshot taken inside the handler: the speaker format is stored as a number at the time of the
// call, so later changes to the platform leave earlier entries as they were.
struct Activation
{
    Platform* platform;
    QThread* thread;
    int speakerFormat;
};

// The handler is a plain function without access to the fixture, so its records go into one list
// that all tests of the process share. The list has no lock; the one test that reads it on a
// second thread does so only after applyAsActivePlatform() has returned there.
QList<Activation>& activations()
{
    static QList<Activation> list;
    return list;
}

// Runs on whichever thread the platform calls the handler from, and notes that thread so that a
// test can compare it with its own.
void recordActivation(Platform* platform)
{
    activations().append({ platform, QThread::currentThread(), platform->speakerFormat() });
}

class PlatformActivationTest : public ProjectMixerTest
{
protected:
    void SetUp() override
    {
        ProjectMixerTest::SetUp();
        // Drops what an earlier test left in the shared list before the handler can add to it.
        activations().clear();
        Platform::setActivationHandler(&recordActivation);
        settings = qobject_cast<ProjectSettings*>(workspace->projectSettings());
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(workspace->projectSettings(), settings) << "one settings object per project";
    }

    void TearDown() override
    {
        // Removed before the base class tears the project down, so nothing that happens there is
        // recorded.
        Platform::setActivationHandler(nullptr);
        ProjectMixerTest::TearDown();
    }

    Platform* addPlatform(int hardwareType)
    {
        auto* platform = make<Platform>("Platform");
        if (platform)
            platform->initializeForHardwareType(hardwareType);
        return platform;
    }

    AudioFile* addFile()
    {
        ManagedObjectPtr made(project->entity(QStringLiteral("AudioFile"))->createInstance(QUuid::createUuid()));
        // The pointer in held keeps the file alive once made goes out of scope; the raw pointer
        // returned only borrows it.
        held.append(made);
        made->addRelationshipDestination("masterAssetFolder", workspace->masterAssetFolder());
        return qobject_cast<AudioFile*>(made.data());
    }

    // The file's own setting for the platform, loading as given.
    void addSetting(AudioFile* file, Platform* platform, int loadingMode)
    {
        auto* setting = make<EncodingSetting>("EncodingSetting");
        // A failed ASSERT leaves this helper only; the calling test would run on without the
        // setting.
        ASSERT_NE(setting, nullptr);
        setting->attach(file, platform);
        setting->setLoadingMode(loadingMode);
    }

    ProjectSettings* settings = nullptr;
};

} // namespace

TEST_F(PlatformActivationTest, TheActivePlatformIsAppliedWhenChosenAndWhenItsSpeakerFormatChanges)
{
    Platform* desktop = addPlatform(Platform::Desktop);
    Platform* mobile = addPlatform(Platform::Mobile);
    ASSERT_TRUE(desktop && mobile);
    // The counts below start from here: 1 after the choice, 2 after the format change, 3 after the
    // switch to the other platform.
    activations().clear();

    edit([&] { settings->setActivePlatform(desktop); });
    // Fatal, because last() must not be called on an empty list.
    ASSERT_EQ(activations().size(), 1);
    EXPECT_EQ(activations().last().platform, desktop);
    edit([&] { desktop->setPropertyValue("speakerFormat", int(SpeakerFormat::Surround7_1)); });
    ASSERT_EQ(activations().size(), 2);
    EXPECT_EQ(activations().last().speakerFormat, int(SpeakerFormat::Surround7_1));
    // A platform that is not active changes the project's output in no way.
    edit([&] { mobile->setPropertyValue("speakerFormat", int(SpeakerFormat::Mono)); });
    EXPECT_EQ(activations().size(), 2);

    edit([&] { settings->setActivePlatform(mobile); });
    ASSERT_EQ(activations().size(), 3);
    EXPECT_EQ(activations().last().platform, mobile);
    edit([&] { desktop->setPropertyValue("speakerFormat", int(SpeakerFormat::Stereo)); });
    EXPECT_EQ(activations().size(), 3) << "the former platform is no longer followed";
    for (const Activation& activation : activations())
        EXPECT_EQ(activation.thread, QThread::currentThread());
}

TEST_F(PlatformActivationTest, ApplyingFromAnotherThreadRunsOnTheMainThread)
{
    Platform* desktop = addPlatform(Platform::Desktop);
    ASSERT_NE(desktop, nullptr);
    activations().clear();
    // Written by the worker and read here only after wait(), so it needs no lock.
    bool returned = false;
    QThread* worker = QThread::create([&] {
        desktop->applyAsActivePlatform();
        // The caller waits until the platform was applied.
        returned = activations().size() == 1;
    });
    // The worker blocks until its call was carried out on this thread, so this thread has to
    // handle events meanwhile. Calling wait() straight away would leave the two waiting for each
    // other.
    QEventLoop loop;
    // The loop belongs to this thread, so the quit arrives as a queued event. A worker that ends
    // before exec() is reached therefore still ends the loop.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // The finished signal comes shortly before the thread has really ended, and a QThread must not
    // be deleted while it runs.
    worker->wait();
    delete worker;
    EXPECT_TRUE(returned);
    ASSERT_EQ(activations().size(), 1);
    EXPECT_EQ(activations().first().thread, QThread::currentThread());
}

TEST_F(PlatformActivationTest, EachPlatformHasItsBankCacheFolder)
{
    Platform* desktop = addPlatform(Platform::Desktop);
    ASSERT_NE(desktop, nullptr);
    const QDir cache = desktop->bankCacheDirectory();
    EXPECT_EQ(cache.absolutePath(),
        QDir(projectFolder()).absoluteFilePath(QStringLiteral(".cache/vqzcache/") + desktop->name()));
    // The folder is there as soon as the platform has named it; the test does not create it.
    EXPECT_TRUE(cache.exists());
}

TEST_F(PlatformActivationTest, AudioFilesAndTheSoundSystemFollowTheActivePlatform)
{
    auto* sound = new SoundSystem(project->dataSet);
    ASSERT_EQ(soundSystemForObject(workspace), sound);
    // In place before any platform is chosen, so the first activation counts as a start too.
    QSignalSpy starts(sound, &SoundSystem::initialized);
    Platform* desktop = addPlatform(Platform::Desktop);
    Platform* mobile = addPlatform(Platform::Mobile);
    ASSERT_TRUE(desktop && mobile);
    // The two formats differ, so each switch below is a change of speakers.
    edit([&] {
        desktop->setPropertyValue("speakerFormat", int(SpeakerFormat::Stereo));
        mobile->setPropertyValue("speakerFormat", int(SpeakerFormat::Surround5_1));
    });
    AudioFile* file = addFile();
    AudioFile* streamed = addFile();
    ASSERT_TRUE(file && streamed && file->runtimeAudioFile() && streamed->runtimeAudioFile());
    addSetting(file, desktop, EncodingSetting::DecompressInMemory);
    addSetting(file, mobile, EncodingSetting::StreamFromDisk);
    streamed->setPropertyValue("isStreaming", true);

    struct Case
    {
        Platform* platform;
        int fileMode;
        int speakerMode;
    };
    // The desktop platform comes twice, to see that going back to a platform restores its values:
    // Stereo, 5.1 and Stereo again make three starts.
    const Case cases[] = {
        { desktop, EncodingSetting::DecompressInMemory, int(SpeakerFormat::Stereo) },
        { mobile, EncodingSetting::StreamFromDisk, int(SpeakerFormat::Surround5_1) },
        { desktop, EncodingSetting::DecompressInMemory, int(SpeakerFormat::Stereo) },
    };
    for (const Case& c : cases) {
        edit([&] { settings->setActivePlatform(c.platform); });
        EXPECT_EQ(file->runtimeAudioFile()->loadingMode(), c.fileMode) << c.platform->name().toStdString();
        // Without a setting of its own a streaming file streams on every platform.
        EXPECT_EQ(streamed->runtimeAudioFile()->loadingMode(), int(EncodingSetting::StreamFromDisk));
        EXPECT_EQ(sound->speakerMode(), c.speakerMode);
    }
    EXPECT_EQ(starts.count(), 3) << "the sound system restarts once per change of speakers";

    // Applying the same speakers again restarts nothing.
    desktop->applyAsActivePlatform();
    EXPECT_EQ(starts.count(), 3);
    edit([&] { desktop->setPropertyValue("speakerFormat", int(SpeakerFormat::Quad)); });
    EXPECT_EQ(sound->speakerMode(), int(SpeakerFormat::Quad));
    // A format change of the active platform takes the same way as a switch: three starts before,
    // one more now.
    EXPECT_EQ(starts.count(), 4);
}

// Audio files: which files are taken, facts read through the engine, the streaming threshold,
// the loading mode in force, missing files, the peak file's place, and a saved project whose
// twins start from the stored facts.
#include "AssetTestSupport.h"

#include "Model/Runtime/RuntimeAudioFile.h"
#include "FileSystem.h"
#include "Model/BoolPropertyDescriptor.h"
#include "Model/EncodingSetting.h"
#include "Model/Platform.h"
#include "Model/ProjectSettings.h"
#include "PropertyAccessor.h"

namespace {

using AudioFileTest = AssetProjectTest;

// Gives null when the singleton is missing or of another type, because qobject_cast passes null
// on; callers have to check the result.
Platform* activePlatform(Model* model)
{
    auto* settings = qobject_cast<ProjectSettings*>(model->entity(QStringLiteral("ProjectSettings"))->singletonInstance());
    return settings ? settings->activePlatform() : nullptr;
}

} // namespace

TEST_F(AudioFileTest, OnlyFilesOfTheKindsTheToolTakesAreSupported)
{
    ASSERT_TRUE(writeFile(QStringLiteral("tone.wav")));
    QFile midi(onDisk(QStringLiteral("song.mid")));
    ASSERT_TRUE(midi.open(QIODevice::WriteOnly));
    midi.write(QByteArray::fromHex("4d546864000000060000000100604d54726b0000000400ff2f00"));
    // Closing flushes the buffered bytes to disk, so the check below finds the complete file.
    midi.close();
    QFile text(onDisk(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not audio");
    text.close();
    struct Case {
        QString path;
        // A relative path passes by its form alone, even with an unknown ending, but must not be
        // empty or end in a slash. An absolute path has to lead to an existing file with audio in
        // it, so text, MIDI, a missing file and a folder are refused.
        bool supported;
    } cases[] = {
        { QStringLiteral("Music/a.wav"), true }, // relative paths are not opened
        { QStringLiteral("b.xyz"), true },
        { QStringLiteral("Music/"), false },
        { QString(), false },
        { onDisk(QStringLiteral("tone.wav")), true },
        { onDisk(QStringLiteral("song.mid")), false },
        { onDisk(QStringLiteral("notes.txt")), false },
        { onDisk(QStringLiteral("none.wav")), false },
        { assets().absolutePath(), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AudioFile::isSupportedAudioFile(c.path), c.supported) << c.path.toStdString();
}

TEST_F(AudioFileTest, FactsAreReadThroughTheEngineAndAMissingFileKeepsThem)
{
    ASSERT_TRUE(writeFile(QStringLiteral("stereo.wav"), 12000, 2)); // 1.5 s at 8 kHz
    unsigned int samples = 0;
    int channels = 0;
    float frequency = 0.0f;
    EXPECT_EQ(AudioFile::audioFileInfo(onDisk(QStringLiteral("none.wav")), &samples, &channels, &frequency), 18);
    // A result other than 0 means failure, and the sample count is then still the 0 it started
    // with.
    EXPECT_EQ(samples, 0u);
    EXPECT_EQ(AudioFile::audioFileInfo(onDisk(QStringLiteral("stereo.wav")), &samples, &channels, &frequency), 0);
    EXPECT_EQ(samples, 12000u);
    EXPECT_EQ(channels, 2);
    EXPECT_FLOAT_EQ(frequency, 8000.0f);

    AudioFile* file = audioFile(QStringLiteral("stereo.wav"));
    EXPECT_DOUBLE_EQ(file->doublePropertyValue("length"), 1.5);
    EXPECT_EQ(file->intPropertyValue("channelCount"), 2);
    // The engine reports 8000 Hz while the property holds kilohertz, hence 8.0.
    EXPECT_FLOAT_EQ(file->floatPropertyValue("frequencyInKHz"), 8.0f);
    EXPECT_DOUBLE_EQ(file->length(), 1.5);
    EXPECT_EQ(file->channelCount(), 2);
    EXPECT_EQ(file->fileStatus(), AssetPresent);

    ASSERT_TRUE(QFile::remove(onDisk(QStringLiteral("stereo.wav"))));
    // The status follows the disk when the facts are read again. The failed read changes only the
    // status; length and channel count stay as last known.
    file->reloadFileInfo();
    EXPECT_EQ(file->fileStatus(), AssetMissing);
    EXPECT_DOUBLE_EQ(file->length(), 1.5);
    EXPECT_EQ(file->channelCount(), 2);
}

TEST_F(AudioFileTest, FilesLongerThanTheThresholdStream)
{
    // At 8 kHz, 80000 frames are exactly 10 s and 84000 are 10.5 s. With a threshold of 10 only
    // the second streams, because a file has to be longer than the threshold and not equal to it.
    ASSERT_TRUE(writeFile(QStringLiteral("ten.wav"), 80000));
    ASSERT_TRUE(writeFile(QStringLiteral("longer.wav"), 84000));
    struct Case {
        // -1 switches streaming off for files of any length, while 0 lets both of these stream.
        double threshold;
        bool tenStreams;
        bool longerStreams;
    } cases[] = { { 10.0, false, true }, { -1.0, false, false }, { 0.0, true, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        // The threshold is set before the files are asked for in each round, so the flags checked
        // below are those given under this value.
        master->setPropertyValue("streamingAssetThresholdLength", c.threshold);
        AudioFile* ten = audioFile(QStringLiteral("ten.wav"));
        AudioFile* longer = audioFile(QStringLiteral("longer.wav"));
        EXPECT_EQ(ten->isStreaming(), c.tenStreams);
        EXPECT_EQ(longer->isStreaming(), c.longerStreams);
        EXPECT_EQ(longer->activeLoadingMode(), c.longerStreams ? 2 : 0);
    }
}

TEST_F(AudioFileTest, TheActivePlatformsSettingDecidesTheLoadingMode)
{
    ASSERT_TRUE(writeFile(QStringLiteral("music.wav")));
    AudioFile* file = audioFile(QStringLiteral("music.wav"));
    file->setIsStreaming(true);
    // With no encoding setting the flag alone decides: 2 when streaming, 0 when not.
    EXPECT_EQ(file->activeLoadingMode(), 2);
    file->setIsStreaming(false);
    EXPECT_EQ(file->activeLoadingMode(), 0);

    Platform* platform = activePlatform(project->model());
    ASSERT_NE(platform, nullptr);
    Entity* type = project->model()->entity(QStringLiteral("EncodingSetting"));
    ManagedObjectPtr made(ManagedObjectFactory(project->model()).create(*type, QUuid::createUuid()));
    auto* setting = qobject_cast<EncodingSetting*>(made.data());
    ASSERT_NE(setting, nullptr);
    setting->attach(file, platform);
    // The list ends on 1, a mode the flag never gives by itself. The check after
    // setIsStreaming(true) therefore shows that the setting is in force.
    for (int mode : { 1, 2, 0, 1 }) {
        setting->setLoadingMode(mode);
        EXPECT_EQ(file->activeLoadingMode(), mode);
    }
    file->setIsStreaming(true); // the setting still decides
    EXPECT_EQ(file->activeLoadingMode(), 1);
    file->deleteEncodingSettings();
    // With the setting deleted the flag counts again. It was switched on while the setting hid it,
    // so the mode is now 2.
    EXPECT_EQ(file->activeLoadingMode(), 2);
}

TEST_F(AudioFileTest, ThePeakFileLiesInTheCacheFolderWhileTheFileIsInTheProject)
{
    ASSERT_TRUE(writeFile(QStringLiteral("a.wav")));
    AudioFile* attached = audioFile(QStringLiteral("a.wav"));
    AudioFile* detached = audioFile(QStringLiteral("a.wav"), true);
    // A file that is not part of the project has no peak file path; callers get an empty string.
    EXPECT_TRUE(detached->peakFilePath().isEmpty());
    const QDir cache(project->fileSystem()->sourceDirectory().absoluteFilePath(QStringLiteral(".cache")));
    // The name is built from the object's id and not from "a.wav", so files of the same name in
    // different folders do not share a peak file.
    EXPECT_EQ(attached->peakFilePath(), cache.absoluteFilePath(attached->id().toString() + QStringLiteral(".pdc")));
    // An unimported file reads its facts on first use.
    EXPECT_EQ(detached->channelCount(), 1);
    EXPECT_TRUE(attached->needsResolving() == false);
}

TEST_F(AudioFileTest, AReopenedProjectsTwinsHoldTheStoredFacts)
{
    QTemporaryDir saved;
    ASSERT_TRUE(saved.isValid());
    const QString projectFile = QDir(saved.path()).filePath(QStringLiteral("Game.kavro"));
    // The id is kept outside the block because the object's pointer is of no use once the project
    // is closed; the id finds the file again in the reopened one.
    QUuid id;
    {
        ASSERT_TRUE(writeFile(QStringLiteral("Music/theme.wav"), 96000, 2)); // 12 s stereo
        AudioFile* file = audioFile(QStringLiteral("Music/theme.wav"));
        id = file->id();
        // 96000 frames at 8 kHz are 12 s, over the threshold in force, so the flag saved with the
        // project is true.
        EXPECT_TRUE(file->isStreaming());
        ASSERT_TRUE(project->saveAs(projectFile));
        EXPECT_EQ(AudioFile::audioBinAssetFilePathFromAudioFileXml(
                      QDir(saved.path()).filePath(QStringLiteral("Metadata/AudioFile/%1.xml").arg(id.toString()))),
                  QStringLiteral("Music/theme.wav"));
    }
    // The held objects are released before the project they belong to, and both are gone before
    // the saved project is opened, so what follows can only come from disk.
    held.clear();
    project.reset();
    WorkspaceDataSet opened(projectFile, nullptr);
    ASSERT_NE(opened.workspace(), nullptr);
    auto* file = qobject_cast<AudioFile*>(opened.model()->entity(QStringLiteral("AudioFile"))->instanceWithId(id, false));
    ASSERT_NE(file, nullptr);
    // The instance found by id is loaded explicitly before its twin is examined.
    file->ensureLoaded();
    ASSERT_TRUE(file->isConnectedToGraph());
    RuntimeAudioFile* twin = file->runtimeAudioFile();
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->channelCount(), 2);
    EXPECT_DOUBLE_EQ(twin->length(), 12.0);
    EXPECT_FLOAT_EQ(twin->frequency(), 8.0f);
    EXPECT_EQ(twin->loadingMode(), 2);
    // The twin's path is absolute and lies in the saved project's own Assets folder, not in the
    // folder where the test first wrote the file.
    EXPECT_EQ(twin->filePath(), QDir(saved.path()).absoluteFilePath(QStringLiteral("Assets/Music/theme.wav")));
    EXPECT_EQ(file->fileStatus(), AssetPresent);
}

TEST_F(AudioFileTest, EveryFileSharesTheLoadingDescriptorOfItsStreamingFlag)
{
    AudioFile* first = audioFile(QStringLiteral("a.wav"));
    AudioFile* second = audioFile(QStringLiteral("b.wav"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    PropertyAccessorInterface* access = qobject_cast<PropertyAccessorInterface*>(first);
    ASSERT_NE(access, nullptr);
    PropertyDescriptor* loading = access->descriptor("isStreaming");
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(qobject_cast<BoolPropertyDescriptor*>(loading));
    EXPECT_EQ(loading->displayName(), QStringLiteral("Loading"));
    EXPECT_EQ(loading->defaultValue(), QVariant(false));
    // This compares pointers: both files must return the very same descriptor, not merely an equal
    // one.
    EXPECT_EQ(second->descriptor("isStreaming"), loading);
    EXPECT_EQ(first->descriptorSet().descriptorNames(), QList<QByteArray> { "isStreaming" });

    // An accessor made through the file reads and writes the flag; no text sets a bool.
    std::unique_ptr<PropertyAccessor> accessor(access->createPropertyAccessor("isStreaming", nullptr));
    ASSERT_NE(accessor, nullptr);
    EXPECT_EQ(accessor->descriptor(), loading);
    accessor->writeValue(true);
    EXPECT_TRUE(first->isStreaming());
    // The descriptor is shared but the value is not: writing through the first file's accessor
    // leaves the second file's flag alone.
    EXPECT_FALSE(second->isStreaming());
    // Starts as true, so the false checked at the end must have been set by valueFromString.
    bool parsed = true;
    EXPECT_FALSE(loading->valueFromString(QStringLiteral("true"), &parsed).isValid());
    EXPECT_FALSE(parsed);
}

// Single and programmer sound twins with their audio file twins: the resource a waveform
// instrument plays, rebuilds when the file changes validity, the output layout per channel
// count, the programmer instrument's name and placeholder.
#include "InstrumentTwinTestSupport.h"

#include "../../audio/WavFixtures.h"
#include "Model/MixerEffect.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "Model/Runtime/RuntimeProgrammerSound.h"
#include "Model/Runtime/RuntimeSingleSound.h"

#include "zevo.h"
#include "zevo_instrumentmodel.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Gives the null id both for a sound without an instrument and for an instrument that plays
// nothing, so tests check isValid() separately where the difference matters.
ZEVO_GUID resourceOf(const RuntimeSingleSound* twin)
{
    const Zevo::WaveformInstrumentModel* model = twin->waveformInstrumentHandle().model();
    return model ? model->mResource : Zevo::NULL_GUID;
}

} // namespace

using RuntimeSingleSoundTest = InstrumentTwinTest;

TEST_F(RuntimeSingleSoundTest, AnInvalidFileGivesAnEmptyResourceUntilItBecomesValid)
{
    RuntimeAudioFile* file = makeFile(1);
    // Made invalid before it is bound, so the sound's first instrument is built around a file that
    // has no resource to offer.
    file->setHeldInvalid(true);
    auto* twin = make<RuntimeSingleSound>();
    place(twin);
    twin->setRuntimeAudioFile(file);
    ASSERT_TRUE(twin->isValid());
    EXPECT_TRUE(resourceOf(twin) == Zevo::NULL_GUID);
    // Empties the recorder so that the next list holds just the edits caused by the file's change
    // of validity.
    recorder->take();

    // The resource exists before the sound rebuilds around it.
    file->setHeldInvalid(false);
    const Lines valid = recorder->take();
    EXPECT_TRUE(inOrder(valid, { "create resource", "destroy waveform instrument", "create waveform instrument", "set resource" }))
        << testing::PrintToString(valid);
    EXPECT_TRUE(resourceOf(twin) == QUuid_toZevoGuid(file->id()));

    // Going invalid, the sound drops the resource before the file destroys it.
    file->setHeldInvalid(true);
    const Lines invalid = recorder->take();
    EXPECT_TRUE(inOrder(invalid, { "set no resource", "destroy waveform instrument", "create waveform instrument", "destroy resource" }))
        << testing::PrintToString(invalid);
    EXPECT_TRUE(resourceOf(twin) == Zevo::NULL_GUID);
    EXPECT_TRUE(twin->isValid()) << "a sound without a valid file still has its instrument";
}

TEST_F(RuntimeSingleSoundTest, BindingRebuildsAndAPathChangeEndsWithTheNewResource)
{
    RuntimeAudioFile* file = makeFile(2, QStringLiteral("/audio/first.wav"));
    auto* twin = make<RuntimeSingleSound>();
    place(twin);
    twin->setRuntimeAudioFile(file);
    recorder->take();

    // Binding the same file again is not skipped: the instrument is still destroyed, made anew and
    // given its resource.
    twin->setRuntimeAudioFile(file);
    EXPECT_TRUE(inOrder(recorder->take(), { "destroy waveform instrument", "create waveform instrument", "set resource" }));

    // A new path replaces the resource under the same id, so comparing ids cannot tell the new one
    // from the old. The recorded order shows the sound letting go before the resource is
    // destroyed, and the path read back shows which file is in place.
    file->setFilePath(QStringLiteral("/audio/second.wav"));
    const Lines moved = recorder->take();
    EXPECT_TRUE(inOrder(moved, { "set no resource", "destroy resource", "create resource", "set resource" }))
        << testing::PrintToString(moved);
    EXPECT_TRUE(file->resourceHandle().id() == QUuid_toZevoGuid(file->id())) << "the same id again";
    EXPECT_TRUE(resourceOf(twin) == QUuid_toZevoGuid(file->id()));
    const char* path = nullptr;
    ASSERT_EQ(file->getFilePath(&path), ZEVO_OK);
    EXPECT_STREQ(path, "/audio/second.wav");

    // Unbound, the sound plays nothing and no longer follows the file.
    twin->setRuntimeAudioFile(nullptr);
    EXPECT_TRUE(resourceOf(twin) == Zevo::NULL_GUID);
    recorder->take();
    // For a bound sound this change rebuilds the instrument, so the absence of a creation line
    // shows that the link to the file is gone.
    file->setHeldInvalid(true);
    EXPECT_FALSE(contains(recorder->take(), "create waveform instrument"));
}

TEST_F(RuntimeSingleSoundTest, TheOutputLayoutFollowsTheFilesChannelCount)
{
    const struct
    {
        // The mask in each layout has one bit set per channel: 4 channels give 51, which is 32 +
        // 16 + 2 + 1, and 6 give 63. A count of 0 is handled apart in the loop.
        int channels;
        const char* layout;
        int format;
    } cases[] = {
        { 0, "output layout 2 mask 1", MixerEffect::Mono },
        { 1, "output layout 2 mask 1", MixerEffect::Mono },
        { 2, "output layout 3 mask 3", MixerEffect::Stereo },
        { 4, "output layout 4 mask 51", MixerEffect::Quad },
        { 6, "output layout 6 mask 63", MixerEffect::FivePointOne },
        { 8, "output layout 7 mask 255", MixerEffect::SevenPointOne },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        auto* twin = make<RuntimeSingleSound>();
        place(twin);
        // Without a file the sound is mono.
        EXPECT_EQ(twin->outputFormat(), MixerEffect::Mono);
        QSignalSpy formats(twin, &RuntimeSound::outputFormatChanged);
        // For the count 0, the file is made with one channel and then set to 0 before it is bound,
        // so the sound meets the unknown count when it builds.
        RuntimeAudioFile* file = makeFile(c.channels == 0 ? 1 : c.channels);
        if (c.channels == 0)
            file->setChannelCount(0);
        recorder->take();
        twin->setRuntimeAudioFile(file);
        const Lines lines = recorder->take();
        // An unknown count gives layout 1 with all 32 mask bits set, which is 4294967295, instead
        // of a speaker layout.
        if (c.channels == 0)
            EXPECT_TRUE(contains(lines, "output layout 1 mask 4294967295")) << "an unknown count is raw";
        else
            EXPECT_TRUE(contains(lines, c.layout)) << testing::PrintToString(lines);
        if (c.channels != 0) {
            EXPECT_EQ(twin->outputFormat(), c.format);
        }
        // Destroying the instrument reports mono whatever it was.
        ASSERT_GE(formats.count(), 1);
        unplace(twin);
        ASSERT_GE(formats.count(), 2);
        EXPECT_EQ(formats.last().at(0).toInt(), int(MixerEffect::Mono));
    }
}

TEST_F(RuntimeSingleSoundTest, AChannelCountChangeReachesAValidSoundOnly)
{
    RuntimeAudioFile* file = makeFile(1);
    auto* twin = make<RuntimeSingleSound>();
    // The twin is bound but not yet placed, so it has no instrument and the later change of count
    // must produce neither an edit nor a signal.
    twin->setRuntimeAudioFile(file);
    recorder->take();
    QSignalSpy formats(twin, &RuntimeSound::outputFormatChanged);
    file->setChannelCount(2);
    EXPECT_EQ(recorder->take(), Lines {}) << "no instrument, no connection";
    EXPECT_EQ(formats.count(), 0);

    place(twin);
    recorder->take();
    formats.clear();
    file->setChannelCount(6);
    // Comparing the whole list shows that a new count changes the layout of the existing
    // instrument with one edit and does not rebuild it.
    EXPECT_EQ(recorder->take(), Lines { "output layout 6 mask 63" });
    ASSERT_EQ(formats.count(), 1);
    EXPECT_EQ(formats.at(0).at(0).toInt(), int(MixerEffect::FivePointOne));
    file->setChannelCount(6);
    EXPECT_EQ(recorder->take(), Lines {}) << "an equal count changes nothing";
}

TEST_F(RuntimeSingleSoundTest, ALoadingModeChangeReevaluatesTheEventsScheduling)
{
    RuntimeAudioFile* file = makeFile(1);
    auto* twin = make<RuntimeSingleSound>();
    twin->setRuntimeAudioFile(file);
    // The file changes while its sound is bound but unplaced, so the event's counter must stay at
    // 0.
    file->setLoadingMode(2);
    EXPECT_EQ(event->schedulingUpdates, 0) << "an invalid sound has no event to tell";
    place(twin);
    // Building may itself update the scheduling, so the count is taken afterwards and the next
    // checks are relative to it: a new mode adds one, and the same mode again adds nothing.
    const int afterBuild = event->schedulingUpdates;
    file->setLoadingMode(0);
    EXPECT_EQ(event->schedulingUpdates, afterBuild + 1);
    file->setLoadingMode(0);
    EXPECT_EQ(event->schedulingUpdates, afterBuild + 1);
}

TEST_F(RuntimeSingleSoundTest, AProgrammerSoundPushesItsNameAndItsPlaceholdersLayout)
{
    auto* twin = make<RuntimeProgrammerSound>();
    EXPECT_EQ(twin->name(), twin->id().toString()) << "unnamed, the id's text with braces";
    // Named before it is placed, so the name must be kept and pushed when the instrument is
    // created, ahead of the layout and the routing.
    twin->setName(QStringLiteral("Voice"));
    place(twin);
    ASSERT_TRUE(twin->isValid());
    const Lines built = recorder->take();
    EXPECT_TRUE(inOrder(built, { "create programmer instrument", "name 'Voice'", "output layout 2 mask 1", "routed" }))
        << testing::PrintToString(built);

    twin->setName(QString());
    EXPECT_EQ(recorder->take(), Lines { "name ''" });

    // A placeholder gives its layout at once and follows its channel count.
    RuntimeAudioFile* placeholder = makeFile(2);
    // Takes the line for the placeholder's own resource, which keeps it out of the list compared
    // after the binding.
    EXPECT_EQ(recorder->take(), Lines { "create resource" });
    QSignalSpy formats(twin, &RuntimeSound::outputFormatChanged);
    twin->setPlaceholder(placeholder);
    // The layout line stands alone: unlike a single sound, which rebuilds on binding a file, a
    // programmer sound keeps its instrument when it gets a placeholder.
    EXPECT_EQ(recorder->take(), Lines { "output layout 3 mask 3" });
    ASSERT_EQ(formats.count(), 1);
    EXPECT_EQ(formats.at(0).at(0).toInt(), int(MixerEffect::Stereo));
    placeholder->setChannelCount(1);
    EXPECT_EQ(recorder->take(), Lines { "output layout 2 mask 1" });

    // A replaced placeholder is no longer followed.
    RuntimeAudioFile* other = makeFile(1);
    twin->setPlaceholder(other);
    // Drops whatever the replacement recorded, so an edit found below could come only from the old
    // placeholder's change to 6 channels.
    recorder->take();
    placeholder->setChannelCount(6);
    EXPECT_EQ(recorder->take(), Lines {});
}

TEST_F(RuntimeSingleSoundTest, AProgrammerSoundOpensOnlyAValidPlaceholder)
{
    // The folder and the file written into it are deleted when this object goes out of scope at
    // the end of the test.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("voice.wav"));
    WavFixture wav;
    // Writes 4800 frames of a repeating ramp: frame 0 gives 0, frame 99 gives 9900 and frame 100
    // starts again at 0. A file on disk is needed because the last createSound has to open it.
    ASSERT_TRUE(wav.write(path, 4800, [](int frame, int) { return (frame % 100) * 100.0; }));

    auto* twin = make<RuntimeProgrammerSound>();
    place(twin);
    // A marker address that is compared but never dereferenced or released. Being neither null nor
    // a real sound, it reveals any write to the output, even a write of null.
    auto* const untouched = reinterpret_cast<Zevo::Sound*>(0x1);
    Zevo::Sound* made = untouched;
    twin->createSound(&made);
    EXPECT_EQ(made, untouched) << "no placeholder";

    RuntimeAudioFile* placeholder = makeFile(1, path);
    placeholder->setHeldInvalid(true);
    twin->setPlaceholder(placeholder);
    twin->createSound(&made);
    EXPECT_EQ(made, untouched) << "an invalid placeholder";

    placeholder->setHeldInvalid(false);
    // Reset to null because the marker is itself not null and would pass the next check even if
    // createSound wrote nothing.
    made = nullptr;
    twin->createSound(&made);
    ASSERT_NE(made, nullptr);
    unsigned int mode = 0;
    EXPECT_EQ(made->getMode(&mode), ZEVO_OK);
    // The mode is a set of flags, so the loop flag is tested with a mask and other flags may be
    // set beside it.
    EXPECT_TRUE(mode & ZEVO_LOOP_FORWARD);
    // The test received the sound through the output pointer and releases it itself.
    made->release();
}

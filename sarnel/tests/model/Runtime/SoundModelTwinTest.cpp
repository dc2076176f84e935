// Sound models with a running sound system: a single sound placed on an event's game parameter
// gets a runtime instrument on the parameter's layout, routed into its track's bus, playing its
// audio file's resource; the model's edits reach it, and deleting and undoing the sound removes
// and restores it.
#include "../EventModelTestSupport.h"

#include "AudioFile.h"
#include "Model/Runtime/RuntimeAudioFile.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "Model/Runtime/RuntimeParameter.h"
#include "Model/Runtime/RuntimeProgrammerSound.h"
#include "Model/Runtime/RuntimeSingleSound.h"
#include "Model/Bank.h"
#include "Model/Folder.h"
#include "Model/MultiSound.h"
#include "Model/Platform.h"
#include "Model/Runtime/RuntimeBank.h"
#include "Model/Sound.h"
#include "SoundSystem.h"
#include "Workspace.h"

#include <QTemporaryDir>

#include "zevo_instrumentmodel.h"
#include "zevo_runtime_manager.h"
#include "zevo_timelinemodel.h"

namespace {

// Edits sound models in a project whose sound system runs and checks the runtime instruments their
// twins make. Each test places a sound on the event's first group track and its game parameter,
// changes it inside edit() and then reads the runtime's own models through the twin's handles. The
// last test builds a bank from the event to see when the build is refused. The audio file made in
// SetUp() serves as the sound's file in one test and as a placeholder in another.
class SoundModelTwinTest : public EventModelTest
{
protected:
    bool runsSoundSystem() const override { return true; }

    void SetUp() override
    {
        EventModelTest::SetUp();
        event = newEvent(true);
        ASSERT_NE(event, nullptr);
        speed = gameParameter(event, QStringLiteral("Speed"), 0.0, 10.0);
        ASSERT_NE(speed, nullptr);
        ManagedObjectPtr file(project->entity(QStringLiteral("AudioFile"))->createInstance(QUuid::createUuid()));
        audioFile = qobject_cast<AudioFile*>(file.data());
        ASSERT_NE(audioFile, nullptr);
        // The local pointer ends with this function, while audioFile is a plain pointer, so the
        // list keeps a reference to the object for the length of the test.
        held.append(file);
        // Being placed in the asset folder is what brings the audio file into the object graph, as
        // the next line checks.
        audioFile->addRelationshipDestination("masterAssetFolder", workspace->masterAssetFolder());
        ASSERT_TRUE(audioFile->isInGraph());
    }

    // Makes a sound of the given type inside one edit. The track and parameter are linked by the
    // callback handed to make(), and start and length follow before the edit ends. The event must
    // already have a group track, because the first one is taken without a check.
    template <typename T> T* place(const char* entity, double start, double length)
    {
        T* made = nullptr;
        edit([&] {
            made = make<T>(entity, [&](ManagedObject* object) {
                object->addRelationshipDestination("audioTrack", event->groupTracks().first());
                object->addRelationshipDestination("parameter", speed);
            });
            made->setStart(start, false);
            made->setLength(length, false);
        });
        return made;
    }
    // Looks up the layout through the parameter's twin on every call, so a test sees its present
    // state. The answer is null when the parameter has no twin of this type or its handle has no
    // model.
    const Zevo::ParameterLayoutModel* layout() const
    {
        auto* twin = qobject_cast<RuntimeGameParameter*>(speed->runtimeObject());
        return twin ? twin->parameterLayoutHandle().model() : nullptr;
    }

    Event* event = nullptr;
    GameParameter* speed = nullptr;
    AudioFile* audioFile = nullptr;
};

} // namespace

TEST_F(SoundModelTwinTest, ASingleSoundOnAGameParameterPlaysItsFile)
{
    auto* single = place<SingleSound>("SingleSound", 2.0, 3.0);
    auto* twin = qobject_cast<RuntimeSingleSound*>(single->runtimeModule());
    ASSERT_NE(twin, nullptr);
    ASSERT_TRUE(twin->isValid());
    const Zevo::WaveformInstrumentModel* instrument = twin->waveformInstrumentHandle().model();
    ASSERT_NE(instrument, nullptr);
    EXPECT_TRUE(instrument->id() == QUuid_toZevoGuid(single->id()));
    EXPECT_TRUE(instrument->mResource == Zevo::NULL_GUID) << "no file yet";
    EXPECT_TRUE(Zevo::guidIsValid(instrument->output())) << "routed into the track's bus";
    ASSERT_NE(layout(), nullptr);
    // Checked before the entry is read, since indexing needs it to be there.
    ASSERT_EQ(layout()->mInstruments.count(), 1);
    // On a game parameter, start and length stay in the parameter's own units: 2.0 arrives as 2.0
    // and is not turned into samples.
    EXPECT_FLOAT_EQ(layout()->mInstruments[0].start, 2.0f);
    EXPECT_FLOAT_EQ(layout()->mInstruments[0].length, 3.0f);

    // The model's edits reach the runtime instrument.
    edit([&] {
        single->setVolume(-6.0f);
        single->setMaxVoices(3);
        single->setStart(4.0, false);
        single->setAudioFile(audioFile);
    });
    // Read from the handle again after the edit, so the checks do not depend on the earlier model
    // pointer still being the current one.
    instrument = twin->waveformInstrumentHandle().model();
    ASSERT_NE(instrument, nullptr);
    EXPECT_FLOAT_EQ(instrument->mVolume, -6.0f);
    EXPECT_EQ(instrument->mMaximumPolyphony, 3);
    // The instrument names its resource by the audio file's id; the next check makes sure the twin
    // also holds the very same audio file twin.
    EXPECT_TRUE(instrument->mResource == QUuid_toZevoGuid(audioFile->id()));
    EXPECT_EQ(twin->runtimeAudioFile(), audioFile->runtimeAudioFile());
    ASSERT_EQ(layout()->mInstruments.count(), 1);
    EXPECT_FLOAT_EQ(layout()->mInstruments[0].start, 4.0f);

    // Deleting the sound takes its instrument out; undo brings it back.
    edit([&] { single->deleteObject(); });
    EXPECT_EQ(layout()->mInstruments.count(), 0);
    // The handle no longer leads to a model, but the twin itself stays, and the undo below makes
    // it valid again.
    EXPECT_EQ(twin->waveformInstrumentHandle().model(), nullptr);
    project->dataSet->undoStack()->undo();
    ASSERT_TRUE(twin->isValid());
    ASSERT_NE(twin->waveformInstrumentHandle().model(), nullptr);
    // One undo takes back only the deletion, so the volume set in the earlier edit must return
    // with the rebuilt instrument.
    EXPECT_FLOAT_EQ(twin->waveformInstrumentHandle().model()->mVolume, -6.0f);
    EXPECT_EQ(layout()->mInstruments.count(), 1);
}

TEST_F(SoundModelTwinTest, AProgrammerSoundTakesItsNameAndPlaceholder)
{
    auto* programmer = place<ProgrammerSound>("ProgrammerSound", 0.0, 1.0);
    auto* twin = qobject_cast<RuntimeProgrammerSound*>(programmer->runtimeModule());
    ASSERT_NE(twin, nullptr);
    ASSERT_TRUE(twin->isValid());
    // The channel count is set before the file becomes the placeholder, so the twin already finds
    // two channels when it takes the layout over.
    audioFile->setPropertyValue("channelCount", 2);
    edit([&] {
        programmer->setName(QStringLiteral("Dialogue"));
        programmer->setPlaceholder(audioFile);
    });
    const Zevo::ProgrammerInstrumentModel* instrument = twin->programmerInstrumentHandle().model();
    ASSERT_NE(instrument, nullptr);
    EXPECT_STREQ(instrument->mInstrumentName.c_str(), "Dialogue");
    EXPECT_EQ(twin->placeholder(), audioFile->runtimeAudioFile());
    // The same two channels appear as 3 in the runtime and as format 1 in the model, which the
    // test never set itself.
    EXPECT_EQ(instrument->mOutputSpeakerMode, 3u) << "the placeholder's stereo layout";
    EXPECT_EQ(programmer->outputFormat(), 1) << "the model follows its twin";
}

TEST_F(SoundModelTwinTest, ABankIsNotWrittenWithoutAnInstrumentTheRuntimeCannotMake)
{
    edit([&] {
        // This name matters later: the refused build reports the event by its path, event:/Rain.
        event->setName(QStringLiteral("Rain"));
        qobject_cast<Folder*>(workspace->masterEventFolder())->addItem(event);
    });
    auto* bank = make<Bank>("Bank");
    ASSERT_NE(bank, nullptr);
    edit([&] {
        bank->setName(QStringLiteral("Weather"));
        qobject_cast<Folder*>(workspace->masterBankFolder())->addItem(bank);
        bank->addEvent(event);
    });
    bank->loadEvents();
    auto* platform = qobject_cast<Platform*>(workspace->platforms().value(0));
    ASSERT_NE(platform, nullptr);
    // The banks are written to a temporary directory, which is removed when this object goes out
    // of scope.
    QTemporaryDir output;
    ASSERT_TRUE(output.isValid());
    edit([&] { workspace->setPropertyValue("builtBanksOutputDirectory", output.path()); });
    // Makes sure the event itself is valid, so that a refusal further down can only come from the
    // instrument.
    ASSERT_TRUE(event->runtimeEvent() && event->runtimeEvent()->isValid());

    // A single sound is made: the bank is written.
    place<SingleSound>("SingleSound", 0.0, 1.0);
    EXPECT_EQ(bank->build(platform, 88, 0), 0);
    EXPECT_TRUE(bank->missingMembers().isEmpty());

    // A multi sound holding a sound is made too.
    auto* multi = place<MultiSound>("MultiSound", 2.0, 1.0);
    ASSERT_NE(multi, nullptr);
    edit([&] {
        // The inner sound gets no track or parameter of its own; it belongs to the multi sound,
        // which is the one placed on the event.
        make<SingleSound>("SingleSound", [&](ManagedObject* object) { multi->addSound(qobject_cast<Sound*>(object)); });
    });
    // Checked before the build, because an invalid twin here would make the build refuse the
    // event, as the last part of the test shows.
    ASSERT_TRUE(multi->runtimeModule()->isValid());
    EXPECT_EQ(bank->build(platform, 88, 0), 0);
    EXPECT_TRUE(bank->missingMembers().isEmpty());

    // An instrument whose twin makes nothing: refused by the event's path.
    multi->runtimeModule()->setHeldInvalid(true);
    // One invalid instrument is enough to refuse the build, even though the single sound on the
    // same event is still valid. The list names the event that holds the instrument, not the
    // instrument.
    EXPECT_EQ(bank->build(platform, 88, 0), int(RuntimeBank::MembersMissing));
    EXPECT_EQ(bank->missingMembers(), QStringList { QStringLiteral("event:/Rain") });
    multi->runtimeModule()->setHeldInvalid(false);
    // The refusal leaves nothing behind: as soon as the twin is valid again, the same bank builds.
    EXPECT_EQ(bank->build(platform, 88, 0), 0);
}

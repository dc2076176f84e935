// An event holding a multi sound with play percentages, a scatterer, an event instrument
// with its parameter properties, a transition with its timeline and sounds, and random and
// sidechain modulators survives a save and a reopen unchanged, with the same derived ids.
#include "ContainerSoundTestSupport.h"

#include "Model/EventSound.h"
#include "Model/MarkerTrack.h"
#include "Model/ParameterProperty.h"
#include "Model/PlayPercentage.h"
#include "Model/RandomizerModulator.h"
#include "Model/Runtime/RuntimeMultiSound.h"
#include "Model/Runtime/RuntimeParameterAutoMapping.h"
#include "Model/Runtime/RuntimeRandomizerModulator.h"
#include "Model/Runtime/RuntimeSidechainModulator.h"
#include "Model/SidechainModulator.h"
#include "Model/SoundScatterer.h"
#include "Model/TransitionMarker.h"
#include "Model/TransitionTimeline.h"

namespace {

using EventContentsPersistenceTest = ContainerSoundTest;

} // namespace

// Builds the whole graph in a few undo steps, dumps it as text, destroys the project and opens the
// same folder as a second project, whose dump has to match entry by entry. Only ids and strings
// cross from one project to the other. The last part reads the runtime objects, because equal
// stored text alone would not show that loading also set those up.
TEST_F(EventContentsPersistenceTest, AnEventHoldingEveryKindReopensEqual)
{
    Event* nested = newEvent(true);
    GameParameter* speed = gameParameter(nested, QStringLiteral("Speed"), 0.0, 4.0);
    ASSERT_NE(speed, nullptr);
    MultiSound* multi = nullptr;
    SoundScatterer* scatterer = nullptr;
    EventSound* player = nullptr;
    TransitionMarker* transition = nullptr;
    edit([&] {
        const auto onTrack = [&](ManagedObject* object) {
            object->addRelationshipDestination("audioTrack", track);
            object->addRelationshipDestination("parameter", event->timeline());
        };
        multi = make<MultiSound>("MultiSound", onTrack);
        scatterer = make<SoundScatterer>("SoundScatterer", onTrack);
        player = make<EventSound>("EventSound", onTrack);
        // The test makes no ParameterProperty itself: playing the nested event gives the player
        // one for "Speed", which the later lines reach as parameters().value(0).
        player->setEvent(nested);
        transition = make<TransitionMarker>("TransitionMarker", [&](ManagedObject* object) {
            object->addRelationshipDestination("markerTrack", event->markerTracks().first());
            event->timeline()->addMarker(qobject_cast<Marker*>(object));
        });
        transition->setPosition(3.0);
        transition->setTriggerProbabilityEnabled(true);
        transition->setTriggerProbability(40.0f);
    });
    Sound* first = addEntry(multi, "SingleSound", monoFile);
    addEntry(multi, "SingleSound", stereoFile);
    addEntry(scatterer->sound(), "SingleSound", monoFile);
    edit([&] {
        make<PlayPercentage>("PlayPercentage", [&](ManagedObject* object) {
            // Only the first of the two entries gets a percentage. The second stays without one
            // and has to read -1 after the reopen.
            qobject_cast<PlayPercentage*>(object)->configure(first, multi, 60.0f);
        });
        // This choice comes back as the Sequential play mode of the runtime multi sound.
        multi->setRandomized(false);
        scatterer->setTotalSounds(12);
        // The sign is not part of the randomizer's amount: -6 stored here reads as 6 from the
        // volume randomizer after loading.
        scatterer->setVolumeRandomization(-6.0f);
        // 2.5 lies inside the 0 to 4 range of "Speed" and differs from its lower end, so a
        // position lost in the save would show.
        player->parameters().value(0)->setPosition(2.5);
        make<RandomizerModulator>("RandomizerModulator", [&](ManagedObject* object) {
            qobject_cast<RandomizerModulator*>(object)->attachTo(first, QStringLiteral("volume"));
        });
        make<SidechainModulator>("SidechainModulator", [&](ManagedObject* object) {
            qobject_cast<SidechainModulator*>(object)->attachTo(player, QStringLiteral("pitch"));
        });
        TransitionTimeline* timeline = make<TransitionTimeline>("TransitionTimeline", [&](ManagedObject* object) {
            object->setPropertyValue("length", 3.0);
            object->addRelationshipDestination("event", transition);
        });
        timeline->setOwner(transition);
    });
    ASSERT_EQ(player->parameters().size(), 1);
    // The ids are copied as values while the objects still exist, since every pointer above
    // dangles once the project is reset.
    const QUuid scattererId = scatterer->id();
    const QUuid volumeRandomizerId = scatterer->randomizer(SoundScatterer::VolumeRandomizer)->id();
    const QUuid propertyId = player->parameters().value(0)->id();
    const QUuid mappingId = player->parameters().value(0)->runtimeAutoMapping()->id();
    const QUuid multiId = multi->id();

    workspace->setProjectPath(QDir(projectFolder()).filePath(QStringLiteral("Game.kavro")));
    ASSERT_TRUE(project->dataSet->recoverSingletons());
    ASSERT_TRUE(project->unit->save());
    // The dump holds plain strings, so it stays usable after the project it was read from is gone.
    const QMap<QString, QString> saved = storedGraph(*project->model);
    // References held by the fixture go before the project does, so none of them outlives it.
    held.clear();
    project.reset();

    persistence_test::Project reopened(projectFolder());
    ASSERT_NO_THROW(reopened.registry()->load());
    // Objects are loaded before the dump is taken, so that it compares their stored contents.
    ManagedObject::ensureAllLoaded(reopened.model->entity(QStringLiteral("ManagedObject"))->instances(true).values());
    const QMap<QString, QString> read = storedGraph(*reopened.model);
    // The loop below visits saved keys only. Comparing the key lists as well catches an object
    // that exists only after the reopen.
    EXPECT_EQ(read.keys(), saved.keys());
    for (auto it = saved.begin(); it != saved.end(); ++it)
        EXPECT_EQ(read.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();

    // The twins hear the loaded values through the same handlers, and derived ids repeat.
    auto* loadedScatterer = qobject_cast<SoundScatterer*>(reopened.find(scattererId));
    ASSERT_NE(loadedScatterer, nullptr);
    EXPECT_EQ(loadedScatterer->randomizer(SoundScatterer::VolumeRandomizer)->id(), volumeRandomizerId);
    EXPECT_FLOAT_EQ(loadedScatterer->randomizer(SoundScatterer::VolumeRandomizer)->amount(), 6.0f);
    auto* loadedProperty = qobject_cast<ParameterProperty*>(reopened.find(propertyId));
    ASSERT_NE(loadedProperty, nullptr);
    EXPECT_EQ(loadedProperty->runtimeAutoMapping()->id(), mappingId);
    EXPECT_DOUBLE_EQ(loadedProperty->position(), 2.5);
    auto* loadedMulti = qobject_cast<MultiSound*>(reopened.find(multiId));
    ASSERT_NE(loadedMulti, nullptr);
    EXPECT_EQ(loadedMulti->runtimeMultiSound()->playMode(), RuntimeMultiSound::Sequential);
    const QList<Sound*> loadedEntries = loadedMulti->sounds();
    // The size has to be asserted, because at(1) below is out of range for a shorter list.
    ASSERT_EQ(loadedEntries.size(), 2);
    EXPECT_FLOAT_EQ(loadedMulti->runtimeMultiSound()->playPercentage(loadedEntries.at(0)->runtimeObject()), 60.0f);
    EXPECT_FLOAT_EQ(loadedMulti->runtimeMultiSound()->playPercentage(loadedEntries.at(1)->runtimeObject()), -1.0f);
}

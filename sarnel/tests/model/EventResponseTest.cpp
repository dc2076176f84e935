// Whether an event responds to its 3D position and how far, from its built-in parameters,
// the spatialisers on its buses and the events it plays; and the repair of instruments
// whose track and axis lie in different events.
#include "EventModelTestSupport.h"

#include "ManagedObjectFileMapper.h"
#include "Model/BuiltInParameters.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"

#include <QSignalSpy>

namespace {

// Adds to the event fixture a way to reach an event's spatialiser, which the distance test changes
// directly to see the event follow it.
class EventResponseTest : public EventModelTest
{
protected:
    // Walks the effect chain of the event's master bus in order and returns the first effect whose
    // entity is named SpatialiserEffect, or null when there is none. The buses of group tracks are
    // not searched.
    MixerEffect* spatialiserOf(Event* event)
    {
        for (MixerEffect* effect : event->masterTrack()->mixerMaster()->effectChain()->effects()) {
            if (effect->entity()->name() == QLatin1String("SpatialiserEffect"))
                return effect;
        }
        return nullptr;
    }
};

} // namespace

TEST_F(EventResponseTest, ThreeDResponseFollowsParametersAndSpatialisers)
{
    struct Case
    {
        const char* what;
        bool is2D;
        const QMetaObject* parameterKind;
        bool responds;
        float distance;
    };
    // The distances tell the sources apart. Each added parameter gets the range 0 to 20, yet the
    // angle and elevation rows expect 0: those kinds make the event respond but give it no
    // distance. The distance parameter's 20 is the maximum of its range, and a plain game
    // parameter counts for neither answer.
    const Case cases[] = {
        { "a 3D event: its spatialiser", false, nullptr, true, 20.0f },
        { "a 2D event", true, nullptr, false, 0.0f },
        { "a 2D event with a distance parameter", true, &DistanceParameter::staticMetaObject, true, 20.0f },
        { "a 2D event with a cone angle", true, &AngleParameter::staticMetaObject, true, 0.0f },
        { "a 2D event with an elevation", true, &ElevationParameter::staticMetaObject, true, 0.0f },
        { "a 2D event with a plain parameter", true, &GameParameter::staticMetaObject, false, 0.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Event* event = newEvent(c.is2D);
        ASSERT_NE(event, nullptr);
        ASSERT_TRUE(event->isInGraph());
        // A null kind leaves the event as newEvent set it up, so the first two rows test the 3D
        // and 2D set-ups alone.
        if (c.parameterKind)
            edit([&] { event->findOrCreateBuiltInParameter(c.parameterKind, QStringLiteral("P"), 0.0, 20.0); });
        EXPECT_EQ(event->respondsTo3DPosition(), c.responds);
        EXPECT_EQ(event->maximumDistanceFor3DPositioning(), c.distance);
    }
}

TEST_F(EventResponseTest, TheDistanceFollowsTheParametersRangeAndTheSpatialiser)
{
    Event* event = newEvent(true);
    ASSERT_NE(event, nullptr);
    // The spies are attached once the event is set up, so signals sent during its creation stay
    // out of the counts below.
    QSignalSpy responds(event, &Event::respondsTo3DPositionChanged);
    QSignalSpy distances(event, &Event::maximumDistanceFor3DPositioningChanged);
    GameParameter* distance = nullptr;
    edit([&] {
        distance = qobject_cast<GameParameter*>(
            event->findOrCreateBuiltInParameter(&DistanceParameter::staticMetaObject, QString(), 0.0, 20.0));
    });
    ASSERT_NE(distance, nullptr);
    EXPECT_TRUE(event->respondsTo3DPosition());
    edit([&] { distance->setRange(0.0, 40.0); });
    EXPECT_EQ(event->maximumDistanceFor3DPositioning(), 40.0f);
    edit([&] { distance->deleteObject(); });
    EXPECT_FALSE(event->respondsTo3DPosition());
    EXPECT_EQ(event->maximumDistanceFor3DPositioning(), 0.0f);
    // The response changed twice: on with the new parameter, off with its deletion. The distance
    // changed three times: 0 to 20, 20 to 40 and 40 to 0. Widening the range therefore announces a
    // distance but no change of response.
    EXPECT_EQ(responds.count(), 2);
    EXPECT_EQ(distances.count(), 3);

    Event* spatial = newEvent(false);
    ASSERT_NE(spatial, nullptr);
    MixerEffect* spatialiser = spatialiserOf(spatial);
    ASSERT_NE(spatialiser, nullptr);
    QSignalSpy spatialDistances(spatial, &Event::maximumDistanceFor3DPositioningChanged);
    edit([&] { spatialiser->setPropertyValue("maximumDistance", 35.0f); });
    EXPECT_EQ(spatial->maximumDistanceFor3DPositioning(), 35.0f);
    // The same value again changes nothing.
    edit([&] { spatialiser->setPropertyValue("maximumDistance", 35.0f); });
    EXPECT_EQ(spatialDistances.count(), 1);

    // An event that plays a 3D event responds with that event's distance.
    event->addReferencedEvent(spatial);
    EXPECT_TRUE(event->respondsTo3DPosition());
    EXPECT_EQ(event->maximumDistanceFor3DPositioning(), 35.0f);
    event->removeReferencedEvent(spatial);
    // The distance parameter was deleted above, so the referenced event was all that made this 2D
    // event respond.
    EXPECT_FALSE(event->respondsTo3DPosition());
}

TEST_F(EventResponseTest, InstrumentsLyingInTwoEventsAreReportedAndDeleted)
{
    Event* first = newEvent(true);
    Event* second = newEvent(true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    GroupTrack* track = first->groupTracks().first();
    SingleSound* stray = nullptr;
    SingleSound* good = nullptr;
    // Both instruments sit on the first event's track and differ in their axis alone: the stray
    // one runs along the second event's timeline, the good one along the first's.
    edit([&] {
        stray = make<SingleSound>("SingleSound", [&](ManagedObject* object) {
            object->addRelationshipDestination("audioTrack", track);
            object->addRelationshipDestination("parameter", second->timeline());
        });
        good = make<SingleSound>("SingleSound", [&](ManagedObject* object) {
            object->addRelationshipDestination("audioTrack", track);
            object->addRelationshipDestination("parameter", first->timeline());
        });
    });
    // The check looks at the objects of the event's own file.
    workspace->setProjectPath(QDir(projectFolder()).filePath(QStringLiteral("Game.kavro")));
    ASSERT_TRUE(project->dataSet->recoverSingletons());
    ASSERT_TRUE(project->unit->save());
    ASSERT_NE(first->fileMapper(), nullptr);

    // Recording starts after the save, so the line counts below cover the consistency checks and
    // nothing written earlier.
    WarningRecorder warnings;
    // The second event is checked while the stray instrument still exists. It reports nothing
    // although the instrument lies along its timeline, because the track belongs to the first
    // event. In the opposite order the stray would already be deleted and this check would prove
    // nothing.
    second->checkModuleConsistency();
    EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.lines().join(QLatin1Char('\n')).toStdString();
    first->checkModuleConsistency();
    EXPECT_FALSE(stray->isInGraph());
    EXPECT_TRUE(good->isInGraph());
    // One heading for the event plus one line for its single stray instrument. The size is
    // asserted because both lines are then read by index.
    ASSERT_EQ(warnings.lines().size(), 2) << warnings.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(warnings.lines().at(0),
        QStringLiteral("Event with id %1 in file %2 has the following inconsistent modules")
            .arg(first->id().toString(), first->fileMapper()->absoluteFilePath()));
    EXPECT_EQ(warnings.lines().at(1),
        QStringLiteral("    %1 with track %2 and parameter %3")
            .arg(stray->id().toString(), track->id().toString(), second->timeline()->id().toString()));
    // A second run finds nothing to repair.
    first->checkModuleConsistency();
    EXPECT_EQ(warnings.lines().size(), 2);
}

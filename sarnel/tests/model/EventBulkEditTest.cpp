// Several selected events edit together: the objects of the other events that stand for the
// current event's buses, tracks, chains, parameters, tags, user properties and modulators,
// and how the results follow renames and added or removed tracks.
#include "EventModelTestSupport.h"

#include "BulkEditModel.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/EventBulkEditEvaluator.h"
#include "Model/AutomationTrack.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/RandomizerModulator.h"
#include "Model/SidechainModulator.h"
#include "Model/Timeline.h"
#include "Model/UserProperty.h"

#include <QTest>

namespace {

using Objects = QList<ManagedObject*>;

class EventBulkEditTest : public EventModelTest
{
protected:
    void SetUp() override
    {
        EventModelTest::SetUp();
        bulkEditModel = new BulkEditModel;
        evaluator = new EventBulkEditEvaluator(bulkEditModel);
        selection = new ManagedObjectSelectionModel;
        evaluator->setSelectionModel(selection);
        a = newEvent(true);
        b = newEvent(true);
        c = newEvent(true);
        ASSERT_TRUE(a && b && c);
    }

    void TearDown() override
    {
        delete bulkEditModel;
        delete selection;
        EventModelTest::TearDown();
    }

    // Selects the objects with `current` current and waits for the deferred refresh.
    void select(const Objects& objects, ManagedObject* current)
    {
        selection->setCurrentAndSelection(current);
        selection->setSelection(objects);
        Objects others = objects;
        others.removeAll(current);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return evaluator->resultForObject(current)->equivalentObjects() == others; }, 5000));
    }

    Objects equivalents(ManagedObject* object) { return evaluator->resultForObject(object)->equivalentObjects(); }

    GroupTrack* track(Event* event, const QString& name)
    {
        GroupTrack* made = nullptr;
        edit([&] { made = event->addGroupTrack(name); });
        return made;
    }

    static ManagedObject* busOf(AudioTrack* track) { return track->bus(); }
    static ManagedObject* chainOf(AudioTrack* track) { return qobject_cast<MixerBus*>(track->bus())->effectChain(); }

    BulkEditModel* bulkEditModel = nullptr;
    EventBulkEditEvaluator* evaluator = nullptr;
    ManagedObjectSelectionModel* selection = nullptr;
    Event* a = nullptr;
    Event* b = nullptr;
    Event* c = nullptr;
};

} // namespace

TEST_F(EventBulkEditTest, BusesPairByNameWithTheFirstInTrackOrder)
{
    GroupTrack* music = track(a, QStringLiteral("Music"));
    GroupTrack* inB = track(b, QStringLiteral("Music"));
    track(b, QStringLiteral("Music"));
    GroupTrack* inC = track(c, QStringLiteral("Music"));
    select({ a, b, c }, a);
    EXPECT_EQ(equivalents(busOf(music)), (Objects { busOf(inB), busOf(inC) }));
    EXPECT_EQ(equivalents(music), (Objects { inB, inC }));
    EXPECT_EQ(equivalents(chainOf(music)), (Objects { chainOf(inB), chainOf(inC) }));
    EXPECT_EQ(equivalents(a->masterTrack()->bus()), (Objects { b->masterTrack()->bus(), c->masterTrack()->bus() }));

    // The timeline, the event properties and a track of another event.
    EXPECT_EQ(equivalents(a->timeline()), (Objects { b->timeline(), c->timeline() }));
    EXPECT_TRUE(equivalents(b->timeline()).isEmpty());
    EXPECT_TRUE(equivalents(inB).isEmpty());
}

TEST_F(EventBulkEditTest, OneEventWithoutTheBusLeavesTheWholeChainAlone)
{
    GroupTrack* music = track(a, QStringLiteral("Music"));
    track(b, QStringLiteral("Music"));
    GroupTrack* other = track(c, QStringLiteral("Voices"));
    select({ a, b, c }, a);
    EXPECT_TRUE(equivalents(busOf(music)).isEmpty());
    EXPECT_TRUE(equivalents(music).isEmpty());
    EXPECT_TRUE(equivalents(chainOf(music)).isEmpty());

    // Renaming the other event's bus to match brings them all in without anything else.
    edit([&] { other->setName(QStringLiteral("Music")); });
    EXPECT_EQ(equivalents(busOf(music)).size(), 2);
    EXPECT_EQ(equivalents(music).size(), 2);
    EXPECT_EQ(equivalents(chainOf(music)).last(), chainOf(other));
}

TEST_F(EventBulkEditTest, TracksComingAndGoingRecomputeTheBusResults)
{
    GroupTrack* music = track(a, QStringLiteral("Music"));
    GroupTrack* inB = track(b, QStringLiteral("Music"));
    select({ a, b, c }, a);
    EXPECT_TRUE(equivalents(busOf(music)).isEmpty());
    // A track added to a selected event after its tree was built.
    GroupTrack* inC = track(c, QStringLiteral("Music"));
    EXPECT_EQ(equivalents(busOf(music)), (Objects { busOf(inB), busOf(inC) }));

    // Removing the current event's track takes its bus result's input away.
    ManagedObject* bus = busOf(music);
    BulkEditResultPointer result = evaluator->resultForObject(bus);
    edit([&] { a->removeRelationshipDestination("groupTracks", music); });
    EXPECT_TRUE(result->equivalentObjects().isEmpty());
}

TEST_F(EventBulkEditTest, ParametersPairByKindNameAndRange)
{
    GameParameter* speed = gameParameter(a, QStringLiteral("Speed"), 0.0, 1.0);
    GameParameter* near = gameParameter(b, QStringLiteral("Speed"), 0.0, 1.0000000000001);
    GameParameter* far = gameParameter(c, QStringLiteral("Speed"), 0.0, 1.001);
    select({ a, b, c }, a);
    EXPECT_TRUE(equivalents(speed).isEmpty());
    // The range change reaches the result through the parameter's observer nodes.
    edit([&] { far->setRange(0.0, 1.0); });
    EXPECT_EQ(equivalents(speed), (Objects { near, far }));
    edit([&] { near->setName(QStringLiteral("Pace")); });
    EXPECT_TRUE(equivalents(speed).isEmpty());
    // A parameter of another event gets the null result.
    EXPECT_EQ(evaluator->resultForObject(far), BulkEditResult::nullResult());
}

TEST_F(EventBulkEditTest, TagsNeedEverySelectedEventAndUserPropertiesPairByKey)
{
    edit([&] {
        b->addTag(QStringLiteral("loud"));
        c->addTag(QStringLiteral("loud"));
    });
    ManagedObject* tag = b->tags().value(0);
    ASSERT_NE(tag, nullptr);
    auto* folder = qobject_cast<ManagedObject*>(workspace->masterEventFolder());
    select({ a, b, c, folder }, a);
    // The tag need not be on the current event; a selected folder is not an event.
    EXPECT_EQ(equivalents(tag), (Objects { b, c }));
    GroupTrack* music = track(a, QStringLiteral("Music"));
    EXPECT_TRUE(equivalents(busOf(music)).isEmpty());
    EXPECT_TRUE(equivalents(a->timeline()).isEmpty());

    // Tags of the current event follow the others' tag lists.
    edit([&] { a->addTag(QStringLiteral("loud")); });
    select({ a, b, c }, a);
    EXPECT_EQ(equivalents(tag), (Objects { b, c }));
    edit([&] { c->removeRelationshipDestination("tags", tag); });
    EXPECT_TRUE(equivalents(tag).isEmpty());

    // User properties pair by key.
    UserProperty* mine = nullptr;
    UserProperty* theirs = nullptr;
    edit([&] {
        mine = make<UserProperty>("UserProperty", [&](ManagedObject* object) {
            object->setPropertyValue("key", QStringLiteral("size"));
            a->addRelationshipDestination("userProperties", object);
        });
        theirs = make<UserProperty>("UserProperty", [&](ManagedObject* object) {
            object->setPropertyValue("key", QStringLiteral("weight"));
            b->addRelationshipDestination("userProperties", object);
        });
        make<UserProperty>("UserProperty", [&](ManagedObject* object) {
            object->setPropertyValue("key", QStringLiteral("size"));
            c->addRelationshipDestination("userProperties", object);
        });
    });
    EXPECT_TRUE(equivalents(mine).isEmpty());
    edit([&] { theirs->setPropertyValue("key", QStringLiteral("size")); });
    EXPECT_EQ(equivalents(mine).size(), 2);
}

TEST_F(EventBulkEditTest, ModulatorsPairByPropertyAndKind)
{
    GroupTrack* music = track(a, QStringLiteral("Music"));
    GroupTrack* inB = track(b, QStringLiteral("Music"));
    const auto modulate = [&](const char* entity, AudioTrack* on) {
        Modulator* made = nullptr;
        edit([&] {
            made = make<Modulator>(entity, [&](ManagedObject* object) {
                qobject_cast<Modulator*>(object)->attachTo(
                    qobject_cast<AutomatableObject*>(on->bus()), QStringLiteral("volume"));
            });
        });
        return made;
    };
    Modulator* random = modulate("RandomizerModulator", music);
    Modulator* other = modulate("SidechainModulator", inB);
    select({ a, b }, a);
    EXPECT_TRUE(equivalents(random).isEmpty());
    // A randomiser added to the equivalent bus later recomputes the result.
    Modulator* same = modulate("RandomizerModulator", inB);
    EXPECT_EQ(equivalents(random), (Objects { same }));
    Q_UNUSED(other);
}

TEST_F(EventBulkEditTest, AutomationTracksFollowTheEquivalentTracksLists)
{
    GroupTrack* music = track(a, QStringLiteral("Music"));
    GroupTrack* inB = track(b, QStringLiteral("Music"));
    auto* bus = qobject_cast<AutomatableObject*>(busOf(music));
    auto* otherBus = qobject_cast<AutomatableObject*>(busOf(inB));
    ASSERT_TRUE(bus && otherBus);
    const auto automate = [&](AutomatableObject* object, AudioTrack* on) {
        AutomationTrack* made = nullptr;
        edit([&] {
            made = make<AutomationTrack>("AutomationTrack", [&](ManagedObject* track) {
                track->setPropertyValue("nameOfPropertyBeingAutomated", QStringLiteral("volume"));
                track->addRelationshipDestination("audioTrack", on);
                track->addRelationshipDestination("objectBeingAutomated", object);
            });
        });
        return made;
    };
    AutomationTrack* volume = automate(bus, music);
    ASSERT_NE(volume, nullptr);
    select({ a, b }, a);
    EXPECT_TRUE(equivalents(volume).isEmpty());
    AutomationTrack* theirs = automate(otherBus, inB);
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(equivalents(volume), (Objects { theirs }));
}

TEST_F(EventBulkEditTest, InTheMixerTheOtherSelectedBusesAreTheCurrentOnes)
{
    GroupTrack* first = track(a, QStringLiteral("One"));
    GroupTrack* second = track(a, QStringLiteral("Two"));
    GroupTrack* third = track(a, QStringLiteral("Three"));
    select({ busOf(first), busOf(second), busOf(third) }, busOf(first));
    EXPECT_EQ(equivalents(busOf(first)), (Objects { busOf(second), busOf(third) }));
    EXPECT_EQ(equivalents(chainOf(first)), (Objects { chainOf(second), chainOf(third) }));
}

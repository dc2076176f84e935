// Transitions: transition markers and regions with their twins, transition timelines with
// their lead-in, lead-out and length rules, and the transition sounds and their fades.
#include "ContainerSoundTestSupport.h"

#include "CurveShape.h"
#include "Model/AutomationPoint.h"
#include "Model/MarkerTrack.h"
#include "Model/Ruler.h"
#include "Model/TimelineRuler.h"
#include "Model/PropertyDescriptor.h"
#include "Model/Marker.h"
#include "Model/Runtime/RuntimeTransitionMarker.h"
#include "Model/Runtime/RuntimeTransitionModule.h"
#include "Model/Runtime/RuntimeTransitionTimeline.h"
#include "Model/TransitionMarker.h"
#include "Model/TransitionSounds.h"
#include "Model/TransitionTimeline.h"

#include "Model/Runtime/RuntimeGuid.h"

#include "zevo_timelinemodel.h"

#include <QSignalSpy>

#include <algorithm>

namespace {

// Builds transition markers, regions and transition timelines on the event of the base fixture,
// then compares the model objects with their runtime twins. Changes go mostly through edits, so
// undo and redo can be checked on both sides at once. A transition timeline holds source sounds,
// whose length gives the lead-in, and destination sounds, whose length gives the lead-out. Those
// two bound the timeline's length and the sounds' own lengths. The last test follows the same
// values into the runtime's record, where they are counted in samples.
class TransitionTest : public ContainerSoundTest
{
protected:
    // Makes a marker of the given entity and joins it to the event's first marker track and to the
    // timeline while it is being made, so it already belongs to both when its position is set. It
    // all happens in one edit.
    template <typename T> T* marker(const char* entityName, double position = 1.0)
    {
        T* made = nullptr;
        edit([&] {
            made = make<T>(entityName, [&](ManagedObject* object) {
                object->addRelationshipDestination("markerTrack", event->markerTracks().first());
                event->timeline()->addMarker(qobject_cast<Marker*>(object));
            });
            made->setPosition(position);
        });
        return made;
    }

    // A transition timeline of the length on the owner, with its default sounds.
    TransitionTimeline* timelineOf(Marker* owner, double length)
    {
        TransitionTimeline* made = nullptr;
        edit([&] {
            made = make<TransitionTimeline>("TransitionTimeline", [&](ManagedObject* object) {
                // The length is given before the owner is set. The default destination sounds are
                // expected at the timeline's end, so a length of 4 has them start at 4.
                object->setPropertyValue("length", length);
                // The relationship called "event" takes the owning marker here, not the event. The
                // event itself is read with timeline->event().
                object->addRelationshipDestination("event", owner);
            });
            made->setOwner(owner);
        });
        return made;
    }

    // Keeps the order of the timeline's modules. Callers take entries with value(index), which
    // gives null when there are too few, and assert on the pointer.
    template <typename T> QList<T*> soundsOf(const TransitionTimeline* timeline) const
    {
        QList<T*> result;
        for (Module* module : timeline->modules()) {
            if (auto* typed = qobject_cast<T*>(module))
                result.append(typed);
        }
        return result;
    }
};

} // namespace

TEST_F(TransitionTest, ProbabilityAndQuantisationReachTheTwinAsChanceAndInterval)
{
    auto* region = marker<TransitionRegion>("TransitionRegion");
    ASSERT_NE(region, nullptr);
    RuntimeTransitionRegion* twin = region->runtimeTransition();
    // The probability is stored while its switch is still off, so the twin's chance stays at 100.
    // Turning the switch on lets the 30 through, and undoing that single edit brings back 100.
    edit([&] { region->setTriggerProbability(30.0f); });
    EXPECT_FLOAT_EQ(twin->transitionChance(), 100.0f);
    edit([&] { region->setTriggerProbabilityEnabled(true); });
    EXPECT_FLOAT_EQ(twin->transitionChance(), 30.0f);
    undo();
    EXPECT_FLOAT_EQ(twin->transitionChance(), 100.0f);
    redo();
    EXPECT_FLOAT_EQ(twin->transitionChance(), 30.0f);

    const struct
    {
        int interval;
        int unit; // 1 bars, 2 eighth notes
        int multiplier;
    } intervals[] = {
        { 0, 0, 0 }, // Off
        { 4, 2, 3 }, // Dotted Quarter Note: three eighths
        { 5, 2, 2 }, // Quarter Note
        { 1, 1, 2 }, // Two Bars
        { 12, 1, 8 }, // Eight Bars
        { 13, 0, 0 },
        { -1, 0, 0 },
    };
    // One region runs through the whole table, so a row also has to clear what the row before it
    // left. Interval 13 follows Eight Bars and must turn unit 1 and multiplier 8 back into 0 and
    // 0, the same as Off.
    for (const auto& i : intervals) {
        edit([&] { region->setQuantizationInterval(i.interval); });
        EXPECT_EQ(twin->quantizationUnit(), i.unit) << i.interval;
        EXPECT_EQ(twin->quantizationMultiplier(), i.multiplier) << i.interval;
    }
    EXPECT_EQ(region->descriptor("quantizationInterval")->displayName(), "Quantization Interval");
    // This is the default the descriptor reports. The region made above started with the switch
    // off, as its chance of 100 showed.
    EXPECT_TRUE(region->descriptor("triggerProbabilityEnabled")->defaultValue().toBool());
}

TEST_F(TransitionTest, DestinationsLinkTheTwins)
{
    auto* transition = marker<TransitionMarker>("TransitionMarker", 4.0);
    auto* named = marker<NamedMarker>("NamedMarker", 2.0);
    ASSERT_NE(transition, nullptr);
    ASSERT_NE(named, nullptr);
    QSignalSpy destinations(transition, &TransitionMarker::destinationChanged);
    edit([&] { transition->setDestination(named); });
    EXPECT_EQ(transition->destination(), named);
    // The twin's link must point at the twin of the destination marker, not at the model object.
    EXPECT_EQ(transition->runtimeTransition()->linkTarget("destination"), named->markerRuntimeObject());
    ASSERT_EQ(destinations.size(), 1);
    // Undo has to clear the destination on both sides, in the model and in the twin's link.
    undo();
    EXPECT_EQ(transition->runtimeTransition()->linkTarget("destination"), nullptr);
    EXPECT_EQ(transition->destination(), nullptr);
    EXPECT_EQ(transition->uiName(), "Transition Marker");
}

TEST_F(TransitionTest, ShowingOneTransitionTimelineHidesTheOthers)
{
    auto* first = marker<TransitionMarker>("TransitionMarker", 1.0);
    auto* second = marker<TransitionMarker>("TransitionMarker", 2.0);
    auto* region = marker<TransitionRegion>("TransitionRegion", 3.0);
    // Markers and regions both get a timeline, because the rule of one visible transition timeline
    // holds across the two kinds.
    for (Marker* owner : QList<Marker*> { first, second, region })
        timelineOf(owner, 4.0);
    edit([&] { first->setTransitionTimelineVisible(true); });
    // Showing the region's timeline must hide the one of the first marker, without a call on that
    // marker.
    edit([&] { region->setTransitionTimelineVisible(true); });
    EXPECT_FALSE(first->isTransitionTimelineVisible());
    EXPECT_TRUE(region->isTransitionTimelineVisible());
    QSignalSpy shown(second, &TransitionMarker::uiTransitionTimelineVisibleChanged);
    edit([&] { second->setTransitionTimelineVisible(true); });
    EXPECT_TRUE(second->isTransitionTimelineVisible());
    EXPECT_FALSE(region->isTransitionTimelineVisible());
    EXPECT_FALSE(first->isTransitionTimelineVisible());
    // The second marker was hidden from the start, so it reports one change, to true.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.at(0).at(0).toBool());

    // Without a transition timeline the flag reads false.
    auto* bare = marker<TransitionMarker>("TransitionMarker", 5.0);
    edit([&] { bare->setTransitionTimelineVisible(true); });
    EXPECT_FALSE(bare->isTransitionTimelineVisible());
}

TEST_F(TransitionTest, ANewTransitionTimelineGetsASourceAndADestinationPerTrack)
{
    edit([&] { event->addGroupTrack(QStringLiteral("Music")); });
    // The fixture's event has one group track already. With the master track that makes three
    // tracks, hence three sources and three destinations below.
    ASSERT_EQ(event->groupTracks().size(), 2);
    auto* transition = marker<TransitionMarker>("TransitionMarker");
    TransitionTimeline* timeline = timelineOf(transition, 4.0);
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->transitionOwner(), transition);
    EXPECT_EQ(timeline->event(), event);
    EXPECT_EQ(transition->transitionTimeline(), timeline);
    const QList<TransitionSourceSound*> sources = soundsOf<TransitionSourceSound>(timeline);
    const QList<TransitionDestinationSound*> destinations = soundsOf<TransitionDestinationSound>(timeline);
    ASSERT_EQ(sources.size(), 3);
    ASSERT_EQ(destinations.size(), 3);
    // Collects the tracks of the sources. Three different entries for three sources prove that no
    // track got two.
    QSet<AudioTrack*> tracks;
    for (TransitionSourceSound* source : sources) {
        EXPECT_DOUBLE_EQ(source->start(), 0.0);
        EXPECT_DOUBLE_EQ(source->length(), 0.0);
        EXPECT_EQ(source->fallbackName(), "Source");
        tracks.insert(source->audioTrack());
    }
    for (TransitionDestinationSound* destination : destinations) {
        // A new destination sits at the timeline's end with no length, and a new source at its
        // start. Both lead-in and lead-out are therefore 0 at first.
        EXPECT_DOUBLE_EQ(destination->start(), 4.0);
        EXPECT_DOUBLE_EQ(destination->length(), 0.0);
        EXPECT_EQ(destination->fallbackName(), "Destination");
    }
    EXPECT_TRUE(tracks.contains(event->masterTrack()));
    EXPECT_EQ(tracks.size(), 3);
    EXPECT_DOUBLE_EQ(timeline->leadInLength(), 0.0);
    EXPECT_DOUBLE_EQ(timeline->leadOutLength(), 0.0);
    EXPECT_EQ(timeline->runtimeTransitionTimeline()->linkTarget("transitionMarker"), transition->markerRuntimeObject());

    // A group track added later gets its pair too.
    GroupTrack* added = nullptr;
    // The transition timeline exists already at this point, so it has to follow the event's tracks
    // and not just read them when it is made.
    edit([&] { added = event->addGroupTrack(QStringLiteral("Voices")); });
    const QList<TransitionSourceSound*> more = soundsOf<TransitionSourceSound>(timeline);
    ASSERT_EQ(more.size(), 4);
    EXPECT_EQ(soundsOf<TransitionDestinationSound>(timeline).size(), 4);
    EXPECT_TRUE(std::any_of(more.begin(), more.end(), [&](Module* s) { return s->audioTrack() == added; }));
}

TEST_F(TransitionTest, ATransitionTimelineShowsItsParentsTempoMapAndScale)
{
    auto* transition = marker<TransitionMarker>("TransitionMarker", 2.0);
    TransitionTimeline* timeline = timelineOf(transition, 4.0);
    // The tempo marker goes on the event's timeline, yet the transition timeline's ruler has to
    // show it.
    auto* tempo = marker<TempoMarker>("TempoMarker", 0.0);
    edit([&] { tempo->setTempo(90.0f); });
    ASSERT_FALSE(timeline->timelineRuler()->segments().isEmpty());
    // Reads the segment anew at each call, since a tempo change replaces the values. A beat lasts
    // 60 divided by the tempo: about 0.667 s at 90 and 0.4 s at 150.
    const auto beat = [&] { return timeline->timelineRuler()->segmentAt(1.0).beatLength; };
    EXPECT_EQ(timeline->timelineRuler()->segmentAt(1.0).marker.data(), tempo);
    EXPECT_NEAR(beat(), 60.0 / 90.0, 1e-9);
    edit([&] { tempo->setTempo(150.0f); });
    EXPECT_NEAR(beat(), 60.0 / 150.0, 1e-9);
    event->timeline()->ruler()->setScaleRatio(3.0);
    EXPECT_DOUBLE_EQ(timeline->ruler()->scaleRatio(), 3.0);
}

TEST_F(TransitionTest, LengthNeverDropsBelowLeadInPlusLeadOutAndDestinationsFollowTheEnd)
{
    auto* region = marker<TransitionRegion>("TransitionRegion", 2.0);
    TransitionTimeline* timeline = timelineOf(region, 10.0);
    TransitionSourceSound* source = soundsOf<TransitionSourceSound>(timeline).value(0);
    TransitionDestinationSound* destination = soundsOf<TransitionDestinationSound>(timeline).value(0);
    ASSERT_TRUE(source && destination);
    // The source gives a lead-in of 2. The destination runs from 7 to 10, the timeline's end, and
    // gives a lead-out of 3.
    edit([&] {
        source->setLength(2.0);
        destination->setStart(7.0);
        destination->setLength(3.0);
    });
    EXPECT_DOUBLE_EQ(timeline->leadInLength(), 2.0);
    EXPECT_DOUBLE_EQ(timeline->leadOutLength(), 3.0);
    QSignalSpy lengths(timeline, &Parameter::lengthChanged);

    // The request for 1 is raised to lead-in plus lead-out, 2 + 3 = 5. The timeline thus shrinks
    // from 10 by 5, and the destination's start moves from 7 to 2, so it still finishes at the
    // end.
    edit([&] { timeline->setLength(1.0); });
    EXPECT_DOUBLE_EQ(timeline->timelineLength(), 5.0);
    // The real change, -5, not the one asked for.
    EXPECT_DOUBLE_EQ(destination->start(), 2.0);
    EXPECT_DOUBLE_EQ(timeline->runtimeTransitionTimeline()->length(), 5.0);
    EXPECT_DOUBLE_EQ(timeline->ruler()->maximum(), 5.0);
    EXPECT_FALSE(lengths.isEmpty());

    // Growing from 5 to 8 shifts the destination by 3, from 2 to 5. Undo must take back the
    // length, the shifted start and the twin's length together.
    edit([&] { timeline->setLength(8.0); });
    EXPECT_DOUBLE_EQ(destination->start(), 5.0);
    undo();
    EXPECT_DOUBLE_EQ(timeline->timelineLength(), 5.0);
    EXPECT_DOUBLE_EQ(destination->start(), 2.0);
    EXPECT_DOUBLE_EQ(timeline->runtimeTransitionTimeline()->length(), 5.0);
}

TEST_F(TransitionTest, RemovingTheTimelineKeepsTheLastReportedLengths)
{
    auto* transition = marker<TransitionMarker>("TransitionMarker", 2.0);
    TransitionTimeline* timeline = timelineOf(transition, 6.0);
    TransitionDestinationSound* destination = soundsOf<TransitionDestinationSound>(timeline).value(0);
    // The destination fills 4.5 to 6, up to the end of the timeline, which makes the lead-out 1.5.
    edit([&] {
        destination->setStart(4.5);
        destination->setLength(1.5);
    });
    EXPECT_DOUBLE_EQ(transition->transitionLength(transition), 6.0);
    EXPECT_DOUBLE_EQ(transition->leadOutLength(transition), 1.5);
    QSignalSpy changed(transition, &TransitionMarker::transitionTimelineChanged);
    edit([&] { timeline->deleteObject(); });
    EXPECT_EQ(transition->transitionTimeline(), nullptr);
    ASSERT_EQ(changed.size(), 1);
    // The change signal carries the new timeline, which is null after the removal.
    EXPECT_EQ(changed.at(0).at(0).value<TransitionTimeline*>(), nullptr);
    // With no timeline left to ask, the marker answers with the lengths it last reported and does
    // not fall back to 0.
    EXPECT_DOUBLE_EQ(transition->transitionLength(transition), 6.0);
    EXPECT_DOUBLE_EQ(transition->leadOutLength(transition), 1.5);
}

TEST_F(TransitionTest, TransitionSoundsStayWithinTheirTimeline)
{
    auto* transition = marker<TransitionMarker>("TransitionMarker");
    TransitionTimeline* timeline = timelineOf(transition, 4.0);
    TransitionSourceSound* source = soundsOf<TransitionSourceSound>(timeline).value(0);
    TransitionDestinationSound* destination = soundsOf<TransitionDestinationSound>(timeline).value(0);
    QList<TransitionDestinationSound*> others = soundsOf<TransitionDestinationSound>(timeline);
    ASSERT_TRUE(source && destination);
    // Lead-out 1, lead-in 1.
    edit([&] {
        destination->setStart(3.0);
        destination->setLength(1.0);
        // The lead-in comes from another source, so the source under test still has length 0 when
        // its limits are tried.
        soundsOf<TransitionSourceSound>(timeline).value(1)->setLength(1.0);
    });
    ASSERT_DOUBLE_EQ(timeline->leadOutLength(), 1.0);
    ASSERT_DOUBLE_EQ(timeline->leadInLength(), 1.0);
    const struct
    {
        double asked;
        // A source may reach up to the lead-out: 4 - 1 = 3, so 5 is cut to 3, and -1 is raised to
        // 0. The last row matters beyond the loop, as its 2.5 is the longest source afterwards and
        // becomes the lead-in used below.
        double length;
    } sourceLengths[] = { { 5.0, 3.0 }, { -1.0, 0.0 }, { 2.5, 2.5 } };
    for (const auto& l : sourceLengths) {
        edit([&] { source->setLength(l.asked); });
        EXPECT_DOUBLE_EQ(source->length(), l.length) << l.asked;
    }
    // A destination never grows beyond length minus lead-in (now 2.5), never below 0.
    TransitionDestinationSound* other = others.value(1);
    ASSERT_NE(other, nullptr);
    edit([&] {
        other->setStart(2.0);
        other->setLength(2.0);
    });
    ASSERT_DOUBLE_EQ(timeline->leadInLength(), 2.5);
    // The start is pulled far to the left while the end stays at 4. The length stops at 4 - 2.5 =
    // 1.5, where the lead-in ends.
    edit([&] { other->trimStart(-5.0); });
    EXPECT_DOUBLE_EQ(other->length(), 1.5);
    EXPECT_DOUBLE_EQ(other->end(), 4.0);
    // Trimming past the sound's end leaves a length of 0, not a negative one.
    edit([&] { other->trimStart(10.0); });
    EXPECT_DOUBLE_EQ(other->length(), 0.0);

    // Clamping leaves them as they are.
    edit([&] { source->clampToRange(Module::Range(10.0, 20.0)); });
    // The range from 10 to 20 lies wholly outside the 4 s timeline, so a clamp that took effect
    // would show in these values.
    EXPECT_DOUBLE_EQ(source->start(), 0.0);
    EXPECT_DOUBLE_EQ(source->length(), 2.5);
    EXPECT_TRUE(source->isInGraph());
}

TEST_F(TransitionTest, CrossfadePartnersOverlapByMoreThanAMillisecond)
{
    auto* transition = marker<TransitionMarker>("TransitionMarker");
    TransitionTimeline* timeline = timelineOf(transition, 4.0);
    // On the same track: the first source and the first destination of the event's group track.
    AudioTrack* shared = track;
    TransitionSourceSound* source = nullptr;
    TransitionDestinationSound* destination = nullptr;
    // The pair is matched by track, because the order of the sounds in the timeline says nothing
    // here about which track they are on.
    for (TransitionSourceSound* s : soundsOf<TransitionSourceSound>(timeline)) {
        if (s->audioTrack() == shared)
            source = s;
    }
    for (TransitionDestinationSound* d : soundsOf<TransitionDestinationSound>(timeline)) {
        if (d->audioTrack() == shared)
            destination = d;
    }
    ASSERT_TRUE(source && destination);
    const struct
    {
        // The limit itself is not enough: 0.001 s makes no partners, 0.0011 s does.
        double overlap;
        bool partners;
    } overlaps[] = { { 0.001, false }, { 0.0011, true }, { 0.5, true } };
    for (const auto& o : overlaps) {
        edit([&] {
            // The source ends at 2 and the destination starts the overlap earlier, at 1.999,
            // 1.9989 and 1.5.
            source->setLength(2.0, false);
            destination->setStart(2.0 - o.overlap, false);
            destination->setLength(1.0, false);
        });
        EXPECT_EQ(destination->canCrossfadeIn(source), o.partners) << o.overlap;
        EXPECT_EQ(source->canCrossfadeOut(destination), o.partners) << o.overlap;
        // Plain overlap holds in the three cases, even at one millisecond. Being crossfade
        // partners is the stricter condition.
        EXPECT_EQ(source->isOverlappedAtEndBy(destination), true) << o.overlap;
        EXPECT_EQ(destination->isOverlappedAtStartBy(source), true) << o.overlap;
    }
}

TEST_F(TransitionTest, DefaultFadesTakeTheSoundsOwnClassAndPassMinus3dBHalfway)
{
    auto* transition = marker<TransitionMarker>("TransitionMarker");
    TransitionTimeline* timeline = timelineOf(transition, 4.0);
    TransitionSourceSound* source = soundsOf<TransitionSourceSound>(timeline).value(0);
    TransitionDestinationSound* destination = soundsOf<TransitionDestinationSound>(timeline).value(0);
    const struct
    {
        Module* sound;
        bool in;
        // The entity follows the kind of sound and not the direction of the fade: a destination's
        // fade-out is also made from TransitionDestinationFadeInCurve. The direction shows in the
        // sign of the shape.
        const char* entity;
        float shape;
    } fades[] = {
        { destination, true, "TransitionDestinationFadeInCurve", -0.25472f },
        { destination, false, "TransitionDestinationFadeInCurve", 0.25472f },
        { source, true, "TransitionSourceFadeOutCurve", -0.25472f },
        { source, false, "TransitionSourceFadeOutCurve", 0.25472f },
    };
    for (const auto& f : fades) {
        SCOPED_TRACE(testing::Message() << f.entity << (f.in ? " in" : " out"));
        ManagedObjectPtr made;
        edit([&] { made = f.in ? f.sound->createFadeInCurve() : f.sound->createFadeOutCurve(); });
        auto* fade = qobject_cast<TransitionFadeCurve*>(made.data());
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(fade->entity()->name(), f.entity);
        AutomationPoint* start = fade->startPoint();
        ASSERT_NE(start, nullptr);
        EXPECT_NEAR(start->curveShape(), f.shape, 1e-5);
        const float from = start->value();
        const float to = fade->endPoint()->value();
        EXPECT_FLOAT_EQ(from, f.in ? 0.0f : 1.0f);
        // Blends from the start value to the end value by the curve's share at half time. A fade
        // from 0 to 1 needs a share of 0.708 there, a fade from 1 to 0 needs 0.292, since 1 -
        // 0.292 = 0.708. A level of -3 dB is 10^(-3/20), about 0.708.
        const float middle = from + (to - from) * start->effectiveCurveShape().valueAt(0.5f);
        EXPECT_NEAR(middle, 0.708f, 5e-4);
    }
}

TEST_F(TransitionTest, TransitionFadesLinkToTheirSoundsTwin)
{
    auto* transition = marker<TransitionMarker>("TransitionMarker");
    TransitionTimeline* timeline = timelineOf(transition, 4.0);
    TransitionSourceSound* source = soundsOf<TransitionSourceSound>(timeline).value(0);
    // The length comes first, so that a fade-out starting at 1 has a second of sound left to
    // cover. Setting the fade start also creates the curve, which is why undoing this one edit
    // removes it again.
    edit([&] {
        source->setLength(2.0);
        source->setFadeOutStart(1.0);
    });
    auto* fade = qobject_cast<TransitionFadeCurve*>(source->fadeOutCurve());
    ASSERT_NE(fade, nullptr);
    // The fade's twin names the sound's twin as its owner, so the two runtime objects are tied
    // together like the model objects.
    EXPECT_EQ(fade->transitionRuntime()->linkTarget("owner"), source->runtimeObject());
    auto* twin = qobject_cast<RuntimeTransitionModule*>(source->runtimeObject());
    ASSERT_NE(twin, nullptr);
    // The lead-out sits at the sound's end.
    EXPECT_DOUBLE_EQ(twin->start() + twin->length(), 2.0);
    undo();
    EXPECT_EQ(source->fadeOutCurve(), nullptr);
}

TEST_F(TransitionTest, ItsParentTimelineFollowsATransitionTimelineWhileItIsAttached)
{
    auto* transition = marker<TransitionMarker>("TransitionMarker", 2.0);
    TransitionTimeline* timeline = timelineOf(transition, 4.0);
    ASSERT_NE(timeline, nullptr);
    Timeline* parent = event->timeline();
    // With no cursor set in the transition timeline yet, the parent counts itself as the active
    // one.
    EXPECT_EQ(parent->activeCursorParameter(), parent);
    // Setting the cursor in the child makes the child active for the cursor. The playhead is
    // tracked separately and switches with its own call below.
    edit([&] { timeline->setCursorPositionFromRuntime(1.5); });
    EXPECT_EQ(parent->activeCursorParameter(), timeline);
    timeline->setPlayheadPosition(0.5);
    EXPECT_EQ(parent->activePlayheadParameter(), timeline);
    // The spy listens to the parent while the edit changes the child's length.
    QSignalSpy lengths(parent, &Parameter::lengthChanged);
    edit([&] { timeline->setLength(6.0); });
    EXPECT_FALSE(lengths.isEmpty()) << "the parent's length takes the transition in";

    // Removed, it no longer counts, and the parent is active again.
    edit([&] { timeline->deleteObject(); });
    // The parent must let go of the deleted timeline for the cursor as well as for the playhead.
    EXPECT_EQ(parent->activeCursorParameter(), parent);
    EXPECT_EQ(parent->activePlayheadParameter(), parent);
    edit([&] { parent->setCursorPositionFromRuntime(3.0); });
    EXPECT_EQ(parent->activeCursorParameter(), parent);
}

TEST_F(TransitionTest, ATransitionReachesTheRuntimeInSamplesAndItsTimelineLengthsAreZeroedWhenItGoes)
{
    auto* destination = marker<NamedMarker>("NamedMarker", 0.5);
    auto* transition = marker<TransitionMarker>("TransitionMarker", 2.0);
    edit([&] { transition->setDestination(destination); });
    RuntimeTransitionMarker* twin = transition->runtimeTransition();
    ASSERT_TRUE(twin->isValid());
    // Looks the record up in the runtime at each call and gives null when it is not found. Checks
    // after an edit therefore read the current record and not a pointer kept from before.
    const auto region = [&]() -> const Zevo::TransitionRegion* {
        Zevo::KeyedRecord<Zevo::TimelineModel, Zevo::TransitionRegion> info {};
        Zevo::TransitionRegionHandle handle = twin->transitionRegionHandle();
        return handle.find(&info) == ZEVO_OK ? info.record : nullptr;
    };
    ASSERT_NE(region(), nullptr);
    // Times arrive as samples at 48000 per second, so 2 s is 96000. Start and end are equal
    // because a transition marker is a point without length.
    EXPECT_EQ(region()->mStart, 96000u);
    EXPECT_EQ(region()->mEnd, 96000u);
    EXPECT_TRUE(region()->mDestination == QUuid_toZevoGuid(destination->id()));
    edit([&] { transition->setPosition(2.5); });
    EXPECT_EQ(region()->mStart, 120000u);

    TransitionTimeline* timeline = timelineOf(transition, 4.0);
    ASSERT_NE(timeline, nullptr);
    ASSERT_TRUE(timeline->runtimeTransitionTimeline()->isValid());
    TransitionSourceSound* source = soundsOf<TransitionSourceSound>(timeline).value(0);
    TransitionDestinationSound* arrival = soundsOf<TransitionDestinationSound>(timeline).value(0);
    ASSERT_TRUE(source && arrival);
    // In samples the 4 s timeline is 192000, the 1.5 s lead-in 72000 and the 0.5 s lead-out 24000.
    edit([&] {
        source->setLength(1.5);
        arrival->setStart(3.5);
        arrival->setLength(0.5);
    });
    EXPECT_EQ(region()->mLength, 192000u);
    EXPECT_EQ(region()->mLeadInLength, 72000u);
    EXPECT_EQ(region()->mLeadOutLength, 24000u);

    edit([&] { timeline->deleteObject(); });
    ASSERT_NE(region(), nullptr) << "the marker keeps its region";
    // The runtime record drops to 0 here, although the model's marker goes on answering with its
    // last reported lengths after such a removal.
    EXPECT_EQ(region()->mLength, 0u);
    EXPECT_EQ(region()->mLeadInLength, 0u);
    EXPECT_EQ(region()->mLeadOutLength, 0u);
    // Undoing the deletion must send the lengths to the runtime again, not just bring the timeline
    // back in the model.
    undo();
    EXPECT_EQ(region()->mLength, 192000u);
    EXPECT_EQ(region()->mLeadInLength, 72000u);

    // Deleting the destination takes the region down.
    edit([&] { destination->deleteObject(); });
    EXPECT_FALSE(twin->isValid());
    // The marker still exists in the model, but without its destination the runtime holds no
    // region for it and the lookup finds nothing.
    EXPECT_EQ(region(), nullptr);
}

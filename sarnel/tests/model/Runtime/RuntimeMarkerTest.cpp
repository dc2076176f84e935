// Marker and region twins on a running event's timeline: positions and lengths in samples,
// names, tempo and time signature, sustain points, loop regions jumping back to their start,
// transition markers and regions with their destination, chance, priority and quantization.
#include "RuntimeEventTestSupport.h"

#include "Model/Runtime/RuntimeMarker.h"
#include "Model/Runtime/RuntimeParameter.h"
#include "Model/Runtime/RuntimeParameterCondition.h"
#include "Model/Runtime/RuntimeTransitionMarker.h"
#include "Model/Runtime/RuntimeTransitionTimeline.h"

#include "zevo_timelinemodel.h"

namespace {

// Checks what marker and region twins write into the runtime's timeline model. A test builds twins
// with make, which leaves them off any timeline. Setting mTimeline lets them into the model, and
// named, region and sustainPoints read the result back from there. Positions and lengths go in as
// seconds and come out as samples at 48000 per second. The fixture owns the twins made this way
// until TearDown, so the order in which a test makes them decides the order in which they are
// destroyed.
class RuntimeMarkerTest : public RuntimeEventTest
{
protected:
    // The twin gets no timeline here, so a test can set further values first and see them pushed
    // when it joins one. The returned pointer is borrowed; markers keeps the ownership.
    template <typename T> T* make(double position, double length = 0.0)
    {
        auto made = std::make_unique<T>(QUuid::createUuid(), event);
        made->setPosition(position);
        made->setLength(length);
        T* twin = made.get();
        markers.push_back(std::move(made));
        return twin;
    }
    void TearDown() override
    {
        // Transition markers first: they depend on their destinations.
        for (auto it = markers.rbegin(); it != markers.rend(); ++it)
            it->reset();
        RuntimeEventTest::TearDown();
    }
    // Asked of the handle at each call and possibly null; named and sustainPoints then report
    // nothing instead of crashing.
    Zevo::TimelineModel* model() const { return timeline->timelineHandle().model(); }
    // Searches by the twin's own id, so null means that the model holds no named marker under it.
    // It serves loop regions too, whose start is a named marker carrying the loop's id.
    const Zevo::NamedMarker* named(const RuntimeObject* twin) const
    {
        return model() ? model()->findMarker(QUuid_toZevoGuid(twin->id())) : nullptr;
    }
    // Any result other than ZEVO_OK becomes null, which is how the tests see that a region is
    // absent.
    static const Zevo::TransitionRegion* region(const RuntimeMarker* twin)
    {
        Zevo::KeyedRecord<Zevo::TimelineModel, Zevo::TransitionRegion> info {};
        Zevo::TransitionRegionHandle handle = twin->transitionRegionHandle();
        return handle.find(&info) == ZEVO_OK ? info.record : nullptr;
    }
    // Copies the whole list, so a comparison also catches a stale point left behind by a move.
    std::vector<quint32> sustainPoints() const
    {
        std::vector<quint32> points;
        for (int i = 0; model() && i < int(model()->mSustainPoints.count()); ++i)
            points.push_back(model()->mSustainPoints[i]);
        return points;
    }

    std::vector<std::unique_ptr<RuntimeMarker>> markers;
};

} // namespace

TEST_F(RuntimeMarkerTest, NamedMarkersTakeTheirPositionInSamplesAndTheirNameInLatin1)
{
    auto* marker = make<RuntimeNamedMarker>(2.5);
    marker->setName(QStringLiteral("Intro"));
    EXPECT_EQ(named(marker), nullptr) << "nothing before the marker lies on a timeline";
    marker->mTimeline.setTarget(timeline);
    ASSERT_TRUE(marker->isValid());
    const Zevo::NamedMarker* made = named(marker);
    ASSERT_NE(made, nullptr);
    // 2.5 s at 48000 samples per second is 120000.
    EXPECT_EQ(made->mPosition, 120000u);
    EXPECT_STREQ(made->mName.c_str(), "Intro");

    marker->setName(QStringLiteral("Caf\u00e9"));
    // The accented letter must arrive as the single Latin-1 byte E9; UTF-8 would give the two
    // bytes C3 A9 and fail here.
    EXPECT_STREQ(named(marker)->mName.c_str(), "Caf\xe9");
    marker->setPosition(0.5);
    EXPECT_EQ(named(marker)->mPosition, 24000u);

    // Off the timeline the marker goes; values set meanwhile come back with it.
    marker->mTimeline.setTarget(nullptr);
    EXPECT_EQ(named(marker), nullptr);
    marker->setPosition(1.0);
    marker->mTimeline.setTarget(timeline);
    ASSERT_NE(named(marker), nullptr);
    // 1.0 s was set while the marker was away, so 48000 and not the earlier 24000 shows that the
    // stored value is pushed on return.
    EXPECT_EQ(named(marker)->mPosition, 48000u);
    EXPECT_STREQ(named(marker)->mName.c_str(), "Caf\xe9");
}

TEST_F(RuntimeMarkerTest, TempoMarkersPushTempoAndTimeSignature)
{
    auto* marker = make<RuntimeTempoMarker>(1.0);
    EXPECT_EQ(marker->numerator(), 4);
    EXPECT_EQ(marker->denominator(), 4);
    // Set before the timeline is, so the tempo has to be pushed when the runtime marker is made.
    marker->setTempo(90.0f);
    marker->mTimeline.setTarget(timeline);
    ASSERT_TRUE(marker->isValid());
    const Zevo::TempoMarker* made = model()->findTempoMarker(QUuid_toZevoGuid(marker->id()));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mPosition, 48000u);
    EXPECT_FLOAT_EQ(made->mTempo, 90.0f);
    EXPECT_EQ(made->mTimeSignature.upper, 4u);
    EXPECT_EQ(made->mTimeSignature.lower, 4u);
    marker->setTimeSignature(3, 4);
    // Looked up again, so that the check does not rely on the earlier record surviving the change.
    made = model()->findTempoMarker(QUuid_toZevoGuid(marker->id()));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mTimeSignature.upper, 3u);
    EXPECT_EQ(made->mTimeSignature.lower, 4u);
    marker->setHeldInvalid(true);
    EXPECT_EQ(model()->findTempoMarker(QUuid_toZevoGuid(marker->id())), nullptr);
}

TEST_F(RuntimeMarkerTest, SustainPointsMoveAndAnInvalidOneOnlyStoresItsPosition)
{
    auto* point = make<RuntimeSustainPoint>(1.0);
    point->mTimeline.setTarget(timeline);
    EXPECT_EQ(sustainPoints(), (std::vector<quint32> { 48000 }));
    point->setPosition(2.0);
    // One entry at 96000: the point moved, and no second one was added.
    EXPECT_EQ(sustainPoints(), (std::vector<quint32> { 96000 }));
    point->setHeldInvalid(true);
    EXPECT_TRUE(sustainPoints().empty());
    point->setPosition(3.0);
    EXPECT_TRUE(sustainPoints().empty());
    point->setHeldInvalid(false);
    // 3.0 s was only stored while the point was held invalid; 144000 shows it is used once the
    // point is back.
    EXPECT_EQ(sustainPoints(), (std::vector<quint32> { 144000 }));
}

TEST_F(RuntimeMarkerTest, ALoopRegionJumpsFromItsEndBackToItsStart)
{
    auto* loop = make<RuntimeLoopRegion>(1.0, 3.0);
    loop->setPriority(2);
    loop->mTimeline.setTarget(timeline);
    ASSERT_TRUE(loop->isValid());
    const Zevo::NamedMarker* start = named(loop);
    const Zevo::TransitionRegion* end = region(loop);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(start->mPosition, 48000u);
    // The loop's end is a region of no width at start plus length: (1.0 + 3.0) * 48000 = 192000.
    EXPECT_EQ(end->mStart, 192000u);
    EXPECT_EQ(end->mEnd, 192000u);
    // The destination is the loop's own id, under which its start marker is filed.
    EXPECT_TRUE(end->mDestination == QUuid_toZevoGuid(loop->id()));
    EXPECT_EQ(end->mPriorityIndex, 2);
    EXPECT_EQ(end->mAllowImmediateTransitions, 0) << "only transition markers jump at once";

    loop->setLength(2.0);
    // The end follows the length, (1.0 + 2.0) * 48000 = 144000, while the start stays put.
    EXPECT_EQ(region(loop)->mStart, 144000u);
    EXPECT_EQ(region(loop)->mEnd, 144000u);
    EXPECT_EQ(named(loop)->mPosition, 48000u);

    loop->setHeldInvalid(true);
    EXPECT_EQ(named(loop), nullptr);
    EXPECT_EQ(region(loop), nullptr);
}

TEST_F(RuntimeMarkerTest, TransitionsJumpToTheirDestinationWithTheirChance)
{
    auto* destination = make<RuntimeNamedMarker>(0.5);
    destination->mTimeline.setTarget(timeline);
    auto* marker = make<RuntimeTransitionMarker>(4.0);
    auto* area = make<RuntimeTransitionRegion>(1.0, 0.5);
    area->setQuantization(5); // "Quarter Note"
    // The cast gives both list entries one type, without which the braced list could not be
    // deduced.
    for (RuntimeTransitionMarker* twin : { marker, static_cast<RuntimeTransitionMarker*>(area) }) {
        twin->mTimeline.setTarget(timeline);
        EXPECT_FALSE(twin->isValid()) << "no destination yet";
        twin->mDestination.setTarget(destination);
        ASSERT_TRUE(twin->isValid());
        ASSERT_NE(region(twin), nullptr);
        EXPECT_TRUE(region(twin)->mDestination == QUuid_toZevoGuid(destination->id()));
    }
    const struct
    {
        const RuntimeMarker* twin;
        quint32 start;
        quint32 end;
        bool immediate;
        quint32 unit;
        // The marker has no length, so it starts and ends at 4.0 * 48000 = 192000. The area runs
        // from 1.0 s to 1.5 s, which is 48000 to 72000. Its quantization index 5 arrives as unit 2
        // with multiplier 2.
        quint32 multiplier;
    } made[] = {
        { marker, 192000, 192000, true, 0, 0 },
        { area, 48000, 72000, false, 2, 2 },
    };
    for (const auto& m : made) {
        const Zevo::TransitionRegion* r = region(m.twin);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->mStart, m.start);
        EXPECT_EQ(r->mEnd, m.end);
        EXPECT_EQ(r->mAllowImmediateTransitions != 0, m.immediate);
        EXPECT_EQ(r->mQuantization.unit, m.unit);
        EXPECT_EQ(r->mQuantization.multiplier, m.multiplier);
    }
    area->setQuantization(0);
    EXPECT_EQ(region(area)->mQuantization.multiplier, 0u);
    EXPECT_EQ(region(area)->mQuantization.unit, 0u);

    // The chance is 100 while the probability is off, whatever is stored.
    const struct
    {
        bool enabled;
        float probability;
        float chance;
    } chances[] = { { false, 30, 100 }, { true, 30, 30 }, { true, 70, 70 }, { false, 70, 100 } };
    // The rows run on the same marker, so the last one also shows that switching the probability
    // off brings 100 back although 70 is stored.
    for (const auto& c : chances) {
        marker->setTriggerProbabilityEnabled(c.enabled);
        marker->setTriggerProbability(c.probability);
        EXPECT_FLOAT_EQ(region(marker)->mTransitionChance, c.chance) << c.enabled << " " << c.probability;
    }
    marker->setPriority(3);
    EXPECT_EQ(region(marker)->mPriorityIndex, 3);

    // A destination that goes takes the regions that lead to it.
    destination->setHeldInvalid(true);
    EXPECT_FALSE(marker->isValid());
    EXPECT_FALSE(area->isValid());
    EXPECT_EQ(region(marker), nullptr);
    EXPECT_EQ(region(area), nullptr);
    destination->setHeldInvalid(false);
    ASSERT_NE(region(marker), nullptr);
    // The region is rebuilt from the twin's stored values: the last row above left the probability
    // off, hence 100, and the priority of 3 set afterwards returns as well.
    EXPECT_FLOAT_EQ(region(marker)->mTransitionChance, 100.0f);
    EXPECT_EQ(region(marker)->mPriorityIndex, 3);
}

TEST_F(RuntimeMarkerTest, ATransitionTimelineIsAddressedThroughItsMarkersRegion)
{
    auto* destination = make<RuntimeNamedMarker>(0.0);
    destination->mTimeline.setTarget(timeline);
    auto* marker = make<RuntimeTransitionMarker>(2.0);
    marker->mTimeline.setTarget(timeline);
    marker->mDestination.setTarget(destination);
    ASSERT_TRUE(marker->isValid());
    auto transition = std::make_unique<RuntimeTransitionTimeline>(QUuid::createUuid(), event);
    transition->setLength(1.0);
    transition->setLeadInLength(0.25);
    transition->setLeadOutLength(0.5);
    transition->mTransitionMarker.setTarget(marker);
    // This twin is the one the base fixture provides, not one of the markers made here.
    transition->setOwner(twin);
    ASSERT_TRUE(transition->isValid());
    const Zevo::TransitionRegion* r = region(marker);
    ASSERT_NE(r, nullptr);
    // The three lengths of 1.0, 0.25 and 0.5 s land in fields of the marker's region, which is why
    // the timeline needs that marker to be valid.
    EXPECT_EQ(r->mLength, 48000u);
    EXPECT_EQ(r->mLeadInLength, 12000u);
    EXPECT_EQ(r->mLeadOutLength, 24000u);

    // A marker on the transition timeline lies on the event's main timeline.
    auto* inner = make<RuntimeNamedMarker>(0.25);
    inner->mTimeline.setTarget(transition.get());
    ASSERT_TRUE(inner->isValid());
    ASSERT_NE(named(inner), nullptr);
    EXPECT_EQ(named(inner)->mPosition, 12000u);
    inner->mTimeline.setTarget(nullptr);

    // The marker going takes its transition timeline down first: the lengths are zeroed.
    marker->setHeldInvalid(true);
    EXPECT_FALSE(transition->isValid());
    EXPECT_EQ(region(marker), nullptr);
    marker->setHeldInvalid(false);
    // Destroyed while the marker it targets is still alive in markers.
    transition.reset();
}

TEST_F(RuntimeMarkerTest, ARegionsConditionsGoToItsRuntimeRegion)
{
    RuntimeGameParameter speed(QUuid::createUuid(), 0, event);
    speed.setRange(0.0, 10.0);
    speed.setOwner(twin);
    ASSERT_TRUE(speed.isValid());
    auto* destination = make<RuntimeNamedMarker>(0.0);
    destination->mTimeline.setTarget(timeline);
    auto* marker = make<RuntimeTransitionMarker>(2.0);
    marker->mTimeline.setTarget(timeline);
    marker->mDestination.setTarget(destination);
    ASSERT_NE(region(marker), nullptr);
    // Reads the region afresh at each call and checks on the way that each condition names the
    // speed parameter. A missing region gives an empty list, hence the separate check above that
    // it exists.
    const auto conditions = [&] {
        std::vector<std::pair<float, float>> ranges;
        const Zevo::TransitionRegion* r = region(marker);
        for (int i = 0; r && i < int(r->mConditions.count()); ++i) {
            EXPECT_TRUE(r->mConditions[i].parameter == speed.parameterHandle().id());
            ranges.emplace_back(r->mConditions[i].minimum, r->mConditions[i].maximum);
        }
        return ranges;
    };
    using Ranges = std::vector<std::pair<float, float>>;

    RuntimeParameterCondition condition(event);
    condition.setMinimum(2.0);
    condition.setMaximum(3.0);
    condition.mOwner.setTarget(marker);
    condition.mParameter.setTarget(&speed);
    ASSERT_TRUE(condition.isValid());
    EXPECT_EQ(conditions(), (Ranges { { 2.0f, 3.0f } }));
    condition.setMaximum(4.0);
    // Still one range: the changed maximum replaces the old condition and does not add a second.
    EXPECT_EQ(conditions(), (Ranges { { 2.0f, 4.0f } }));
    condition.mParameter.setTarget(nullptr);
    EXPECT_TRUE(conditions().empty());

    // An owner without a runtime region: nothing is added or removed.
    RuntimeParameterCondition bare(event);
    bare.setMinimum(1.0);
    bare.setMaximum(2.0);
    bare.mOwner.setTarget(destination);
    bare.mParameter.setTarget(&speed);
    // The condition is valid even though a named marker has no transition region to put it in.
    ASSERT_TRUE(bare.isValid());
    bare.setMaximum(5.0);
    bare.mParameter.setTarget(nullptr);
    EXPECT_TRUE(conditions().empty());
    // Both conditions let go of their owners before they go out of scope, as the markers live on
    // until TearDown.
    condition.mOwner.setTarget(nullptr);
    bare.mOwner.setTarget(nullptr);
}

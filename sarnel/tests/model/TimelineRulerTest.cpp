// The axis ruler's grid steps and snapping, and the timeline's tempo map: seconds to bars
// and beats and back across tempo and time-signature changes.
#include "EventModelTestSupport.h"

#include "Model/Marker.h"
#include "Model/MarkerTrack.h"
#include "Model/Ruler.h"
#include "Model/Runtime/RuntimeMarker.h"
#include "Model/Timeline.h"
#include "Model/TimelineRuler.h"
#include "TempoPointSupport.h"

#include <QSignalSpy>

namespace {

std::string text(const MusicalTime& b)
{
    return std::to_string(b.bar) + "." + std::to_string(b.beat) + "." + std::to_string(b.subdivision);
}


} // namespace

TEST(RulerTest, NiceStepsAreOneTwoOrFiveTimesAPowerOfTen)
{
    struct Case
    {
        double x;
        double step;
        int exponent;
    };
    const Case cases[] = { { 0.3, 0.5, -1 }, { 1.0, 1.0, 0 }, { 7.0, 10.0, 1 }, { 250.0, 500.0, 2 },
        { 0.01, 0.01, -2 }, { 1.5, 2.0, 0 } };
    for (const Case& c : cases) {
        int exponent = 99;
        EXPECT_DOUBLE_EQ(Ruler::niceStep(c.x, 1, &exponent), c.step) << c.x;
        EXPECT_EQ(exponent, c.exponent) << c.x;
    }
}

TEST(RulerTest, StepsSnapsAndRangeSignalsFollowTheScale)
{
    Ruler ruler(0.0, 10.0);
    ruler.setScaleRatio(0.01);
    EXPECT_DOUBLE_EQ(ruler.step(0.0), 0.5);
    EXPECT_DOUBLE_EQ(ruler.minorStep(0.0), 0.1);
    ruler.setScaleRatio(0.05); // minor step 0.5
    struct Case
    {
        double from;
        int direction;
        double expected;
    };
    const Case steps[] = { { 2.0, 1, 2.5 }, { 2.0, -1, 1.5 }, { 2.0, 0, 2.0 } };
    for (const Case& c : steps)
        EXPECT_DOUBLE_EQ(ruler.stepFrom(c.from, c.direction, true), c.expected) << c.direction;
    EXPECT_DOUBLE_EQ(ruler.snap(0.74, false), 0.5);
    EXPECT_DOUBLE_EQ(ruler.snap(0.75, false), 1.0);
    QSignalSpy ranges(&ruler, &Ruler::rangeChanged);
    ruler.setRange(0.0, 0.6);
    EXPECT_DOUBLE_EQ(ruler.snap(0.9, true), 0.5);
    ruler.setRange(0.0, 0.6);
    EXPECT_EQ(ranges.count(), 1);
    // An inverted range leaves stepping unclamped.
    ruler.setRange(5.0, 1.0);
    EXPECT_DOUBLE_EQ(ruler.stepFrom(9.0, 1, true), 9.5);
}

TEST(TimelineRulerTest, WithoutTempoMarkersItCountsFourFourAtOneHundredTwenty)
{
    TimelineRuler ruler;
    ruler.setRange(0.0, TimelineRuler::kAxisEnd);
    EXPECT_EQ(text(ruler.beatsAtPosition(3.0)), "2.3.1");
    EXPECT_EQ(ruler.formatBarsBeats(3.0), QStringLiteral("2.3"));
    EXPECT_EQ(ruler.formatBarsBeats(2.0), QStringLiteral("2"));
    EXPECT_EQ(ruler.formatBarsBeats(2.125), QStringLiteral("2.1.2"));
    // Off a sixtieth of a beat there is no label.
    EXPECT_EQ(ruler.formatBarsBeats(2.001), QString());
}

TEST(TimelineRulerTest, PositionsConvertBothWaysAcrossTempoAndSignatureChanges)
{
    TimelineRuler ruler;
    ruler.setRange(0.0, TimelineRuler::kAxisEnd);
    // 120 in 4/4 (bars of 2 s) from 1 s, 60 in 3/4 (bars of 3 s) from 5 s, 120 in 6/8
    // (bars of 1.5 s) from 11 s.
    ruler.setTempoPoints({ point(5.0, 60.0, 3, 4), point(1.0, 120.0, 4, 4), point(11.0, 120.0, 6, 8) });
    ASSERT_EQ(ruler.segments().size(), 3);
    EXPECT_DOUBLE_EQ(ruler.segments().at(2).barLength, 1.5);
    EXPECT_DOUBLE_EQ(ruler.segments().at(2).beatLength, 0.25);

    struct Case
    {
        double seconds;
        MusicalTime position;
    };
    const Case cases[] = {
        { 1.0, { 1, 1, 1 } }, // the first marker is bar 1
        { 3.0, { 2, 1, 1 } },
        { 3.5, { 2, 2, 1 } },
        { 3.625, { 2, 2, 2 } },
        { 5.0, { 3, 1, 1 } }, // boundary into 3/4
        { 8.0, { 4, 1, 1 } },
        { 9.0, { 4, 2, 1 } },
        { 11.0, { 5, 1, 1 } }, // boundary into 6/8
        { 12.5, { 6, 1, 1 } },
        { 12.75, { 6, 2, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(text(ruler.beatsAtPosition(c.seconds)), text(c.position));
        EXPECT_NEAR(ruler.positionOfBeats(c.position), c.seconds, 1e-12);
    }
    // Before the first marker bars count back from -1.
    EXPECT_EQ(text(ruler.beatsAtPosition(0.5)), "-1.4.1");
    EXPECT_EQ(ruler.formatBarsBeats(0.5), QStringLiteral("-1.4"));
    // Bar 0 counts as bar 1.
    EXPECT_DOUBLE_EQ(ruler.positionOfBeats({ 0, 1, 1 }), 1.0);
    // Lengths are measured in the segment in force.
    EXPECT_DOUBLE_EQ(ruler.lengthOfBeats(6.0, { 1, 1, 0 }), 4.0);
    EXPECT_EQ(text(ruler.lengthInBeats(6.0, 4.25)), "1.1.1");
    // One bar to the segment end at 5 s, then one 3/4 beat of 1 s.
    EXPECT_DOUBLE_EQ(ruler.addLength({ 2, 1, 1 }, { 1, 1, 0 }), 6.0);
}

TEST(TimelineRulerTest, AShortLastBarCountsWholeAndBackwardStepsLandOnWholeUnits)
{
    TimelineRuler ruler;
    ruler.setRange(0.0, TimelineRuler::kAxisEnd);
    // The first segment's 3 s hold one and a half bars of 2 s, counted as two bars.
    ruler.setTempoPoints({ point(0.0, 120.0, 4, 4), point(3.0, 60.0, 3, 4) });
    EXPECT_EQ(text(ruler.beatsAtPosition(3.0)), "3.1.1");
    EXPECT_EQ(text(ruler.beatsAtPosition(4.0)), "3.2.1");
    // One beat back from the second segment's start lands on the first segment's last whole beat.
    EXPECT_DOUBLE_EQ(ruler.offsetBy(3.0, 1, -1), 2.5);
    // A backward move inside a segment stops at its beginning.
    EXPECT_DOUBLE_EQ(ruler.offsetBy(4.0, 0, -1), 3.0);
    EXPECT_DOUBLE_EQ(ruler.offsetBy(4.0, 1, 2), 6.0);
}

TEST(TimelineRulerTest, MarkersOnTheSameSampleCountOnce)
{
    TimelineRuler ruler;
    ruler.setTempoPoints({ point(1.0, 120.0, 4, 4), point(1.0 + 1e-6, 90.0, 3, 4) });
    ASSERT_EQ(ruler.segments().size(), 1);
    EXPECT_EQ(ruler.segments().first().numerator, 3);
}

TEST(TimelineRulerTest, GridStepsFollowTheSpacingAndTheQuantisation)
{
    TimelineRuler ruler;
    const TempoSegment s = ruler.segmentAt(0.0);
    GridSpacing major { 0, 0.5, 0 };
    GridSpacing minor { 0, 0.1, 0 };
    EXPECT_DOUBLE_EQ(ruler.gridStep(major, s), 0.5);
    EXPECT_DOUBLE_EQ(ruler.gridStep(minor, s), 0.125);
    EXPECT_DOUBLE_EQ(ruler.gridStep({ 0, 3.0, 0 }, s), 8.0);
    EXPECT_DOUBLE_EQ(ruler.gridStep({ 1, 0.0, 2 }, s), 2.0); // one bar
    EXPECT_DOUBLE_EQ(ruler.gridStep({ 1, 0.0, 6 }, s), 0.25); // eighth note
}

namespace {

class TempoMapTest : public EventModelTest
{
protected:
    TempoMarker* addTempo(Event* event, double position, float tempo, int numerator, int denominator)
    {
        TempoMarker* marker = nullptr;
        edit([&] {
            marker = make<TempoMarker>("TempoMarker", [&](ManagedObject* object) {
                object->addRelationshipDestination("markerTrack", event->markerTracks().first());
                event->timeline()->addMarker(qobject_cast<Marker*>(object));
            });
            marker->setPosition(position);
            marker->setTempo(tempo);
            marker->setTimeSignature(numerator, denominator);
        });
        return marker;
    }
};

} // namespace

TEST_F(TempoMapTest, TheTimelineKeepsItsRulersTempoMapInStepWithItsTempoMarkers)
{
    Event* event = newEvent(true);
    ASSERT_NE(event, nullptr);
    Timeline* timeline = event->timeline();
    QSignalSpy tempoChanges(timeline, &Timeline::tempoChanged);
    TempoMarker* first = addTempo(event, 0.0, 120.0f, 4, 4);
    TempoMarker* second = addTempo(event, 4.0, 60.0f, 3, 4);
    EXPECT_GE(tempoChanges.count(), 2);
    TimelineRuler* ruler = timeline->timelineRuler();
    EXPECT_EQ(text(ruler->beatsAtPosition(4.0)), "3.1.1");
    EXPECT_EQ(text(ruler->beatsAtPosition(7.0)), "4.1.1");

    tempoChanges.clear();
    edit([&] { second->setTempoAndTimeSignature(QStringLiteral("120 6/8")); });
    EXPECT_EQ(second->tempoAndTimeSignature(), QStringLiteral("120 6/8"));
    EXPECT_GE(tempoChanges.count(), 1);
    EXPECT_EQ(text(ruler->beatsAtPosition(5.5)), "4.1.1");
    EXPECT_EQ(second->markerRuntimeObject()->denominator(), 8);
    // Texts that do not read as tempo and signature change nothing.
    for (const char* bad : { ".5 4/4", "120 4-4", "" })
        edit([&] { second->setTempoAndTimeSignature(QString::fromLatin1(bad)); });
    EXPECT_EQ(second->tempoAndTimeSignature(), QStringLiteral("120 6/8"));
    // Removing a marker rebuilds the map.
    edit([&] { second->deleteObject(); });
    EXPECT_EQ(text(ruler->beatsAtPosition(4.0)), "3.1.1");
    EXPECT_EQ(text(ruler->beatsAtPosition(7.0)), "4.3.1");
    EXPECT_EQ(first->markerRuntimeObject()->tempo(), 120.0f);
}

TEST_F(TempoMapTest, TimeSignaturesAreMadeValid)
{
    struct Case
    {
        int numerator, denominator;
        int validNumerator, validDenominator;
    };
    const Case cases[] = { { 0, 12, 1, 8 }, { 150, 32, 99, 16 }, { 7, 3, 7, 2 }, { 5, 0, 5, 1 } };
    for (const Case& c : cases) {
        EXPECT_EQ(TempoMarker::validTimeSignature(c.numerator, c.denominator),
            qMakePair(c.validNumerator, c.validDenominator))
            << c.numerator << "/" << c.denominator;
    }
}

TEST_F(TempoMapTest, TheShownRangeFitsTheContents)
{
    Event* event = newEvent(true);
    ASSERT_NE(event, nullptr);
    Timeline* timeline = event->timeline();
    timeline->adjustLengthToFitContents();
    EXPECT_EQ(timeline->ruler()->maximum(), 30.0);
    LoopRegion* region = nullptr;
    edit([&] {
        region = make<LoopRegion>("LoopRegion", [&](ManagedObject* object) {
            object->addRelationshipDestination("markerTrack", event->markerTracks().first());
            timeline->addMarker(qobject_cast<Marker*>(object));
        });
        region->setPosition(90.0);
        region->setLength(10.0);
    });
    EXPECT_DOUBLE_EQ(timeline->contentsEnd(), 100.0);
    EXPECT_DOUBLE_EQ(timeline->ruler()->maximum(), 115.0);
    edit([&] { region->setPosition(39990.0); });
    EXPECT_DOUBLE_EQ(timeline->ruler()->maximum(), 43200.0);
    // A marker moved to another track takes that track's priority.
    MarkerTrack* second = nullptr;
    edit([&] {
        second = make<MarkerTrack>("MarkerTrack", [&](ManagedObject* track) { event->insertMarkerTrack(1, track); });
        region->setMarkerTrack(second);
    });
    EXPECT_EQ(region->markerRuntimeObject()->priority(), 1);
}

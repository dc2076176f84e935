#include "bank_test_support.h"
#include "runtime_test_support.h"
#include "zevo_chunks_timeline.h"
#include "zevo_globals.h"
#include "zevo_guid.h"
#include "zevo_memory.h"
#include "zevo_timelinemodel.h"

#include <gtest/gtest.h>

using namespace Zevo;
using namespace BankTest;
using RuntimeTest::guid;

namespace {

const uint32_t FORM = RIFF::fourCC("QRX ");

void addCurve(LinkedListNode* list, uint32_t target, uint32_t curve)
{
    TransitionCurve* c = allocModel<TransitionCurve>(ZEVO_SRC, __LINE__);
    c->mNode.setData(c);
    c->mTarget = guid(target);
    c->mCurve = guid(curve);
    list->addTail(&c->mNode);
}

TransitionRegion* addRegion(TimelineModel* t, uint32_t id, uint32_t length)
{
    TransitionRegion* r = allocModel<TransitionRegion>(ZEVO_SRC, __LINE__, guid(id));
    r->mDestination = guid(id + 1);
    r->mStart = 100;
    r->mEnd = 900;
    r->mConditions.add(ParameterCondition{ guid(id + 2), 0.25f, 0.75f });
    r->mQuantization = Quantization{ 2, 4 };
    r->mTransitionChance = 50.0f;
    r->mPriorityIndex = 3;
    r->mAllowImmediateTransitions = 1;
    r->mLength = length;
    addCurve(&r->mControllerOverrides, id + 3, id + 4);
    r->mTimeLockedInstruments.add(TimelineEntry{ guid(id + 5), 0, 10 });
    r->mTriggeredInstruments.add(TimelineEntry{ guid(id + 6), 5, 20 });
    r->mLeadInLength = length / 4;
    r->mLeadOutLength = length / 4;
    addCurve(&r->mLeadInCurves, id + 7, id + 8);
    addCurve(&r->mLeadOutCurves, id + 9, id + 10);
    r->mCurveMapping = guid(id + 11);
    t->mTransitionRegions.addTail(&r->mNode);
    return r;
}

void addMarker(TimelineModel* t, uint32_t id, const char* name, uint32_t position)
{
    NamedMarker* m = allocModel<NamedMarker>(ZEVO_SRC, __LINE__);
    m->mID = guid(id);
    m->mName.assign(name);
    m->mPosition = position;
    t->mNamedMarkers.add(m);
}

void fill(TimelineModel* t)
{
    t->mID = guid(1);
    t->mOwner = guid(2);
    t->mTriggeredInstruments.add(TimelineEntry{ guid(3), 0, 48000 });
    t->mTimeLockedInstruments.add(TimelineEntry{ guid(4), 100, 200 });
    t->mTimeLockedInstruments.add(TimelineEntry{ guid(5), 300, 400 });
    t->mSustainPoints.add(1000);
    t->mSustainPoints.add(500); // the file keeps the order it is given
    addMarker(t, 6, "Intro", 0);
    addMarker(t, 7, "Loop start", 96000);
    t->mTempoMarkers.add(TempoMarker{ guid(8), { 3, 4 }, 0, 120.0f });
    addRegion(t, 100, 1000);
    addRegion(t, 200, 0); // an empty transition timeline that still holds instruments
    t->mControllers.add(guid(9));
}

Bytes write(TimelineModel* t, int version)
{
    MemorySerializer out;
    RIFF::WriteStream stream(&out);
    EXPECT_EQ(stream.open(FORM, version), ZEVO_OK);
    EXPECT_EQ(serializeTimeline(&stream, t), ZEVO_OK);
    EXPECT_EQ(stream.close(), ZEVO_OK);
    return bytesOf(out);
}

ZEVO_RESULT read(const Bytes& file, TimelineModel* t)
{
    MemoryInput in(file);
    RIFF::ReadStream stream(&in.mReader);
    ZEVO_CHECK_RESULT(stream.open(FORM));
    return serializeTimeline(&stream, t);
}

int count(const LinkedListNode& list)
{
    int n = 0;
    for (LinkedListNode* p = list.getNext(); p != &list; p = p->getNext())
        n++;
    return n;
}

TransitionRegion* region(TimelineModel& t, int index)
{
    LinkedListNode* n = t.mTransitionRegions.getNext();
    while (index-- > 0)
        n = n->getNext();
    return static_cast<TransitionRegion*>(n->getData());
}

TEST(TimelineChunks, RoundTripAtEveryVersion)
{
    TimelineModel original;
    fill(&original);
    for (int version = RIFF::OLDEST_FILEVERSION; version <= RIFF::CURRENT_FILEVERSION; version++) {
        SCOPED_TRACE(version);
        Bytes first = write(&original, version);
        TimelineModel back;
        ASSERT_EQ(read(first, &back), ZEVO_OK);
        EXPECT_EQ(write(&back, version), first);
        EXPECT_EQ(back.mOwner, guid(2));
        ASSERT_EQ(back.mTriggeredInstruments.count(), 1);
        ASSERT_EQ(back.mTimeLockedInstruments.count(), 2);
        EXPECT_EQ(back.mTimeLockedInstruments[1].start, 300u);
        ASSERT_EQ(back.mSustainPoints.count(), 2);
        EXPECT_EQ(back.mSustainPoints[0], 1000u);
        ASSERT_EQ(back.mNamedMarkers.count(), 2);
        EXPECT_STREQ(back.mNamedMarkers[1]->mName.c_str(), "Loop start");
        ASSERT_EQ(back.mTempoMarkers.count(), 1);
        EXPECT_EQ(back.mTempoMarkers[0].mTimeSignature.upper, 3u);
        ASSERT_EQ(count(back.mTransitionRegions), 2);
        TransitionRegion* r = region(back, 0);
        EXPECT_EQ(r->mID, guid(100));
        ASSERT_EQ(r->mConditions.count(), 1);
        EXPECT_EQ(r->mConditions[0].maximum, 0.75f);
        EXPECT_EQ(r->mQuantization.multiplier, 4u);
        EXPECT_EQ(r->mAllowImmediateTransitions, version >= 56 || version < 52 ? 1 : 0);
        EXPECT_EQ(r->mLength, 1000u);
        EXPECT_EQ(count(r->mControllerOverrides), 1);
        ASSERT_EQ(r->mTriggeredInstruments.count(), 1);
        EXPECT_EQ(r->mTriggeredInstruments[0].instrument, guid(106)) << "instrument arrays keep their places";
        EXPECT_EQ(r->mLeadInLength, version >= 62 ? 250u : 1000u);
        EXPECT_EQ(r->mLeadOutLength, version >= 62 ? 250u : 0u);
        EXPECT_EQ(count(r->mLeadOutCurves), version >= 62 ? 1 : 0);
        EXPECT_EQ(r->mCurveMapping, version >= 62 ? guid(111) : NULL_GUID);
        TransitionRegion* empty = region(back, 1);
        EXPECT_EQ(empty->mTimeLockedInstruments.count(), version >= 68 ? 0 : 1) << "empty transition timeline from 68";
        EXPECT_EQ(count(empty->mControllerOverrides), version >= 68 ? 0 : 1);
        ASSERT_EQ(back.mControllers.count(), 1);
    }
}

TEST(TimelineChunks, ConditionsBefore67KeepOnlyTheFirst)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING);
    TimelineModel t;
    t.mID = guid(1);
    TransitionRegion* r = addRegion(&t, 100, 1000);
    r->mConditions.add(ParameterCondition{ guid(50), 1.0f, 2.0f });
    r->mConditions.add(ParameterCondition{ guid(51), 1.0f, 2.0f });
    r->mConditions[0].parameter = NULL_GUID; // a zero first condition stands for none
    for (int version : { 66, 67 }) {
        log.clear();
        TimelineModel back;
        ASSERT_EQ(read(write(&t, version), &back), ZEVO_OK);
        EXPECT_EQ(region(back, 0)->mConditions.count(), version >= 67 ? 3 : 0) << version;
        EXPECT_EQ(log.count("Ignoring multiple parameter conditions, writing first condition only.\n"), version >= 67 ? 0 : 1);
    }
}

TEST(TimelineChunks, LeadOutIsCutToTheRoomLeftByTheLeadIn)
{
    const struct
    {
        uint32_t length, leadIn, leadOut, expected;
        bool warns;
    } cases[] = { { 1000, 400, 601, 600, false }, { 1000, 400, 700, 600, true }, { 1000, 400, 600, 600, false },
                  { 1000, 1200, 500, 500, false } };
    ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leadOut);
        log.clear();
        TimelineModel t;
        TransitionRegion* r = addRegion(&t, 100, c.length);
        r->mLeadInLength = c.leadIn;
        r->mLeadOutLength = c.leadOut;
        TimelineModel back;
        ASSERT_EQ(read(write(&t, 88), &back), ZEVO_OK);
        EXPECT_EQ(region(back, 0)->mLeadOutLength, c.expected);
        EXPECT_EQ(log.contains("Overlapping lead-in and lead-out not supported, truncating lead-out length.\n"), c.warns);
    }
}

TEST(TimelineChunks, DamageLeavesNoRegionOrMarkerBehind)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    TimelineModel original;
    fill(&original);
    Bytes good = write(&original, 88);
    auto find = [&](const char* id) {
        for (size_t i = 0; i + 4 <= good.size(); i++)
            if (memcmp(&good[i], id, 4) == 0)
                return i;
        return (size_t)0;
    };
    const size_t trnb = find("TRNB");
    expectDamageResults<TimelineModel>(good, {
        { "quantization unit 3", trnb + 8 + 16 + 16 + 8 + 2 + 2 + 24, 3, ZEVO_ERR_FILE_BAD },
        { "negative region count", find("LCNT") + 11, 0x80, ZEVO_ERR_FILE_BAD },
        { "missing controller owner", find("CTRO"), 'X', ZEVO_ERR_FILE_NOTFOUND },
        { "missing transition timeline", find("TRTL"), 'X', ZEVO_ERR_FILE_NOTFOUND },
    }, read);
}

} // namespace

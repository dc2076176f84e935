/*
 * Round-trips a bank's controllers, curves and mappings through RIFF at each supported version,
 * then gives the readers hand-built lists and a damaged curve. AutomationLists::serialize is one
 * template for both directions, so the order of the lists in the file and in the reader cannot
 * drift apart. The round trip compares bytes as well as fields; the hand-built cases compare
 * result codes, the number of models kept and the pool's allocation count.
 */
#include "bank_test_support.h"
#include "runtime_test_support.h"
#include "zevo_chunks_control.h"
#include "zevo_curvemodel.h"
#include "zevo_globals.h"
#include "zevo_guid.h"
#include "zevo_mappingmodel.h"
#include "zevo_memory.h"
#include "zevo_modellist.h"
#include "zevo_timelinemodel.h"

#include <gtest/gtest.h>

using namespace Zevo;
using namespace BankTest;
using RuntimeTest::guid;

namespace {

const uint32_t FORM = RIFF::fourCC("QRX ");

/// The three automation lists of a bank.
struct AutomationLists
{
    DynamicArray<ModelBase*> controllers, curves, mappings;

    // The arrays hold bare pointers, so the models need explicit destruction. This also covers
    // models that a read added before it failed.
    ~AutomationLists()
    {
        for (DynamicArray<ModelBase*>* list : { &controllers, &curves, &mappings })
            for (int i = 0; i < list->count(); i++)
                destroyModel((*list)[i]);
    }

    // Runs for writing and for reading. The lists go in the fixed order controllers, curves,
    // mappings, and the first error ends the pass.
    template <typename Stream> ZEVO_RESULT serialize(Stream* s)
    {
        ZEVO_CHECK_RESULT(serializeModelList<ControllerModel>(s, &controllers, ID_CTRS, serializeController<Stream>));
        ZEVO_CHECK_RESULT(serializeModelList<CurveModel>(s, &curves, ID_CRVS, serializeCurve<Stream>));
        ZEVO_CHECK_RESULT(serializeModelList<MappingModel>(s, &mappings, ID_MPGS, serializeMapping<Stream>));
        return ZEVO_OK;
    }
};

void fill(AutomationLists* lists)
{
    ControllerModel* c = allocModel<ControllerModel>(ZEVO_SRC, __LINE__, guid(1));
    c->mInput = guid(2);
    c->mOutput = guid(3);
    c->mCurve = guid(4);
    c->mPropertyIndex = 1003;
    lists->controllers.add(c);
    CurveModel* curve = allocModel<CurveModel>(ZEVO_SRC, __LINE__, guid(4), guid(1));
    // Gives positions 0, 100, 200, values 0, 0.25, 0.5 and a different type for each point, so
    // swapped or dropped points are noticed.
    for (uint32_t k = 0; k < 3; k++) {
        CurvePoint p;
        p.mSamplePosition = 100 * k;
        p.mValue = 0.25f * (float)k;
        p.mShape = 0.5f;
        p.mType = k;
        curve->mPoints.add(p);
    }
    lists->curves.add(curve);
    lists->mappings.add(allocModel<MappingModel>(ZEVO_SRC, __LINE__, guid(5))); // no points
    MappingModel* mapping = allocModel<MappingModel>(ZEVO_SRC, __LINE__, guid(6));
    mapping->mPoints.add(MappingPoint{ 0.0f, -80.0f });
    mapping->mPoints.add(MappingPoint{ 1.0f, 10.0f });
    lists->mappings.add(mapping);
}

// Each step runs only if the one before it succeeded, so the result holds the first error. The
// bytes are returned in either case.
Bytes write(AutomationLists* lists, int version, ZEVO_RESULT* result)
{
    MemorySerializer out;
    RIFF::WriteStream stream(&out);
    *result = stream.open(FORM, version);
    if (*result == ZEVO_OK)
        *result = lists->serialize(&stream);
    if (*result == ZEVO_OK)
        *result = stream.close();
    return bytesOf(out);
}

// After an error the lists keep what was read so far, and their destructor frees it.
ZEVO_RESULT read(const Bytes& file, AutomationLists* lists)
{
    MemoryInput in(file);
    RIFF::ReadStream stream(&in.mReader);
    ZEVO_CHECK_RESULT(stream.open(FORM));
    return lists->serialize(&stream);
}

TEST(ControlChunks, RoundTripAtEveryVersion)
{
    AutomationLists original;
    fill(&original);
    for (int version = RIFF::OLDEST_FILEVERSION; version <= RIFF::CURRENT_FILEVERSION; version++) {
        SCOPED_TRACE(version);
        ZEVO_RESULT result;
        Bytes first = write(&original, version, &result);
        ASSERT_EQ(result, ZEVO_OK);
        AutomationLists back;
        ASSERT_EQ(read(first, &back), ZEVO_OK);
        // Writing the models just read must reproduce the file byte for byte. A value lost on both
        // writing and reading would pass this comparison, which is why the fields are checked one
        // by one as well.
        EXPECT_EQ(write(&back, version, &result), first);
        ASSERT_EQ(back.controllers.count(), 1);
        ControllerModel* c = static_cast<ControllerModel*>(back.controllers[0]);
        EXPECT_TRUE(c->mID == guid(1) && c->mInput == guid(2) && c->mOutput == guid(3) &&
                    c->mCurve == guid(4));
        EXPECT_EQ(c->mPropertyIndex, 1003);
        ASSERT_EQ(back.curves.count(), 1);
        CurveModel* curve = static_cast<CurveModel*>(back.curves[0]);
        ASSERT_EQ(curve->mPoints.count(), 3);
        for (int k = 0; k < 3; k++) {
            // A copy of the point: fill never derives its coefficients, so they are computed here
            // for comparison and the original stays as it was.
            CurvePoint expected = static_cast<CurveModel*>(original.curves[0])->mPoints[k];
            expected.updateShapeCoefficients();
            EXPECT_EQ(curve->mPoints[k].mSamplePosition, 100u * k);
            EXPECT_EQ(curve->mPoints[k].mType, (uint32_t)k);
            EXPECT_EQ(curve->mPoints[k].mCoefficient0, expected.mCoefficient0) << "coefficients derived on reading";
            EXPECT_EQ(curve->mPoints[k].mCoefficient1, expected.mCoefficient1);
        }
        ASSERT_EQ(back.mappings.count(), 2);
        EXPECT_EQ(static_cast<MappingModel*>(back.mappings[0])->mPoints.count(), 0);
        MappingModel* m = static_cast<MappingModel*>(back.mappings[1]);
        ASSERT_EQ(m->mPoints.count(), 2);
        EXPECT_EQ(m->mPoints[1].y, 10.0f);
    }
}

TEST(ControlChunks, ModelListShapes)
{
    // Lists built by hand: counts, missing counts and stray chunks.
    Bytes mapping = chunk("MAP ", join({ Bytes(16, 7), { 1, 0 } }));
    // Counts for the "LCNT" chunk, which has to come before the elements. It decides how many are
    // read: with 2, a third element is left alone; with 3 and two elements, the read fails but
    // keeps the two it has. Elements ahead of the count are passed over, so a count at the end
    // finds nothing after it.
    Bytes count2, count3, count0;
    putU32(count2, 2);
    putU32(count3, 3);
    putU32(count0, 0);
    // models is the number left in the array after the call, which can be above zero on failure.
    // In the last case the first element is kept, while the second ends after 10 bytes, inside its
    // 16-byte id.
    struct Case
    {
        const char* name;
        Bytes list;
        ZEVO_RESULT result;
        int models;
    } cases[] = {
        { "empty list", list("MPGS", {}), ZEVO_OK, 0 },
        { "count 0", list("MPGS", chunk("LCNT", count0)), ZEVO_OK, 0 },
        { "no count: elements skipped", list("MPGS", join({ mapping, mapping })), ZEVO_OK, 0 },
        { "count 3, two elements", list("MPGS", join({ chunk("LCNT", count3), mapping, mapping })), ZEVO_ERR_FILE_NOTFOUND, 2 },
        { "count 2, three elements", list("MPGS", join({ chunk("LCNT", count2), mapping, mapping, mapping })), ZEVO_OK, 2 },
        { "stray chunks between elements", list("MPGS", join({ chunk("LCNT", count2), mapping, chunk("XTRA", { 1 }), mapping })), ZEVO_OK, 2 },
        { "count after the elements", list("MPGS", join({ mapping, mapping, chunk("LCNT", count2) })), ZEVO_ERR_FILE_NOTFOUND, 0 },
        { "a count the list cannot hold", list("MPGS", join({ chunk("LCNT", { 0, 0, 0, 0x10 }), mapping })), ZEVO_ERR_FILE_NOTFOUND, 0 },
        { "the list is atomic", chunk("MPGS", {}), ZEVO_ERR_FILE_BAD, 0 },
        { "an element past its chunk", list("MPGS", join({ chunk("LCNT", count2), mapping, chunk("MAP ", Bytes(10, 1)) })), ZEVO_ERR_FILE_CHUNK_END, 1 },
    };
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken outside the inner scope, so the reader and the array have released their memory by
        // the time of the comparison.
        unsigned int start = gGlobals->mMemPool->getCurrentAlloced();
        {
            MemoryInput in(riff("QRX ", join({ fmt(88, 86), c.list })));
            RIFF::ReadStream stream(&in.mReader);
            ASSERT_EQ(stream.open(FORM), ZEVO_OK);
            DynamicArray<ModelBase*> models;
            EXPECT_EQ(serializeModelList<MappingModel>(&stream, &models, ID_MPGS, serializeMapping<RIFF::ReadStream>), c.result);
            EXPECT_EQ(models.count(), c.models);
            // Models read before a failure still belong to the caller and have to be destroyed
            // here.
            for (int i = 0; i < models.count(); i++)
                destroyModel(models[i]);
        }
        EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), start) << "a failed element leaves nothing behind";
    }
}

TEST(ControlChunks, CurvePointCountBeyondItsChunkIsRefusedBeforeSizing)
{
    Bytes body = Bytes(32, 0);
    body.insert(body.end(), { 0xFF, 0xFF, 0xFF, 0x7F }); // uniform, 2^30 - 1 points
    // 16 is the size of one point: four 4-byte fields. The chunk ends right here with no point in
    // it, while the count asks for almost 16 GiB of them.
    putU16(body, 16);
    MemoryInput in(riff("QRX ", join({ fmt(88, 86), chunk("CURV", body) })));
    RIFF::ReadStream stream(&in.mReader);
    ASSERT_EQ(stream.open(FORM), ZEVO_OK);
    CurveModel curve;
    EXPECT_EQ(serializeCurve(&stream, &curve), ZEVO_ERR_FILE_CHUNK_END);
    // A capacity of 0 shows that the count was held against the chunk before the array was sized;
    // checking afterwards would have attempted the huge allocation.
    EXPECT_EQ(curve.mPoints.capacity(), 0);
}

} // namespace

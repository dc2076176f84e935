#include "bank_test_support.h"
#include "runtime_test_support.h"
#include "zevo_chunks_parameter.h"
#include "zevo_guid.h"
#include "zevo_parametermodel.h"
#include "zevo_property.h"
#include "zevo_timelinemodel.h"

#include <gtest/gtest.h>

using namespace Zevo;
using namespace BankTest;
using RuntimeTest::guid;

namespace {

const uint32_t FORM = RIFF::fourCC("QRX ");

struct Parameters
{
    ParameterModel parameter;
    ParameterLayoutModel layout;

    template <typename Stream> ZEVO_RESULT serialize(Stream* s)
    {
        RIFF::Chunk list;
        ZEVO_CHECK_RESULT(s->beginListChunk(&list, RIFF::fourCC("PARS")));
        ZEVO_CHECK_RESULT(serializeParameter(s, &parameter));
        ZEVO_CHECK_RESULT(serializeParameterLayout(s, &layout));
        return s->endChunk(&list);
    }
};

void fill(Parameters* p)
{
    ParameterModel& m = p->parameter;
    m.mID = guid(1);
    m.mParentInstance = 1;
    m.mType = 4;
    m.mName.assign("RPM");
    m.mMinimum = -1.0f;
    m.mMaximum = 9000.0f;
    m.mDefaultValue = 800.0f;
    m.mVelocity = 2.0f;
    m.mSeekSpeed = 100.0f;
    m.mFixed = 1;
    m.mLayouts.add(guid(2));
    m.mSeekSpeedDown = 50.0f;
    m.mSeekSpeedAsymmetric = 1;
    ModelProperty* prop = nullptr;
    m.getOrCreateProperty(1, &prop);
    prop->mControllers.add(guid(3));
    p->layout.mID = guid(2);
    p->layout.mParameter = guid(1);
    p->layout.mParent = guid(4);
    p->layout.mInstruments.add(LayoutEntry{ guid(5), 10.0f, 20.0f });
    p->layout.mInstruments.add(LayoutEntry{ guid(6), 30.0f, 5.0f });
    p->layout.mControllers.add(guid(7));
}

Bytes write(Parameters* p, int version)
{
    MemorySerializer out;
    RIFF::WriteStream stream(&out);
    EXPECT_EQ(stream.open(FORM, version), ZEVO_OK);
    EXPECT_EQ(p->serialize(&stream), ZEVO_OK);
    EXPECT_EQ(stream.close(), ZEVO_OK);
    return bytesOf(out);
}

ZEVO_RESULT read(const Bytes& file, Parameters* p)
{
    MemoryInput in(file);
    RIFF::ReadStream stream(&in.mReader);
    ZEVO_CHECK_RESULT(stream.open(FORM));
    return p->serialize(&stream);
}

TEST(ParameterChunks, RoundTripAtEveryVersion)
{
    Parameters original;
    fill(&original);
    for (int version = RIFF::OLDEST_FILEVERSION; version <= RIFF::CURRENT_FILEVERSION; version++) {
        SCOPED_TRACE(version);
        Bytes first = write(&original, version);
        Parameters back;
        ASSERT_EQ(read(first, &back), ZEVO_OK);
        EXPECT_EQ(write(&back, version), first);
        const ParameterModel& m = back.parameter;
        EXPECT_EQ(m.mID, guid(1));
        EXPECT_EQ(m.mParentInstance, 1);
        EXPECT_EQ(m.mType, 4u);
        EXPECT_STREQ(m.mName.c_str(), "RPM");
        EXPECT_EQ(m.mMaximum, 9000.0f);
        EXPECT_EQ(m.mDefaultValue, 800.0f);
        EXPECT_EQ(m.mFixed, 1);
        ASSERT_EQ(m.mLayouts.count(), 1);
        EXPECT_EQ(m.mSeekSpeedDown, version >= 82 ? 50.0f : 0.0f);
        EXPECT_EQ(m.mSeekSpeedAsymmetric, version >= 82 ? 1 : 0);
        EXPECT_NE(m.findProperty(1), nullptr);
        EXPECT_EQ(back.layout.mParent, guid(4));
        ASSERT_EQ(back.layout.mInstruments.count(), 2);
        EXPECT_EQ(back.layout.mInstruments[1].instrument, guid(6));
        EXPECT_EQ(back.layout.mInstruments[1].start, 30.0f);
        ASSERT_EQ(back.layout.mControllers.count(), 1);
    }
}

TEST(ParameterChunks, TypeOutsideItsRangeIsRefused)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    for (uint32_t type : { 6u, 7u }) {
        Parameters original;
        fill(&original);
        original.parameter.mType = type;
        Parameters back;
        EXPECT_EQ(read(write(&original, 88), &back), type < 7 ? ZEVO_OK : ZEVO_ERR_FILE_BAD) << type;
    }
}

} // namespace

// Mappings: map and unmap clamp to the end points and interpolate linearly between them.
#include "runtime_test_support.h"

#include "zevo_mappingmodel.h"

#include <cmath>

using namespace Zevo;

namespace {

void setPoints(MappingModel& m, std::initializer_list<MappingPoint> points)
{
    for (const MappingPoint& p : points)
        m.mPoints.add(p);
}

} // namespace

TEST(MappingModelTest, MapAndUnmapTable)
{
    struct Case
    {
        std::initializer_list<MappingPoint> points;
        bool inverse;
        float in;
        float out;
    };
    const Case cases[] = {
        { { { 0, 0 }, { 10, 100 } }, false, 5, 50 },
        { { { 0, 0 }, { 10, 100 } }, false, -1, 0 },
        { { { 0, 0 }, { 10, 100 } }, false, 10, 100 },
        { { { 0, 0 }, { 10, 100 } }, false, 20, 100 },
        { { { 0, 0 }, { 10, 100 } }, true, 50, 5 },
        { { { 0, 0 }, { 10, 100 } }, true, 150, 10 },
        { { { 0, 0 }, { 1, 10 }, { 2, 30 } }, false, 1.5f, 20 },
        { { { 0, 0 }, { 1, 10 }, { 2, 30 } }, true, 20, 1.5f },
        { { { 3, 7 } }, false, -50, 7 },
        { { { 3, 7 } }, true, 1000, 3 },
        { { { 0, 0 }, { 10, 100 } }, false, NAN, 0 },
    };
    for (const Case& tc : cases) {
        MappingModel m(RuntimeTest::guid(1));
        setPoints(m, tc.points);
        float got = tc.inverse ? m.unmap(tc.in) : m.map(tc.in);
        EXPECT_FLOAT_EQ(got, tc.out) << (tc.inverse ? "unmap " : "map ") << tc.in;
    }
}

TEST(MappingModelTest, EmptyMappingAndInputRange)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    MappingModel empty(RuntimeTest::guid(1));
    EXPECT_EQ(empty.unmap(3.0f), 0.0f);
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(empty.inputRange(), 0.0f);
    EXPECT_EQ(empty.map(3.0f), -3.4028235e38f);
    EXPECT_TRUE(capture.contains("assertion: 'false' failed"));

    MappingModel m(RuntimeTest::guid(2));
    setPoints(m, { { 2, 0 }, { 7, 1 } });
    EXPECT_EQ(m.inputRange(), 5.0f);
}

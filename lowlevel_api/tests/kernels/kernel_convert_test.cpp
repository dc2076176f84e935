// Float to 16-bit conversion (entry 0): the vector tables round to nearest, the scalar table truncates; both
// saturate.

#include "kernel_test_support.h"

#include <cmath>
#include <limits>

using namespace ZevoKernelTest;

namespace {

// Expected result of the vector tables. Under the default rounding mode nearbyint sends ties to
// the even neighbour, so 1.5 and 2.5 both give 2 and 0.5 gives 0. The range checks must come
// first, because casting an out-of-range float to int16_t is undefined.
int16_t roundedModel(float v)
{
    // The negated comparison also catches NaN, which fails every ordering test and so ends as
    // -32768; written as v <= -32768 it would let NaN reach the cast.
    if (!(v > -32768.0f))
        return -32768;
    if (v >= 32767.0f)
        return 32767;
    return static_cast<int16_t>(std::nearbyint(v));
}

int16_t truncatedModel(float v)
{
    // The same NaN and saturation rule as in roundedModel, so the two models differ only in how
    // they drop the fraction: -32767.5 gives -32767 here and -32768 there.
    if (!(v > -32768.0f))
        return -32768;
    if (v >= 32767.0f)
        return 32767;
    return static_cast<int16_t>(std::trunc(v));
}

// Decides by table address, so a table added to allTables() is expected to round unless it is the
// scalar one.
bool rounds(const TableInfo& t) { return t.table != &Zevo::gVectorKernelsScalar; }

TEST(ConvertFloatToPcm16, EdgeValues)
{
    struct Case
    {
        float sample;
        float scale;
        int16_t rounded;
        int16_t truncated;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { 1.0f, 32768.0f, 32767, 32767 },
        { -1.0f, 32768.0f, -32768, -32768 },
        { 1.5f, 1.0f, 2, 1 },
        { 2.5f, 1.0f, 2, 2 },
        { -1.7f, 1.0f, -2, -1 },
        { 0.5f, 1.0f, 0, 0 },
        { -0.5f, 1.0f, 0, 0 },
        { 32766.5f, 1.0f, 32766, 32766 },
        { -32767.5f, 1.0f, -32768, -32767 },
        { 1e10f, 1.0f, 32767, 32767 },
        { -1e10f, 1.0f, -32768, -32768 },
        { 3.0f, 32768.0f, 32767, 32767 },
        { nan, 32768.0f, -32768, -32768 },
    };
    for (const TableInfo& t : allTables()) {
        if (!t.available())
            continue;
        for (const Case& c : cases) {
            // Nine samples: eight go through the vector loop, the last through the remainder.
            std::vector<float> source(9, c.sample);
            // No case expects 7, so a sample that the kernel skips shows up as a failure.
            std::vector<int16_t> destination(9, 7);
            t.table->convertFloatToPcm16(destination.data(), source.data(), 9, 1, 1, c.scale);
            const int16_t want = rounds(t) ? c.rounded : c.truncated;
            for (size_t k = 0; k < destination.size(); ++k)
                EXPECT_EQ(destination[k], want) << t.name << " sample " << c.sample << " x " << c.scale << " at " << k;
        }
    }
}

TEST(ConvertFloatToPcm16, RandomDataWithStrides)
{
    struct Case
    {
        unsigned int length;
        int destinationStride;
        int sourceStride;
    };
    const Case cases[] = { { 0, 1, 1 }, { 1, 1, 1 }, { 7, 1, 1 }, { 8, 1, 1 }, { 13, 1, 1 },
                           { 1000, 1, 1 }, { 9, 2, 1 }, { 10, 1, 3 }, { 17, 2, 6 } };
    // The fixed seed gives the same data on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    for (const TableInfo& t : allTables()) {
        if (!t.available())
            continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << t.name << " length " << c.length << " strides "
                                            << c.destinationStride << "/" << c.sourceStride);
            // This is 29491.2, so samples beyond about 1.11 in magnitude saturate; 1.3 would scale
            // to about 38338.
            const float scale = 0.9f * 32768.0f;
            // The extra element keeps the source non-empty for length 0.
            std::vector<float> source(c.length * c.sourceStride + 1);
            // Beyond full scale too, to reach the saturation.
            fillRandom(source.data(), source.size(), rng, -1.3f, 1.3f);
            const int16_t untouched = 0x5a5a;
            // Four spare elements follow the last stride. With length 9 and stride 2 there are 22
            // elements: samples land on 0, 2, up to 16, and the other 13 must keep the fill value.
            std::vector<int16_t> destination(c.length * c.destinationStride + 4, untouched);
            std::vector<int16_t> scalar(destination);

            t.table->convertFloatToPcm16(destination.data(), source.data(), c.length, c.destinationStride,
                                         c.sourceStride, scale);
            Zevo::gVectorKernelsScalar.convertFloatToPcm16(scalar.data(), source.data(), c.length,
                                                           c.destinationStride, c.sourceStride, scale);
            for (size_t k = 0; k < destination.size(); ++k) {
                if (k % c.destinationStride != 0 || k / c.destinationStride >= c.length) {
                    ASSERT_EQ(destination[k], untouched) << "wrote between or after the samples at " << k;
                    continue;
                }
                const float v = source[(k / c.destinationStride) * c.sourceStride] * scale;
                ASSERT_EQ(destination[k], rounds(t) ? roundedModel(v) : truncatedModel(v)) << "at " << k;
                // Rounding and truncating the same value can never differ by more than one, which
                // ties each table to the scalar one independently of the models.
                ASSERT_LE(std::abs(destination[k] - scalar[k]), 1) << "at " << k;
            }
        }
    }
}

} // namespace

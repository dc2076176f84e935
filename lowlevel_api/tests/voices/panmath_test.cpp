#include "zevo_pan.h"

#include <gtest/gtest.h>

#include <math.h>
#include <vector>

using namespace Zevo;

namespace {

const int kStereoKinds[] = {3, 4};
const int kMonoKinds[] = {2};
const int kKinds51[] = {0, 0, 0, 1, 0, 0};
const int kKinds71[] = {0, 0, 0, 1, 0, 0, 0, 0};
const float kAnglesQuad[] = {-45, 45, -135, 135};
const float kAngles50[] = {-30, 30, 0, -110, 110};
const float kAngles51[] = {-30, 30, 0, 0, -110, 110};
const float kAngles71[] = {-30, 30, 0, 0, -90, 90, -150, 150};
const float kAnglesFront[] = {-30, 0, 30};

// The layouts of the engine's speaker modes, indexed by mode.
struct Layouts
{
    Pan layouts[8];
    Layouts()
    {
        const PanLayoutDescription d[] = {
            {"Mono", 1, kMonoKinds, nullptr}, {"Stereo", 2, kStereoKinds, nullptr},
            {"Quad", 4, nullptr, kAnglesQuad}, {"5.0", 5, nullptr, kAngles50},
            {"5.1", 6, kKinds51, kAngles51},   {"7.1", 8, kKinds71, kAngles71},
        };
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(layouts[i + 2].init(&d[i], i + 2), ZEVO_OK);
    }
    const Pan& operator[](int mode) const { return layouts[mode]; }
};

std::vector<float> panOnce(const Pan& layout, float direction, float extent, bool normalise = true)
{
    std::vector<float> out((size_t)layout.getChannels(), 0.0f);
    EXPECT_EQ(layout.pan(direction, extent, 1.0f, normalise, 1, out.data()), ZEVO_OK);
    return out;
}

void expectGains(const std::vector<float>& got, const std::vector<float>& expected, const char* what)
{
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_NEAR(got[i], expected[i], 1e-4f) << what << " channel " << i;
}

TEST(PanLayout, ArcsOfTheEngineLayouts)
{
    Layouts l;
    struct Case
    {
        int mode;
        std::vector<float> widths;
    } cases[] = {
        {ZEVO_SPEAKERMODE_QUAD, {90, 90, 90, 90}},
        {ZEVO_SPEAKERMODE_SURROUND, {80, 30, 30, 80, 140}},
        {ZEVO_SPEAKERMODE_5POINT1, {80, 30, 30, 80, 140}},
        {ZEVO_SPEAKERMODE_7POINT1, {60, 60, 30, 30, 60, 60, 60}},
        {ZEVO_SPEAKERMODE_STEREO, {180}},
        {ZEVO_SPEAKERMODE_MONO, {}},
    };
    for (const Case& tc : cases) {
        ASSERT_EQ(l[tc.mode].getNumArcs(), (int)tc.widths.size()) << tc.mode;
        for (size_t k = 0; k < tc.widths.size(); k++)
            EXPECT_FLOAT_EQ(l[tc.mode].getArc((int)k).mWidth, tc.widths[k]) << tc.mode << " arc " << k;
    }
    EXPECT_EQ(l[ZEVO_SPEAKERMODE_5POINT1].getFrontLeftIndex(), 0);
    EXPECT_EQ(l[ZEVO_SPEAKERMODE_5POINT1].getFrontRightIndex(), 1);
    EXPECT_EQ(l[ZEVO_SPEAKERMODE_5POINT1].getLFEIndex(), 3);
    EXPECT_EQ(l[ZEVO_SPEAKERMODE_QUAD].getLFEIndex(), -1);
}

TEST(PanLayout, BuildFailuresLeaveNoChannels)
{
    const float twin[] = {30, 30};
    const int twoLfe[] = {1, 1};
    const int unpaired[] = {3, 3, 4};
    struct Case
    {
        PanLayoutDescription d;
    } cases[] = {
        {{"twin", 2, nullptr, twin}},
        {{"lfe", 2, twoLfe, nullptr}},
        {{"pairs", 3, unpaired, nullptr}},
        {{"angles", 2, nullptr, nullptr}},
        {{"wide", 33, nullptr, nullptr}},
    };
    for (const Case& tc : cases) {
        Pan p;
        EXPECT_EQ(p.init(&tc.d, 0), ZEVO_ERR_INVALID_PARAM) << tc.d.mName;
        EXPECT_EQ(p.getChannels(), 0) << tc.d.mName;
    }
}

struct PanCase
{
    const char* name;
    int mode; // 0: the front-only layout (-30, 0, 30)
    float direction, extent;
    std::vector<float> gains;
};

const float h = 0.70710677f;

const PanCase kPanCases[] = {
    {"StereoHardLeft", ZEVO_SPEAKERMODE_STEREO, -90, 0, {1, 0}},
    {"StereoCentre", ZEVO_SPEAKERMODE_STEREO, 0, 0, {h, h}},
    {"StereoFullExtent", ZEVO_SPEAKERMODE_STEREO, 60, 360, {h, h}},
    {"QuadOnSpeaker", ZEVO_SPEAKERMODE_QUAD, -45, 0, {1, 0, 0, 0}},
    {"QuadBetweenFronts", ZEVO_SPEAKERMODE_QUAD, 0, 0, {h, h, 0, 0}},
    {"QuadFullExtent", ZEVO_SPEAKERMODE_QUAD, 10, 360, {0.5f, 0.5f, 0.5f, 0.5f}},
    {"FiveOneCentre", ZEVO_SPEAKERMODE_5POINT1, 0, 0, {0, 0, 1, 0, 0, 0}},
    {"FiveOneRearRight", ZEVO_SPEAKERMODE_5POINT1, 110, 0, {0, 0, 0, 0, 0, 1}},
    {"SevenOneLeftSide", ZEVO_SPEAKERMODE_7POINT1, -90, 0, {0, 0, 0, 0, 1, 0, 0, 0}},
    {"FrontOnlyBehind", 0, 180, 0, {h, 0, h}},
    {"FrontOnlyHalfArc", 0, -60, 0, {1, 0, 0}},
    {"MonoAnyDirection", ZEVO_SPEAKERMODE_MONO, 70, 30, {1}},
};

class PanDirection : public ::testing::TestWithParam<PanCase>
{
};

TEST_P(PanDirection, GivesTheSpeakerGains)
{
    static Layouts l;
    Pan front;
    const PanLayoutDescription d = {"front", 3, nullptr, kAnglesFront};
    ASSERT_EQ(front.init(&d, 0), ZEVO_OK);
    const PanCase& tc = GetParam();
    const Pan& layout = tc.mode ? l[tc.mode] : front;
    expectGains(panOnce(layout, tc.direction, tc.extent), tc.gains, tc.name);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PanDirection, ::testing::ValuesIn(kPanCases),
                         [](const ::testing::TestParamInfo<PanCase>& info) { return std::string(info.param.name); });

TEST(PanLayout, SpreadKeepsUnitPowerAndTouchesTheCoveredArcs)
{
    Layouts l;
    for (int mode : {ZEVO_SPEAKERMODE_QUAD, ZEVO_SPEAKERMODE_5POINT1, ZEVO_SPEAKERMODE_7POINT1}) {
        for (float direction : {-170.0f, -60.0f, 0.0f, 45.0f, 179.0f}) {
            for (float extent : {10.0f, 90.0f, 200.0f, 350.0f}) {
                std::vector<float> g = panOnce(l[mode], direction, extent);
                float power = 0.0f;
                for (float v : g)
                    power += v * v;
                EXPECT_NEAR(power, 1.0f, 1e-3f) << mode << " " << direction << " " << extent;
            }
        }
    }
    // Spread 90 ahead on 5.1 goes mostly to the three fronts; the surrounds only get the edge of the
    // range that lies on the arcs towards them, and the LFE nothing.
    std::vector<float> g = panOnce(l[ZEVO_SPEAKERMODE_5POINT1], 0, 90);
    EXPECT_GT(g[0], 0.3f);
    EXPECT_GT(g[1], 0.3f);
    EXPECT_GT(g[2], 0.3f);
    EXPECT_NEAR(g[0], g[1], 1e-5f);
    EXPECT_EQ(g[3], 0.0f);
    EXPECT_LT(g[4], 0.05f);
    EXPECT_NEAR(g[4], g[5], 1e-5f);
}

struct ConversionCase
{
    const char* name;
    int from, to;
    std::vector<float> matrix; // rows = target channels, columns = source channels
};

const ConversionCase kConversions[] = {
    {"MonoToStereo", ZEVO_SPEAKERMODE_MONO, ZEVO_SPEAKERMODE_STEREO, {h, h}},
    {"StereoToMono", ZEVO_SPEAKERMODE_STEREO, ZEVO_SPEAKERMODE_MONO, {h, h}},
    {"StereoToFiveOne", ZEVO_SPEAKERMODE_STEREO, ZEVO_SPEAKERMODE_5POINT1, {1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"QuadToQuad", ZEVO_SPEAKERMODE_QUAD, ZEVO_SPEAKERMODE_QUAD,
     {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
};

class ConversionMatrix : public ::testing::TestWithParam<ConversionCase>
{
};

TEST_P(ConversionMatrix, MatchesTheDefaultRouting)
{
    static Layouts l;
    const ConversionCase& tc = GetParam();
    const int in = l[tc.from].getChannels();
    const int out = l[tc.to].getChannels();
    std::vector<float> m((size_t)in * out, 0.0f);
    ASSERT_EQ(l[tc.from].getMatrix(&l[tc.to], 1.0f, in, m.data()), ZEVO_OK);
    expectGains(m, tc.matrix, tc.name);
}

INSTANTIATE_TEST_SUITE_P(Modes, ConversionMatrix, ::testing::ValuesIn(kConversions),
                         [](const ::testing::TestParamInfo<ConversionCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PanLayout, FiveOneToStereoKeepsUnitPowerPerSideAndSendsTheLfe)
{
    Layouts l;
    float m[2 * 6] = {};
    ASSERT_EQ(l[ZEVO_SPEAKERMODE_5POINT1].getMatrix(&l[ZEVO_SPEAKERMODE_STEREO], 1.0f, 6, m), ZEVO_OK);
    EXPECT_NEAR(m[0 * 6 + 3], h, 1e-5f);
    EXPECT_NEAR(m[1 * 6 + 3], h, 1e-5f);
    // Front left stays mostly left, front right mostly right, the centre in the middle.
    EXPECT_GT(m[0 * 6 + 0], m[1 * 6 + 0]);
    EXPECT_GT(m[1 * 6 + 1], m[0 * 6 + 1]);
    EXPECT_NEAR(m[0 * 6 + 2], m[1 * 6 + 2], 1e-5f);
    for (int row = 0; row < 2; row++) {
        float power = 0.0f;
        for (int c : {0, 1, 2, 4, 5})
            power += m[row * 6 + c] * m[row * 6 + c];
        EXPECT_NEAR(power, 1.0f, 1e-3f) << "row " << row;
    }
}

TEST(PanLayout, StereoWeightsFollowTheConstantPowerLaw)
{
    Layouts l;
    struct Case
    {
        float position, left, right;
    } cases[] = {{-100, 1, 0}, {0, h, h}, {100, 0, 1}, {50, 0.38268343f, 0.92387953f}};
    for (const Case& tc : cases) {
        float out[4] = {};
        // Mono layout: left side at out[0], right side at out[2].
        ASSERT_EQ(l[ZEVO_SPEAKERMODE_MONO].addStereoWeights(tc.position, 0.0f, 1.0f, 2, out), ZEVO_OK);
        EXPECT_NEAR(out[0], tc.left, 1e-5f) << tc.position;
        EXPECT_NEAR(out[2], tc.right, 1e-5f) << tc.position;
    }
}

TEST(PanLayout, FilteredLayoutDropsDisabledSpeakers)
{
    Layouts l;
    uint8_t enabled[8] = {0, 1, 1, 1, 1, 1, 1, 1};
    Pan custom;
    ASSERT_EQ(custom.initFiltered(&l[ZEVO_SPEAKERMODE_5POINT1], enabled), ZEVO_OK);
    EXPECT_EQ(custom.getNumPositioned(), 4);
    EXPECT_EQ(custom.getLFEIndex(), 3);
    std::vector<float> g = panOnce(custom, -30, 0);
    EXPECT_EQ(g[0], 0.0f);
    float power = 0.0f;
    for (float v : g)
        power += v * v;
    EXPECT_NEAR(power, 1.0f, 1e-4f);
    Pan none;
    EXPECT_EQ(none.initFiltered(nullptr, enabled), ZEVO_ERR_INVALID_PARAM);
}

TEST(DistanceAttenuation, CurvesByMode)
{
    struct Case
    {
        int mode;
        float distance, scale, expected;
    } cases[] = {
        {0, 15, 1, 0.25f},   {1, 15, 1, 0.5f},   {2, 15, 1, 0.6666667f}, {3, 15, 1, 0.25f}, {4, 15, 1, 1.0f},
        {0, 5, 1, 1.0f},     {1, 5, 1, 1.0f},    {2, 5, 1, 1.0f},        {3, 5, 1, 1.0f},   {1, 15, 2, 0.0f},
        {2, 40, 1, 0.5f},    {0, 25, 1, 0.0f},   {1, 15, 0, 1.0f},
    };
    for (const Case& tc : cases) {
        float gain = -1.0f;
        EXPECT_EQ(calculateDistanceAttenuation(tc.mode, tc.distance, 10, 20, &gain, tc.scale), ZEVO_OK);
        EXPECT_NEAR(gain, tc.expected, 1e-5f) << tc.mode << " " << tc.distance << " " << tc.scale;
    }
    float untouched = -1.0f;
    EXPECT_EQ(calculateDistanceAttenuation(7, 15, 10, 20, &untouched, 1), ZEVO_OK);
    EXPECT_EQ(untouched, -1.0f);
    EXPECT_EQ(calculateDistanceAttenuation(0, 15, 10, 20, nullptr, 1), ZEVO_ERR_INVALID_PARAM);
}

} // namespace

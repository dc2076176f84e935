/*
 * Compares buildSpeakerLevelMatrix with matrices worked out by hand for pairs of output layout and
 * input count. Rows are output speakers and columns are input channels, stored row by row. A case
 * lists its non-zero cells; the test expands them to a full matrix and compares every cell, so a
 * stray gain fails just as a missing one does. A second test covers combinations that yield no
 * matrix and must leave the caller's buffer alone.
 */
#include "zevo_speakerlevels.h"

#include <gtest/gtest.h>

#include <math.h>
#include <vector>

using namespace Zevo;

namespace {

struct Levels
{
    float fl, fr, c, lfe, sl, sr, bl, br;
};

struct Cell
{
    int row, col;
    float value;
};

struct MatrixCase
{
    const char* name;
    Levels levels;
    int mode;
    int inputs;
    // With 2, six inputs run left, centre, right, two surrounds, LFE, as the Alt51ToStereo cells
    // show; with 3, every input gets the same gains.
    int order;
    std::vector<Cell> cells; // every other cell of the rows x inputs matrix is 0
};

// Sizes and indexes the matrices. The default covers stereo and also mode 1000 in the table, which
// is expected to give a two-row matrix like stereo.
int rowsOf(int mode)
{
    switch (mode) {
    case ZEVO_SPEAKERMODE_MONO: return 1;
    case ZEVO_SPEAKERMODE_QUAD: return 4;
    case ZEVO_SPEAKERMODE_SURROUND: return 5;
    case ZEVO_SPEAKERMODE_5POINT1: return 6;
    case ZEVO_SPEAKERMODE_7POINT1: return 8;
    default: return 2;
    }
}

// Eight different gains, so a cell that takes another speaker's level gets a wrong value.
const Levels kDistinct = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f};
const Levels kOnes = {1, 1, 1, 1, 1, 1, 1, 1};
// A power sum with the centre at half power and the surround at a quarter: sqrt(0.81 + 0.245 +
// 0.0625) is about 1.057.
const float kFoldL = sqrtf(0.81f + 0.49f / 2 + 0.25f / 4);
const float kFoldR = sqrtf(0.64f + 0.49f / 2 + 0.16f / 4);

const MatrixCase kCases[] = {
    {"MonoToStereoEqualFronts", {0.707f, 0.707f, 0, 0, 0, 0, 0, 0}, ZEVO_SPEAKERMODE_STEREO, 1, 0,
     {{0, 0, 0.707f}, {1, 0, 0.707f}}},
    {"MonoToStereoFolds", kDistinct, ZEVO_SPEAKERMODE_STEREO, 1, 0, {{0, 0, kFoldL}, {1, 0, kFoldR}}},
    {"StereoLikeMode", kDistinct, 1000, 2, 0, {{0, 0, kFoldL}, {1, 1, kFoldR}}},
    {"MonoOutStereoIn", kDistinct, ZEVO_SPEAKERMODE_MONO, 2, 0,
     {{0, 0, kFoldL}, {0, 1, sqrtf(0.64f + 0.49f / 2 + 0.25f / 4)}}},
    {"MonoOutQuadIn", kDistinct, ZEVO_SPEAKERMODE_MONO, 4, 0, {{0, 0, 0.9f}, {0, 2, 0.25f}}},
    {"MonoOut51In", kDistinct, ZEVO_SPEAKERMODE_MONO, 6, 2,
     {{0, 0, 0.9f}, {0, 1, 0.8f}, {0, 2, 0.7f}, {0, 3, 0.6f}, {0, 4, 0.5f}, {0, 5, 0.4f}}},
    {"StereoTo51", kOnes, ZEVO_SPEAKERMODE_5POINT1, 2, 0,
     {{0, 0, 1}, {1, 1, 1}, {2, 0, 0.5f}, {2, 1, 0.5f}, {3, 0, 0.5f}, {3, 1, 0.5f}, {4, 0, 1}, {5, 1, 1}}},
    {"QuadToStereo", kDistinct, ZEVO_SPEAKERMODE_STEREO, 4, 0,
     {{0, 0, 0.9f}, {0, 2, 0.25f}, {1, 1, 0.8f}, {1, 3, 0.2f}}},
    {"Alt51ToStereo", kDistinct, ZEVO_SPEAKERMODE_STEREO, 6, 2,
     {{0, 0, 0.9f}, {0, 1, 0.35f}, {0, 5, 0.3f}, {0, 3, 0.25f}, {1, 2, 0.8f}, {1, 1, 0.35f}, {1, 5, 0.3f},
      {1, 4, 0.2f}}},
    {"71ToStereo", kDistinct, ZEVO_SPEAKERMODE_STEREO, 8, 0,
     {{0, 0, 0.9f}, {0, 2, 0.35f}, {0, 3, 0.3f}, {0, 4, 0.25f}, {0, 6, 0.225f}, {1, 1, 0.8f}, {1, 2, 0.35f},
      {1, 3, 0.3f}, {1, 5, 0.2f}, {1, 7, 0.15f}}},
    {"MonoToQuad", kDistinct, ZEVO_SPEAKERMODE_QUAD, 1, 0, {{0, 0, 1.6f}, {1, 0, 1.5f}, {2, 0, 0.5f}, {3, 0, 0.4f}}},
    {"71ToQuad", kDistinct, ZEVO_SPEAKERMODE_QUAD, 8, 0,
     {{0, 0, 0.9f}, {0, 2, 0.35f}, {0, 3, 0.15f}, {0, 6, 0.15f}, {1, 1, 0.8f}, {1, 2, 0.35f}, {1, 3, 0.15f},
      {1, 7, 0.1f}, {2, 3, 0.15f}, {2, 4, 0.5f}, {2, 6, 0.15f}, {3, 3, 0.15f}, {3, 5, 0.4f}, {3, 7, 0.1f}}},
    {"51ToSurroundDropsLfe", kDistinct, ZEVO_SPEAKERMODE_SURROUND, 6, 0,
     {{0, 0, 0.9f}, {1, 1, 0.8f}, {2, 2, 0.7f}, {3, 4, 0.5f}, {4, 5, 0.4f}}},
    {"71To51FoldsBacks", kDistinct, ZEVO_SPEAKERMODE_5POINT1, 8, 0,
     {{0, 0, 0.9f}, {1, 1, 0.8f}, {2, 2, 0.7f}, {3, 3, 0.6f}, {4, 4, 0.5f}, {5, 5, 0.4f}, {0, 6, 0.15f},
      {4, 6, 0.15f}, {1, 7, 0.1f}, {5, 7, 0.1f}}},
    {"QuadTo71", kDistinct, ZEVO_SPEAKERMODE_7POINT1, 4, 0,
     {{0, 0, 0.9f}, {1, 1, 0.8f}, {2, 0, 0.35f}, {2, 1, 0.35f}, {3, 0, 0.3f}, {3, 1, 0.3f}, {4, 2, 0.25f},
      {6, 2, 0.15f}, {5, 3, 0.2f}, {7, 3, 0.1f}}},
    {"51To71SplitsBacks", kDistinct, ZEVO_SPEAKERMODE_7POINT1, 6, 0,
     {{0, 0, 0.9f}, {1, 1, 0.8f}, {2, 2, 0.7f}, {3, 3, 0.6f}, {4, 4, 0.5f}, {5, 5, 0.4f}, {6, 0, 0.15f},
      {6, 4, 0.15f}, {7, 1, 0.1f}, {7, 5, 0.1f}}},
    {"StereoTo71", kDistinct, ZEVO_SPEAKERMODE_7POINT1, 2, 0,
     {{0, 0, 0.9f}, {4, 0, 0.5f}, {6, 0, 0.3f}, {1, 1, 0.8f}, {5, 1, 0.4f}, {7, 1, 0.2f}, {2, 0, 0.35f},
      {2, 1, 0.35f}, {3, 0, 0.3f}, {3, 1, 0.3f}}},
    {"TenChannelsAlternate", kDistinct, ZEVO_SPEAKERMODE_5POINT1, 10, 0,
     {{0, 0, 0.9f}, {1, 1, 0.8f}, {0, 2, 0.9f}, {1, 3, 0.8f}, {0, 4, 0.9f}, {1, 5, 0.8f}, {0, 6, 0.9f},
      {1, 7, 0.8f}, {0, 8, 0.9f}, {1, 9, 0.8f}}},
    {"AllMonoToStereo", kDistinct, ZEVO_SPEAKERMODE_STEREO, 3, 3,
     {{0, 0, 0.4949f}, {0, 1, 0.4949f}, {0, 2, 0.4949f}, {1, 0, 0.4949f}, {1, 1, 0.4949f}, {1, 2, 0.4949f}}},
    {"AllMonoTo51UsesCentre", kDistinct, ZEVO_SPEAKERMODE_5POINT1, 3, 3, {{2, 0, 0.7f}, {2, 1, 0.7f}, {2, 2, 0.7f}}},
};

class SpeakerLevelMatrix : public ::testing::TestWithParam<MatrixCase>
{
};

TEST_P(SpeakerLevelMatrix, BuildsTheFoldedMatrix)
{
    const MatrixCase& tc = GetParam();
    const int rows = rowsOf(tc.mode);
    // No case expects -9, so a cell left unwritten shows up; the builder has to write the zeros
    // too.
    std::vector<float> matrix((size_t)rows * tc.inputs, -9.0f);
    int columns = -1;
    const Levels& l = tc.levels;
    ASSERT_EQ(buildSpeakerLevelMatrix(l.fl, l.fr, l.c, l.lfe, l.sl, l.sr, l.bl, l.br, tc.mode, tc.inputs, tc.order,
                                      matrix.data(), &columns),
              ZEVO_OK);
    ASSERT_EQ(columns, tc.inputs);
    std::vector<float> expected((size_t)rows * tc.inputs, 0.0f);
    for (const Cell& cell : tc.cells)
        expected[(size_t)cell.row * tc.inputs + cell.col] = cell.value;
    // The tolerance leaves room for rounded literals such as 0.4949.
    for (int r = 0; r < rows; r++)
        for (int k = 0; k < tc.inputs; k++)
            EXPECT_NEAR(matrix[(size_t)r * tc.inputs + k], expected[(size_t)r * tc.inputs + k], 1e-4f)
                << "row " << r << " column " << k;
}

// gtest needs these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, SpeakerLevelMatrix, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MatrixCase>& info) { return std::string(info.param.name); });

// Having no matrix counts as success: the call returns OK and reports zero columns. Three inputs
// with order 3 work for stereo and 5.1 in the table above, but not for mono here.
TEST(SpeakerLevelMatrixNone, UnsupportedInputsAndModesLeaveTheMatrixAlone)
{
    struct NoMatrix
    {
        int mode, inputs, order;
    } cases[] = {
        {ZEVO_SPEAKERMODE_5POINT1, 3, 0},
        {ZEVO_SPEAKERMODE_STEREO, 5, 0},
        {ZEVO_SPEAKERMODE_MONO, 3, 3},
        {ZEVO_SPEAKERMODE_RAW, 2, 0},
        {ZEVO_SPEAKERMODE_DEFAULT, 2, 0},
        {99, 2, 0},
    };
    for (const NoMatrix& tc : cases) {
        float matrix[64];
        for (float& v : matrix)
            v = -9.0f;
        // Starting at -1 tells a count set to 0 from one never written.
        int columns = -1;
        EXPECT_EQ(buildSpeakerLevelMatrix(1, 1, 1, 1, 1, 1, 1, 1, tc.mode, tc.inputs, tc.order, matrix, &columns),
                  ZEVO_OK);
        EXPECT_EQ(columns, 0) << "mode " << tc.mode << " inputs " << tc.inputs;
        for (float v : matrix)
            ASSERT_EQ(v, -9.0f);
    }
}

} // namespace

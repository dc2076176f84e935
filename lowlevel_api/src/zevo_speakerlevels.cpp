/*
 * Builds the gain matrix that maps a sound's input channels to the speakers of an output mode,
 * starting from eight speaker levels. The mode fixes the number of rows and the input count the
 * number of columns. Orders that need no named channels are filled and returned first; for the
 * rest, columns and rows get names and one branch per output family fills a cleared matrix. A
 * combination without a rule still returns ZEVO_OK but with a column count of 0, so a caller must
 * look at the count and not only at the result.
 */
#include "zevo_speakerlevels.h"

#include <initializer_list>
#include <math.h>
#include <string.h>

namespace Zevo {

namespace {

// Orders that change the layout; with any other value the columns run L, R, C, LFE, Ls, Rs and
// then the back pair.
enum
{
    CHANNELORDER_ALT_51 = 2, // L, C, R, Ls, Rs, LFE
    CHANNELORDER_ALLMONO = 3,
    CHANNELORDER_ALLSTEREO = 4
};

// A mode value that shares stereo's two rows and stereo's weights.
const int kStereoLike = 1000;

// Writes one cell; rows and columns are those of the matrix being built.
struct Cells
{
    float* m;
    // The stride is the input count: with 6 inputs, cell (1, 2) is element 8.
    int cols;
    void set(int row, int col, float v) { m[row * cols + col] = v; }
    void add(int row, int col, float v) { m[row * cols + col] += v; }
};

// Adds three levels by power, the centre at half and the surround at a quarter: 1, 1, 1 gives
// sqrt(1.75), about 1.32. The squares drop the sign of a level.
float fold(float front, float centre, float surround)
{
    return sqrtf(front * front + centre * centre * 0.5f + surround * surround * 0.25f);
}

// 0 marks a mode without a matrix, and the builder stops on it before it sizes anything.
int rowsOf(int mode)
{
    switch (mode) {
    case ZEVO_SPEAKERMODE_MONO: return 1;
    case ZEVO_SPEAKERMODE_STEREO:
    case kStereoLike: return 2;
    case ZEVO_SPEAKERMODE_QUAD: return 4;
    case ZEVO_SPEAKERMODE_SURROUND: return 5;
    case ZEVO_SPEAKERMODE_5POINT1: return 6;
    case ZEVO_SPEAKERMODE_7POINT1: return 8;
    default: return 0;
    }
}

} // namespace

ZEVO_RESULT buildSpeakerLevelMatrix(float fl, float fr, float c, float lfe, float sl, float sr, float bl, float br,
                                    int mode, int in, int order, float* matrix, int* columns)
{
    // Zeroed ahead of the checks, so the early exits below already report that there is no matrix.
    if (columns)
        *columns = 0;
    const int rows = rowsOf(mode);
    if (!rows || !matrix || !columns || in <= 0)
        return ZEVO_OK;

    const bool stereoOut = mode == ZEVO_SPEAKERMODE_STEREO || mode == kStereoLike;
    const bool standardCount = in == 1 || in == 2 || in == 4 || in == 6 || in == 8;
    if (mode != ZEVO_SPEAKERMODE_MONO) {
        const bool allMono = order == CHANNELORDER_ALLMONO;
        // More than eight inputs count as left-right pairs, unless the order is all mono, which
        // the loop tests first.
        const bool alternating = order == CHANNELORDER_ALLSTEREO || in > 8;
        // Counts of 3, 5 and 7 have no named layout, so they need one of the two special orders.
        if (!standardCount && !allMono && !alternating)
            return ZEVO_OK;
        if (allMono || alternating) {
            memset(matrix, 0, sizeof(float) * (size_t)(rows * in));
            Cells m{matrix, in};
            for (int k = 0; k < in; k++) {
                // Both front rows take the centre level at 0.707, which together is about the
                // power of one speaker at full level. Quad's rear rows stay at zero.
                if (allMono && (stereoOut || mode == ZEVO_SPEAKERMODE_QUAD)) {
                    m.set(0, k, 0.707f * c);
                    m.set(1, k, 0.707f * c);
                } else if (allMono) {
                    // Row 2 is the centre in the modes that get here: surround, 5.1 and 7.1.
                    m.set(2, k, c);
                } else {
                    // Five inputs put columns 0, 2 and 4 on the left and 1 and 3 on the right.
                    m.set(k & 1, k, (k & 1) ? fr : fl);
                }
            }
            *columns = in;
            return ZEVO_OK;
        }
    } else if (!standardCount) {
        // This also keeps the eight-entry weight table of the mono branch in range.
        return ZEVO_OK;
    }

    // The branches write only the cells they use, so the others must be zero already. The matrix
    // needs rows * in floats: 7.1 from 8 inputs takes 64.
    memset(matrix, 0, sizeof(float) * (size_t)(rows * in));
    Cells m{matrix, in};

    // Column of each named input channel (-1 when the input lacks it).
    int L = 0, R = -1, C = -1, LFE = -1, Ls = -1, Rs = -1, Lb = -1, Rb = -1;
    if (in >= 2)
        R = 1;
    // Four inputs are a front and a surround pair; C and LFE stay -1 and must not be used as
    // columns then.
    if (in == 4) {
        Ls = 2;
        Rs = 3;
    }
    if (in >= 6) {
        // The alternative order applies to exactly six inputs; eight keep the default columns.
        if (order == CHANNELORDER_ALT_51 && in == 6) {
            C = 1;
            R = 2;
            Ls = 3;
            Rs = 4;
            LFE = 5;
        } else {
            C = 2;
            LFE = 3;
            Ls = 4;
            Rs = 5;
        }
    }
    if (in == 8) {
        Lb = 6;
        Rb = 7;
    }

    // Output rows.
    const int FL = 0, FR = 1;
    // A row left at -1 is absent from the mode, so code that serves several modes tests it before
    // writing.
    int RC = -1, RLFE = -1, RSL = -1, RSR = -1, RBL = -1, RBR = -1;
    switch (mode) {
    case ZEVO_SPEAKERMODE_QUAD: RSL = 2; RSR = 3; break;
    case ZEVO_SPEAKERMODE_SURROUND: RC = 2; RSL = 3; RSR = 4; break;
    case ZEVO_SPEAKERMODE_5POINT1: RC = 2; RLFE = 3; RSL = 4; RSR = 5; break;
    case ZEVO_SPEAKERMODE_7POINT1: RC = 2; RLFE = 3; RSL = 4; RSR = 5; RBL = 6; RBR = 7; break;
    default: break;
    }

    if (mode == ZEVO_SPEAKERMODE_MONO) {
        // Weights by column position; the channel order is not considered.
        switch (in) {
        case 1: m.set(0, 0, fold(fl, c, sl)); break;
        case 2:
            m.set(0, 0, fold(fl, c, sl));
            m.set(0, 1, fold(fr, c, sl));
            break;
        case 4:
            m.set(0, 0, fl);
            m.set(0, 2, sl * 0.5f);
            break;
        default: {
            // Only 6 or 8 inputs get here, and six leave the last two weights unused.
            const float w[8] = {fl, fr, c, lfe, sl, sr, bl, br};
            for (int k = 0; k < in; k++)
                m.set(0, k, w[k]);
            break;
        }
        }
        *columns = in;
        return ZEVO_OK;
    }

    if (stereoOut) {
        switch (in) {
        case 1:
            m.set(FL, 0, fold(fl, c, sl));
            m.set(FR, 0, fold(fr, c, sr));
            break;
        case 2:
            m.set(FL, L, fold(fl, c, sl));
            m.set(FR, R, fold(fr, c, sr));
            break;
        case 4:
            m.set(FL, L, fl);
            m.set(FL, Ls, sl * 0.5f);
            m.set(FR, R, fr);
            m.set(FR, Rs, sr * 0.5f);
            break;
        default:
            m.set(FL, L, fl);
            m.set(FL, C, c * 0.5f);
            m.set(FL, LFE, lfe * 0.5f);
            m.set(FL, Ls, sl * 0.5f);
            m.set(FR, R, fr);
            m.set(FR, C, c * 0.5f);
            m.set(FR, LFE, lfe * 0.5f);
            m.set(FR, Rs, sr * 0.5f);
            if (in == 8) {
                m.set(FL, Lb, 0.75f * bl);
                m.set(FR, Rb, 0.75f * br);
            }
            break;
        }
    } else if (mode == ZEVO_SPEAKERMODE_QUAD) {
        switch (in) {
        case 1:
            // Quad has no centre row, so each front row takes the whole centre level: fl 0.5 and c
            // 0.25 give 0.75.
            m.set(FL, 0, fl + c);
            m.set(FR, 0, fr + c);
            m.set(RSL, 0, sl);
            m.set(RSR, 0, sr);
            break;
        case 2:
            m.set(FL, L, fl);
            m.set(RSL, L, sl);
            m.set(FR, R, fr);
            m.set(RSR, R, sr);
            break;
        case 4:
            m.set(FL, L, fl);
            m.set(FR, R, fr);
            m.set(RSL, Ls, sl * 0.5f);
            m.set(RSR, Rs, sr * 0.5f);
            break;
        default:
            // A quarter in each of four rows adds up to the LFE level again.
            for (int row : {FL, FR, RSL, RSR})
                m.set(row, LFE, lfe * 0.25f);
            m.set(FL, L, fl);
            m.set(FL, C, c * 0.5f);
            m.set(FR, R, fr);
            m.set(FR, C, c * 0.5f);
            m.set(RSL, Ls, sl);
            m.set(RSR, Rs, sr);
            if (in == 8) {
                m.set(FL, Lb, bl * 0.5f);
                m.set(RSL, Lb, bl * 0.5f);
                m.set(FR, Rb, br * 0.5f);
                m.set(RSR, Rb, br * 0.5f);
            }
            break;
        }
    } else {
        // Surround, 5.1 and 7.1: rows C, SL, SR always exist; LFE and the back rows when the mode has them.
        const bool seven = mode == ZEVO_SPEAKERMODE_7POINT1;
        switch (in) {
        case 1: {
            const float w[8] = {fl, fr, c, lfe, sl, sr, bl, br};
            const int rowOf[8] = {FL, FR, RC, RLFE, RSL, RSR, RBL, RBR};
            // Levels whose row the mode lacks are dropped, such as LFE and the back pair in
            // surround.
            for (int s = 0; s < 8; s++)
                if (rowOf[s] >= 0)
                    m.set(rowOf[s], 0, w[s]);
            break;
        }
        case 2:
        case 4:
            m.set(FL, L, fl);
            m.set(FR, R, fr);
            // These inputs carry no centre, so it is made from half of left and half of right.
            m.set(RC, L, c * 0.5f);
            m.set(RC, R, c * 0.5f);
            if (RLFE >= 0) {
                m.set(RLFE, L, lfe * 0.5f);
                m.set(RLFE, R, lfe * 0.5f);
            }
            if (in == 2) {
                m.set(RSL, L, sl);
                m.set(RSR, R, sr);
                if (seven) {
                    m.set(RBL, L, bl);
                    m.set(RBR, R, br);
                }
            } else if (seven) {
                // One surround pair has to serve both side and back rows, so it is halved between
                // them.
                m.set(RSL, Ls, sl * 0.5f);
                m.set(RBL, Ls, bl * 0.5f);
                m.set(RSR, Rs, sr * 0.5f);
                m.set(RBR, Rs, br * 0.5f);
            } else {
                m.set(RSL, Ls, sl);
                m.set(RSR, Rs, sr);
            }
            break;
        default:
            m.set(FL, L, fl);
            m.set(FR, R, fr);
            m.set(RC, C, c);
            if (RLFE >= 0)
                m.set(RLFE, LFE, lfe);
            m.set(RSL, Ls, sl);
            m.set(RSR, Rs, sr);
            if (seven && in == 6) {
                // Six inputs have no back pair; each back row is mixed from the front and surround
                // channel of its side.
                m.set(RBL, L, bl * 0.5f);
                m.set(RBL, Ls, bl * 0.5f);
                m.set(RBR, R, br * 0.5f);
                m.set(RBR, Rs, br * 0.5f);
            } else if (seven) {
                m.set(RBL, Lb, bl);
                m.set(RBR, Rb, br);
            } else if (in == 8) {
                // Without back rows, each back channel goes half to the front and half to the
                // side. These cells are still zero, so adding equals setting.
                m.add(FL, Lb, bl * 0.5f);
                m.add(RSL, Lb, bl * 0.5f);
                m.add(FR, Rb, br * 0.5f);
                m.add(RSR, Rb, br * 0.5f);
            }
            break;
        }
    }
    *columns = in;
    return ZEVO_OK;
}

} // namespace Zevo

/*
 * Works out how much of a signal goes to each speaker of a layout and adds those gains to the
 * caller's matrix. init or initFiltered sorts the positioned speakers by angle and joins
 * neighbours into arcs; pan then finds the arcs that a direction and spread cover and shares the
 * gain between the speakers at their ends. The weight and surround methods assemble larger
 * matrices from such calls, and getMatrix is the entry for converting one layout to another.
 * Because Pan adds to its output, a caller wanting a fresh matrix runs clearMatrix first. Angles
 * are in degrees, 0 in front and positive to the right.
 */
#include "zevo_pan.h"

#include <initializer_list>
#include <math.h>
#include <string.h>

namespace Zevo {

namespace {

const float kDegToRad = 0.017453292f;
const float kPi = 3.14159265358979f;
const float kSqrtHalf = 0.70710677f;
const float kSqrtTwo = 1.4142135f;

// Brings an angle into [-180, 180): 190 becomes -170, and 180 becomes -180. fmodf keeps the sign
// of its argument, hence the correction for negative remainders.
float wrapAngle(float a)
{
    a = fmodf(a + 180.0f, 360.0f);
    if (a < 0.0f)
        a += 360.0f;
    a -= 180.0f;
    // A tiny negative remainder plus 360 can round to exactly 360, which would otherwise come out
    // as 180.
    return a >= 180.0f ? a - 360.0f : a;
}

// Circular offset of `a` from `from`, in [0, 360).
float offsetFrom(float from, float a)
{
    float d = fmodf(a - from, 360.0f);
    if (d < 0.0f)
        d += 360.0f;
    // Guards the same rounding case, so the result stays below 360.
    return d >= 360.0f ? 0.0f : d;
}

// The position is a unit vector in the horizontal plane: 30 degrees gives x = 0.5 and z = 0.866.
PanSpeaker makeSpeaker(int index, float angle)
{
    PanSpeaker s;
    s.mIndex = index;
    s.mAngle = wrapAngle(angle);
    s.mX = sinf(s.mAngle * kDegToRad);
    s.mY = 0.0f;
    s.mZ = cosf(s.mAngle * kDegToRad);
    return s;
}

// Width going clockwise from a to b, through the rear when b is the smaller angle: 110 to -110 is
// 360 - 220 = 140 degrees.
float arcWidth(float a, float b) { return b < a ? 360.0f - (a - b) : b - a; }

} // namespace

Pan::Pan() { release(); }

// Frees no memory; it returns the object to an empty layout. Zero channels is the state that
// getMatrix and initFiltered refuse. The index lists need no clearing, since their counts of 0
// keep them from being read.
void Pan::release()
{
    mSpeakerMode = 0;
    mName = nullptr;
    mChannels = 0;
    mNumPositioned = 0;
    memset(mSpeakers, 0, sizeof(mSpeakers));
    mNumArcs = 0;
    memset(mArcs, 0, sizeof(mArcs));
    memset(mVirtual, 0, sizeof(mVirtual));
    memset(mHalfArcs, 0, sizeof(mHalfArcs));
    mHasHalfArcs = false;
    mFrontLeft = nullptr;
    mFrontRight = nullptr;
    mLFE = -1;
    mNumMono = 0;
    mNumPairs = 0;
    mNumOther = 0;
}

// Stores pointers to both speakers, so they must live as long as the arc. build passes entries of
// this object's own arrays for that reason.
void Pan::makeArc(PanArc* arc, const PanSpeaker* a, const PanSpeaker* b, bool half)
{
    arc->mA = a;
    arc->mB = b;
    arc->mWidth = arcWidth(a->mAngle, b->mAngle);
    // The plain mean of an arc that wraps through the rear lies on the opposite side. For 110 to
    // -110 the mean is 0, and the shift by 180 moves it to -180, the true middle.
    float middle = (a->mAngle + b->mAngle) * 0.5f;
    if (a->mAngle > b->mAngle)
        middle += middle >= 0.0f ? -180.0f : 180.0f;
    arc->mMiddle = middle;
    arc->mInvDet = 0.0f;
    arc->mSign = 0.0f;
    // An mInvDet of 0 marks arcs whose gains cannot be solved for, and the pair-gain methods
    // cross-fade on it. Near 180 degrees the two vectors are almost opposite, so the determinant
    // approaches 0 and its inverse would blow up.
    if (half || arc->mWidth > 179.0f || arc->mWidth <= 0.0f)
        return;
    // Equals the sine of a's angle minus b's. For -30 and 30 it is -0.866, so mInvDet is about
    // -1.155 and mSign is -1.
    const float det = a->mX * b->mZ - a->mZ * b->mX;
    if (det == 0.0f)
        return;
    arc->mInvDet = 1.0f / det;
    arc->mSign = arc->mInvDet > 0.0f ? 1.0f : -1.0f;
}

// Sorts the positioned speakers and derives the arcs from them. The mono, pair and LFE entries
// must be set beforehand, because the pairs-only case reads them.
ZEVO_RESULT Pan::build(const PanSpeaker* speakers, int n)
{
    mNumPositioned = 0;
    mNumArcs = 0;
    mHasHalfArcs = false;
    mFrontLeft = mFrontRight = nullptr;
    if (mNumPairs && n == 0) {
        // Pairs alone: one virtual arc from -90 to +90 (180 degrees wide, so cross-faded).
        mVirtual[0] = makeSpeaker(mLeft[0], -90.0f);
        mVirtual[1] = makeSpeaker(mRight[0], 90.0f);
        makeArc(&mArcs[0], &mVirtual[0], &mVirtual[1], false);
        mNumArcs = 1;
    }
    // mNumPositioned stays 0 here, which makes pan use the pairs or the mono speakers instead.
    if (n == 0)
        return ZEVO_OK;
    // Selection sort by strictly increasing angle; two speakers at one angle are refused.
    float last = -1000.0f;
    // Wrapped angles start at -180, so -1000 lies below them all. With two speakers at 30, the
    // first pass takes one, the second finds nothing above 30, and best stays -1.
    for (int k = 0; k < n; k++) {
        int best = -1;
        for (int i = 0; i < n; i++)
            if (speakers[i].mAngle > last && (best < 0 || speakers[i].mAngle < speakers[best].mAngle))
                best = i;
        if (best < 0) {
            mChannels = 0;
            return ZEVO_ERR_INVALID_PARAM;
        }
        mSpeakers[k] = speakers[best];
        last = speakers[best].mAngle;
    }
    mNumPositioned = n;
    // One speaker needs no arcs, since pan sends it the full gain whatever the direction.
    if (n == 1)
        return ZEVO_OK;
    // Arc k starts at speaker k and the last one wraps to speaker 0. addSurroundToSurround relies
    // on this shared numbering.
    mNumArcs = n;
    float bestLeft = 1000.0f, bestRight = 1000.0f;
    for (int k = 0; k < n; k++) {
        const PanSpeaker* a = &mSpeakers[k];
        const PanSpeaker* b = &mSpeakers[(k + 1) % n];
        const float gap = arcWidth(a->mAngle, b->mAngle);
        if (gap <= 180.0f) {
            makeArc(&mArcs[k], a, b, false);
        } else {
            // A gap wider than 180 degrees is bridged by two virtual speakers 90 degrees either
            // side of its middle. For stereo at -30 and 30, the rear gap of 300 gets the right
            // channel at 90 and the left at -90. The half arcs cover what remains, 30 to 90 and
            // -90 to -30. The gaps sum to 360, so at most one needs this.
            float m = (a->mAngle + b->mAngle) * 0.5f;
            if (b->mAngle < a->mAngle)
                m += m >= 0.0f ? -180.0f : 180.0f;
            mVirtual[0] = makeSpeaker(a->mIndex, m - 90.0f);
            mVirtual[1] = makeSpeaker(b->mIndex, m + 90.0f);
            makeArc(&mArcs[k], &mVirtual[0], &mVirtual[1], false);
            makeArc(&mHalfArcs[0], a, &mVirtual[0], true);
            makeArc(&mHalfArcs[1], &mVirtual[1], b, true);
            mHasHalfArcs = true;
        }
        const float angle = a->mAngle;
        // Picks the speakers nearest to -45 and 45 as the front pair. Speakers are visited in
        // rising angle, so a tie goes to the larger one: of -60 and -30, both 15 away, -30 wins.
        // addConversionMatrix uses the pair for stereo sources.
        if (angle >= -90.0f && angle < 0.0f) {
            const float d = fabsf(angle + 45.0f);
            if (d < bestLeft || (d == bestLeft && mFrontLeft && angle > mFrontLeft->mAngle)) {
                bestLeft = d;
                mFrontLeft = a;
            }
        } else if (angle > 0.0f && angle <= 90.0f) {
            const float d = fabsf(angle - 45.0f);
            if (d < bestRight || (d == bestRight && mFrontRight && angle > mFrontRight->mAngle)) {
                bestRight = d;
                mFrontRight = a;
            }
        }
    }
    return ZEVO_OK;
}

// A failure leaves mChannels at 0, so a half-built layout is refused later by getMatrix.
ZEVO_RESULT Pan::init(const PanLayoutDescription* description, int speakerMode)
{
    release();
    if (!description || description->mChannels < 0 || description->mChannels > ZEVO_MAX_CHANNEL_WIDTH)
        return ZEVO_ERR_INVALID_PARAM;
    mSpeakerMode = speakerMode;
    mName = description->mName;
    const int channels = description->mChannels;
    PanSpeaker positioned[ZEVO_MAX_CHANNEL_WIDTH];
    int n = 0, lefts = 0, rights = 0;
    for (int i = 0; i < channels; i++) {
        // Without a kinds table, each channel counts as a positioned speaker.
        const int kind = description->mKinds ? description->mKinds[i] : PAN_SPEAKER_POSITIONED;
        switch (kind) {
        case PAN_SPEAKER_POSITIONED:
            // Angles are needed only once a positioned speaker turns up, so a pure mono or pair
            // layout may omit them.
            if (!description->mAngles) {
                release();
                return ZEVO_ERR_INVALID_PARAM;
            }
            positioned[n++] = makeSpeaker(i, description->mAngles[i]);
            break;
        case PAN_SPEAKER_LFE:
            if (mLFE >= 0) {
                release();
                return ZEVO_ERR_INVALID_PARAM;
            }
            mLFE = i;
            break;
        case PAN_SPEAKER_MONO: mMono[mNumMono++] = i; break;
        // Lefts and rights are counted apart: the first left pairs with the first right, wherever
        // the two stand among the channels.
        case PAN_SPEAKER_PAIR_LEFT: mLeft[lefts++] = i; break;
        case PAN_SPEAKER_PAIR_RIGHT: mRight[rights++] = i; break;
        // Channels of another kind still count towards the width, but the gain methods do not
        // write to them.
        default: mOther[mNumOther++] = i; break;
        }
    }
    if (lefts != rights) {
        release();
        return ZEVO_ERR_INVALID_PARAM;
    }
    mNumPairs = lefts;
    mChannels = channels;
    ZEVO_RESULT result = build(positioned, n);
    if (result != ZEVO_OK)
        mChannels = 0;
    return result;
}

// Rebuilds instead of copying the arcs, because a copied arc would still point into the source's
// speakers. Channel numbers and mChannels stay those of the source, so matrices keep their shape
// when speakers are disabled. Mono and pair channels are kept whatever the mask says.
ZEVO_RESULT Pan::initFiltered(const Pan* source, const uint8_t* enabled)
{
    // The source may not be this object, because release would erase it before it is read.
    if (!source || source == this || source->mChannels <= 0)
        return ZEVO_ERR_INVALID_PARAM;
    release();
    mSpeakerMode = source->mSpeakerMode;
    mName = source->mName;
    PanSpeaker positioned[ZEVO_MAX_CHANNEL_WIDTH];
    int n = 0;
    for (int i = 0; i < source->mNumPositioned; i++)
        if (!enabled || enabled[source->mSpeakers[i].mIndex])
            positioned[n++] = source->mSpeakers[i];
    if (source->mLFE >= 0 && (!enabled || enabled[source->mLFE]))
        mLFE = source->mLFE;
    mNumMono = source->mNumMono;
    memcpy(mMono, source->mMono, sizeof(mMono));
    mNumPairs = source->mNumPairs;
    memcpy(mLeft, source->mLeft, sizeof(mLeft));
    memcpy(mRight, source->mRight, sizeof(mRight));
    mChannels = source->mChannels;
    ZEVO_RESULT result = build(positioned, n);
    if (result != ZEVO_OK)
        mChannels = 0;
    return result;
}

// ---- Pair gains ----

ZEVO_RESULT Pan::getPairGains(const PanArc& arc, float angle, float gain, float* a, float* b)
{
    if (!arc.mA || !arc.mB)
        return ZEVO_ERR_UNSUPPORTED;
    if (arc.mInvDet == 0.0f) {
        crossfadePair(arc, angle, gain, a, b);
        return ZEVO_OK;
    }
    // Solves p = a * A + b * B for the direction's unit vector, using the stored inverse
    // determinant. At 0 degrees between -30 and 30 both gains are 0.577, and at a speaker's own
    // angle that speaker gets 1 and the other 0.
    const float px = sinf(angle * kDegToRad), pz = cosf(angle * kDegToRad);
    *a += gain * arc.mInvDet * (px * arc.mB->mZ - pz * arc.mB->mX);
    *b += gain * arc.mInvDet * (pz * arc.mA->mX - px * arc.mA->mZ);
    return ZEVO_OK;
}

// Like getPairGains, but the squares of the two gains add up to gain squared: midway between -30
// and 30 each speaker gets 0.707 instead of 0.577.
ZEVO_RESULT Pan::getPairGainsNormalised(const PanArc& arc, float angle, float gain, float* a, float* b)
{
    if (!arc.mA || !arc.mB)
        return ZEVO_ERR_UNSUPPORTED;
    if (arc.mInvDet == 0.0f) {
        crossfadePair(arc, angle, gain, a, b);
        return ZEVO_OK;
    }
    const float px = sinf(angle * kDegToRad), pz = cosf(angle * kDegToRad);
    // The division by the determinant is left out, because scaling by the length cancels its size.
    // Its sign still matters, hence mSign.
    const float na = px * arc.mB->mZ - pz * arc.mB->mX;
    const float nb = pz * arc.mA->mX - px * arc.mA->mZ;
    const float len = sqrtf(na * na + nb * nb);
    if (len <= 0.0f)
        return ZEVO_OK;
    *a += na * gain * arc.mSign / len;
    *b += nb * gain * arc.mSign / len;
    return ZEVO_OK;
}

// Fades by the cosine of the angle from speaker A, where the squares of both gains always sum to
// gain squared. At A the gains are 1 and 0, at 90 degrees 0.707 each, and at 180 degrees 0 and 1.
void Pan::crossfadePair(const PanArc& arc, float angle, float gain, float* a, float* b)
{
    const float proj = cosf((angle - arc.mA->mAngle) * kDegToRad);
    float rest = 2.0f - proj * proj;
    const float c = sqrtf(rest > 0.0f ? rest : 0.0f);
    *a += (c + proj) * gain * 0.5f;
    *b += (c - proj) * gain * 0.5f;
}

// Clips a spread to an arc, giving up to two pieces, so both output arrays need two entries. The
// results are not wrapped again and can pass 180, which the sines and cosines taken from them
// tolerate.
int Pan::intersectArc(const PanArc& arc, float start, float end, float* starts, float* ends)
{
    if (!arc.mA)
        return 0;
    const float base = arc.mA->mAngle;
    const float w = arc.mWidth;
    const float d = offsetFrom(base, start);
    float len = end - start;
    // Equal ends mean a full circle here, not an empty spread.
    if (start >= end)
        len += 360.0f;
    int count = 0;
    // The second pass catches a spread that comes round past 360 into the arc's beginning. For an
    // arc from -30 to 30 and a spread from 20 round to -20, the pieces are 20 to 30 and -30 to
    // -20.
    for (float shift : {0.0f, -360.0f}) {
        const float s = fmaxf(0.0f, d + shift);
        const float e = fminf(w, d + shift + len);
        if (e > s) {
            starts[count] = base + s;
            ends[count] = base + e;
            count++;
        }
    }
    return count;
}

// ---- pan ----

void Pan::addPoint(float direction, float gain, bool normalise, int stride, float* out) const
{
    for (int k = 0; k < mNumArcs; k++) {
        const PanArc& arc = mArcs[k];
        // A direction exactly on a speaker lies on both neighbouring arcs. Returning at the first
        // match keeps its gain from being added twice.
        if (offsetFrom(arc.mA->mAngle, direction) <= arc.mWidth) {
            float ga = 0.0f, gb = 0.0f;
            if (normalise)
                getPairGainsNormalised(arc, direction, gain, &ga, &gb);
            else
                getPairGains(arc, direction, gain, &ga, &gb);
            out[stride * arc.mA->mIndex] += ga;
            out[stride * arc.mB->mIndex] += gb;
            return;
        }
    }
    if (mHasHalfArcs)
        for (const PanArc& half : mHalfArcs)
            if (offsetFrom(half.mA->mAngle, direction) <= half.mWidth)
                out[stride * half.mA->mIndex] += gain;
}

// The gain for channel c is added at out[stride * c]: a stride of 1 fills a plain vector, and a
// matrix's row length fills one column.
ZEVO_RESULT Pan::pan(float direction, float extent, float gain, bool normalise, int stride, float* out) const
{
    if (!out)
        return ZEVO_ERR_INVALID_PARAM;
    if (mNumPositioned == 1) {
        out[stride * mSpeakers[0].mIndex] += gain;
        return ZEVO_OK;
    }
    direction = wrapAngle(direction);
    if (mNumPositioned == 0) {
        if (mNumPairs) {
            // Spread narrows the sideways part by sin(x) / x, with x half the extent in radians: 1
            // for a point, 0.637 at 180 degrees and about 0 at 360. A zero extent is taken apart
            // to avoid 0 / 0.
            const float x = kPi * extent / 360.0f;
            const float f = extent == 0.0f ? 1.0f : sinf(x) / x;
            float s = sinf(direction * kDegToRad) * f;
            // Rounding could push the sine just past 1, for which asinf returns NaN.
            s = s > 1.0f ? 1.0f : (s < -1.0f ? -1.0f : s);
            // The arcsine folds the rear onto the front, since pairs tell only left from right: a
            // direction of 135 lands at 45.
            const float lateral = asinf(s) / kDegToRad;
            float gl = 0.0f, gr = 0.0f;
            getPairGains(mArcs[0], lateral, gain, &gl, &gr);
            for (int p = 0; p < mNumPairs; p++) {
                out[stride * mLeft[p]] += gl;
                out[stride * mRight[p]] += gr;
            }
        } else {
            for (int m = 0; m < mNumMono; m++)
                out[stride * mMono[m]] += gain;
        }
        return ZEVO_OK;
    }
    // All round, the direction no longer matters. Five speakers get 0.447 of the gain each, which
    // keeps the total power at gain squared.
    if (extent >= 360.0f) {
        const float g = gain / sqrtf((float)mNumPositioned);
        for (int i = 0; i < mNumPositioned; i++)
            out[stride * mSpeakers[i].mIndex] += g;
        return ZEVO_OK;
    }
    if (extent <= 0.0f) {
        addPoint(direction, gain, normalise, stride, out);
        return ZEVO_OK;
    }
    float acc[ZEVO_MAX_CHANNEL_WIDTH] = {};
    const float start = wrapAngle(direction - extent * 0.5f);
    const float end = wrapAngle(direction + extent * 0.5f);
    bool touched = false;
    for (int k = 0; k < mNumArcs; k++) {
        const PanArc& arc = mArcs[k];
        float starts[2], ends[2];
        const int pieces = intersectArc(arc, start, end, starts, ends);
        for (int p = 0; p < pieces; p++) {
            // Each covered piece is panned as a point at its middle, weighted by the fraction of
            // the arc it covers. A spread from -30 to 0 on an arc from -30 to 30 adds a point at
            // -15 with weight 0.5.
            const float middle = (starts[p] + ends[p]) * 0.5f;
            const float share = arc.mWidth > 0.0f ? (ends[p] - starts[p]) / arc.mWidth : 0.0f;
            getPairGainsNormalised(arc, middle, share, &acc[arc.mA->mIndex], &acc[arc.mB->mIndex]);
            touched = true;
        }
    }
    // Reached when the whole spread lies between a real speaker and its virtual one. A single
    // entry is enough, and the gain is applied below.
    if (!touched && mHasHalfArcs) {
        for (const PanArc& half : mHalfArcs) {
            float starts[2], ends[2];
            if (intersectArc(half, start, end, starts, ends)) {
                acc[half.mA->mIndex] += 1.0f;
                break;
            }
        }
    }
    // Scales the accumulated gains to a total power of gain squared. Callers that combine several
    // pans pass false, so the parts keep their proportions until addNormalised scales the sum.
    if (normalise) {
        float sum = 0.0f;
        for (int i = 0; i < mNumPositioned; i++)
            sum += acc[mSpeakers[i].mIndex] * acc[mSpeakers[i].mIndex];
        if ((sum < 0.999999f || sum > 1.000001f) && sum > 0.0f)
            gain /= sqrtf(sum);
    }
    const bool unity = gain >= 0.999999f && gain <= 1.000001f;
    for (int i = 0; i < mNumPositioned; i++) {
        const int c = mSpeakers[i].mIndex;
        out[stride * c] += unity ? acc[c] : gain * acc[c];
    }
    return ZEVO_OK;
}

// ---- Weight generators ----

ZEVO_RESULT Pan::addMonoWeights(float lfeGain, float gain, float* out, int stride) const
{
    if (!out)
        return ZEVO_ERR_INVALID_PARAM;
    // The first group present wins: mono speakers get the full gain, pairs 0.707 a side, and
    // positioned speakers an equal-power share. The LFE is handled apart from this choice.
    if (mNumMono) {
        for (int m = 0; m < mNumMono; m++)
            out[stride * mMono[m]] += gain;
    } else if (mNumPairs) {
        for (int p = 0; p < mNumPairs; p++) {
            out[stride * mLeft[p]] += gain * kSqrtHalf;
            out[stride * mRight[p]] += gain * kSqrtHalf;
        }
    } else if (mNumPositioned) {
        const float g = gain / sqrtf((float)mNumPositioned);
        for (int i = 0; i < mNumPositioned; i++)
            out[stride * mSpeakers[i].mIndex] += g;
    }
    if (mLFE >= 0)
        out[stride * mLFE] += lfeGain * gain;
    return ZEVO_OK;
}

// Pan position runs from -100 to 100 with constant power: -100 gives 1 and 0, 0 gives 0.707 each,
// 100 gives 0 and 1. The right side's weights start sideOffset entries after the left's.
ZEVO_RESULT Pan::addStereoWeights(float panPosition, float lfeGain, float gain, int sideOffset, float* out,
                                  int stride) const
{
    if (!out)
        return ZEVO_ERR_INVALID_PARAM;
    const float left = cosf((panPosition + 100.0f) * kPi * 0.0025f) * gain;
    const float right = cosf((100.0f - panPosition) * kPi * 0.0025f) * gain;
    float* l = out;
    float* r = out + sideOffset;
    if (mLFE >= 0) {
        l[stride * mLFE] += left * lfeGain;
        r[stride * mLFE] += right * lfeGain;
    }
    if (mNumPairs) {
        for (int p = 0; p < mNumPairs; p++) {
            // The factor of root two makes a centred position pass each side at exactly gain.
            l[stride * mLeft[p]] += left * kSqrtTwo;
            r[stride * mRight[p]] += right * kSqrtTwo;
        }
    } else if (mNumMono) {
        for (int m = 0; m < mNumMono; m++) {
            l[stride * mMono[m]] += left;
            r[stride * mMono[m]] += right;
        }
    } else if (mNumPositioned == 1) {
        l[stride * mSpeakers[0].mIndex] += left;
        r[stride * mSpeakers[0].mIndex] += right;
    } else if (mNumPositioned > 1) {
        // Each side is spread over its own half circle, which takes in the centre and rear
        // speakers too.
        pan(-90.0f, 180.0f, left * kSqrtTwo, true, stride, l);
        pan(90.0f, 180.0f, right * kSqrtTwo, true, stride, r);
    }
    return ZEVO_OK;
}

ZEVO_RESULT Pan::addMonoToSurround(float direction, float extent, float lfeGain, float gain, int stride,
                                   float* out) const
{
    if (!out)
        return ZEVO_ERR_INVALID_PARAM;
    pan(direction, extent, gain, true, stride, out);
    if (mLFE >= 0)
        out[stride * mLFE] += lfeGain * gain;
    return ZEVO_OK;
}

// Places the left and right inputs as two half circles around the axis, narrowed towards direction
// by extent. Left gains go to column 0 of out and right gains to column 1.
ZEVO_RESULT Pan::addStereoToSurround(float direction, float extent, float axis, float lfeGain, float gain,
                                     int stride, float* out) const
{
    if (!out)
        return ZEVO_ERR_INVALID_PARAM;
    if (mNumPositioned || mNumPairs) {
        // The axis relative to the direction decides which half circle crosses the rear seam at
        // 180 degrees. That side is panned in two parts, because narrowing pulls the parts either
        // side of the seam apart.
        const float a = wrapAngle(axis - direction);
        const float e = extent / 360.0f;
        float scratch[ZEVO_MAX_CHANNEL_WIDTH];
        if (a >= 0.0f) {
            pan((a - 90.0f) * e + direction, 180.0f * e, gain, true, stride, out);
        } else {
            memset(scratch, 0, sizeof(scratch));
            pan((a - 180.0f) * 0.5f * e + direction, (a + 180.0f) * e, (a + 180.0f) / 180.0f * gain, false, 1,
                scratch);
            pan((a * 0.5f + 180.0f) * e + direction, -a * e, -a / 180.0f * gain, false, 1, scratch);
            addNormalised(mChannels, gain, 1, scratch, stride, out);
        }
        if (a > 0.0f) {
            memset(scratch, 0, sizeof(scratch));
            // With a = 30 the right half runs from 30 to 210. It is split into 30 to 180 with
            // weight 150/180 and -180 to -150 with weight 30/180, then normalised as one.
            pan((a + 180.0f) * 0.5f * e + direction, (180.0f - a) * e, (180.0f - a) / 180.0f * gain, false, 1,
                scratch);
            pan((a * 0.5f - 180.0f) * e + direction, a * e, a / 180.0f * gain, false, 1, scratch);
            addNormalised(mChannels, gain, 1, scratch, stride, out + 1);
        } else {
            pan((a + 90.0f) * e + direction, 180.0f * e, gain, true, stride, out + 1);
        }
    } else {
        for (int m = 0; m < mNumMono; m++) {
            out[stride * mMono[m]] += gain * kSqrtHalf;
            out[stride * mMono[m] + 1] += gain * kSqrtHalf;
        }
    }
    if (mLFE >= 0) {
        out[stride * mLFE] += lfeGain * gain * kSqrtHalf;
        out[stride * mLFE + 1] += lfeGain * gain * kSqrtHalf;
    }
    return ZEVO_OK;
}

// This layout is the source and target the destination: the gain from source channel s to target
// channel t is added at out[stride * t + s]. Each source speaker is panned as a point into the
// target.
ZEVO_RESULT Pan::addSurroundToSurround(const Pan* target, float direction, float extent, float rotation,
                                       float lfeGain, float gain, int stride, float* out, int flags) const
{
    if (!target || !out)
        return ZEVO_ERR_INVALID_PARAM;
    const float l = lfeGain * gain;
    const bool lfeUpmix = mLFE < 0 && target->mLFE >= 0;
    if (target->mNumPositioned || target->mNumPairs) {
        const int m = mNumPositioned;
        if (m >= 1) {
            // Rotation counts in speaker steps: 90 degrees with five speakers is 1.25, so each
            // speaker moves on by one place plus a quarter of the next gap. With bit 0 of flags
            // set, the angles turn by plain degrees instead.
            const float o = rotation / 360.0f * (float)m;
            const float w = floorf(o);
            const float e = extent / 360.0f;
            const float v = target->mNumPositioned ? 1.0f : sqrtf((float)target->mNumPairs);
            for (int k = 0; k < m; k++) {
                float b;
                if (m == 1) {
                    b = wrapAngle(mSpeakers[0].mAngle - direction + rotation);
                } else if (flags & 1) {
                    b = wrapAngle(mArcs[k].mA->mAngle - direction + rotation);
                } else {
                    int c = ((int)w + k) % m;
                    // The remainder is negative for a negative rotation, so -1 of 5 becomes
                    // speaker 4.
                    if (c < 0)
                        c += m;
                    const float d = mSpeakers[c].mAngle;
                    float width = mArcs[c].mWidth;
                    // A bridged gap is stored with its virtual width of 180. The move needs the
                    // real distance, which is 300 for stereo at -30 and 30.
                    if (width >= 180.0f)
                        width = offsetFrom(d, mSpeakers[(c + 1) % m].mAngle);
                    b = wrapAngle(width * (o - w) + d - direction);
                }
                float* column = out + mSpeakers[k].mIndex;
                // Within 30 degrees of straight behind, the source is blended from both sides, so
                // a narrowed image does not jump across as it passes 180. At b = 165 the weights
                // are 0.75 at 165 and 0.25 at -195, and at the seam both are 0.5.
                if (b >= -150.0f && b <= 150.0f) {
                    target->pan(e * b + direction, 0.0f, gain, true, stride, column);
                } else {
                    float b2, c;
                    if (b > 150.0f) {
                        b2 = b - 360.0f;
                        c = (210.0f - b) / 60.0f;
                    } else {
                        b2 = b + 360.0f;
                        c = (b + 210.0f) / 60.0f;
                    }
                    float scratch[ZEVO_MAX_CHANNEL_WIDTH] = {};
                    target->pan(e * b + direction, 0.0f, c, false, 1, scratch);
                    target->pan(e * b2 + direction, 0.0f, 1.0f - c, false, 1, scratch);
                    // With pairs, a point pan gives each pair the full power, while addNormalised
                    // scales all channels together. The factor v makes up the difference, 1.414
                    // for two pairs.
                    addNormalised(target->mChannels, v * gain, 1, scratch, stride, column);
                }
            }
            if (lfeUpmix)
                addMonoWeights(0.0f, l, out + stride * target->mLFE);
        } else {
            const float t = lfeUpmix ? lfeGain : 0.0f;
            if (!mNumPairs) {
                for (int i = 0; i < mNumMono; i++)
                    target->addMonoToSurround(direction, extent, t, gain, stride, out + mMono[i]);
            } else {
                // Each pair is treated as a stereo source. The right input goes to the column
                // after mLeft[p], so a right channel has to follow its left directly.
                for (int p = 0; p < mNumPairs; p++)
                    target->addStereoToSurround(direction, extent, rotation, t, gain, stride, out + mLeft[p]);
            }
        }
    } else {
        for (int i = 0; i < target->mNumMono; i++)
            addMonoWeights(0.0f, gain, out + stride * target->mMono[i]);
        if (lfeUpmix)
            addMonoWeights(0.0f, l, out + stride * target->mLFE);
    }
    // A source LFE goes straight to the target's LFE, or is panned among the target's speakers if
    // it has none. In both cases lfeGain scales it.
    if (mLFE >= 0) {
        if (target->mLFE >= 0)
            out[stride * target->mLFE + mLFE] += l;
        else
            target->pan(direction, extent, l, true, stride, out + mLFE);
    }
    return ZEVO_OK;
}

ZEVO_RESULT Pan::addConversionMatrix(const Pan* target, float gain, int hop, float* out) const
{
    if (!target || !out)
        return ZEVO_ERR_INVALID_PARAM;
    // Only the very same object gives the identity matrix. An equal layout in another object takes
    // the general route below.
    if (target == this) {
        for (int i = 0; i < mChannels; i++)
            out[i * hop + i] += gain;
        return ZEVO_OK;
    }
    if (!target->mNumPositioned) {
        if (!target->mNumPairs) {
            for (int i = 0; i < target->mNumMono; i++)
                addMonoWeights(1.0f, gain, out + hop * target->mMono[i]);
        } else {
            // The offset between the target's right and left rows makes addStereoWeights fill both
            // rows in one call.
            for (int p = 0; p < target->mNumPairs; p++)
                addStereoWeights(0.0f, 1.0f, gain, hop * (target->mRight[p] - target->mLeft[p]),
                                 out + hop * target->mLeft[p]);
        }
        return ZEVO_OK;
    }
    // Pairs go unchanged to the two front speakers instead of being spread around the circle.
    if (mNumPairs && !mNumPositioned && target->mFrontLeft && target->mFrontRight) {
        for (int p = 0; p < mNumPairs; p++) {
            out[hop * target->mFrontLeft->mIndex + mLeft[p]] += gain;
            out[hop * target->mFrontRight->mIndex + mRight[p]] += gain;
        }
        return ZEVO_OK;
    }
    // Full extent and no rotation keep the source speakers at their own angles. The LFE passes
    // only when both layouts have one.
    const float lfe = mLFE >= 0 && target->mLFE >= 0 ? 1.0f : 0.0f;
    return addSurroundToSurround(target, 0.0f, 360.0f, 0.0f, lfe, gain, hop, out, 0);
}

ZEVO_RESULT Pan::getMatrix(const Pan* target, float gain, int matrixHop, float* matrix) const
{
    if (!target || !matrix || !mChannels || !target->mChannels)
        return ZEVO_ERR_INVALID_PARAM;
    return addConversionMatrix(target, gain, matrixHop, matrix);
}

// ---- Utilities ----

void clearMatrix(int columns, int rows, int hop, float* matrix)
{
    // Entries beyond columns within each row of hop are left untouched.
    if (!matrix)
        return;
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++)
            matrix[r * hop + c] = 0.0f;
}

void addNormalised(int count, float gain, int inStride, const float* in, int outStride, float* out)
{
    float sum = 0.0f;
    for (int k = 0; k < count; k++)
        sum += in[k * inStride] * in[k * inStride];
    if (sum == 0.0f)
        return;
    const float scale = gain / sqrtf(sum);
    for (int k = 0; k < count; k++)
        out[k * outStride] += scale * in[k * inStride];
}

ZEVO_RESULT calculateDistanceAttenuation(int mode, float distance, float minDistance, float maxDistance, float* gain,
                                         float rolloffScale)
{
    if (!gain)
        return ZEVO_ERR_INVALID_PARAM;
    // The negated test also catches a NaN distance, which then gives full gain.
    if (!(distance > minDistance) || rolloffScale <= 0.0f) {
        *gain = 1.0f;
        return ZEVO_OK;
    }
    // Stretches only the part beyond the minimum: with a minimum of 1 and a scale of 2, distance 3
    // counts as 5.
    if (rolloffScale != 1.0f)
        distance = (distance - minDistance) * rolloffScale + minDistance;
    const float range = maxDistance - minDistance;
    // Falls from 1 at the minimum to 0 at the maximum and turns negative beyond it, so modes 0, 1
    // and 3 test the distance first.
    const float r = range > 0.0f ? (maxDistance - distance) / range : 0.0f;
    switch (mode) {
    case 0: *gain = distance >= maxDistance ? 0.0f : r * r; break;
    case 1: *gain = distance >= maxDistance ? 0.0f : r; break;
    // Holds its value past the maximum instead of reaching 0: for 1 and 11 it settles at 1/11.
    case 2: *gain = minDistance / (distance < maxDistance ? distance : maxDistance); break;
    case 3: {
        if (distance >= maxDistance) {
            *gain = 0.0f;
        } else {
            // Takes the smaller of the two curves, so it follows the inverse but still reaches 0.
            // For 1 and 11, distance 6 gives 0.167 instead of 0.25, and distance 10 gives 0.01
            // instead of 0.1.
            const float inv = minDistance / distance;
            *gain = r * r <= inv ? r * r : inv;
        }
        break;
    }
    case 4: *gain = 1.0f; break;
    // An unknown mode leaves the caller's gain as it was and still returns ZEVO_OK.
    default: break;
    }
    return ZEVO_OK;
}

} // namespace Zevo

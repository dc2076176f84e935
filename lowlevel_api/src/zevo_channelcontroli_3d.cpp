// The per-update 3D step of voices and groups: occlusion glide, distance and cone gain, Doppler, the direction to
// the listener and the pan matrix over the speakers of the current speaker mode.
#include "zevo_channelcontroli.h"

#include "zevo_debug.h"
#include "zevo_geometry_mgr.h"
#include "zevo_pan.h"
#include "zevo_systemi.h"

#include <math.h>
#include <string.h>

namespace Zevo {

namespace {

// Turns a control's position, velocity and cone into the stored distance gain, cone gain and
// Doppler factor, and into a speaker matrix. update3D drives the steps in order: occlusion, then
// attenuation when something moved, then the pan matrix, then pitch and volume. The steps pass
// results through the control's fields, so pitch and volume come last. Matrices here are fixed
// grids with one row per speaker index and one column per source channel, passed on with a hop of
// kColumns. The ring in the system lists speaker pointers, and a pointer's offset from mSpeakers
// gives its row.
const int kRows = 8;
const int kColumns = 32;
// Panning leaves this row alone. Its gains come from the stored matrix, and the level blend skips
// it in the modes that have it.
const int kLfeRow = 3;

float dot(const ZEVO_VECTOR& a, const ZEVO_VECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

ZEVO_VECTOR sub(const ZEVO_VECTOR& a, const ZEVO_VECTOR& b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }

// Output and panning speaker counts of a speaker mode.
void speakerCounts(int mode, int* outputs, int* panning)
{
    // The panning count leaves out the low-frequency speaker, so 5.1 gives 6 outputs but 5 panning
    // speakers. A mode not listed gives 0 and 0, and buildPanMatrix3D then sets no matrix.
    switch (mode) {
    case ZEVO_SPEAKERMODE_STEREO:
        *outputs = 2, *panning = 2;
        break;
    case ZEVO_SPEAKERMODE_QUAD:
        *outputs = 4, *panning = 4;
        break;
    case ZEVO_SPEAKERMODE_SURROUND:
        *outputs = 5, *panning = 5;
        break;
    case ZEVO_SPEAKERMODE_5POINT1:
        *outputs = 6, *panning = 5;
        break;
    case ZEVO_SPEAKERMODE_7POINT1:
        *outputs = 8, *panning = 7;
        break;
    default:
        *outputs = 0, *panning = 0;
        break;
    }
}

bool hasLfeRow(int mode) { return mode == ZEVO_SPEAKERMODE_5POINT1 || mode == ZEVO_SPEAKERMODE_7POINT1; }

// Clears the first n columns of every row (the only ones read). A mono source, the usual case, clears one
// value per row instead of calling memset for each.
void clearColumns(float* matrix, int n)
{
    if (n == 1) {
        for (int o = 0; o < kRows; o++)
            matrix[o * kColumns] = 0.0f;
        return;
    }
    for (int o = 0; o < kRows; o++)
        memset(matrix + o * kColumns, 0, sizeof(float) * (size_t)n);
}

// Adds one source channel at direction (side, front) with pseudo-angle `p` into column `column`.
void panSource(SystemI* system, float side, float front, float p, int panning, float* matrix, int column)
{
    // The ring ends at its first null entry or at ZEVO_SPEAKER_MAX, whichever comes first.
    Speaker* const* ring = system->mSpeakerRing;
    int count = 0;
    while (count < ZEVO_SPEAKER_MAX && ring[count])
        count++;
    if (count == 0)
        return;
    // A lone speaker forms no pair, so it takes the whole signal whatever the direction.
    if (count == 1) {
        matrix[(ring[0] - system->mSpeakers) * kColumns + column] = 1.0f;
        return;
    }
    // Each speaker is paired with the next one, and the last wraps round to the first. The first
    // pair whose arc holds the source takes it, and the search stops there.
    for (int k = 0; k < count && k < panning; k++) {
        const Speaker* a = ring[k];
        const Speaker* b = ring[(k + 1) % count];
        // In double: p + 8 must not round up onto the pair's end, or a source just short of the first speaker
        // would belong to no pair.
        const double pa = a->mPseudoAngle;
        double pb = b->mPseudoAngle;
        if (pa == pb)
            continue;
        // A full turn is 8 units. With a at 7 and b at 1, b becomes 9, and a source at 0.5 is
        // matched as 8.5. The range is half open, so a source exactly on a speaker belongs to the
        // pair that starts there.
        if (pb < pa)
            pb += 8.0;
        const double q = p;
        if (!((pa <= q && q < pb) || (pa <= q + 8.0 && q + 8.0 < pb)))
            continue;
        float gainA, gainB;
        if (a->mGap) {
            // x and y are the weights that put x times a's direction plus y times b's direction on
            // the line of the source. Dividing by their length makes the squares of the two gains
            // add up to the square of mGapWinding, wherever the source lies in the arc.
            const float x = side * b->mDirection.z - front * b->mDirection.x;
            const float y = front * a->mDirection.x - side * a->mDirection.z;
            const float g = a->mGapWinding / sqrtf(x * x + y * y);
            gainA = g * x;
            gainB = g * y;
        } else {
            // c is the cosine between the source and speaker a for unit directions. c = 1 gives
            // gains 1 and 0, c = 0 gives 0.707 each, and c = -1 gives 0 and 1. The squares always
            // add up to 1, so the power stays constant across the arc.
            const float c = side * a->mDirection.x + front * a->mDirection.z;
            const float q = sqrtf(2.0f - c * c);
            gainA = (q + c) * 0.5f;
            gainB = (q - c) * 0.5f;
        }
        matrix[(a - system->mSpeakers) * kColumns + column] += gainA;
        matrix[(b - system->mSpeakers) * kColumns + column] += gainB;
        return;
    }
}

} // namespace

// Compares rolloffBits for equality, so the caller must mask the mode with
// CHANNEL_MODE_ROLLOFF_MASK first. Anything but exactly the linear or linear-squared bit,
// including no bit or several, selects the inverse curve. Works without a system, using a scale of
// 1.
ZEVO_RESULT ChannelControlI::getRolloffGain(float distance, unsigned int rolloffBits, float* gain)
{
    if (!gain)
        return ZEVO_ERR_INVALID_PARAM;
    int mode = 2;
    if (rolloffBits == CHANNEL_MODE_ROLLOFF_LINEAR)
        mode = 1;
    else if (rolloffBits == CHANNEL_MODE_ROLLOFF_LINEARSQUARED)
        mode = 0;
    *gain = 1.0f;
    return calculateDistanceAttenuation(mode, distance, mMinDistance, mMaxDistance, gain,
                                        mSystem ? mSystem->mRolloffScale : 1.0f);
}

// Finds new occlusion targets, then moves the current values towards them. A synchronous call
// tests the geometry now and jumps to the targets; otherwise the request is queued and the values
// glide over several updates. Needs a non-null mSystem, which update3D checks.
ZEVO_RESULT ChannelControlI::updateOcclusion3D(int elapsedMs, bool synchronous)
{
    SystemI* system = mSystem;
    const float oldTarget[2] = { mGeometryOcclusionTarget[0], mGeometryOcclusionTarget[1] };
    bool answered = false;
    GeometryMgr* geometry = system->mGeometryManager;
    if (geometry && !geometry->hasGeometry() && geometry->mChanged
        && (mGeometryOcclusionTarget[0] != 0.0f || mGeometryOcclusionTarget[1] != 0.0f)) {
        // The last object went: nothing occludes any more (no request would ever say so).
        mGeometryOcclusionTarget[0] = mGeometryOcclusionTarget[1] = 0.0f;
        answered = true;
    } else if (geometry && geometry->hasGeometry()) {
        unsigned int mode = 0;
        ZEVO_CHECK_RESULT(getMode(&mode));
        const bool changed = (mFlags & CHANNELCONTROL_FLAG_3D_CHANGED) || listenersChanged(system)
                             || geometry->mChanged || synchronous;
        const Listener& listener = system->mListener[0];
        // Only a change of the control, the listener or the geometry, or a synchronous call, is
        // worth a new line test. Only listener 0 takes part.
        if (changed) {
            ZEVO_VECTOR at = mPosition;
            if (mode & CHANNEL_MODE_HEAD_RELATIVE)
                at = { listener.mPosition.x + at.x, listener.mPosition.y + at.y, listener.mPosition.z + at.z };
            if (synchronous) {
                ZEVO_CHECK_RESULT(geometry->lineTestAll(&listener.mPosition, &at, &mGeometryOcclusionTarget[0],
                                                        &mGeometryOcclusionTarget[1]));
                answered = true;
            } else {
                geometry->queueOcclusion(this, ownerHandle(), at);
            }
        }
        // Polled even when nothing changed in this update, because the answer may belong to a
        // request queued in an earlier one.
        if (!synchronous) {
            float direct = 0.0f, reverb = 0.0f;
            if (geometry->takeOcclusion(this, ownerHandle(), &direct, &reverb)) {
                mGeometryOcclusionTarget[0] = direct;
                mGeometryOcclusionTarget[1] = reverb;
                answered = true;
            }
        }
    }
    // Bit 0 of the handle tells a voice (type 0) from a group (type 1). The callback gets the
    // addresses of the stored targets, and it runs before the rates are worked out, so a value it
    // writes there is the one the glide heads for.
    if (answered && mCallback)
        ZEVO_CHECK_RESULT(invokeCallback((void*)(uintptr_t)ownerHandle(), ownerHandle() & 1 ? 0 : 1, 3,
                                         &mGeometryOcclusionTarget[0], &mGeometryOcclusionTarget[1]));

    const unsigned int fadeMs = system->mAdvancedSettings.occlusionFadeTimeMs;
    const float glide = fadeMs ? (float)fadeMs : 500.0f;
    // The rate is set only when a target changes, so a glide under way keeps its speed. Going from
    // 0 to 0.5 over 500 ms gives 0.001 per ms. The floor of 0.0001 keeps small changes from
    // crawling: a step of 0.02 would get 0.00004 and take 500 ms, but now arrives in 200.
    for (int i = 0; i < 2; i++) {
        if (mGeometryOcclusionTarget[i] == oldTarget[i])
            continue;
        float rate = (mGeometryOcclusionTarget[i] - mGeometryOcclusion[i]) / glide;
        if (fabsf(rate) < 0.0001f)
            rate = rate < 0.0f ? -0.0001f : 0.0001f;
        mOcclusionRate[i] = rate;
    }
    if (mGeometryOcclusion[0] == mGeometryOcclusionTarget[0] && mGeometryOcclusion[1] == mGeometryOcclusionTarget[1])
        return ZEVO_OK;
    if (!synchronous && elapsedMs <= 0)
        return ZEVO_OK;
    float current[2] = { mGeometryOcclusion[0], mGeometryOcclusion[1] };
    for (int i = 0; i < 2; i++) {
        if (synchronous) {
            current[i] = mGeometryOcclusionTarget[i];
            continue;
        }
        const float next = current[i] + mOcclusionRate[i] * (float)elapsedMs;
        const float target = mGeometryOcclusionTarget[i];
        // A step that would pass the target lands on it, so the equality test above can end the
        // glide. At 0.49 with rate 0.001 and target 0.5, 20 ms would reach 0.51 and is held at
        // 0.5.
        if ((mOcclusionRate[i] > 0.0f && next > target) || (mOcclusionRate[i] < 0.0f && next < target)
            || current[i] == target)
            current[i] = target;
        else
            current[i] = next;
    }
    return setGeometryOcclusion(current[0], current[1], false);
}

// Goes through the listeners and keeps the results for the nearest one: each closer listener
// overwrites the distance, gain and cone values of the one before. update3D calls it only after a
// change, so the fields hold their values in between.
ZEVO_RESULT ChannelControlI::updateAttenuation3D(unsigned int mode, float dopplerScale, float distanceFactor)
{
    SystemI* system = mSystem;
    const bool headRelative = (mode & CHANNEL_MODE_HEAD_RELATIVE) != 0;
    const bool rightHanded = (system->mFlags & ZEVO_INIT_3D_RIGHTHANDED) != 0;
    const float doppler = dopplerScale * mDopplerLevel;
    float closest = 3.402823466e+38f;
    for (int l = 0; l < system->mNumListeners && l < ZEVO_MAX_LISTENERS; l++) {
        const Listener& listener = system->mListener[l];
        const ZEVO_VECTOR r = headRelative ? mPosition : sub(mPosition, listener.mPosition);
        ZEVO_VECTOR v = r;
        if (rightHanded)
            v.z = -v.z;
        const float distance = sqrtf(dot(v, v));
        if (distance < closest) {
            closest = distance;
            mDistance = distance;
            float gain = 1.0f;
            // Custom points must be sorted by rising x (distance), with y as the gain. Below the
            // first point, or with no points, the gain stays 1; past the last it holds that
            // point's y. Between (1, 1) and (10, 0), a distance of 4 gives t = 0.333 and a gain of
            // 0.667.
            if (mode & CHANNEL_MODE_ROLLOFF_CUSTOM) {
                if (mRolloffPoints && mNumRolloffPoints > 0) {
                    const ZEVO_VECTOR* pts = mRolloffPoints;
                    const int n = mNumRolloffPoints;
                    if (distance >= pts[n - 1].x) {
                        gain = pts[n - 1].y;
                    } else {
                        for (int j = 1; j < n; j++) {
                            if (pts[j - 1].x <= distance && distance < pts[j].x) {
                                const float t = (distance - pts[j - 1].x) / (pts[j].x - pts[j - 1].x);
                                gain = pts[j - 1].y + (pts[j].y - pts[j - 1].y) * t;
                                break;
                            }
                        }
                    }
                }
            } else {
                ZEVO_CHECK_RESULT(getRolloffGain(distance, mode & CHANNEL_MODE_ROLLOFF_MASK, &gain));
            }
            // A NaN gain becomes 1, and anything else is held within 0 to 1.
            mDistanceGain = gain != gain ? 1.0f : (gain < 0.0f ? 0.0f : (gain > 1.0f ? 1.0f : gain));

            if (mConeInsideAngle < 360.0f || mConeOutsideAngle < 360.0f) {
                float k = 0.0f;
                if (distance > 0.0f) {
                    ZEVO_VECTOR o = mConeOrientation;
                    if (rightHanded)
                        o.z = -o.z;
                    // v runs from the listener to the source, so the minus sign measures the angle
                    // from the cone's axis to the listener. The clamp keeps rounding from handing
                    // acosf a value outside its domain. The result is doubled because cone angles
                    // are full widths: a listener 45 degrees off the axis gives k = 90.
                    float c = -(dot(o, v) / distance);
                    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
                    k = acosf(c) * (1.0f / 3.14159265f) * 180.0f * 2.0f;
                }
                if (k < mConeInsideAngle) {
                    mConeGain = 1.0f;
                } else if (k >= mConeOutsideAngle) {
                    mConeGain = mConeOutsideVolume;
                } else {
                    // Reached only with inside <= k < outside, so the divisor is above zero. With
                    // angles 90 and 180, an outside volume of 0.2 and k = 135, t is 0.5 and the
                    // gain 0.6.
                    const float t = (k - mConeInsideAngle) / (mConeOutsideAngle - mConeInsideAngle);
                    mConeGain = t * mConeOutsideVolume + (1.0f - t);
                }
            }

            // Doppler needs a single listener. along is the speed at which the source moves away:
            // 34 with a distance factor of 1 and a Doppler level of 1 gives (340 - 34) / 340 =
            // 0.9, a lower pitch. Approaching gives a factor above 1.
            if (system->mNumListeners == 1 && doppler > 0.0f) {
                const ZEVO_VECTOR w = headRelative ? mVelocity : sub(mVelocity, listener.mVelocity);
                const float c = distanceFactor * 340.0f;
                const float length = sqrtf(dot(r, r));
                const float along = length > 0.0f ? dot(r, w) / length : 0.0f;
                mDopplerFactor = (c - along * doppler) / c;
            }
        }
        // A source receding at c or faster would give a zero or negative factor; the floor keeps
        // it positive.
        if (mDopplerFactor < 0.000001f)
            mDopplerFactor = 0.000001f;
    }
    return ZEVO_OK;
}

// Works out the direction to the source, fans the source channels around it, pans each over the
// ring, blends in the flat 2D matrix by m3DLevel and sends the result to setMixMatrix. Raw and
// mono speaker modes return early and keep the matrix they have.
ZEVO_RESULT ChannelControlI::buildPanMatrix3D(unsigned int mode, int sourceChannels)
{
    SystemI* system = mSystem;
    const int speakerMode = system->mSpeakerMode;
    if (speakerMode == ZEVO_SPEAKERMODE_RAW || speakerMode == ZEVO_SPEAKERMODE_MONO)
        return ZEVO_OK;
    const bool headRelative = (mode & CHANNEL_MODE_HEAD_RELATIVE) != 0;
    const bool rightHanded = (system->mFlags & ZEVO_INIT_3D_RIGHTHANDED) != 0;

    // With more than one listener these stay 0, so every channel takes the even share used for a
    // source at the listener.
    float side = 0.0f, front = 0.0f, pseudo = 0.0f;
    if (system->mNumListeners == 1) {
        const Listener& listener = system->mListener[0];
        ZEVO_VECTOR v = headRelative ? mPosition : sub(mPosition, listener.mPosition);
        ZEVO_VECTOR right = headRelative ? ZEVO_VECTOR{ 1.0f, 0.0f, 0.0f } : listener.mRight;
        ZEVO_VECTOR forward = headRelative ? ZEVO_VECTOR{ 0.0f, 0.0f, 1.0f } : listener.mForward;
        const float length = sqrtf(dot(v, v));
        if (length > 0.0f)
            v = { v.x / length, v.y / length, v.z / length };
        else
            v = { 0.0f, 0.0f, 0.0f };
        if (rightHanded) {
            v.z = -v.z;
            forward.z = -forward.z;
        }
        side = dot(v, right);
        front = dot(v, forward);
        // Written as a negated comparison so that NaN fails too. The margin of 0.01 lets rounding
        // through, and the clamp below brings it back into the range acosf accepts.
        if (!(fabsf(side) <= 1.01f) || !(fabsf(front) <= 1.01f))
            return ZEVO_TRACE(ZEVO_ERR_INVALID_VECTOR);
        side = side < -1.0f ? -1.0f : (side > 1.0f ? 1.0f : side);
        front = front < -1.0f ? -1.0f : (front > 1.0f ? 1.0f : front);
        pseudo = speakerPseudoAngle(side, front);
        mListenerAngle = acosf(front) * 57.295776f;
    }

    int n = sourceChannels < 1 ? 1 : (sourceChannels > kColumns ? kColumns : sourceChannels);
    const float spread = mSpread;
    // A mono source with spread is panned as two channels, one on each side of its direction, and
    // averaged back into one column at the end. This also keeps n - 1 in the general formula below
    // from being zero.
    const bool averaged = spread != 0.0f && n == 1;
    if (averaged)
        n = 2;
    float sides[kColumns], fronts[kColumns];
    for (int i = 0; i < n; i++) {
        if (spread == 0.0f) {
            sides[i] = side, fronts[i] = front;
            continue;
        }
        float h;
        static const float four[] = { -1.0f, 1.0f, 0.0f, 0.0f };
        static const float six[] = { -0.5f, 0.5f, 0.0f, 0.0f, -1.0f, 1.0f };
        static const float eight[] = { -0.333f, 0.333f, 0.0f, 0.0f, -1.0f, 1.0f, -0.667f, 0.667f };
        if (n == 4)
            h = four[i];
        else if (n == 6)
            h = six[i];
        else if (n == 8)
            h = eight[i];
        else
            h = (float)i * 2.0f / (float)(n - 1) - 1.0f;
        // h places a channel within the spread, from -1 at the left edge to 1 at the right. With a
        // spread of 90 and the source straight ahead, h = -1 gives theta = 45 degrees, side -0.707
        // and front 0.707. Channels with h = 0 keep the true direction.
        const float theta = h * -0.5f * spread * 3.14159265f / 180.0f;
        fronts[i] = cosf(theta) * front + sinf(theta) * side;
        sides[i] = cosf(theta) * side - sinf(theta) * front;
    }

    // Only the columns of the source channels are read (rows kColumns apart): only those are cleared.
    float matrix[kRows * kColumns];
    clearColumns(matrix, n);
    const bool lfe = hasLfeRow(speakerMode) && system->mSpeakers[kLfeRow].mActive;
    const ChannelMixMatrix& stored = mMixMatrix;
    if (lfe && stored.mData && stored.mNumOut > kLfeRow) {
        for (int i = 0; i < n && i < stored.mNumIn; i++)
            matrix[kLfeRow * kColumns + i] = stored.mData[kLfeRow * stored.mNumIn + i];
    }
    int outputs = 0, panning = 0;
    speakerCounts(speakerMode, &outputs, &panning);
    const float level = m3DLevel;
    if (level > 0.0f) {
        for (int i = 0; i < n; i++) {
            if (sides[i] != 0.0f || fronts[i] != 0.0f) {
                // Without spread the angle already worked out serves every channel.
                const float p = (sides[i] == side && fronts[i] == front) ? pseudo
                                                                         : speakerPseudoAngle(sides[i], fronts[i]);
                panSource(system, sides[i], fronts[i], p, panning, matrix, i);
            } else if (panning > 0) {
                // At the listener: spread evenly over every speaker in the ring.
                const float share = sqrtf(2.0f) / (float)panning;
                for (int k = 0; k < ZEVO_SPEAKER_MAX && system->mSpeakerRing[k]; k++)
                    matrix[(system->mSpeakerRing[k] - system->mSpeakers) * kColumns + i] = share;
            }
        }
    }
    // A level of 1 skips the flat matrix and a level of 0 skips panning above. At 0.25, a gain is
    // three quarters flat and one quarter panned. The flat part is the stored matrix or, without
    // one, front left and right at 0.707; if that cannot be built for this shape, it is silent.
    if (level < 1.0f) {
        float flat[kRows * kColumns];
        clearColumns(flat, n);
        if (stored.mData) {
            for (int o = 0; o < stored.mNumOut && o < kRows; o++)
                for (int i = 0; i < stored.mNumIn && i < kColumns; i++)
                    flat[o * kColumns + i] = stored.mData[o * stored.mNumIn + i];
        } else {
            const float levels[8] = { 0.70710677f, 0.70710677f, 0, 0, 0, 0, 0, 0 };
            if (buildChannelLevelMatrix(levels, n, outputs, flat, kColumns) != ZEVO_OK)
                clearColumns(flat, n);
        }
        // Every output row but the low-frequency one is blended (surround rows included).
        for (int o = 0; o < outputs; o++) {
            if (o == kLfeRow && hasLfeRow(speakerMode))
                continue;
            for (int i = 0; i < n; i++)
                matrix[o * kColumns + i] = (1.0f - level) * flat[o * kColumns + i] + level * matrix[o * kColumns + i];
        }
    }
    if (averaged) {
        for (int o = 0; o < kRows; o++)
            matrix[o * kColumns] = (matrix[o * kColumns] + matrix[o * kColumns + 1]) * 0.5f;
        n = 1;
    }
    // Passes store as false so that mMixMatrix keeps the user's 2D matrix. The next update reads
    // it again for the low-frequency row and the flat blend, and storing the panned result would
    // feed it back into itself.
    if (outputs > 0)
        setMixMatrix(matrix, outputs, n, kColumns, false);
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::update3D(int elapsedMs, bool synchronous)
{
    if (!mSystem)
        return ZEVO_ERR_INVALID_HANDLE;
    unsigned int mode = 0;
    ZEVO_CHECK_RESULT(getMode(&mode));
    if ((mode & CHANNEL_MODE_3D) && !(mode & CHANNEL_MODE_IGNORE_GEOMETRY))
        ZEVO_CHECK_RESULT(updateOcclusion3D(elapsedMs, synchronous));

    float dopplerScale = 1.0f, distanceFactor = 1.0f, rolloffScale = 1.0f;
    ZEVO_CHECK_RESULT(mSystem->get3DSettings(&dopplerScale, &distanceFactor, &rolloffScale));
    // The attenuation is skipped when neither the control nor a listener changed, while the pan
    // matrix, pitch and volume below are applied on every call.
    if ((mFlags & CHANNELCONTROL_FLAG_3D_CHANGED) || listenersChanged(mSystem))
        ZEVO_CHECK_RESULT(updateAttenuation3D(mode, dopplerScale, distanceFactor));

    int sourceChannels = 0;
    ZEVO_CHECK_RESULT(getNumSourceChannels(&sourceChannels));
    // The matrix, pitch and volume commands of this update join the mixer's queue under one hold of its lock
    // (their reservations skip it inside the batch), so the mixer takes them in the same block.
    const bool batched = mSystem->beginDSPQueueBatch();
    // Errors are collected in result rather than returned at once, so that a batch that was begun
    // is ended on every path.
    ZEVO_RESULT result = buildPanMatrix3D(mode, sourceChannels);
    if (result == ZEVO_OK)
        result = applyDopplerPitch3D();
    // Sets the volume it already has, to bring the new distance and cone gains into effect.
    if (result == ZEVO_OK)
        result = setVolume(mVolume, false);
    if (batched)
        mSystem->endDSPQueueBatch();
    return ZEVO_TRACE(result);
}

} // namespace Zevo

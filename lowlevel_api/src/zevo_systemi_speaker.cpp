// Speaker modes, channel layouts, speaker positions and the clockwise speaker ring.
#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_downmix.h"
#include "zevo_dspi.h"
#include "zevo_output.h"
#include "zevo_pan.h"
#include "zevo_systemi.h"

#include <math.h>
#include <string.h>

namespace Zevo {

// Maps speaker modes to channel counts, places the speakers of the current mode around the
// listener and serves pan layouts to DSP code. setSpeakerModeInternal sets the mode, places
// speakers through setSpeakerPosition and picks a downmix. A placement runs updateSpeakerRing,
// which sorts the active speakers clockwise and sees that the layout table exists.
// getChannelLayout reads that table by mode, for the mix matrix and for the functions that
// wirePanFunctions publishes. Mode and channel count must be set before a speaker is placed, as
// they decide which record it gets.
int getChannelsFromSpeakerMode(int mode)
{
    switch (mode) {
    case ZEVO_SPEAKERMODE_MONO:
        return 1;
    case ZEVO_SPEAKERMODE_STEREO:
    case 1000:
        return 2;
    case ZEVO_SPEAKERMODE_QUAD:
        return 4;
    case ZEVO_SPEAKERMODE_SURROUND:
        return 5;
    case ZEVO_SPEAKERMODE_5POINT1:
        return 6;
    case ZEVO_SPEAKERMODE_7POINT1:
        return 8;
    default:
        return 0;
    }
}

// Reverse of getChannelsFromSpeakerMode. Counts without a named mode, such as 3 or 7, become raw,
// so the caller has to keep the count itself.
int getSpeakerModeFromChannels(int channels)
{
    switch (channels) {
    case 1:
        return ZEVO_SPEAKERMODE_MONO;
    case 2:
        return ZEVO_SPEAKERMODE_STEREO;
    case 4:
        return ZEVO_SPEAKERMODE_QUAD;
    case 5:
        return ZEVO_SPEAKERMODE_SURROUND;
    case 6:
        return ZEVO_SPEAKERMODE_5POINT1;
    case 8:
        return ZEVO_SPEAKERMODE_7POINT1;
    default:
        return ZEVO_SPEAKERMODE_RAW;
    }
}

// Clockwise angle without trigonometry, good for sorting and comparing: a full turn is 8, a
// quarter is 2, and 0 lies at front left. Front (0, 1) gives 1, right (1, 0) gives 3, back gives 5
// and left gives 7. Only the ratio of x and z counts, so the input need not have unit length.
float speakerPseudoAngle(float x, float z)
{
    // The centre has no direction, and the division below would be 0 by 0.
    if (x == 0.0f && z == 0.0f)
        return 0.0f;
    // Dividing by the larger of the two keeps the quotient between -1 and 1, so each side of the
    // square covers 2 units.
    if (fabsf(x) > fabsf(z)) {
        float a = 3.0f - z / fabsf(x);
        return x < 0.0f ? 10.0f - a : a;
    }
    float a = x / fabsf(z) + 1.0f;
    return z < 0.0f ? 6.0f - a : a;
}

namespace {

// These tables hold one entry per channel, so their lengths must match the channel counts in
// sLayouts.
const int sStereoKinds[] = { 3, 4 };
const int sMonoKinds[] = { 2 };
const int sKinds51[] = { 0, 0, 0, 1, 0, 0 };
const int sKinds71[] = { 0, 0, 0, 1, 0, 0, 0, 0 };
// Angles run clockwise in degrees from the front, negative to the left, in the channel order of
// the mode.
const float sAnglesQuad[] = { -45, 45, -135, 135 };
const float sAngles50[] = { -30, 30, 0, -110, 110 };
const float sAngles51[] = { -30, 30, 0, 0, -110, 110 };
const float sAngles71[] = { -30, 30, 0, 0, -90, 90, -150, 150 };

// The order of the rows is the order of the speaker modes: initChannelLayouts starts at index 1,
// so the third row, stereo, gets index 3. A row added or moved here shifts the layouts behind it.
const PanLayoutDescription sLayouts[] = {
    { "Raw", 0, nullptr, nullptr },
    { "Mono", 1, sMonoKinds, nullptr },
    { "Stereo", 2, sStereoKinds, nullptr },
    { "Quad", 4, nullptr, sAnglesQuad },
    { "5.0", 5, nullptr, sAngles50 },
    { "5.1", 6, sKinds51, sAngles51 },
    { "7.1", 8, sKinds71, sAngles71 },
};

// A vector of length 0 stays zero instead of being divided by 0; speakerPseudoAngle then gives it
// the angle 0.
void normalize(ZEVO_VECTOR& v)
{
    float len = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len > 0.0f) {
        v.x /= len;
        v.y /= len;
        v.z /= len;
    } else {
        v = { 0.0f, 0.0f, 0.0f };
    }
}

// Keeps the direction and both of its angles in step, so a direction should be changed only
// through here.
void setDirection(Speaker* s, const ZEVO_VECTOR& direction)
{
    s->mDirection = direction;
    s->mPseudoAngle = speakerPseudoAngle(direction.x, direction.z);
    // x comes first, so 0 degrees is the front and (1, 0, 0) gives 90.
    s->mAngle = atan2f(direction.x, direction.z) * 180.0f / 3.14159265358979f;
}

} // namespace

// Builds the layout table once; later calls return at the first test. A table left half built by
// an earlier failure does not have the full count, so it is released and built again.
ZEVO_RESULT SystemI::initChannelLayouts()
{
    if (mChannelLayouts && mNumChannelLayouts == ZEVO_SPEAKERMODE_MAX)
        return ZEVO_OK;
    releaseChannelLayouts();
    // The zeroed slots let releaseChannelLayouts tell unused entries from layouts.
    mChannelLayouts = (Pan**)ZEVO_Memory_Calloc(sizeof(Pan*) * ZEVO_SPEAKERMODE_MAX);
    if (!mChannelLayouts)
        return ZEVO_ERR_MEMORY;
    mNumChannelLayouts = 1; // entry 0 (default) has no layout
    for (const PanLayoutDescription& description : sLayouts)
        ZEVO_CHECK_RESULT(addChannelLayout(&description, nullptr));
    // Catches a sLayouts with too few rows for the modes. Too many rows are refused earlier, by
    // addChannelLayout.
    if (mNumChannelLayouts != ZEVO_SPEAKERMODE_MAX) {
        ZEVO_ASSERT_FAILED("mNumChannelLayouts == ZEVO_SPEAKERMODE_MAX");
        return ZEVO_ERR_INTERNAL;
    }
    return ZEVO_OK;
}

// Puts a new layout in the next free slot and reports that slot through index, if wanted. The
// count grows only after init has succeeded, so a failed layout leaves its slot free.
ZEVO_RESULT SystemI::addChannelLayout(const void* descriptionArg, int* index)
{
    const PanLayoutDescription* description = (const PanLayoutDescription*)descriptionArg;
    if (!mChannelLayouts || mNumChannelLayouts >= ZEVO_SPEAKERMODE_MAX)
        return ZEVO_ERR_INVALID_PARAM;
    Pan* layout = ZEVO_NEW(Pan);
    if (!layout)
        return ZEVO_ERR_MEMORY;
    int at = mNumChannelLayouts;
    mChannelLayouts[at] = layout;
    ZEVO_RESULT result = layout->init(description, at);
    if (result != ZEVO_OK) {
        layout->release();
        ZEVO_DELETE(layout);
        // Without this releaseChannelLayouts would release the deleted layout a second time.
        mChannelLayouts[at] = nullptr;
        return result;
    }
    if (index)
        *index = at;
    mNumChannelLayouts++;
    return ZEVO_OK;
}

void SystemI::releaseChannelLayouts()
{
    if (!mChannelLayouts)
        return;
    // Walks all the slots, not just the counted ones; slot 0 stays null and is skipped.
    for (int i = 0; i < ZEVO_SPEAKERMODE_MAX; i++) {
        if (mChannelLayouts[i]) {
            mChannelLayouts[i]->release();
            ZEVO_DELETE(mChannelLayouts[i]);
        }
    }
    ZEVO_Memory_Free(mChannelLayouts);
    // Pointer and count are reset together, since initChannelLayouts looks at both to decide
    // whether to build.
    mChannelLayouts = nullptr;
    mNumChannelLayouts = 0;
}

namespace {

// Turns mode 0 into the current mode of the system. The bound is the number of layouts built so
// far, so before initChannelLayouts has run even mode 0 is refused.
ZEVO_RESULT resolveMode(const SystemI* system, int mode, int* resolved)
{
    if (mode < 0 || mode >= system->mNumChannelLayouts) {
        traceResult(ZEVO_ERR_INVALID_PARAM, ZEVO_SRC, __LINE__);
        return ZEVO_ERR_INVALID_PARAM;
    }
    *resolved = mode == 0 ? system->mSpeakerMode : mode;
    return ZEVO_OK;
}

} // namespace

// ZEVO_OK does not promise a layout: an empty slot gives null, and callers have to test for it.
ZEVO_RESULT SystemI::getChannelLayout(int mode, Pan** layout)
{
    if (!layout)
        return ZEVO_ERR_INVALID_PARAM;
    *layout = nullptr;
    int resolved = 0;
    ZEVO_CHECK_RESULT(resolveMode(this, mode, &resolved));
    *layout = mChannelLayouts ? mChannelLayouts[resolved] : nullptr;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::getSpeakerModeChannels(int mode, int* channels)
{
    if (!channels)
        return ZEVO_ERR_INVALID_PARAM;
    int resolved = 0;
    ZEVO_CHECK_RESULT(resolveMode(this, mode, &resolved));
    // The current mode answers from the stored count, because in raw mode that is where the real
    // number is kept; the Raw row in sLayouts has 0 channels.
    if (mode == 0) {
        *channels = mSpeakerModeChannels;
        return ZEVO_OK;
    }
    Pan* layout = mChannelLayouts ? mChannelLayouts[resolved] : nullptr;
    *channels = layout ? layout->getChannels() : 0;
    return ZEVO_OK;
}

// Writes one row per target channel and one column per source channel. The caller's matrix must
// hold target channels times hop floats: stereo to 5.1 with hop 0 takes 6 rows of 2, which is 12
// floats, and with hop 8 it takes 48.
ZEVO_RESULT SystemI::getDefaultMixMatrix(int sourceMode, int targetMode, float* matrix, int matrixHop)
{
    if (!matrix || (unsigned int)matrixHop > ZEVO_MAX_CHANNEL_WIDTH)
        return ZEVO_ERR_INVALID_PARAM;
    Pan* source = nullptr;
    Pan* target = nullptr;
    ZEVO_CHECK_RESULT(getChannelLayout(sourceMode, &source));
    ZEVO_CHECK_RESULT(getChannelLayout(targetMode, &target));
    // Raw has no channels of its own, so there is no default matrix from or to it.
    if (!source || !target || !source->getChannels() || !target->getChannels())
        return ZEVO_ERR_INVALID_PARAM;
    // A row shorter than the source's channels would write the rows into each other and past the last.
    if (matrixHop && matrixHop < source->getChannels())
        return ZEVO_ERR_INVALID_PARAM;
    // A hop of 0 means rows packed without padding.
    int hop = matrixHop ? matrixHop : source->getChannels();
    memset(matrix, 0, sizeof(float) * (size_t)target->getChannels() * (size_t)hop);
    ZEVO_CHECK_RESULT(source->getMatrix(target, 1.0f, hop, matrix));
    return ZEVO_OK;
}

// Switches the engine to a mode: settles mode and count, places the speakers afresh and replaces
// the downmix. It needs an output, which supplies the values for the default mode and decides
// whether a downmix is needed.
ZEVO_RESULT SystemI::setSpeakerModeInternal(int mode, int rawChannels)
{
    if (!mOutput) {
        ZEVO_ASSERT_FAILED("mOutput");
        return ZEVO_ERR_INTERNAL;
    }
    if (mode < 0 || mode >= ZEVO_SPEAKERMODE_MAX) {
        ZEVO_ASSERT_FAILED("speakermode < ZEVO_SPEAKERMODE_MAX");
        return ZEVO_ERR_INTERNAL;
    }
    if (mode == ZEVO_SPEAKERMODE_DEFAULT) {
        mSpeakerMode = mOutput->mSpeakerMode;
        mSpeakerModeChannels = mOutput->mChannels;
    } else if (mode == ZEVO_SPEAKERMODE_RAW) {
        mSpeakerMode = ZEVO_SPEAKERMODE_RAW;
        mSpeakerModeChannels = rawChannels;
    } else {
        mSpeakerMode = mode;
        mSpeakerModeChannels = getChannelsFromSpeakerMode(mode);
    }

    // Speakers of the former mode must not stay active, or they would turn up in the new ring.
    memset(mSpeakers, 0, sizeof(mSpeakers));
    struct Placement
    {
        int speaker;
        float angle;
    };
    float surround = 110.0f;
    // The surrounds move back from 110 to 150 degrees only if the output itself is 5.1 and its
    // channel mask has one of these two bits.
    if (mOutput->mSpeakerMode == ZEVO_SPEAKERMODE_5POINT1 && (mOutput->mChannelMask & (0x40u | 0x80u)))
        surround = 150.0f;
    const Placement mono[] = { { 0, 0 } };
    const Placement stereo[] = { { 0, -30 }, { 1, 30 } };
    // The first number is the speaker, not its record: the rear pair of quad is 4 and 5 here, and
    // speakerRecord maps it to records 2 and 3.
    const Placement quad[] = { { 0, -45 }, { 1, 45 }, { 4, -135 }, { 5, 135 } };
    const Placement five[] = { { 0, -30 }, { 1, 30 }, { 2, 0 }, { 4, -110 }, { 5, 110 } };
    const Placement fiveOne[] = { { 0, -30 }, { 1, 30 }, { 2, 0 }, { 3, 0 }, { 4, -surround }, { 5, surround } };
    const Placement sevenOne[] = { { 0, -30 }, { 1, 30 }, { 2, 0 }, { 3, 0 }, { 4, -90 }, { 5, 90 }, { 6, -150 }, { 7, 150 } };
    const Placement* placements = nullptr;
    int count = 0;
    switch (mSpeakerMode) {
    case ZEVO_SPEAKERMODE_MONO:
        placements = mono, count = 1;
        break;
    case ZEVO_SPEAKERMODE_STEREO:
        placements = stereo, count = 2;
        break;
    case ZEVO_SPEAKERMODE_QUAD:
        placements = quad, count = 4;
        break;
    case ZEVO_SPEAKERMODE_SURROUND:
        placements = five, count = 5;
        break;
    case ZEVO_SPEAKERMODE_5POINT1:
        placements = fiveOne, count = 6;
        break;
    case ZEVO_SPEAKERMODE_7POINT1:
        placements = sevenOne, count = 8;
        break;
    default:
        break;
    }
    for (int i = 0; i < count; i++) {
        // The sine gives x and the cosine gives y, so -30 degrees becomes (-0.5, 0.866), ahead and
        // to the left.
        float radians = placements[i].angle * 3.14159265358979f / 180.0f;
        ZEVO_CHECK_RESULT(setSpeakerPosition(placements[i].speaker, sinf(radians), cosf(radians), true));
    }

    if (mDownMix) {
        mDownMix->release();
        mDownMix = nullptr;
    }
    // Equal channel counts need no downmix and leave mDownMix null. The special stereo versions
    // apply only to 5.1 on a stereo output; other differences get the plain one.
    if (mOutput->mChannels != mSpeakerModeChannels) {
        if (mOutput->mSpeakerMode == ZEVO_SPEAKERMODE_STEREO && mSpeakerMode == ZEVO_SPEAKERMODE_5POINT1) {
            if (mFlags & ZEVO_INIT_PREFER_DOLBY_DOWNMIX)
                mDownMix = ZEVO_NEW(DownMixPL2);
            else
                mDownMix = ZEVO_NEW(DownMixCircleSurround);
        } else {
            mDownMix = ZEVO_NEW(DownMix);
        }
        if (!mDownMix)
            return ZEVO_ERR_MEMORY;
    }
    ZEVO_CHECK_RESULT(updateSpeakerRing());
    return ZEVO_OK;
}

namespace {

// Record of a speaker in the current mode: -1 when the mode has no such speaker.
int speakerRecord(int mode, int speaker)
{
    if (speaker < 0 || speaker >= ZEVO_SPEAKER_MAX)
        return -1;
    if (mode == ZEVO_SPEAKERMODE_QUAD) {
        if (speaker == 2 || speaker == 3)
            return -1;
        // Quad has no centre and no low frequency record, so speakers 4 and 5 move down to records
        // 2 and 3.
        return speaker >= 4 ? speaker - 2 : speaker;
    }
    if (mode == ZEVO_SPEAKERMODE_SURROUND) {
        if (speaker == 3)
            return -1;
        // Only the low frequency speaker is missing here, so speakers 4 and 5 use records 3 and 4.
        return speaker >= 4 ? speaker - 1 : speaker;
    }
    // A speaker beyond the mode is not caught here; the callers compare the record with
    // mSpeakerModeChannels.
    return speaker;
}

} // namespace

// Stores a position as given and rebuilds the ring, so neighbours and gaps follow at once. y
// points to the front and becomes z of the direction.
ZEVO_RESULT SystemI::setSpeakerPosition(int speaker, float x, float y, bool active)
{
    if (!isfinite(x) || !isfinite(y))
        return ZEVO_ERR_INVALID_FLOAT;
    int record = speakerRecord(mSpeakerMode, speaker);
    if (record < 0 || record >= mSpeakerModeChannels || record >= ZEVO_SPEAKER_MAX)
        return ZEVO_ERR_INVALID_PARAM;
    Speaker& s = mSpeakers[record];
    // The record index can differ from the speaker number, and the ring code needs the number.
    s.mSpeaker = speaker;
    s.mX = x;
    s.mZero = 0.0f;
    s.mY = y;
    s.mActive = active;
    s.mPseudoAngle = speakerPseudoAngle(x, y);
    ZEVO_CHECK_RESULT(updateSpeakerRing());
    return ZEVO_OK;
}

// Returns the position as it was set. The ring normalizes and may turn mDirection, but leaves mX
// and mY alone.
ZEVO_RESULT SystemI::getSpeakerPosition(int speaker, float* x, float* y, bool* active)
{
    int record = speakerRecord(mSpeakerMode, speaker);
    if (record < 0 || record >= mSpeakerModeChannels || record >= ZEVO_SPEAKER_MAX)
        return ZEVO_ERR_INVALID_PARAM;
    const Speaker& s = mSpeakers[record];
    if (x)
        *x = s.mX;
    if (y)
        *y = s.mY;
    if (active)
        *active = s.mActive;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::updateSpeakerRing()
{
    if (mSpeakerMode == ZEVO_SPEAKERMODE_RAW)
        return ZEVO_OK;
    for (Speaker*& entry : mSpeakerRing)
        entry = nullptr;
    // Directions are worked out anew from the set positions. This also undoes the turning of a
    // pair by an earlier run, which would otherwise distort this one.
    for (Speaker& s : mSpeakers) {
        if (!s.mActive)
            continue;
        ZEVO_VECTOR direction = { s.mX, 0.0f, s.mY };
        normalize(direction);
        setDirection(&s, direction);
    }

    int n = mSpeakerMode == ZEVO_SPEAKERMODE_QUAD ? 6 : mSpeakerModeChannels;
    if (n > ZEVO_SPEAKER_MAX)
        n = ZEVO_SPEAKER_MAX;
    bool picked[ZEVO_SPEAKER_MAX] = {};
    int ringCount = 0;
    // Each pass takes the lowest angle not yet picked, so the ring runs clockwise from front left.
    // For 5.1 the angles 0.42, 1, 1.58, 3.36 and 6.64 give the speakers 0, 2, 1, 5, 4. On equal
    // angles the lower record goes first.
    for (int i = 0; i < n; i++) {
        Speaker* best = nullptr;
        for (int r = 0; r < n; r++) {
            Speaker* s = &mSpeakers[r];
            // The low frequency speaker has no direction to pan to, so it stays out of the ring.
            if (!s->mActive || s->mSpeaker == ZEVO_SPEAKER_LOW_FREQUENCY)
                continue;
            if (mSpeakerMode == ZEVO_SPEAKERMODE_QUAD && s->mSpeaker == ZEVO_SPEAKER_FRONT_CENTER)
                continue;
            // picked is indexed by speaker number, so the number is checked before it is used.
            if (s->mSpeaker < 0 || s->mSpeaker >= ZEVO_SPEAKER_MAX || picked[s->mSpeaker])
                continue;
            if (!best || s->mPseudoAngle < best->mPseudoAngle)
                best = s;
        }
        if (!best)
            break;
        picked[best->mSpeaker] = true;
        mSpeakerRing[ringCount++] = best;
    }

    // A gap of more than half a turn between neighbours: turn that pair to face each other sideways.
    for (int i = 0; i < ringCount; i++) {
        Speaker* a = mSpeakerRing[i];
        Speaker* b = mSpeakerRing[(i + 1) % ringCount];
        float pa = a->mPseudoAngle;
        float pb = b->mPseudoAngle;
        // Half a turn is 4. The second case is the step from the last speaker back over 0. Stereo
        // at 0.42 and 1.58 meets it there: the way round is 8 - 1.15, more than half. A lone
        // speaker is its own neighbour and is left out by the first test.
        if (pa != pb && ((pb - pa > 4.0f) || (pa > pb && pa - pb < 4.0f))) {
            ZEVO_VECTOR diff = { a->mDirection.x - b->mDirection.x, a->mDirection.y - b->mDirection.y,
                                 a->mDirection.z - b->mDirection.z };
            normalize(diff);
            ZEVO_VECTOR negated = { -diff.x, -diff.y, -diff.z };
            // For stereo the difference is (1, 0, 0), so the right speaker moves to 90 degrees and
            // the left one to -90.
            setDirection(a, diff);
            setDirection(b, negated);
            // The gaps add up to one turn, so no second one can exceed half of it.
            break;
        }
    }

    for (int i = 0; i < ringCount; i++) {
        Speaker* a = mSpeakerRing[i];
        Speaker* b = mSpeakerRing[(i + 1) % ringCount];
        float pa = a->mPseudoAngle;
        float pb = b->mPseudoAngle;
        a->mGap = false;
        // A pair at the same angle or exactly opposite lies on one line, where the cross product
        // below has no usable sign. A turned stereo pair, at 3 and 7, is such a case and keeps
        // mGap false. The 0.002 absorbs rounding.
        if (pa != pb && fabsf(fabsf(pb - pa) - 4.0f) > 0.002f) {
            a->mGap = true;
            // Sign of the cross product of the two directions. Front left (-0.5, 0.866) followed
            // by centre (0, 1) gives -0.5, so -1.
            a->mGapWinding
                = (b->mDirection.z * a->mDirection.x - b->mDirection.x * a->mDirection.z) > 0.0f ? 1.0f : -1.0f;
        }
    }

    ZEVO_CHECK_RESULT(initChannelLayouts());
    return ZEVO_OK;
}

// The pan entries of the DSP state services: resolve the speaker mode, then ask the layout.
namespace {

// The DSP instance is the first choice. A state without one is resolved through its system index;
// the cast refuses negative indices. The result can be null.
SystemI* systemOfState(ZEVO_DSP_STATE* state)
{
    if (state->instance)
        return ((DSPI*)state->instance)->mSystem;
    if ((unsigned int)state->systemobject < ZEVO_MAX_SYSTEMS)
        return gGlobals->system(state->systemobject);
    return nullptr;
}

// Turns a missing state, system or layout into an error, so that the pan functions below can use
// the layout without a test of their own.
ZEVO_RESULT panLayoutOfState(ZEVO_DSP_STATE* state, int mode, Pan** layout)
{
    if (!state)
        return ZEVO_ERR_INVALID_PARAM;
    SystemI* system = systemOfState(state);
    if (!system)
        return ZEVO_ERR_INVALID_PARAM;
    ZEVO_CHECK_RESULT(system->getChannelLayout(mode, layout));
    return *layout ? ZEVO_OK : ZEVO_ERR_INVALID_PARAM;
}

ZEVO_RESULT panMono(ZEVO_DSP_STATE* state, int mode, float lfeGain, float gain, float* matrix)
{
    Pan* layout = nullptr;
    ZEVO_CHECK_RESULT(panLayoutOfState(state, mode, &layout));
    return layout->addMonoWeights(lfeGain, gain, matrix);
}

ZEVO_RESULT panStereo(ZEVO_DSP_STATE* state, int mode, float pan, float lfeGain, float gain, int matrixHop,
                      float* matrix)
{
    Pan* layout = nullptr;
    ZEVO_CHECK_RESULT(panLayoutOfState(state, mode, &layout));
    return layout->addStereoWeights(pan, lfeGain, gain, matrixHop, matrix);
}

// Both modes are resolved through the same state, so mode 0 means the current mode of that one
// system for source and target alike.
ZEVO_RESULT panSurround(ZEVO_DSP_STATE* state, int source, int target, float direction, float extent,
                        float rotation, float lfeGain, float gain, int matrixHop, float* matrix, int flags)
{
    Pan* sourceLayout = nullptr;
    Pan* targetLayout = nullptr;
    ZEVO_CHECK_RESULT(panLayoutOfState(state, source, &sourceLayout));
    ZEVO_CHECK_RESULT(panLayoutOfState(state, target, &targetLayout));
    return sourceLayout->addSurroundToSurround(targetLayout, direction, extent, rotation, lfeGain, gain, matrixHop,
                                               matrix, flags);
}

ZEVO_RESULT panMonoToSurround(ZEVO_DSP_STATE* state, int mode, float direction, float extent, float lfeGain,
                              float gain, int matrixHop, float* matrix)
{
    Pan* layout = nullptr;
    ZEVO_CHECK_RESULT(panLayoutOfState(state, mode, &layout));
    return layout->addMonoToSurround(direction, extent, lfeGain, gain, matrixHop, matrix);
}

ZEVO_RESULT panStereoToSurround(ZEVO_DSP_STATE* state, int mode, float direction, float extent, float axis,
                                float lfeGain, float gain, int matrixHop, float* matrix)
{
    Pan* layout = nullptr;
    ZEVO_CHECK_RESULT(panLayoutOfState(state, mode, &layout));
    return layout->addStereoToSurround(direction, extent, axis, lfeGain, gain, matrixHop, matrix);
}

// Here mode selects a rolloff curve, not a speaker mode, so no layout is looked up. The system is
// needed for its rolloff scale.
ZEVO_RESULT panRolloffGain(ZEVO_DSP_STATE* state, int mode, float distance, float minDistance, float maxDistance,
                           float* gain)
{
    if (!state)
        return ZEVO_ERR_INVALID_PARAM;
    SystemI* system = systemOfState(state);
    if (!system)
        return ZEVO_ERR_INVALID_PARAM;
    return calculateDistanceAttenuation(mode, distance, minDistance, maxDistance, gain, system->mRolloffScale);
}

} // namespace

// Fills the table through which DSP code reaches the functions above. They have internal linkage,
// so other source files can call them only through these pointers.
void SystemI::wirePanFunctions()
{
    mDSPPanFunctions.summonomatrix = panMono;
    mDSPPanFunctions.sumstereomatrix = panStereo;
    mDSPPanFunctions.sumsurroundmatrix = panSurround;
    mDSPPanFunctions.summonotosurroundmatrix = panMonoToSurround;
    mDSPPanFunctions.sumstereotosurroundmatrix = panStereoToSurround;
    mDSPPanFunctions.getrolloffgain = panRolloffGain;
}

} // namespace Zevo

// Every entry of the public classes that takes a float or an int, offered the same probes (NaN, both infinities,
// negative, 0, denormal, huge and the edges of the ranges the headers give): each is refused or clamped as its
// header says, a refused value changes nothing, and the mix rendered afterwards holds only finite samples. Then
// chains of groups of any depth with every gain at its largest stay finite.
#include "zevo.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <float.h>
#include <functional>
#include <string>
#include <vector>

using namespace Zevo;

namespace {

// The square wave and the mix share this rate, so at a pitch of 1 one frame of the file matches
// one frame of the mix.
constexpr unsigned int kRate = 48000;

// Appends the low `bytes` bytes of `v`, lowest byte first, as WAV fields are stored: 16 in 4 bytes
// becomes 10 00 00 00 in hex. `bytes` may be 4 at most, since a wider shift of a 32-bit value is
// undefined.
void put(std::vector<char>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back((char)(v >> (8 * i)));
}

// A mono 16-bit PCM WAV image of a full-scale square wave.
std::vector<char> squareWav(unsigned int frames)
{
    std::vector<char> out = { 'R', 'I', 'F', 'F' };
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk, 8
    // of the data header and 2 per frame. For 48000 frames that is 96036.
    put(out, 36 + frames * 2, 4);
    for (char c : { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' })
        out.push_back(c);
    // The format chunk in order: its size of 16, format 1 (PCM), one channel, the rate, bytes per
    // second, bytes per frame and bits per sample. A change of channels or width has to touch the
    // last three together.
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, 1, 2);
    put(out, kRate, 4);
    put(out, kRate * 2, 4);
    put(out, 2, 2);
    put(out, 16, 2);
    for (char c : { 'd', 'a', 't', 'a' })
        out.push_back(c);
    put(out, frames * 2, 4);
    // 32 frames low, then 32 high, make a period of 64 frames, which is 750 Hz at 48000. One
    // second holds exactly 750 periods, so the loop point adds no jump of its own. -32767 goes
    // through uint16_t as 0x8001 and is stored as 01 80.
    for (unsigned int i = 0; i < frames; i++)
        put(out, (uint16_t)((i / 32) % 2 ? 32767 : -32767), 2);
    return out;
}

// What passes the master group's tail: the count of samples, of those not finite, and the largest magnitude.
struct Tap
{
    // Counts single samples, not frames: a stereo block of 512 frames adds 1024.
    long samples = 0;
    long notFinite = 0;
    // Taken over finite samples only; an infinity goes into `notFinite` and leaves the peak alone.
    float peak = 0.0f;
};
// The read callback has no access to the rig, so the current rig's tap is reached through this
// pointer. The constructor of Rig sets it and the destructor clears it, hence only one Rig may be
// alive at a time.
Tap* gTap = nullptr;

/// The largest magnitude of the first two speakers through the tap.
float gSpeakerPeaks[2] = { 0.0f, 0.0f };

// Measures the interleaved block and passes it on unchanged. The unit without parameter
// descriptions in floatRows borrows it as its read callback too, but that unit is never placed in
// a group, so it adds nothing to the counts.
ZEVO_RESULT tapRead(ZEVO_DSP_STATE*, float* in, float* out, unsigned int length, int inChannels, int* outChannels)
{
    const size_t n = (size_t)length * (size_t)inChannels;
    for (size_t i = 0; i < n; i++) {
        // Samples are interleaved, so the remainder gives the speaker: in stereo, sample 5 belongs
        // to speaker 1. With no channels `n` is 0 and the division is never reached.
        const int speaker = (int)(i % (size_t)inChannels);
        // A comparison with NaN is false, so NaN never replaces a peak here. These peaks run on
        // across rigs until a test sets them back to 0.
        if (speaker < 2 && std::fabs(in[i]) > gSpeakerPeaks[speaker])
            gSpeakerPeaks[speaker] = std::fabs(in[i]);
        if (gTap) {
            gTap->samples++;
            if (!std::isfinite(in[i]))
                gTap->notFinite++;
            else if (std::fabs(in[i]) > gTap->peak)
                gTap->peak = std::fabs(in[i]);
        }
        // The copy has to be exact: the tap sits in the signal path, and whatever it changed would
        // be heard behind it.
        out[i] = in[i];
    }
    *outChannels = inChannels;
    return ZEVO_OK;
}

// A game's unit with one float parameter and no descriptions of its parameters: it takes any number.
ZEVO_RESULT takeFloat(ZEVO_DSP_STATE*, int, float) { return ZEVO_OK; }

/// One system on the non-real-time output: a 2D and a 3D voice looping a loud square under a group under the
/// master group, and a tap on the master's tail.
struct Rig
{
    // EXPECT is used throughout because GoogleTest's ASSERT macros return from the function and do
    // not work in a constructor. A failed step is reported and the building goes on.
    Rig()
    {
        gTap = &tap;
        EXPECT_EQ(Zevo::createSystem(&system), ZEVO_OK);
        // Format and output are chosen before init, which then starts the engine with them.
        EXPECT_EQ(system->setSoftwareFormat((int)kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        EXPECT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        EXPECT_EQ(system->init(16, ZEVO_INIT_NORMAL, nullptr), ZEVO_OK);
        EXPECT_EQ(system->getMasterChannelGroup(&master), ZEVO_OK);
        ZEVO_DSP_DESCRIPTION d;
        // Clearing the description first leaves each field not set below at zero or null, so the
        // unit has no parameters and no other callbacks.
        memset(&d, 0, sizeof(d));
        strcpy(d.name, "value tap");
        d.numinputbuffers = 1;
        d.numoutputbuffers = 1;
        d.read = tapRead;
        EXPECT_EQ(system->createDSP(&d, &tapUnit), ZEVO_OK);
        EXPECT_EQ(master->addDSP(ZEVO_CHANNELCONTROL_DSP_TAIL, tapUnit), ZEVO_OK);
        EXPECT_EQ(system->createChannelGroup("values", &group), ZEVO_OK);
        // One second of sound, kept as a member: the destructor body releases both sounds before
        // the members go, so the buffer outlives them whether or not the engine reads it in place.
        data = squareWav(kRate);
        ZEVO_CREATESOUNDEXINFO exinfo;
        memset(&exinfo, 0, sizeof(exinfo));
        // The image has no file behind it, so `length` tells the engine how many bytes to read
        // from the pointer.
        exinfo.cbsize = (int)sizeof(exinfo);
        exinfo.length = (unsigned int)data.size();
        EXPECT_EQ(system->createSound(data.data(), ZEVO_OPENMEMORY | ZEVO_CREATESAMPLE | ZEVO_LOOP_FORWARD | ZEVO_MODE_2D,
                                      &exinfo, &sound2D),
                  ZEVO_OK);
        EXPECT_EQ(system->createSound(data.data(), ZEVO_OPENMEMORY | ZEVO_CREATESAMPLE | ZEVO_LOOP_FORWARD | ZEVO_MODE_3D,
                                      &exinfo, &sound3D),
                  ZEVO_OK);
        // Both voices start unpaused and in `group`, so a gain set on the group acts on both of
        // them.
        EXPECT_EQ(system->playSound(sound2D, group, false, &voice2D), ZEVO_OK);
        EXPECT_EQ(system->playSound(sound3D, group, false, &voice3D), ZEVO_OK);
        // The 3D voice stands 2 units away from the origin, at a distance that is neither zero nor
        // extreme, so a row that probes another 3D setting starts from an ordinary position.
        const ZEVO_VECTOR ahead = { 0.0f, 0.0f, 2.0f };
        EXPECT_EQ(voice3D->set3DAttributes(&ahead, nullptr), ZEVO_OK);
        // The first block is mixed here, so every probe meets voices that have already been
        // through a mix.
        EXPECT_EQ(system->update(), ZEVO_OK);
    }
    ~Rig()
    {
        // The tap is a member of this rig, so the pointer is cleared before anything else is torn
        // down; a read callback that still ran would then only copy its samples.
        gTap = nullptr;
        if (!system)
            return;
        // What the rig made is the rig's to give back: units and sounds outlive a system's release.
        if (effect) {
            group->removeDSP(effect); // A unit of a row that set a parameter only was never placed.
            EXPECT_EQ(effect->release(), ZEVO_OK);
        }
        // A unit leaves its group before it is released. The null checks let a rig that was only
        // partly built be taken down as well.
        if (tapUnit) {
            EXPECT_EQ(master->removeDSP(tapUnit), ZEVO_OK);
            EXPECT_EQ(tapUnit->release(), ZEVO_OK);
        }
        for (Zevo::Sound* sound : { sound2D, sound3D }) {
            if (sound) {
                EXPECT_EQ(sound->release(), ZEVO_OK);
            }
        }
        if (group) {
            EXPECT_EQ(group->release(), ZEVO_OK);
        }
        // The system goes last, since all the releases above are made on objects it created.
        EXPECT_EQ(system->release(), ZEVO_OK);
    }
    /// Mixes `blocks` blocks (one per update on this output).
    void render(int blocks)
    {
        // ASSERT leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to
        // stop as well.
        for (int i = 0; i < blocks; i++)
            ASSERT_EQ(system->update(), ZEVO_OK);
    }

    // A new rig starts with zero counts, so the samples of one row never count against the next.
    Tap tap;
    std::vector<char> data;
    // The pointers start as null, and the destructor takes a non-null pointer as the sign that
    // there is something to release.
    Zevo::System* system = nullptr;
    Zevo::ChannelGroup* master = nullptr;
    Zevo::ChannelGroup* group = nullptr;
    Zevo::DSP* tapUnit = nullptr;
    Zevo::Sound* sound2D = nullptr;
    Zevo::Sound* sound3D = nullptr;
    Zevo::Channel* voice2D = nullptr;
    Zevo::Channel* voice3D = nullptr;
    /// A built-in effect of a row, at the head of the group.
    Zevo::DSP* effect = nullptr;

    /// The built-in unit of `type`, made once and put at the head of the group, so that its output is heard.
    Zevo::DSP* effectOf(int type)
    {
        // The first call decides the type; later calls return the same unit without looking at
        // `type`. That holds because a rig serves a single row and a row asks for a single type.
        if (!effect) {
            EXPECT_EQ(system->createDSPByType(type, &effect), ZEVO_OK);
            // When the unit could not be made the pointer stays null and is returned as such. The
            // rows turn this into ZEVO_ERR_INTERNAL, which no probe expects, so it shows up as a
            // wrong result.
            if (effect) {
                EXPECT_EQ(group->addDSP(0, effect), ZEVO_OK);
            }
        }
        return effect;
    }
};

/// A float or int parameter of a built-in unit, with the range its description gives.
struct EffectParameter
{
    // The number given to createDSPByType; together with `index` it is all a row needs to reach
    // the parameter again on a unit of its own rig.
    int type;
    int index;
    std::string name;
    ZEVO_DSP_PARAMETER_TYPE kind;
    // An int parameter's range is held as floats too, and intRows turns it back into ints.
    float min, max;
    // Set from the label, not from the description, so a new measured parameter has to be added to
    // the list of labels in effectParameters.
    bool readOnly;
};

/// Every float and int parameter of every built-in unit the engine makes by type, from the units' descriptions.
std::vector<EffectParameter> effectParameters()
{
    // Works on a system of its own because the rows are built before any Rig exists. Each unit is
    // made, asked for its parameters and released, and only copies of names and ranges leave this
    // function.
    std::vector<EffectParameter> all;
    Zevo::System* system = nullptr;
    EXPECT_EQ(Zevo::createSystem(&system), ZEVO_OK);
    EXPECT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    EXPECT_EQ(system->init(4, ZEVO_INIT_NORMAL, nullptr), ZEVO_OK);
    for (int type = 1; type < ZEVO_DSP_TYPE_MAX; type++) {
        Zevo::DSP* unit = nullptr;
        // A type that cannot be made is passed over without a failure; the count check at the end
        // notices if too many drop out.
        if (system->createDSPByType(type, &unit) != ZEVO_OK || !unit)
            continue;
        char name[64] = {};
        EXPECT_EQ(unit->getInfo(name, nullptr, nullptr, nullptr, nullptr), ZEVO_OK);
        int count = 0;
        EXPECT_EQ(unit->getNumParameters(&count), ZEVO_OK);
        for (int i = 0; i < count; i++) {
            ZEVO_DSP_PARAMETER_DESC* d = nullptr;
            EXPECT_EQ(unit->getParameterInfo(i, &d), ZEVO_OK);
            if (!d)
                continue;
            // The unit's name, a space and the parameter's name. The comparisons below and those
            // in intRows match this text exactly, so renaming a unit or a parameter silently ends
            // its special treatment.
            const std::string label = std::string(name) + " " + d->name;
            // What the units measure or are given by the engine, not set.
            const bool readOnly = label == "Zevo Envelope Follower Envelope" || label == "Zevo FFT Dominant Freq"
                || label == "Zevo Return ID";
            // Parameters of other kinds than float and int are left out, as the probes are only
            // numbers.
            if (d->type == ZEVO_DSP_PARAMETER_TYPE_FLOAT)
                all.push_back({ type, i, label, d->type, d->floatdesc.min, d->floatdesc.max, readOnly });
            else if (d->type == ZEVO_DSP_PARAMETER_TYPE_INT)
                all.push_back({ type, i, label, d->type, (float)d->intdesc.min, (float)d->intdesc.max, readOnly });
        }
        EXPECT_EQ(unit->release(), ZEVO_OK);
    }
    EXPECT_EQ(system->release(), ZEVO_OK);
    // Without this check an empty list would let the tests of the parameters pass with nothing
    // tested.
    EXPECT_GT(all.size(), 20u) << "the built-in units have parameters";
    return all;
}

// Offered in this order to one rig, so the last value accepted is the one in force when the mix is
// checked. Pairs such as 256 and 257, 360 and 361, or 1e6 and 1.5e6 stand on an edge and just past
// it. -0.0 compares equal to 0 and is within a range that starts at 0, while the denormal -1e-40
// is below it.
const float kFloatProbes[] = { NAN,    INFINITY, -INFINITY, -FLT_MAX, -1e30f, -1.5e6f, -1.0f, -1e-40f, -0.0f,
                               0.0f,   1e-40f,   0.001f,    0.5f,     1.0f,   5.0f,    10.0f, 256.0f,  257.0f,
                               360.0f, 361.0f,   22050.0f,  1e6f,     1.5e6f, 1e30f,   FLT_MAX };
// 31, 32 and 33 surround the limit on channels, 256 and 257 the limit on priority, and the
// extremes catch arithmetic that overflows before the range is checked.
const int kIntProbes[] = { INT_MIN, -2, -1, 0, 1, 2, 3, 4, 7, 8, 31, 32, 33, 256, 257, INT_MAX };

/// What an entry takes: the values from `lo` to `hi`; outside them refused with 31 or clamped (accepted) into
/// them. A float entry refuses NaN and both infinities with 29.
struct FloatRange
{
    // Both ends belong to the range.
    float lo, hi;
    // Each side has its own flag, since an entry may clamp at one end and refuse at the other, as
    // setPitch does.
    bool clampsBelow = false;
    bool clampsAbove = false;
};

struct FloatRow
{
    // Used as the trace and in the failure message, so it names the entry, the argument probed and
    // the kind of control.
    std::string name;
    FloatRange range;
    // Takes the rig as an argument because the rows are built first and each one is later run on a
    // rig of its own.
    std::function<ZEVO_RESULT(Rig&, float)> set;
    /// The value kept, read back (null when the entry has no getter).
    std::function<float(Rig&)> get = nullptr;
    /// A read-only parameter: every finite value refused with ZEVO_ERR_UNSUPPORTED.
    bool readOnly = false;
};

struct IntRow
{
    std::string name;
    /// The values taken; the others are refused with 31, or clamped (accepted) when `clamps`.
    std::function<bool(int)> takes;
    // Returns the result of the entry under test. Any setup calls are checked inside with EXPECT,
    // so their failure is not mistaken for a refusal.
    std::function<ZEVO_RESULT(Rig&, int)> set;
    bool clamps = false;
    ZEVO_RESULT refusal = ZEVO_ERR_INVALID_PARAM;
    /// Where a value past the end is refused otherwise: from `beyond` on (INT_MAX: no such), with `beyondRefusal`.
    int beyond = INT_MAX;
    // Read only when `beyond` is not INT_MAX. In the getDSP row, INT_MIN gives
    // ZEVO_ERR_INVALID_PARAM while 1 and above give ZEVO_ERR_DSP_NOTFOUND.
    ZEVO_RESULT beyondRefusal = ZEVO_ERR_INVALID_PARAM;
};

// Both ends are included. The bounds are captured by value because the function returned outlives
// this call.
std::function<bool(int)> from(int lo, int hi)
{
    return [lo, hi](int v) { return v >= lo && v <= hi; };
}

/// A row hop: 0 (the row itself) or at least the row.
std::function<bool(int)> hopOf(int row, int most)
{
    // hopOf(2, 32) takes 0 and 2 to 32, and turns down -1, 1 and 33.
    return [row, most](int v) { return v == 0 || (v >= row && v <= most); };
}

ZEVO_RESULT expectedFor(float v, const FloatRange& r)
{
    // This has to come first: both comparisons below are false for NaN, which would otherwise be
    // expected to succeed, and an infinity would be expected to be clamped or refused with the
    // wrong code.
    if (!std::isfinite(v))
        return ZEVO_ERR_INVALID_FLOAT;
    // With setPitch's range of 0 to 256, clamped below only, -1 is expected to be accepted, 256 to
    // be accepted and 257 to be refused.
    if ((v < r.lo && !r.clampsBelow) || (v > r.hi && !r.clampsAbove))
        return ZEVO_ERR_INVALID_PARAM;
    return ZEVO_OK;
}

const FloatRange kGain { 0.0f, 1e6f };
// A matrix element may be negative, which inverts the signal, so its range is symmetric, unlike
// that of a volume.
const FloatRange kMatrixGain { -1e6f, 1e6f };
// No finite probe lies outside this, so only NaN and the infinities are refused.
const FloatRange kAnyFinite { -FLT_MAX, FLT_MAX };
const FloatRange kUnitClamped { 0.0f, 1.0f, true, true };

using Control = std::function<Zevo::ChannelControl*(Rig&)>;

struct Target
{
    const char* name;
    // Looks the control up in the rig it is given, as the voices and groups differ from one rig to
    // the next.
    Control of;
    // Decides whether the rows for 3D settings are built for this target; the 2D voice and the
    // group are left out of them.
    bool is3D;
};

const Target kTargets[] = {
    { "2D channel", [](Rig& r) -> Zevo::ChannelControl* { return r.voice2D; }, false },
    { "3D channel", [](Rig& r) -> Zevo::ChannelControl* { return r.voice3D; }, true },
    { "group", [](Rig& r) -> Zevo::ChannelControl* { return r.group; }, false },
};

float readVolume(Zevo::ChannelControl* c)
{
    // No probe equals -123, so a getter that reports success without writing anything cannot pass
    // for one that returned a stored value.
    float v = -123.0f;
    EXPECT_EQ(c->getVolume(&v), ZEVO_OK);
    return v;
}

float readPitch(Zevo::ChannelControl* c)
{
    float v = -123.0f;
    EXPECT_EQ(c->getPitch(&v), ZEVO_OK);
    return v;
}

/// Every float entry of ChannelControl on each kind of control, and those of Channel, Sound, DSP and System.
std::vector<FloatRow> floatRows()
{
    std::vector<FloatRow> rows;
    for (const Target& t : kTargets) {
        // A copy, captured by value in the lambdas, which are stored and called long after this
        // loop has ended.
        const Control of = t.of;
        const std::string on = std::string(" on a ") + t.name;
        // A row with a getter is also checked for a refused value having left the old one in
        // place.
        rows.push_back({ "ChannelControl::setVolume" + on, kGain,
                         [of](Rig& r, float v) { return of(r)->setVolume(v); },
                         [of](Rig& r) { return readVolume(of(r)); } });
        rows.push_back({ "ChannelControl::setPitch" + on, { 0.0f, 256.0f, true, false },
                         [of](Rig& r, float v) { return of(r)->setPitch(v); },
                         [of](Rig& r) { return readPitch(of(r)); } });
        rows.push_back({ "ChannelControl::setReverbProperties" + on, kGain,
                         [of](Rig& r, float v) { return of(r)->setReverbProperties(0, v); },
                         [of](Rig& r) {
                             float v = -123.0f;
                             EXPECT_EQ(of(r)->getReverbProperties(0, &v), ZEVO_OK);
                             return v;
                         } });
        rows.push_back({ "ChannelControl::setLowPassGain" + on, kUnitClamped,
                         [of](Rig& r, float v) { return of(r)->setLowPassGain(v); } });
        rows.push_back({ "ChannelControl::setPan" + on, { -1.0f, 1.0f, true, true },
                         [of](Rig& r, float v) { return of(r)->setPan(v); } });
        // Speakers 0 and 7 only: the step of 7 picks the first and the last of the eight
        // arguments.
        for (int speaker = 0; speaker < 8; speaker += 7)
            rows.push_back({ "ChannelControl::setMixLevelsOutput level " + std::to_string(speaker) + on, kGain,
                             [of, speaker](Rig& r, float v) {
                                 // The other levels keep ordinary values, so a refusal can only
                                 // come from the probed one.
                                 float l[8] = { 1, 1, 0, 0, 0, 0, 0, 0 };
                                 l[speaker] = v;
                                 return of(r)->setMixLevelsOutput(l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7]);
                             } });
        // The probe goes into the second level, behind a valid first one, so an entry that checks
        // only the first element is found out.
        rows.push_back({ "ChannelControl::setMixLevelsInput" + on, kGain, [of](Rig& r, float v) {
                            float levels[2] = { 1.0f, v };
                            return of(r)->setMixLevelsInput(levels, 2);
                        } });
        // The probe is the last element of the 2 by 2 matrix, which is reached only if every
        // element is checked.
        rows.push_back({ "ChannelControl::setMixMatrix element" + on, kMatrixGain, [of](Rig& r, float v) {
                            float m[4] = { 1.0f, 0.0f, 0.0f, v };
                            return of(r)->setMixMatrix(m, 2, 2, 0);
                        } });
        rows.push_back({ "ChannelControl::addFadePoint" + on, kGain, [of](Rig& r, float v) {
                            // The point is set relative to the control's present clock, 256
                            // samples ahead, so it falls within the blocks mixed after the probes.
                            unsigned long long clock = 0;
                            EXPECT_EQ(of(r)->getDSPClock(&clock, nullptr), ZEVO_OK);
                            return of(r)->addFadePoint(clock + 256, v);
                        } });
        rows.push_back({ "ChannelControl::setFadePointRamp" + on, kGain, [of](Rig& r, float v) {
                            unsigned long long clock = 0;
                            EXPECT_EQ(of(r)->getDSPClock(&clock, nullptr), ZEVO_OK);
                            return of(r)->setFadePointRamp(clock + 512, v);
                        } });
        // What follows needs a voice in 3D mode.
        if (!t.is3D)
            continue;
        // The other bound is held at 1e30, so this shows the rule that the minimum may equal the
        // maximum but not pass it: 1e30 is taken and FLT_MAX refused.
        rows.push_back({ "ChannelControl::set3DMinMaxDistance min" + on, { 0.0f, 1e30f },
                         [of](Rig& r, float v) { return of(r)->set3DMinMaxDistance(v, 1e30f); } });
        // With the minimum at 1, a maximum of 0.5 is refused and 1 is taken.
        rows.push_back({ "ChannelControl::set3DMinMaxDistance max" + on, { 1.0f, FLT_MAX },
                         [of](Rig& r, float v) { return of(r)->set3DMinMaxDistance(1.0f, v); } });
        // The inside angle may not pass the outside one, fixed here at 360: 360 is taken and 361
        // refused. Below there is no limit, so negative angles are expected to succeed.
        rows.push_back({ "ChannelControl::set3DConeSettings inside" + on, { -FLT_MAX, 360.0f },
                         [of](Rig& r, float v) { return of(r)->set3DConeSettings(v, 360.0f, 0.5f); } });
        // The mirror of the row above: the outside angle may not be less than the inside one,
        // fixed at 0, and has no upper limit.
        rows.push_back({ "ChannelControl::set3DConeSettings outside" + on, { 0.0f, FLT_MAX },
                         [of](Rig& r, float v) { return of(r)->set3DConeSettings(0.0f, v, 0.5f); } });
        rows.push_back({ "ChannelControl::set3DConeSettings volume" + on, kUnitClamped,
                         [of](Rig& r, float v) { return of(r)->set3DConeSettings(90.0f, 180.0f, v); } });
        rows.push_back({ "ChannelControl::set3DOcclusion direct" + on, kUnitClamped,
                         [of](Rig& r, float v) { return of(r)->set3DOcclusion(v, 0.0f); } });
        rows.push_back({ "ChannelControl::set3DOcclusion reverb" + on, kUnitClamped,
                         [of](Rig& r, float v) { return of(r)->set3DOcclusion(0.0f, v); } });
        rows.push_back({ "ChannelControl::set3DSpread" + on, { 0.0f, 360.0f },
                         [of](Rig& r, float v) { return of(r)->set3DSpread(v); } });
        rows.push_back({ "ChannelControl::set3DLevel" + on, { 0.0f, 1.0f },
                         [of](Rig& r, float v) { return of(r)->set3DLevel(v); } });
        rows.push_back({ "ChannelControl::set3DDopplerLevel" + on, { 0.0f, 5.0f },
                         [of](Rig& r, float v) { return of(r)->set3DDopplerLevel(v); } });
        rows.push_back({ "ChannelControl::set3DDistanceFilter level" + on, { 0.0f, 1.0f },
                         [of](Rig& r, float v) { return of(r)->set3DDistanceFilter(true, v, 1500.0f); } });
        // One component at a time, x, y and z, while the others keep valid values; a check that
        // covers only part of the vector would let one of these rows fail.
        for (int axis = 0; axis < 3; axis++) {
            rows.push_back({ "ChannelControl::set3DAttributes position " + std::to_string(axis) + on, kAnyFinite,
                             [of, axis](Rig& r, float v) {
                                 ZEVO_VECTOR p = { 0.0f, 0.0f, 2.0f };
                                 (&p.x)[axis] = v;
                                 return of(r)->set3DAttributes(&p, nullptr);
                             } });
            rows.push_back({ "ChannelControl::set3DAttributes velocity " + std::to_string(axis) + on, kAnyFinite,
                             [of, axis](Rig& r, float v) {
                                 // The position stays valid, so a refusal is due to the velocity
                                 // alone.
                                 ZEVO_VECTOR p = { 0.0f, 0.0f, 2.0f };
                                 ZEVO_VECTOR u = { 0.0f, 0.0f, 0.0f };
                                 (&u.x)[axis] = v;
                                 return of(r)->set3DAttributes(&p, &u);
                             } });
            rows.push_back({ "ChannelControl::set3DConeOrientation " + std::to_string(axis) + on, kAnyFinite,
                             [of, axis](Rig& r, float v) {
                                 // For axis 2 a probe of 0 gives a vector of length zero, which is
                                 // expected to be accepted and must still lead to a finite mix.
                                 ZEVO_VECTOR o = { 0.0f, 0.0f, 1.0f };
                                 (&o.x)[axis] = v;
                                 return of(r)->set3DConeOrientation(&o);
                             } });
        }
        rows.push_back({ "ChannelControl::set3DCustomRolloff level" + on, { 0.0f, 1.0f }, [of](Rig& r, float v) {
                            // Static, so the points are still there after the call if the engine
                            // goes on reading them. The first member of a point is the distance
                            // and the second the level, so the probe is the level at distance 10.
                            static ZEVO_VECTOR points[2];
                            points[0] = { 0.0f, 1.0f, 0.0f };
                            points[1] = { 10.0f, v, 0.0f };
                            return of(r)->set3DCustomRolloff(points, 2);
                        } });
    }
    // A unit's parameter outside the range its description gives is clamped into it.
    for (const EffectParameter& e : effectParameters()) {
        // Int parameters get their rows in intRows.
        if (e.kind != ZEVO_DSP_PARAMETER_TYPE_FLOAT)
            continue;
        rows.push_back({ "DSP::setParameterFloat " + e.name, { e.min, e.max, true, true },
                         [e](Rig& r, float v) {
                             // Makes the unit at the first probe and puts it into the group, so
                             // the mix afterwards runs through it with the last accepted value.
                             Zevo::DSP* unit = r.effectOf(e.type);
                             return unit ? unit->setParameterFloat(e.index, v) : ZEVO_ERR_INTERNAL;
                         },
                         nullptr, e.readOnly });
    }
    rows.push_back({ "DSP::setParameterFloat of a unit without parameter descriptions", kAnyFinite,
                     [](Rig& r, float v) {
                         // Made once per rig and kept in `effect`, so the destructor releases it.
                         // It is never added to a group, which is why the destructor does not
                         // check the result of removeDSP.
                         if (!r.effect) {
                             ZEVO_DSP_DESCRIPTION d;
                             memset(&d, 0, sizeof(d));
                             strcpy(d.name, "game unit");
                             d.numinputbuffers = 1;
                             d.numoutputbuffers = 1;
                             d.read = tapRead;
                             // A parameter count without any descriptions leaves the engine no
                             // range to clamp to; every finite number then reaches takeFloat, and
                             // only NaN and the infinities are turned away before it.
                             d.numparameters = 1;
                             d.setparameterfloat = takeFloat;
                             EXPECT_EQ(r.system->createDSP(&d, &r.effect), ZEVO_OK);
                         }
                         return r.effect ? r.effect->setParameterFloat(0, v) : ZEVO_ERR_INTERNAL;
                     } });
    // Negative frequencies are in the range as well, so only values that are not finite are
    // refused.
    rows.push_back({ "Channel::setFrequency", { -FLT_MAX, FLT_MAX }, [](Rig& r, float v) {
                        return r.voice2D->setFrequency(v);
                    } });
    // Refused rather than clamped at both ends: 0.5 and 1.5e6 fail, 1 and 1e6 are taken. The
    // priority is held at a valid 128.
    rows.push_back({ "Sound::setDefaults frequency", { 1.0f, 1e6f },
                     [](Rig& r, float v) { return r.sound2D->setDefaults(v, 128); },
                     [](Rig& r) {
                         float f = -123.0f;
                         EXPECT_EQ(r.sound2D->getDefaults(&f, nullptr), ZEVO_OK);
                         return f;
                     } });
    rows.push_back({ "System::set3DListenerAttributes position", kAnyFinite, [](Rig& r, float v) {
                        const ZEVO_VECTOR p = { v, 0.0f, 0.0f };
                        return r.system->set3DListenerAttributes(0, &p, nullptr, nullptr, nullptr);
                    } });
    rows.push_back({ "DSPConnection::setMixMatrix element", kMatrixGain, [](Rig& r, float v) {
                        Zevo::DSP* head = nullptr;
                        Zevo::DSP* in = nullptr;
                        Zevo::DSPConnection* c = nullptr;
                        // Each probe makes its own connection: an oscillator is joined to the
                        // group's head, the matrix is set, and the connection is taken apart
                        // again.
                        EXPECT_EQ(r.group->getDSP(ZEVO_CHANNELCONTROL_DSP_HEAD, &head), ZEVO_OK);
                        EXPECT_EQ(r.system->createDSPByType(ZEVO_DSP_TYPE_OSCILLATOR, &in), ZEVO_OK);
                        EXPECT_EQ(head->addInput(in, &c, ZEVO_DSPCONNECTION_TYPE_STANDARD), ZEVO_OK);
                        float m[4] = { v, 0.0f, 0.0f, 1.0f };
                        const ZEVO_RESULT result = c->setMixMatrix(m, 2, 2, 0);
                        // Undone after a refusal too, and in this order, disconnect before
                        // release. Otherwise every probe would leave one more oscillator sounding
                        // in the mix.
                        EXPECT_EQ(head->disconnectFrom(in, c), ZEVO_OK);
                        EXPECT_EQ(in->release(), ZEVO_OK);
                        return result;
                    } });
    return rows;
}

/// Every int entry of the public classes that takes a count, an index, a hop or a priority.
std::vector<IntRow> intRows()
{
    std::vector<IntRow> rows;
    for (const Target& t : kTargets) {
        const Control of = t.of;
        const std::string on = std::string(" on a ") + t.name;
        // An instance outside 0 to 3 has an error code of its own, so `refusal` is given here in
        // place of the default.
        rows.push_back({ "ChannelControl::setReverbProperties instance" + on, from(0, 3),
                         [of](Rig& r, int i) { return of(r)->setReverbProperties(i, 0.5f); }, false,
                         ZEVO_ERR_REVERB_INSTANCE });
        rows.push_back({ "ChannelControl::setMixLevelsInput count" + on, from(1, 32), [of](Rig& r, int n) {
                            // Holds exactly the largest count accepted. For larger counts the row
                            // expects a refusal, which has to come before the levels are read.
                            static float levels[32];
                            for (float& l : levels)
                                l = 0.5f;
                            return of(r)->setMixLevelsInput(levels, n);
                        } });
        rows.push_back({ "ChannelControl::setMixMatrix outputs" + on, from(1, 32), [of](Rig& r, int n) {
                            // Room for the largest matrix accepted, all zeros. The last accepted
                            // probe therefore leaves the control silent, which the finite check
                            // allows.
                            static float m[32 * 32];
                            return of(r)->setMixMatrix(m, n, 1, 0);
                        } });
        rows.push_back({ "ChannelControl::setMixMatrix inputs" + on, from(1, 32), [of](Rig& r, int n) {
                            static float m[32 * 32];
                            return of(r)->setMixMatrix(m, 1, n, 0);
                        } });
        // 0 is the row itself; any other hop is at least the row.
        rows.push_back({ "ChannelControl::setMixMatrix hop" + on, hopOf(2, INT_MAX), [of](Rig& r, int hop) {
                            // Only the first element of each row is read beyond the first row: a hop past the
                            // end of the buffer is what a single output row reads.
                            static float m[2] = { 1.0f, 1.0f };
                            // One output and two inputs make a row of 2, so a hop of 1 is refused
                            // while 0 and everything from 2 up is taken.
                            return of(r)->setMixMatrix(m, 1, 2, hop);
                        } });
        // The head, fader and tail by their names, then the units by place: one, the fader.
        rows.push_back({ "ChannelControl::getDSP index" + on, from(-3, 0),
                         [of](Rig& r, int i) {
                             // -3 to -1 are the named places and 0 the fader, the only unit there
                             // is. From 1 on the index is well formed but nothing stands there,
                             // hence the second error code.
                             Zevo::DSP* unit = nullptr;
                             return of(r)->getDSP(i, &unit);
                         },
                         false, ZEVO_ERR_INVALID_PARAM, 1, ZEVO_ERR_DSP_NOTFOUND });
        // A unit goes anywhere from the head (0) to the tail (the unit count), or by the names of the places.
        rows.push_back({ "ChannelControl::addDSP index" + on, from(-3, 1), [of](Rig& r, int i) {
                            Zevo::DSP* unit = nullptr;
                            EXPECT_EQ(r.system->createDSPByType(ZEVO_DSP_TYPE_LOWPASS, &unit), ZEVO_OK);
                            const ZEVO_RESULT result = of(r)->addDSP(i, unit);
                            // Taking the unit out again keeps the count at one for the next probe;
                            // if it stayed, index 2 would become valid and the expected range
                            // would be wrong.
                            if (result == ZEVO_OK) {
                                EXPECT_EQ(of(r)->removeDSP(unit), ZEVO_OK);
                            }
                            // The unit is released whether or not it was placed, since addDSP
                            // refusing it leaves it with this row.
                            EXPECT_EQ(unit->release(), ZEVO_OK);
                            return result;
                        } });
        if (t.is3D)
            // Without points any count is taken and plays no rolloff.
            rows.push_back({ "ChannelControl::set3DCustomRolloff count" + on, from(0, INT_MAX), [of](Rig& r, int n) {
                                // Only two points exist, so a larger count goes with a null
                                // pointer. A negative count still comes with the points, so its
                                // refusal is due to the count.
                                static ZEVO_VECTOR points[2] = { { 0.0f, 1.0f, 0.0f }, { 10.0f, 0.0f, 0.0f } };
                                return of(r)->set3DCustomRolloff(n <= 2 ? points : nullptr, n);
                            } });
    }
    // Refused outside 0 to 256, whereas the priority in Sound::setDefaults below is clamped into
    // the same range.
    rows.push_back({ "Channel::setPriority", from(0, 256), [](Rig& r, int p) { return r.voice2D->setPriority(p); } });
    rows.push_back({ "Channel::setLoopCount", from(-1, INT_MAX), [](Rig& r, int n) { return r.voice2D->setLoopCount(n); } });
    rows.push_back({ "Sound::setDefaults priority", from(0, 256), [](Rig& r, int p) {
                        const ZEVO_RESULT result = r.sound2D->setDefaults(48000.0f, p);
                        int kept = -1;
                        // An IntRow has no getter, so the value kept is checked here: -2 has to
                        // read back as 0 and 257 as 256.
                        EXPECT_EQ(r.sound2D->getDefaults(nullptr, &kept), ZEVO_OK);
                        EXPECT_EQ(kept, p < 0 ? 0 : (p > 256 ? 256 : p));
                        return result;
                    },
                     true });
    // The sound was made from a plain WAV image and has no subsounds, so no index is valid, not
    // even 0.
    rows.push_back({ "Sound::getSubSound index", [](int) { return false; }, [](Rig& r, int i) {
                        Zevo::Sound* sub = nullptr;
                        return r.sound2D->getSubSound(i, &sub);
                    } });
    rows.push_back({ "System::set3DNumListeners", from(1, 8), [](Rig& r, int n) {
                        return r.system->set3DNumListeners(n);
                    } });
    rows.push_back({ "System::set3DListenerAttributes listener", from(0, 7), [](Rig& r, int l) {
                        const ZEVO_VECTOR p = { 0.0f, 0.0f, 0.0f };
                        // All eight listeners are switched on first, so an index up to 7 is judged
                        // by the range and not by how many are active.
                        EXPECT_EQ(r.system->set3DNumListeners(8), ZEVO_OK);
                        return r.system->set3DListenerAttributes(l, &p, nullptr, nullptr, nullptr);
                    } });
    rows.push_back({ "System::getDefaultMixMatrix hop", hopOf(2, 32), [](Rig& r, int hop) {
                        // Two rows of up to 64 elements, more than the largest accepted hop of 32
                        // needs.
                        static float m[2 * 64];
                        return r.system->getDefaultMixMatrix(ZEVO_SPEAKERMODE_STEREO, ZEVO_SPEAKERMODE_STEREO, m,
                                                             hop);
                    } });
    rows.push_back({ "System::getSpeakerModeChannels mode", from(0, ZEVO_SPEAKERMODE_MAX - 1), [](Rig& r, int mode) {
                        int channels = 0;
                        return r.system->getSpeakerModeChannels(mode, &channels);
                    } });
    // The non-real-time output offers a single driver, number 0.
    rows.push_back({ "System::getDriverInfo id", from(0, 0), [](Rig& r, int id) {
                        char name[64];
                        return r.system->getDriverInfo(id, name, (int)sizeof(name), nullptr, nullptr, nullptr, nullptr);
                    } });
    // Before init, on a system of its own; 0 keeps the rate.
    rows.push_back({ "System::setSoftwareFormat rate",
                     [](int rate) { return rate == 0 || (rate >= 8000 && rate <= 192000); },
                     [](Rig&, int rate) {
                         // The rig's system is already initialised, so each probe gets a new one
                         // that never is. Of the int probes only 0 is accepted here.
                         Zevo::System* fresh = nullptr;
                         EXPECT_EQ(Zevo::createSystem(&fresh), ZEVO_OK);
                         const ZEVO_RESULT result = fresh->setSoftwareFormat(rate, ZEVO_SPEAKERMODE_STEREO, 0);
                         EXPECT_EQ(fresh->release(), ZEVO_OK);
                         return result;
                     } });
    // From 33 on the refusal is ZEVO_ERR_TOO_MANY_CHANNELS, while a negative count gives the
    // general ZEVO_ERR_INVALID_PARAM.
    rows.push_back({ "System::setSoftwareFormat raw speakers", from(0, 32),
                     [](Rig&, int n) {
                         Zevo::System* fresh = nullptr;
                         EXPECT_EQ(Zevo::createSystem(&fresh), ZEVO_OK);
                         const ZEVO_RESULT result = fresh->setSoftwareFormat(48000, ZEVO_SPEAKERMODE_STEREO, n);
                         EXPECT_EQ(fresh->release(), ZEVO_OK);
                         return result;
                     },
                     false, ZEVO_ERR_INVALID_PARAM, 33, ZEVO_ERR_TOO_MANY_CHANNELS });
    // The image holds only a format and a data chunk, so there are no sync points and every index
    // is refused.
    rows.push_back({ "Sound::getSyncPoint index", [](int) { return false; }, [](Rig& r, int i) {
                        ZEVO_SYNCPOINT* point = nullptr;
                        return r.sound2D->getSyncPoint(i, &point);
                    } });
    // The rig mixes in stereo, so only speakers 0 and 1 have a position.
    rows.push_back({ "System::getSpeakerPosition speaker", from(0, 1), [](Rig& r, int s) {
                        float x = 0.0f, y = 0.0f;
                        bool active = false;
                        return r.system->getSpeakerPosition(s, &x, &y, &active);
                    } });
    for (const EffectParameter& e : effectParameters()) {
        if (e.kind != ZEVO_DSP_PARAMETER_TYPE_INT)
            continue;
        // Clamped into the range; inside it, what the unit itself refuses: a window size that is no power of two,
        // the raw speaker mode as a return's input.
        const int lo = (int)e.min, hi = (int)e.max;
        // Clamping accepts every number, so this is the rule unless one of the cases below
        // replaces it.
        std::function<bool(int)> takes = [](int) { return true; };
        if (e.name == "Zevo FFT Size")
            takes = [lo, hi](int v) { return v < lo || v > hi || (v & (v - 1)) == 0; };
        else if (e.name == "Zevo Return Input Speaker Mode")
            takes = [](int v) { return v != ZEVO_SPEAKERMODE_RAW; };
        // Comes last, as it overrides any rule chosen above: a read-only parameter refuses every
        // value, with ZEVO_ERR_UNSUPPORTED.
        if (e.readOnly)
            takes = [](int) { return false; };
        rows.push_back({ "DSP::setParameterInt " + e.name, takes,
                         [e](Rig& r, int v) {
                             Zevo::DSP* unit = r.effectOf(e.type);
                             return unit ? unit->setParameterInt(e.index, v) : ZEVO_ERR_INTERNAL;
                         },
                         false, e.readOnly ? ZEVO_ERR_UNSUPPORTED : ZEVO_ERR_INVALID_PARAM });
    }
    rows.push_back({ "DSP::setChannelFormat channels", from(0, 32), [](Rig& r, int n) {
                        // The type matters little here; any built-in unit that can stand in the
                        // group would do, and it stays there for the mix afterwards.
                        Zevo::DSP* unit = r.effectOf(ZEVO_DSP_TYPE_LOWPASS);
                        return unit ? unit->setChannelFormat(0, n, 0) : ZEVO_ERR_INTERNAL;
                    } });
    rows.push_back({ "DSP::setParameterInt index", from(0, 0), [](Rig& r, int i) {
                        // The oscillator has one int parameter, at index 0, and 1 is a valid value
                        // for it, so only the index decides the result.
                        Zevo::DSP* unit = nullptr;
                        EXPECT_EQ(r.system->createDSPByType(ZEVO_DSP_TYPE_OSCILLATOR, &unit), ZEVO_OK);
                        const ZEVO_RESULT result = unit->setParameterInt(i, 1);
                        EXPECT_EQ(unit->release(), ZEVO_OK);
                        return result;
                    } });
    return rows;
}

void expectMixFinite(Rig& rig, const std::string& name)
{
    // Proves that the 16 blocks brought new samples. `notFinite` is compared with 0 and not with
    // an earlier count, so a bad sample from any block since the rig was made fails the row.
    const long before = rig.tap.samples;
    ASSERT_NO_FATAL_FAILURE(rig.render(16));
    EXPECT_GT(rig.tap.samples, before) << name << ": the mix ran";
    EXPECT_EQ(rig.tap.notFinite, 0) << name << ": every sample finite";
}

TEST(PublicValues, EveryFloatEntryRefusesNaNAndInfinitiesAndWhatLiesOutsideItsRange)
{
    for (const FloatRow& row : floatRows()) {
        SCOPED_TRACE(row.name);
        // A new rig for each row, shared by all its probes: no row inherits the settings of
        // another, but a probe does meet what the earlier ones left.
        Rig rig;
        // Collects every mismatch, so one run shows all the failing probes of a row and still goes
        // on to the mix.
        std::string wrong;
        for (float probe : kFloatProbes) {
            // Read before each probe, because an accepted probe changes the value that the next
            // refusal has to preserve.
            const float before = row.get ? row.get(rig) : 0.0f;
            const ZEVO_RESULT result = row.set(rig, probe);
            // NaN and the infinities are refused as such even by a read-only parameter; only
            // finite values get ZEVO_ERR_UNSUPPORTED.
            const ZEVO_RESULT expected
                = row.readOnly && std::isfinite(probe) ? ZEVO_ERR_UNSUPPORTED : expectedFor(probe, row.range);
            // The comparison with `before` is written as a negated equality so that a stored NaN,
            // which equals nothing, counts as a change. What an accepted value reads back as is
            // not checked here.
            if (result != expected)
                wrong += " " + std::to_string(probe) + " gave " + std::to_string(result) + " not "
                    + std::to_string(expected) + ";";
            else if (row.get && result != ZEVO_OK && !(row.get(rig) == before))
                wrong += " " + std::to_string(probe) + " refused but kept;";
        }
        EXPECT_EQ(wrong, "") << row.name;
        expectMixFinite(rig, row.name);
    }
}

TEST(PublicValues, EveryControlReadsItsLowPassGainBack)
{
    // A channel reads the gain it was given, clamped; a group filters nothing and reads full gain.
    Rig r;
    for (const Target& t : kTargets) {
        SCOPED_TRACE(t.name);
        Zevo::ChannelControl* control = t.of(r);
        // Inside the range, above it and below it: a channel has to read back 0.25, 1 and 0.
        for (float set : { 0.25f, 2.0f, -1.0f }) {
            ASSERT_EQ(control->setLowPassGain(set), ZEVO_OK);
            float gain = -123.0f;
            ASSERT_EQ(control->getLowPassGain(&gain), ZEVO_OK);
            // A group accepts the same calls with ZEVO_OK, yet its gain reads 1 after each of
            // them.
            const bool group = control == r.group;
            EXPECT_EQ(gain, group ? 1.0f : std::min(1.0f, std::max(0.0f, set))) << "set " << set;
        }
        EXPECT_EQ(control->getLowPassGain(nullptr), ZEVO_ERR_INVALID_PARAM);
    }
}

TEST(PublicValues, EveryIntEntryRefusesWhatLiesOutsideItsRange)
{
    for (const IntRow& row : intRows()) {
        SCOPED_TRACE(row.name);
        Rig rig;
        std::string wrong;
        for (int probe : kIntProbes) {
            // Accepted values are settled first, then those past `beyond`, and the rest get
            // `refusal`. For the raw speaker count, 32 gives ZEVO_OK, 33
            // ZEVO_ERR_TOO_MANY_CHANNELS and -1 ZEVO_ERR_INVALID_PARAM.
            const ZEVO_RESULT expected = row.takes(probe) || row.clamps ? ZEVO_OK
                : row.beyond != INT_MAX && probe >= row.beyond     ? row.beyondRefusal
                                                                   : row.refusal;
            const ZEVO_RESULT result = row.set(rig, probe);
            if (result != expected)
                wrong += " " + std::to_string(probe) + " gave " + std::to_string(result) + " not "
                    + std::to_string(expected) + ";";
        }
        EXPECT_EQ(wrong, "") << row.name;
        expectMixFinite(rig, row.name);
    }
}

// A group's input levels scale its speakers one by one, as a voice's scale its channels.
TEST(PublicValues, AGroupsInputLevelsScaleItsSpeakers)
{
    struct Case
    {
        float levels[2];
        // May be less than the number of speakers; a speaker without a level keeps 1. In the case
        // of 0.25 with a count of 1 the second level of 0 is not read, and the right side stays at
        // full.
        int count;
        /// The peak of the mix against the group at its input levels of 1.
        float left, right;
    };
    // The case with both levels at 1 has to stay first, as it supplies the reference for the
    // others.
    const Case cases[] = { { { 1.0f, 1.0f }, 2, 1.0f, 1.0f },
                           { { 0.5f, 0.5f }, 2, 0.5f, 0.5f },
                           { { 0.0f, 0.0f }, 2, 0.0f, 0.0f },
                           { { 0.25f, 0.0f }, 1, 0.25f, 1.0f },
                           { { 0.0f, 2.0f }, 2, 0.0f, 2.0f } };
    // Declared outside the loop because the measured reference has to survive from the first rig
    // to the later ones.
    float reference[2] = { 0.0f, 0.0f };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.levels[0]) + " " + std::to_string(c.levels[1]) + " of "
                     + std::to_string(c.count));
        Rig rig;
        // Leaves the 2D voice alone, so the peaks do not depend on where the 3D voice is panned.
        ASSERT_EQ(rig.voice3D->stop(), ZEVO_OK);
        float levels[2] = { c.levels[0], c.levels[1] };
        ASSERT_EQ(rig.group->setMixLevelsInput(levels, c.count), ZEVO_OK);
        // Past the ramp to the new levels, then the peak of each speaker.
        ASSERT_NO_FATAL_FAILURE(rig.render(4));
        // Cleared only after the ramp, as a block still moving from the old level of 1 would give
        // too high a peak for the quieter cases.
        gSpeakerPeaks[0] = gSpeakerPeaks[1] = 0.0f;
        ASSERT_NO_FATAL_FAILURE(rig.render(8));
        const float peak[2] = { gSpeakerPeaks[0], gSpeakerPeaks[1] };
        if (c.count == 2 && c.levels[0] == 1.0f && c.levels[1] == 1.0f) {
            reference[0] = peak[0];
            reference[1] = peak[1];
            // A silent reference would make every later comparison one of 0 with 0, which would
            // pass whatever the levels did.
            ASSERT_GT(reference[0], 0.01f);
            ASSERT_GT(reference[1], 0.01f);
            continue;
        }
        // The tolerance is 1% of the reference, so the silent cases need a peak below that and the
        // case of 2 has to come out between 1.99 and 2.01 times the reference.
        EXPECT_NEAR(peak[0], c.left * reference[0], 0.01f * reference[0]);
        EXPECT_NEAR(peak[1], c.right * reference[1], 0.01f * reference[1]);
    }
}

/// Groups `depth` deep under the master, each with its volume, a fade point and its matrix at the largest gain,
/// the voices in the deepest at the largest volume.
class PublicGainChain : public ::testing::TestWithParam<int>
{
};

TEST_P(PublicGainChain, EveryGainAtItsLargestStaysFiniteAtAnyDepth)
{
    Rig rig;
    // The upper end of kGain and of kMatrixGain, so every call below has to be accepted.
    const float largest = 1e6f;
    Zevo::ChannelGroup* parent = rig.group;
    // The rig's own group is the first stage, so depth 1 creates no group and depth 3 creates two.
    std::vector<Zevo::ChannelGroup*> chain = { rig.group };
    for (int i = 1; i < GetParam(); i++) {
        Zevo::ChannelGroup* child = nullptr;
        ASSERT_EQ(rig.system->createChannelGroup("stage", &child), ZEVO_OK);
        ASSERT_EQ(parent->addGroup(child, true, nullptr), ZEVO_OK);
        chain.push_back(child);
        parent = child;
    }
    // Both voices move to the deepest group, so their signal passes through every stage on its way
    // to the master.
    ASSERT_EQ(rig.voice2D->setChannelGroup(parent), ZEVO_OK);
    ASSERT_EQ(rig.voice3D->setChannelGroup(parent), ZEVO_OK);
    float matrix[4] = { largest, largest, largest, largest };
    // Volume, matrix and fade multiply to 1e18 per stage. With the voice's own 1e6, one stage
    // gives 1e24 and two give 1e42, already past the largest float of about 3.4e38, so from depth
    // 2 on a plain product would overflow to infinity.
    for (Zevo::ChannelControl* c : chain) {
        ASSERT_EQ(c->setVolume(largest), ZEVO_OK);
        ASSERT_EQ(c->setMixMatrix(matrix, 2, 2, 0), ZEVO_OK);
        unsigned long long clock = 0;
        ASSERT_EQ(c->getDSPClock(&clock, nullptr), ZEVO_OK);
        // The point lies at the present clock, not ahead of it, so the gain applies from the next
        // block on.
        ASSERT_EQ(c->addFadePoint(clock, largest), ZEVO_OK);
    }
    for (Zevo::Channel* v : { rig.voice2D, rig.voice3D })
        ASSERT_EQ(v->setVolume(largest), ZEVO_OK);
    ASSERT_EQ(rig.master->setVolume(largest), ZEVO_OK);
    ASSERT_NO_FATAL_FAILURE(rig.render(32));
    EXPECT_GT(rig.tap.samples, 0);
    EXPECT_EQ(rig.tap.notFinite, 0) << "every sample finite";
    // Finite samples alone would also come from a mix that fell silent; a peak above 1e6 shows
    // that the gains did reach the output.
    EXPECT_GT(rig.tap.peak, 1e6f) << "loud: the gains are taken";
    // From the deepest group upwards, so a child goes before its parent. The loop stops short of
    // the first entry, which is the rig's group and is released by its destructor; at depth 1 it
    // does nothing.
    for (auto child = chain.rbegin(); child + 1 != chain.rend(); ++child)
        EXPECT_EQ((*child)->release(), ZEVO_OK);
}

// 1 to 3 surround the point where a plain product leaves the float range, and the larger depths go
// far beyond it.
INSTANTIATE_TEST_SUITE_P(Depths, PublicGainChain, ::testing::Values(1, 2, 3, 9, 12, 16),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // GoogleTest needs names that are unique and made of letters, digits
                             // and underscores, which gives "1Deep", "16Deep" and so on.
                             return std::to_string(info.param) + "Deep";
                         });

} // namespace

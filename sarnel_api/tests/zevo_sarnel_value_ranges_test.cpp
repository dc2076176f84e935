// Every public entry that takes a number, offered the same generated probes: the result at the call and what the
// object keeps follow from the range the entry declares (refused outside it, clamped where it says so, NaN and
// the infinities refused with their own result), and nothing accepted fails the update that carries it out. Then
// the largest and smallest values the entries accept, heard: the mix stays finite and below full scale, the
// instance played beside the odd one is heard, and an instance started afterwards sounds as authored.
#include "public_event_fixture.h"
#include "zevo.h"
#include "zevo_runtime_manager.h"
#include "zevo_shadow_event.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <float.h>
#include <functional>
#include <math.h>
#include <string>
#include <vector>

using namespace Zevo;
using namespace PublicApiTest;

namespace ValueRanges {

/// What an entry takes: the values from `lo` to `hi` (`hi` itself unless `hiOpen`), `also` besides (NaN: none),
/// and outside them either refused or clamped into the range.
struct Range
{
    float lo, hi;
    bool clamps = false;
    bool hiOpen = false;
    // NAN compares unequal to everything, so with this default the `v == r.also` test in `inside`
    // can't succeed and the range alone decides.
    float also = NAN;
};

// One row of the float table. The test sets `before`, offers a probe through `set` and reads back
// through `get`, so both must reach the same stored value; `name` labels the failures.
struct FloatEntry
{
    std::string name;
    // Returns the entry's own result code unchanged, because the test tells a refused value from a
    // non-finite one by that code.
    std::function<ZEVO_RESULT(float)> set;
    // Reads what the object keeps after the call, through a public getter or straight from the
    // manager's or shadow's field.
    std::function<float()> get;
    /// A value inside the range, set before each probe.
    float before;
    // Ignored for acceptance when `accepts` is set; `clamps` is then still looked at for the
    // values `accepts` turns down.
    Range range;
    /// When set, what the entry takes instead of the range, and what it refuses the rest with.
    std::function<bool(float)> accepts = nullptr;
    // Expected for finite values only. NaN and the infinities must give ZEVO_ERR_INVALID_FLOAT
    // whatever is set here.
    ZEVO_RESULT refusal = ZEVO_ERR_INVALID_PARAM;
};

/// Probes of every size and sign, denormals and both zeros among them.
const float kProbes[] = { -FLT_MAX, -3e38f, -1.5e6f, -1e6f, -257.0f, -2.0f, -1.0f, -0.5f, -1e-40f, -0.0f, 0.0f,
                          1e-40f, 0.5f, 1.0f, 1.0001f, 2.0f, 10.0f, 10.5f, 256.0f, 257.0f, 1e6f, 1.5e6f, 3e38f,
                          FLT_MAX };

// What a clamping entry is expected to keep. With the range 0 to 10, 10.5 gives 10 and -0.5 gives
// 0. `hiOpen` is not considered, so it suits closed ranges, and the test calls it with finite
// values only.
float clampInto(const Range& r, float v)
{
    return std::min(std::max(v, r.lo), r.hi);
}

// Decides whether a finite probe should be accepted unchanged. With 0 to FLT_MAX and `also` -1,
// the probe -1 passes while -0.5 and -2 do not; -0.0f passes because it compares equal to the
// lower end.
bool inside(const Range& r, float v)
{
    // An open upper end matters at the limit itself: for the pitch, 3e38 is inside while FLT_MAX
    // is not.
    return v == r.also || (v >= r.lo && (r.hiOpen ? v < r.hi : v <= r.hi));
}

// Everything zero except forward along +z and up along +y. These two are unit length and
// perpendicular, so the result is accepted for a listener as it stands and callers can change one
// part of it at a time.
ZEVO_3D_ATTRIBUTES defaultAttributes()
{
    ZEVO_3D_ATTRIBUTES a {};
    a.forward.z = 1.0f;
    a.up.y = 1.0f;
    return a;
}

/// The twelve components of a set of 3D attributes, by name.
struct Component
{
    std::string name;
    // Returns a reference into the attributes passed in, so one accessor serves both to write a
    // probe and to read it back. The reference is good only while that object lives.
    std::function<float&(ZEVO_3D_ATTRIBUTES&)> of;
};

// Builds the list as the product of four vectors and three axes, from position.x to up.z, so the
// float table gets one entry per component.
std::vector<Component> components()
{
    const struct
    {
        const char* name;
        // A pointer to member names the vector without an object; the accessor applies it later to
        // whichever attributes it is given.
        ZEVO_VECTOR ZEVO_3D_ATTRIBUTES::*vector;
    } vectors[] = { { "position", &ZEVO_3D_ATTRIBUTES::position },
                    { "velocity", &ZEVO_3D_ATTRIBUTES::velocity },
                    { "forward", &ZEVO_3D_ATTRIBUTES::forward },
                    { "up", &ZEVO_3D_ATTRIBUTES::up } };
    const struct
    {
        const char* name;
        float ZEVO_VECTOR::*axis;
    } axes[] = { { "x", &ZEVO_VECTOR::x }, { "y", &ZEVO_VECTOR::y }, { "z", &ZEVO_VECTOR::z } };
    std::vector<Component> all;
    for (const auto& v : vectors)
        for (const auto& a : axes) {
            // The two member pointers are copied so that the lambda can capture them by value. It
            // outlives this loop and both local arrays, and a captured reference to either would
            // dangle.
            auto vector = v.vector;
            auto axis = a.axis;
            all.push_back(Component { std::string(v.name) + "." + a.name,
                                      [vector, axis](ZEVO_3D_ATTRIBUTES& attributes) -> float& {
                                          // The operators group from the left: first the vector is
                                          // picked from the attributes, then the axis from that
                                          // vector.
                                          return attributes.*vector.*axis;
                                      } });
        }
    return all;
}

/// A listener's orientation as the engine takes it: forward and up (a zero one standing for its default) of unit
/// length within 5 % and perpendicular within a cosine of 0.01.
bool orientable(ZEVO_3D_ATTRIBUTES a)
{
    // Zero is tested exactly, so a component of 1e-40 counts as a direction and not as a missing
    // one. A forward of (0, 0, 1e-40) is therefore judged by its length and fails.
    const auto zero = [](const ZEVO_VECTOR& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; };
    // The argument is a copy, so filling in the default changes only what is judged here. It makes
    // a forward.z of 0 acceptable, since the vector is then all zero.
    if (zero(a.forward))
        a.forward = ZEVO_VECTOR { 0.0f, 0.0f, 1.0f };
    if (zero(a.up))
        a.up = ZEVO_VECTOR { 0.0f, 1.0f, 0.0f };
    // Computed in double because the probes go up to FLT_MAX, whose square overflows a float but
    // stays finite in a double.
    const auto dot = [](const ZEVO_VECTOR& p, const ZEVO_VECTOR& q) {
        return (double)p.x * q.x + (double)p.y * q.y + (double)p.z * q.z;
    };
    // These are squared lengths, hence the limits 0.9 and 1.1, about 0.949 and 1.049 in length.
    // Setting forward.x to 0.5 beside a z of 1 gives 1.25 and fails; a forward.z of 1.0001 gives
    // about 1.0002 and passes.
    const double f = dot(a.forward, a.forward), u = dot(a.up, a.up);
    return f >= 0.9 && f <= 1.1 && u >= 0.9 && u <= 1.1 && fabs(dot(a.forward, a.up)) <= 0.01;
}

/// An entry that takes a whole number: an index, a count or a capacity, accepted from `lo` to `hi`.
struct IntEntry
{
    std::string name;
    std::function<ZEVO_RESULT(int)> call;
    // Both ends are included; a capacity with no upper limit uses INT_MAX.
    int lo, hi;
};

// Besides the extremes, the values sit on both sides of the limits tested: -1 and 0, 1 and 2 for
// two listeners, 3 and 4 for the reverb levels, 8 and 9 for the listener count.
const int kIntProbes[] = { INT_MIN, -1000, -2, -1, 0, 1, 2, 3, 4, 5, 7, 8, 9, 256, INT_MAX };

// Adds a bus, a VCA and a parameter to the event fixture, and builds the two tables of entries
// along with the snapshot that shows whether a refused call changed something. The tables' lambdas
// use the fixture's members, so they must not outlive it.
class PublicValueRanges : public PublicEvent
{
protected:
    void SetUp() override
    {
        // Set ahead of `start`, and the lookups below come after it because they need the system
        // and the instance.
        mMixer = true;
        start(0);
        ASSERT_EQ(mSystem->getBus("bus:/Group", &mBus), ZEVO_OK);
        ASSERT_EQ(mSystem->getVCA("vca:/Fader", &mVCA), ZEVO_OK);
        ASSERT_EQ(mInstance->getParameter("Speed", &mParameter), ZEVO_OK);
        ASSERT_EQ(mInstance->getParameterCount(&mParameterCount), ZEVO_OK);
        // The float table writes to listener 1, so a second listener has to be in use; the integer
        // table relies on the same count when it expects index 2 to be refused.
        ASSERT_EQ(mSystem->setNumListeners(2), ZEVO_OK);
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
    }
    float parameterValue()
    {
        // Starts at a value outside the parameter's range of 0 to 10, so that a read which stores
        // nothing can't pass for a real value.
        float value = -100.0f;
        EXPECT_EQ(mParameter->getValue(&value), ZEVO_OK);
        return value;
    }
    // Serves both the bus and the VCA, which share the `getVolume` form. As above, -100 can't be
    // mistaken for a volume, since the range starts at 0.
    template <typename T> float volumeOf(T* object)
    {
        float value = -100.0f;
        EXPECT_EQ(object->getVolume(&value), ZEVO_OK);
        return value;
    }
    ZEVO_3D_ATTRIBUTES listener(int index)
    {
        ZEVO_3D_ATTRIBUTES a {};
        EXPECT_EQ(mSystem->getListenerAttributes(index, &a), ZEVO_OK);
        return a;
    }
    // Each entry pairs a setter with a read of the same value. Adding one also calls for its value
    // to appear in `state`, or a refused call that changes it would go unnoticed by the other
    // entries.
    std::vector<FloatEntry> floatEntries()
    {
        // Closed at 1e6: the probe 1e6 is kept as it is, 1.5e6 is refused.
        const Range gain { 0.0f, 1e6f };
        // Any finite value from zero up, and -1 as the single negative value taken.
        const Range distance { 0.0f, FLT_MAX, false, false, -1.0f };
        // Out of range is not an error here: 257 succeeds and leaves 10, -2 succeeds and leaves 0.
        const Range speed { 0.0f, 10.0f, true };
        // The volume and fader level setters of a bus or VCA are both read back with `getVolume`,
        // so the two must lead to the same stored number. The three ways to set the parameter are
        // likewise all read through `mParameter`.
        std::vector<FloatEntry> entries = {
            { "System::setListenerWeight", [&](float v) { return mSystem->setListenerWeight(1, v); },
              [&] { return mManager->mListenerWeights[1]; }, 0.5f, Range { 0.0f, 1.0f } },
            { "EventInstance::setVolume", [&](float v) { return mInstance->setVolume(v); },
              [&] { return shadow()->mVolume; }, 0.5f, gain },
            { "EventInstance::setPitch", [&](float v) { return mInstance->setPitch(v); },
              [&] { return shadow()->mPitch; }, 0.5f, Range { 0.0f, FLT_MAX, false, true } },
            { "EventInstance::setProperty(0)", [&](float v) { return mInstance->setProperty(0, v); },
              [&] { return shadow()->mProperties[0]; }, 5.0f, Range { 0.0f, 256.0f, false, false, -1.0f } },
            { "EventInstance::setParameterValue", [&](float v) { return mInstance->setParameterValue("Speed", v); },
              [&] { return parameterValue(); }, 2.0f, speed },
            { "EventInstance::setParameterValueByIndex",
              [&](float v) { return mInstance->setParameterValueByIndex(0, v); }, [&] { return parameterValue(); },
              2.0f, speed },
            { "ParameterInstance::setValue", [&](float v) { return mParameter->setValue(v); },
              [&] { return parameterValue(); }, 2.0f, speed },
            { "Bus::setVolume", [&](float v) { return mBus->setVolume(v); }, [&] { return volumeOf(mBus); }, 0.5f,
              gain },
            { "Bus::setFaderLevel", [&](float v) { return mBus->setFaderLevel(v); }, [&] { return volumeOf(mBus); },
              0.5f, gain },
            { "VCA::setVolume", [&](float v) { return mVCA->setVolume(v); }, [&] { return volumeOf(mVCA); }, 0.5f,
              gain },
            { "VCA::setFaderLevel", [&](float v) { return mVCA->setFaderLevel(v); }, [&] { return volumeOf(mVCA); },
              0.5f, gain },
        };
        // Starts at 1 because property 0 is in the table above with its own upper limit of 256.
        // The index is captured by value, as the loop variable is gone by the time the lambdas
        // run.
        for (int index = 1; index < ZEVO_SARNEL_EVENT_PROPERTY_MAX; index++)
            entries.push_back({ "EventInstance::setProperty(" + std::to_string(index) + ")",
                                [this, index](float v) { return mInstance->setProperty(index, v); },
                                [this, index] { return shadow()->mProperties[index]; }, 5.0f, distance });
        for (int index = 0; index < 4; index++)
            entries.push_back({ "EventInstance::setReverbLevel(" + std::to_string(index) + ")",
                                [this, index](float v) { return mInstance->setReverbLevel(index, v); },
                                [this, index] { return shadow()->mReverbLevels[index]; }, 0.5f, gain });
        // Every component of the 3D attributes takes any finite value.
        const Range finite { -FLT_MAX, FLT_MAX };
        // Gives two entries per component, one for the instance and one for listener 1.
        for (const Component& c : components()) {
            // Copied because `components()` returns a temporary that lives only as long as this
            // loop, while the lambdas are called after the table is returned.
            auto of = c.of;
            entries.push_back({ "EventInstance::set3DAttributes " + c.name,
                                [this, of](float v) {
                                    // Begins from the default attributes on every call, so exactly
                                    // one component differs and earlier probes leave nothing
                                    // behind.
                                    ZEVO_3D_ATTRIBUTES a = defaultAttributes();
                                    of(a) = v;
                                    return mInstance->set3DAttributes(&a);
                                },
                                [this, of] {
                                    ZEVO_3D_ATTRIBUTES a {};
                                    // The bytes are copied into the public type because the
                                    // accessor works on that type. This depends on the shadow's
                                    // attributes having the same layout.
                                    memcpy(&a, &shadow()->mAttributes, sizeof(a));
                                    return of(a);
                                },
                                0.25f, finite });
            // The value set before a probe must itself be accepted. For forward and up it is 0,
            // which leaves either the default vector or an all-zero one that stands for it; 0.25
            // would fail for forward.z, whose squared length would be 0.0625.
            entries.push_back({ "System::setListenerAttributes " + c.name,
                                [this, of](float v) {
                                    ZEVO_3D_ATTRIBUTES a = defaultAttributes();
                                    of(a) = v;
                                    return mSystem->setListenerAttributes(1, &a);
                                },
                                [this, of] {
                                    ZEVO_3D_ATTRIBUTES a = listener(1);
                                    return of(a);
                                },
                                c.name.rfind("position", 0) == 0 || c.name.rfind("velocity", 0) == 0 ? 0.25f : 0.0f,
                                finite });
            // A listener's forward and up stay an orientation the engine takes, or the call refuses them.
            if (c.name.rfind("forward", 0) == 0 || c.name.rfind("up", 0) == 0) {
                // Builds the attributes just as the setter does, so the prediction judges the
                // whole orientation the call receives. No range for a single component could
                // express it: forward.z takes -1, 0 and 1 but not 0.5.
                entries.back().accepts = [of](float v) {
                    ZEVO_3D_ATTRIBUTES a = defaultAttributes();
                    of(a) = v;
                    return orientable(a);
                };
                entries.back().refusal = ZEVO_ERR_INVALID_VECTOR;
            }
        }
        return entries;
    }
    // Each call varies one whole number and passes valid values for the rest, so a refusal can
    // only come from that number. Setters write a fixed value, which may change the state when the
    // index is accepted.
    std::vector<IntEntry> intEntries()
    {
        // Two listeners are in use; the instance has `mParameterCount` parameters.
        std::vector<IntEntry> entries = {
            { "System::setListenerWeight listener", [&](int i) { return mSystem->setListenerWeight(i, 0.5f); }, 0,
              1 },
            { "System::setListenerAttributes listener",
              [&](int i) {
                  const ZEVO_3D_ATTRIBUTES a = defaultAttributes();
                  return mSystem->setListenerAttributes(i, &a);
              },
              0, 1 },
            { "System::getListenerAttributes listener",
              [&](int i) {
                  ZEVO_3D_ATTRIBUTES a {};
                  return mSystem->getListenerAttributes(i, &a);
              },
              0, 1 },
            { "EventInstance::setProperty index", [&](int i) { return mInstance->setProperty(i, 5.0f); }, 0,
              ZEVO_SARNEL_EVENT_PROPERTY_MAX - 1 },
            { "EventInstance::setReverbLevel index", [&](int i) { return mInstance->setReverbLevel(i, 0.5f); }, 0, 3 },
            { "EventInstance::setParameterValueByIndex index",
              [&](int i) { return mInstance->setParameterValueByIndex(i, 1.0f); }, 0, mParameterCount - 1 },
            { "EventInstance::getParameterByIndex index",
              [&](int i) {
                  Sarnel::ParameterInstance* p = nullptr;
                  return mInstance->getParameterByIndex(i, &p);
              },
              0, mParameterCount - 1 },
            { "System::getBankList capacity",
              [&](int i) {
                  Sarnel::Bank* banks[8];
                  int count = 0;
                  return mSystem->getBankList(banks, i, &count);
              },
              0, INT_MAX },
            { "Bank::getEventList capacity",
              [&](int i) {
                  Sarnel::EventDescription* events[8];
                  int count = 0;
                  return mLoaded->getEventList(events, i, &count);
              },
              0, INT_MAX },
            { "Bank::getBusList capacity",
              [&](int i) {
                  Sarnel::Bus* buses[8];
                  int count = 0;
                  return mLoaded->getBusList(buses, i, &count);
              },
              0, INT_MAX },
            { "Bank::getVCAList capacity",
              [&](int i) {
                  Sarnel::VCA* vcas[8];
                  int count = 0;
                  return mLoaded->getVCAList(vcas, i, &count);
              },
              0, INT_MAX },
            { "EventDescription::getInstanceList capacity",
              [&](int i) {
                  Sarnel::EventInstance* instances[8];
                  int count = 0;
                  return mDescription->getInstanceList(instances, i, &count);
              },
              0, INT_MAX },
        };
        return entries;
    }
    /// Everything the entries of the tables write, read through the public interface and the shadows.
    std::vector<float> state()
    {
        // The order and number of values are the same on every call, so two snapshots can be
        // compared as whole vectors. A stored NaN would make a snapshot differ even from itself,
        // and so would show up as a change.
        std::vector<float> all = { mManager->mListenerWeights[0], mManager->mListenerWeights[1],
                                   (float)mManager->mListenerCount, parameterValue(), volumeOf(mBus),
                                   volumeOf(mVCA) };
        for (int i = 0; i < 2; i++) {
            const ZEVO_3D_ATTRIBUTES a = listener(i);
            // Walks position, velocity, forward and up as twelve floats in a row, which requires
            // the four vectors to follow each other without gaps. A new member among them would
            // shift what is compared.
            const float* f = &a.position.x;
            all.insert(all.end(), f, f + 12);
        }
        ShadowEventInstance* s = shadow();
        all.insert(all.end(), { s->mVolume, s->mPitch });
        all.insert(all.end(), s->mProperties, s->mProperties + ShadowEventInstance::PROPERTY_COUNT);
        all.insert(all.end(), s->mReverbLevels, s->mReverbLevels + 4);
        const float* f = &s->mAttributes.position.x;
        all.insert(all.end(), f, f + 12);
        return all;
    }

    Sarnel::Bus* mBus = nullptr;
    Sarnel::VCA* mVCA = nullptr;
    Sarnel::ParameterInstance* mParameter = nullptr;
    // Read once in `SetUp`; the integer table uses it less one as the last valid parameter index.
    int mParameterCount = 0;
};

/// Bit patterns that are no number: both infinities and NaNs of either sign, quiet and signalling.
std::vector<float> notNumbers()
{
    std::vector<float> all;
    // The exponent bits are all ones in each. A zero mantissa makes an infinity, as in 0x7F800000;
    // 0x7FC00000 has the top mantissa bit set and is a quiet NaN, while 0x7F800001 has it clear
    // and is a signalling one.
    for (uint32_t bits : { 0x7F800000u, 0xFF800000u, 0x7FC00000u, 0xFFC00000u, 0x7F800001u, 0x7FFFFFFFu }) {
        float f;
        // Copies the bits as they are; a numeric conversion of the integer would give an ordinary
        // large number instead.
        memcpy(&f, &bits, sizeof(f));
        all.push_back(f);
    }
    return all;
}

// Predicts the outcome of every probe from the entry's declared range, then checks the returned
// code and the stored value separately, so a call that reports success but keeps something else
// fails too.
TEST_F(PublicValueRanges, EveryFloatEntryTakesItsRangeRefusesTheRestAndKeepsTheOldValue)
{
    ZevoTest::ErrorCapture errors;
    ZevoTest::LogCapture assertions(ZEVO_DEBUG_ERROR);
    for (const FloatEntry& entry : floatEntries()) {
        std::vector<float> probes(std::begin(kProbes), std::end(kProbes));
        const std::vector<float> bad = notNumbers();
        probes.insert(probes.end(), bad.begin(), bad.end());
        for (float probe : probes) {
            SCOPED_TRACE(entry.name + "(" + std::to_string(probe) + ")");
            // Repeated ahead of each probe, so a refusal has a known value to preserve and no
            // probe depends on the one before it.
            ASSERT_EQ(entry.set(entry.before), ZEVO_OK);
            // Taken after the reset, so that a difference found later can only come from the probe
            // itself.
            const std::vector<float> before = state();
            const ZEVO_RESULT result = entry.set(probe);
            // Checked first, because an entry that clamps must still refuse an infinity instead of
            // turning it into its limit, and a NaN would fail the range comparisons and be
            // expected to give the wrong code.
            if (!std::isfinite(probe)) {
                EXPECT_EQ(result, ZEVO_ERR_INVALID_FLOAT);
                EXPECT_EQ(entry.get(), entry.before);
                // Compares everything the tables write, not just this entry's value, to catch a
                // refused call that has already stored something elsewhere.
                EXPECT_EQ(state(), before) << "nothing else changed";
            } else if (entry.accepts ? entry.accepts(probe) : inside(entry.range, probe)) {
                EXPECT_EQ(result, ZEVO_OK);
                // An exact comparison: an accepted value may not be rounded or flushed to zero, so
                // 1e-40 must come back as 1e-40. The two zeros compare equal.
                EXPECT_EQ(entry.get(), probe);
            } else if (entry.range.clamps) {
                EXPECT_EQ(result, ZEVO_OK);
                // The call succeeds though the value was moved; setting the parameter to 1e6
                // returns ZEVO_OK and reads back 10.
                EXPECT_EQ(entry.get(), clampInto(entry.range, probe));
            } else {
                EXPECT_EQ(result, entry.refusal);
                EXPECT_EQ(entry.get(), entry.before);
                EXPECT_EQ(state(), before) << "nothing else changed";
            }
        }
        // What was accepted is carried out without a failure.
        errors.clear();
        // One update follows all the probes of an entry. The capture is emptied just before it, so
        // reports made while probing don't count and whatever is left comes from carrying out the
        // accepted values.
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
        for (const ZevoTest::ErrorReport& report : errors.reports())
            ADD_FAILURE() << entry.name << ": " << report.function << "(" << report.arguments
                          << "): " << report.result;
    }
}

// Covers the integer table first, then the listener count, which is handled apart because it
// decides which listener indices are valid for the table's entries.
TEST_F(PublicValueRanges, EveryIndexCountAndCapacityOutsideItsRangeIsRefusedAndChangesNothing)
{
    ZevoTest::ErrorCapture errors;
    ZevoTest::LogCapture assertions(ZEVO_DEBUG_ERROR);
    for (const IntEntry& entry : intEntries()) {
        for (int probe : kIntProbes) {
            SCOPED_TRACE(entry.name + " " + std::to_string(probe));
            // Taken for each probe without resetting, since accepted calls may change the state
            // and only a refused one has to leave it alone.
            const std::vector<float> before = state();
            const ZEVO_RESULT result = entry.call(probe);
            if (probe >= entry.lo && probe <= entry.hi) {
                EXPECT_EQ(result, ZEVO_OK);
            } else {
                EXPECT_EQ(result, ZEVO_ERR_INVALID_PARAM);
                EXPECT_EQ(state(), before);
            }
        }
        errors.clear();
        // As for the floats, the update has to succeed without any report after the accepted
        // indices and capacities.
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
        for (const ZevoTest::ErrorReport& report : errors.reports())
            ADD_FAILURE() << entry.name << ": " << report.function << "(" << report.arguments
                          << "): " << report.result;
    }
    // The listener count: 1 to 8, and a refused count keeps the listeners in use.
    for (int probe : kIntProbes) {
        SCOPED_TRACE(std::string("System::setNumListeners ") + std::to_string(probe));
        // Returns to two listeners each time, so that a refused count has a known one to leave in
        // place.
        ASSERT_EQ(mSystem->setNumListeners(2), ZEVO_OK);
        const ZEVO_RESULT result = mSystem->setNumListeners(probe);
        const bool valid = probe >= 1 && probe <= ZEVO_MAX_LISTENERS;
        EXPECT_EQ(result, valid ? ZEVO_OK : ZEVO_ERR_INVALID_PARAM);
        ZEVO_3D_ATTRIBUTES a {};
        // A refused count must leave the two listeners set above.
        const int count = valid ? probe : 2;
        // The count in use is found from its edge: the last index works and the next is refused. A
        // probe of 5 expects index 4 to succeed and 5 to fail; a probe of 9 is refused, so index 1
        // succeeds and 2 fails.
        EXPECT_EQ(mSystem->getListenerAttributes(count - 1, &a), ZEVO_OK);
        EXPECT_EQ(mSystem->getListenerAttributes(count, &a), ZEVO_ERR_INVALID_PARAM);
    }
    errors.clear();
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_TRUE(errors.reports().empty());
}

} // namespace ValueRanges

namespace ValueRanges {

/// The engine's 32-bit float WAV driver.
const int kFloatDriver = 4;

// A plain sum of squares, not an average, so silence before or after a sound adds nothing.
// Stretches of different length can therefore be compared with the reference. An empty stretch
// gives 0.
double energyOf(const float* begin, const float* end)
{
    double sum = 0.0;
    for (const float* s = begin; s != end; ++s)
        sum += (double)*s * *s;
    return sum;
}

/// The largest magnitude; a NaN counts as infinite.
float peakOf(const float* begin, const float* end)
{
    float peak = 0.0f;
    // `std::max` would keep the old peak when given a NaN, because the comparison is false, and
    // the bad sample would go unseen. As an infinity it survives to the end and fails the caller's
    // finiteness check.
    for (const float* s = begin; s != end; ++s)
        peak = std::max(peak, isnan(*s) ? INFINITY : fabsf(*s));
    return peak;
}

// Only the position changes; the orientation stays the default one, so the result can be given to
// a listener as well as to an instance.
ZEVO_3D_ATTRIBUTES placedAt(float x, float y, float z)
{
    ZEVO_3D_ATTRIBUTES a = defaultAttributes();
    a.position = ZEVO_VECTOR { x, y, z };
    return a;
}

/// The largest finite values an entry accepts, and the smallest, on one instance or on the listeners.
struct Extreme
{
    // Also becomes part of the WAV file's name, so it has to be unique in the list and usable in a
    // file name.
    const char* name;
    /// Applied to the odd instance before it starts (the system is given for the listener entries).
    std::function<void(Sarnel::System*, Sarnel::EventInstance*)> apply;
    /// Sets the listeners back as authored before the later instance, for the entries that are not the
    /// instance's own (and move what every instance sounds like, the one as authored too).
    std::function<void(Sarnel::System*)> restore = nullptr;
};

const float kLargest = FLT_MAX;
/// The largest pitch taken: the one below the float range's end.
const float kLargestPitch = nextafterf(FLT_MAX, 0.0f);

// Each case carries its own check that the value is accepted, so a refusal is reported instead of
// quietly testing an ordinary instance. The helpers below return functions that hold their values
// by copy, since they run after this function has returned.
std::vector<Extreme> extremes()
{
    const auto listenerAt = [](const ZEVO_3D_ATTRIBUTES& a) {
        return [a](Sarnel::System* system, Sarnel::EventInstance*) {
            EXPECT_EQ(system->setListenerAttributes(0, &a), ZEVO_OK);
        };
    };
    // Undoes both listener cases at once, as it writes position, velocity and orientation
    // together.
    const auto listenerBack = [](Sarnel::System* system) {
        const ZEVO_3D_ATTRIBUTES a = defaultAttributes();
        EXPECT_EQ(system->setListenerAttributes(0, &a), ZEVO_OK);
    };
    const auto placed = [](const ZEVO_3D_ATTRIBUTES& a) {
        return [a](Sarnel::System*, Sarnel::EventInstance* odd) { EXPECT_EQ(odd->set3DAttributes(&a), ZEVO_OK); };
    };
    const auto property = [](int index, float value) {
        return [index, value](Sarnel::System*, Sarnel::EventInstance* odd) {
            EXPECT_EQ(odd->setProperty(index, value), ZEVO_OK);
        };
    };
    ZEVO_3D_ATTRIBUTES fast = defaultAttributes();
    // The same place as the instances as authored, so only the velocity is out of the ordinary.
    fast.position.z = 2.0f;
    fast.velocity = ZEVO_VECTOR { kLargest, -kLargest, kLargest };
    ZEVO_3D_ATTRIBUTES turned = placedAt(1.0f, 0.0f, 2.0f);
    // An instance may have any finite orientation, unlike a listener, so vectors that are neither
    // unit length nor perpendicular are accepted here. Their squared length does not fit in a
    // float.
    turned.forward = ZEVO_VECTOR { kLargest, kLargest, -kLargest };
    turned.up = ZEVO_VECTOR { -kLargest, 1e-40f, kLargest };
    ZEVO_3D_ATTRIBUTES listenerFast = defaultAttributes();
    // Only the velocity is extreme; the orientation has to remain one that `setListenerAttributes`
    // accepts.
    listenerFast.velocity = ZEVO_VECTOR { -kLargest, kLargest, kLargest };
    return {
        { "the largest pitch",
          [](Sarnel::System*, Sarnel::EventInstance* odd) { EXPECT_EQ(odd->setPitch(kLargestPitch), ZEVO_OK); } },
        { "a denormal pitch",
          [](Sarnel::System*, Sarnel::EventInstance* odd) { EXPECT_EQ(odd->setPitch(1e-40f), ZEVO_OK); } },
        { "pitch 0", [](Sarnel::System*, Sarnel::EventInstance* odd) { EXPECT_EQ(odd->setPitch(0.0f), ZEVO_OK); } },
        { "a denormal volume",
          [](Sarnel::System*, Sarnel::EventInstance* odd) { EXPECT_EQ(odd->setVolume(1e-40f), ZEVO_OK); } },
        { "the highest priority", property(0, 256.0f) },
        { "the largest schedule delay", property(1, kLargest) },
        { "the largest schedule lookahead", property(2, kLargest) },
        { "the largest minimum distance", property(3, kLargest) },
        { "the largest maximum distance", property(4, kLargest) },
        { "minimum and maximum distance 0",
          [](Sarnel::System*, Sarnel::EventInstance* odd) {
              // Both distances are zero, so a falloff computed from their difference or ratio has
              // nothing to divide by.
              EXPECT_EQ(odd->setProperty(3, 0.0f), ZEVO_OK);
              EXPECT_EQ(odd->setProperty(4, 0.0f), ZEVO_OK);
          } },
        { "a minimum distance above the maximum",
          [](Sarnel::System*, Sarnel::EventInstance* odd) {
              // Each setter accepts its value without regard to the other, which is how the pair
              // can end up in the reverse order, 1e30 over 1e-30.
              EXPECT_EQ(odd->setProperty(3, 1e30f), ZEVO_OK);
              EXPECT_EQ(odd->setProperty(4, 1e-30f), ZEVO_OK);
          } },
        { "the farthest position", placed(placedAt(kLargest, kLargest, kLargest)) },
        { "the farthest position behind", placed(placedAt(-kLargest, -kLargest, -kLargest)) },
        { "a denormal distance", placed(placedAt(1e-40f, 0.0f, 1e-40f)) },
        { "the listener's position", placed(placedAt(0.0f, 0.0f, 0.0f)) },
        { "the largest velocity", placed(fast) },
        { "the largest orientation", placed(turned) },
        { "the listener farthest away", listenerAt(placedAt(kLargest, -kLargest, kLargest)), listenerBack },
        { "the fastest listener", listenerAt(listenerFast), listenerBack },
    };
}

/// A non-real-time system writing its mix into a WAV file.
struct Render
{
    // The output, driver and format are chosen on the engine before `initialize`, which opens the
    // file with them. Loading and streaming take place in the updates, so the rendering doesn't
    // depend on the timing of other threads.
    explicit Render(const std::string& path) : wav(path)
    {
        EXPECT_EQ(Sarnel::System::create(&system), ZEVO_OK);
        Zevo::System* engine = nullptr;
        EXPECT_EQ(system->getLowLevelSystem(&engine), ZEVO_OK);
        EXPECT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
        EXPECT_EQ(engine->setDriver(kFloatDriver), ZEVO_OK);
        // Stereo means two floats per sample frame in the file, which the test relies on when it
        // turns a clock value into an index.
        EXPECT_EQ(engine->setSoftwareFormat(48000, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        // The file name is passed as a pointer into `wav`, a member, so it stays valid for as long
        // as the system does.
        EXPECT_EQ(system->initialize(64, ZEVO_SARNEL_INIT_NO_LOADER_THREADS, ZEVO_INIT_STREAM_FROM_UPDATE,
                                     (void*)wav.c_str()),
                  ZEVO_OK);
        EXPECT_EQ(engine->getMasterChannelGroup(&master), ZEVO_OK);
    }
    ~Render()
    {
        // Releases the system when a failed assertion leaves the test before `finish`; after
        // `finish` the pointer is null and nothing is released twice.
        if (system) {
            EXPECT_EQ(system->release(), ZEVO_OK);
        }
    }
    std::vector<float> finish()
    {
        // The release comes before the read, because the WAV file is complete only once the system
        // has closed it. No other method may be called on this object afterwards.
        EXPECT_EQ(system->release(), ZEVO_OK);
        system = nullptr;
        return ZevoTest::readFloatData(wav);
    }
    Sarnel::EventInstance* instance(Sarnel::EventDescription* description)
    {
        Sarnel::EventInstance* made = nullptr;
        EXPECT_EQ(description->createInstance(&made), ZEVO_OK);
        return made;
    }
    /// Released, and updated until it is gone; false when an update failed or it did not end in time.
    bool untilGone(Sarnel::EventInstance* instance)
    {
        // Releasing doesn't cut the sound off: the instance plays to its end and its handle then
        // becomes invalid, which is what the wait looks for. One that can't end by itself has to
        // be stopped first.
        EXPECT_EQ(instance->release(), ZEVO_OK);
        return PublicApiTest::updateUntil(system, [&] { return !Sarnel::isValidHandle(instance); });
    }
    long clock()
    {
        unsigned long long now = 0;
        // The master group's clock counts sample frames mixed so far, so it tells how far the file
        // has got.
        EXPECT_EQ(master->getDSPClock(&now, nullptr), ZEVO_OK);
        return (long)now;
    }

    std::string wav;
    Sarnel::System* system = nullptr;
    Zevo::ChannelGroup* master = nullptr;
};

// Renders one instance as authored in `SetUp` and keeps its energy and peak as the yardstick for
// each extreme. The bank is written once and loaded afresh into every rendering.
class PublicExtremesHeard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(writeTestBank(mFolder.path(), 9600, &mBank, true, false, false, 0, true));
        Render render(mFolder.file("reference.wav"));
        // Placed exactly as the later instances will be, so that distance and panning are the same
        // on both sides of the comparison.
        Sarnel::EventInstance* alone = render.instance(load(render));
        ASSERT_EQ(alone->set3DAttributes(&mAhead), ZEVO_OK);
        ASSERT_EQ(alone->start(), ZEVO_OK);
        ASSERT_TRUE(render.untilGone(alone));
        const std::vector<float> mix = render.finish();
        mReference = energyOf(mix.data(), mix.data() + mix.size());
        mReferencePeak = peakOf(mix.data(), mix.data() + mix.size());
        // The later limits are fractions of this energy; if it were zero, a silent mix could meet
        // them.
        ASSERT_GT(mReference, 0.0);
    }
    // Returns null if the bank or event can't be had, after recording the failure. The description
    // belongs to this rendering's system and can't be used with another.
    Sarnel::EventDescription* load(Render& render)
    {
        Sarnel::Bank* bank = nullptr;
        Sarnel::EventDescription* description = nullptr;
        EXPECT_EQ(render.system->loadBankFile(mBank.bankPath.c_str(), 0, &bank), ZEVO_OK);
        EXPECT_EQ(render.system->getEvent("event:/Test", &description), ZEVO_OK);
        return description;
    }

    ZevoTest::TempFolder mFolder;
    TestBank mBank;
    /// Where the instances as authored are heard: two units ahead of the listener.
    const ZEVO_3D_ATTRIBUTES mAhead = placedAt(0.0f, 0.0f, 2.0f);
    double mReference = 0.0;
    float mReferencePeak = 0.0f;
};

// One instance plays with an extreme value beside one as authored; the odd one is then stopped, and an instance
// started afterwards is measured alone.
TEST_F(PublicExtremesHeard, TheExtremesAnEntryTakesLeaveTheMixFiniteAndTheOtherInstancesHeard)
{
    for (const Extreme& e : extremes()) {
        SCOPED_TRACE(e.name);
        // Created before the system, so it also catches reports from setting up, from playing and
        // from the release in `finish`.
        ZevoTest::ErrorCapture errors;
        Render render(mFolder.file(std::string("extreme ") + e.name + ".wav"));
        Sarnel::EventDescription* description = load(render);
        Sarnel::EventInstance* odd = render.instance(description);
        Sarnel::EventInstance* heard = render.instance(description);
        ASSERT_EQ(odd->set3DAttributes(&mAhead), ZEVO_OK);
        ASSERT_EQ(heard->set3DAttributes(&mAhead), ZEVO_OK);
        // Applied after both instances are placed ahead, so a case that sets a position replaces
        // that placement, and before the start, so the sound begins with the extreme value.
        e.apply(render.system, odd);
        ASSERT_EQ(odd->start(), ZEVO_OK);
        ASSERT_EQ(heard->start(), ZEVO_OK);
        // Waits for the ordinary instance, not the odd one, which may never finish: at pitch 0,
        // for example, playback doesn't advance.
        ASSERT_TRUE(render.untilGone(heard)) << "every update succeeds and the instance as authored ends";
        // Must come before the release in `untilGone`, or the wait for an instance that can't end
        // would run out. The odd one has not been released yet, so its handle can still be used.
        ASSERT_EQ(odd->stop(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_OK);
        ASSERT_TRUE(render.untilGone(odd));
        // Done once both instances are gone and before the split is taken, so the restored
        // listener affects only the part measured for the later instance.
        if (e.restore)
            e.restore(render.system);
        ASSERT_TRUE(PublicApiTest::updateUntil(render.system, [&] { return true; }));
        // Taken just before the later instance is made; what is mixed from here on belongs to it
        // alone.
        const long split = render.clock();
        Sarnel::EventInstance* later = render.instance(description);
        ASSERT_EQ(later->set3DAttributes(&mAhead), ZEVO_OK);
        ASSERT_EQ(later->start(), ZEVO_OK);
        ASSERT_TRUE(render.untilGone(later));
        const std::vector<float> mix = render.finish();
        // Makes sure the file goes past the split, so that the pointer formed below lies inside
        // the data and the second part isn't empty.
        ASSERT_GT((long)mix.size(), 2 * split);
        const float* begin = mix.data();
        // The clock counts frames and the data holds left and right in turn: a split at frame
        // 24000 lies at index 48000.
        const float* middle = mix.data() + 2 * split;
        const float* end = mix.data() + mix.size();
        const float peak = peakOf(begin, middle);
        // One NaN or infinity anywhere in the first part makes the peak infinite, so this single
        // check covers every sample.
        EXPECT_TRUE(std::isfinite(peak)) << "every sample a number";
        EXPECT_LE(peak, 1.0f) << "below full scale";
        // A pitch moved by Doppler makes the resampler overshoot the waveform's edges a little.
        EXPECT_LE(peak, 2.5f * mReferencePeak) << "no louder than two instances as authored";
        if (!e.restore) {
            // Only a lower limit, since the odd instance may add energy of its own. It is skipped
            // for the listener cases, where the ordinary instance is heard from the extreme
            // listener too and may rightly be silent.
            EXPECT_GT(energyOf(begin, middle), 0.9 * mReference) << "the instance as authored is heard beside it";
        }
        // Limited on both sides: sound left over from the odd instance would raise the energy, and
        // a lasting effect of its values could lower it.
        EXPECT_NEAR(energyOf(middle, end), mReference, 0.05 * mReference) << "a later instance as authored";
        // The runtime's entries report nothing; the engine's own queries of channels that ended meanwhile are
        // not failures of the values.
        for (const ZevoTest::ErrorReport& report : errors.reports())
            if (report.function.rfind("DSP::", 0) != 0 && report.function.rfind("ChannelControl::", 0) != 0)
                ADD_FAILURE() << report.function << "(" << report.arguments << "): " << report.result;
    }
}

} // namespace ValueRanges

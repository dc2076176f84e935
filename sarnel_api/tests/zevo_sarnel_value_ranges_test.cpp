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

namespace {

/// What an entry takes: the values from `lo` to `hi` (`hi` itself unless `hiOpen`), `also` besides (NaN: none),
/// and outside them either refused or clamped into the range.
struct Range
{
    float lo, hi;
    bool clamps = false;
    bool hiOpen = false;
    float also = NAN;
};

struct FloatEntry
{
    std::string name;
    std::function<ZEVO_RESULT(float)> set;
    std::function<float()> get;
    /// A value inside the range, set before each probe.
    float before;
    Range range;
    /// When set, what the entry takes instead of the range, and what it refuses the rest with.
    std::function<bool(float)> accepts = nullptr;
    ZEVO_RESULT refusal = ZEVO_ERR_INVALID_PARAM;
};

/// Probes of every size and sign, denormals and both zeros among them.
const float kProbes[] = { -FLT_MAX, -3e38f, -1.5e6f, -1e6f, -257.0f, -2.0f, -1.0f, -0.5f, -1e-40f, -0.0f, 0.0f,
                          1e-40f, 0.5f, 1.0f, 1.0001f, 2.0f, 10.0f, 10.5f, 256.0f, 257.0f, 1e6f, 1.5e6f, 3e38f,
                          FLT_MAX };

float clampInto(const Range& r, float v)
{
    return std::min(std::max(v, r.lo), r.hi);
}

bool inside(const Range& r, float v)
{
    return v == r.also || (v >= r.lo && (r.hiOpen ? v < r.hi : v <= r.hi));
}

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
    std::function<float&(ZEVO_3D_ATTRIBUTES&)> of;
};

std::vector<Component> components()
{
    const struct
    {
        const char* name;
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
            auto vector = v.vector;
            auto axis = a.axis;
            all.push_back(Component { std::string(v.name) + "." + a.name,
                                      [vector, axis](ZEVO_3D_ATTRIBUTES& attributes) -> float& {
                                          return attributes.*vector.*axis;
                                      } });
        }
    return all;
}

/// A listener's orientation as the engine takes it: forward and up (a zero one standing for its default) of unit
/// length within 5 % and perpendicular within a cosine of 0.01.
bool orientable(ZEVO_3D_ATTRIBUTES a)
{
    const auto zero = [](const ZEVO_VECTOR& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; };
    if (zero(a.forward))
        a.forward = ZEVO_VECTOR { 0.0f, 0.0f, 1.0f };
    if (zero(a.up))
        a.up = ZEVO_VECTOR { 0.0f, 1.0f, 0.0f };
    const auto dot = [](const ZEVO_VECTOR& p, const ZEVO_VECTOR& q) {
        return (double)p.x * q.x + (double)p.y * q.y + (double)p.z * q.z;
    };
    const double f = dot(a.forward, a.forward), u = dot(a.up, a.up);
    return f >= 0.9 && f <= 1.1 && u >= 0.9 && u <= 1.1 && fabs(dot(a.forward, a.up)) <= 0.01;
}

/// An entry that takes a whole number: an index, a count or a capacity, accepted from `lo` to `hi`.
struct IntEntry
{
    std::string name;
    std::function<ZEVO_RESULT(int)> call;
    int lo, hi;
};

const int kIntProbes[] = { INT_MIN, -1000, -2, -1, 0, 1, 2, 3, 4, 5, 7, 8, 9, 256, INT_MAX };

class PublicValueRanges : public PublicEvent
{
protected:
    void SetUp() override
    {
        mMixer = true;
        start(0);
        ASSERT_EQ(mSystem->getBus("bus:/Group", &mBus), ZEVO_OK);
        ASSERT_EQ(mSystem->getVCA("vca:/Fader", &mVCA), ZEVO_OK);
        ASSERT_EQ(mInstance->getParameter("Speed", &mParameter), ZEVO_OK);
        ASSERT_EQ(mInstance->getParameterCount(&mParameterCount), ZEVO_OK);
        ASSERT_EQ(mSystem->setNumListeners(2), ZEVO_OK);
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
    }
    float parameterValue()
    {
        float value = -100.0f;
        EXPECT_EQ(mParameter->getValue(&value), ZEVO_OK);
        return value;
    }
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
    std::vector<FloatEntry> floatEntries()
    {
        const Range gain { 0.0f, 1e6f };
        const Range distance { 0.0f, FLT_MAX, false, false, -1.0f };
        const Range speed { 0.0f, 10.0f, true };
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
        for (const Component& c : components()) {
            auto of = c.of;
            entries.push_back({ "EventInstance::set3DAttributes " + c.name,
                                [this, of](float v) {
                                    ZEVO_3D_ATTRIBUTES a = defaultAttributes();
                                    of(a) = v;
                                    return mInstance->set3DAttributes(&a);
                                },
                                [this, of] {
                                    ZEVO_3D_ATTRIBUTES a {};
                                    memcpy(&a, &shadow()->mAttributes, sizeof(a));
                                    return of(a);
                                },
                                0.25f, finite });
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
        std::vector<float> all = { mManager->mListenerWeights[0], mManager->mListenerWeights[1],
                                   (float)mManager->mListenerCount, parameterValue(), volumeOf(mBus),
                                   volumeOf(mVCA) };
        for (int i = 0; i < 2; i++) {
            const ZEVO_3D_ATTRIBUTES a = listener(i);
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
    int mParameterCount = 0;
};

/// Bit patterns that are no number: both infinities and NaNs of either sign, quiet and signalling.
std::vector<float> notNumbers()
{
    std::vector<float> all;
    for (uint32_t bits : { 0x7F800000u, 0xFF800000u, 0x7FC00000u, 0xFFC00000u, 0x7F800001u, 0x7FFFFFFFu }) {
        float f;
        memcpy(&f, &bits, sizeof(f));
        all.push_back(f);
    }
    return all;
}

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
            ASSERT_EQ(entry.set(entry.before), ZEVO_OK);
            const std::vector<float> before = state();
            const ZEVO_RESULT result = entry.set(probe);
            if (!std::isfinite(probe)) {
                EXPECT_EQ(result, ZEVO_ERR_INVALID_FLOAT);
                EXPECT_EQ(entry.get(), entry.before);
                EXPECT_EQ(state(), before) << "nothing else changed";
            } else if (entry.accepts ? entry.accepts(probe) : inside(entry.range, probe)) {
                EXPECT_EQ(result, ZEVO_OK);
                EXPECT_EQ(entry.get(), probe);
            } else if (entry.range.clamps) {
                EXPECT_EQ(result, ZEVO_OK);
                EXPECT_EQ(entry.get(), clampInto(entry.range, probe));
            } else {
                EXPECT_EQ(result, entry.refusal);
                EXPECT_EQ(entry.get(), entry.before);
                EXPECT_EQ(state(), before) << "nothing else changed";
            }
        }
        // What was accepted is carried out without a failure.
        errors.clear();
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
        for (const ZevoTest::ErrorReport& report : errors.reports())
            ADD_FAILURE() << entry.name << ": " << report.function << "(" << report.arguments
                          << "): " << report.result;
    }
}

TEST_F(PublicValueRanges, EveryIndexCountAndCapacityOutsideItsRangeIsRefusedAndChangesNothing)
{
    ZevoTest::ErrorCapture errors;
    ZevoTest::LogCapture assertions(ZEVO_DEBUG_ERROR);
    for (const IntEntry& entry : intEntries()) {
        for (int probe : kIntProbes) {
            SCOPED_TRACE(entry.name + " " + std::to_string(probe));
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
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
        for (const ZevoTest::ErrorReport& report : errors.reports())
            ADD_FAILURE() << entry.name << ": " << report.function << "(" << report.arguments
                          << "): " << report.result;
    }
    // The listener count: 1 to 8, and a refused count keeps the listeners in use.
    for (int probe : kIntProbes) {
        SCOPED_TRACE(std::string("System::setNumListeners ") + std::to_string(probe));
        ASSERT_EQ(mSystem->setNumListeners(2), ZEVO_OK);
        const ZEVO_RESULT result = mSystem->setNumListeners(probe);
        const bool valid = probe >= 1 && probe <= ZEVO_MAX_LISTENERS;
        EXPECT_EQ(result, valid ? ZEVO_OK : ZEVO_ERR_INVALID_PARAM);
        ZEVO_3D_ATTRIBUTES a {};
        const int count = valid ? probe : 2;
        EXPECT_EQ(mSystem->getListenerAttributes(count - 1, &a), ZEVO_OK);
        EXPECT_EQ(mSystem->getListenerAttributes(count, &a), ZEVO_ERR_INVALID_PARAM);
    }
    errors.clear();
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_TRUE(errors.reports().empty());
}

} // namespace

/*
 * Round-trips one set of effects through each supported file version and checks which values
 * survive in older layouts. Effects::serialize writes or reads the members in a fixed order inside
 * a single list chunk; fill gives them recognizable values, and write and read wrap the whole in a
 * RIFF form. Other tests cover the legacy panner's float-to-int conversion, writers given too few
 * parameters, and files damaged by overwriting a few bytes. The damage test also compares pool
 * use, so a refused effect must leave no memory behind.
 */
#include "bank_test_support.h"
#include "runtime_test_support.h"
#include "zevo_chunks_effect.h"
#include "zevo_effect.h"
#include "zevo_globals.h"
#include "zevo_guid.h"
#include "zevo_memory.h"
#include "zevo_property.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Zevo;
using namespace BankTest;
using RuntimeTest::guid;

namespace {

const uint32_t FORM = RIFF::fourCC("QRX ");

// Appends one parameter: resize adds the slot and createFloatParameter puts an object into it. The
// index is the old count, so parameters keep the order of the calls.
void addFloat(ParameterizedEffect* e, float v)
{
    int i = e->mParameters.count();
    ASSERT_EQ(e->mParameters.resize(i + 1), ZEVO_OK);
    EffectParameterFloat* p = nullptr;
    ASSERT_EQ(e->createFloatParameter(i, &p), ZEVO_OK);
    p->mValue = v;
}

void addInt(ParameterizedEffect* e, int32_t v)
{
    int i = e->mParameters.count();
    ASSERT_EQ(e->mParameters.resize(i + 1), ZEVO_OK);
    EffectParameterInt* p = nullptr;
    ASSERT_EQ(e->createIntParameter(i, &p), ZEVO_OK);
    p->mValue = v;
}

/// One effect of every kind and every legacy layout.
struct Effects
{
    BuiltInEffectModel plain, compressor, panner, meter;
    PluginEffectModel plugin;
    SendEffectModel send;
    SideChainEffectModel sideChain;

    // Reading fills fixed members instead of a growing list, so it depends on meeting the effects
    // in the order in which they were written.
    template <typename Stream> ZEVO_RESULT serialize(Stream* s)
    {
        RIFF::Chunk list;
        ZEVO_CHECK_RESULT(s->beginListChunk(&list, RIFF::fourCC("EFXS")));
        // The damage test relies on this order: it takes the third "PMEF" chunk to be the
        // panner's, after those of plain and compressor.
        for (BuiltInEffectModel* e : { &plain, &compressor, &panner, &meter })
            ZEVO_CHECK_RESULT(serializeBuiltInEffect(s, e));
        ZEVO_CHECK_RESULT(serializePluginEffect(s, &plugin));
        ZEVO_CHECK_RESULT(serializeSendEffect(s, &send));
        ZEVO_CHECK_RESULT(serializeSideChainEffect(s, &sideChain));
        return s->endChunk(&list);
    }
};

void fill(Effects* e)
{
    e->plain.mID = guid(1);
    e->plain.mDSPType = 3;
    e->plain.mBypass = 1;
    e->plain.mInputChannelLayout = ZEVO_SPEAKERMODE_STEREO;
    addFloat(&e->plain, 0.5f);
    addInt(&e->plain, 7);
    // b is 2 here, after the float and the int. Slots 2 and 3 take a bool and a data block, so
    // this effect covers four parameter types.
    int b = e->plain.mParameters.count();
    e->plain.mParameters.resize(b + 2);
    EffectParameterBool* flag = nullptr;
    e->plain.createBoolParameter(b, &flag);
    flag->mValue = 1;
    EffectParameterData* data = nullptr;
    e->plain.createDataParameter(b + 1, &data);
    const uint8_t bytes[] = { 9, 8, 7 };
    data->mValue.append(bytes, 3);
    ModelProperty* p = nullptr;
    e->plain.getOrCreateProperty(1000, &p);
    p->mControllers.add(guid(90));

    e->compressor.mID = guid(2);
    e->compressor.mDSPType = 18;
    // Ten parameters, of which versions before 64 keep the first six.
    for (int i = 0; i < 10; i++)
        addFloat(&e->compressor, (float)i);
    e->panner.mID = guid(3);
    e->panner.mDSPType = 27;
    // The first parameter is an int and the rest are floats of half their index, so parameter 19
    // holds 9.5.
    addInt(&e->panner, 3);
    for (int i = 1; i < LEGACY_PANNER_PARAMCOUNT; i++)
        addFloat(&e->panner, (float)i * 0.5f);
    // Meters read back bypassed, so a meter filled with 0 would make the rewritten file differ
    // from the first in versions that store the flag.
    e->meter.mID = guid(4);
    e->meter.mDSPType = 30;
    e->meter.mBypass = 1; // as a meter reads back

    e->plugin.mID = guid(5);
    e->plugin.mPluginIdentifier.assign("vendor.reverb");
    e->plugin.mName.assign("Hall");
    e->plugin.mBypass = 1;
    addFloat(&e->plugin, 2.5f);
    e->send.mID = guid(6);
    e->send.mReturnBus = guid(7);
    e->send.mLevel = -4.0f;
    e->send.mBypass = 1;
    e->sideChain.mID = guid(8);
    e->sideChain.mActive = 0;
    e->sideChain.mTargetEffects.add(guid(1));
    e->sideChain.mTargetModulators.add(guid(9));
    e->sideChain.mInputChannelLayout = ZEVO_SPEAKERMODE_MONO;
}

// Later steps are skipped once one fails, so the result names the first error; the bytes may then
// be incomplete.
Bytes write(Effects* e, int version, ZEVO_RESULT* result)
{
    MemorySerializer out;
    RIFF::WriteStream stream(&out);
    *result = stream.open(FORM, version);
    if (*result == ZEVO_OK)
        *result = e->serialize(&stream);
    if (*result == ZEVO_OK)
        *result = stream.close();
    return bytesOf(out);
}

ZEVO_RESULT read(const Bytes& file, Effects* e)
{
    MemoryInput in(file);
    RIFF::ReadStream stream(&in.mReader);
    ZEVO_CHECK_RESULT(stream.open(FORM));
    return e->serialize(&stream);
}

// The cast is unchecked: the index must belong to a float parameter.
float floatAt(ParameterizedEffect* e, int i) { return static_cast<EffectParameterFloat*>(e->parameter(i))->mValue; }

TEST(EffectChunks, RoundTripAtEveryVersion)
{
    Effects original;
    fill(&original);
    for (int version = RIFF::OLDEST_FILEVERSION; version <= RIFF::CURRENT_FILEVERSION; version++) {
        SCOPED_TRACE(version);
        ZEVO_RESULT result;
        Bytes first = write(&original, version, &result);
        ASSERT_EQ(result, ZEVO_OK);
        Effects back;
        ASSERT_EQ(read(first, &back), ZEVO_OK);
        // Values that an old version cannot hold are already gone after the first read, so the
        // second write has to match even where the effects no longer equal the original.
        EXPECT_EQ(write(&back, version, &result), first);
        // The bypass flag is stored from version 61 on; effects from older files read as not
        // bypassed, apart from meters.
        const bool bypass = version >= 61;
        EXPECT_EQ(back.plain.mBypass, bypass ? 1 : 0);
        EXPECT_EQ(back.plain.mInputChannelLayout, (uint32_t)ZEVO_SPEAKERMODE_STEREO);
        ASSERT_EQ(back.plain.mParameters.count(), 4);
        EXPECT_EQ(floatAt(&back.plain, 0), 0.5f);
        EXPECT_EQ(static_cast<EffectParameterInt*>(back.plain.parameter(1))->mValue, 7);
        EXPECT_EQ(static_cast<EffectParameterBool*>(back.plain.parameter(2))->mValue, 1);
        ASSERT_EQ(static_cast<EffectParameterData*>(back.plain.parameter(3))->mValue.count(), 3);
        EXPECT_NE(back.plain.findProperty(1000), nullptr);
        EXPECT_EQ(back.compressor.mParameters.count(), version < 64 ? 6 : 10);
        ASSERT_EQ(back.panner.mParameters.count(), LEGACY_PANNER_PARAMCOUNT);
        // Legacy layouts store this value as a float, so getting an int of 3 back at those
        // versions shows that the reader converted it.
        ASSERT_EQ(back.panner.parameter(0)->type(), (uint32_t)ZEVO_DSP_PARAMETER_TYPE_INT);
        EXPECT_EQ(static_cast<EffectParameterInt*>(back.panner.parameter(0))->mValue, 3);
        EXPECT_EQ(floatAt(&back.panner, 19), 9.5f);
        EXPECT_EQ(back.meter.mBypass, 1) << "meters always load bypassed";
        EXPECT_STREQ(back.plugin.mPluginIdentifier.c_str(), "vendor.reverb");
        // Fields newer than the file keep their defaults: the plugin's name arrives with version
        // 54, the side chain's channel layout with 74 and its target modulators with 83.
        EXPECT_STREQ(back.plugin.mName.c_str(), version >= 54 ? "Hall" : "");
        EXPECT_EQ(back.plugin.mBypass, bypass ? 1 : 0);
        EXPECT_EQ(back.send.mReturnBus, guid(7));
        EXPECT_EQ(back.send.mLevel, -4.0f);
        EXPECT_EQ(back.sideChain.mActive, 0);
        ASSERT_EQ(back.sideChain.mTargetEffects.count(), 1);
        EXPECT_EQ(back.sideChain.mInputChannelLayout, version >= 74 ? (uint32_t)ZEVO_SPEAKERMODE_MONO : 0u);
        EXPECT_EQ(back.sideChain.mTargetModulators.count(), version >= 83 ? 1 : 0);
    }
}

TEST(EffectChunks, LoudnessMetersReadBypassedWhateverTheFileHolds)
{
    // 60 is the last version without a stored bypass flag, 61 the first with one.
    for (int version : { 60, 61, 88 }) {
        Effects original;
        fill(&original);
        // From version 61 on, the file says "not bypassed" for the meter, and the reader has to
        // override it.
        original.meter.mBypass = 0;
        ZEVO_RESULT result;
        Bytes file = write(&original, version, &result);
        ASSERT_EQ(result, ZEVO_OK);
        Effects back;
        ASSERT_EQ(read(file, &back), ZEVO_OK);
        EXPECT_EQ(back.meter.mBypass, 1) << version;
        EXPECT_EQ(back.plain.mBypass, version >= 61 ? 1 : 0) << "other effects keep theirs";
    }
}

TEST(EffectChunks, LegacyPannerIntConversionIsDefinedForEveryFloat)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Fractions are cut towards zero, NaN becomes 0, and values outside the int32 range clamp to
    // its ends: 3e9 gives INT32_MAX. A plain C++ cast is undefined for NaN and for such values.
    // 2147483520 is the largest float below 2^31 and must pass through unclamped.
    const struct
    {
        float in;
        int32_t out;
    } cases[] = { { 3.7f, 3 }, { -3.7f, -3 }, { 0.0f, 0 }, { std::nanf(""), 0 }, { inf, INT32_MAX }, { -inf, INT32_MIN },
                  { 3e9f, INT32_MAX }, { -3e9f, INT32_MIN }, { 2147483520.0f, 2147483520 } };
    for (const auto& c : cases)
        EXPECT_EQ(legacyPannerInt(c.in), c.out) << c.in;
}

TEST(EffectChunks, LegacyWritersRefuseEffectsWithTooFewParameters)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    for (int version : { 58, 63 }) {
        Effects e;
        fill(&e);
        // Leave each effect one parameter short of its legacy layout.
        const std::pair<BuiltInEffectModel*, int> shortened[] = { { &e.panner, LEGACY_PANNER_PARAMCOUNT - 1 },
                                                                   { &e.compressor, LEGACY_COMPRESSOR_PARAMCOUNT - 1 } };
        for (const auto& s : shortened) {
            while (s.first->mParameters.count() > s.second) {
                int last = s.first->mParameters.count() - 1;
                // The parameter object is destroyed before resize drops its slot, since the slot
                // is the way to reach it. Working from the end keeps the remaining indices valid.
                ASSERT_EQ(s.first->destroyParameter(last), ZEVO_OK);
                ASSERT_EQ(s.first->mParameters.resize(last), ZEVO_OK);
            }
        }
        ZEVO_RESULT result;
        write(&e, version, &result);
        EXPECT_EQ(result, ZEVO_ERR_INTERNAL) << version;
    }
}

TEST(EffectChunks, DamagedEffectsAreRefused)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    Effects original;
    fill(&original);
    ZEVO_RESULT result;
    // Two files to damage: one in the newest layout and one in a legacy layout, where the panner
    // has its own rules.
    Bytes at88 = write(&original, 88, &result);
    Bytes at58 = write(&original, 58, &result);
    // Finds the nth occurrence, counting from 0, by comparing bytes at each position. nth goes
    // down only on a match, because && skips the decrement otherwise.
    auto find = [](const Bytes& b, const char* id, int nth) {
        for (size_t i = 0; i + 4 <= b.size(); i++)
            if (memcmp(&b[i], id, 4) == 0 && nth-- == 0)
                return i;
        return (size_t)0;
    };
    const size_t befb = find(at88, "BEFB", 0);
    const size_t pmef = find(at88, "PMEF", 0);
    // Index 2 is the third occurrence: plain, compressor, panner.
    const size_t pannerPmef58 = find(at58, "PMEF", 2);
    // offset and bytes describe an overwrite in place. Lengths do not change, so the chunk
    // structure stays intact and the refusal comes from the value itself. Offsets step over the
    // 8-byte chunk header first; { 0x00, 0x04 } is 1024 with the low byte first.
    struct Case
    {
        const char* name;
        const Bytes& file;
        size_t offset;
        std::vector<uint8_t> bytes;
        ZEVO_RESULT result;
    } cases[] = {
        { "effect type 37", at88, befb + 8 + 16 + 4, { 37 }, ZEVO_ERR_FILE_BAD },
        { "parameter count 1024", at88, pmef + 8, { 0x00, 0x04 }, ZEVO_ERR_FILE_BAD },
        { "parameter type 4", at88, pmef + 12, { 4 }, ZEVO_ERR_FILE_BAD },
        { "legacy panner with 19 parameters", at58, pannerPmef58 + 8, { 19 }, ZEVO_ERR_FILE_BAD },
        { "legacy panner whose first parameter is an int", at58, pannerPmef58 + 12, { 1 }, ZEVO_ERR_FILE_BAD },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per case, so damage does not add up from one case to the next.
        Bytes file = c.file;
        for (size_t k = 0; k < c.bytes.size(); k++)
            file[c.offset + k] = c.bytes[k];
        unsigned int start = gGlobals->mMemPool->getCurrentAlloced();
        {
            Effects back;
            EXPECT_EQ(read(file, &back), c.result);
        }
        // The effects have gone out of scope here, so parameters created before the refusal must
        // have been freed too.
        EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), start);
    }
}

} // namespace

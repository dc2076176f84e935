// The engine instance's DSP codec pools: one per pool type, made on first registration, freed by close.
#include "zevo.h"
#include "zevo_codec_wav.h"
#include "zevo_dsp_codec.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Zevo;

namespace {

TEST(EngineCodecPools, RegisteredOncePerTypeAndFoundByType)
{
    System* system = nullptr;
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ZEVO_ADVANCEDSETTINGS settings;
    memset(&settings, 0, sizeof(settings));
    settings.cbSize = (int)sizeof(settings);
    ASSERT_EQ(system->getAdvancedSettings(&settings), ZEVO_OK);
    settings.adpcmCodecPoolSize = 3;
    ASSERT_EQ(system->setAdvancedSettings(&settings), ZEVO_OK);
    ASSERT_EQ(system->init(4, 0, nullptr), ZEVO_OK);
    SystemI* engine = (SystemI*)system;

    // Init made the WAV codec's pool (type 2) with the configured size.
    DSPCodecPool* pool = nullptr;
    ASSERT_EQ(engine->getDSPCodecPool(2, &pool), ZEVO_OK);
    ASSERT_NE(pool, nullptr);
    int count = 0;
    int inUse = -1;
    ASSERT_EQ(pool->getInfo(&count, &inUse), ZEVO_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(inUse, 0);

    // A second registration of the type keeps the pool it has.
    EXPECT_EQ(engine->DSPCodecPoolRegister(2, CodecWav::getDescription(), 8, 2), ZEVO_OK);
    DSPCodecPool* again = nullptr;
    ASSERT_EQ(engine->getDSPCodecPool(2, &again), ZEVO_OK);
    EXPECT_EQ(again, pool);

    // Another type gets a pool of its own on first registration.
    DSPCodecPool* other = nullptr;
    EXPECT_EQ(engine->getDSPCodecPool(1, &other), ZEVO_ERR_DSP_NOTFOUND);
    EXPECT_EQ(other, nullptr);
    ASSERT_EQ(engine->DSPCodecPoolRegister(1, CodecWav::getDescription(), 2, 2), ZEVO_OK);
    ASSERT_EQ(engine->getDSPCodecPool(1, &other), ZEVO_OK);
    EXPECT_NE(other, pool);

    struct BadCase
    {
        int type;
        ZEVO_RESULT expected;
    };
    for (const BadCase& c : { BadCase { -1, ZEVO_ERR_INVALID_PARAM }, BadCase { 8, ZEVO_ERR_INVALID_PARAM },
                              BadCase { 3, ZEVO_ERR_DSP_NOTFOUND } }) {
        DSPCodecPool* none = nullptr;
        EXPECT_EQ(engine->getDSPCodecPool(c.type, &none), c.expected) << "type " << c.type;
    }
    EXPECT_EQ(engine->getDSPCodecPool(2, nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(engine->DSPCodecPoolRegister(8, CodecWav::getDescription(), 2, 2), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(engine->DSPCodecPoolRegister(4, nullptr, 2, 2), ZEVO_ERR_INVALID_PARAM);

    // Close frees every pool (the sanitizer build reports what it would leak).
    EXPECT_EQ(system->release(), ZEVO_OK);
}

} // namespace

// Services a DSP unit reaches through its state record.
#include "zevo.h"
#include "zevo_dspi.h"
#include "zevo_systemi.h"

#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Zevo;

// Fixture for calling the services in the system's function table directly. The unit is a plain
// member that is never added to a graph; start() fills in by hand the fields the services read
// from it, so each test has to call start() before it touches s or unit.mState.
class DSPState : public ::testing::Test
{
protected:
    // A failing ASSERT here returns from start() alone, not from the calling test. The flags are
    // combined with ZEVO_INIT_STREAM_FROM_UPDATE, so a test passes only what it adds.
    void start(unsigned int flags)
    {
        ASSERT_EQ(createSystem(&system), ZEVO_OK);
        s = (SystemI*)system;
        ASSERT_EQ(system->init(0, flags | ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
        unit.mSystem = s;
        unit.mClass.mDescription = &description;
        // The unit shares the system's own table, which the tests fetch again through s.
        unit.mState.functions = &s->mDSPStateFunctions;
        memset(&description, 0, sizeof(description));
        // Set after the memset, which would clear it. RightHandedFlipDependsOnTheSdkVersion
        // overwrites it per case.
        description.sdkversion = 110;
    }
    void TearDown() override
    {
        // Stays null when createSystem failed, and then there is nothing to release.
        if (system) {
            EXPECT_EQ(system->release(), ZEVO_OK);
        }
    }
    System* system = nullptr;
    SystemI* s = nullptr;
    DSPI unit;
    ZEVO_DSP_DESCRIPTION description;
};

TEST_F(DSPState, RateAndBlockSizeByUnitOrByInstanceIndex)
{
    start(0);
    ZEVO_DSP_STATE_FUNCTIONS* f = &s->mDSPStateFunctions;
    int rate = 0;
    unsigned int block = 0;
    ASSERT_EQ(f->getsamplerate(&unit.mState, &rate), ZEVO_OK);
    EXPECT_EQ(rate, 48000);
    ASSERT_EQ(f->getblocksize(&unit.mState, &block), ZEVO_OK);
    EXPECT_EQ(block, 1024u);

    ZEVO_DSP_STATE state;
    // A zeroed state has no instance, so the system can only be found through systemobject, the
    // index of the system.
    memset(&state, 0, sizeof(state));
    state.systemobject = s->mIndex;
    rate = 0;
    ASSERT_EQ(f->getsamplerate(&state, &rate), ZEVO_OK);
    EXPECT_EQ(rate, 48000);
    // Valid indices run from 0 to 7: 8 is the first value above them and -1 the first below, and
    // both are reported as a bad handle.
    state.systemobject = 8;
    EXPECT_EQ(f->getsamplerate(&state, &rate), ZEVO_ERR_INVALID_HANDLE);
    state.systemobject = -1;
    EXPECT_EQ(f->getblocksize(&state, &block), ZEVO_ERR_INVALID_HANDLE);
    // The modulo keeps the index in range, so 7 wraps to 0. An index that is valid but has no
    // system behind it gives a different error from one out of range.
    state.systemobject = (s->mIndex + 1) % 8;
    EXPECT_EQ(f->getsamplerate(&state, &rate), ZEVO_ERR_INTERNAL) << "an empty slot";
    EXPECT_EQ(f->getsamplerate(nullptr, &rate), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(f->getsamplerate(&unit.mState, nullptr), ZEVO_ERR_INVALID_PARAM);

    int mixer = 0, output = 0;
    ASSERT_EQ(f->getspeakermode(&unit.mState, &mixer, &output), ZEVO_OK);
    EXPECT_EQ(mixer, ZEVO_SPEAKERMODE_STEREO);
    EXPECT_EQ(output, ZEVO_SPEAKERMODE_STEREO);
    // Both outputs are optional here, while getsamplerate insists on its one output.
    EXPECT_EQ(f->getspeakermode(&unit.mState, nullptr, nullptr), ZEVO_OK);
}

TEST_F(DSPState, ClockAndUserData)
{
    start(0);
    ZEVO_DSP_STATE_FUNCTIONS* f = &s->mDSPStateFunctions;
    // The low 20 bits are a fraction that getclock drops: 3 * 1048576 + 5 comes back as 3.
    unit.mDSPClock = (3ull << 20) + 5;
    unit.mBlockOffset = 16;
    unit.mBlockLength = 512;
    unsigned long long clock = 0;
    unsigned int offset = 0, length = 0;
    ASSERT_EQ(f->getclock(&unit.mState, &clock, &offset, &length), ZEVO_OK);
    EXPECT_EQ(clock, 3u);
    EXPECT_EQ(offset, 16u);
    EXPECT_EQ(length, 512u);
    // Each output may be left out, but the state itself is required.
    EXPECT_EQ(f->getclock(&unit.mState, nullptr, nullptr, nullptr), ZEVO_OK);
    EXPECT_EQ(f->getclock(nullptr, &clock, nullptr, nullptr), ZEVO_ERR_INVALID_PARAM);

    int marker = 0;
    unit.mUserData = &marker;
    void* data = nullptr;
    ASSERT_EQ(f->getuserdata(&unit.mState, &data), ZEVO_OK);
    EXPECT_EQ(data, &marker);
    EXPECT_EQ(f->getuserdata(&unit.mState, nullptr), ZEVO_ERR_INVALID_PARAM);
}

TEST_F(DSPState, MemoryServicesTagPluginMemory)
{
    start(0);
    ZEVO_DSP_STATE_FUNCTIONS* f = &s->mDSPStateFunctions;
    // The counter covers the whole pool, including what the system holds, so only differences from
    // this value mean anything.
    unsigned int before = gGlobals->mMemPool->getCurrentAlloced();
    void* p = f->alloc(100, 0, "plugin.cpp");
    ASSERT_NE(p, nullptr);
    p = f->realloc(p, 200, 0, "plugin.cpp");
    ASSERT_NE(p, nullptr);
    // The 200-byte block counts as 208, 8 bytes more than requested, and the 100-byte block it
    // replaced is no longer counted.
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), before + 208);
    f->free(p, 0, "plugin.cpp");
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), before);
}

TEST_F(DSPState, ListenerAttributesClampAndAssert)
{
    start(0);
    ZEVO_DSP_STATE_FUNCTIONS* f = &s->mDSPStateFunctions;
    ZEVO_VECTOR pos = { 1, 2, 3 };
    ASSERT_EQ(system->set3DListenerAttributes(0, &pos, nullptr, nullptr, nullptr), ZEVO_OK);
    ZEVO_3D_VECTORS attributes[8];
    // The pattern makes any record that the call leaves alone recognisable afterwards.
    memset(attributes, 0xCD, sizeof(attributes));
    // Goes in as the capacity of the array and comes out as the number of listeners written, here
    // 8 in and 1 out.
    int count = 8;
    ASSERT_EQ(f->getlistenerattributes(&unit.mState, &count, attributes), ZEVO_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(attributes[0].position.z, 3.0f);
    // No forward vector was passed to set3DListenerAttributes, so this is the one the listener
    // already had.
    EXPECT_EQ(attributes[0].forward.z, 1.0f);
    unsigned char* second = (unsigned char*)&attributes[1];
    EXPECT_EQ(second[0], 0xCD) << "only one 48-byte record written";

    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    count = 0;
    EXPECT_EQ(f->getlistenerattributes(&unit.mState, &count, attributes), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(capture.contains("*numListeners > 0"));
    EXPECT_EQ(f->getlistenerattributes(&unit.mState, nullptr, attributes), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(capture.contains("dsp_state && numListeners && attributes"));
    ZEVO_DSP_STATE noUnit;
    memset(&noUnit, 0, sizeof(noUnit));
    // Reset to a valid count so that the missing instance is what fails, not the count check
    // above.
    count = 1;
    EXPECT_EQ(f->getlistenerattributes(&noUnit, &count, attributes), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(capture.contains("dsp_state->instance"));
    // Left until last because the unit can't reach its system from here on. TearDown is
    // unaffected, as it releases through the fixture's own pointer.
    unit.mSystem = nullptr;
    EXPECT_EQ(f->getlistenerattributes(&unit.mState, &count, attributes), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(capture.contains("assertion: 'sys' failed"));
}

TEST_F(DSPState, RightHandedFlipDependsOnTheSdkVersion)
{
    start(ZEVO_INIT_3D_RIGHTHANDED);
    ZEVO_DSP_STATE_FUNCTIONS* f = &s->mDSPStateFunctions;
    ZEVO_VECTOR pos = { 1, 2, 3 };
    ASSERT_EQ(system->set3DListenerAttributes(0, &pos, nullptr, nullptr, nullptr), ZEVO_OK);
    struct Case
    {
        unsigned int sdk;
        float z;
    };
    // The z axis is negated from version 109 on; 108 still gets the coordinates as they were set.
    for (Case c : { Case { 108, 3.0f }, Case { 109, -3.0f }, Case { 110, -3.0f } }) {
        // The unit holds a pointer to this description, so the new version applies to the next
        // call without another start().
        description.sdkversion = c.sdk;
        ZEVO_3D_VECTORS attributes[1];
        int count = 1;
        ASSERT_EQ(f->getlistenerattributes(&unit.mState, &count, attributes), ZEVO_OK);
        EXPECT_EQ(attributes[0].position.z, c.z) << c.sdk;
        // Forward flips together with position: 3 / 3 gives 1 and -3 / 3 gives -1.
        EXPECT_EQ(attributes[0].forward.z, c.z / 3.0f) << c.sdk;
    }
}

TEST_F(DSPState, UnitHandleCheck)
{
    start(0);
    DSPI* found = nullptr;
    // The altered handles below each disturb one part: adding 1 << 32 changes the generation,
    // filling bits 4 to 31 changes the slot, and the last two change the low bits with the tag.
    const uintptr_t handle = (uintptr_t)DSPI::publicHandle(&unit);
    EXPECT_EQ(DSPI::validate((DSP*)handle, &found, nullptr), ZEVO_OK);
    EXPECT_EQ(found, &unit);
    // Neither the unit's address nor the handle with another generation, a slot never given or another kind's
    // tag names it.
    for (uintptr_t other : { (uintptr_t)&unit, handle + ((uintptr_t)1 << 32),
             handle | ((uintptr_t)0xFFFFFFF << 4), handle ^ (uintptr_t)12, handle + (uintptr_t)2 }) {
        EXPECT_EQ(DSPI::validate((DSP*)other, &found, nullptr), ZEVO_ERR_INVALID_HANDLE) << std::hex << other;
        // A refused handle also clears the output, so a caller can't go on with the unit found by
        // an earlier call.
        EXPECT_EQ(found, nullptr);
    }
    EXPECT_EQ(DSPI::validate(nullptr, &found, nullptr), ZEVO_ERR_INVALID_HANDLE);
    // Even a good handle is refused when there is nowhere to store the result.
    EXPECT_EQ(DSPI::validate((DSP*)handle, nullptr, nullptr), ZEVO_ERR_INVALID_PARAM);
}

TEST_F(DSPState, PanEntriesResolveTheSpeakerMode)
{
    start(0);
    ZEVO_DSP_STATE_PAN_FUNCTIONS* pan = s->mDSPStateFunctions.pan;
    float matrix[64];
    EXPECT_EQ(pan->summonomatrix(nullptr, ZEVO_SPEAKERMODE_STEREO, 0, 1, matrix), ZEVO_ERR_INVALID_PARAM);
    // 9 is not accepted as a speaker mode, and the call must fail rather than pick a layout.
    EXPECT_EQ(pan->summonomatrix(&unit.mState, 9, 0, 1, matrix), ZEVO_ERR_INVALID_PARAM);
    // With a valid mode the layout adds its weights: a centred mono source reaches both speakers equally.
    for (float& m : matrix)
        m = 0.0f;
    EXPECT_EQ(pan->summonomatrix(&unit.mState, ZEVO_SPEAKERMODE_STEREO, 0, 1, matrix), ZEVO_OK);
    EXPECT_GT(matrix[0], 0.0f);
    EXPECT_FLOAT_EQ(matrix[0], matrix[1]);
    // Distance roll-off: none inside the minimum distance, quieter beyond it.
    float gain = -1.0f;
    // gain starts at -1, so the 1 read back must have been written by the call.
    EXPECT_EQ(pan->getrolloffgain(&unit.mState, 1, 0.5f, 1.0f, 100.0f, &gain), ZEVO_OK);
    EXPECT_FLOAT_EQ(gain, 1.0f);
    // 50 lies between the minimum distance 1 and the maximum 100, so the gain must be strictly
    // between 0 and 1.
    EXPECT_EQ(pan->getrolloffgain(&unit.mState, 1, 50.0f, 1.0f, 100.0f, &gain), ZEVO_OK);
    EXPECT_GT(gain, 0.0f);
    EXPECT_LT(gain, 1.0f);
    EXPECT_EQ(pan->getrolloffgain(nullptr, 1, 50.0f, 1.0f, 100.0f, &gain), ZEVO_ERR_INVALID_PARAM);
}

} // namespace

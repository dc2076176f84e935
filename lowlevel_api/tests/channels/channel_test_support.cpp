/*
 * Starts and tears down the engine instance for the channel tests and supplies the signal they
 * measure. SetUp() fills a pool with four feeding channels; play() takes one of them and a free
 * voice, binds the two and starts a unit. The feeding channel connects that unit to the voice's
 * chain, so a mix pulls samples from generatorProcess() through the voice and its groups.
 * TearDown() goes in the order of use: voices, units, pool, engine.
 */
#include "channel_test_support.h"

#include "zevo_dsp_buffer.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dsp_fader.h"
#include "zevo_dsp_graph.h"
#include "zevo_memory.h"

#include <cstring>

using namespace Zevo;

namespace ChannelTest {

namespace {

// Runs in two steps: a query announces the channel count, then the processing call fills the
// buffer. With `ramp`, value 0.5 and 3 frames produced, the next sample is 1.5; with `perChannel`
// as well, the second channel gets 3.0.
ZEVO_RESULT generatorProcess(ZEVO_DSP_STATE* state, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY*,
                             ZEVO_DSP_BUFFER_ARRAY* out, int, ZEVO_DSP_PROCESS_OPERATION op)
{
    Generator* g = (Generator*)((DSPI*)state->instance)->mUserData;
    if (!g)
        return ZEVO_ERR_DSP_DONTPROCESS;
    if (op == ZEVO_DSP_PROCESS_QUERY) {
        if (out) {
            out->buffernumchannels[0] = g->channels;
            out->bufferchannelmask[0] = 0;
            out->speakermode = 0;
        }
        return ZEVO_OK;
    }
    const int ch = out->buffernumchannels[0];
    for (unsigned int k = 0; k < length; k++) {
        const float v = g->ramp ? g->value * (float)g->produced : g->value;
        for (int c = 0; c < ch; c++)
            out->buffers[0][k * ch + c] = g->perChannel ? v * (float)(c + 1) : v;
        // Counts frames, not samples, and carries on across blocks, so a ramp has no jump at a
        // block boundary.
        g->produced++;
    }
    return ZEVO_OK;
}

ZEVO_DSP_DESCRIPTION makeGeneratorDescription()
{
    ZEVO_DSP_DESCRIPTION d;
    // Callbacks and fields not set below stay null or zero.
    memset(&d, 0, sizeof(d));
    d.sdkversion = 110;
    strcpy(d.name, "test generator");
    d.numinputbuffers = 0;
    d.numoutputbuffers = 1;
    d.process = generatorProcess;
    return d;
}

ZEVO_DSP_DESCRIPTION sGenerator = makeGeneratorDescription();

} // namespace

ZEVO_DSP_DESCRIPTION* generatorDescription() { return &sGenerator; }

namespace {

// Gives the same answer to the query and to the processing call, so the unit never touches a
// sample; it matters only for its parameter.
ZEVO_RESULT passProcess(ZEVO_DSP_STATE*, unsigned int, const ZEVO_DSP_BUFFER_ARRAY*, ZEVO_DSP_BUFFER_ARRAY*, int,
                        ZEVO_DSP_PROCESS_OPERATION)
{
    return ZEVO_ERR_DSP_DONTPROCESS;
}

ZEVO_DSP_PARAMETER_DESC makeGainParameter()
{
    ZEVO_DSP_PARAMETER_DESC p;
    memset(&p, 0, sizeof(p));
    p.type = ZEVO_DSP_PARAMETER_TYPE_DATA;
    strcpy(p.name, "Gain");
    p.datadesc.datatype = ZEVO_DSP_DATA_OVERALLGAIN;
    return p;
}

// Descriptions hold a pointer to this array, so it has static storage and is shared by every
// description gainModifierDescription() returns.
ZEVO_DSP_PARAMETER_DESC sGainParameter = makeGainParameter();
ZEVO_DSP_PARAMETER_DESC* sGainParameters[] = { &sGainParameter };

} // namespace

ZEVO_DSP_DESCRIPTION gainModifierDescription(const char* name, unsigned int sdkVersion,
                                             ZEVO_DSP_GETPARAM_DATA_CALLBACK data)
{
    ZEVO_DSP_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.sdkversion = sdkVersion;
    // Copies at most one character less than the field holds; the memset above supplies the
    // terminator, and longer names are cut.
    strncpy(d.name, name, sizeof(d.name) - 1);
    d.numinputbuffers = 1;
    d.numoutputbuffers = 1;
    d.process = passProcess;
    d.numparameters = 1;
    d.paramdesc = sGainParameters;
    d.getparameterdata = data;
    return d;
}

// The base class goes first. Without a voice or a unit there is nothing to connect, and its result
// is returned as it is.
ZEVO_RESULT FeedingChannel::alloc(DSPI* unit)
{
    ZEVO_RESULT result = ChannelReal::alloc(unit);
    if (result != ZEVO_OK || !mParent || !unit)
        return result;
    return mParent->mDSPTail->addInput(unit, nullptr, 0, false, nullptr);
}

ZEVO_RESULT FeedingChannel::stop()
{
    // Must come before the base stop: once stopped, the channel has no parent left through which
    // to reach the chain.
    if (mParent && mDSP && mParent->mDSPTail)
        mParent->mDSPTail->disconnectFrom(mDSP, nullptr);
    return ChannelReal::stop();
}

ZEVO_RESULT FeedingChannel::setVolume(float volume, bool)
{
    if (!mParent || !mParent->mDSPFader)
        return ZEVO_ERR_INVALID_HANDLE;
    const bool muted = (mParent->mFlags & CHANNELCONTROL_FLAG_MUTED) != 0;
    // Mute wins over everything; otherwise volume 0.8 with a group fade of 0.5 gives a gain of
    // 0.4.
    const float gain = muted ? 0.0f : volume * mParent->mSoundGroupFade;
    return ((DSPFader*)mParent->mDSPFader)->mConnection->setMix(gain, 64, true, false);
}

void ChannelFixture::SetUp()
{
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    s = (SystemI*)system;
    ASSERT_EQ(system->setOutput(outputType), ZEVO_OK);
    // A negative driver keeps the output's default. Output and driver are both chosen before
    // init().
    if (driver >= 0) {
        ASSERT_EQ(system->setDriver(driver), ZEVO_OK);
    }
    ASSERT_EQ(system->init(8, ZEVO_INIT_STREAM_FROM_UPDATE, driverData), ZEVO_OK);
    pool = (ChannelPool*)ZEVO_Memory_Calloc(sizeof(ChannelPool));
    ASSERT_NE(pool, nullptr);
    // The pool is constructed in engine memory because its own release() gives that memory back.
    new (pool) ChannelPool();
    ASSERT_EQ(pool->init(s, nullptr, 4), ZEVO_OK);
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(pool->setChannel(i, &channels[i]), ZEVO_OK);
}

// Also runs after a SetUp() that failed halfway, or after a test that released the engine itself
// and cleared the pointers, hence the null checks.
void ChannelFixture::TearDown()
{
    if (s) {
        for (int i = 0; i < s->mNumChannels; i++) {
            ChannelI* voice = &s->mChannelPool[i];
            if (voice->mRealChannel) {
                EXPECT_EQ(voice->stopEx(0x5B), ZEVO_OK);
            }
        }
    }
    for (DSPI* unit : units)
        EXPECT_EQ(unit->release(), ZEVO_OK);
    units.clear();
    if (pool) {
        // The channels live in the fixture; only the pool's own memory goes.
        for (int i = 0; i < pool->mNumChannels; i++)
            pool->mChannel[i] = nullptr;
        pool->release();
        pool = nullptr;
    }
    if (system) {
        EXPECT_EQ(system->release(), ZEVO_OK);
    }
}

// `config` stays the caller's; the unit is added to `units`, from which TearDown() releases it.
DSPI* ChannelFixture::makeGenerator(Generator* config)
{
    DSPI* unit = nullptr;
    EXPECT_EQ(s->createDSP(generatorDescription(), &unit), ZEVO_OK);
    if (!unit)
        return nullptr;
    unit->setUserData(config);
    EXPECT_EQ(unit->setActive(true, true), ZEVO_OK);
    units.push_back(unit);
    return unit;
}

// Returns null when no voice or no real channel is free. There are eight voices but four real
// channels, so a fifth voice playing at once already fails.
ChannelI* ChannelFixture::play(DSPI* unit, ChannelGroupI* group, bool paused)
{
    if (s->mChannelFreeHead.isEmpty())
        return nullptr;
    ChannelI* voice = (ChannelI*)s->mChannelFreeHead.getNext()->getData();
    s->mChannelUsedHead.addTail(&voice->mNode);
    s->mNumChannelsPlaying++;
    ChannelReal* real = nullptr;
    EXPECT_EQ(pool->allocateChannel(&real, -1, false), ZEVO_OK);
    if (!real)
        return nullptr;
    voice->mRealChannel = real;
    EXPECT_EQ(voice->startDSP(unit, group, paused, true, false), ZEVO_OK);
    // Gives this use of the voice its own handle, so handles from earlier uses no longer match.
    EXPECT_EQ(voice->updateHandle(true), ZEVO_OK);
    return voice;
}

ChannelGroupI* ChannelFixture::makeGroup(const char* name, ChannelGroupI* parent)
{
    ChannelGroupI* group = nullptr;
    EXPECT_EQ(ChannelGroupI::create(s, name, &group), ZEVO_OK);
    if (group && parent) {
        EXPECT_EQ(parent->addGroup(group, true, nullptr), ZEVO_OK);
    }
    return group;
}

std::vector<float> ChannelFixture::mixFrom(DSPI* head, unsigned int length, int* channelCount)
{
    DSPBufferHandle result;
    // Each mix gets a new pass number.
    EXPECT_EQ(mixDSPGraph(s, head, length, ++pass, &result), ZEVO_OK);
    std::vector<float> block;
    if (channelCount)
        *channelCount = result.mChannels;
    // The samples are copied because the handle ends with this function. 256 stereo frames give
    // 512 floats; without a buffer the block is stereo silence of the same length.
    if (result.getBuffer())
        block.assign(result.getBuffer(), result.getBuffer() + (size_t)length * (size_t)result.mChannels);
    else
        block.assign((size_t)length * 2, 0.0f);
    return block;
}

std::vector<float> ChannelFixture::mix(unsigned int length)
{
    return mixFrom(s->mMasterChannelGroup->mDSPHead, length);
}

} // namespace ChannelTest

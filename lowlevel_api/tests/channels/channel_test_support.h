// Shared pieces of the channel tests: an engine instance on the non-real-time silent output, a generator
// unit of our own, a real channel that feeds its voice's chain from the unit it plays, and block mixing.
#pragma once

#include "zevo.h"
#include "zevo_channel_real.h"
#include "zevo_channeli.h"
#include "zevo_channelpool.h"
#include "zevo_dspi.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <vector>

namespace ChannelTest {

/// What the generator produces: a constant per channel, or a ramp 0, 1, 2, ... (times `value`).
struct Generator
{
    int channels = 2;
    float value = 1.0f;
    bool ramp = false;
    /// Channel c carries value x (c + 1), so that routing shows in the output.
    bool perChannel = false;
    unsigned long long produced = 0;
};

ZEVO_DSP_DESCRIPTION* generatorDescription();

/// A unit that passes its input on and reports a gain modifier through its one data parameter, "Gain", of the
/// overall-gain data type: `data` gives the mixer the modifier's values.
ZEVO_DSP_DESCRIPTION gainModifierDescription(const char* name, unsigned int sdkVersion,
                                             ZEVO_DSP_GETPARAM_DATA_CALLBACK data);

/// A real channel that makes its voice audible by feeding the played unit into the voice's chain and
/// applying the voice's volume on the fader's connection (what a software channel does for real).
class FeedingChannel : public Zevo::ChannelReal
{
public:
    ZEVO_RESULT alloc(Zevo::DSPI* unit) override;
    ZEVO_RESULT stop() override;
    ZEVO_RESULT setVolume(float volume, bool force) override;
};

class ChannelFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Zevo::DSPI* makeGenerator(Generator* config);
    /// Takes a free voice, binds a feeding channel and starts `unit` on it in `group`.
    Zevo::ChannelI* play(Zevo::DSPI* unit, Zevo::ChannelGroupI* group, bool paused = false);
    Zevo::ChannelGroupI* makeGroup(const char* name, Zevo::ChannelGroupI* parent);
    /// Mixes one block of the master group's graph; interleaved stereo.
    std::vector<float> mix(unsigned int length);
    std::vector<float> mixFrom(Zevo::DSPI* head, unsigned int length, int* channels = nullptr);

    /// Output the instance starts with; a subclass may change these in its constructor.
    int outputType = ZEVO_OUTPUTTYPE_NOSOUND_NRT;
    int driver = -1;
    void* driverData = nullptr;

    Zevo::System* system = nullptr;
    Zevo::SystemI* s = nullptr;
    Zevo::ChannelPool* pool = nullptr;
    FeedingChannel channels[4];
    std::vector<Zevo::DSPI*> units;
    int pass = 0;
};

} // namespace ChannelTest

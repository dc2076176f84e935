// Port head unit: the ring that an output back-end pulls a port's audio from, at the mixer's rate and at half of
// it; and, through the engine, the port audio pulled on another thread equals the mix the WAV writer wrote.
#include "routing_test_support.h"
#include "zevo.h"
#include "zevo_dsp_porthead.h"
#include "zevo_systemi.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace Zevo;

namespace {

class PortHead : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ZevoTest::startNoSoundEngine(&mSystem, 4, 48000));
        DSPI* unit = nullptr;
        ASSERT_EQ(((SystemI*)mSystem)->createDSPInternal(DSPPortHead::getClassDescription(), nullptr, &unit, true),
                  ZEVO_OK);
        mUnit = (DSPPortHead*)unit;
        mBlock = mUnit->mBlockLength;
    }
    void TearDown() override
    {
        if (mUnit) {
            EXPECT_EQ(mUnit->release(), ZEVO_OK);
        }
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }
    // Writes one stereo block whose frame f of the whole stream holds (f, -f).
    void writeBlock()
    {
        std::vector<float> block(mBlock * 2);
        for (unsigned int i = 0; i < mBlock; i++) {
            block[i * 2] = (float)(mNext + i);
            block[i * 2 + 1] = -(float)(mNext + i);
        }
        mNext += mBlock;
        mUnit->write(block.data(), mBlock, 2);
    }
    System* mSystem = nullptr;
    DSPPortHead* mUnit = nullptr;
    unsigned int mBlock = 0;
    unsigned int mNext = 0;
};

TEST_F(PortHead, EqualRatesGiveSilenceBeforeTheFirstWriteThenTheInput)
{
    std::vector<float> out(mBlock * 2, 1.0f);
    unsigned int got = 99;
    ASSERT_EQ(mUnit->read(out.data(), mBlock, &got, 2), ZEVO_OK);
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
    // Written and read block by block, over several turns of the three-block ring.
    for (int b = 0; b < 7; b++) {
        writeBlock();
        ASSERT_EQ(mUnit->read(out.data(), mBlock, &got, 2), ZEVO_OK);
        ASSERT_EQ(got, mBlock);
        for (unsigned int i = 0; i < mBlock; i++) {
            ASSERT_EQ(out[i * 2], (float)(b * mBlock + i)) << "block " << b << " frame " << i;
            ASSERT_EQ(out[i * 2 + 1], -(float)(b * mBlock + i));
        }
    }
    // A mono reader takes the first channel; a wider one gets silence beyond the port's width.
    writeBlock();
    std::vector<float> wide(mBlock * 4, 1.0f);
    ASSERT_EQ(mUnit->read(wide.data(), mBlock, &got, 4), ZEVO_OK);
    EXPECT_EQ(wide[0], (float)(7 * mBlock));
    EXPECT_EQ(wide[2], 0.0f);
    EXPECT_EQ(wide[3], 0.0f);
}

TEST_F(PortHead, HalfThePortRateStepsTwoMixerFramesAndUnderrunsWithSilence)
{
    ASSERT_EQ(mUnit->setParameterInt(DSPPortHead::PARAM_PORT_RATE, 24000), ZEVO_OK);
    std::vector<float> out(mBlock * 2, 1.0f);
    unsigned int got = 0;
    {
        // The first read after creation may underrun without complaint.
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        ASSERT_EQ(mUnit->read(out.data(), mBlock, &got, 2), ZEVO_OK);
        EXPECT_FALSE(log.contains("mPullCount == 0"));
    }
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
    // The underrun left the read position a block behind: three blocks written cover one read of one block.
    writeBlock();
    writeBlock();
    writeBlock();
    ASSERT_EQ(mUnit->read(out.data(), mBlock, &got, 2), ZEVO_OK);
    ASSERT_EQ(got, mBlock);
    const unsigned int start = (unsigned int)out[0];
    for (unsigned int i = 0; i < mBlock; i++)
        ASSERT_EQ(out[i * 2], (float)(start + 2 * i)) << "port frame " << i << " is mixer frame " << start + 2 * i;
    ASSERT_LE(start + 2 * mBlock, 3 * mBlock);

    // Nothing new written: the next read underruns, and says so.
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    writeBlock();
    ASSERT_EQ(mUnit->read(out.data(), mBlock, &got, 2), ZEVO_OK);
    ASSERT_EQ(mUnit->read(out.data(), mBlock, &got, 2), ZEVO_OK);
    EXPECT_TRUE(log.contains("mPullCount == 0"));
}

// The engine mixes a constant source with a port head at the head of the master group while another thread pulls
// each block from it as soon as it was written; the pulled audio equals what the WAV writer wrote.
TEST(PortHeadInTheMix, PulledAudioEqualsTheWrittenMix)
{
    ZevoTest::TempFolder folder;
    RoutingTest::Rig rig;
    rig.start(folder);
    ASSERT_NE(rig.system, nullptr);
    DSPI* unit = nullptr;
    ASSERT_EQ(((SystemI*)rig.system)->createDSPInternal(DSPPortHead::getClassDescription(), nullptr, &unit, true),
              ZEVO_OK);
    DSPPortHead* port = (DSPPortHead*)unit;
    ChannelGroup* master = nullptr;
    ASSERT_EQ(rig.system->getMasterChannelGroup(&master), ZEVO_OK);
    ASSERT_EQ(master->addDSP(0, DSPI::publicHandle(unit)), ZEVO_OK);

    const int blocks = 8;
    const unsigned int block = port->mBlockLength;
    std::mutex mutex;
    std::condition_variable written;
    int mixed = 0;
    int read = 0;
    bool done = false;
    std::vector<float> pulled;
    std::thread reader([&] {
        std::vector<float> out(block * 2);
        for (int b = 0;; b++) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                written.wait(lock, [&] { return mixed > b || done; });
                if (mixed <= b)
                    return;
            }
            unsigned int got = 0;
            EXPECT_EQ(port->read(out.data(), block, &got, 2), ZEVO_OK);
            pulled.insert(pulled.end(), out.begin(), out.end());
            std::lock_guard<std::mutex> lock(mutex);
            read = b + 1;
            written.notify_all();
        }
    });
    for (int b = 0; b < blocks; b++) {
        // The mixer stays at most one block ahead of the reader: the ring holds three.
        {
            std::unique_lock<std::mutex> lock(mutex);
            written.wait(lock, [&] { return read >= mixed - 1; });
        }
        EXPECT_EQ(rig.system->update(), ZEVO_OK);
        std::lock_guard<std::mutex> lock(mutex);
        mixed = port->pushCount();
        written.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        written.notify_all();
    }
    reader.join();
    const int pushed = port->pushCount();
    ASSERT_EQ(master->removeDSP(DSPI::publicHandle(unit)), ZEVO_OK);
    ASSERT_EQ(unit->release(), ZEVO_OK);
    rig.finish(0);
    std::vector<float> mix = ZevoTest::readFloatData(rig.mix);
    // The port sees every block the mixer wrote, from the first one it ran in.
    const int first = blocks - pushed;
    ASSERT_GE(first, 0);
    ASSERT_GE(mix.size(), (size_t)blocks * block * 2);
    const size_t compared = (size_t)(blocks - first) * block * 2;
    ASSERT_GE(pulled.size(), compared);
    bool heard = false;
    for (size_t i = 0; i < compared; i++) {
        ASSERT_EQ(pulled[i], mix[(size_t)first * block * 2 + i]) << "sample " << i;
        heard = heard || pulled[i] != 0.0f;
    }
    EXPECT_TRUE(heard) << "the source reached the port";
}

} // namespace

// Loading plug-in libraries that the build makes for these tests: library names and the plug-in path,
// which getter decides, description lists of several kinds, and what a failure leaves behind.
#include "zevo.h"
#include "zevo_pluginfactory.h"
#include "zevo_systemi.h"

#include "../zevo_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

namespace zevo_test_paths {
// A const array has internal linkage in C++ unless declared extern, so its definition must be
// extern too for this name to link.
extern const char PLUGIN_LIBRARIES[];
}

namespace {

using namespace Zevo;

// Used below as a folder without a trailing separator: callers add the "/" themselves.
const std::string kFolder = zevo_test_paths::PLUGIN_LIBRARIES;

// Gives the complete path of a numbered test library, so variant(7) ends in
// "/libzevo_test_plugins_7.so" and a load by it does not need a plug-in path to be set first.
std::string variant(int number)
{
    return kFolder + "/libzevo_test_plugins_" + std::to_string(number) + ".so";
}

// Each test gets a fresh system that has its plug-ins registered but has not been through init().
// The counts taken in SetUp are baselines: tests compare against them, as in dsps + 1, so they do
// not depend on how many plug-ins are built in.
class PluginLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(createSystem(&system), ZEVO_OK);
        s = (SystemI*)system;
        ASSERT_EQ(s->initPlugins(), ZEVO_OK);
        // Read only after initPlugins has succeeded. The tests go through the factory for calls
        // such as setPluginPath and getCodec, and through the system for the others.
        factory = s->mPluginFactory;
        ASSERT_EQ(system->getNumPlugins(ZEVO_PLUGINTYPE_DSP, &dsps), ZEVO_OK);
        ASSERT_EQ(system->getNumPlugins(ZEVO_PLUGINTYPE_CODEC, &codecs), ZEVO_OK);
        ASSERT_EQ(system->getNumPlugins(ZEVO_PLUGINTYPE_OUTPUT, &outputs), ZEVO_OK);
    }
    void TearDown() override { EXPECT_EQ(system->release(), ZEVO_OK); }

    int count(ZEVO_PLUGINTYPE type) const
    {
        // Starts at -1, which no real count equals, so a call that leaves it unwritten cannot pass
        // for an empty list.
        int n = -1;
        EXPECT_EQ(system->getNumPlugins(type, &n), ZEVO_OK);
        return n;
    }

    std::string nameOf(unsigned int handle) const
    {
        // Zeroed, so a failed lookup that writes nothing yields an empty name, which fails the
        // caller's comparison as well.
        char name[256] = {};
        int type = -1;
        EXPECT_EQ(system->getPluginInfo(handle, &type, name, (int)sizeof(name), nullptr), ZEVO_OK);
        return name;
    }

    System* system = nullptr;
    SystemI* s = nullptr;
    PluginFactory* factory = nullptr;
    int dsps = 0;
    int codecs = 0;
    int outputs = 0;
};

} // namespace

TEST_F(PluginLibrary, NamesResolveAgainstThePluginPathThenAsGiven)
{
    const struct
    {
        std::string pluginPath;
        std::string name;
        ZEVO_RESULT result;
    } cases[] = {
        // "x" and "x.dll" both become libx.so in the plug-in folder, with or without a trailing separator.
        { kFolder, "zevo_test_plugins_7", ZEVO_OK },
        { kFolder, "zevo_test_plugins_7.dll", ZEVO_OK },
        { kFolder + "/", "zevo_test_plugins_7", ZEVO_OK },
        // A complete Linux name is kept.
        { kFolder, "libzevo_test_plugins_7.so", ZEVO_OK },
        // Upper-case DLL is not the extension: ".dll" goes after it, and no such file exists.
        { kFolder, "zevo_test_plugins_7.DLL", ZEVO_ERR_FILE_NOTFOUND },
        // Not in the plug-in folder, but found by its own path.
        { "/nonexistent", variant(7), ZEVO_OK },
        { "", variant(7), ZEVO_OK },
        { kFolder, "zevo_no_such_library", ZEVO_ERR_FILE_NOTFOUND },
        // A file that is there but no library: the answer is that of the second attempt, by the name as given.
        { kFolder, kFolder + "/libzevo_test_text.so", ZEVO_ERR_FILE_BAD },
        { kFolder, "libzevo_test_text.so", ZEVO_ERR_FILE_NOTFOUND },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pluginPath + " | " + c.name);
        // Set anew for every row, so no case inherits the folder of the one before it.
        ASSERT_EQ(factory->setPluginPath(c.pluginPath.c_str()), ZEVO_OK);
        // A non-zero start value proves that a failing load writes 0 itself and does not merely
        // leave the handle alone.
        unsigned int handle = 12345;
        EXPECT_EQ(factory->loadPlugin(c.name.c_str(), &handle, 0), c.result);
        if (c.result == ZEVO_OK) {
            // Fatal, because the name lookup and the unload below need a real handle.
            ASSERT_NE(handle, 0u);
            EXPECT_EQ(nameOf(handle), "Zevo Test Gain");
            EXPECT_EQ(factory->unloadPlugin(handle, false), ZEVO_OK);
        } else {
            EXPECT_EQ(handle, 0u);
        }
        // Checked on both paths: a successful row must be back at the baseline after its unload,
        // and a failed row must not have registered anything.
        EXPECT_EQ(count(ZEVO_PLUGINTYPE_DSP), dsps);
    }
    unsigned int handle = 1;
    EXPECT_EQ(factory->loadPlugin(nullptr, &handle, 0), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(factory->loadPlugin("", nullptr, 0), ZEVO_ERR_INVALID_PARAM);
}

TEST_F(PluginLibrary, ListWithDspCodecAndOutputAnswersTheDsp)
{
    unsigned int handle = 0;
    // The last argument is the priority. The codec entry is expected to carry the same 3 further
    // down.
    ASSERT_EQ(system->loadPlugin(variant(2).c_str(), &handle, 3), ZEVO_OK);
    EXPECT_EQ(nameOf(handle), "Zevo Test Gain");
    EXPECT_EQ(count(ZEVO_PLUGINTYPE_DSP), dsps + 1);
    EXPECT_EQ(count(ZEVO_PLUGINTYPE_CODEC), codecs + 1);
    EXPECT_EQ(count(ZEVO_PLUGINTYPE_OUTPUT), outputs + 1);
    int nested = 0;
    ASSERT_EQ(system->getNumNestedPlugins(handle, &nested), ZEVO_OK);
    // Fatal, since the nested indexes 1 and 2 are used next. Index 0 is the DSP, index 1 the codec
    // and index 2 the output.
    ASSERT_EQ(nested, 3);
    unsigned int codec = 0;
    ASSERT_EQ(system->getNestedPlugin(handle, 1, &codec), ZEVO_OK);
    EXPECT_EQ(nameOf(codec), "Zevo Test Codec");
    CodecNode* node = nullptr;
    ASSERT_EQ(factory->getCodec(codec, &node), ZEVO_OK);
    EXPECT_EQ(node->mPriority, 3u);
    unsigned int output = 0;
    ASSERT_EQ(system->getNestedPlugin(handle, 2, &output), ZEVO_OK);
    EXPECT_EQ(nameOf(output), "Zevo Test Output");

    // Unloading entry 0 removes the whole list.
    EXPECT_EQ(system->unloadPlugin(handle), ZEVO_OK);
    EXPECT_EQ(count(ZEVO_PLUGINTYPE_DSP), dsps);
    EXPECT_EQ(count(ZEVO_PLUGINTYPE_CODEC), codecs);
    EXPECT_EQ(count(ZEVO_PLUGINTYPE_OUTPUT), outputs);
}

TEST_F(PluginLibrary, UnknownFirstKindRegistersNothingInTheEnd)
{
    unsigned int handle = 99;
    // The load reports success although no plug-in results. A caller therefore has to look at the
    // handle as well as at the result.
    EXPECT_EQ(system->loadPlugin(variant(3).c_str(), &handle, 0), ZEVO_OK);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(count(ZEVO_PLUGINTYPE_DSP), dsps);
}

TEST_F(PluginLibrary, TheListWinsOverASingleGetter)
{
    unsigned int handle = 0;
    ASSERT_EQ(system->loadPlugin(variant(4).c_str(), &handle, 0), ZEVO_OK);
    EXPECT_EQ(nameOf(handle), "Zevo Test Gain");
    EXPECT_EQ(count(ZEVO_PLUGINTYPE_DSP), dsps + 1);
    const ZEVO_DSP_DESCRIPTION* description = nullptr;
    ASSERT_EQ(system->getDSPInfoByPlugin(handle, &description), ZEVO_OK);
    // The description is read while the plug-in is still loaded, before the unload below.
    EXPECT_EQ(description->numparameters, 3);
    EXPECT_EQ(system->unloadPlugin(handle), ZEVO_OK);
}

TEST_F(PluginLibrary, LibrariesWithoutUsableGettersAreRefused)
{
    {
        // Each block has a capture of its own, so the message it looks for belongs to its own
        // load.
        ZevoTest::LogCapture log(ZEVO_DEBUG_LOG | ZEVO_DEBUG_ERROR);
        unsigned int handle = 5;
        EXPECT_EQ(system->loadPlugin(variant(5).c_str(), &handle, 0), ZEVO_ERR_FILE_BAD);
        EXPECT_EQ(handle, 0u);
        EXPECT_TRUE(log.contains("No Zevo symbols found in dynamic library '" + variant(5) + "'"));
    }
    {
        ZevoTest::LogCapture log(ZEVO_DEBUG_LOG | ZEVO_DEBUG_ERROR);
        unsigned int handle = 5;
        EXPECT_EQ(system->loadPlugin(variant(6).c_str(), &handle, 0), ZEVO_ERR_FILE_BAD);
        EXPECT_EQ(handle, 0u);
        // Both libraries give ZEVO_ERR_FILE_BAD; the logged text is what tells this refusal from
        // the one above.
        EXPECT_TRUE(log.contains("listCount > 0"));
    }
    EXPECT_EQ(count(ZEVO_PLUGINTYPE_DSP), dsps);
}

namespace {

// Fills the buffer with a constant 8192, a quarter of 16-bit full scale (8192 / 32768 = 0.25), so
// the gain has a non-silent input until the sound ends. The length comes in bytes, hence the
// division by 2.
ZEVO_RESULT steadyPcm(ZEVO_SOUND*, void* data, unsigned int bytes)
{
    int16_t* samples = (int16_t*)data;
    for (unsigned int i = 0; i < bytes / 2; i++)
        samples[i] = 8192;
    return ZEVO_OK;
}

} // namespace

// The test gain goes idle once the sound it scales has ended: a unit that never did would keep whatever
// waits for its chain to fall silent (an event's end) waiting for ever.
TEST(PluginLibraryMix, TheTestGainGoesIdleWhenItsInputEnds)
{
    System* system = nullptr;
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    // The output type is chosen before init, which starts the system with it.
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(system->init(8, ZEVO_INIT_NORMAL, nullptr), ZEVO_OK);
    unsigned int handle = 0;
    ASSERT_EQ(system->loadPlugin(variant(7).c_str(), &handle, 0), ZEVO_OK);
    DSP* gain = nullptr;
    ASSERT_EQ(system->createDSPByPlugin(handle, &gain), ZEVO_OK);
    ChannelGroup* group = nullptr;
    ASSERT_EQ(system->createChannelGroup("gained", &group), ZEVO_OK);
    // The sound is played into this group, so its signal passes through the gain.
    ASSERT_EQ(group->addDSP(0, gain), ZEVO_OK);

    ZEVO_CREATESOUNDEXINFO exinfo;
    std::memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.format = ZEVO_SOUND_FORMAT_PCM16;
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = 48000;
    // Length in bytes: 4800 mono frames of 2 bytes make 9600, which is 0.1 s at 48000 Hz.
    exinfo.length = 4800 * 2;
    exinfo.pcmreadcallback = steadyPcm;
    Sound* sound = nullptr;
    // Looping is disabled because the test waits for the sound to end by itself.
    ASSERT_EQ(system->createSound(nullptr, ZEVO_OPENUSER | ZEVO_CREATESAMPLE | ZEVO_LOOP_DISABLED, &exinfo, &sound),
              ZEVO_OK);
    Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(sound, group, false, &channel), ZEVO_OK);

    auto gainIdle = [&] {
        bool idle = false;
        EXPECT_EQ(gain->getIdle(&idle), ZEVO_OK);
        return idle;
    };
    // A failed query counts as not playing, so a channel handle that stops being valid after the
    // end also finishes the loop.
    auto playing = [&] {
        bool on = false;
        return channel->isPlaying(&on) == ZEVO_OK && on;
    };
    // One deadline serves both loops, so a sound that does not end or a gain that stays busy fails
    // the test instead of hanging it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool wasBusy = false;
    while (playing() && std::chrono::steady_clock::now() < end) {
        ASSERT_EQ(system->update(), ZEVO_OK);
        // Remembers a single busy moment. Without it, a gain that was idle all along would pass
        // the final check.
        wasBusy = wasBusy || !gainIdle();
    }
    // Tells whether the loop stopped because the sound ended or because the deadline passed.
    EXPECT_FALSE(playing()) << "the sound ended";
    EXPECT_TRUE(wasBusy) << "the gain worked while the sound played";
    // The gain may turn idle later than the channel stops, so updates go on until it does.
    while (!gainIdle() && std::chrono::steady_clock::now() < end)
        ASSERT_EQ(system->update(), ZEVO_OK);
    EXPECT_TRUE(gainIdle());

    EXPECT_EQ(sound->release(), ZEVO_OK);
    // The gain is taken out of the group before it is released, and the system goes last, after
    // everything created from it.
    EXPECT_EQ(group->removeDSP(gain), ZEVO_OK);
    EXPECT_EQ(gain->release(), ZEVO_OK);
    EXPECT_EQ(group->release(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
}

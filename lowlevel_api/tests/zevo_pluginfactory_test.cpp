// The plug-in factory: handles, lists, priorities, SDK versions, nested library lists and removal.
#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_pluginfactory.h"
#include "zevo_systemi.h"

#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Zevo;

// Builds a valid minimal description. Zeroing the whole record first leaves each callback, pointer
// and count null, so a test sets only the fields it is about. The default sdk of 110 is the
// highest one that registration accepts in these tests.
ZEVO_DSP_DESCRIPTION makeDSP(const char* name, unsigned int sdk = 110)
{
    ZEVO_DSP_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.sdkversion = sdk;
    // strncpy writes no terminator when the name fills the given length. The last byte of the
    // array stays zero from the memset, so a long name is cut but still ends.
    strncpy(d.name, name, sizeof(d.name) - 1);
    d.version = 0x00010000;
    d.numinputbuffers = 1;
    d.numoutputbuffers = 1;
    return d;
}

// Unlike the DSP description, this one holds only a pointer to the name, so the string has to
// outlive the description. The tests pass string literals.
ZEVO_CODEC_DESCRIPTION makeCodec(const char* name)
{
    ZEVO_CODEC_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.name = name;
    d.version = 3;
    return d;
}

// An apiversion of 2 passes the interface check of registerOutput. OutputInterfaceVersion lowers
// it to 1 to see the refusal.
ZEVO_OUTPUT_DESCRIPTION makeOutput(const char* name)
{
    ZEVO_OUTPUT_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.apiversion = 2;
    d.name = name;
    d.version = 9;
    return d;
}

// Gives each test its own engine instance with the built-in plug-ins registered but without init.
// The factory pointer is borrowed from the system and must not be used after TearDown releases it.
class Factory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(createSystem(&system), ZEVO_OK);
        s = (SystemI*)system;
        ASSERT_EQ(s->initPlugins(), ZEVO_OK);
        factory = s->mPluginFactory;
        ASSERT_NE(factory, nullptr);
        // Counted before a test adds anything, so it serves both as an offset for expected handles
        // and as the number to return to after an unload.
        ASSERT_EQ(system->getNumPlugins(ZEVO_PLUGINTYPE_OUTPUT, &builtIns), ZEVO_OK);
    }
    // Tests may leave their plug-ins registered; the release still has to succeed with them on the
    // lists.
    void TearDown() override { EXPECT_EQ(system->release(), ZEVO_OK); }
    System* system = nullptr;
    SystemI* s = nullptr;
    PluginFactory* factory = nullptr;
    int builtIns = 0;
};

TEST_F(Factory, BuiltInOutputsComeFirstInOrder)
{
    // The platform's outputs, then the WAV writers and the no-sound outputs.
    const char* names[] = { "Zevo DirectSound Output", "Zevo WinMM Output", "Zevo WASAPI Output",
                            "Zevo ASIO Output", "Zevo Atmos Output", "Zevo WavWriter Output",
                            "Zevo WavWriter Output - Non real-time", "Zevo NoSound Output",
                            "Zevo NoSound Output - Non real-time" };
    const int count = (int)(sizeof(names) / sizeof(names[0]));
    ASSERT_EQ(builtIns, count);
    for (int i = 0; i < count; i++) {
        unsigned int handle = 0;
        ASSERT_EQ(system->getPluginHandle(ZEVO_PLUGINTYPE_OUTPUT, i, &handle), ZEVO_OK);
        // Handles start at 1 and the outputs are registered first, so index 0 has handle 1 and
        // index 8 has handle 9. Zero is left over as a value that names no plug-in.
        EXPECT_EQ(handle, (unsigned int)i + 1);
        int type = -1;
        char name[64];
        unsigned int version = 0;
        ASSERT_EQ(system->getPluginInfo(handle, &type, name, sizeof(name), &version), ZEVO_OK);
        EXPECT_EQ(type, ZEVO_PLUGINTYPE_OUTPUT);
        EXPECT_STREQ(name, names[i]);
    }
    int plugins = -1;
    // Type 3 is none of the plug-in kinds, so the query is refused instead of reporting a count of
    // zero.
    EXPECT_EQ(system->getNumPlugins(3, &plugins), ZEVO_ERR_INVALID_PARAM);
    unsigned int handle = 0;
    // With nine outputs the valid indices are 0 to 8, so passing count asks for one past the end.
    // The next check does the same below the range with -1.
    EXPECT_EQ(system->getPluginHandle(ZEVO_PLUGINTYPE_OUTPUT, count, &handle), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(system->getPluginHandle(ZEVO_PLUGINTYPE_DSP, -1, &handle), ZEVO_ERR_INVALID_PARAM);
    // All outputs are null here, yet the result is about the handle: one that names nothing gives
    // PLUGIN_UNAVAILABLE, while a bad index or type gives INVALID_PARAM.
    EXPECT_EQ(system->getPluginInfo(999, nullptr, nullptr, 0, nullptr), ZEVO_ERR_PLUGIN_UNAVAILABLE);
}

// One counter numbers outputs, codecs and DSPs together, so a handle identifies a plug-in without
// its kind. The counter belongs to the instance and not to the process.
TEST_F(Factory, HandlesAreSharedAcrossKindsAndRestartPerInstance)
{
    int builtInCodecs = 0;
    ASSERT_EQ(system->getNumPlugins(ZEVO_PLUGINTYPE_CODEC, &builtInCodecs), ZEVO_OK);
    int builtInDSPs = 0;
    ASSERT_EQ(system->getNumPlugins(ZEVO_PLUGINTYPE_DSP, &builtInDSPs), ZEVO_OK);
    ZEVO_DSP_DESCRIPTION dsp = makeDSP("Test DSP");
    unsigned int handle = 0;
    ASSERT_EQ(system->registerDSP(&dsp, &handle), ZEVO_OK);
    // The three counts add up because the kinds share the counter. With 9 outputs, 16 codecs and N
    // DSPs built in, the first plug-in of a test gets 9 + 16 + N + 1.
    EXPECT_EQ(handle, (unsigned int)(builtIns + builtInCodecs + builtInDSPs) + 1)
        << "numbered after every built-in plug-in";
    ZEVO_CODEC_DESCRIPTION codec = makeCodec("Test Codec");
    unsigned int codecHandle = 0;
    ASSERT_EQ(factory->registerCodec(&codec, &codecHandle, 100), ZEVO_OK);
    EXPECT_EQ(codecHandle, handle + 1);

    System* second = nullptr;
    ASSERT_EQ(createSystem(&second), ZEVO_OK);
    unsigned int secondHandle = 0;
    // No initPlugins call is made on this instance, yet the handle is the same. The built-in
    // plug-ins have therefore taken their numbers by the time a registration hands one out.
    ASSERT_EQ(second->registerDSP(&dsp, &secondHandle), ZEVO_OK);
    EXPECT_EQ(secondHandle, handle) << "a second instance numbers from 1 again";
    EXPECT_EQ(second->release(), ZEVO_OK);
}

// Registration has to copy deeply: the description, its array of parameter pointers and the
// parameters behind them. The caller's versions are locals that may change or vanish afterwards.
TEST_F(Factory, RegisterDSPCopiesAndRefusesDuplicateNames)
{
    ZEVO_DSP_PARAMETER_DESC param;
    memset(&param, 0, sizeof(param));
    param.type = ZEVO_DSP_PARAMETER_TYPE_FLOAT;
    strcpy(param.name, "Level");
    param.floatdesc.max = 1.0f;
    ZEVO_DSP_PARAMETER_DESC* params[] = { &param };
    ZEVO_DSP_DESCRIPTION dsp = makeDSP("Copied DSP");
    dsp.numparameters = 1;
    dsp.paramdesc = params;
    unsigned int handle = 0;
    ASSERT_EQ(system->registerDSP(&dsp, &handle), ZEVO_OK);
    // Overwriting the caller's data after the call tells a copy from a kept pointer. If either
    // level were shared, the checks below would read "Changed" or "Changed DSP".
    strcpy(param.name, "Changed");
    strcpy(dsp.name, "Changed DSP");

    const ZEVO_DSP_DESCRIPTION* stored = nullptr;
    ASSERT_EQ(system->getDSPInfoByPlugin(handle, &stored), ZEVO_OK);
    EXPECT_STREQ(stored->name, "Copied DSP");
    ASSERT_EQ(stored->numparameters, 1);
    EXPECT_STREQ(stored->paramdesc[0]->name, "Level");
    EXPECT_EQ(stored->paramdesc[0]->floatdesc.max, 1.0f);

    // The caller's first description no longer carries this name, so the duplicate can only be
    // found by comparing with the stored copy.
    ZEVO_DSP_DESCRIPTION again = makeDSP("Copied DSP");
    // Starts at a value other than zero, so the check for 0 proves that a refused registration
    // clears the handle.
    unsigned int second = 123;
    EXPECT_EQ(system->registerDSP(&again, &second), ZEVO_ERR_DSP_IN_GRAPH);
    EXPECT_EQ(second, 0u);
    EXPECT_EQ(system->registerDSP(nullptr, &second), ZEVO_ERR_INVALID_PARAM);
}

TEST_F(Factory, SdkVersionsAndSystemCallbacks)
{
    // Lambdas without captures convert to plain function pointers but can't reach locals, hence
    // the static counters. They outlive the test body and are reset below in case the test runs
    // again in one process.
    static int registers = 0, deregisters = 0;
    static int seenIndex = -1;
    registers = deregisters = 0;
    // The register callback runs for the plug-in as a whole, before a unit exists. So instance is
    // null, while the function table is present and systemobject carries the index of the engine
    // instance.
    auto reg = [](ZEVO_DSP_STATE* state) -> ZEVO_RESULT {
        registers++;
        seenIndex = state->systemobject;
        EXPECT_NE(state->functions, nullptr);
        EXPECT_EQ(state->instance, nullptr);
        return ZEVO_OK;
    };
    auto dereg = [](ZEVO_DSP_STATE*) -> ZEVO_RESULT {
        deregisters++;
        return ZEVO_OK;
    };
    // Its body does nothing; the test only looks at whether having a mix callback puts the
    // description on the hook list.
    auto mix = [](ZEVO_DSP_STATE*, int) -> ZEVO_RESULT { return ZEVO_OK; };

    // Built-in units with a mix callback (the transceiver) are on the list already.
    const int builtinHooks = factory->getMixHookList().count();
    // 111 is one above the accepted 110. The check comes back as a version error and not as a bad
    // parameter.
    ZEVO_DSP_DESCRIPTION tooNew = makeDSP("Too new", 111);
    unsigned int handle = 0;
    EXPECT_EQ(factory->registerDSP(&tooNew, &handle, nullptr, 0), ZEVO_ERR_PLUGIN_VERSION);

    // Version 105 ends at userdata: its system callbacks are not copied and never called.
    ZEVO_DSP_DESCRIPTION old = makeDSP("Old", 105);
    old.sys_register = reg;
    old.sys_mix = mix;
    ASSERT_EQ(factory->registerDSP(&old, &handle, nullptr, 0), ZEVO_OK);
    EXPECT_EQ(registers, 0);
    DSPNode* node = nullptr;
    ASSERT_EQ(factory->getDSP(handle, &node), ZEVO_OK);
    // The field was set in the caller's description but is null in the stored one. Code that uses
    // the stored copy can therefore test the pointer without looking at the version again.
    EXPECT_EQ(node->mClass.mDescription->sys_register, nullptr);
    EXPECT_EQ(factory->getMixHookList().count(), builtinHooks);

    // With version 110 the same fields are honoured. Registering calls sys_register once and adds
    // one mix hook; unloading calls sys_deregister once and takes that hook off again.
    ZEVO_DSP_DESCRIPTION current = makeDSP("Current", 110);
    current.sys_register = reg;
    current.sys_deregister = dereg;
    current.sys_mix = mix;
    ASSERT_EQ(factory->registerDSP(&current, &handle, nullptr, 0), ZEVO_OK);
    EXPECT_EQ(registers, 1);
    EXPECT_EQ(seenIndex, s->mIndex);
    EXPECT_EQ(factory->getMixHookList().count(), builtinHooks + 1);
    ASSERT_EQ(system->unloadPlugin(handle), ZEVO_OK);
    EXPECT_EQ(deregisters, 1);
    EXPECT_EQ(factory->getMixHookList().count(), builtinHooks);

    // A refusing register callback keeps the description out.
    ZEVO_DSP_DESCRIPTION refusing = makeDSP("Refusing", 110);
    refusing.sys_register = [](ZEVO_DSP_STATE*) -> ZEVO_RESULT { return ZEVO_ERR_PLUGIN; };
    int before = 0, after = 0;
    factory->getNumDSPs(&before);
    // The callback's own error code is passed on to the caller, and the count taken on both sides
    // shows that no half-registered node stays on the list.
    EXPECT_EQ(factory->registerDSP(&refusing, &handle, nullptr, 0), ZEVO_ERR_PLUGIN);
    factory->getNumDSPs(&after);
    EXPECT_EQ(after, before);
}

// A type maps to a single description at a time, though several may be registered with it. Both
// stay on the list under their own handles; the table only decides which one a lookup by type
// finds.
TEST_F(Factory, TypeTableAndUnitCount)
{
    ZEVO_DSP_DESCRIPTION first = makeDSP("Type nine A");
    ZEVO_DSP_DESCRIPTION second = makeDSP("Type nine B");
    unsigned int a = 0, b = 0;
    ASSERT_EQ(factory->registerDSP(&first, &a, nullptr, 9), ZEVO_OK);
    ASSERT_EQ(factory->registerDSP(&second, &b, nullptr, 9), ZEVO_OK);
    DSPNode* node = nullptr;
    ASSERT_EQ(factory->getDSPByType(9, &node), ZEVO_OK);
    EXPECT_EQ(node->mClass.mPluginHandle, b) << "the later registration of a type wins";
    EXPECT_EQ(factory->getDSPByType(23, &node), ZEVO_ERR_PLUGIN_UNAVAILABLE) << "a type without a description";

    // Raised by hand, so no real unit has to be created. A count above zero makes the public
    // unload refuse with DSP_IN_GRAPH.
    node->mUnitCount = 1; // a unit made by handle is alive
    EXPECT_EQ(system->unloadPlugin(b), ZEVO_ERR_DSP_IN_GRAPH);
    // Passing true skips the unit count, so the description goes even though the count is still 1.
    EXPECT_EQ(factory->unloadPlugin(b, true), ZEVO_OK);
    // The slot for type 9 is emptied, not handed back to "Type nine A", although that one is still
    // registered under handle a.
    EXPECT_EQ(factory->getDSPByType(9, &node), ZEVO_ERR_PLUGIN_UNAVAILABLE);
    EXPECT_EQ(system->unloadPlugin(999999), ZEVO_OK) << "an unknown handle removes nothing";
}

// The codec list is sorted by ascending priority, and equal priorities keep their order of
// registration. So A and C, both 600, come after the built-in WAV codec and in that order,
// although B was registered between them.
TEST_F(Factory, CodecPriorityOrder)
{
    ZEVO_CODEC_DESCRIPTION a = makeCodec("A 600");
    ZEVO_CODEC_DESCRIPTION b = makeCodec("B 250");
    ZEVO_CODEC_DESCRIPTION c = makeCodec("C 600");
    ZEVO_CODEC_DESCRIPTION d = makeCodec("D max");
    ASSERT_EQ(factory->registerCodec(&a, nullptr, 600), ZEVO_OK);
    ASSERT_EQ(factory->registerCodec(&b, nullptr, 250), ZEVO_OK);
    ASSERT_EQ(factory->registerCodec(&c, nullptr, 600), ZEVO_OK);
    // The highest unsigned value has to sort last, after 2600. A signed comparison would take it
    // for -1 and put it first.
    ASSERT_EQ(factory->registerCodec(&d, nullptr, 0xFFFFFFFFu), ZEVO_OK);
    std::vector<std::string> order;
    int count = 0;
    ASSERT_EQ(system->getNumPlugins(ZEVO_PLUGINTYPE_CODEC, &count), ZEVO_OK);
    for (int i = 0; i < count; i++) {
        unsigned int handle = 0;
        ASSERT_EQ(system->getPluginHandle(ZEVO_PLUGINTYPE_CODEC, i, &handle), ZEVO_OK);
        char name[32];
        int type = -1;
        ASSERT_EQ(system->getPluginInfo(handle, &type, name, sizeof(name), nullptr), ZEVO_OK);
        EXPECT_EQ(type, ZEVO_PLUGINTYPE_CODEC);
        order.push_back(name);
    }
    // The built-in codecs (container 250, WAV 600, Ogg Vorbis 800, AIFF 1000, FLAC 1100, the tracker codecs 1200 to
    // 1500, MIDI 1600, DLS 1700, ASF 1900, MPEG 2400, playlist 2450, raw 2500, user 2600) keep their places ahead of
    // codecs of equal priority registered later.
    EXPECT_EQ(order,
        (std::vector<std::string> { "Zevo VQZ Codec", "B 250", "Zevo Wav Codec", "A 600", "C 600",
            "Zevo Ogg Vorbis Codec", "Zevo AIFF Codec", "Zevo FLAC Codec",
            "Zevo MOD Codec", "Zevo S3M Codec", "Zevo XM Codec", "Zevo IT Codec", "Zevo MIDI Codec", "Zevo DLS Codec",
            "Zevo ASF Codec",
            "Zevo MPEG Codec", "Zevo Playlist Reader Codec", "Zevo Raw Codec", "Zevo User Reader Codec",
            "D max" }));
    CodecNode* node = nullptr;
    unsigned int handle = 0;
    // Index 1 is "B 250", the first codec of this test in the list. Its description left type and
    // pluginhandle at zero; registration fills in the handle and leaves type 0.
    factory->getCodecHandle(1, &handle);
    ASSERT_EQ(factory->getCodec(handle, &node), ZEVO_OK);
    EXPECT_EQ(node->mDescription.type, 0u);
    EXPECT_EQ(node->mDescription.pluginhandle, handle);
}

TEST_F(Factory, OutputInterfaceVersion)
{
    ZEVO_OUTPUT_DESCRIPTION wrong = makeOutput("Wrong");
    wrong.apiversion = 1;
    EXPECT_EQ(factory->registerOutput(&wrong, nullptr, nullptr, 50), ZEVO_ERR_PLUGIN_VERSION);
    // The second entry point makes the same version check, so a wrong interface can't get in
    // through either of them.
    EXPECT_EQ(factory->registerOutputEx(&wrong, nullptr), ZEVO_ERR_PLUGIN_VERSION);
    EXPECT_EQ(factory->registerOutput(nullptr, nullptr, nullptr, 50), ZEVO_ERR_INVALID_PARAM);
    ZEVO_OUTPUT_DESCRIPTION plain = makeOutput("Plain");
    plain.type = 77; // outside the plain form: replaced by the given type
    unsigned int handle = 0;
    ASSERT_EQ(factory->registerOutput(&plain, &handle, nullptr, 50), ZEVO_OK);
    OutputNode* node = nullptr;
    ASSERT_EQ(factory->getOutput(handle, &node), ZEVO_OK);
    EXPECT_EQ(node->mDescription.type, 50);
    // makeOutput leaves objectsize at zero, and registration replaces it with the size of the base
    // Output, so the stored node has a usable allocation size.
    EXPECT_EQ(node->mDescription.objectsize, (int)sizeof(Output));
}

// Plug-ins of one library share a PluginList record. A nested query on one of its handles sees the
// whole list, and the first entry stands for the library when it is unloaded.
TEST_F(Factory, LibraryListsShareOneRecord)
{
    // Header and handle array share one block: three unsigned ints follow the record, and mHandles
    // points just behind it. The count is set before the first registration receives the list.
    PluginList* list = (PluginList*)ZEVO_Memory_Calloc(sizeof(PluginList) + 3 * sizeof(unsigned int));
    ASSERT_NE(list, nullptr);
    list->mCount = 3;
    list->mHandles = (unsigned int*)(list + 1);
    ZEVO_DSP_DESCRIPTION dsp = makeDSP("Listed DSP");
    ZEVO_CODEC_DESCRIPTION codec = makeCodec("Listed Codec");
    ZEVO_OUTPUT_DESCRIPTION output = makeOutput("Listed Output");
    // Each call writes its handle straight into the slot of the shared list, so the slots fill in
    // registration order: DSP, codec, output.
    ASSERT_EQ(factory->registerDSP(&dsp, &list->mHandles[0], list, 0), ZEVO_OK);
    ASSERT_EQ(factory->registerCodec(&codec, &list->mHandles[1], 500, list), ZEVO_OK);
    ASSERT_EQ(factory->registerOutput(&output, &list->mHandles[2], list, 1), ZEVO_OK);

    for (unsigned int h : { list->mHandles[0], list->mHandles[1], list->mHandles[2] }) {
        int count = 0;
        ASSERT_EQ(system->getNumNestedPlugins(h, &count), ZEVO_OK);
        EXPECT_EQ(count, 3);
    }
    unsigned int nested = 0;
    ASSERT_EQ(system->getNestedPlugin(list->mHandles[0], 2, &nested), ZEVO_OK);
    EXPECT_EQ(nested, list->mHandles[2]);
    // Both index errors return the same code, so the captured log text tells which bound was hit:
    // 3 fails against the count of 3, and -1 fails the lower bound.
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(system->getNestedPlugin(list->mHandles[0], 3, &nested), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(capture.contains("index < info->mCount"));
    EXPECT_EQ(system->getNestedPlugin(list->mHandles[0], -1, &nested), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(capture.contains("index >= 0"));

    // The handles are copied out of the record first, because the checks below still need them
    // after the first entry has been unloaded.
    unsigned int first = list->mHandles[0];
    unsigned int codecHandle = list->mHandles[1];
    EXPECT_EQ(system->unloadPlugin(codecHandle), ZEVO_OK);
    CodecNode* codecNode = nullptr;
    EXPECT_EQ(factory->getCodec(codecHandle, &codecNode), ZEVO_OK) << "a non-first entry removes nothing";
    // Unloading the first entry takes all three plug-ins with it: the DSP and the codec can't be
    // found any more, and the number of outputs falls back to the built-in nine.
    EXPECT_EQ(system->unloadPlugin(first), ZEVO_OK);
    EXPECT_EQ(factory->getCodec(codecHandle, &codecNode), ZEVO_ERR_PLUGIN_UNAVAILABLE);
    DSPNode* dspNode = nullptr;
    EXPECT_EQ(factory->getDSP(first, &dspNode), ZEVO_ERR_PLUGIN_UNAVAILABLE);
    int outputs = 0;
    factory->getNumOutputs(&outputs);
    EXPECT_EQ(outputs, builtIns);
}

// Handle 1 is the first built-in output, registered without a library list. Such a plug-in acts as
// a list of one that holds itself: index 0 returns its own handle and the count is 1.
TEST_F(Factory, NestedWithoutList)
{
    unsigned int nested = 0;
    ASSERT_EQ(system->getNestedPlugin(1, 0, &nested), ZEVO_OK);
    EXPECT_EQ(nested, 1u);
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(system->getNestedPlugin(1, 1, &nested), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(capture.contains("index == 0"));
    int count = 0;
    ASSERT_EQ(system->getNumNestedPlugins(1, &count), ZEVO_OK);
    EXPECT_EQ(count, 1);
}

// The error has to leave the caller's variables alone, unlike registerDSP, which clears the
// handle. The starting values -1 and 7 would show a write.
TEST_F(Factory, NestedOfAHandleThatNamesNothing)
{
    // Never handed out, zero, and one whose plug-in was unloaded.
    ZEVO_DSP_DESCRIPTION d {};
    d.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
    std::strcpy(d.name, "Nested Gone");
    unsigned int gone = 0;
    ASSERT_EQ(system->registerDSP(&d, &gone), ZEVO_OK);
    ASSERT_EQ(system->unloadPlugin(gone), ZEVO_OK);
    for (unsigned int handle : { 0xFFFFFFu, 0u, gone }) {
        SCOPED_TRACE(handle);
        int count = -1;
        unsigned int nested = 7;
        EXPECT_EQ(system->getNumNestedPlugins(handle, &count), ZEVO_ERR_PLUGIN_UNAVAILABLE);
        EXPECT_EQ(count, -1);
        EXPECT_EQ(system->getNestedPlugin(handle, 0, &nested), ZEVO_ERR_PLUGIN_UNAVAILABLE);
        EXPECT_EQ(nested, 7u);
    }
}

// The longest accepted path has 255 characters. At 256 the call is refused outright instead of
// cutting the path, so the stored path is still empty.
TEST_F(Factory, PluginPathLimit)
{
    std::string longPath(256, 'p');
    EXPECT_EQ(factory->setPluginPath(longPath.c_str()), ZEVO_ERR_INVALID_PARAM);
    EXPECT_STREQ(factory->getPluginPath(), "");
    longPath.resize(255);
    EXPECT_EQ(factory->setPluginPath(longPath.c_str()), ZEVO_OK);
    EXPECT_EQ(std::string(factory->getPluginPath()), longPath);
}

TEST_F(Factory, LoadingAMissingLibraryIsNotFound)
{
    // Starts at 7 to show that a failed load sets the handle to 0.
    unsigned int handle = 7;
    EXPECT_EQ(system->loadPlugin("libanything.so", &handle, 0), ZEVO_ERR_FILE_NOTFOUND);
    EXPECT_EQ(handle, 0u);
}

} // namespace

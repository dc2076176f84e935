// Bank loads from memory and through the caller's file callbacks, a bank found by its path, a bank's bus and
// VCA lists, the sample-loading flush, plug-in registration and a cue that releases a sustain point, through the
// public interface.
#include "public_api_support.h"
#include "zevo.h"
#include "zevo_dsp_description.h"
#include "zevo_sarnel.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

using namespace Zevo;
using namespace PublicApiTest;

namespace {

// Creates a system ready to load banks; the caller releases it. With a mix file the output is
// written as 48 kHz stereo floats, otherwise it is discarded. The checks are expectations, not
// assertions, because a fatal assertion needs a function that returns void. Output, driver and
// format are set on the engine before initialize opens the output.
Sarnel::System* startSystem(unsigned int flags, const char* mixFile = nullptr)
{
    Sarnel::System* system = nullptr;
    EXPECT_EQ(Sarnel::System::create(&system), ZEVO_OK);
    Zevo::System* engine = nullptr;
    EXPECT_EQ(system->getLowLevelSystem(&engine), ZEVO_OK);
    if (mixFile) {
        EXPECT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
        EXPECT_EQ(engine->setDriver(4), ZEVO_OK); // 32-bit float samples
        EXPECT_EQ(engine->setSoftwareFormat(48000, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
    } else {
        EXPECT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    }
    // The last argument hands the mix file's path to the wave writer; it is null for the silent
    // output.
    EXPECT_EQ(system->initialize(32, flags, 0, (void*)mixFile), ZEVO_OK);
    return system;
}

// Reads through stream buffer iterators, which do not skip white space. A file that can't be
// opened gives an empty vector, so callers check for that.
std::vector<char> fileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

/// Plays "event:/Test" once to its end.
void playOnce(Sarnel::System* system)
{
    // The instance is released right after its start, which lets it play on and destroys it at its
    // end. Its handle turning invalid is therefore the sign that the event has finished.
    Sarnel::EventDescription* description = nullptr;
    ASSERT_EQ(system->getEvent("event:/Test", &description), ZEVO_OK);
    Sarnel::EventInstance* instance = nullptr;
    ASSERT_EQ(description->createInstance(&instance), ZEVO_OK);
    ASSERT_EQ(instance->start(), ZEVO_OK);
    ASSERT_EQ(instance->release(), ZEVO_OK);
    ASSERT_TRUE(updateUntil(system, [&] { return !Sarnel::isValidHandle(instance); }));
}

/// The frames of the left channel of a mix that are not silent.
size_t soundingFrames(const std::string& mix)
{
    // Samples are interleaved left, right, so every second one is the left channel; a trailing
    // half frame is skipped. Frames of exactly zero inside the sound are not counted either, so
    // callers compare with a tolerance.
    const std::vector<float> all = ZevoTest::readFloatData(mix);
    size_t sounding = 0;
    for (size_t i = 0; i + 1 < all.size(); i += 2)
        sounding += all[i] != 0.0f;
    return sounding;
}

// Memory from aligned_alloc has to go back through free; the default deleter of unique_ptr would
// use delete.
struct FreeDeleter
{
    void operator()(void* p) const { free(p); }
};

// The parameter holds the initialization flags, so each test runs with the loader threads and
// without them. Each test gets its own folder and a freshly written bank.
class PublicBankSource : public ::testing::TestWithParam<unsigned int>
{
protected:
    void SetUp() override { ASSERT_TRUE(writeTestBank(mFolder.path(), kFrames, &mBank, true)); }
    // Length of the event's waveform, and so the number of frames a mix of one playing should
    // sound: 0.2 seconds at 48 kHz.
    static const int kFrames = 9600;
    ZevoTest::TempFolder mFolder;
    TestBank mBank;
};

// A bank loaded from memory in either mode plays its event; the copying mode lets the caller free its buffer
// as soon as the call returns, the pointing mode reads an aligned buffer that lives until the unload.
TEST_P(PublicBankSource, ABankLoadedFromMemoryPlaysItsEventInEitherMode)
{
    const std::vector<char> bytes = fileBytes(mBank.bankPath);
    ASSERT_FALSE(bytes.empty());
    for (int mode : { ZEVO_SARNEL_LOAD_MEMORY, ZEVO_SARNEL_LOAD_MEMORY_POINT }) {
        SCOPED_TRACE(mode);
        const std::string mix = mFolder.file("memory" + std::to_string(mode) + ".wav");
        Sarnel::System* system = startSystem(GetParam(), mix.c_str());
        // The size is rounded up to a multiple of 32, as aligned_alloc requires. The pointing mode
        // refuses a pointer that is not aligned, and the copying mode gets the same buffer so that
        // the mode is the one difference.
        std::unique_ptr<char, FreeDeleter> buffer((char*)aligned_alloc(32, (bytes.size() + 31) / 32 * 32));
        memcpy(buffer.get(), bytes.data(), bytes.size());
        // Non-blocking, so that the load reads the bytes after the call has returned.
        Sarnel::Bank* bank = nullptr;
        ASSERT_EQ(system->loadBankMemory(buffer.get(), (int)bytes.size(), mode, ZEVO_SARNEL_LOAD_BANK_NONBLOCKING,
                                         &bank),
                  ZEVO_OK);
        ASSERT_NE(bank, nullptr);
        // In the pointing mode the buffer stays as it is: the bank reads it until it has been
        // unloaded, and it is freed at the end of the loop body, after the system's release.
        if (mode == ZEVO_SARNEL_LOAD_MEMORY) {
            memset(buffer.get(), 0, bytes.size()); // the runtime reads its own copy
            buffer.reset();
        }
        int state = -1;
        ASSERT_TRUE(updateUntil(system, [&] {
            // The call's result is ignored because a failed load returns its own error here while
            // still setting the state. The state alone decides when to stop waiting.
            bank->getLoadingState(&state);
            return state != ZEVO_SARNEL_LOADING_STATE_LOADING;
        }));
        ASSERT_EQ(state, ZEVO_SARNEL_LOADING_STATE_LOADED);
        playOnce(system);
        ASSERT_EQ(bank->unload(), ZEVO_OK);
        ASSERT_TRUE(updateUntil(system, [&] { return !Sarnel::isValidHandle(bank); }));
        ASSERT_EQ(system->release(), ZEVO_OK);
        // The mix is read after the release, when the writer is done with the file. The tolerance
        // of 64 frames leaves room for samples that are exactly zero.
        EXPECT_NEAR((double)soundingFrames(mix), kFrames, 64.0) << "the event's waveform is heard";
    }
}

TEST_P(PublicBankSource, AMemoryLoadRefusesAMisalignedPointerAnEmptyBufferAndAnUnknownMode)
{
    Sarnel::System* system = startSystem(GetParam());
    std::unique_ptr<char, FreeDeleter> buffer((char*)aligned_alloc(32, 64));
    // Each case breaks one rule and keeps the others. The first pointer is 16 bytes past a 32-byte
    // boundary, yet its 32 bytes still lie inside the buffer (16 + 32 = 48 of 64), so alignment is
    // the one thing to refuse.
    struct Case
    {
        const char* buffer;
        int length, mode;
    } cases[] = {
        { buffer.get() + 16, 32, ZEVO_SARNEL_LOAD_MEMORY_POINT },
        { buffer.get(), 0, ZEVO_SARNEL_LOAD_MEMORY },
        { buffer.get(), 0, ZEVO_SARNEL_LOAD_MEMORY_POINT },
        { buffer.get(), 64, 2 },
        { nullptr, 64, ZEVO_SARNEL_LOAD_MEMORY },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " " << c.mode);
        // Starts as a non-null pointer that is not a bank and is not dereferenced, so the null
        // check below proves that a refused call clears the output.
        Sarnel::Bank* bank = (Sarnel::Bank*)&buffer;
        EXPECT_EQ(system->loadBankMemory(c.buffer, c.length, c.mode, 0, &bank), ZEVO_ERR_INVALID_PARAM);
        EXPECT_EQ(bank, nullptr);
    }
    // Bytes that are no bank load and fail; a non-blocking load tells it through the bank's state.
    memset(buffer.get(), 0x5a, 64);
    Sarnel::Bank* bank = nullptr;
    // The same bytes fail in two ways: the blocking load returns the error and no bank, while the
    // non-blocking one returns OK with a handle whose state later turns to error.
    EXPECT_NE(system->loadBankMemory(buffer.get(), 64, ZEVO_SARNEL_LOAD_MEMORY, 0, &bank), ZEVO_OK);
    EXPECT_EQ(bank, nullptr);
    ASSERT_EQ(system->loadBankMemory(buffer.get(), 64, ZEVO_SARNEL_LOAD_MEMORY, ZEVO_SARNEL_LOAD_BANK_NONBLOCKING,
                                     &bank),
              ZEVO_OK);
    int state = -1;
    ASSERT_TRUE(updateUntil(system, [&] {
        bank->getLoadingState(&state);
        return state != ZEVO_SARNEL_LOADING_STATE_LOADING;
    }));
    EXPECT_EQ(state, ZEVO_SARNEL_LOADING_STATE_ERROR);
    // For a failed bank the call writes the state and also returns the error of the load, so a
    // result other than OK does not mean that the state was left unset.
    EXPECT_NE(bank->getLoadingState(&state), ZEVO_OK) << "the load's failure";
    int count = -1;
    EXPECT_EQ(system->getBankCount(&count), ZEVO_OK);
    EXPECT_EQ(count, 1) << "only the non-blocking load's bank stays";
    EXPECT_EQ(system->release(), ZEVO_OK);
}

/// File callbacks over the C library: the user data is the file's path.
struct FileCallbacks
{
    // The name argument is ignored, as the path comes in through the user data. The size is found
    // by seeking to the end, and the file is then rewound because reading has to begin at its
    // first byte.
    static ZEVO_RESULT open(const char*, unsigned int* size, void** handle, void* userdata)
    {
        FILE* file = fopen((const char*)userdata, "rb");
        if (!file)
            return ZEVO_ERR_FILE_NOTFOUND;
        fseek(file, 0, SEEK_END);
        *size = (unsigned int)ftell(file);
        fseek(file, 0, SEEK_SET);
        *handle = file;
        // Counted after the open has succeeded, so a missing file does not unbalance the
        // comparison with the closes.
        opened++;
        return ZEVO_OK;
    }
    static ZEVO_RESULT close(void* handle, void*)
    {
        fclose((FILE*)handle);
        closed++;
        return ZEVO_OK;
    }
    static ZEVO_RESULT read(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
    {
        *read = (unsigned int)fread(buffer, 1, size, (FILE*)handle);
        // A short read is reported as the end of the file, with the count still set: 100 bytes
        // left of 4096 asked for give a count of 100 and EOF. A read that ends exactly at the last
        // byte returns OK.
        return *read < size ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
    }
    // Positions are absolute, counted from the start of the file.
    static ZEVO_RESULT seek(void* handle, unsigned int position, void*)
    {
        return fseek((FILE*)handle, (long)position, SEEK_SET) == 0 ? ZEVO_OK : ZEVO_ERR_FILE_NOSEEK;
    }
    // Kept static because the callbacks are plain functions and their user data already carries
    // the path. The values outlast a test, so a test that compares them resets them first.
    static int opened, closed;
};
int FileCallbacks::opened = 0;
int FileCallbacks::closed = 0;

TEST_P(PublicBankSource, ABankLoadedThroughTheCallersCallbacksPlaysItsEvent)
{
    const std::string mix = mFolder.file("custom.wav");
    Sarnel::System* system = startSystem(GetParam(), mix.c_str());
    ZEVO_SARNEL_BANK_INFO info;
    memset(&info, 0, sizeof(info));
    // The size tells the runtime how much of the structure the caller filled in; members beyond it
    // count as not given, as the shortened size below shows.
    info.size = sizeof(info);
    info.opencallback = FileCallbacks::open;
    info.closecallback = FileCallbacks::close;
    info.readcallback = FileCallbacks::read;
    info.seekcallback = FileCallbacks::seek;

    Sarnel::Bank* bank = nullptr;
    // The refused variants are made on a copy, so that info stays complete for the real load.
    ZEVO_SARNEL_BANK_INFO partial = info;
    partial.seekcallback = nullptr;
    EXPECT_EQ(system->loadBankCustom(&partial, 0, &bank), ZEVO_ERR_INVALID_PARAM) << "all four callbacks";
    partial = info;
    // A length of 4 with a null user data pointer: there would be nothing to copy the bytes from.
    partial.userdatalength = 4;
    EXPECT_EQ(system->loadBankCustom(&partial, 0, &bank), ZEVO_ERR_INVALID_PARAM) << "user data of a length";
    // The size now ends just before the seek callback. The pointer itself is set, but it lies
    // outside the stated size, so the call is refused as if it were missing.
    partial.size = (int)offsetof(ZEVO_SARNEL_BANK_INFO, seekcallback);
    partial.userdatalength = 0;
    EXPECT_EQ(system->loadBankCustom(&partial, 0, &bank), ZEVO_ERR_INVALID_PARAM) << "read up to its size";
    EXPECT_EQ(system->loadBankCustom(nullptr, 0, &bank), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(bank, nullptr);

    // The user data's bytes are copied: the path's buffer is overwritten once the call has returned.
    std::vector<char> path(mBank.bankPath.begin(), mBank.bankPath.end());
    // The terminating zero is part of the copied bytes, since the open callback passes them to
    // fopen as a C string.
    path.push_back(0);
    info.userdata = path.data();
    info.userdatalength = (int)path.size();
    // The run with the other loader setting may have left its counts behind.
    FileCallbacks::opened = FileCallbacks::closed = 0;
    ASSERT_EQ(system->loadBankCustom(&info, ZEVO_SARNEL_LOAD_BANK_NONBLOCKING, &bank), ZEVO_OK);
    // Overwrites the terminator too, so a runtime that kept the pointer could not open the bank.
    std::fill(path.begin(), path.end(), 'x');
    int state = -1;
    ASSERT_TRUE(updateUntil(system, [&] {
        bank->getLoadingState(&state);
        return state != ZEVO_SARNEL_LOADING_STATE_LOADING;
    }));
    ASSERT_EQ(state, ZEVO_SARNEL_LOADING_STATE_LOADED);
    // How often the runtime opens the file is left to it; the test asks for at least one open and,
    // at the end, as many closes.
    EXPECT_GE(FileCallbacks::opened, 1);
    playOnce(system);
    ASSERT_EQ(bank->unload(), ZEVO_OK);
    ASSERT_TRUE(updateUntil(system, [&] { return !Sarnel::isValidHandle(bank); }));
    ASSERT_EQ(system->release(), ZEVO_OK);
    // Compared after the release, when the runtime has no more use for a file it kept open.
    EXPECT_EQ(FileCallbacks::closed, FileCallbacks::opened);
    EXPECT_NEAR((double)soundingFrames(mix), kFrames, 64.0) << "the event's waveform is heard";
}

TEST_P(PublicBankSource, GetBankFindsALoadedBankByItsPathAndRefusesAnUnknownOne)
{
    Sarnel::System* system = startSystem(GetParam());
    Sarnel::Bank* loaded = nullptr;
    ASSERT_EQ(system->loadBankFile(mBank.bankPath.c_str(), 0, &loaded), ZEVO_OK);
    // The second spelling shows that the lookup ignores case in the prefix and in the name.
    for (const char* path : { "bank:/Test", "BANK:/test" }) {
        Sarnel::Bank* found = nullptr;
        EXPECT_EQ(system->getBank(path, &found), ZEVO_OK) << path;
        EXPECT_EQ(found, loaded) << path;
    }
    // Starts at a real bank so that the null below proves a failed lookup clears the output.
    Sarnel::Bank* found = loaded;
    EXPECT_EQ(system->getBank("bank:/Missing", &found), ZEVO_ERR_OBJECT_NOTFOUND);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(system->getBank(nullptr, &found), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(system->getBank("bank:/Test", nullptr), ZEVO_ERR_INVALID_PARAM);
    ASSERT_EQ(loaded->unload(), ZEVO_OK);
    // The unload is carried out by a later update, so the path is looked up again once the handle
    // has turned invalid.
    ASSERT_TRUE(updateUntil(system, [&] { return !Sarnel::isValidHandle(loaded); }));
    EXPECT_EQ(system->getBank("bank:/Test", &found), ZEVO_ERR_OBJECT_NOTFOUND) << "unloaded";
    EXPECT_EQ(system->release(), ZEVO_OK);
}

// The lists hand out the handles the lookups by path give; an event's own buses are not listed.
TEST_P(PublicBankSource, ABanksBusAndVCAListsHoldItsGlobalBusesAndItsVCAs)
{
    Sarnel::System* system = startSystem(GetParam());
    Sarnel::Bank* bank = nullptr;
    ASSERT_EQ(system->loadBankFile(mBank.bankPath.c_str(), 0, &bank), ZEVO_OK);
    Sarnel::Bus* group = nullptr;
    Sarnel::Bus* master = nullptr;
    Sarnel::VCA* fader = nullptr;
    // The master bus is looked up by its id, the other two objects by their paths. The list must
    // then return these very handles.
    const ZEVO_GUID masterId = masterBusId();
    ASSERT_EQ(system->getBus("bus:/Group", &group), ZEVO_OK);
    ASSERT_EQ(system->getBusByID(&masterId, &master), ZEVO_OK);
    ASSERT_EQ(system->getVCA("vca:/Fader", &fader), ZEVO_OK);

    int count = -1;
    ASSERT_EQ(bank->getBusCount(&count), ZEVO_OK);
    EXPECT_EQ(count, 2);
    // Has more room than needed, so a third bus would show in the count instead of being cut off.
    Sarnel::Bus* buses[4] = {};
    ASSERT_EQ(bank->getBusList(buses, 4, &count), ZEVO_OK);
    ASSERT_EQ(count, 2);
    // Either order is accepted, as the list promises none.
    EXPECT_TRUE((buses[0] == group && buses[1] == master) || (buses[0] == master && buses[1] == group))
        << buses[0] << " " << buses[1];
    // With room for one, the count tells how many handles were written, not how many buses the
    // bank has.
    ASSERT_EQ(bank->getBusList(buses, 1, &count), ZEVO_OK);
    EXPECT_EQ(count, 1) << "no more than the capacity";
    ASSERT_EQ(bank->getVCACount(&count), ZEVO_OK);
    EXPECT_EQ(count, 1);
    Sarnel::VCA* vcas[2] = {};
    ASSERT_EQ(bank->getVCAList(vcas, 2, &count), ZEVO_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(vcas[0], fader);
    EXPECT_EQ(bank->getVCAList(nullptr, 2, &count), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(bank->getBusList(buses, -1, &count), ZEVO_ERR_INVALID_PARAM);

    // A bank that failed to load has nothing to list.
    Sarnel::Bank* failed = nullptr;
    const std::string missing = mFolder.file("missing.bank");
    // Loaded without blocking because this way of loading still gives a handle when the file is
    // missing, and the handle is needed to ask the failed bank for its lists.
    ASSERT_EQ(system->loadBankFile(missing.c_str(), ZEVO_SARNEL_LOAD_BANK_NONBLOCKING, &failed), ZEVO_OK);
    int state = -1;
    ASSERT_TRUE(updateUntil(system, [&] {
        failed->getLoadingState(&state);
        return state == ZEVO_SARNEL_LOADING_STATE_ERROR;
    }));
    EXPECT_EQ(failed->getBusCount(&count), ZEVO_ERR_NOT_READY);
    EXPECT_EQ(failed->getVCACount(&count), ZEVO_ERR_NOT_READY);
    EXPECT_EQ(system->release(), ZEVO_OK);
}

TEST_P(PublicBankSource, FlushSampleLoadingReturnsOnceTheSampleDataHasLoaded)
{
    Sarnel::System* system = startSystem(GetParam());
    Sarnel::Bank* bank = nullptr;
    ASSERT_EQ(system->loadBankFile(mBank.bankPath.c_str(), ZEVO_SARNEL_LOAD_BANK_NONBLOCKING, &bank), ZEVO_OK);
    // No update is called in this test: the flush itself has to bring the work to its end, also
    // when there are no loader threads.
    ASSERT_EQ(system->flushSampleLoading(), ZEVO_OK);
    int state = -1;
    ASSERT_EQ(bank->getLoadingState(&state), ZEVO_OK);
    EXPECT_EQ(state, ZEVO_SARNEL_LOADING_STATE_LOADED) << "the flush waits for the banks too";
    // Asked for after the first flush, because the bank has to be loaded before its sample data
    // can be. The second flush then waits for the samples.
    ASSERT_EQ(bank->loadSampleData(), ZEVO_OK);
    ASSERT_EQ(system->flushSampleLoading(), ZEVO_OK);
    ASSERT_EQ(bank->getSampleLoadingState(&state), ZEVO_OK);
    EXPECT_EQ(state, ZEVO_SARNEL_LOADING_STATE_LOADED);
    EXPECT_EQ(system->release(), ZEVO_OK);
}

// Walks the engine's list of DSP plug-ins and compares names. It returns a count instead of a yes
// or no, so a plug-in registered twice would show as 2.
int pluginsNamed(Sarnel::System* system, const char* name)
{
    Zevo::System* engine = nullptr;
    EXPECT_EQ(system->getLowLevelSystem(&engine), ZEVO_OK);
    int count = 0, named = 0;
    EXPECT_EQ(engine->getNumPlugins(ZEVO_PLUGINTYPE_DSP, &count), ZEVO_OK);
    for (int i = 0; i < count; i++) {
        unsigned int handle = 0;
        // Room for 32 characters and the terminating zero.
        char pluginName[33] = {};
        EXPECT_EQ(engine->getPluginHandle(ZEVO_PLUGINTYPE_DSP, i, &handle), ZEVO_OK);
        EXPECT_EQ(engine->getPluginInfo(handle, nullptr, pluginName, (int)sizeof(pluginName), nullptr), ZEVO_OK);
        named += strcmp(pluginName, name) == 0;
    }
    return named;
}

TEST_P(PublicBankSource, RegisterPluginMakesThePluginKnownToTheEngineAndUnregisterForgetsIt)
{
    Sarnel::System* system = startSystem(GetParam());
    ZEVO_DSP_DESCRIPTION description;
    // Zeroes the callbacks and parameters, so the plug-in is described by nothing but the fields
    // set below.
    memset(&description, 0, sizeof(description));
    description.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
    strcpy(description.name, "Public Test Plug-in");
    description.version = 1;
    description.numinputbuffers = 1;
    description.numoutputbuffers = 1;
    ASSERT_EQ(system->registerPlugin(&description), ZEVO_OK);
    // The engine's list is read after a flush, so that a queued registration has reached it; the
    // same goes for the removal below.
    ASSERT_EQ(system->flushCommands(), ZEVO_OK);
    EXPECT_EQ(pluginsNamed(system, "Public Test Plug-in"), 1);
    ASSERT_EQ(system->unregisterPlugin("Public Test Plug-in"), ZEVO_OK);
    ASSERT_EQ(system->flushCommands(), ZEVO_OK);
    EXPECT_EQ(pluginsNamed(system, "Public Test Plug-in"), 0);

    EXPECT_EQ(system->registerPlugin(nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(system->unregisterPlugin(nullptr), ZEVO_ERR_INVALID_PARAM);
    // A name of 128 characters is refused as a bad argument, not reported as an unknown plug-in.
    const std::string tooLong(128, 'n');
    EXPECT_EQ(system->unregisterPlugin(tooLong.c_str()), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(system->release(), ZEVO_OK);
}

/// The frames of the left channel of a mix.
std::vector<float> leftChannel(const std::string& mix)
{
    const std::vector<float> all = ZevoTest::readFloatData(mix);
    std::vector<float> left;
    for (size_t i = 0; i + 1 < all.size(); i += 2)
        left.push_back(all[i]);
    return left;
}

// An event whose timeline holds at a sustain point halfway through its waveform plays on while held (long
// past the waveform's length) and ends once a cue is triggered; an event without sustain points refuses
// the cue at once.
TEST_P(PublicBankSource, TriggeringACueReleasesTheSustainPoint)
{
    {
        // The fixture's bank has no sustain point, so it serves for the refusal. This system is
        // released before the second one starts.
        Sarnel::System* system = startSystem(GetParam());
        Sarnel::Bank* bank = nullptr;
        Sarnel::EventDescription* description = nullptr;
        Sarnel::EventInstance* instance = nullptr;
        ASSERT_EQ(system->loadBankFile(mBank.bankPath.c_str(), 0, &bank), ZEVO_OK);
        ASSERT_EQ(system->getEvent("event:/Test", &description), ZEVO_OK);
        ASSERT_EQ(description->createInstance(&instance), ZEVO_OK);
        EXPECT_EQ(instance->triggerCue(), ZEVO_ERR_OBJECT_NOTFOUND) << "no sustain point to release";
        ASSERT_EQ(system->release(), ZEVO_OK);
    }
    ZevoTest::TempFolder folder;
    TestBank held;
    // The last argument puts the sustain point at frame 4800 of 9600.
    ASSERT_TRUE(writeTestBank(folder.path(), kFrames, &held, false, false, false, kFrames / 2));
    const std::string mix = folder.file("cue.wav");
    Sarnel::System* system = startSystem(GetParam(), mix.c_str());
    Sarnel::Bank* bank = nullptr;
    Sarnel::EventDescription* description = nullptr;
    Sarnel::EventInstance* instance = nullptr;
    ASSERT_EQ(system->loadBankFile(held.bankPath.c_str(), 0, &bank), ZEVO_OK);
    ASSERT_EQ(system->getEvent("event:/Test", &description), ZEVO_OK);
    ASSERT_EQ(description->createInstance(&instance), ZEVO_OK);
    // The log is shared, so entries from an earlier test are cleared before the callback is set;
    // otherwise the wait for the start would end at once.
    CallbackLog& log = CallbackLog::reset();
    ASSERT_EQ(instance->setCallback(CallbackLog::callback, ZEVO_SARNEL_EVENT_CALLBACK_STARTED), ZEVO_OK);
    ASSERT_EQ(instance->start(), ZEVO_OK);
    // Released while it will be held: it stays alive because it has not ended, and it goes by
    // itself once the cue lets it finish.
    ASSERT_EQ(instance->release(), ZEVO_OK);
    Zevo::System* engine = nullptr;
    ASSERT_EQ(system->getLowLevelSystem(&engine), ZEVO_OK);
    Zevo::ChannelGroup* master = nullptr;
    ASSERT_EQ(engine->getMasterChannelGroup(&master), ZEVO_OK);
    // Its sample data may load on the loader thread first: the hold is counted from the start.
    ASSERT_TRUE(updateUntil(system, [&] { return !log.types().empty(); })) << "started";
    unsigned long long started = 0, clock = 0;
    ASSERT_EQ(master->getDSPClock(&started, nullptr), ZEVO_OK);
    // The clock counts mixed frames, so the wait lasts 4 * 9600 = 38400 frames from the start,
    // whatever the speed of the machine. Without the hold the event would have ended after about
    // 9600.
    ASSERT_TRUE(updateUntil(system, [&] {
        return master->getDSPClock(&clock, nullptr) == ZEVO_OK && clock > started + 4 * kFrames;
    }));
    EXPECT_TRUE(Sarnel::isValidHandle(instance)) << "held at the sustain point, four times the waveform's length on";
    ASSERT_EQ(instance->triggerCue(), ZEVO_OK);
    ASSERT_TRUE(updateUntil(system, [&] { return !Sarnel::isValidHandle(instance); })) << "the cue lets it end";
    // Mixes some more blocks after the event's end, so that the file closes with the silence the
    // last check looks for.
    for (int i = 0; i < 16; i++)
        ASSERT_EQ(system->update(), ZEVO_OK);
    ASSERT_EQ(system->release(), ZEVO_OK);
    const std::vector<float> left = leftChannel(mix);
    ASSERT_GT(left.size(), (size_t)(4 * kFrames));
    // Index of the last frame that is not silent. It has to lie past 38400, where the cue came,
    // and at least 512 frames before the end of the mix.
    size_t last = 0;
    for (size_t i = 0; i < left.size(); i++)
        if (left[i] != 0.0f)
            last = i;
    EXPECT_GT(last, (size_t)(4 * kFrames)) << "the event is heard past the cue";
    EXPECT_LT(last + 512, left.size()) << "and silent after it ended";
}

// Runs each test twice, once with no flags and once without loader threads.
INSTANTIATE_TEST_SUITE_P(Loaders, PublicBankSource,
                         ::testing::Values(0u, (unsigned int)ZEVO_SARNEL_INIT_NO_LOADER_THREADS),
                         [](const ::testing::TestParamInfo<unsigned int>& info) {
                             // A parameter of 0 gives Threaded; the flag gives FromUpdate.
                             return std::string(info.param ? "FromUpdate" : "Threaded");
                         });

} // namespace

// The command capture: the header and initial state a capture begins with, one frame line per update that
// executed commands, command lines as the parser reads them back, lines cut to the line buffer, and the text
// sent in chunks that end at line feeds.
#include "capture_test_support.h"
#include "public_event_fixture.h"
#include "zevo.h"
#include "zevo_asynccommand_impl.h"
#include "zevo_shadow_bank.h"
#include "zevo_memory.h"
#include "zevo_globals.h"
#include "zevo_asynccommand_loads.h"
#include "zevo_asynccommandparser.h"
#include "zevo_asynccommandplayback.h"
#include "zevo_asynccommandprinter.h"
#include "zevo_playback_timeline.h"
#include "zevo_runtime_services.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <new>
#include <stddef.h>
#include <stdio.h>
#include <sstream>
#include <string.h>
#include <string>
#include <vector>

using namespace Zevo;
using namespace PublicApiTest;

namespace {

// Routes every chunk the capture sends into mChunks but leaves the capture switched off. A test
// then either calls startCapture() to drive it through the system, or builds a printer of its own
// in mStorage and writes to it directly.
class CommandCapture : public ::testing::Test
{
protected:
    // The callback is in place before a test can enable the capture, so the header chunk already
    // has a receiver. If an assertion fails here, the test body is skipped but TearDown still
    // runs.
    void SetUp() override
    {
        mSystem = startSystem(false);
        mManager = managerOf(mSystem);
        ASSERT_EQ(mManager->monitoring()->setDataCallback(&Chunks::callback, &mChunks), ZEVO_OK);
    }
    void TearDown() override
    {
        // The printer was placed in mStorage, so its destructor is called by hand and nothing is
        // deleted. That comes before the system's release because the printer was built on that
        // system's manager.
        if (mPrinter) {
            mPrinter->~MonitoringCommandPrinter();
        }
        EXPECT_EQ(mSystem->release(), ZEVO_OK);
    }
    void startCapture()
    {
        // Enabling the subtype is followed by one update, and only then is a printer looked for.
        // The header and initial state are therefore already in mChunks when this returns.
        ASSERT_EQ(mManager->monitoring()->setDataSubTypeEnabled(Monitoring::CommandCapture, true), ZEVO_OK);
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
        ASSERT_TRUE(mManager->asyncManager()->hasPrinters());
    }

    Sarnel::System* mSystem = nullptr;
    Manager* mManager = nullptr;
    Chunks mChunks;
    // Stays null unless a test builds a printer itself; TearDown relies on that to know whether
    // there is something to destroy.
    MonitoringCommandPrinter* mPrinter = nullptr;
    // Raw storage rather than a member object, because the printer needs mManager, which exists
    // only after SetUp.
    alignas(MonitoringCommandPrinter) unsigned char mStorage[sizeof(MonitoringCommandPrinter)];
};

// What listener 0 prints while nobody has changed it. The tests compare it as a whole line and
// also filter by it, so it has to match the printer's number format to the letter.
const char* const kDefaultListener = "System::setListenerAttributes, 0, {{0,0,0},{0,0,0},{0,0,1},{0,1,0}}";

TEST_F(CommandCapture, AnEmptySystemBeginsWithTheHeaderAndItsListener)
{
    startCapture();
    const std::vector<std::string> lines = linesOf(mChunks.all());
    // Checked before the lines are indexed, so a short capture stops here instead of reading past
    // the vector. The exact count comes last, after the single lines have reported their own
    // differences.
    ASSERT_GE(lines.size(), 14u);
    EXPECT_EQ(lines[0], "Playback::frame, 0");
    EXPECT_EQ(lines[1], "Playback::version, 2, 67846");
    EXPECT_EQ(lines[2], "#");
    EXPECT_EQ(lines[3], "# Zevo Sarnel playback recording");
    EXPECT_EQ(lines[4], "#   Zevo Version = 10906");
    // rfind with position 0 can match only at the start of the line, so this is a prefix test. The
    // values behind the prefix depend on the configuration and are left open.
    EXPECT_EQ(lines[5].rfind("#   SoftwareChannelCount = ", 0), 0u);
    EXPECT_EQ(lines[6].rfind("#   Initialize = { 32,", 0), 0u);
    EXPECT_EQ(lines[7].rfind("#   AdvSettings = { ", 0), 0u);
    EXPECT_EQ(lines[8].rfind("#   SarnelAdvSettings = { ", 0), 0u);
    EXPECT_EQ(lines[9], "#");
    EXPECT_EQ(lines[10].rfind("Playback::frame, ", 0), 0u);
    EXPECT_EQ(lines[11], "# Printing initial instance state");
    EXPECT_EQ(lines[12], kDefaultListener);
    EXPECT_EQ(lines[13], "# Finished printing initial instance state");
    EXPECT_EQ(lines.size(), 14u);
    for (const std::string& chunk : mChunks.texts)
        EXPECT_EQ(chunk.back(), '\n');
}

TEST_F(CommandCapture, UpdatesWithCommandsOpenAFrameAndTheLinesReadBack)
{
    startCapture();
    // Drops the header and initial state, so that from here on mChunks holds only what later
    // updates write.
    mChunks.texts.clear();
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_TRUE(mChunks.texts.empty()) << "updates without commands write no frame line";

    // Negative zero is put in two places on purpose: in the first vector it is expected back as
    // -0, in the third as plain 0.
    ZEVO_3D_ATTRIBUTES moved = { { 1.5f, -0.0f, 2 }, { 0, 0, 0 }, { -0.0f, 0, 1 }, { 0, 1, 0 } };
    ASSERT_EQ(mSystem->setListenerAttributes(0, &moved), ZEVO_OK);
    ASSERT_EQ(mSystem->setNumListeners(2), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    const std::vector<std::string> lines = linesOf(mChunks.all());
    ASSERT_EQ(lines.size(), 3u) << mChunks.all();
    EXPECT_EQ(lines[0].rfind("Playback::frame, ", 0), 0u);
    EXPECT_NE(lines[0], "Playback::frame, 0") << "the delta covers the updates without a frame line";
    EXPECT_EQ(lines[1], "System::setListenerAttributes, 0, {{1.5,-0,2},{0,0,0},{0,0,1},{0,1,0}}");
    EXPECT_EQ(lines[2], "System::setNumListeners, 2");

    // Every line the capture wrote parses and prints back as it stands.
    AsyncCommandParser parser;
    DynamicArray<uint8_t> commands;
    for (const std::string& text : lines) {
        // A vector adds no terminator of its own, so one is pushed by hand. Working on a copy also
        // keeps lines unchanged for the comparison at the end.
        std::vector<char> line(text.begin(), text.end());
        line.push_back('\0');
        int code = -1;
        ASSERT_EQ(parser.parseLine(line.data(), CAPTURE_ENGINE_VERSION, &commands, &code), ZEVO_OK) << text;
    }
    std::vector<std::string> printed;
    // The parsed records lie back to back in one byte array and differ in size, so the loop steps
    // by each record's commandSize instead of an index.
    for (int at = 0; at < commands.count();) {
        AsyncCommand* command = reinterpret_cast<AsyncCommand*>(commands.data() + at);
        char text[1024];
        command->printCall(text, sizeof(text));
        printed.push_back(text);
        // The size is read before the destructor runs, since the record may not be used after it.
        // The array holds plain bytes and would not destroy the records itself.
        at += command->commandSize;
        command->~AsyncCommand();
    }
    EXPECT_EQ(printed, lines);
}

// Builds the text form a capture uses: lower-case hex with leading zeros, where the first two
// bytes of Data4 make the fourth group and the other six the last. The result has 32 digits, four
// dashes and two braces, 38 characters, which fits the buffer.
std::string guidText(const ZEVO_GUID& id)
{
    char text[64];
    snprintf(text, sizeof(text), "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", id.Data1, id.Data2, id.Data3,
             id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    return text;
}

std::string handleText(const void* object) { return std::to_string(handleOf(object)); }

/// The lines between the initial state's two comments.
std::vector<std::string> initialState(const std::string& capture)
{
    const std::vector<std::string> lines = linesOf(capture);
    std::vector<std::string> state;
    bool inside = false;
    for (const std::string& line : lines) {
        if (line == "# Finished printing initial instance state")
            break;
        if (inside)
            state.push_back(line);
        // Set after the push above, so the opening comment itself is not collected; the break
        // keeps the closing one out as well. A capture without the opening comment gives an empty
        // list.
        inside = inside || line == "# Printing initial instance state";
    }
    return state;
}

/// A capture that begins on a system with a bank loaded and instances alive.
class CaptureOfState : public PublicEvent
{
protected:
    // Only sets the flag. Starting the system is left to each test, because they pass different
    // init flags to start().
    void SetUp() override { mMixer = true; }
    // Called once the state has been built up. The calls made before it were not captured, so they
    // can show up only through the initial state that the first update with the capture enabled
    // writes.
    void capture()
    {
        ASSERT_EQ(mManager->monitoring()->setDataCallback(&Chunks::callback, &mChunks), ZEVO_OK);
        ASSERT_EQ(mManager->monitoring()->setDataSubTypeEnabled(Monitoring::CommandCapture, true), ZEVO_OK);
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
    }
    Chunks mChunks;
};

TEST_F(CaptureOfState, TheInitialStateRecreatesBanksLookupsValuesAndInstances)
{
    // Sample data loads in the update, so that the first instance is surely playing when the capture begins.
    start(ZEVO_SARNEL_INIT_NO_LOADER_THREADS);
    Sarnel::Bus* bus = nullptr;
    Sarnel::VCA* vca = nullptr;
    ASSERT_EQ(mSystem->getBus("bus:/Group", &bus), ZEVO_OK);
    ASSERT_EQ(mSystem->getVCA("vca:/Fader", &vca), ZEVO_OK);
    // The values set here and below (0.5, 0.25, 7, 40) are exact in binary floating point, so they
    // print short and can be compared as text.
    ASSERT_EQ(bus->setVolume(0.5f), ZEVO_OK);
    ASSERT_EQ(bus->setMute(true), ZEVO_OK);
    ASSERT_EQ(vca->setVolume(0.25f), ZEVO_OK);
    Sarnel::ParameterInstance* speed = nullptr;
    ASSERT_EQ(mInstance->getParameter("Speed", &speed), ZEVO_OK);
    ASSERT_EQ(speed->setValue(7.0f), ZEVO_OK);
    typedef AsyncCommand_eventInstance_setValue Value;
    // Volume and property go in as command records. The lambda constructs the record in the memory
    // it is given, and the record names its instance by handle, not by pointer.
    ASSERT_EQ(submit<Value>([&](void* m) {
                  Value* c = new (m) Value(handleOf(mInstance), Value::Volume);
                  c->mValue = 0.5f;
                  return c;
              }),
              ZEVO_OK);
    ASSERT_EQ(submit<Value>([&](void* m) {
                  Value* c = new (m) Value(handleOf(mInstance), Value::Property);
                  // The index selects the property and is written as a number: the expected line
                  // for this call ends in "4, 40".
                  c->mIndex = ZEVO_SARNEL_EVENT_PROPERTY_MAXIMUM_DISTANCE;
                  c->mValue = 40.0f;
                  return c;
              }),
              ZEVO_OK);
    ASSERT_EQ(mInstance->start(), ZEVO_OK);
    // A second instance, paused before it ever played, and left at its defaults otherwise.
    Sarnel::EventInstance* waiting = nullptr;
    ASSERT_EQ(mDescription->createInstance(&waiting), ZEVO_OK);
    // This instance is never started, so its expected lines end with setPaused and have neither a
    // timeline position nor a start. Its parameter is looked up but not set, which gives a
    // getParameter line without a setValue line.
    ASSERT_EQ(waiting->setPaused(true), ZEVO_OK);
    Sarnel::ParameterInstance* waitingSpeed = nullptr;
    ASSERT_EQ(waiting->getParameter("Speed", &waitingSpeed), ZEVO_OK);
    // Gives the started instance time to get under way, so that its timeline has moved before the
    // capture begins.
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
    capture();
    // Where the playing instance's timeline stands, in whole milliseconds.
    const uint32_t played = shadow()->instance()->timeline().getPosition() / 48u;
    // The position counts 48 units to the millisecond and the division drops the rest: 4800 gives
    // 100, while 47 would give 0 and fail here.
    ASSERT_GT(played, 0u) << "the first instance plays";

    const std::string bank = handleText(mLoaded), description = handleText(mDescription);
    const std::string first = handleText(mInstance), second = handleText(waiting);
    // The order matters as much as the text. A line that introduces a handle stands before the
    // lines that use it: the bank before its list items, the description before createInstance,
    // the instance before its parameter. Values are set before the start, and the listener stands
    // between the bank items and the instances.
    const std::vector<std::string> expected = {
        "System::loadBankFile, " + mBank.bankPath + ", 0, " + bank,
        "Playback::loadBankFinished, " + guidText(bankId()) + ", " + bank + ", 0",
        "Bank::getEventListItem, " + bank + ", 0, " + guidText(eventId()) + ", " + description,
        "Bank::getBusListItem, " + bank + ", 0, " + guidText(groupBusId()) + ", " + handleText(bus),
        "Bus::setVolume, " + handleText(bus) + ", 0.5",
        "Bus::setMute, " + handleText(bus) + ", true",
        "Bank::getVCAListItem, " + bank + ", 0, " + guidText(vcaId()) + ", " + handleText(vca),
        "VCA::setVolume, " + handleText(vca) + ", 0.25",
        kDefaultListener,
        "EventDescription::createInstance, " + description + ", " + first,
        "EventInstance::getParameter, " + first + ", Speed, " + handleText(speed),
        "ParameterInstance::setValue, " + handleText(speed) + ", 7",
        "EventInstance::setVolume, " + first + ", 0.5",
        "EventInstance::setProperty, " + first + ", 4, 40",
        "EventInstance::setTimelinePosition, " + first + ", " + std::to_string(played),
        "EventInstance::start, " + first,
        "EventDescription::createInstance, " + description + ", " + second,
        "EventInstance::getParameter, " + second + ", Speed, " + handleText(waitingSpeed),
        "EventInstance::setPaused, " + second + ", true",
    };
    // Comparing the whole list also catches surplus lines, such as a value written although it is
    // still at its default.
    EXPECT_EQ(initialState(mChunks.all()), expected) << mChunks.all();
}

TEST_F(CaptureOfState, AReleasedPlayingInstanceIsStartedAndReleasedAgain)
{
    start(0);
    ASSERT_EQ(mInstance->start(), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    // Released while it plays: the handle stays valid until the sound ends, so the capture still
    // has to describe the instance.
    ASSERT_EQ(mInstance->release(), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ASSERT_TRUE(Sarnel::isValidHandle(mInstance)) << "it plays on until its end";
    capture();
    const std::vector<std::string> state = initialState(mChunks.all());
    const std::string first = handleText(mInstance);
    // Only the last two lines are of interest, and this check keeps the index size() - 2 in range.
    // The start has to come before the release, as it did in the session.
    ASSERT_GE(state.size(), 3u);
    EXPECT_EQ(state[state.size() - 2], "EventInstance::start, " + first);
    EXPECT_EQ(state.back(), "EventInstance::release, " + first);
}

/// The custom file callbacks of a bank: the file named by the user data, read with the C library.
struct StdioBank
{
    // Ignores the name it is given and opens the path in the user data. The FILE becomes the
    // handle, which close() gives back.
    static ZEVO_RESULT open(const char*, unsigned int* size, void** handle, void* userData)
    {
        FILE* file = fopen((const char*)userData, "rb");
        if (!file)
            return ZEVO_ERR_FILE_NOTFOUND;
        // The size is taken by seeking to the end. Without the seek back, the first read would
        // begin there and deliver nothing.
        fseek(file, 0, SEEK_END);
        *size = (unsigned int)ftell(file);
        fseek(file, 0, SEEK_SET);
        *handle = file;
        return ZEVO_OK;
    }
    static ZEVO_RESULT close(void* handle, void*) { return fclose((FILE*)handle) == 0 ? ZEVO_OK : ZEVO_ERR_FILE_BAD; }
    // A short read reports the end of the file but still stores the bytes that came: asking for
    // 4096 with 100 left sets read to 100 and returns ZEVO_ERR_FILE_EOF.
    static ZEVO_RESULT read(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
    {
        *read = (unsigned int)fread(buffer, 1, size, (FILE*)handle);
        return *read < size ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
    }
    static ZEVO_RESULT seek(void* handle, unsigned int position, void*)
    {
        return fseek((FILE*)handle, (long)position, SEEK_SET) == 0 ? ZEVO_OK : ZEVO_ERR_FILE_NOSEEK;
    }
};

// Loads the same bank three ways, each in a system of its own, and turns the capture on only after
// the load has finished. The load line therefore comes from the bank's recorded state, not from
// the command as it ran.
TEST(CaptureOfBanks, BanksFromMemoryOrCallbacksLoadAndAreWrittenInTheirLoadForm)
{
    ZevoTest::TempFolder folder;
    TestBank bank;
    ASSERT_TRUE(writeTestBank(folder.path(), 4800, &bank));
    std::vector<unsigned char> bytes;
    {
        FILE* file = fopen(bank.bankPath.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        // An int, so that a byte of 0xFF in the bank is not mistaken for EOF.
        int c = 0;
        while ((c = fgetc(file)) != EOF)
            bytes.push_back((unsigned char)c);
        fclose(file);
    }
    // Copied and InPlace are written under the same command name; only the mode number near the
    // end of the line tells them apart.
    enum Source { Copied, InPlace, Callbacks };
    struct Case
    {
        Source source;
        const char* written;
    } cases[] = { { Copied, "System::loadBankMemory, " },
                  { InPlace, "System::loadBankMemory, " },
                  { Callbacks, "System::loadBankCustom, {}, 0, " } };
    for (const Case& c : cases) {
        Sarnel::System* system = startSystem(false);
        Manager* manager = managerOf(system);
        // The caller's copy: freed at once when the runtime copies it, kept aligned while it is used in place.
        std::vector<unsigned char>* callers = new std::vector<unsigned char>(bytes);
        // Allocated in every case to keep the loop simple, though only InPlace hands it over.
        void* inPlace = gGlobals->mMemPool->allocAligned(bytes.size(), 32, ZEVO_SRC, __LINE__, 0, false);
        ASSERT_NE(inPlace, nullptr);
        memcpy(inPlace, bytes.data(), bytes.size());
        uint32_t handle = 0;
        if (c.source == Callbacks) {
            ASSERT_EQ(submitRecord<AsyncCommand_system_loadBankCustom>(manager, [&](void* m) {
                          auto* load = new (m) AsyncCommand_system_loadBankCustom();
                          // The path is passed as a bare pointer for StdioBank::open to read
                          // later. It stays valid because bank lives outside the loop and so
                          // outlives each system.
                          load->mInfo = BankSourceCustomInfo { (int)sizeof(load->mInfo),
                                                               (void*)bank.bankPath.c_str(),
                                                               0,
                                                               &StdioBank::open,
                                                               &StdioBank::close,
                                                               &StdioBank::read,
                                                               &StdioBank::seek };
                          return load;
                      }),
                      ZEVO_OK);
        } else {
            ASSERT_EQ(submitRecord<AsyncCommand_system_loadBankMemory>(manager, [&](void* m) {
                          auto* load = new (m) AsyncCommand_system_loadBankMemory();
                          load->mBuffer = c.source == Copied ? (void*)callers->data() : inPlace;
                          load->mLength = (int32_t)bytes.size();
                          load->mMode = c.source == Copied ? ZEVO_SARNEL_LOAD_MEMORY : ZEVO_SARNEL_LOAD_MEMORY_POINT;
                          return load;
                      }),
                      ZEVO_OK);
        }
        delete callers;
        // The system is fresh and has been given a single load, so the first entry in the list is
        // this bank. Its handle is read from there, since submitRecord reports only a result.
        ShadowBank* shadow = static_cast<ShadowBank*>(manager->mShadowBanks.getNext()->getData());
        ASSERT_NE(shadow, nullptr);
        handle = shadow->mHandleBits;
        // Loading goes on after the submit, so the test flushes until the state changes. The limit
        // of 200 turns a stuck load into a failure of the next assertion instead of a hang.
        for (int i = 0; i < 200 && shadow->mLoadingState == ShadowBank::Loading; i++)
            ASSERT_EQ(system->flushCommands(), ZEVO_OK);
        ASSERT_EQ(shadow->mLoadingState, ShadowBank::Loaded) << c.written;
        Sarnel::EventDescription* description = nullptr;
        EXPECT_EQ(system->getEvent("event:/Test", &description), ZEVO_OK) << "the bank's paths are read";

        Chunks chunks;
        ASSERT_EQ(manager->monitoring()->setDataCallback(&Chunks::callback, &chunks), ZEVO_OK);
        ASSERT_EQ(manager->monitoring()->setDataSubTypeEnabled(Monitoring::CommandCapture, true), ZEVO_OK);
        ASSERT_EQ(system->update(), ZEVO_OK);
        const std::vector<std::string> state = initialState(chunks.all());
        ASSERT_GE(state.size(), 2u) << chunks.all();
        // A callback load ends in the handle alone; a memory load ends in length, mode, a 0 and
        // the handle. A bank of 5000 bytes used in place under handle 2097152 ends in "5000, 1, 0,
        // 2097152". What stands between prefix and tail is not compared.
        const std::string tail = c.source == Callbacks ? std::to_string(handle)
                                 : std::to_string(bytes.size()) + ", " + (c.source == Copied ? "0" : "1") + ", 0, " +
                                       std::to_string(handle);
        EXPECT_EQ(state[0].rfind(c.written, 0), 0u) << state[0];
        EXPECT_EQ(state[0].substr(state[0].size() - tail.size()), tail) << state[0];
        EXPECT_EQ(state[1], "Playback::loadBankFinished, " + guidText(bankId()) + ", " + std::to_string(handle) + ", 0");
        ASSERT_EQ(system->release(), ZEVO_OK);
        // Freed only after the system's release, because in the InPlace case the runtime may read
        // from this block as long as the bank is loaded.
        gGlobals->mMemPool->freeAligned(inPlace, ZEVO_SRC, __LINE__);
    }
}

TEST_F(CommandCapture, TheBankLineOfAPseudoCommandReadsBack)
{
    AsyncCommand_playback_loadBankFinished bank;
    // The leading zeros of 0x0123abcd and 0x08 show the padding, and c4d5 in the expected text
    // shows that the first two bytes of Data4 form a group of their own.
    bank.mBankID = ZEVO_GUID { 0x0123abcd, 0xef01, 0xa2b3, { 0xc4, 0xd5, 0xe6, 0xf7, 0x08, 0x19, 0x2a, 0x3b } };
    // 2097152 is 0x200000, the number public handles start from; it is written in decimal.
    bank.mBank = 2097152;
    bank.mResult = 18;
    char text[256];
    bank.printCall(text, sizeof(text));
    EXPECT_STREQ(text, "Playback::loadBankFinished, {0123abcd-ef01-a2b3-c4d5-e6f708192a3b}, 2097152, 18");
}

TEST_F(CommandCapture, LongLinesAreCutAndLongTextGoesOutInWholeLines)
{
    // No capture is enabled in this test, so mChunks receives only what this printer sends.
    // TearDown destroys it through mPrinter.
    mPrinter = new (mStorage) MonitoringCommandPrinter(mManager);
    // A record whose name runs past its buffer, in room of its own as in the command buffer.
    alignas(AsyncCommand_system_loadBankFile) unsigned char room[sizeof(AsyncCommand_system_loadBankFile) + 128];
    AsyncCommand_system_loadBankFile* load = new (room) AsyncCommand_system_loadBankFile();
    // The name is reached through room and not through the mFilename array, because the text runs
    // on past that array's end. The 600 letters and the terminator need at + 601 bytes, which room
    // has to offer.
    const size_t at = size_t(reinterpret_cast<unsigned char*>(load->mFilename) - room);
    char* name = reinterpret_cast<char*>(room) + at;
    memset(name, 'a', 600);
    name[600] = 0;
    ASSERT_EQ(mPrinter->printCommand(load), ZEVO_OK);
    std::vector<std::string> lines = linesOf(mChunks.all());
    ASSERT_EQ(lines.size(), 2u) << "a frame of its own and the line";
    // The name alone has 600 letters, so the line was cut. The next check makes sure that its line
    // feed survived the cut.
    EXPECT_EQ(lines[1].size(), 510u);
    EXPECT_EQ(mChunks.all().back(), '\n');

    // The number of chunks depends on whether a line feed follows the limit: if one does, the text
    // is split there; if none does, it goes out in one piece, since a line is not broken.
    struct Case
    {
        bool feedAfterLimit;
        size_t chunks;
    } cases[] = { { true, 2 }, { false, 1 } };
    for (const Case& c : cases) {
        mChunks.texts.clear();
        // 300 KiB in lines of 1000 bytes, or one line without a line feed after the limit.
        std::string text;
        if (c.feedAfterLimit) {
            // Each line is 1023 letters and a line feed, 1024 bytes, so 300 of them make 307200
            // bytes with a possible cut at every multiple of 1024.
            for (int i = 0; i < 300; i++)
                text += std::string(1023, 'x') + "\n";
        } else {
            // The only line feed is at index 1000, long before the limit, so the remaining 307200
            // letters offer no place to cut.
            text = std::string(1000, 'y') + "\n" + std::string(300 * 1024, 'z');
        }
        ASSERT_EQ(mPrinter->write(text.c_str()), ZEVO_OK);
        ASSERT_EQ(mPrinter->flush(), ZEVO_OK);
        ASSERT_EQ(mChunks.texts.size(), c.chunks);
        EXPECT_EQ(mChunks.all(), text);
        if (c.feedAfterLimit) {
            EXPECT_EQ(mChunks.texts[0].back(), '\n');
            EXPECT_GE(mChunks.texts[0].size(), (size_t)CAPTURE_CHUNK_LIMIT);
            EXPECT_EQ(mChunks.texts[1].back(), '\n');
        }
        // An empty buffer here also matters to the next case, which goes on with the same printer.
        EXPECT_EQ(mPrinter->textLength(), 0);
    }

    // A failed hand-over keeps the text that did not arrive, and nothing is sent twice.
    mChunks.texts.clear();
    // From here the callback answers with an error. write() still succeeds because the short text
    // only waits in the buffer; the error comes out of flush().
    mChunks.result = ZEVO_ERR_MEMORY;
    ASSERT_EQ(mPrinter->write("one\n"), ZEVO_OK);
    EXPECT_EQ(mPrinter->flush(), ZEVO_ERR_MEMORY);
    EXPECT_EQ(std::string(mPrinter->text(), mPrinter->textLength()), "one\n");
    mChunks.result = ZEVO_OK;
    // Forgets whatever the callback recorded during the failed call, so the "one" in the last
    // check can come only from the second attempt.
    mChunks.texts.clear();
    ASSERT_EQ(mPrinter->write("two\n"), ZEVO_OK);
    ASSERT_EQ(mPrinter->flush(), ZEVO_OK);
    EXPECT_EQ(mChunks.all(), "one\ntwo\n");
}

} // namespace

namespace {

/// The command lines of a capture (no comments, no frame lines).
std::vector<std::string> commandLines(const std::string& text)
{
    std::vector<std::string> out;
    // Testing for an empty line first keeps line[0] valid. Playback::version lines stay in, and
    // the replay test counts on finding one at the front.
    for (const std::string& line : linesOf(text))
        if (!line.empty() && line[0] != '#' && line.rfind("Playback::frame", 0) != 0)
            out.push_back(line);
    return out;
}

/// Lines with each public handle (a number from 0x200000 on) named by the order of its first appearance, and
/// without the flushes, which the test's own waiting adds.
std::vector<std::string> normalised(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    // Shared by all lines, so a handle keeps its name from one line to the next. Two captures then
    // compare equal only if the same objects are used in the same places, whatever their numbers
    // are.
    std::vector<std::string> seen;
    for (const std::string& line : lines) {
        if (line == "System::flushCommands")
            continue;
        std::string text;
        size_t at = 0;
        // Each pass copies the text up to the next run of digits, then the run itself or its name,
        // and goes on behind it. "Bank::getBusListItem, 2097152, 0" becomes "Bank::getBusListItem,
        // H0, 0".
        while (at < line.size()) {
            const size_t start = line.find_first_of("0123456789", at);
            if (start == std::string::npos) {
                text += line.substr(at);
                break;
            }
            size_t end = line.find_first_not_of("0123456789", start);
            if (end == std::string::npos)
                end = line.size();
            const std::string number = line.substr(start, end - start);
            text += line.substr(at, start - at);
            // Digits inside a GUID or a vector are not handles.
            const bool handle = (start == 0 || line[start - 1] == ' ') && number.size() >= 7 && std::stoul(number) >= 0x200000u;
            // 0x200000 is 2097152, seven digits, so the length test loses no handle and keeps
            // short numbers away from stoul. The 67846 of the version line stays as it is, and so
            // do digits that follow a brace or a dash.
            if (handle) {
                size_t k = 0;
                while (k < seen.size() && seen[k] != number)
                    k++;
                if (k == seen.size())
                    seen.push_back(number);
                text += "H" + std::to_string(k);
            } else {
                text += number;
            }
            at = end;
        }
        out.push_back(text);
    }
    return out;
}

/// A fresh system capturing what it executes.
struct CapturedSystem
{
    // Uses EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow. The update at the end writes header and initial state, so the caller's own calls
    // follow them.
    CapturedSystem()
    {
        system = startSystem(false);
        manager = managerOf(system);
        EXPECT_EQ(manager->monitoring()->setDataCallback(&Chunks::callback, &chunks), ZEVO_OK);
        EXPECT_EQ(manager->monitoring()->setDataSubTypeEnabled(Monitoring::CommandCapture, true), ZEVO_OK);
        EXPECT_EQ(system->update(), ZEVO_OK);
    }
    // Members are destroyed after this body, so chunks can still take text that the release sends.
    ~CapturedSystem() { EXPECT_EQ(system->release(), ZEVO_OK); }
    Sarnel::System* system = nullptr;
    Manager* manager = nullptr;
    Chunks chunks;
};

// Records a short session, saves the text to a file, replays it into a second system that is
// itself being captured, and compares the two captures.
TEST(CommandReplay, ACapturedSessionReplaysTheSameCallsIntoAFreshSystem)
{
    ZevoTest::TempFolder folder;
    TestBank bank;
    ASSERT_TRUE(writeTestBank(folder.path(), 4800, &bank));
    // Declared outside the block so that the text outlives the first system, which is released
    // before the replay begins.
    std::string captured;
    {
        CapturedSystem game;
        Sarnel::Bank* loaded = nullptr;
        ASSERT_EQ(game.system->loadBankFile(bank.bankPath.c_str(), 0, &loaded), ZEVO_OK);
        Sarnel::EventDescription* description = nullptr;
        ASSERT_EQ(game.system->getEvent("event:/Test", &description), ZEVO_OK);
        Sarnel::EventInstance* instance = nullptr;
        ASSERT_EQ(description->createInstance(&instance), ZEVO_OK);
        ZEVO_3D_ATTRIBUTES placed = { { 1, 0, 2 }, { 0, 0, 0 }, { 0, 0, 1 }, { 0, 1, 0 } };
        ASSERT_EQ(instance->set3DAttributes(&placed), ZEVO_OK);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        for (int i = 0; i < 4; i++)
            ASSERT_EQ(game.system->update(), ZEVO_OK);
        ASSERT_EQ(instance->release(), ZEVO_OK);
        ASSERT_EQ(game.system->update(), ZEVO_OK);
        // Copied before the block ends, so nothing written during the release gets into the
        // session.
        captured = game.chunks.all();
    }
    const std::vector<std::string> calls = commandLines(captured);
    // Covers the indexing below and the later begin() + 2, which would be invalid on a shorter
    // list.
    ASSERT_GE(calls.size(), 7u) << captured;
    EXPECT_EQ(calls[0], "Playback::version, 2, 67846");
    EXPECT_EQ(calls[1], kDefaultListener);
    EXPECT_EQ(calls[2].rfind("System::loadBankFile, " + bank.bankPath + ", 0, ", 0), 0u) << calls[2];
    EXPECT_EQ(calls[3].rfind("Playback::loadBankFinished, ", 0), 0u) << calls[3];
    const std::string path = folder.path() + "/session.txt";
    {
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // The file is open in binary mode, so the line feeds reach it exactly as captured.
        fwrite(captured.data(), 1, captured.size(), file);
        fclose(file);
    }

    // The replay performs the same calls: the fresh system's own capture of them reads the same.
    CapturedSystem fresh;
    Sarnel::CommandReplay* replay = nullptr;
    ASSERT_EQ(fresh.system->loadCommandReplay(path.c_str(), ZEVO_SARNEL_COMMANDREPLAY_NO_FRAME_WAIT, &replay), ZEVO_OK);
    // Starts at -1, so a length that was never stored cannot pass the check below.
    float length = -1.0f;
    ASSERT_EQ(replay->getLength(&length), ZEVO_OK);
    EXPECT_GT(length, 0.0f);
    ASSERT_EQ(replay->start(), ZEVO_OK);
    bool playing = true;
    // Each flush also waits for the bank loads the replay started.
    for (int i = 0; i < 200 && playing; i++) {
        ASSERT_EQ(fresh.system->flushCommands(), ZEVO_OK);
        ASSERT_EQ(replay->isPlaying(&playing), ZEVO_OK);
    }
    EXPECT_FALSE(playing) << "the replay reached its end";
    const std::vector<std::string> replayed = commandLines(fresh.chunks.all());
    // Past the version line and the initial listener.
    std::vector<std::string> expected(calls.begin() + 2, calls.end());
    // The fresh system's capture has a version line and an initial listener of its own. They are
    // dropped by their text, wherever they stand, to leave only what the replay did.
    std::vector<std::string> got;
    for (const std::string& line : replayed)
        if (line != kDefaultListener && line.rfind("Playback::version", 0) != 0)
            got.push_back(line);
    // The two systems may give out different handles, and the loop above added flushes to the
    // second capture; normalised() removes both differences.
    EXPECT_EQ(normalised(got), normalised(expected));
    EXPECT_EQ(normalised(got).size(), 7u) << "bank load and its end, lookup, create, 3D, start, release";
    ASSERT_EQ(replay->release(), ZEVO_OK);
    // The pointer stands for a handle, and after the release the call has to report that handle as
    // invalid.
    EXPECT_EQ(replay->start(), ZEVO_ERR_INVALID_HANDLE);

    // A capture that is not there.
    Sarnel::CommandReplay* none = nullptr;
    EXPECT_EQ(fresh.system->loadCommandReplay((folder.path() + "/none.txt").c_str(), 0, &none), ZEVO_ERR_FILE_NOTFOUND);
    EXPECT_EQ(none, nullptr);
}

} // namespace

// The command capture: the header and initial state a capture begins with, one frame line per update that
// executed commands, command lines as the parser reads them back, lines cut to the line buffer, and the text
// sent in chunks that end at line feeds.
#include "public_event_fixture.h"
#include "zevo.h"
#include "zevo_asynccommand_impl.h"
#include "zevo_asynccommandparser.h"
#include "zevo_asynccommandprinter.h"
#include "zevo_runtime_services.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <string.h>
#include <string>
#include <vector>

using namespace Zevo;
using namespace PublicApiTest;

namespace {

/// The capture chunks the monitoring module hands to the host, each checked against its record layout.
struct Chunks
{
    static ZEVO_RESULT callback(const void* packet, bool, void* userData)
    {
        const uint8_t* bytes = (const uint8_t*)packet;
        uint32_t size = 0, kind = 0;
        memcpy(&size, bytes, 4);
        memcpy(&kind, bytes + 12, 4);
        Chunks* self = (Chunks*)userData;
        EXPECT_EQ(bytes[8], 8);
        EXPECT_EQ(bytes[9], 5);
        EXPECT_EQ(bytes[10], 3);
        EXPECT_EQ(kind, 1u);
        EXPECT_EQ(bytes[size - 1], 0) << "the text is terminated";
        self->texts.push_back(std::string((const char*)bytes + 24, size - 25));
        return self->result;
    }
    std::string all() const
    {
        std::string joined;
        for (const std::string& t : texts)
            joined += t;
        return joined;
    }
    std::vector<std::string> texts;
    ZEVO_RESULT result = ZEVO_OK;
};

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

class CommandCapture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSystem = startSystem(false);
        mManager = managerOf(mSystem);
        ASSERT_EQ(mManager->monitoring()->setDataCallback(&Chunks::callback, &mChunks), ZEVO_OK);
    }
    void TearDown() override
    {
        if (mPrinter) {
            mPrinter->~MonitoringCommandPrinter();
        }
        EXPECT_EQ(mSystem->release(), ZEVO_OK);
    }
    void startCapture()
    {
        ASSERT_EQ(mManager->monitoring()->setLocalRequest(Monitoring::CommandCapture, true), ZEVO_OK);
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
        ASSERT_TRUE(mManager->asyncManager()->hasPrinters());
    }

    Sarnel::System* mSystem = nullptr;
    Manager* mManager = nullptr;
    Chunks mChunks;
    MonitoringCommandPrinter* mPrinter = nullptr;
    alignas(MonitoringCommandPrinter) unsigned char mStorage[sizeof(MonitoringCommandPrinter)];
};

const char* const kDefaultListener = "System::setListenerAttributes, 0, {{0,0,0},{0,0,0},{0,0,1},{0,1,0}}";

TEST_F(CommandCapture, AnEmptySystemBeginsWithTheHeaderAndItsListener)
{
    startCapture();
    const std::vector<std::string> lines = linesOf(mChunks.all());
    ASSERT_GE(lines.size(), 14u);
    EXPECT_EQ(lines[0], "Playback::frame, 0");
    EXPECT_EQ(lines[1], "Playback::version, 2, 67846");
    EXPECT_EQ(lines[2], "#");
    EXPECT_EQ(lines[3], "# Zevo Sarnel playback recording");
    EXPECT_EQ(lines[4], "#   Zevo Version = 10906");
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
    mChunks.texts.clear();
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_TRUE(mChunks.texts.empty()) << "updates without commands write no frame line";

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
        std::vector<char> line(text.begin(), text.end());
        line.push_back('\0');
        int code = -1;
        ASSERT_EQ(parser.parseLine(line.data(), CAPTURE_ENGINE_VERSION, &commands, &code), ZEVO_OK) << text;
    }
    std::vector<std::string> printed;
    for (int at = 0; at < commands.count();) {
        AsyncCommand* command = reinterpret_cast<AsyncCommand*>(commands.data() + at);
        char text[1024];
        command->printCall(text, sizeof(text));
        printed.push_back(text);
        at += command->commandSize;
        command->~AsyncCommand();
    }
    EXPECT_EQ(printed, lines);
}

TEST_F(CommandCapture, TheBankLineOfAPseudoCommandReadsBack)
{
    AsyncCommand_playback_loadBankFinished bank;
    bank.mBankID = ZEVO_GUID { 0x0123abcd, 0xef01, 0xa2b3, { 0xc4, 0xd5, 0xe6, 0xf7, 0x08, 0x19, 0x2a, 0x3b } };
    bank.mBank = 2097152;
    bank.mResult = 18;
    char text[256];
    bank.printCall(text, sizeof(text));
    EXPECT_STREQ(text, "Playback::loadBankFinished, {0123abcd-ef01-a2b3-c4d5-e6f708192a3b}, 2097152, 18");
}

TEST_F(CommandCapture, LongLinesAreCutAndLongTextGoesOutInWholeLines)
{
    mPrinter = new (mStorage) MonitoringCommandPrinter(mManager);
    AsyncCommand_system_loadBankFile load;
    memset(load.mFilename, 'a', 600);
    load.mFilename[600] = 0;
    ASSERT_EQ(mPrinter->printCommand(&load), ZEVO_OK);
    std::vector<std::string> lines = linesOf(mChunks.all());
    ASSERT_EQ(lines.size(), 2u) << "a frame of its own and the line";
    EXPECT_EQ(lines[1].size(), 510u);
    EXPECT_EQ(mChunks.all().back(), '\n');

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
            for (int i = 0; i < 300; i++)
                text += std::string(1023, 'x') + "\n";
        } else {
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
        EXPECT_EQ(mPrinter->textLength(), 0);
    }

    // A failed hand-over keeps the text that did not arrive, and nothing is sent twice.
    mChunks.texts.clear();
    mChunks.result = ZEVO_ERR_MEMORY;
    ASSERT_EQ(mPrinter->write("one\n"), ZEVO_OK);
    EXPECT_EQ(mPrinter->flush(), ZEVO_ERR_MEMORY);
    EXPECT_EQ(std::string(mPrinter->text(), mPrinter->textLength()), "one\n");
    mChunks.result = ZEVO_OK;
    mChunks.texts.clear();
    ASSERT_EQ(mPrinter->write("two\n"), ZEVO_OK);
    ASSERT_EQ(mPrinter->flush(), ZEVO_OK);
    EXPECT_EQ(mChunks.all(), "one\ntwo\n");
}

} // namespace

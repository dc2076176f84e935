/*
 * Sets the debug logger up with a callback or a file as its target and checks which lines get
 * through and how they are laid out. Level flags, mode and indent are process-wide state in
 * gGlobals, so a test that changes them affects whatever logs next; the file fixture therefore
 * switches the logger back to the debugger target when it ends. Callback tests look at separate
 * fields such as message and function, while file tests read back the composed text.
 */
#include "zevo_debug.h"
#include "zevo_globals.h"

#include "zevo_test_support.h"
#include "temp_path.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

using ZevoTest::LogCapture;

TEST(DebugLog, InitializeWidensLevels)
{
    struct Case
    {
        unsigned int in;
        unsigned int stored;
    };
    // A level brings the more severe ones with it: log becomes 0x7, warning 0x3, and error stays
    // 0x1. Trace gains no level bits, and in the last case the memory and time bits pass through
    // beside the widened 0x7.
    const Case cases[] = {
        { ZEVO_DEBUG_LOG, 0x7 },
        { ZEVO_DEBUG_WARNING, 0x3 },
        { ZEVO_DEBUG_ERROR, 0x1 },
        { ZEVO_DEBUG_TRACE, 0x800 },
        { ZEVO_DEBUG_MEMORY | ZEVO_DEBUG_LOG | ZEVO_DEBUG_SHOW_TIME, 0x10107 },
    };
    for (const Case& c : cases) {
        LogCapture capture(c.in);
        EXPECT_EQ(Zevo::gGlobals->mDebugFlags, c.stored) << std::hex << c.in;
    }
}

TEST(DebugLog, InitializeRefusesMissingTargets)
{
    Zevo::Globals* g = Zevo::gGlobals;
    unsigned int flags = g->mDebugFlags;
    int mode = g->mDebugMode;
    EXPECT_EQ(Zevo::initializeDebug(ZEVO_DEBUG_LOG, ZEVO_DEBUG_MODE_FILE, nullptr, nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(Zevo::initializeDebug(ZEVO_DEBUG_LOG, ZEVO_DEBUG_MODE_CALLBACK, nullptr, nullptr), ZEVO_ERR_INVALID_PARAM);
    // A refused call must leave the earlier setup whole, so the arguments have to be checked
    // before flags or mode are stored.
    EXPECT_EQ(g->mDebugFlags, flags);
    EXPECT_EQ(g->mDebugMode, mode);
}

TEST(DebugLog, LevelFilterAndTags)
{
    LogCapture capture(ZEVO_DEBUG_WARNING | ZEVO_DEBUG_ERROR);
    Zevo::debugLog(ZEVO_DEBUG_LOG, "f.cpp", 1, "fn", "hidden\n");
    Zevo::debugLog(ZEVO_DEBUG_ERROR, "f.cpp", 2, "fn", "shown %d\n", 5);
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, "shown 5\n");
    EXPECT_EQ(lines[0].level, ZEVO_DEBUG_ERROR);
    EXPECT_EQ(lines[0].function, "fn");
}

// Composed lines (file mode) carry the columns; the callback gets only the message.
class DebugFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string nameText = zevoTempPath("zevo_debug_XXXXXX");
        // mkstemp writes the final name over the X characters in place, so it needs a writable
        // buffer. It also creates the file, whose descriptor is closed at once because the logger
        // opens the path by name.
        char* name = &nameText[0];
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        path = name;
    }
    void TearDown() override
    {
        // Moves the logger off the file before the file is removed, so that later lines do not go
        // to a deleted file.
        Zevo::initializeDebug(ZEVO_DEBUG_WARNING, ZEVO_DEBUG_MODE_DEBUGGER, nullptr, nullptr);
        unlink(path.c_str());
    }
    std::vector<std::string> read()
    {
        // Opened afresh on each call while the logger may still have the file as its target, so a
        // line has to be in the file by the time debugLog returns.
        std::ifstream in(path);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
    }
    std::string path;
};

TEST_F(DebugFile, TraceLineHasSourceColumnErrorLineHasFunctionColumn)
{
    ASSERT_EQ(Zevo::initializeDebug(ZEVO_DEBUG_TRACE | ZEVO_DEBUG_ERROR, ZEVO_DEBUG_MODE_FILE, nullptr, path.c_str()),
              ZEVO_OK);
    Zevo::traceResult(ZEVO_ERR_MEMORY, "zevo_thing", 42);
    Zevo::debugLog(ZEVO_DEBUG_ERROR, "zevo_other", 7, "Thing::run", "broken\n");
    auto lines = read();
    ASSERT_EQ(lines.size(), 2u);
    std::string trace = lines[0];
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // line begins with this text. The trace line shows its source although no display bit asked
    // for it.
    EXPECT_EQ(trace.rfind("zevo_thing(42)", 0), 0u) << trace;
    EXPECT_EQ(trace.find("trace"), std::string::npos) << "function column must be absent: " << trace;
    EXPECT_NE(trace.find("[LOG] ZEVO_RESULT = 38 -- Not enough memory or resources."), std::string::npos) << trace;

    std::string error = lines[1];
    EXPECT_EQ(error.find("zevo_other"), std::string::npos) << "no source column without the display bit: " << error;
    EXPECT_EQ(error.rfind("[ERR] Thing::run", 0), 0u) << error;
    EXPECT_NE(error.find(" : broken"), std::string::npos) << error;
}

TEST_F(DebugFile, DisplayColumnsAndIndent)
{
    ASSERT_EQ(Zevo::initializeDebug(ZEVO_DEBUG_WARNING | ZEVO_DEBUG_SHOW_TIME | ZEVO_DEBUG_SHOW_THREAD
                                        | ZEVO_DEBUG_SHOW_SOURCE,
                                    ZEVO_DEBUG_MODE_FILE, nullptr, path.c_str()),
              ZEVO_OK);
    Zevo::gGlobals->mDebugIndent = 4;
    Zevo::debugLog(ZEVO_DEBUG_WARNING, "src.cpp", 3, "fn", "indented\n");
    // The indent is global and would shift the lines of later tests if it stayed at 4.
    Zevo::gGlobals->mDebugIndent = 0;
    auto lines = read();
    ASSERT_EQ(lines.size(), 1u);
    const std::string& l = lines[0];
    EXPECT_EQ(l.rfind("src.cpp(3)", 0), 0u) << l;
    EXPECT_NE(l.find("TID "), std::string::npos) << l;
    EXPECT_NE(l.find(" ms "), std::string::npos) << l;
    EXPECT_NE(l.find("[WRN] fn"), std::string::npos) << l;
    // Five spaces follow the colon: the usual separator and the four of the indent.
    EXPECT_NE(l.find(":     indented"), std::string::npos) << "four spaces of indent: " << l;
}

// Threads log while the logger is set up again and again, to a callback and to a new log file by turns: each line
// reaches the target set when it was written, whole.
TEST_F(DebugFile, LinesOfSeveralThreadsStayWholeWhileTheLoggerIsSetUpAgain)
{
    const int kWorkers = 4;
    const int kRounds = 10;
    const unsigned int flags = ZEVO_DEBUG_LOG | ZEVO_DEBUG_SHOW_TIME;
    std::atomic<bool> stop { false };
    std::atomic<int> logged { 0 };
    std::vector<std::thread> workers;
    for (int t = 0; t < kWorkers; t++) {
        // The worker number is captured by value because the loop variable changes, and then ends,
        // while the thread still runs.
        workers.emplace_back([&, t] {
            for (int i = 0; !stop.load(); i++) {
                Zevo::debugLog(ZEVO_DEBUG_LOG, "worker.cpp", t, "Worker::run", "worker %d line %d\n", t, i);
                logged++;
            }
        });
    }
    // regex_match has to cover the whole message, so two lines run together or one cut short would
    // fail.
    const std::regex whole("worker [0-9]+ line [0-9]+\n");
    for (int round = 0; round < kRounds; round++) {
        SCOPED_TRACE(round);
        {
            LogCapture capture(flags);
            while (capture.count("worker ") < 8)
                std::this_thread::yield();
            for (const ZevoTest::LogLine& line : capture.lines()) {
                EXPECT_TRUE(std::regex_match(line.message, whole)) << line.message;
                EXPECT_EQ(line.function, "Worker::run");
            }
        }
        ASSERT_EQ(Zevo::initializeDebug(flags, ZEVO_DEBUG_MODE_FILE, nullptr, path.c_str()), ZEVO_OK);
        const int before = logged.load();
        // The count rises after debugLog returns, so each of the 4 workers may add one line that
        // was written before the switch. Of the 64 awaited, at least 60 were thus logged with the
        // new file in place.
        while (logged.load() < before + 64)
            std::this_thread::yield();
    }
    // The workers must have finished before the file is read, or its last line could still be in
    // the making.
    stop = true;
    for (std::thread& w : workers)
        w.join();
    // The last log file holds the lines written since it was opened, each with its columns.
    const std::regex fileLine("[ 0-9]+ ms [-+ 0-9]+ : \\[LOG\\] Worker::run +: worker [0-9]+ line [0-9]+");
    auto lines = read();
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_match(line, fileLine)) << line;
}

TEST_F(DebugFile, LongLineIsCutAt255Characters)
{
    ASSERT_EQ(Zevo::initializeDebug(ZEVO_DEBUG_ERROR, ZEVO_DEBUG_MODE_FILE, nullptr, path.c_str()), ZEVO_OK);
    std::string text(400, 'x');
    Zevo::debugLog(ZEVO_DEBUG_ERROR, "f", 1, "fn", "%s\n", text.c_str());
    Zevo::debugLog(ZEVO_DEBUG_ERROR, "f", 1, "fn", "next\n");
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    std::string content = all.str();
    // The first line lost its end (and its line feed), so the second follows it directly.
    size_t cut = content.find("[ERR] fn", 1);
    // The search began at position 1 to pass over the first line's own tag at 0. The next tag
    // stands at 255, so 255 characters of the first line were kept.
    ASSERT_NE(cut, std::string::npos);
    EXPECT_EQ(cut, 255u);
}

TEST_F(DebugFile, UnopenableFileFallsBackToTheDebugger)
{
    EXPECT_EQ(Zevo::initializeDebug(ZEVO_DEBUG_LOG, ZEVO_DEBUG_MODE_FILE, nullptr, "/nonexistent-dir/x/log.txt"),
              ZEVO_ERR_FILE_NOTFOUND);
    // Unlike a missing target, a file that cannot be opened does change the setup: the call
    // reports the error, but the new flags stay and output goes to the debugger.
    EXPECT_EQ(Zevo::gGlobals->mDebugMode, ZEVO_DEBUG_MODE_DEBUGGER);
    EXPECT_EQ(Zevo::gGlobals->mDebugFlags, 0x7u) << "flags stay set";
}

TEST(DebugLog, AssertionLineAndSuppressionCounter)
{
    LogCapture capture(ZEVO_DEBUG_ERROR);
    EXPECT_TRUE(Zevo::debugAssertHook());
    // The hook returns false while breaks are suppressed, so the failing assertion below is logged
    // and yields false without asking for a break. The hook calls themselves log nothing, hence
    // the single line.
    Zevo::suppressAssertBreaks();
    EXPECT_FALSE(Zevo::debugAssertHook());
    EXPECT_FALSE(ZEVO_ASSERT(1 == 2));
    Zevo::allowAssertBreaks();
    EXPECT_TRUE(Zevo::debugAssertHook());
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, "assertion: '1 == 2' failed\n");
    EXPECT_EQ(lines[0].function, "assert");
}

} // namespace

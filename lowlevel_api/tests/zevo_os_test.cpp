/*
 * Runs the operating system layer against the real system: files, shared libraries, critical
 * sections, semaphores, clocks, thread priorities and denormal handling. The tests look at the
 * returned code, at what the output arguments hold afterwards and, for files and libraries, at
 * whether an error line was logged. Outputs often start with a value that the expected result
 * differs from, so a call that writes nothing is noticed. Files are created with unique temporary
 * names and unlinked again.
 */
#include "zevo_os_misc.h"

#include "zevo_test_support.h"
#include "temp_path.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

class OsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string nameText = zevoTempPath("zevo_os_XXXXXX");
        // mkstemp writes the final name over the X characters, so it needs the string's own
        // writable buffer; nameText has to outlive this pointer.
        char* name = &nameText[0];
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "0123456789", 10), 10);
        close(fd);
        path = name;
    }
    void TearDown() override { unlink(path.c_str()); }
    std::string path;
};

TEST_F(OsFile, ReadSeekAndEndOfFile)
{
    ZEVO_OS_FILE file = nullptr;
    unsigned int size = 0;
    ASSERT_EQ(ZEVO_OS_File_Open(path.c_str(), 0, &size, &file), ZEVO_OK);
    EXPECT_EQ(size, 10u);
    char buffer[16] = {};
    unsigned int read = 0;
    EXPECT_EQ(ZEVO_OS_File_Read(file, buffer, 4, &read), ZEVO_OK);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    ASSERT_EQ(ZEVO_OS_File_Seek(file, 8), ZEVO_OK);
    // Eight bytes are asked for at offset 8 of 10. The result is end of file, but the two bytes
    // that were left are delivered and counted, so a caller must use the count even with this
    // code.
    EXPECT_EQ(ZEVO_OS_File_Read(file, buffer, 8, &read), ZEVO_ERR_FILE_EOF);
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_EQ(ZEVO_OS_File_Close(file), ZEVO_OK);
}

TEST_F(OsFile, WriteModeTruncatesAndOtherModesDoNothing)
{
    ZEVO_OS_FILE file = nullptr;
    // Starts as 99 so that the 0 below must come from the call.
    unsigned int size = 99;
    ASSERT_EQ(ZEVO_OS_File_Open(path.c_str(), 1, &size, &file), ZEVO_OK);
    EXPECT_EQ(size, 0u);
    EXPECT_NE(file, nullptr);
    ZEVO_OS_File_Close(file);
    std::ifstream in(path);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(content.empty());

    EXPECT_EQ(ZEVO_OS_File_Open(path.c_str(), 7, &size, &file), ZEVO_OK);
    // An unknown mode reports success with a null handle, so the code alone does not tell that a
    // file is open. The old handle was not null, which shows that it is overwritten.
    EXPECT_EQ(file, nullptr);
}

TEST(OsFileOpen, FailureKinds)
{
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    ZEVO_OS_FILE file = nullptr;
    unsigned int size = 0;
    EXPECT_EQ(ZEVO_OS_File_Open("/nonexistent/zevo/file.wav", 0, &size, &file), ZEVO_ERR_FILE_NOTFOUND);
    // The parent here is a regular file, not a directory; the system reports another error than
    // for a missing path, yet both become "not found".
    EXPECT_EQ(ZEVO_OS_File_Open("/etc/hostname/below-a-file", 0, &size, &file), ZEVO_ERR_FILE_NOTFOUND);
    EXPECT_TRUE(capture.lines().empty()) << "a missing file is not an error line";

    std::string longName = "/tmp/" + std::string(250, 'a');
    // 5 + 250 = 255 characters are refused before any lookup, while the 254 below get as far as
    // the system and are merely not found.
    EXPECT_EQ(ZEVO_OS_File_Open(longName.c_str(), 0, &size, &file), ZEVO_ERR_TRUNCATED);
    std::string shortEnough = "/tmp/" + std::string(249, 'a');
    EXPECT_EQ(ZEVO_OS_File_Open(shortEnough.c_str(), 0, &size, &file), ZEVO_ERR_FILE_NOTFOUND);

    // A directory exists but is no readable file, so it counts as bad, and this failure is logged.
    EXPECT_EQ(ZEVO_OS_File_Open("/tmp", 0, &size, &file), ZEVO_ERR_FILE_BAD);
    EXPECT_FALSE(capture.lines().empty());
}

TEST(OsLibrary, NameMappingAndFailures)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        { "plugin.dll", "libplugin.so" },
        { "dir/sub/Codec.DLL", "dir/sub/libCodec.so" },
        { "libalready.so", "libalready.so" },
        { "noextension", "noextension" },
    };
    for (const Case& c : cases) {
        char out[256];
        // The extension is matched in either case, and the prefix goes after the last slash:
        // "dir/sub/Codec.DLL" keeps "dir/sub/" and turns "Codec" into "libCodec.so". Names without
        // that extension pass unchanged.
        ZEVO_OS_Library_MapName(c.in, out, sizeof(out));
        EXPECT_STREQ(out, c.out);
    }

    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    // A non-null start value shows that a failed load clears the handle.
    ZEVO_OS_LIBRARY library = (ZEVO_OS_LIBRARY)1;
    EXPECT_EQ(ZEVO_OS_Library_Load("zevo-no-such-library.dll", &library), ZEVO_ERR_FILE_NOTFOUND);
    EXPECT_EQ(library, nullptr);
    EXPECT_EQ(ZEVO_OS_Library_Load("/tmp/zevo-missing/libx.so", &library), ZEVO_ERR_FILE_NOTFOUND);
    // A file that exists but is no library.
    std::string notLibraryText = zevoTempPath("libzevo_notalib_XXXXXX");
    char* notLibrary = &notLibraryText[0];
    int fd = mkstemp(notLibrary);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "text", 4), 4);
    close(fd);
    EXPECT_EQ(ZEVO_OS_Library_Load(notLibrary, &library), ZEVO_ERR_FILE_BAD);
    unlink(notLibrary);
    // The capture spans the three failed loads above, so this does not tell which of them wrote
    // the line.
    EXPECT_TRUE(capture.contains("LoadLibrary failed to open"));
}

TEST(OsLibrary, SystemLibrarySymbols)
{
    ZEVO_OS_LIBRARY library = nullptr;
    ASSERT_EQ(ZEVO_OS_Library_Load("libm.so.6", &library), ZEVO_OK);
    void* address = nullptr;
    EXPECT_EQ(ZEVO_OS_Library_GetProcAddress(library, "cos", &address), ZEVO_OK);
    EXPECT_NE(address, nullptr);
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(ZEVO_OS_Library_GetProcAddress(library, "zevo_not_there", &address), ZEVO_ERR_FILE_BAD);
    // Must come before the next call: the plain lookup stays silent on a missing symbol, while the
    // requiring one returns the same code and logs it.
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(ZEVO_OS_Library_RequireProcAddress(library, "zevo_not_there", &address), ZEVO_ERR_FILE_BAD);
    EXPECT_TRUE(capture.contains("Symbol 'zevo_not_there' not found in dynamic library"));
    EXPECT_EQ(ZEVO_OS_Library_Free(library), ZEVO_OK);
}

TEST(OsCriticalSection, RecursiveWithOwner)
{
    ZEVO_OS_CRITICALSECTION* crit = nullptr;
    ASSERT_EQ(ZEVO_OS_CriticalSection_Create(&crit, false), ZEVO_OK);
    bool owner = true;
    ZEVO_OS_CriticalSection_IsOwner(crit, &owner);
    EXPECT_FALSE(owner);
    ZEVO_OS_CriticalSection_Enter(crit);
    // Entered twice by one thread, so ownership has to last through the first leave and end with
    // the second.
    ZEVO_OS_CriticalSection_Enter(crit);
    ZEVO_OS_CriticalSection_IsOwner(crit, &owner);
    EXPECT_TRUE(owner);
    std::atomic<bool> otherOwner { true };
    std::thread([&] {
        bool o = true;
        ZEVO_OS_CriticalSection_IsOwner(crit, &o);
        otherOwner = o;
    }).join();
    EXPECT_FALSE(otherOwner.load());
    ZEVO_OS_CriticalSection_Leave(crit);
    ZEVO_OS_CriticalSection_IsOwner(crit, &owner);
    EXPECT_TRUE(owner);
    ZEVO_OS_CriticalSection_Leave(crit);
    ZEVO_OS_CriticalSection_IsOwner(crit, &owner);
    EXPECT_FALSE(owner);
    EXPECT_EQ(ZEVO_OS_CriticalSection_Free(crit, false), ZEVO_OK);

    ZEVO_OS_CRITICALSECTION* a = nullptr;
    ZEVO_OS_CRITICALSECTION* b = nullptr;
    ZEVO_OS_CriticalSection_Create(&a, true);
    ZEVO_OS_CriticalSection_Create(&b, true);
    // With true, creation hands out a shared section instead of a new one, so both pointers match.
    EXPECT_EQ(a, b) << "one static section";
}

TEST(OsSemaphore, SignalAndWaitAcrossThreads)
{
    ZEVO_OS_SEMAPHORE sem = ZEVO_OS_SEMAPHORE_NONE;
    EXPECT_EQ(ZEVO_OS_Semaphore_Create(nullptr), ZEVO_ERR_INVALID_PARAM);
    ASSERT_EQ(ZEVO_OS_Semaphore_Create(&sem), ZEVO_OK);
    std::atomic<int> stage { 0 };
    std::thread waiter([&] {
        ZEVO_OS_Semaphore_Wait(sem);
        stage = 1;
    });
    // May run before the waiter reaches its wait; the semaphore keeps the signal, so the waiter is
    // released in either order.
    ZEVO_OS_Semaphore_Signal(sem);
    waiter.join();
    EXPECT_EQ(stage.load(), 1);
    EXPECT_EQ(ZEVO_OS_Semaphore_Free(sem), ZEVO_OK);
    EXPECT_EQ(ZEVO_OS_Semaphore_Signal(ZEVO_OS_SEMAPHORE_NONE), ZEVO_ERR_INVALID_PARAM);
    // An invalid handle must return at once, as a real wait would block the test here.
    EXPECT_EQ(ZEVO_OS_Semaphore_Wait(ZEVO_OS_SEMAPHORE_NONE), ZEVO_ERR_INVALID_PARAM);
}

TEST(OsTime, ClocksAdvanceTogether)
{
    unsigned int ms0 = 0, us0 = 0, ms1 = 0, us1 = 0;
    ZEVO_OS_Time_GetMs(&ms0);
    ZEVO_OS_Time_GetUs(&us0);
    ZEVO_OS_Time_Sleep(20);
    ZEVO_OS_Time_GetMs(&ms1);
    ZEVO_OS_Time_GetUs(&us1);
    // Just lower bounds are checked, since a sleep may overrun. Unsigned subtraction also survives
    // a wrap of the counter: from 4294967290 to 15 gives 21.
    EXPECT_GE(ms1 - ms0, 20u);
    EXPECT_GE(us1 - us0, 20000u);
    uint64_t id = 0, other = 0;
    ZEVO_OS_Thread_GetCurrentID(&id);
    // The calling thread is still alive while the second id is taken, so the system cannot hand
    // out the same id twice.
    std::thread([&] { ZEVO_OS_Thread_GetCurrentID(&other); }).join();
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, other);
}

TEST(OsThread, PriorityMapping)
{
    struct Case
    {
        int engine;
        int native;
    };
    // Within -2 to 3 the native value is the engine value times -5, so 2 gives -10; a lower native
    // value is more urgent. The 7 lies outside and ends up at 10, like the lowest priority.
    const Case cases[] = { { -2, 10 }, { -1, 5 }, { 0, 0 }, { 1, -5 }, { 2, -10 }, { 3, -15 }, { 7, 10 } };
    for (const Case& c : cases)
        EXPECT_EQ(ZEVO_OS_Thread_MapPriority(c.engine), c.native) << c.engine;
}

TEST(OsDenormals, FlushAndRestore)
{
    unsigned int saved = 0;
    ASSERT_EQ(ZEVO_OS_DenormalFlush_Enable(&saved), ZEVO_OK);
    // volatile forces the multiplication to happen at run time; a product folded by the compiler
    // would ignore the flush mode.
    volatile float tiny = 1e-30f;
    // The product is about 1e-40, below the smallest normal float of about 1.18e-38 but still
    // representable as a denormal. It is therefore 0 with flushing on and nonzero after the
    // restore.
    volatile float result = tiny * 1e-10f;
    EXPECT_EQ(result, 0.0f);
    ZEVO_OS_DenormalFlush_Restore(saved);
    result = tiny * 1e-10f;
    EXPECT_NE(result, 0.0f);
}

} // namespace

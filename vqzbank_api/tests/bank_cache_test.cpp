// The encoded-data cache across builds: hits post only their end, rewritten sources and identity flags force a
// new encoding, damaged files are never reused.
#include "bank_cache.h"
#include "vqzbank.h"
#include "zevo_codec_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <functional>
#include <string>
#include <vector>

using namespace ZevoTest;

namespace {

// Runs real builds against a cache folder and reads from the progress records which sub-sounds
// were decoded again and which came from the cache. A fixture test calls makeSources first, then
// VQZBank_Init with progress switched on, then build as often as it needs; TearDown releases the
// library. Settings stay in force between two builds of one Init, so a change on disk or in the
// flags is what can turn a hit into a new encoding. The tests outside the fixture call the cache's
// own functions for names, folder set-up, storing and loading, and look at the files they leave.
class BankCacheTest : public ::testing::Test
{
protected:
    // Runs even when an ASSERT ends the test body early, so the library state set up by
    // VQZBank_Init does not reach the next test.
    void TearDown() override { VQZBank_Release(); }

    // The frame count and format are fixed and only the seed varies, so a source can be rewritten
    // with other audio at the same size.
    void writeSource(int i, unsigned int seed)
    {
        ASSERT_TRUE(writeFile(mPathText[(size_t)i],
                              riffWave({ fmtChunk(1, 1, 48000, 16), chunk("data", patternBytes(700, 1, 2, seed)) })));
    }

    // Fills the lists in separate passes because each later one keeps pointers into an earlier
    // one. All path strings must be in place before c_str() is taken: a push_back that reallocates
    // would move them and leave the pointers dangling. Call it once per test, since a second call
    // would append to lists that are already in use.
    void makeSources(int count)
    {
        for (int i = 0; i < count; i++)
            mPathText.push_back(mFolder.file("s" + std::to_string(i) + ".wav"));
        // Seeds are 1, 2, 3 and so on, so the sources get different audio from one another.
        for (int i = 0; i < count; i++)
            ASSERT_NO_FATAL_FAILURE(writeSource(i, (unsigned)i + 1));
        for (const std::string& p : mPathText)
            mPaths.push_back(p.c_str());
        mDescs.resize(mPaths.size());
        for (size_t i = 0; i < mPaths.size(); i++) {
            memset(&mDescs[i], 0, sizeof(mDescs[i]));
            // Points at an element of mPaths, so that list must not grow after this.
            mDescs[i].sourcePaths = &mPaths[i];
            mDescs[i].sourceCount = 1;
        }
    }

    /// Builds and returns the sub-sounds that were decoded (encoded anew) and the container bytes.
    std::vector<int> build(unsigned int flags, Bytes* bytes, VQZBANK_RESULT expected = VQZBANK_RESULT_OK)
    {
        // Each build writes to the same path, so a container has to be read back before the next
        // build replaces it.
        const std::string out = mFolder.file("b.vqz");
        EXPECT_EQ(VQZBank_Build(mDescs.data(), (unsigned)mDescs.size(), VQZBANK_FORMAT_ZADPCM, flags, 0, nullptr,
                                out.c_str()),
                  expected);
        std::vector<int> decoded;
        int doneRecords = 0;
        const VQZBANK_PROGRESSITEM* item = nullptr;
        // Empties the whole queue, so the next build's records are counted on their own. An item
        // is read before it is released and not touched afterwards.
        while (VQZBank_FetchNextProgressItem(&item) == VQZBANK_RESULT_OK && item) {
            if (item->stage == VQZBANK_STAGE_DECODING)
                decoded.push_back(item->subSound);
            // Adds 1 for a done record that belongs to a sub-sound; one with a negative index is
            // left out. Reused and newly encoded sub-sounds both count here, so the total must
            // match the descriptors whatever the cache did. This is why each Init before a build
            // asks for progress.
            doneRecords += item->stage == VQZBANK_STAGE_DONE && item->subSound >= 0;
            VQZBank_ReleaseProgressItem(item);
        }
        EXPECT_EQ(doneRecords, (int)mDescs.size()) << "every sub-sound ends with a done record";
        if (bytes)
            *bytes = readFile(out);
        return decoded;
    }

    // Gives an empty list when the cache folder does not exist. The name only has to contain
    // ".fobj", so a temporary file such as "0000ABCD.fobj.Xk3f9Q" would be counted too and upset
    // the expected number.
    std::vector<std::string> cacheFiles()
    {
        std::vector<std::string> out;
        DIR* d = opendir(mFolder.file("cache").c_str());
        if (!d)
            return out;
        while (dirent* e = readdir(d))
            if (strstr(e->d_name, ".fobj"))
                out.push_back(mFolder.file("cache") + "/" + e->d_name);
        closedir(d);
        return out;
    }

    TempFolder mFolder;
    // The next three members form a chain: a descriptor points at an element of mPaths, which
    // points at the characters of a string in mPathText.
    std::vector<std::string> mPathText;
    std::vector<const char*> mPaths;
    std::vector<VQZBANK_SUBSOUND_DESC> mDescs;
};

TEST_F(BankCacheTest, SecondBuildTakesEverythingFromTheCacheAndWritesTheSameBytes)
{
    ASSERT_NO_FATAL_FAILURE(makeSources(3));
    ASSERT_EQ(VQZBank_Init(0, VQZBANK_INIT_PROGRESS, 2, mFolder.file("cache").c_str()), VQZBANK_RESULT_OK);
    Bytes first, second;
    EXPECT_EQ(build(0, &first).size(), 3u);
    EXPECT_EQ(cacheFiles().size(), 3u);
    EXPECT_TRUE(build(0, &second).empty()) << "no sub-sound is decoded again";
    // Two containers that could not be read would both be empty and compare equal, so this has to
    // hold before the comparison means anything.
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second);
}

TEST_F(BankCacheTest, RewritingOneSourceReencodesOnlyIt)
{
    ASSERT_NO_FATAL_FAILURE(makeSources(3));
    ASSERT_EQ(VQZBank_Init(0, VQZBANK_INIT_PROGRESS, 2, mFolder.file("cache").c_str()), VQZBANK_RESULT_OK);
    Bytes before, after;
    build(0, &before);
    // Same size, same second most likely: the stamp still changes.
    ASSERT_NO_FATAL_FAILURE(writeSource(1, 99));
    // The braces make a list holding the single value 1, the index of the rewritten source, not a
    // list of one zero. Sources 0 and 2 must therefore be hits.
    EXPECT_EQ(build(0, &after), std::vector<int> { 1 });
    EXPECT_FALSE(before == after) << "the new audio is in the container";
}

// One row of the reuse table. The init flags hold for both builds, the second flags only for the
// second build, and damage runs between the two on the cache files' paths, or is null when they
// stay as they are. The last field is how many of the two sources the second build must decode
// again.
struct ReuseCase
{
    const char* label;
    unsigned int initFlags;
    unsigned int secondFlags;
    std::function<void(const std::vector<std::string>&)> damage;
    size_t reencoded;
};

TEST_F(BankCacheTest, WhatForcesANewEncoding)
{
    // The names and markers flags leave the stored encodings usable, so nothing is decoded again.
    // The seamless loop flag makes both sources miss although their files are intact, and so does
    // the init flag that forbids reuse.
    const ReuseCase cases[] = {
        { "unchanged", VQZBANK_INIT_PROGRESS, 0, nullptr, 0 },
        { "names_flag_only", VQZBANK_INIT_PROGRESS, VQZBANK_BUILD_VQZ5_DONTWRITENAMES, nullptr, 0 },
        { "markers_flag_only", VQZBANK_INIT_PROGRESS, VQZBANK_BUILD_NOMARKERS, nullptr, 0 },
        { "seamless_loop_flag", VQZBANK_INIT_PROGRESS, VQZBANK_BUILD_NOSEAMLESSLOOP, nullptr, 2 },
        { "no_reuse", VQZBANK_INIT_PROGRESS | VQZBANK_INIT_NOCACHEREUSE, 0, nullptr, 2 },
        { "cut_short", VQZBANK_INIT_PROGRESS, 0,
          [](const std::vector<std::string>& files) {
              for (const std::string& f : files) {
                  Bytes b = readFile(f);
                  // Takes five bytes off the end and leaves the start of the file as it was, so
                  // the file is shorter than what was stored.
                  b.resize(b.size() - 5);
                  writeFile(f, b);
              }
          },
          2 },
        // Sizes and header kept, the encoded data scrambled: the checksum finds it.
        { "scrambled_payload", VQZBANK_INIT_PROGRESS, 0,
          [](const std::vector<std::string>& files) {
              for (const std::string& f : files) {
                  Bytes b = readFile(f);
                  // Puts the little-endian size at offset 40 together, lowest byte first: bytes 20
                  // 03 00 00 in hex give 0x320, which is 800.
                  const uint32_t dataSize = (uint32_t)b[40] | ((uint32_t)b[41] << 8) | ((uint32_t)b[42] << 16)
                      | ((uint32_t)b[43] << 24);
                  // The data starts at offset 64. XOR with a non-zero value changes every byte it
                  // touches and keeps the length, and the second bound stops at the end of the
                  // file should the size field say more.
                  for (size_t i = 64; i < 64 + dataSize && i < b.size(); i++)
                      b[i] = (uint8_t)(b[i] ^ 0x5A);
                  writeFile(f, b);
              }
          },
          2 },
        { "foreign_bytes", VQZBANK_INIT_PROGRESS, 0,
          [](const std::vector<std::string>& files) {
              for (const std::string& f : files)
                  writeFile(f, Bytes(300, 0x42));
          },
          2 },
    };
    // The sources are written once and shared by all rows; the differences between rows come from
    // the flags and the cache files alone.
    ASSERT_NO_FATAL_FAILURE(makeSources(2));
    for (const ReuseCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new cache folder for each row, so the first build starts without hits and damage from
        // an earlier row cannot carry over.
        TempFolder cache;
        ASSERT_EQ(VQZBank_Init(0, c.initFlags, 2, (cache.path() + "/c").c_str()), VQZBANK_RESULT_OK);
        Bytes first, second;
        build(0, &first);
        if (c.damage) {
            std::vector<std::string> files;
            // Rebuilds each file's name from the descriptor's hash with index 1, the form without
            // a number suffix. This relies on the two sources having different hashes.
            for (const VQZBANK_SUBSOUND_DESC& d : mDescs)
                files.push_back(VqzBank::cacheFileName(cache.path() + "/c/", VqzBank::sourceIdentityHash(d), 1));
            // The library stays initialised here, so the second build has to notice the change
            // from the files themselves.
            c.damage(files);
        }
        EXPECT_EQ(build(c.secondFlags, &second).size(), c.reencoded);
        // Compared only when both builds used the same build flags, because another flag may
        // rightly change the container.
        if (c.secondFlags == 0) {
            EXPECT_TRUE(first == second) << "a new encoding of the same sources gives the same bytes";
        }
        // Ends this row's set-up so the next can call Init with its own flags and folder, and does
        // so before the temporary cache folder goes out of scope.
        VQZBank_Release();
    }
}

TEST(BankCacheNames, FileNamesAndFolder)
{
    // The hash is written as eight upper-case hex digits with leading zeros, and the index is
    // added only when it is not 1.
    EXPECT_EQ(VqzBank::cacheFileName("c/", 0x0000ABCDu, 3), "c/0000ABCD_3.fobj");
    EXPECT_EQ(VqzBank::cacheFileName("c/", 0xDEADBEEFu, 1), "c/DEADBEEF.fobj");
    TempFolder folder;
    std::string made;
    // The folder's last level need not exist beforehand, and the path comes back with a closing
    // '/'. A missing parent is not made, which is why "/missing/x" below fails.
    EXPECT_EQ(VqzBank::cacheSetDirectory((folder.path() + "/x").c_str(), &made), VQZBANK_RESULT_OK);
    EXPECT_EQ(made, folder.path() + "/x/");
    EXPECT_EQ(VqzBank::cacheSetDirectory((folder.path() + "/missing/x").c_str(), &made), VQZBANK_RESULT_OS_FILE_ERROR);
    // A path of 255 characters is refused by Init itself, and Release still answers OK after that
    // refusal.
    EXPECT_EQ(VQZBank_Init(0, 0, 1, std::string(255, 'a').c_str()), VQZBANK_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(VQZBank_Release(), VQZBANK_RESULT_OK);
}

// A store that fails leaves the earlier file whole and names the file and the reason.
TEST(BankCacheFile, AFailedStoreKeepsTheEarlierFileAndSaysWhy)
{
    TempFolder folder;
    const std::string path = folder.file("0000ABCD.fobj");
    const VqzBank::CacheKey key = { 7, VQZBANK_FORMAT_PCM, 0, 50, 0.0f, 0.0f };
    VqzBank::BankEncoded sub;
    sub.channels = 1;
    sub.rate = 48000.0f;
    sub.frames = 50;
    sub.data = patternBytes(50, 1, 2, 9);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    ASSERT_EQ((VqzBank::BankCache { path, key }.store(sub)), VQZBANK_RESULT_OK);
    const Bytes before = readFile(path);
    // A folder where the temporary file would go cannot take it, whoever runs the test.
    const std::string blocked = folder.file("gone/0000ABCD.fobj");
    std::string error;
    // The folder "gone" was never made and a store does not make it, so the system's own reason
    // ends up in the message. The path named there is the cache file's, not that of a temporary
    // file.
    EXPECT_EQ((VqzBank::BankCache { blocked, key }.store(sub, &error)), VQZBANK_RESULT_OS_FILE_ERROR);
    EXPECT_NE(error.find("Cannot write cache file '" + blocked + "': No such file or directory"), std::string::npos)
        << error;
    // Nothing but the file itself is left in the folder: no temporary file.
    EXPECT_TRUE(readFile(path) == before);
    DIR* d = opendir(folder.path().c_str());
    int entries = 0;
    while (dirent* e = readdir(d))
        entries += strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0;
    closedir(d);
    EXPECT_EQ(entries, 1);
}

TEST(BankCacheFile, DamagedRateOrChannelsAreNotReused)
{
    TempFolder folder;
    const std::string path = folder.file("0000ABCD.fobj");
    const VqzBank::CacheKey key = { 7, VQZBANK_FORMAT_PCM, 0, 50, 0.0f, 0.0f };
    VqzBank::BankEncoded sub;
    sub.channels = 2;
    sub.rate = 44100.0f;
    sub.frames = 100;
    sub.loopEnd = 99;
    sub.data = patternBytes(100, 2, 2, 3);
    ASSERT_EQ((VqzBank::BankCache { path, key }.store(sub)), VQZBANK_RESULT_OK);
    VqzBank::BankEncoded back;
    // The untouched file must load first; otherwise the refusals below could have some other cause
    // than the damaged field.
    ASSERT_TRUE((VqzBank::BankCache { path, key }.load(&back)));
    EXPECT_EQ(back.rate, 44100.0f);
    EXPECT_EQ(back.channels, 2);
    EXPECT_TRUE(back.data == sub.data);
    const Bytes stored = readFile(path);
    // The rate field (offset 48) and the channels (offset 44) of a damaged file.
    const float nan = std::nanf("");
    // The offset picks which field is overwritten, and the value for the other field is only a
    // filler. 0xFFFFFFFE read as a signed 32-bit number is -2.
    const struct
    {
        const char* what;
        size_t at;
        float rate;
        uint32_t channels;
    } cases[] = {
        { "a rate past the range of an int", 48, 3e30f, 0 },
        { "a rate that is not a number", 48, nan, 0 },
        { "a rate of zero", 48, 0.0f, 0 },
        { "a negative rate", 48, -44100.0f, 0 },
        { "no channels", 44, 0.0f, 0 },
        { "a negative channel count", 44, 0.0f, 0xFFFFFFFEu },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the stored bytes again, so each row has exactly one field altered.
        Bytes damaged = stored;
        if (c.at == 48)
            memcpy(damaged.data() + 48, &c.rate, 4);
        else
            memcpy(damaged.data() + 44, &c.channels, 4);
        ASSERT_TRUE(writeFile(path, damaged));
        EXPECT_FALSE((VqzBank::BankCache { path, key }.load(&back)));
    }
}

} // namespace

namespace {

// Sorted because readdir promises no order, which lets callers compare whole lists. A folder that
// cannot be opened gives the same empty list as an empty folder.
std::vector<std::string> entriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* d = opendir(folder.c_str());
    if (!d)
        return names;
    while (dirent* e = readdir(d)) {
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
            names.push_back(e->d_name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// The longest cache folder the library takes is 253 bytes and its closing '/'; a longer one is refused
// whole, never cut to another folder.
TEST(BankCacheNames, TheFolderPathLengthLimitRefusesWithoutCutting)
{
    TempFolder folder;
    // The length counts a closing '/' when the row has one. So 254 passes with the slash, being
    // 253 and the slash, and fails without it.
    const struct
    {
        size_t length;
        bool slash;
        VQZBANK_RESULT result;
    } cases[] = {
        { 252, false, VQZBANK_RESULT_OK },
        { 253, false, VQZBANK_RESULT_OK },
        { 254, true, VQZBANK_RESULT_OK },
        { 254, false, VQZBANK_RESULT_INVALID_ARGUMENT },
        { 255, false, VQZBANK_RESULT_INVALID_ARGUMENT },
        { 255, true, VQZBANK_RESULT_INVALID_ARGUMENT },
        { 300, false, VQZBANK_RESULT_INVALID_ARGUMENT },
    };
    const std::string base = folder.path() + "/";
    // Keeps the unsigned subtraction below from wrapping for the shortest row. With a base of 20
    // characters, 252 needs 231 times 'p' and the final 'z'.
    ASSERT_LT(base.size() + 2, 252u);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + (c.slash ? " with '/'" : ""));
        // A folder the length asks for, whose last character tells it from one cut short.
        const size_t bare = c.length - (c.slash ? 1 : 0);
        std::string path = base + std::string(bare - base.size() - 1, 'p') + "z";
        ASSERT_EQ(path.size(), bare);
        if (c.slash)
            path += '/';
        std::string made;
        EXPECT_EQ(VqzBank::cacheSetDirectory(path.c_str(), &made), c.result);
        if (c.result == VQZBANK_RESULT_OK) {
            // The result ends in exactly one '/', whether or not the caller gave one.
            EXPECT_EQ(made, path.substr(0, bare) + "/");
            struct stat st;
            EXPECT_EQ(stat(path.substr(0, bare).c_str(), &st), 0);
        }
        // Nothing but the folder asked for is ever made.
        for (const std::string& name : entriesOf(base))
            EXPECT_EQ(name.back(), 'z') << name;
        // Clears the folder away so the next row starts with an empty base. For a refused path
        // there is nothing to remove and the failure is ignored.
        rmdir(path.substr(0, bare).c_str());
    }
}

// Setting the folder removes what stores killed part-way left there, once old enough that no running store
// can still own it; the cache files themselves and anything else stay.
TEST(BankCacheFile, SettingTheFolderRemovesTemporaryFilesOfKilledStores)
{
    TempFolder folder;
    const std::string cache = folder.path() + "/cache/";
    ASSERT_EQ(mkdir(cache.c_str(), 0777), 0);
    // A file goes only when its name is a cache file name followed by a dot and a suffix, and it
    // is old enough: 61 seconds is enough, 0 is not. Plain cache files, a name with nothing before
    // ".fobj", unrelated files and a folder with a matching name all stay, however old.
    const struct
    {
        const char* name;
        bool directory;
        int ageSeconds;
        bool stays;
    } entries[] = {
        { "0000ABCD.fobj.Xk3f9Q", false, 3600, false },
        { "DEADBEEF_2.fobj.12345-7", false, 61, false },
        { "0000ABCE.fobj.a", false, 7200, false },
        { "0000ABCF.fobj.Zz9aQ1", false, 0, true },
        { "0000ABCD.fobj", false, 3600, true },
        { "0000ABCD_2.fobj", false, 3600, true },
        { ".fobj.abcdef", false, 3600, true },
        { "notes.txt", false, 3600, true },
        { "0000ABC0.fobj.Dir123", true, 3600, true },
    };
    const time_t now = time(nullptr);
    for (const auto& e : entries) {
        const std::string path = cache + e.name;
        if (e.directory)
            ASSERT_EQ(mkdir(path.c_str(), 0777), 0);
        else
            ASSERT_TRUE(writeFile(path, Bytes(10, 1)));
        // Sets access and modification time together. It must come after the file is written,
        // since writing would set the time to the present again.
        const struct timespec times[2] = { { now - e.ageSeconds, 0 }, { now - e.ageSeconds, 0 } };
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    std::string made;
    ASSERT_EQ(VqzBank::cacheSetDirectory(cache.c_str(), &made), VQZBANK_RESULT_OK);
    std::vector<std::string> expected;
    for (const auto& e : entries) {
        if (e.stays)
            expected.push_back(e.name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entriesOf(cache), expected);
}

// A store, whatever its size, leaves only its file in the folder: no temporary file beside it.
TEST(BankCacheFile, AStoreLeavesOnlyItsFile)
{
    TempFolder folder;
    const VqzBank::CacheKey key = { 7, VQZBANK_FORMAT_PCM, 0, 50, 0.0f, 0.0f };
    // The sizes run from 2 bytes of audio to 1,200,000. The path is the same each time, so the
    // second and third store also have to replace an existing file.
    for (const uint32_t frames : { 1u, 4096u, 600000u }) {
        SCOPED_TRACE(frames);
        const std::string path = folder.file("0000ABCD.fobj");
        VqzBank::BankEncoded sub;
        sub.channels = 1;
        sub.rate = 48000.0f;
        sub.frames = frames;
        sub.data = patternBytes(frames, 1, 2, frames);
        ASSERT_EQ((VqzBank::BankCache { path, key }.store(sub)), VQZBANK_RESULT_OK);
        VqzBank::BankEncoded back;
        ASSERT_TRUE((VqzBank::BankCache { path, key }.load(&back)));
        EXPECT_TRUE(back.data == sub.data);
        EXPECT_EQ(entriesOf(folder.path()), std::vector<std::string> { "0000ABCD.fobj" });
    }
}

// A process killed while it stores cache files, at a different moment each time: the next folder set-up
// leaves only whole cache files.
TEST(BankCacheFile, StoresKilledAtAnyMomentLeaveNoTemporaryFileBehind)
{
    TempFolder folder;
    const std::string cache = folder.path() + "/cache/";
    ASSERT_EQ(mkdir(cache.c_str(), 0777), 0);
    // The folder is kept from one delay to the next, so anything left by an earlier round would
    // show up in the later checks as well.
    for (const int delayMicroseconds : { 0, 300, 1000, 2500, 7000, 15000 }) {
        SCOPED_TRACE(delayMicroseconds);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const VqzBank::CacheKey key = { 7, VQZBANK_FORMAT_PCM, 0, 50, 0.0f, 0.0f };
            VqzBank::BankEncoded sub;
            sub.channels = 1;
            sub.rate = 48000.0f;
            // Has no end of its own: the child must not return into the test runner, and only the
            // kill below stops it. SIGKILL cannot be caught, so no destructor or clean-up code
            // runs in the child.
            for (unsigned int i = 0;; ++i) {
                sub.frames = 2000 + i % 5000;
                sub.data = patternBytes(sub.frames, 1, 2, i);
                // Uses 64 names in turn, so from the 65th store on the child replaces files that
                // already exist. The frame counts grow from 2000 towards 6999.
                VqzBank::BankCache { VqzBank::cacheFileName(cache, i % 64, 1), key }.store(sub);
            }
        }
        usleep((useconds_t)delayMicroseconds);
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        // Waits until the child is really gone, so no store is still running when the folder is
        // examined.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        std::string made;
        // A temporary file from this round would be only moments old, and the row with age 0 in
        // the test above shows that such files stay. The check below therefore needs the killed
        // store itself to leave none under a name.
        ASSERT_EQ(VqzBank::cacheSetDirectory(cache.c_str(), &made), VQZBANK_RESULT_OK);
        for (const std::string& name : entriesOf(cache))
            EXPECT_EQ(name.substr(name.size() - 5), ".fobj") << name;
    }
}

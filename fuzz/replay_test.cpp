// Replays every kept input of a fuzz target (its seed corpus and the inputs that once failed) through the
// target's entry, in the ordinary build: those inputs stay fixed without a fuzzing compiler. Each input runs
// under a memory bound (replay_memory.cpp; $ZEVO_FUZZ_REPLAY_MEMORY_MB, default 256 MB held at once) and a time
// bound ($ZEVO_FUZZ_REPLAY_SECONDS, default 30 s, wide enough for a sanitized build on a loaded machine), so that
// an input kept for a fault of memory or work fails when the fault is back, instead of passing slowly.
#include "replay_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zevo_test_paths {
extern const char ZEVO_FUZZ_DIR[];
}

// The build names the entry (ZEVO_FUZZ_ENTRY, its folder names under corpus/ and regressions/) and the test's
// suite (ZEVO_FUZZ_SUITE, FuzzReplay and the entry's name), so that each replay executable's test has a name of
// its own.
#if !defined(ZEVO_FUZZ_ENTRY) || !defined(ZEVO_FUZZ_SUITE)
#error "the build defines ZEVO_FUZZ_ENTRY and ZEVO_FUZZ_SUITE (fuzz/CMakeLists.txt)"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> files;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return files;
    while (dirent* entry = readdir(dir)) {
        const std::string path = folder + "/" + entry->d_name;
        struct stat info;
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            files.push_back(path);
    }
    closedir(dir);
    return files;
}

double setting(const char* name, double fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atof(text) : fallback;
}

// The entry's seed corpus, and the inputs that once failed when it has any.
std::vector<std::string> keptFolders()
{
    const std::string root = zevo_test_paths::ZEVO_FUZZ_DIR;
    std::vector<std::string> folders{root + "/corpus/" ZEVO_FUZZ_ENTRY};
    struct stat info;
    const std::string regressions = root + "/regressions/" ZEVO_FUZZ_ENTRY;
    if (stat(regressions.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        folders.push_back(regressions);
    return folders;
}

// What one kept input did through the entry.
struct Replayed
{
    int returned = -1;
    long long held = 0; // the most it held at once
    double seconds = 0;
};

Replayed replay(const std::string& path, long long memoryLimit)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Replayed r;
    const auto begun = std::chrono::steady_clock::now();
    zevo_replay::beginInput(path.c_str(), memoryLimit);
    r.returned = LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    r.held = zevo_replay::endInput();
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    return r;
}

// An entry whose inputs wait on clocks and threads far more than they compute (the build defines
// ZEVO_REPLAY_INPUTS_TOGETHER) replays them all at once, each in a process of its own that this process forks
// before it runs the entry itself (so with no thread of the entry's): its memory bound and its time are its own.
// A sanitized build replays them one after another in this process, where the leak check at its end sees them.
#if defined(ZEVO_REPLAY_INPUTS_TOGETHER) && !defined(ZEVO_REPLAY_SANITIZED)
std::vector<Replayed> replayAll(const std::vector<std::string>& paths, long long memoryLimit)
{
    std::vector<Replayed> replayed(paths.size());
    std::vector<pid_t> children(paths.size(), -1);
    std::vector<int> pipes(paths.size(), -1);
    std::fflush(stdout);
    std::fflush(stderr);
    for (size_t i = 0; i < paths.size(); i++) {
        int ends[2];
        if (pipe(ends) != 0) {
            ADD_FAILURE() << "no pipe for " << paths[i];
            continue;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(ends[0]);
            const Replayed r = replay(paths[i], memoryLimit);
            const bool written = write(ends[1], &r, sizeof r) == ssize_t(sizeof r);
            std::fflush(stdout);
            std::fflush(stderr);
            _exit(written ? 0 : 1);
        }
        close(ends[1]);
        if (pid < 0) {
            close(ends[0]);
            ADD_FAILURE() << "no process for " << paths[i];
            continue;
        }
        children[i] = pid;
        pipes[i] = ends[0];
    }
    for (size_t i = 0; i < paths.size(); i++) {
        if (children[i] < 0)
            continue;
        Replayed r;
        size_t got = 0;
        while (got < sizeof r) {
            const ssize_t n = read(pipes[i], reinterpret_cast<char*>(&r) + got, sizeof r - got);
            if (n <= 0)
                break;
            got += size_t(n);
        }
        close(pipes[i]);
        int status = 0;
        waitpid(children[i], &status, 0);
        if (got == sizeof r && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            replayed[i] = r;
        } else if (WIFSIGNALED(status)) {
            ADD_FAILURE() << paths[i] << ": the replay ended by signal " << WTERMSIG(status);
        } else {
            ADD_FAILURE() << paths[i] << ": the replay ended with status "
                          << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
    }
    return replayed;
}
#else
std::vector<Replayed> replayAll(const std::vector<std::string>& paths, long long memoryLimit)
{
    std::vector<Replayed> replayed;
    for (const std::string& path : paths)
        replayed.push_back(replay(path, memoryLimit));
    return replayed;
}
#endif

TEST(ZEVO_FUZZ_SUITE, EveryKeptInputRunsThrough)
{
    const long long memoryLimit = (long long)(setting("ZEVO_FUZZ_REPLAY_MEMORY_MB", 256) * 1024 * 1024);
    const double timeLimit = setting("ZEVO_FUZZ_REPLAY_SECONDS", 30);
    std::vector<std::string> paths;
    for (const std::string& folder : keptFolders()) {
        const std::vector<std::string> files = filesIn(folder);
        EXPECT_FALSE(files.empty()) << folder << " holds no input";
        paths.insert(paths.end(), files.begin(), files.end());
    }
    const std::vector<Replayed> results = replayAll(paths, memoryLimit);
    size_t replayed = 0;
    std::string slowest, largest;
    double slowestSeconds = 0;
    long long largestBytes = 0;
    for (size_t i = 0; i < paths.size(); i++) {
        const std::string& path = paths[i];
        const Replayed& r = results[i];
        SCOPED_TRACE(path);
        EXPECT_EQ(r.returned, 0);
        EXPECT_LT(r.seconds, timeLimit) << "a kept input must not take that long";
        if (r.seconds > slowestSeconds)
            slowestSeconds = r.seconds, slowest = path;
        if (r.held > largestBytes)
            largestBytes = r.held, largest = path;
        replayed++;
    }
    EXPECT_GT(replayed, 0u);
    std::printf("%zu inputs; slowest %.3f s (%s); most held at once %.1f MB (%s)\n", replayed, slowestSeconds,
        slowest.c_str(), double(largestBytes) / (1024.0 * 1024.0), largest.c_str());
}

// The first kept inputs of each folder (at most `count`).
std::vector<std::string> firstKeptInputs(size_t count)
{
    std::vector<std::string> inputs;
    for (const std::string& folder : keptFolders()) {
        std::vector<std::string> files = filesIn(folder);
        std::sort(files.begin(), files.end());
        files.resize(std::min(files.size(), count));
        inputs.insert(inputs.end(), files.begin(), files.end());
    }
    return inputs;
}

std::vector<std::string> entriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

// What the entry writes goes into the temporary folder $TMPDIR names, and is gone when the process ends: a
// process of its own runs kept inputs with TMPDIR pointing at an empty folder, and ends.
TEST(ZEVO_FUZZ_SUITE, LeavesNothingInTheTemporaryFolder)
{
    // The death test's process runs this test again from its start: it takes the folders this process made,
    // handed down by the environment, instead of making two of its own that nothing removes.
    std::string folder, runtime;
    if (const char* handed = std::getenv("ZEVO_REPLAY_TEST_FOLDERS")) {
        const std::string both = handed;
        folder = both.substr(0, both.find('\n'));
        runtime = both.substr(both.find('\n') + 1);
    } else {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/zevo-replay-folder-XXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        folder = pattern;
        std::string runtimePattern = std::string(base && *base ? base : "/tmp") + "/zevo-replay-runtime-XXXXXX";
        ASSERT_NE(mkdtemp(&runtimePattern[0]), nullptr);
        runtime = runtimePattern;
        setenv("ZEVO_REPLAY_TEST_FOLDERS", (folder + "\n" + runtime).c_str(), 1);
    }
    const std::vector<std::string> inputs = firstKeptInputs(4);
    ASSERT_FALSE(inputs.empty());
    // A process started afresh (not a fork of this one, whose entry may have made its folders already).
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("TMPDIR", folder.c_str(), 1);
            // The user's runtime folder, which a login session has (else Qt would make one in TMPDIR).
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            for (const std::string& path : inputs) {
                std::ifstream in(path, std::ios::binary);
                const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                zevo_replay::beginInput(path.c_str(), 256ll * 1024 * 1024);
                LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
                zevo_replay::endInput();
            }
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
    unsetenv("ZEVO_REPLAY_TEST_FOLDERS");
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>()) << "left in " << folder;
    for (const std::string& made : {folder, runtime})
        nftw(made.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
}

} // namespace

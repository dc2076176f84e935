// Replays every kept input of a fuzz target (its seed corpus and the inputs that once failed) through the
// target's entry, in the ordinary build: those inputs stay fixed without a fuzzing compiler.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace zevo_test_paths {
extern const char ZEVO_FUZZ_REPLAY_DIRS[];
}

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

TEST(FuzzReplay, EveryKeptInputRunsThrough)
{
    std::stringstream folders(zevo_test_paths::ZEVO_FUZZ_REPLAY_DIRS);
    std::string folder;
    size_t replayed = 0;
    while (std::getline(folders, folder, '|')) {
        const std::vector<std::string> files = filesIn(folder);
        EXPECT_FALSE(files.empty()) << folder << " holds no input";
        for (const std::string& path : files) {
            SCOPED_TRACE(path);
            std::ifstream in(path, std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
            replayed++;
        }
    }
    EXPECT_GT(replayed, 0u);
}

} // namespace

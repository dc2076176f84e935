// A folder of its own for a fuzz entry that needs disk files: made in the temporary folder TMPDIR names (else
// /tmp) when first asked for, and taken away with the files in it when the process ends, so that replays in the
// test run leave nothing behind.
#pragma once

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

class FuzzTempFolder
{
public:
    explicit FuzzTempFolder(const char* prefix)
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "_XXXXXX";
        if (!mkdtemp(&pattern[0])) {
            fprintf(stderr, "%s: no folder for the files\n", prefix);
            abort();
        }
        mPath = pattern;
        // Entries keep their state in objects they never delete (so that nothing is torn down under Qt at
        // exit): a folder such an object holds is removed when the process ends, by the process that made it.
        static const bool registered = atexit(removeLeftFolders) == 0;
        (void)registered;
        leftFolders().push_back({ mPath, getpid() });
    }
    ~FuzzTempFolder()
    {
        removeFolder(mPath);
        std::vector<Made>& left = leftFolders();
        for (size_t i = 0; i < left.size(); ++i) {
            if (left[i].path == mPath) {
                left.erase(left.begin() + long(i));
                break;
            }
        }
    }
    FuzzTempFolder(const FuzzTempFolder&) = delete;
    FuzzTempFolder& operator=(const FuzzTempFolder&) = delete;

    /// The path of a file in the folder.
    std::string file(const std::string& name) const { return mPath + "/" + name; }

private:
    struct Made
    {
        std::string path;
        pid_t owner;
    };

    // Never destroyed: the exit handler reads it after static destructors may have run.
    static std::vector<Made>& leftFolders()
    {
        static std::vector<Made>* folders = new std::vector<Made>();
        return *folders;
    }

    static void removeFolder(const std::string& path)
    {
        if (DIR* dir = opendir(path.c_str())) {
            while (dirent* entry = readdir(dir))
                if (entry->d_name[0] != '.' || (entry->d_name[1] && entry->d_name[1] != '.'))
                    unlink((path + "/" + entry->d_name).c_str());
            closedir(dir);
        }
        rmdir(path.c_str());
    }

    // A forked child that exits leaves its parent's folders alone.
    static void removeLeftFolders()
    {
        for (const Made& made : leftFolders())
            if (made.owner == getpid())
                removeFolder(made.path);
    }

    std::string mPath;
};

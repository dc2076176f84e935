// A folder of its own for a fuzz entry that needs disk files: made in the temporary folder TMPDIR names (else
// /tmp) when first asked for, and taken away with the files in it when the process ends, so that replays in the
// test run leave nothing behind.
#pragma once

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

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
    }
    ~FuzzTempFolder()
    {
        if (DIR* dir = opendir(mPath.c_str())) {
            while (dirent* entry = readdir(dir))
                if (entry->d_name[0] != '.' || (entry->d_name[1] && entry->d_name[1] != '.'))
                    unlink((mPath + "/" + entry->d_name).c_str());
            closedir(dir);
        }
        rmdir(mPath.c_str());
    }
    FuzzTempFolder(const FuzzTempFolder&) = delete;
    FuzzTempFolder& operator=(const FuzzTempFolder&) = delete;

    /// The path of a file in the folder.
    std::string file(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

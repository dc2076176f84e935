/*
 * Derives a sub-sound's name from its first source path.
 */
#include "bank_names.h"

#include <string.h>

namespace VqzBank {

std::string baseNameOf(const char* path)
{
    if (!path)
        return std::string();
    const char* slash = strrchr(path, '/');
    std::string name = slash ? slash + 1 : path;
    // Only the last extension goes: "a.b.wav" gives "a.b".
    size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

std::string subSoundNameOf(const char* const* paths, unsigned int count, size_t capacity)
{
    if (!paths || count == 0 || !paths[0] || capacity == 0)
        return std::string();
    std::string name = baseNameOf(paths[0]);
    if (count > 1)
        name += "_et_al";
    // The cut comes after the suffix is added, so it can shorten the suffix: with capacity 8,
    // "kick_et_al" becomes "kick_et".
    if (name.size() > capacity - 1)
        name.resize(capacity - 1);
    return name;
}

} // namespace VqzBank

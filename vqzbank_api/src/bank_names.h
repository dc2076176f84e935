// Names of sub-sounds from their source paths.
#pragma once

#include <string>

namespace VqzBank {

/// File name of a path without its folder and its last extension.
std::string baseNameOf(const char* path);

/// Name of a sub-sound: the base name of its first source, with "_et_al" when it has several sources; at most
/// `capacity` - 1 bytes. Empty when there are no paths.
std::string subSoundNameOf(const char* const* paths, unsigned int count, size_t capacity);

} // namespace VqzBank

// The name a sound gets when it is opened: the title among its tags, else its file name.
#pragma once

namespace Zevo {

class Metadata;

/// Fills `out` (`size` bytes, always terminated, whole UTF-8 characters) from the first of the title tags
/// "TIT2", "TT2" and "TITLE" in `tags`, which is then marked updated again for its readers. False when none of
/// them is there or it holds no text.
bool soundNameFromTags(Metadata* tags, char* out, int size);

/// The text after the last '/' or '\' of `path`, cut on a character boundary to fit `size` bytes.
void soundNameFromPath(const char* path, char* out, int size);

} // namespace Zevo

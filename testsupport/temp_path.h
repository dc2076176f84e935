// The temporary folder TMPDIR names (as the C library and Qt take it), else /tmp: tests make their files there,
// so that a run given a folder of its own leaves nothing in the shared one.
#pragma once

#include <cstdlib>
#include <string>

inline std::string zevoTempFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

// A name in that folder, e.g. a pattern for mkstemp or mkdtemp (which fill in its trailing XXXXXX in place).
inline std::string zevoTempPath(const std::string& name)
{
    return zevoTempFolder() + "/" + name;
}

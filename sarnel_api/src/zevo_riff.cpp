/*
 * Maps a file version to the compatibility version written beside it, by looking it up in a fixed
 * table.
 */
#include "zevo_riff.h"

#include "zevo_debug.h"

namespace Zevo {
namespace RIFF {

namespace {

struct VersionEntry
{
    uint16_t fileVersion;
    uint16_t compatVersion;
};

// Each file version with the oldest version whose readers can still read what it writes.
const VersionEntry VERSION_TABLE[] = {
    { 44, 44 }, { 45, 44 }, { 46, 44 }, { 47, 47 }, { 48, 47 }, { 49, 49 }, { 50, 50 }, { 51, 50 }, { 52, 50 },
    { 53, 50 }, { 54, 50 }, { 55, 50 }, { 56, 50 }, { 57, 50 }, { 58, 50 }, { 59, 59 }, { 60, 59 }, { 61, 59 },
    { 62, 59 }, { 63, 59 }, { 64, 63 }, { 65, 63 }, { 66, 63 }, { 67, 67 }, { 68, 68 }, { 69, 69 }, { 70, 70 },
    { 71, 70 }, { 72, 70 }, { 73, 70 }, { 74, 70 }, { 75, 70 }, { 76, 70 }, { 77, 70 }, { 78, 70 }, { 79, 70 },
    { 80, 70 }, { 81, 81 }, { 82, 81 }, { 83, 83 }, { 84, 84 }, { 85, 85 }, { 86, 86 }, { 87, 86 }, { 88, 86 },
};

} // namespace

// Version 58 gives 50 and version 62 gives 59. A version that is not in the table returns
// ZEVO_ERR_INTERNAL and leaves the output value untouched.
ZEVO_RESULT getCompatVersion(int fileVersion, int* compatVersion)
{
    if (!ZEVO_ASSERT(compatVersion))
        return ZEVO_ERR_INTERNAL;
    // Searches from the newest entry down, so current versions are found first; the order doesn't
    // affect the result, as each version is listed once.
    for (int i = (int)(sizeof(VERSION_TABLE) / sizeof(VERSION_TABLE[0])) - 1; i >= 0; i--) {
        if (VERSION_TABLE[i].fileVersion == fileVersion) {
            *compatVersion = VERSION_TABLE[i].compatVersion;
            return ZEVO_OK;
        }
    }
    ZEVO_ASSERT_FAILED("0");
    return ZEVO_ERR_INTERNAL;
}

} // namespace RIFF
} // namespace Zevo

/*
 * Turns a result code into a fixed English text by using the code as an index into a table.
 */
#include "vqzbank.h"

namespace {

// An entry's position is its code, so the order must follow the result codes: 0 is success, 12 an
// invalid parameter, 13 lack of memory. New texts go at the end. The last two literals join into
// one entry, code 21.
const char* const kResultTexts[] = {
    "No errors.",
    "An expected chunk is missing from the cache, perhaps try deleting cache files.",
    "The build process was cancelled during compilation by the user.",
    "The build process cannot continue due to previously ignored errors.",
    "Encoder for chosen format has encountered an unexpected error.",
    "Encoder initialization failed.",
    "Encoder for chosen format is not supported on this platform.",
    "An operating system based file error was encountered.",
    "A specified file could not be found.",
    "Internal error from Zevo sub-system.",
    "Already initialized.",
    "The format of the source file is invalid.",
    "An invalid parameter has been passed to this function.",
    "Run out of memory.",
    "Not initialized yet.",
    "Chosen encode format is not supported by this VQZ version.",
    "Source file is too short for seamless looping. Looping disabled.",
    "VQZBANK_BUILD_FILTERHIGHFREQ flag ignored: feature only supported by XMA format.",
    "VQZBANK_BUILD_DISABLESEEKING flag ignored: feature only supported by XMA format.",
    "VQZBANK_BUILD_VQZ5_DONTWRITENAMES flag forced: cannot write names when source is from memory.",
    "External encoder dynamic library not found",
    "External encoder dynamic library could not be loaded, possibly incorrect binary format, incorrect architecture, "
    "or file corruption",
};

} // namespace

extern "C" const char* VQZBank_ResultText(VQZBANK_RESULT result)
{
    // The limit comes from the table's size and grows with it; codes outside 0 to 21 get the
    // generic text. The returned strings are static, so the caller must not free them.
    if (result < 0 || result >= (int)(sizeof(kResultTexts) / sizeof(kResultTexts[0])))
        return "Unknown error.";
    return kResultTexts[result];
}

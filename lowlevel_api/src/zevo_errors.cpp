/*
 * Turns result codes into text, reports failed calls to a user callback, and formats call
 * arguments as strings for such reports. The callback, its mask and its user data live in the
 * engine-wide globals; setErrorCallback writes them and invokeErrorCallback reads them, passing on
 * one report at a time. The formatters share one pattern: they write to a caller's buffer of a
 * given capacity and return a length, taking a short path for common simple values and leaving the
 * rest to formatString.
 */
#include "zevo_errors.h"

#include "zevo_globals.h"
#include "zevo_string.h"

#include <string.h>

namespace {

// Indexed by the numeric result code, so the order must match the enumeration exactly.
// Neighbouring literals are joined by the compiler: a comma left out would merge two messages,
// move all later ones down by one and leave a null pointer at the end.
const char* const sErrorText[ZEVO_RESULT_COUNT] = {
    "No errors.",
    "Tried to call a function on a data type that does not allow this type of functionality (ie calling "
    "Sound::lock on a streaming sound).",
    "Error trying to allocate a channel.",
    "The specified channel has been reused to play another sound.",
    "DMA Failure.  See debug output for more information.",
    "DSP connection error.  Connection possibly caused a cyclic dependency or connected dsps with incompatible "
    "buffer counts.",
    "DSP return code from a DSP process query callback.  Tells mixer not to call the process callback and "
    "therefore not consume CPU.  Use this to optimize the DSP graph.",
    "DSP Format error.  A DSP unit may have attempted to connect to this network with the wrong format, or a "
    "matrix may have been set with the wrong size if the target unit has a specified channel map.",
    "DSP is already in the mixer's DSP network. It must be removed before being reinserted or released.",
    "DSP connection error.  Couldn't find the DSP unit specified.",
    "DSP operation error.  Cannot perform operation on this DSP as it is reserved by the system.",
    "DSP return code from a DSP process query callback.  Tells mixer silence would be produced from read, so go "
    "idle and not consume CPU.  Use this to optimize the DSP graph.",
    "DSP operation cannot be performed on a DSP of this type.",
    "Error loading file.",
    "Couldn't perform seek operation.  This is a limitation of the medium (ie netstreams) or the file format.",
    "Media was ejected while reading.",
    "End of file unexpectedly reached while trying to read essential data (truncated?).",
    "End of current chunk reached while trying to read data.",
    "File not found.",
    "Unsupported file or audio format.",
    "There is a version mismatch between the Zevo header and either the Zevo Sarnel library or the Zevo Low "
    "Level library.",
    "A HTTP error occurred. This is a catch-all for HTTP errors not listed elsewhere.",
    "The specified resource requires authentication or is forbidden.",
    "Proxy authentication is required to access the specified resource.",
    "A HTTP server error occurred.",
    "The HTTP request timed out.",
    "Zevo was not initialized correctly to support this function.",
    "Cannot call this command after System::init.",
    "An error occurred that wasn't supposed to.  Contact support.",
    "Value passed in was a NaN, Inf or denormalized float.",
    "An invalid object handle was used.",
    "An invalid parameter was passed to this function.",
    "An invalid seek position was passed to this function.",
    "An invalid speaker was passed to this function based on the current speaker mode.",
    "The syncpoint did not come from this sound handle.",
    "Tried to call a function on a thread that is not supported.",
    "The vectors passed in are not unit length, or perpendicular.",
    "Reached maximum audible playback count for this sound's soundgroup.",
    "Not enough memory or resources.",
    "Can't use ZEVO_OPENMEMORY_POINT on non PCM source data, or non mp3/xma/adpcm data if "
    "ZEVO_CREATECOMPRESSEDSAMPLE was used.",
    "Tried to call a command on a 2d sound when the command was meant for 3d sound.",
    "Tried to use a feature that requires hardware support.",
    "Couldn't connect to the specified host.",
    "A socket error occurred.  This is a catch-all for socket-related errors not listed elsewhere.",
    "The specified URL couldn't be resolved.",
    "Operation on a non-blocking socket could not complete immediately.",
    "Operation could not be performed because specified sound/DSP connection is not ready.",
    "Error initializing output device, but more specifically, the output device is already in use and cannot "
    "be reused.",
    "Error creating hardware sound buffer.",
    "A call to a standard soundcard driver failed, which could possibly mean a bug in the driver or resources "
    "were missing or exhausted.",
    "Soundcard does not support the specified format.",
    "Error initializing output device.",
    "The output device has no drivers installed.  If pre-init, ZEVO_OUTPUT_NOSOUND is selected as the output "
    "mode.  If post-init, the function just fails.",
    "An unspecified error has been returned from a plugin.",
    "A requested output, dsp unit type or codec was not available.",
    "A resource that the plugin requires cannot be found. (ie the DLS file for MIDI playback)",
    "A plugin was built with an unsupported SDK version.",
    "An error occurred trying to initialize the recording device.",
    "Reverb properties cannot be set on this channel because a parent channelgroup owns the reverb connection.",
    "Specified instance in ZEVO_REVERB_PROPERTIES couldn't be set. Most likely because it is an invalid instance "
    "number or the reverb doesn't exist.",
    "The error occurred because the sound referenced contains subsounds when it shouldn't have, or it doesn't "
    "contain subsounds when it should have.  The operation may also not be able to be performed on a parent "
    "sound.",
    "This subsound is already being used by another sound, you cannot have more than one parent to a sound.  "
    "Null out the other parent's entry first.",
    "Shared subsounds cannot be replaced or moved from their parent stream, such as when the parent stream is "
    "an VQZ file.",
    "The specified tag could not be found or there are no tags.",
    "The sound created exceeds the allowable input channel count.  This can be increased using the "
    "'maxinputchannels' parameter in System::setSoftwareFormat.",
    "The retrieved string is too long to fit in the supplied buffer and has been truncated.",
    "Something in Zevo hasn't been implemented when it should be! contact support!",
    "This command failed because System::init or System::setDriver was not called.",
    "A command issued was not supported by this object.  Possibly a plugin without certain callbacks specified.",
    "The version number of this file format is not supported.",
    "The specified bank has already been loaded.",
    "The live update connection failed due to the game already being connected.",
    "The live update connection failed due to the game data being out of sync with the tool.",
    "The live update connection timed out.",
    "The requested event, bus or vca could not be found.",
    "The Sarnel::System object is not yet initialized.",
    "The specified resource is not loaded, so it can't be unloaded.",
    "An invalid string was passed to this function.",
    "The specified resource is already locked.",
    "The specified resource is not locked, so it can't be unlocked.",
    "The specified recording driver has been disconnected.",
    "The length provided exceeds the allowable limit.",
};

} // namespace

extern "C" const char* ZEVO_ErrorString(ZEVO_RESULT result)
{
    // A C caller may pass any int, also one outside the enumeration's values: it is read as the int it is.
    uint32_t code = 0;
    // The copy below reads exactly as many bytes as the enumeration holds; a different enum size
    // must stop the build.
    static_assert(sizeof(code) == sizeof(result), "results are passed as 32-bit ints");
    memcpy(&code, &result, sizeof(code));
    // 81 is the index of the last message. Being unsigned, the test catches negative codes too: -1
    // becomes 0xFFFFFFFF and gives the unknown text. A new message needs this limit raised along
    // with the table.
    if (code > 81u)
        return "Unknown error.";
    return sErrorText[code];
}

namespace Zevo {

// The same mask test that invokeErrorCallback starts with, so a caller can ask first and skip
// formatting arguments nobody will receive.
bool errorCallbackWantsErrors() { return (gGlobals->mErrorCallbackMask & ZEVO_CALLBACK_TYPE_ERROR) != 0; }

// The mask is the on switch: it is zeroed before the callback and its user data change and set
// again last, so the new mask never goes in ahead of the callback it belongs to. A null callback
// leaves it at 0, whatever mask was passed.
void setErrorCallback(ZEVO_SYSTEM_CALLBACK callback, uint32_t mask, void* userData)
{
    Globals* g = gGlobals;
    g->mErrorCallbackMask = 0;
    g->mErrorCallback = callback;
    g->mErrorCallbackUserData = userData;
    if (callback)
        g->mErrorCallbackMask = mask;
}

// Delivers one error to the registered callback, or does nothing if none is set or errors are
// masked out. The info structure lives on this stack frame and only borrows the object and string
// pointers, so a callback that wants to keep them must copy them before it returns.
void invokeErrorCallback(ZEVO_RESULT result, ZEVO_ERROR_OBJECT_TYPE objectType, void* object,
                         const char* functionName, const char* arguments)
{
    Globals* g = gGlobals;
    if (!(g->mErrorCallbackMask & ZEVO_CALLBACK_TYPE_ERROR))
        return;
    ZEVO_SYSTEM_CALLBACK callback = g->mErrorCallback;
    if (!callback)
        return;
    ZEVO_ERROR_INFO info;
    info.result = result;
    info.objectType = objectType;
    info.object = object;
    info.functionName = functionName;
    info.arguments = arguments;
    // One report at a time, engine-wide: the test and the raise are one atomic step.
    int expected = 0;
    // An error raised from inside the callback finds the depth at 1 and is dropped, which prevents
    // endless recursion. The same happens to an error from another thread while a report is
    // running: it is discarded, not queued.
    if (!g->mErrorCallbackDepth.compare_exchange_strong(expected, 1))
        return;
    callback(nullptr, ZEVO_CALLBACK_TYPE_ERROR, &info, nullptr, g->mErrorCallbackUserData);
    // Opens the gate again, which has to wait until the callback has returned.
    g->mErrorCallbackDepth--;
}

namespace {

// Callers must have checked that there is room for two characters and that the digit is 0 to 9;
// neither is tested here. The result is the length without the terminator.
int formatDigit(char* dest, int capacity, unsigned int digit)
{
    dest[0] = (char)('0' + digit);
    dest[1] = 0;
    (void)capacity;
    return 1;
}

} // namespace

// A single digit is written directly: 7 becomes "7" with length 1. Negative values, values from 10
// up and buffers under two characters go through formatString.
int formatArgInt(char* dest, int capacity, int value)
{
    if (value >= 0 && value <= 9 && capacity >= 2)
        return formatDigit(dest, capacity, (unsigned int)value);
    return formatString(dest, capacity, "%d", value);
}

// No lower bound is needed here, since an unsigned value cannot be negative.
int formatArgUInt(char* dest, int capacity, unsigned int value)
{
    if (value <= 9 && capacity >= 2)
        return formatDigit(dest, capacity, value);
    return formatString(dest, capacity, "%u", value);
}

int formatArgFloat(char* dest, int capacity, float value)
{
    uint32_t bits;
    // Compares bit patterns, so just the exact values +0.0 and 1.0 take the short path, with the
    // same text that %g would give. Negative zero has its sign bit set, goes to formatString and
    // keeps its minus sign.
    memcpy(&bits, &value, sizeof(bits));
    if (capacity >= 2 && bits == 0x00000000u)
        return formatDigit(dest, capacity, 0);
    if (capacity >= 2 && bits == 0x3F800000u)
        return formatDigit(dest, capacity, 1);
    return formatString(dest, capacity, "%g", (double)value);
}

int formatArgString(char* dest, int capacity, const char* value)
{
    // A null string is shown as 0, which sets it apart from an empty one, whose text is empty.
    if (!value) {
        if (capacity >= 2)
            return formatDigit(dest, capacity, 0);
        return formatString(dest, capacity, "%s", "0");
    }
    int len = stringLength(value);
    // The copy includes the terminator, so a string of 4 characters needs a capacity of 5.
    // Anything longer than the buffer is left to formatString.
    if (capacity >= len + 1) {
        memcpy(dest, value, (size_t)len + 1);
        return len;
    }
    return formatString(dest, capacity, "%s", value);
}

// Direct copying needs a capacity of 5 for "true" and 6 for "false".
int formatArgBool(char* dest, int capacity, bool value) { return formatArgString(dest, capacity, value ? "true" : "false"); }

int formatArgUInt64(char* dest, int capacity, unsigned long long value)
{
    return formatString(dest, capacity, "%llu", value);
}

int formatArgPointer(char* dest, int capacity, const void* value) { return formatString(dest, capacity, "%p", value); }

// Prints the address, a colon and the value found there, so a report shows both which variable was
// passed and what it held when formatted. A null pointer prints as a pointer alone and is never
// read. The other pointer formatters below follow the same scheme.
int formatArgIntPtr(char* dest, int capacity, const int* value)
{
    if (!value)
        return formatArgPointer(dest, capacity, nullptr);
    return formatString(dest, capacity, "%p:%d", (const void*)value, *value);
}

int formatArgUIntPtr(char* dest, int capacity, const unsigned int* value)
{
    if (!value)
        return formatArgPointer(dest, capacity, nullptr);
    return formatString(dest, capacity, "%p:%u", (const void*)value, *value);
}

int formatArgFloatPtr(char* dest, int capacity, const float* value)
{
    if (!value)
        return formatArgPointer(dest, capacity, nullptr);
    // The cast spells out the promotion to double that a variadic call makes for a float anyway.
    return formatString(dest, capacity, "%p:%g", (const void*)value, (double)*value);
}

int formatArgInt64Ptr(char* dest, int capacity, const long long* value)
{
    if (!value)
        return formatArgPointer(dest, capacity, nullptr);
    return formatString(dest, capacity, "%p:%lld", (const void*)value, *value);
}

int formatArgUInt64Ptr(char* dest, int capacity, const unsigned long long* value)
{
    if (!value)
        return formatArgPointer(dest, capacity, nullptr);
    return formatString(dest, capacity, "%p:%llu", (const void*)value, *value);
}

int formatArgBoolPtr(char* dest, int capacity, const bool* value)
{
    if (!value)
        return formatArgPointer(dest, capacity, nullptr);
    // The value is written as a word, in the same spelling formatArgBool uses.
    return formatString(dest, capacity, "%p:%s", (const void*)value, *value ? "true" : "false");
}

int formatArgVectorPtr(char* dest, int capacity, const ZEVO_VECTOR* value)
{
    if (!value)
        return formatArgPointer(dest, capacity, nullptr);
    // The three components follow the address in braces, in the same form formatVector falls back
    // on.
    return formatString(dest, capacity, "%p:{%g,%g,%g}", (const void*)value, (double)value->x, (double)value->y,
                        (double)value->z);
}

int formatArgGuidPtr(char* dest, int capacity, const ZEVO_GUID* g)
{
    if (!g)
        return formatArgPointer(dest, capacity, nullptr);
    // The first two bytes of Data4 form the fourth group and the other six the last. Fields of 1,
    // 2 and 3 with bytes 4 to 11 print as {00000001-0002-0003-0405-060708090a0b} after the
    // address.
    return formatString(dest, capacity, "%p:{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", (const void*)g,
                        g->Data1, g->Data2, g->Data3, g->Data4[0], g->Data4[1], g->Data4[2], g->Data4[3],
                        g->Data4[4], g->Data4[5], g->Data4[6], g->Data4[7]);
}

// The same text without the address. It takes a reference, so there is no null case. The full form
// is 38 characters, which needs a capacity of 39 with the terminator.
int formatGuid(char* dest, int capacity, const ZEVO_GUID& g)
{
    return formatString(dest, capacity, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", g.Data1, g.Data2,
                        g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                        g.Data4[6], g.Data4[7]);
}

// Vectors made only of zeros and ones, such as axis directions, are written by hand; others go
// through formatString.
int formatVector(char* dest, int capacity, const ZEVO_VECTOR& v)
{
    const float parts[3] = { v.x, v.y, v.z };
    // The short form is 7 characters plus the terminator, hence 8.
    bool compact = capacity >= 8;
    for (float p : parts)
        if (!(p == 0.0f || p == 1.0f))
            compact = false;
    if (compact) {
        int pos = 0;
        dest[pos++] = '{';
        // Each pass writes a digit and then a comma, or the closing brace after the third: 0, 1, 0
        // gives {0,1,0}.
        for (int i = 0; i < 3; i++) {
            dest[pos++] = parts[i] == 1.0f ? '1' : '0';
            dest[pos++] = i < 2 ? ',' : '}';
        }
        dest[pos] = 0;
        return 7;
    }
    return formatString(dest, capacity, "{%g,%g,%g}", (double)v.x, (double)v.y, (double)v.z);
}

int formatChar(char* dest, int capacity, char value)
{
    if (capacity >= 2) {
        dest[0] = value;
        dest[1] = 0;
        return 1;
    }
    // There is room for the terminator only: the character is dropped and the result equals the
    // capacity, as it does below.
    if (capacity == 1) {
        dest[0] = 0;
        return 1;
    }
    // With a capacity of zero or less nothing is written, and the capacity itself is returned.
    return capacity;
}

} // namespace Zevo

/*
 * Checks the error reporting path from a result code to the text a user sees. A table pins each
 * code's number and message, and the trace test shows the same text arriving in a log line. A
 * second table drives the argument formatters, first with ample room and then with a buffer one
 * byte too small, where they share one rule: the return value equals the capacity when text was
 * cut. The last tests register an error callback, which is global state, so each of them clears it
 * again before it ends.
 */
#include "zevo_debug.h"
#include "zevo_errors.h"

#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Every result code's text, in enumeration order.
struct ResultText
{
    // Has to equal the row's index in kTexts.
    ZEVO_RESULT result;
    // Compared character by character, including the double spaces inside some messages.
    const char* text;
};

// The position of a row is part of the test: row 0 is ZEVO_OK, row 30 is ZEVO_ERR_INVALID_HANDLE
// and row 81, the last, is ZEVO_ERR_TOO_LONG. A new code needs its row at the same place as in the
// enumeration, or every row after it fails.
const ResultText kTexts[] = {
    { ZEVO_OK, "No errors." },
    { ZEVO_ERR_BADCOMMAND_TYPE, "Tried to call a function on a data type that does not allow this type of functionality (ie calling Sound::lock on a streaming sound)." },
    { ZEVO_ERR_CHANNEL_ALLOC, "Error trying to allocate a channel." },
    { ZEVO_ERR_CHANNEL_REUSED, "The specified channel has been reused to play another sound." },
    { ZEVO_ERR_DMA, "DMA Failure.  See debug output for more information." },
    { ZEVO_ERR_DSP_CONNECTION, "DSP connection error.  Connection possibly caused a cyclic dependency or connected dsps with incompatible buffer counts." },
    { ZEVO_ERR_DSP_DONTPROCESS, "DSP return code from a DSP process query callback.  Tells mixer not to call the process callback and therefore not consume CPU.  Use this to optimize the DSP graph." },
    { ZEVO_ERR_DSP_FORMAT, "DSP Format error.  A DSP unit may have attempted to connect to this network with the wrong format, or a matrix may have been set with the wrong size if the target unit has a specified channel map." },
    { ZEVO_ERR_DSP_IN_GRAPH, "DSP is already in the mixer's DSP network. It must be removed before being reinserted or released." },
    { ZEVO_ERR_DSP_NOTFOUND, "DSP connection error.  Couldn't find the DSP unit specified." },
    { ZEVO_ERR_DSP_RESERVED, "DSP operation error.  Cannot perform operation on this DSP as it is reserved by the system." },
    { ZEVO_ERR_DSP_SILENCE, "DSP return code from a DSP process query callback.  Tells mixer silence would be produced from read, so go idle and not consume CPU.  Use this to optimize the DSP graph." },
    { ZEVO_ERR_DSP_TYPE, "DSP operation cannot be performed on a DSP of this type." },
    { ZEVO_ERR_FILE_BAD, "Error loading file." },
    { ZEVO_ERR_FILE_NOSEEK, "Couldn't perform seek operation.  This is a limitation of the medium (ie netstreams) or the file format." },
    { ZEVO_ERR_FILE_EJECTED, "Media was ejected while reading." },
    { ZEVO_ERR_FILE_EOF, "End of file unexpectedly reached while trying to read essential data (truncated?)." },
    { ZEVO_ERR_FILE_CHUNK_END, "End of current chunk reached while trying to read data." },
    { ZEVO_ERR_FILE_NOTFOUND, "File not found." },
    { ZEVO_ERR_FORMAT, "Unsupported file or audio format." },
    { ZEVO_ERR_HEADER_VERSION, "There is a version mismatch between the Zevo header and either the Zevo Sarnel library or the Zevo Low Level library." },
    { ZEVO_ERR_HTTP, "A HTTP error occurred. This is a catch-all for HTTP errors not listed elsewhere." },
    { ZEVO_ERR_HTTP_ACCESS, "The specified resource requires authentication or is forbidden." },
    { ZEVO_ERR_HTTP_PROXY_AUTH, "Proxy authentication is required to access the specified resource." },
    { ZEVO_ERR_HTTP_SERVER, "A HTTP server error occurred." },
    { ZEVO_ERR_HTTP_TIMEOUT, "The HTTP request timed out." },
    { ZEVO_ERR_INIT_UNSUPPORTED, "Zevo was not initialized correctly to support this function." },
    { ZEVO_ERR_AFTER_INIT, "Cannot call this command after System::init." },
    { ZEVO_ERR_INTERNAL, "An error occurred that wasn't supposed to.  Contact support." },
    { ZEVO_ERR_INVALID_FLOAT, "Value passed in was a NaN, Inf or denormalized float." },
    { ZEVO_ERR_INVALID_HANDLE, "An invalid object handle was used." },
    { ZEVO_ERR_INVALID_PARAM, "An invalid parameter was passed to this function." },
    { ZEVO_ERR_INVALID_POSITION, "An invalid seek position was passed to this function." },
    { ZEVO_ERR_INVALID_SPEAKER, "An invalid speaker was passed to this function based on the current speaker mode." },
    { ZEVO_ERR_INVALID_SYNCPOINT, "The syncpoint did not come from this sound handle." },
    { ZEVO_ERR_INVALID_THREAD, "Tried to call a function on a thread that is not supported." },
    { ZEVO_ERR_INVALID_VECTOR, "The vectors passed in are not unit length, or perpendicular." },
    { ZEVO_ERR_MAX_AUDIBLE, "Reached maximum audible playback count for this sound's soundgroup." },
    { ZEVO_ERR_MEMORY, "Not enough memory or resources." },
    { ZEVO_ERR_MEMORY_POINT, "Can't use ZEVO_OPENMEMORY_POINT on non PCM source data, or non mp3/xma/adpcm data if ZEVO_CREATECOMPRESSEDSAMPLE was used." },
    { ZEVO_ERR_NEEDS_3D, "Tried to call a command on a 2d sound when the command was meant for 3d sound." },
    { ZEVO_ERR_NEEDS_HARDWARE, "Tried to use a feature that requires hardware support." },
    { ZEVO_ERR_NET_CONNECT, "Couldn't connect to the specified host." },
    { ZEVO_ERR_NET_SOCKET, "A socket error occurred.  This is a catch-all for socket-related errors not listed elsewhere." },
    { ZEVO_ERR_NET_URL, "The specified URL couldn't be resolved." },
    { ZEVO_ERR_NET_WOULD_BLOCK, "Operation on a non-blocking socket could not complete immediately." },
    { ZEVO_ERR_NOT_READY, "Operation could not be performed because specified sound/DSP connection is not ready." },
    { ZEVO_ERR_OUTPUT_IN_USE, "Error initializing output device, but more specifically, the output device is already in use and cannot be reused." },
    { ZEVO_ERR_OUTPUT_BUFFER, "Error creating hardware sound buffer." },
    { ZEVO_ERR_OUTPUT_DRIVER_CALL, "A call to a standard soundcard driver failed, which could possibly mean a bug in the driver or resources were missing or exhausted." },
    { ZEVO_ERR_OUTPUT_FORMAT, "Soundcard does not support the specified format." },
    { ZEVO_ERR_OUTPUT_INIT, "Error initializing output device." },
    { ZEVO_ERR_OUTPUT_NO_DRIVERS, "The output device has no drivers installed.  If pre-init, ZEVO_OUTPUT_NOSOUND is selected as the output mode.  If post-init, the function just fails." },
    { ZEVO_ERR_PLUGIN, "An unspecified error has been returned from a plugin." },
    { ZEVO_ERR_PLUGIN_UNAVAILABLE, "A requested output, dsp unit type or codec was not available." },
    { ZEVO_ERR_PLUGIN_RESOURCE, "A resource that the plugin requires cannot be found. (ie the DLS file for MIDI playback)" },
    { ZEVO_ERR_PLUGIN_VERSION, "A plugin was built with an unsupported SDK version." },
    { ZEVO_ERR_RECORD_INIT, "An error occurred trying to initialize the recording device." },
    { ZEVO_ERR_REVERB_GROUP_OWNED, "Reverb properties cannot be set on this channel because a parent channelgroup owns the reverb connection." },
    { ZEVO_ERR_REVERB_INSTANCE, "Specified instance in ZEVO_REVERB_PROPERTIES couldn't be set. Most likely because it is an invalid instance number or the reverb doesn't exist." },
    { ZEVO_ERR_SUBSOUNDS, "The error occurred because the sound referenced contains subsounds when it shouldn't have, or it doesn't contain subsounds when it should have.  The operation may also not be able to be performed on a parent sound." },
    { ZEVO_ERR_SUBSOUND_HAS_PARENT, "This subsound is already being used by another sound, you cannot have more than one parent to a sound.  Null out the other parent's entry first." },
    { ZEVO_ERR_SUBSOUND_SHARED, "Shared subsounds cannot be replaced or moved from their parent stream, such as when the parent stream is an VQZ file." },
    { ZEVO_ERR_TAG_NOTFOUND, "The specified tag could not be found or there are no tags." },
    { ZEVO_ERR_TOO_MANY_CHANNELS, "The sound created exceeds the allowable input channel count.  This can be increased using the 'maxinputchannels' parameter in System::setSoftwareFormat." },
    { ZEVO_ERR_TRUNCATED, "The retrieved string is too long to fit in the supplied buffer and has been truncated." },
    { ZEVO_ERR_UNIMPLEMENTED, "Something in Zevo hasn't been implemented when it should be! contact support!" },
    { ZEVO_ERR_NOT_STARTED, "This command failed because System::init or System::setDriver was not called." },
    { ZEVO_ERR_UNSUPPORTED, "A command issued was not supported by this object.  Possibly a plugin without certain callbacks specified." },
    { ZEVO_ERR_FILE_VERSION, "The version number of this file format is not supported." },
    { ZEVO_ERR_BANK_ALREADY_LOADED, "The specified bank has already been loaded." },
    { ZEVO_ERR_LIVEUPDATE_BUSY, "The live update connection failed due to the game already being connected." },
    { ZEVO_ERR_LIVEUPDATE_MISMATCH, "The live update connection failed due to the game data being out of sync with the tool." },
    { ZEVO_ERR_LIVEUPDATE_TIMEOUT, "The live update connection timed out." },
    { ZEVO_ERR_OBJECT_NOTFOUND, "The requested event, bus or vca could not be found." },
    { ZEVO_ERR_RUNTIME_UNINITIALIZED, "The Sarnel::System object is not yet initialized." },
    { ZEVO_ERR_NOT_LOADED, "The specified resource is not loaded, so it can't be unloaded." },
    { ZEVO_ERR_INVALID_STRING, "An invalid string was passed to this function." },
    { ZEVO_ERR_ALREADY_LOCKED, "The specified resource is already locked." },
    { ZEVO_ERR_NOT_LOCKED, "The specified resource is not locked, so it can't be unlocked." },
    { ZEVO_ERR_RECORD_DISCONNECTED, "The specified recording driver has been disconnected." },
    { ZEVO_ERR_TOO_LONG, "The length provided exceeds the allowable limit." },
};

TEST(ResultCodes, EveryCodeHasItsText)
{
    // Catches a code added to the enumeration without a row here. It stops the test, because the
    // comparisons below say little once table and enumeration differ in length.
    ASSERT_EQ(sizeof(kTexts) / sizeof(kTexts[0]), (size_t)ZEVO_RESULT_COUNT);
    for (size_t i = 0; i < sizeof(kTexts) / sizeof(kTexts[0]); i++) {
        // Adds the row number to any failure message from the two checks below.
        SCOPED_TRACE(i);
        // Checked apart from the text, so a renumbered code is told apart from a reworded message.
        EXPECT_EQ((int)kTexts[i].result, (int)i) << "enumeration value out of order";
        EXPECT_STREQ(ZEVO_ErrorString(kTexts[i].result), kTexts[i].text);
    }
}

TEST(ResultCodes, ValuesOutsideTheTableAreUnknown)
{
    // 82 is the first value past the table, whose last index is 81. The last value becomes
    // negative in the cast, so together with -1 it covers the lower bound, while 1000 and
    // 0x7FFFFFFF lie far above the upper one.
    for (int value : { 82, -1, 1000, 0x7FFFFFFF, (int)0x80000000 })
        EXPECT_STREQ(ZEVO_ErrorString((ZEVO_RESULT)value), "Unknown error.") << value;
}

TEST(ResultCodes, TraceLineFollowsTheTraceBit)
{
    {
        // The inner scope ends this capture before the next one starts. With only the error bit
        // set nothing is logged, although the traced value is itself an error.
        ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
        Zevo::traceResult(ZEVO_ERR_INVALID_HANDLE, "here.cpp", 12);
        EXPECT_TRUE(capture.lines().empty());
    }
    ZevoTest::LogCapture capture(ZEVO_DEBUG_TRACE | ZEVO_DEBUG_ERROR);
    Zevo::traceResult(ZEVO_ERR_INVALID_HANDLE, "here.cpp", 12);
    Zevo::traceResult(ZEVO_ERR_MEMORY, "there.cpp", 7);
    // Copies the lines out once so that the checks below look at the same list.
    auto lines = capture.lines();
    // One line per call, in call order. This has to be an ASSERT because the next lines index into
    // the list.
    ASSERT_EQ(lines.size(), 2u);
    // The number is the enumeration value and the rest is the text from ZEVO_ErrorString, ended by
    // a newline that belongs to the message.
    EXPECT_EQ(lines[0].message, std::string("ZEVO_RESULT = 30 -- An invalid object handle was used.\n"));
    // File and line are the ones handed to traceResult, not the place where the log line is
    // produced.
    EXPECT_EQ(lines[0].file, "here.cpp");
    EXPECT_EQ(lines[0].line, 12);
    // The line carries the trace level even though it reports a failure, which is why the error
    // bit alone didn't let it through above.
    EXPECT_EQ(lines[0].level, ZEVO_DEBUG_TRACE);
}

// ---- Argument formatters ----

struct FormatCase
{
    const char* name;
    // Takes the buffer and its capacity. The value to format is fixed inside each lambda, so
    // formatters with different argument types fit one signature; the lambdas must capture
    // nothing, or they would not convert to a function pointer.
    int (*format)(char*, int);
    // The whole text when there is room for it, without the terminator.
    const char* expected;
    // The length of expected when everything fits, so the terminator is not counted. When text is
    // cut, the capacity is returned instead.
    int expectedReturn;
};

// Both loops below run over these rows, so a new formatter gets the full-length and the cut check
// from one entry. The rows also pin edge cases: floats are written without trailing zeros,
// negative zero keeps its sign, a null string is written as 0, and the largest unsigned values
// print in full with 10 and 20 digits.
const FormatCase kFormats[] = {
    { "int 7", [](char* d, int c) { return Zevo::formatArgInt(d, c, 7); }, "7", 1 },
    { "int -1", [](char* d, int c) { return Zevo::formatArgInt(d, c, -1); }, "-1", 2 },
    { "int 12345", [](char* d, int c) { return Zevo::formatArgInt(d, c, 12345); }, "12345", 5 },
    { "uint 9", [](char* d, int c) { return Zevo::formatArgUInt(d, c, 9u); }, "9", 1 },
    { "uint max", [](char* d, int c) { return Zevo::formatArgUInt(d, c, 4294967295u); }, "4294967295", 10 },
    { "float 1", [](char* d, int c) { return Zevo::formatArgFloat(d, c, 1.0f); }, "1", 1 },
    { "float 0", [](char* d, int c) { return Zevo::formatArgFloat(d, c, 0.0f); }, "0", 1 },
    { "float -0", [](char* d, int c) { return Zevo::formatArgFloat(d, c, -0.0f); }, "-0", 2 },
    { "float 0.5", [](char* d, int c) { return Zevo::formatArgFloat(d, c, 0.5f); }, "0.5", 3 },
    { "null text", [](char* d, int c) { return Zevo::formatArgString(d, c, nullptr); }, "0", 1 },
    { "text", [](char* d, int c) { return Zevo::formatArgString(d, c, "abc"); }, "abc", 3 },
    { "bool true", [](char* d, int c) { return Zevo::formatArgBool(d, c, true); }, "true", 4 },
    { "bool false", [](char* d, int c) { return Zevo::formatArgBool(d, c, false); }, "false", 5 },
    { "uint64", [](char* d, int c) { return Zevo::formatArgUInt64(d, c, 18446744073709551615ull); }, "18446744073709551615", 20 },
    { "vector 0,1,0", [](char* d, int c) { return Zevo::formatVector(d, c, ZEVO_VECTOR { 0.0f, 1.0f, 0.0f }); }, "{0,1,0}", 7 },
    { "vector 0.5,0,0", [](char* d, int c) { return Zevo::formatVector(d, c, ZEVO_VECTOR { 0.5f, 0.0f, 0.0f }); }, "{0.5,0,0}", 9 },
    { "guid", [](char* d, int c) {
          // The first three fields print as 8, 4 and 4 hex digits. Of the eight bytes, the first
          // two form the fourth group (0001) and the other six the last (0203040506ff). With four
          // dashes and two braces that makes 32 + 4 + 2 = 38 characters.
          ZEVO_GUID g = { 0x01234567u, 0x89ab, 0xcdef, { 0, 1, 2, 3, 4, 5, 6, 0xff } };
          return Zevo::formatGuid(d, c, g);
      }, "{01234567-89ab-cdef-0001-0203040506ff}", 38 },
    { "char", [](char* d, int c) { return Zevo::formatChar(d, c, 'x'); }, "x", 1 },
};

TEST(ArgumentFormatters, WriteTheirText)
{
    for (const FormatCase& fc : kFormats) {
        SCOPED_TRACE(fc.name);
        char buffer[64];
        // With no zero byte in the buffer beforehand, the terminator that EXPECT_STREQ relies on
        // must come from the formatter.
        memset(buffer, 'Z', sizeof(buffer));
        EXPECT_EQ(fc.format(buffer, sizeof(buffer)), fc.expectedReturn);
        EXPECT_STREQ(buffer, fc.expected);
    }
}

TEST(ArgumentFormatters, CutTextReturnsTheCapacityAndStaysTerminated)
{
    for (const FormatCase& fc : kFormats) {
        int full = (int)strlen(fc.expected);
        // A one-character text would leave a capacity of 1, room for the terminator alone.
        // CharEdgeCapacities checks that edge for formatChar.
        if (full < 2)
            continue;
        SCOPED_TRACE(fc.name);
        char buffer[64];
        memset(buffer, 'Z', sizeof(buffer));
        // For "12345" the capacity is 5, which leaves 4 characters and the terminator.
        int capacity = full; // one short of the terminator
        // "12345" returns 5 here and also 5 when it fits into 64 bytes, so a caller can tell a cut
        // only by comparing the return value with the capacity it passed.
        EXPECT_EQ(fc.format(buffer, capacity), capacity);
        // The terminator takes the last byte inside the capacity, at the cost of one more
        // character of text.
        EXPECT_EQ(buffer[capacity - 1], '\0');
        // The byte just behind the capacity still holds the fill. The longest row has 38
        // characters, so this index stays inside the 64-byte buffer.
        EXPECT_EQ(buffer[capacity], 'Z') << "wrote past the capacity";
    }
}

TEST(ArgumentFormatters, CompactVectorNeedsCapacityEight)
{
    char buffer[16];
    memset(buffer, 'Z', sizeof(buffer));
    // "{0,1,0}" has 7 characters and needs 8 bytes with its terminator. With 7 the closing brace
    // is lost, and the return value 7 is the capacity, not a length.
    EXPECT_EQ(Zevo::formatVector(buffer, 7, ZEVO_VECTOR { 0.0f, 1.0f, 0.0f }), 7);
    EXPECT_STREQ(buffer, "{0,1,0");
}

TEST(ArgumentFormatters, PointerFormsShowThePointee)
{
    char buffer[128];
    int value = -5;
    Zevo::formatArgIntPtr(buffer, sizeof(buffer), &value);
    // The text has the value after a colon. What comes before it depends on the address, which
    // differs between runs, so only the tail is searched for.
    EXPECT_NE(std::string(buffer).find(":-5"), std::string::npos);
    bool flag = true;
    Zevo::formatArgBoolPtr(buffer, sizeof(buffer), &flag);
    EXPECT_NE(std::string(buffer).find(":true"), std::string::npos);
    ZEVO_VECTOR v = { 1.5f, 2.0f, -3.0f };
    Zevo::formatArgVectorPtr(buffer, sizeof(buffer), &v);
    // The pointee goes through the same compact form as a plain vector: 2.0 prints as 2 and -3.0
    // as -3.
    EXPECT_NE(std::string(buffer).find(":{1.5,2,-3}"), std::string::npos);

    char nullText[64];
    // The expected text for null is taken from formatArgPointer instead of being spelled out, so
    // the test holds whatever that form looks like.
    Zevo::formatArgPointer(nullText, sizeof(nullText), nullptr);
    Zevo::formatArgIntPtr(buffer, sizeof(buffer), nullptr);
    // A null pointer is not followed: there is no colon and no value, just the plain pointer text.
    EXPECT_STREQ(buffer, nullText);
    // buffer still holds the same text from the call before, so this shows agreement between the
    // two forms.
    Zevo::formatArgGuidPtr(buffer, sizeof(buffer), nullptr);
    EXPECT_STREQ(buffer, nullText);
}

TEST(ArgumentFormatters, CharEdgeCapacities)
{
    char buffer[4] = { 'Z', 'Z', 'Z', 'Z' };
    // Capacity 1 holds just the terminator, so the character is dropped and the return value again
    // equals the capacity.
    EXPECT_EQ(Zevo::formatChar(buffer, 1, 'x'), 1);
    EXPECT_EQ(buffer[0], '\0');
    // Put back so that the next check can see whether the byte is written.
    buffer[0] = 'Z';
    // With capacity 0 not even a terminator may be stored. The return value 0 still follows the
    // rule that a cut returns the capacity.
    EXPECT_EQ(Zevo::formatChar(buffer, 0, 'x'), 0);
    EXPECT_EQ(buffer[0], 'Z');
}

TEST(ArgumentFormatters, ArgumentListIsCutAt255Characters)
{
    char text[ERROR_ARGS_SIZE];
    // Long enough to force the cut inside this argument. The full text would have 3 + 300 + 3 =
    // 306 characters, so the test works only while ERROR_ARGS_SIZE is at most 306.
    std::string longText(300, 'a');
    int written = Zevo::formatArgs(text, ERROR_ARGS_SIZE, 1, longText.c_str(), 2);
    // A cut list reports the full capacity, while the text itself is one shorter because of the
    // terminator.
    EXPECT_EQ(written, ERROR_ARGS_SIZE);
    EXPECT_EQ(strlen(text), (size_t)ERROR_ARGS_SIZE - 1);
    // The start of the list survives: the first argument and its separator come before the part
    // that is cut.
    EXPECT_EQ(std::string(text, 3), "1, ");

    // Each argument is written by the formatter for its own type and joined with a comma and a
    // space, so 1.0f becomes 1 and true becomes a word.
    Zevo::formatArgs(text, ERROR_ARGS_SIZE, 7, -1, 1.0f, true, "x");
    EXPECT_STREQ(text, "7, -1, 1, true, x");
}

// ---- The error callback ----

TEST(ErrorCallback, NotCalledWithoutTheErrorBit)
{
    // Static because the callback captures nothing and can't reach a local variable.
    static int calls = 0;
    // The initialiser runs once per process, so a repeated run of the test needs this reset.
    calls = 0;
    auto cb = [](ZEVO_SYSTEM*, uint32_t, void*, void*, void*) -> ZEVO_RESULT {
        calls++;
        return ZEVO_OK;
    };
    // Registered for another event type, so an error report must not reach it.
    Zevo::setErrorCallback(cb, ZEVO_CALLBACK_TYPE_MEMORYALLOCATIONFAILED, nullptr);
    EXPECT_FALSE(Zevo::errorCallbackWantsErrors());
    // Without the error bit the report is dropped here, although a callback is set.
    Zevo::invokeErrorCallback(ZEVO_ERR_MEMORY, ZEVO_ERROR_OBJECT_SYSTEM, nullptr, "System::x", "");
    EXPECT_EQ(calls, 0);
    // Replaces the earlier registration. The same callback with the error bit is now called, which
    // shows that the type mask made the difference.
    Zevo::setErrorCallback(cb, ZEVO_CALLBACK_TYPE_ERROR, nullptr);
    Zevo::invokeErrorCallback(ZEVO_ERR_MEMORY, ZEVO_ERROR_OBJECT_SYSTEM, nullptr, "System::x", "");
    EXPECT_EQ(calls, 1);
    // The registration outlives the test, so it is removed here to keep later tests from calling
    // this lambda.
    Zevo::setErrorCallback(nullptr, 0, nullptr);
}

TEST(ErrorCallback, ReportFromInsideTheCallbackIsDropped)
{
    static int calls = 0;
    calls = 0;
    auto cb = [](ZEVO_SYSTEM* system, uint32_t type, void* data1, void* data2, void*) -> ZEVO_RESULT {
        calls++;
        EXPECT_EQ(system, nullptr);
        EXPECT_EQ(type, ZEVO_CALLBACK_TYPE_ERROR);
        EXPECT_EQ(data2, nullptr);
        // For an error report, data1 points to the details and data2 is unused.
        const ZEVO_ERROR_INFO* info = (const ZEVO_ERROR_INFO*)data1;
        // The expected values are those of the outer report, so a nested report that got through
        // would fail here as well.
        EXPECT_EQ(info->result, ZEVO_ERR_INVALID_PARAM);
        EXPECT_STREQ(info->functionName, "System::outer");
        EXPECT_STREQ(info->arguments, "1, 2");
        // Without the guard this call would enter the callback again, which would report again,
        // and so on without end.
        Zevo::invokeErrorCallback(ZEVO_ERR_MEMORY, ZEVO_ERROR_OBJECT_SYSTEM, nullptr, "System::inner", "");
        return ZEVO_OK;
    };
    Zevo::setErrorCallback(cb, ZEVO_CALLBACK_TYPE_ERROR, nullptr);
    Zevo::invokeErrorCallback(ZEVO_ERR_INVALID_PARAM, ZEVO_ERROR_OBJECT_SYSTEM, nullptr, "System::outer", "1, 2");
    // One call for two reports: the outer one arrived and the nested one was dropped, not queued
    // for later.
    EXPECT_EQ(calls, 1);
    // The guard is down again afterwards.
    Zevo::invokeErrorCallback(ZEVO_ERR_INVALID_PARAM, ZEVO_ERROR_OBJECT_SYSTEM, nullptr, "System::outer", "1, 2");
    EXPECT_EQ(calls, 2);
    Zevo::setErrorCallback(nullptr, 0, nullptr);
}

} // namespace

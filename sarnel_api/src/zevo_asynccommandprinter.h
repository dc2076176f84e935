// The command capture: every public call the runtime executes as one line of text, after a header that
// records how the system was initialised and the calls that recreate the state found when the capture
// began. Lines are gathered per update frame and sent on at the end of each frame.
#pragma once

#include "zevo_array.h"
#include "zevo_asynccommand.h"

#include <stdint.h>

namespace Zevo {

class Manager;
class ShadowBank;
class ShadowEventInstance;

/// The version of the capture text and the engine version written in its version line.
const int CAPTURE_FORMAT_VERSION = 2;
const uint32_t CAPTURE_ENGINE_VERSION = 0x10906;
/// Chunks of more text than this end at the next line feed.
const int CAPTURE_CHUNK_LIMIT = 0x40000;

/// The frame marker: the time since the previous frame line, in samples at 48 kHz.
class AsyncCommand_playback_frame final : public AsyncCommand
{
public:
    AsyncCommand_playback_frame() : AsyncCommand(sizeof(*this)) { }
    const char* name() const override { return "Playback::frame"; }
    int printArguments(char* buffer, int size) const override;
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    ZEVO_RESULT executeShadow(Manager*) override { return ZEVO_OK; }
    ZEVO_RESULT executeMain(Manager*) override { return ZEVO_OK; }
    int objectType() const override { return 0; }
    uint64_t mDelta = 0;
    /// Filled when a replay loads the line.
    float mTime = 0.0f;
    int32_t mFrameIndex = 0;
};

class AsyncCommand_playback_version final : public AsyncCommand
{
public:
    AsyncCommand_playback_version() : AsyncCommand(sizeof(*this)) { }
    const char* name() const override { return "Playback::version"; }
    int printArguments(char* buffer, int size) const override;
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    ZEVO_RESULT executeShadow(Manager*) override { return ZEVO_OK; }
    ZEVO_RESULT executeMain(Manager*) override { return ZEVO_OK; }
    int objectType() const override { return 0; }
    int32_t mFormatVersion = CAPTURE_FORMAT_VERSION;
    uint32_t mEngineVersion = CAPTURE_ENGINE_VERSION;
};

class AsyncCommand_playback_loadBankFinished final : public AsyncCommand
{
public:
    AsyncCommand_playback_loadBankFinished() : AsyncCommand(sizeof(*this)) { }
    const char* name() const override { return "Playback::loadBankFinished"; }
    int printArguments(char* buffer, int size) const override;
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    ZEVO_RESULT executeShadow(Manager*) override { return ZEVO_OK; }
    ZEVO_RESULT executeMain(Manager*) override { return ZEVO_OK; }
    int objectType() const override { return 0; }
    ZEVO_GUID mBankID = {};
    uint32_t mBank = 0;
    int32_t mResult = 0;
};

class AsyncCommandPrinter
{
public:
    explicit AsyncCommandPrinter(Manager* manager);
    virtual ~AsyncCommandPrinter() = default;

    /// Appends text (without its terminating zero).
    ZEVO_RESULT write(const char* text);
    ZEVO_RESULT write(const char* text, int length);
    /// Formats into 1024 bytes (longer output is cut) and appends.
    ZEVO_RESULT writeFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    /// The version line, the comment block of the header, then the initial state.
    ZEVO_RESULT printHeader();
    /// The commands that recreate the loaded banks, the looked-up events, buses and VCAs, the listeners and
    /// the public event instances as they are, under the command-queue lock.
    ZEVO_RESULT printInitialState();
    /// Opens the frame of one update; a frame line is written when forced or when none was written yet.
    ZEVO_RESULT beginFrame(bool force);
    /// Flushes and closes the frame.
    ZEVO_RESULT endFrame();
    /// One command line (cut to 510 bytes and a line feed); outside a frame, in a forced frame of its own.
    ZEVO_RESULT printCommand(AsyncCommand* command);
    /// A finished line written by someone else (the bank-load line), in a forced frame of its own.
    ZEVO_RESULT printLine(const char* text);
    /// Hands the buffered text on and empties the buffer.
    virtual ZEVO_RESULT flush() = 0;

    bool inFrame() const { return mInFrame; }
    const char* text() const { return mBuffer.count() ? (const char*)mBuffer.data() : ""; }
    int textLength() const { return mBuffer.count(); }

protected:
    virtual ZEVO_RESULT frameHook() { return ZEVO_OK; }
    /// The load of a bank, its end, its sample-data loads, and its looked-up events, buses and VCAs.
    ZEVO_RESULT printBank(ShadowBank* bank);
    /// An instance's creation, its parameters and values, and its start, stop and release.
    ZEVO_RESULT printEventInstance(ShadowEventInstance* shadow);
    /// The length of the chunk that starts at `start` of `length` remaining bytes.
    static int chunkLength(const char* text, int length);

    Manager* mManager;
    uint64_t mLastFrameTime = 0;
    /// A frame line was written (the clock may still read 0 then, so the time alone cannot tell).
    bool mFrameLineWritten = false;
    uint32_t mOutputRate = 48000;
    bool mInFrame = false;
    DynamicArray<uint8_t> mBuffer;
};

/// The capture writer of the profiler: each flush sends the text as monitoring packets of the command
/// capture subtype.
class MonitoringCommandPrinter final : public AsyncCommandPrinter
{
public:
    explicit MonitoringCommandPrinter(Manager* manager) : AsyncCommandPrinter(manager) { }
    ZEVO_RESULT flush() override;
};

} // namespace Zevo

// The command replay: a command capture read back as command records and performed again against this
// system at the pace it was recorded, with the recorded handles mapped to the handles of this run.
#pragma once

#include "zevo_array.h"
#include "zevo_common.h"
#include "zevo_map.h"
#include "zevo_weakhandle_system.h"

namespace Zevo {

class AsyncCommand;
class ChannelGroup;
class Manager;

/// Replay flags.
const unsigned int COMMANDREPLAY_KEEP_OBJECTS = 1;
const unsigned int COMMANDREPLAY_NO_FRAME_WAIT = 2;

class AsyncCommandPlayback : public WeakHandleTarget
{
public:
    static constexpr HandleKind HANDLE_KIND = HandleKind::CommandReplay;

    struct CommandEntry
    {
        int32_t mOffset;
        /// The entry whose command made this command's input handle, -1 for none.
        int32_t mCreator;
        uint8_t mParseCode;
        uint8_t mObjectType;
        uint8_t mOutputType;
        /// Bit 0: the command's output does not exist in this run (or the command was skipped).
        uint8_t mFlags;
    };
    struct MappedHandle
    {
        uint32_t outputType;
        uint32_t live;
    };

    AsyncCommandPlayback() : WeakHandleTarget(HANDLE_KIND) { }
    ~AsyncCommandPlayback() { destroy(); }

    /// Reads the capture at `path` into records; 18 for a missing file, 69 for a newer format.
    ZEVO_RESULT load(Manager* manager, const char* path, unsigned int flags);
    void start();
    void stop();
    void setPaused(bool paused) { mPaused = paused; }
    /// 74 when no frame is at or after `seconds` (lowered to the length).
    ZEVO_RESULT seekToTime(float seconds);
    /// The folder recorded bank files are loaded from instead of their recorded one; empty for none.
    ZEVO_RESULT setBankPath(const char* path);
    /// One step of the runtime update: cleans up after a stop, then executes what is due.
    ZEVO_RESULT update();
    /// Gives back the public handle and frees what the replay holds.
    void destroy();

    float length() const { return mLength; }
    float currentTime() const { return mCurrentTime; }
    int commandCount() const { return mCommandEntries.count(); }
    int currentCommand() const { return (int)mCurrentCommand; }
    bool isPlaying() const { return mPlaying; }
    bool isPaused() const { return mPaused; }
    AsyncCommand* commandAt(int index);
    const CommandEntry& entry(int index) const { return mCommandEntries[index]; }

    Manager* mManager = nullptr;

private:
    /// Executes or waits on the next entry; false in `more` to stop for this update.
    ZEVO_RESULT executeNextCommand(int* framesThisUpdate, bool* more);
    bool checkFrameTime(float reference, float frame);
    /// During a seek, a one-shot instance started before the seek time goes to where it would be by then.
    void seekStartedOneshot(int index, uint32_t instance);
    /// Maps a recorded input handle to the live one; 0 when none or when it names another object type.
    ZEVO_RESULT fixupInput(int index, uint32_t* handle, int objectType);
    ZEVO_RESULT fixupOutput(int index, uint32_t recorded, uint32_t live, uint32_t outputType);
    ZEVO_RESULT findFrameAtTime(float seconds, int* index);
    void reset();

    DynamicArray<uint8_t> mEmbeddedCommands;
    DynamicArray<CommandEntry> mCommandEntries;
    HashMap<uint32_t, uint32_t> mReleaseMap;
    HashMap<uint32_t, MappedHandle> mHandleMap;
    DynamicArray<char> mBankPath;
    float mLength = 0.0f;
    ChannelGroup* mMasterGroup = nullptr;
    uint32_t mOutputRate = 48000;
    unsigned int mFlags = 0;
    uint64_t mStartClock = 0;
    uint64_t mCurrentClock = 0;
    float mCurrentTime = 0.0f;
    uint32_t mCurrentCommand = 0;
    int32_t mSeekCommand = -1;
    float mSeekTime = -1.0f;
    bool mPaused = false;
    bool mPlaying = false;
    bool mResetPending = false;
};

} // namespace Zevo

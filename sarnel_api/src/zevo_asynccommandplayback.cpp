#include "zevo_asynccommandplayback.h"

#include "zevo.h"
#include "zevo_asynccommand_impl.h"
#include "zevo_asynccommandparser.h"
#include "zevo_asynccommandprinter.h"
#include "zevo_asyncmanager.h"
#include "zevo_autocleanup.h"
#include "zevo_bank_loader.h"
#include "zevo_debug.h"
#include "zevo_event_queries.h"
#include "zevo_file.h"
#include "zevo_memory.h"
#include "zevo_os_misc.h"
#include "zevo_playbacksystem.h"
#include "zevo_resource_loader.h"
#include "zevo_runtime_manager.h"
#include "zevo_shadow_bank.h"
#include "zevo_shadow_event.h"
#include "zevo_systemi.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

// Parse codes the replay tells apart.
enum : int {
    Code_Version = 0,
    Code_Frame = 1,
    Code_LoadBankFinished = 2,
    Code_LoadBankFile = 3,
    Code_FlushCommands = 6,
    Code_FlushSampleLoading = 7,
    Code_CreateInstance = 8,
    Code_Start = 9,
    Code_Release = 10
};

const int MAX_COMMAND = 1024;
const uint8_t OUTPUT_MISSING = 1;

template <typename V> ZEVO_RESULT setValue(HashMap<uint32_t, V>& map, uint32_t key, const V& value)
{
    V* existing = nullptr;
    ZEVO_CHECK_RESULT(map.findOrInsert(key, value, &existing));
    if (existing)
        *existing = value;
    return ZEVO_OK;
}

/// Reads a capture through the engine's file layer (so a game's own file system serves it too), in blocks of up
/// to 32 KiB, as lines of at most `size - 1` bytes (longer ones continue as the next line) without their line feed.
class CommandFileReader
{
public:
    ~CommandFileReader()
    {
        if (mFile) {
            mFile->close();
            ZEVO_DELETE(mFile);
        }
        if (mBuffer)
            ZEVO_Memory_Free(mBuffer);
    }
    ZEVO_RESULT open(System* system, const char* path)
    {
        mBuffer = (char*)ZEVO_Memory_Alloc(BLOCK_SIZE);
        if (!ZEVO_ASSERT(mBuffer))
            return ZEVO_ERR_MEMORY;
        SystemI* engine = nullptr;
        ZEVO_CHECK_RESULT(SystemI::validate(system, &engine, nullptr));
        File* file = nullptr;
        ZEVO_CHECK_RESULT(SystemI::createDiskFile(engine, path, nullptr, &file, nullptr));
        const ZEVO_RESULT result = file->open(path, 0, 0, nullptr);
        if (result != ZEVO_OK) {
            ZEVO_DELETE(file);
            return result;
        }
        mFile = file;
        return ZEVO_OK;
    }
    /// `*read` is false once the file has ended and every byte was given out.
    ZEVO_RESULT readLine(char* line, int size, bool* read)
    {
        *read = false;
        int length = 0;
        while (length < size - 1) {
            if (mPosition == mCount) {
                ZEVO_CHECK_RESULT(fill());
                if (mPosition == mCount)
                    break;
            }
            const char c = mBuffer[mPosition++];
            *read = true;
            if (c == '\n')
                break;
            line[length++] = c;
        }
        line[length] = 0;
        return ZEVO_OK;
    }

private:
    static const unsigned int BLOCK_SIZE = 32 * 1024;

    ZEVO_RESULT fill()
    {
        mPosition = mCount = 0;
        if (mEnded)
            return ZEVO_OK;
        unsigned int got = 0;
        const ZEVO_RESULT result = mFile->read(mBuffer, 1, BLOCK_SIZE, &got);
        mCount = got;
        if (result == ZEVO_ERR_FILE_EOF) {
            mEnded = true;
            return ZEVO_OK;
        }
        return result;
    }

    File* mFile = nullptr;
    char* mBuffer = nullptr;
    unsigned int mPosition = 0;
    unsigned int mCount = 0;
    bool mEnded = false;
};

/// `seconds` in mixer clock ticks at `rate`; a capture's frame deltas can add up beyond what the clock holds.
int64_t clockOf(float seconds, uint32_t rate)
{
    const double ticks = (double)seconds * (double)rate;
    if (!(ticks > -9.0e18))
        return ticks != ticks ? 0 : INT64_MIN;
    return ticks < 9.0e18 ? (int64_t)ticks : INT64_MAX;
}

unsigned int nowMs()
{
    unsigned int ms = 0;
    ZEVO_OS_Time_GetMs(&ms);
    return ms;
}

} // namespace

AsyncCommand* AsyncCommandPlayback::commandAt(int index)
{
    if (!ZEVO_ASSERT(index >= 0 && index < mCommandEntries.count()))
        return nullptr;
    const int offset = mCommandEntries[index].mOffset;
    if (!ZEVO_ASSERT(offset >= 0 && offset < mEmbeddedCommands.count()))
        return nullptr;
    return reinterpret_cast<AsyncCommand*>(mEmbeddedCommands.data() + offset);
}

ZEVO_RESULT AsyncCommandPlayback::load(Manager* manager, const char* path, unsigned int flags)
{
    unsigned int began = 0;
    ZEVO_OS_Time_GetMs(&began);
    mFlags = flags;
    mOutputRate = (uint32_t)manager->playbackSystem()->outputRate();
    ZEVO_CHECK_RESULT(manager->system()->getMasterChannelGroup(&mMasterGroup));
    CommandFileReader reader;
    ZEVO_CHECK_RESULT(reader.open(manager->system(), path));
    AsyncCommandParser parser;
    HashMap<uint32_t, uint32_t> creators;
    uint32_t version = 0;
    int frames = 0;
    float length = 0.0f;
    char line[1024];
    for (;;) {
        bool read = false;
        ZEVO_CHECK_RESULT(reader.readLine(line, sizeof(line), &read));
        if (!read)
            break;
        const int before = mEmbeddedCommands.count();
        int code = -1;
        ZEVO_CHECK_RESULT(parser.parseLine(line, version, &mEmbeddedCommands, &code));
        if (mEmbeddedCommands.count() == before)
            continue;
        AsyncCommand* command = reinterpret_cast<AsyncCommand*>(mEmbeddedCommands.data() + before);
        CommandEntry entry = { before, -1, (uint8_t)code, (uint8_t)command->objectType(),
                               (uint8_t)command->outputType(), 0 };
        const uint32_t index = (uint32_t)mCommandEntries.count();
        if (entry.mObjectType >= 2) {
            uint32_t* input = command->inputHandle();
            if (uint32_t* creator = input ? creators.find(*input) : nullptr)
                entry.mCreator = (int32_t)*creator;
        }
        if (entry.mOutputType >= 2) {
            uint32_t* output = command->outputHandle();
            ZEVO_CHECK_RESULT(setValue(creators, output ? *output : 0u, index));
        }
        if (code == Code_Release && entry.mCreator >= 0)
            ZEVO_CHECK_RESULT(setValue(mReleaseMap, (uint32_t)entry.mCreator, index));
        if (code == Code_Frame) {
            AsyncCommand_playback_frame* frame = static_cast<AsyncCommand_playback_frame*>(command);
            frame->mFrameIndex = frames++;
            length += (float)frame->mDelta * 0.000020833333f;
            frame->mTime = length;
        }
        if (code == Code_Version) {
            AsyncCommand_playback_version* v = static_cast<AsyncCommand_playback_version*>(command);
            if (v->mFormatVersion > CAPTURE_FORMAT_VERSION) {
                debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "AsyncCommandPlayback::load",
                         "Command replay has unsupported version %u (zevo version %u)\n", (unsigned)v->mFormatVersion,
                         v->mEngineVersion);
                return ZEVO_ERR_FILE_VERSION;
            }
            version = v->mEngineVersion;
        }
        if (mCommandEntries.count() == mCommandEntries.capacity()) {
            int grown = mCommandEntries.capacity() + mCommandEntries.capacity() / 2;
            ZEVO_CHECK_RESULT(mCommandEntries.reserve(grown < 5 ? 5 : grown));
        }
        mCommandEntries.add(entry);
    }
    mLength = length;
    mManager = manager;
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "AsyncCommandPlayback::load", "Loaded command replay in %.3f seconds\n",
             (double)(nowMs() - began) / 1000.0);
    return ZEVO_OK;
}

void AsyncCommandPlayback::start()
{
    mPlaying = true;
    mResetPending = true;
    mCurrentTime = 0.0f;
    mCurrentCommand = 0;
    mStartClock = 0;
    mCurrentClock = 0;
}

void AsyncCommandPlayback::stop()
{
    mPlaying = false;
    mResetPending = true;
    mSeekCommand = -1;
    mSeekTime = -1.0f;
}

ZEVO_RESULT AsyncCommandPlayback::findFrameAtTime(float seconds, int* index)
{
    for (int i = 0; i < mCommandEntries.count(); i++) {
        if (mCommandEntries[i].mParseCode != Code_Frame)
            continue;
        if (static_cast<AsyncCommand_playback_frame*>(commandAt(i))->mTime >= seconds) {
            *index = i;
            return ZEVO_OK;
        }
    }
    return ZEVO_ERR_OBJECT_NOTFOUND;
}

ZEVO_RESULT AsyncCommandPlayback::seekToTime(float seconds)
{
    if (seconds > mLength)
        seconds = mLength;
    int index = -1;
    ZEVO_CHECK_RESULT(findFrameAtTime(seconds, &index));
    mSeekCommand = index;
    mSeekTime = seconds;
    mStartClock = 0;
    mCurrentClock = 0;
    return ZEVO_OK;
}

ZEVO_RESULT AsyncCommandPlayback::setBankPath(const char* path)
{
    const int count = path ? (int)strlen(path) + 1 : 0;
    if (count >= 1024 * 1024) {
        ZEVO_ASSERT_FAILED("count < (1024 * 1024)");
        return ZEVO_ERR_INTERNAL;
    }
    if (count <= 1) {
        mBankPath.clear();
        return ZEVO_OK;
    }
    ZEVO_CHECK_RESULT(mBankPath.resize(count));
    memcpy(mBankPath.data(), path, (size_t)count);
    return ZEVO_OK;
}

void AsyncCommandPlayback::reset()
{
    if (!(mFlags & COMMANDREPLAY_KEEP_OBJECTS)) {
        DynamicArray<uint32_t> banks;
        for (HashMapIterator<uint32_t, MappedHandle> it(mHandleMap); it.isValid(); it.advance()) {
            const MappedHandle& mapped = it.value();
            if (WeakHandleSystem::lookup(mapped.live, nullptr) != ZEVO_OK)
                continue;
            if (mapped.outputType == AsyncObject_EventInstance) {
                AsyncCommand_eventInstance_release release(mapped.live);
                release.executeShadow(mManager);
            } else if (mapped.outputType == AsyncObject_Bank) {
                banks.add(mapped.live);
            }
        }
        for (int i = banks.count() - 1; i >= 0; i--) {
            AsyncCommand_bank_unload unload(banks[i]);
            unload.executeShadow(mManager);
        }
    }
    for (int i = 0; i < mCommandEntries.count(); i++)
        mCommandEntries[i].mFlags &= (uint8_t)~OUTPUT_MISSING;
    mHandleMap.clear();
    mResetPending = false;
}

ZEVO_RESULT AsyncCommandPlayback::update()
{
    if (mResetPending)
        reset();
    if (!mPlaying)
        return ZEVO_OK;
    const uint64_t previous = mCurrentClock;
    unsigned long long clock = 0, parent = 0;
    ZEVO_CHECK_RESULT(mMasterGroup->getDSPClock(&clock, &parent));
    mCurrentClock = clock;
    if (!mPaused) {
        if (mSeekCommand < 0 || mSeekCommand >= (int32_t)mCurrentCommand) {
            int frames = 0;
            bool more = true;
            while (more)
                ZEVO_CHECK_RESULT(executeNextCommand(&frames, &more));
        } else {
            // A seek backwards starts again from the first entry after cleaning up.
            mCurrentTime = 0.0f;
            mCurrentCommand = 0;
            mStartClock = 0;
            mCurrentClock = 0;
            mPlaying = true;
            mResetPending = true;
        }
    } else if (mStartClock != 0 && previous != 0) {
        // Paused time does not count.
        if (!ZEVO_ASSERT(mCurrentClock >= previous))
            return ZEVO_ERR_INTERNAL;
        mStartClock += mCurrentClock - previous;
    }
    return ZEVO_OK;
}

bool AsyncCommandPlayback::checkFrameTime(float reference, float frame)
{
    mCurrentTime = frame;
    const int64_t target = clockOf(frame, mOutputRate);
    if (mStartClock == 0)
        mStartClock = mCurrentClock - (uint64_t)clockOf(reference, mOutputRate);
    if (mFlags & COMMANDREPLAY_NO_FRAME_WAIT)
        return true;
    return (int64_t)(mCurrentClock - mStartClock) > target;
}

ZEVO_RESULT AsyncCommandPlayback::executeNextCommand(int* framesThisUpdate, bool* more)
{
    *more = false;
    if ((int)mCurrentCommand >= mCommandEntries.count()) {
        mPlaying = false;
        mResetPending = true;
        return ZEVO_OK;
    }
    const int index = (int)mCurrentCommand;
    CommandEntry& entry = mCommandEntries[index];
    AsyncCommand* original = commandAt(index);
    if (!original)
        return ZEVO_ERR_INTERNAL;
    switch (entry.mParseCode) {
    case Code_Frame: {
        if ((int32_t)mCurrentCommand < mSeekCommand) {
            mCurrentCommand++;
            *more = true;
            return ZEVO_OK;
        }
        const float frameTime = static_cast<AsyncCommand_playback_frame*>(original)->mTime;
        float reference = frameTime;
        if (mSeekCommand >= 0) {
            reference = mSeekTime;
            mSeekCommand = -1;
            mSeekTime = -1.0f;
        }
        if (!checkFrameTime(reference, frameTime) || ++*framesThisUpdate > 10)
            return ZEVO_OK;
        break;
    }
    case Code_FlushCommands:
        if (mManager->mBankLoader && mManager->mBankLoader->isBusy())
            return ZEVO_OK;
        break;
    case Code_FlushSampleLoading: {
        if (mManager->mBankLoader && mManager->mBankLoader->isBusy())
            return ZEVO_OK;
        // Held until every queued or running sample-data batch has loaded.
        PlaybackSystem* playback = mManager->playbackSystem();
        if (playback && playback->resourceLoader() && playback->resourceLoader()->batchesActive() > 0)
            return ZEVO_OK;
        break;
    }
    case Code_LoadBankFinished: {
        uint32_t bank = static_cast<AsyncCommand_playback_loadBankFinished*>(original)->mBank;
        ZEVO_CHECK_RESULT(fixupInput(index, &bank, AsyncObject_Bank));
        ShadowBank* shadow = nullptr;
        if (bank && WeakHandleSystem::lookupAs(bank, &shadow) == ZEVO_OK && shadow->mLoadingState == ShadowBank::Loading)
            return ZEVO_OK;
        break;
    }
    default:
        break;
    }
    if (!ZEVO_ASSERT(original->commandSize < MAX_COMMAND))
        return ZEVO_ERR_INTERNAL;
    alignas(16) char copyBuffer[MAX_COMMAND];
    // The command's bytes as they are, its table pointer among them: the copy is read as the same command.
    memcpy(copyBuffer, static_cast<const void*>(original), (size_t)original->commandSize);
    AsyncCommand* copy = reinterpret_cast<AsyncCommand*>(copyBuffer);
    uint32_t* input = copy->inputHandle();
    uint32_t* output = copy->outputHandle();
    if (entry.mCreator >= 0 && (mCommandEntries[entry.mCreator].mFlags & OUTPUT_MISSING)) {
        entry.mFlags |= OUTPUT_MISSING;
        mCurrentCommand++;
        *more = true;
        return ZEVO_OK;
    }
    if (input) {
        // A record without a recorded handle (a cue trigger whose cue line is missing) cannot run: it is
        // reported and skipped like a failed command, so the replay goes on.
        const ZEVO_RESULT fixed = fixupInput(index, input, copy->objectType());
        if (fixed != ZEVO_OK) {
            mManager->asyncManager()->reportCommandError(copy, fixed);
            entry.mFlags |= OUTPUT_MISSING;
            copy->~AsyncCommand();
            mCurrentCommand++;
            *more = true;
            return ZEVO_OK;
        }
    }
    uint32_t recorded = 0;
    if (output) {
        recorded = *output;
        *output = 0;
    }
    if (entry.mParseCode == Code_LoadBankFile && mBankPath.count() > 1) {
        AsyncCommand_system_loadBankFile* load = static_cast<AsyncCommand_system_loadBankFile*>(copy);
        const char* name = load->mFilename;
        for (const char* c = load->mFilename; *c; c++)
            if (*c == '/' || *c == '\\')
                name = c + 1;
        char file[AsyncCommand_system_loadBankFile::MAX_BUFFER_SIZE];
        const char* folder = mBankPath.data();
        const size_t n = strlen(folder);
        const bool separated = n > 0 && (folder[n - 1] == '/' || folder[n - 1] == '\\');
        const int written = snprintf(file, sizeof(file), "%s%s%s", folder, separated ? "" : "/", name);
        if (written < 0 || (size_t)written >= sizeof(file)) {
            // A cut path could name another file: the load is reported and skipped instead.
            mManager->asyncManager()->reportCommandError(copy, ZEVO_ERR_INVALID_PARAM);
            entry.mFlags |= OUTPUT_MISSING;
            copy->~AsyncCommand();
            mCurrentCommand++;
            *more = true;
            return ZEVO_OK;
        }
        memcpy(load->mFilename, file, sizeof(file));
    }
    if (entry.mParseCode == Code_CreateInstance) {
        uint32_t* release = mReleaseMap.find((uint32_t)index);
        if (release && *release > 0 && (int32_t)*release < mSeekCommand) {
            entry.mFlags |= OUTPUT_MISSING;
            mCurrentCommand++;
            *more = true;
            return ZEVO_OK;
        }
    }
    ZEVO_RESULT result = copy->isReplayable() ? copy->executeShadow(mManager) : ZEVO_ERR_UNSUPPORTED;
    if (result != ZEVO_OK)
        mManager->asyncManager()->reportCommandError(copy, result);
    else if (entry.mParseCode == Code_Start && mSeekCommand >= 0 && input)
        seekStartedOneshot(index, *input);
    if (output)
        ZEVO_CHECK_RESULT(fixupOutput(index, recorded, *output, (uint32_t)entry.mOutputType));
    copy->~AsyncCommand();
    mCurrentCommand++;
    *more = true;
    return ZEVO_OK;
}

void AsyncCommandPlayback::seekStartedOneshot(int index, uint32_t instance)
{
    ShadowEventInstance* shadow = nullptr;
    bool oneshot = false;
    if (ShadowEventInstance::resolve(instance, &shadow) != ZEVO_OK || !shadow->eventModel() ||
        EventQueries::isOneshot(shadow->eventModel(), mManager->models().lookup(), &oneshot) != ZEVO_OK || !oneshot)
        return;
    // The time of the frame the start belongs to: the nearest frame line before it.
    float started = 0.0f;
    for (int i = index; i >= 0; i--) {
        if (mCommandEntries[i].mParseCode == Code_Frame) {
            started = static_cast<AsyncCommand_playback_frame*>(commandAt(i))->mTime;
            break;
        }
    }
    if (started >= mSeekTime)
        return;
    // Heard where it would be at the seek time.
    AsyncCommand_eventInstance_setValue position(instance, AsyncCommand_eventInstance_setValue::TimelinePosition);
    position.mIndex = (int32_t)((mSeekTime - started) * 1000.0f);
    const ZEVO_RESULT result = position.executeShadow(mManager);
    if (result != ZEVO_OK)
        mManager->asyncManager()->reportCommandError(&position, result);
}

ZEVO_RESULT AsyncCommandPlayback::fixupInput(int index, uint32_t* handle, int objectType)
{
    if (!handle) {
        ZEVO_ASSERT_FAILED("existingHandle != 0");
        return ZEVO_ERR_INVALID_HANDLE;
    }
    if (*handle == 0) {
        ZEVO_ASSERT_FAILED("*existingHandle != 0");
        return ZEVO_ERR_INVALID_HANDLE;
    }
    // The system handle of the capture is this system's.
    if (WeakHandleSystem::isSystemHandle(*handle)) {
        *handle = WeakHandleSystem::systemHandleOf(mManager->mManagerIndex);
        return ZEVO_OK;
    }
    const MappedHandle* mapped = mHandleMap.find(*handle);
    if (!mapped)
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "AsyncCommandPlayback::fixupInput",
                 "WARNING.  Command %s (%d) handle %d failed to match any runtime handle\n", commandAt(index)->name(),
                 index, (int)*handle);
    // Handles of every kind share one table: a capture that names, say, a bank where an instance belongs
    // must not have the bank read as an instance.
    if (mapped && objectType >= AsyncObject_EventDescription && mapped->outputType != (uint32_t)objectType) {
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "AsyncCommandPlayback::fixupInput",
                 "WARNING.  Command %s (%d) handle %d names an object of another type\n", commandAt(index)->name(),
                 index, (int)*handle);
        mapped = nullptr;
    }
    *handle = mapped ? mapped->live : 0;
    return ZEVO_OK;
}

ZEVO_RESULT AsyncCommandPlayback::fixupOutput(int index, uint32_t recorded, uint32_t live, uint32_t outputType)
{
    if (recorded != 0 && live != 0)
        return ZEVO_TRACE(setValue(mHandleMap, recorded, MappedHandle { outputType, live }));
    const char* name = commandAt(index)->name();
    if (recorded != 0)
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "AsyncCommandPlayback::fixupOutput",
                 "WARNING.   Command %s (%d) handle %d no longer exists\n", name, index, (int)recorded);
    else if (live != 0)
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "AsyncCommandPlayback::fixupOutput",
                 "WARNING.   Command %s (%d) handle %d now exists, in playback file it was not found\n", name, index,
                 (int)live);
    if (live == 0)
        mCommandEntries[index].mFlags |= OUTPUT_MISSING;
    return ZEVO_OK;
}

void AsyncCommandPlayback::destroy()
{
    if (mHandleBits) {
        ZEVO_RESULT result = WeakHandleSystem::releaseHandle(this);
        if (result != ZEVO_OK)
            ZEVO_ASSERT_FAILED("result == ZEVO_OK");
        mHandleBits = 0;
    }
    for (int at = 0; at < mEmbeddedCommands.count();) {
        AsyncCommand* command = reinterpret_cast<AsyncCommand*>(mEmbeddedCommands.data() + at);
        at += command->commandSize;
        command->~AsyncCommand();
    }
    mEmbeddedCommands.clear();
    mCommandEntries.clear();
    mReleaseMap.clear();
    mHandleMap.clear();
    mBankPath.clear();
}

} // namespace Zevo

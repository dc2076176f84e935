/*
 * Builds the capture text in a byte buffer and, for the profiler, cuts it into monitoring packets.
 * All text passes through write() into mBuffer, and beginFrame(), printCommand() and endFrame()
 * put command lines under a frame line that carries the elapsed time. mInFrame tells
 * printCommand() whether a frame is already open; if not, it opens and closes one itself. Frames
 * do not nest, so each beginFrame() is closed before the next. flush() is left to the derived
 * class, which empties the buffer once everything has been handed on.
 */
#include "zevo_asynccommandprinter.h"

#include "zevo.h"
#include "zevo_asynccommand_impl.h"
#include "zevo_debug.h"
#include "zevo_memory.h"
#include "zevo_parse.h"
#include "zevo_playbacksystem.h"
#include "zevo_runtime_manager.h"
#include "zevo_runtime_services.h"
#include "zevo_systemi.h"
#include "zevo_threadsafe.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

namespace Zevo {

// ---- The pseudo-commands.

int AsyncCommand_playback_frame::printArguments(char* buffer, int size) const
{
    const int n = snprintf(buffer, (size_t)size, "%llu", (unsigned long long)mDelta);
    // snprintf returns the length the full text would need, so a cut result is reported as what
    // fits: with size 4 and delta 12345 the buffer holds "123" and 3 is returned, not 5.
    return n < size ? n : size - 1;
}

ZEVO_RESULT AsyncCommand_playback_frame::parseArguments(CommandTextCursor* cursor)
{
    // Parsed into a local first, so mDelta keeps its old value when the text is not a number.
    unsigned long long delta = 0;
    ZEVO_CHECK_RESULT(parseUInt64(cursor, &delta));
    mDelta = delta;
    return ZEVO_OK;
}

int AsyncCommand_playback_version::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).i(mFormatVersion).u(mEngineVersion).length();
}

ZEVO_RESULT AsyncCommand_playback_version::parseArguments(CommandTextCursor* cursor)
{
    // Fields are read in the order printArguments() writes them; change both together or captures
    // no longer read back.
    return ArgumentReader(cursor).i(&mFormatVersion).u(&mEngineVersion).result();
}

int AsyncCommand_playback_loadBankFinished::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).g(mBankID).u(mBank).i(mResult).length();
}

ZEVO_RESULT AsyncCommand_playback_loadBankFinished::parseArguments(CommandTextCursor* cursor)
{
    return ArgumentReader(cursor).g(&mBankID).u(&mBank).i(&mResult).result();
}

// ---- The writer.

AsyncCommandPrinter::AsyncCommandPrinter(Manager* manager) : mManager(manager)
{
    // Without a manager or playback system the rate stays at its default of 48000.
    if (manager && manager->playbackSystem())
        mOutputRate = (uint32_t)manager->playbackSystem()->outputRate();
}

ZEVO_RESULT AsyncCommandPrinter::write(const char* text) { return ZEVO_TRACE(write(text, (int)strlen(text))); }

ZEVO_RESULT AsyncCommandPrinter::write(const char* text, int length)
{
    const int needed = mBuffer.count() + length;
    if (needed > mBuffer.capacity()) {
        // Grows by half so that many short lines cost few reallocations: capacity 64 holding 60
        // bytes plus 10 more needs 70 and reserves 96. An empty buffer has nothing to grow from,
        // so the needed size or the minimum of 64 decides.
        int grown = mBuffer.capacity() + mBuffer.capacity() / 2;
        if (grown < needed)
            grown = needed;
        if (grown < 64)
            grown = 64;
        ZEVO_CHECK_RESULT(mBuffer.reserve(grown));
    }
    // The space was reserved above, so no add() here has to grow the buffer.
    for (int i = 0; i < length; i++)
        mBuffer.add((uint8_t)text[i]);
    return ZEVO_OK;
}

ZEVO_RESULT AsyncCommandPrinter::writeFormat(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    return ZEVO_TRACE(write(line));
}

ZEVO_RESULT AsyncCommandPrinter::beginFrame(bool force)
{
    if (mInFrame)
        ZEVO_ASSERT_FAILED("!mInFrame");
    mInFrame = true;
    unsigned long long clock = 0, parentClock = 0;
    ChannelGroup* master = nullptr;
    ZEVO_CHECK_RESULT(mManager->system()->getMasterChannelGroup(&master));
    ZEVO_CHECK_RESULT(master->getDSPClock(&clock, &parentClock));
    // Runs before the early return below, so the hook is called even for a frame that writes no
    // line.
    ZEVO_CHECK_RESULT(frameHook());
    // A frame skipped here leaves mLastFrameTime alone, so the next frame line's delta also covers
    // the skipped time.
    if (!force && mFrameLineWritten)
        return ZEVO_OK;
    // The clock is scaled to 48 kHz before the difference is taken, so rounding does not add up
    // over the deltas. At an output rate of 44100, clock 44100 becomes 48000. A rate of 0 counts
    // as 48000 and avoids a division by zero.
    const uint64_t now = (uint64_t)clock * 48000u / (mOutputRate ? mOutputRate : 48000u);
    AsyncCommand_playback_frame frame;
    frame.mDelta = mFrameLineWritten ? now - mLastFrameTime : 0;
    mLastFrameTime = now;
    mFrameLineWritten = true;
    char line[64];
    frame.printCall(line, sizeof(line));
    ZEVO_CHECK_RESULT(write(line));
    return ZEVO_TRACE(write("\n", 1));
}

ZEVO_RESULT AsyncCommandPrinter::endFrame()
{
    ZEVO_CHECK_RESULT(flush());
    mInFrame = false;
    return ZEVO_OK;
}

ZEVO_RESULT AsyncCommandPrinter::printCommand(AsyncCommand* command)
{
    // Inside an open frame the line is only buffered; a lone command gets its own frame line and
    // is flushed at once.
    const bool ownFrame = !mInFrame;
    if (ownFrame)
        ZEVO_CHECK_RESULT(beginFrame(true));
    char line[512];
    // The last byte of the array is held back: text ends by index 510 at the latest, so the line
    // feed that replaces the terminator always fits.
    command->printCall(line, 511);
    line[510] = 0;
    const int length = (int)strlen(line);
    line[length] = '\n';
    ZEVO_CHECK_RESULT(write(line, length + 1));
    return ownFrame ? ZEVO_TRACE(endFrame()) : ZEVO_OK;
}

ZEVO_RESULT AsyncCommandPrinter::printLine(const char* text)
{
    ZEVO_CHECK_RESULT(beginFrame(true));
    ZEVO_CHECK_RESULT(write(text));
    ZEVO_CHECK_RESULT(write("\n", 1));
    return ZEVO_TRACE(endFrame());
}

ZEVO_RESULT AsyncCommandPrinter::printHeader()
{
    AsyncCommand_playback_version version;
    // Goes out in a frame of its own, so the capture begins with a frame line of delta 0 followed
    // by the version line. The comment block below is written outside a frame and waits in the
    // buffer until printInitialState() flushes.
    ZEVO_CHECK_RESULT(printCommand(&version));
    System* system = mManager->system();
    SystemI* engine = nullptr;
    ZEVO_CHECK_RESULT(SystemI::validate(system, &engine, nullptr));
    ZEVO_ADVANCEDSETTINGS a = {};
    a.cbSize = (int)sizeof(a);
    ZEVO_CHECK_RESULT(system->getAdvancedSettings(&a));
    const ZEVO_SARNEL_ADVANCEDSETTINGS& s = mManager->getAdvancedSettings();
    ZEVO_CHECK_RESULT(write("#\n"));
    ZEVO_CHECK_RESULT(write("# Zevo Sarnel playback recording\n"));
    ZEVO_CHECK_RESULT(writeFormat("#   Zevo Version = %x\n", CAPTURE_ENGINE_VERSION));
    ZEVO_CHECK_RESULT(writeFormat("#   SoftwareChannelCount = %d\n", engine->mNumSoftwareChannels));
    ZEVO_CHECK_RESULT(writeFormat("#   Initialize = { %d,%u,%u }\n", mManager->mMaxChannels, mManager->mSarnelFlags,
                                  engine->mFlags));
    ZEVO_CHECK_RESULT(writeFormat(
        "#   AdvSettings = { %d,%d,%d,%d,%d,%d,%d,%d,%f,%f,%f,%f,%u,%u,%f,%d,%d,%u,%u,%u,%d,%u,%u }\n",
        a.mpegCodecPoolSize, a.adpcmCodecPoolSize, a.reservedCodecPoolSizeA, a.vorbisCodecPoolSize,
        a.reservedCodecPoolSizeB, a.zadpcmCodecPoolSize, a.pcmCodecPoolSize, a.asioChannelCount,
        (double)a.reservedAngleMin, (double)a.reservedAngleMax, (double)a.reservedFrequency,
        (double)a.virtualVolumeThreshold, a.streamDecodeBufferMs, a.occlusionFadeTimeMs,
        (double)a.distanceFilterFrequency, a.reverb3DSlot, a.mixBufferPoolSize, a.streamThreadStackSize,
        a.nonBlockingThreadStackSize, a.mixerThreadStackSize, a.defaultResampler, a.reservedQueueSize,
        a.randomSeed));
    ZEVO_CHECK_RESULT(writeFormat("#   SarnelAdvSettings = { %d,%d, %d, %d }\n", (int)s.commandqueuesize,
                                  (int)s.handleinitialsize, s.studioupdateperiod, s.idlesampledatapoolsize));
    ZEVO_CHECK_RESULT(write("#\n"));
    return ZEVO_TRACE(printInitialState());
}

int AsyncCommandPrinter::chunkLength(const char* text, int length)
{
    if (length <= CAPTURE_CHUNK_LIMIT)
        return length;
    // The search starts at the limit, so a chunk runs past it to the end of the current line and
    // no line is split. With the next feed at index 262150 the chunk is 262151 bytes; with no feed
    // left it is all the rest.
    const char* feed = (const char*)memchr(text + CAPTURE_CHUNK_LIMIT, '\n', (size_t)(length - CAPTURE_CHUNK_LIMIT));
    return feed ? (int)(feed - text) + 1 : length;
}

ZEVO_RESULT MonitoringCommandPrinter::flush()
{
    const int length = mBuffer.count();
    if (!mManager || length == 0)
        return ZEVO_OK;
    const char* text = (const char*)mBuffer.data();
    PlaybackSystem* playback = mManager->playbackSystem();
    unsigned long long clock = 0, parentClock = 0;
    ChannelGroup* master = nullptr;
    // If the clock cannot be read the stamp stays 0 and the text is still sent. All packets of one
    // flush share the stamp.
    if (mManager->system()->getMasterChannelGroup(&master) == ZEVO_OK)
        master->getDSPClock(&clock, &parentClock);
    const int rate = playback ? playback->outputRate() : 48000;
    const uint64_t stamp = (uint64_t)clock * 48000u / (uint64_t)(rate ? rate : 48000);
    int sent = 0;
    while (sent < length) {
        const int chunk = chunkLength(text + sent, length - sent);
        // A chunk of 0 would never advance `sent` and the loop would not end.
        if (!ZEVO_ASSERT(chunk > 0))
            return ZEVO_ERR_INTERNAL;
        // 24 bytes of header, the text and a terminating zero: a chunk of 100 bytes makes a packet
        // of 125.
        const uint32_t size = 24u + (uint32_t)chunk + 1u;
        uint8_t* packet = (uint8_t*)ZEVO_Memory_Alloc(size);
        if (!packet) {
            ZEVO_ASSERT_FAILED("_memory");
            return ZEVO_ERR_MEMORY;
        }
        memset(packet, 0, 24);
        memcpy(packet, &size, 4);
        packet[8] = 8;
        packet[9] = (uint8_t)Monitoring::CommandCapture;
        packet[10] = 3;
        const uint32_t kind = 1;
        memcpy(packet + 12, &kind, 4);
        memcpy(packet + 16, &stamp, 8);
        memcpy(packet + 24, text + sent, (size_t)chunk);
        packet[24 + chunk] = 0;
        ZEVO_RESULT result = mManager->monitoring()->addData(packet);
        if (result != ZEVO_OK) {
            // Keep only what did not arrive (the failed chunk and the rest), so that a later flush sends no
            // line twice.
            const int left = length - sent;
            memmove(mBuffer.data(), text + sent, (size_t)left);
            mBuffer.resize(left);
            return ZEVO_TRACE(result);
        }
        sent += chunk;
    }
    mBuffer.clear();
    return ZEVO_OK;
}

} // namespace Zevo

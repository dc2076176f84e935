// A stand-in for the DirectSound library, built beside the DirectSound tests only. What it lists and answers comes
// from `zevo_fake_dsound`, which the tests set; what the output handed it is kept there for them to read.
#include "zevo_fake_dsound.h"

#include <stdlib.h>
#include <string.h>
#include <vector>

using namespace Zevo;

// Implements the DirectSound playback and capture interfaces over one global control block, with
// plain heap memory in place of devices. The create functions return a Device or a Capture, which
// in turn make the buffers whose locks hand out pieces of that memory. Cursors move only when a
// test sets them, and calls such as Play or SetVolume just leave a mark to read back. The block
// has one slot for playback and one for capture, so only one secondary buffer and one capture
// buffer can be alive at a time. It is exported with C linkage so that dlsym finds it by its plain
// name.
extern "C" __attribute__((visibility("default"))) FakeDSoundControl zevo_fake_dsound;
// The values are positional and must follow the field order of FakeDSoundControl; a field added in
// the middle there shifts the ones after it here.
FakeDSoundControl zevo_fake_dsound = {1, 1, DSSPEAKER_STEREO, DS_OK, 0, 0, 0, 0, {}, {}, {}, 0, 0, 0, nullptr, 0,
                                      nullptr, 0, 0};

namespace {

FakeDSoundControl& c() { return zevo_fake_dsound; }

class Buffer : public IDirectSoundBuffer
{
public:
    explicit Buffer(bool primary) : mPrimary(primary) { }
    uint32_t Release() override
    {
        // Only a secondary buffer owns the shared memory. A primary one must leave it alone, or
        // releasing it would pull the memory from under the buffer that is playing.
        if (!mPrimary) {
            free(c().buffer);
            c().buffer = nullptr;
            c().playing = 0;
        }
        delete this;
        return 0;
    }
    DSRESULT GetCurrentPosition(uint32_t* play, uint32_t* write) override
    {
        *play = c().playCursor;
        *write = c().writeCursor;
        return DS_OK;
    }
    // Hands out a ring region in up to two pieces. With a size of 1000, offset 900 and 300 bytes,
    // the first piece is 100 bytes at 900 and the second 200 bytes at the start. A region that
    // fits gives a null second pointer and length 0.
    DSRESULT Lock(uint32_t offset, uint32_t bytes, void** p1, uint32_t* l1, void** p2, uint32_t* l2, uint32_t) override
    {
        if (c().loseNextLock) {
            // The flag clears itself, so one lock fails and a retry after Restore succeeds.
            c().loseNextLock = 0;
            return DSERR_BUFFERLOST;
        }
        const uint32_t size = c().bufferBytes;
        // The whole buffer may be locked at once, but the offset must lie inside it; a size of 0
        // means that no secondary buffer was made yet.
        if (!size || offset >= size || bytes > size)
            return DSERR_INVALIDPARAM;
        *p1 = c().buffer + offset;
        *l1 = offset + bytes > size ? size - offset : bytes;
        *p2 = offset + bytes > size ? c().buffer : nullptr;
        *l2 = bytes - *l1;
        return DS_OK;
    }
    DSRESULT Unlock(void* p1, uint32_t, void*, uint32_t) override { return p1 ? DS_OK : DSERR_INVALIDPARAM; }
    DSRESULT Restore() override
    {
        // Restoring is only counted. The memory keeps its contents, and playing changes only
        // through Play, Stop and Release.
        c().restored++;
        return DS_OK;
    }
    DSRESULT Play(uint32_t, uint32_t, uint32_t) override
    {
        c().playing = 1;
        return DS_OK;
    }
    DSRESULT Stop() override
    {
        c().playing = 0;
        return DS_OK;
    }
    DSRESULT SetCurrentPosition(uint32_t) override { return DS_OK; }
    DSRESULT SetVolume(int32_t) override
    {
        c().volumeSet++;
        return DS_OK;
    }
    DSRESULT SetFormat(const DSWaveFormat* format) override
    {
        c().primaryFormat = *format;
        return DS_OK;
    }

private:
    bool mPrimary;
};

class Device : public IDirectSound8
{
public:
    uint32_t Release() override
    {
        delete this;
        return 0;
    }
    DSRESULT CreateSoundBuffer(const DSBufferDesc* desc, IDirectSoundBuffer** buffer, void*) override
    {
        c().lastDesc = *desc;
        const bool primary = (desc->flags & DSBCAPS_PRIMARYBUFFER) != 0;
        if (!primary) {
            c().lastFormat = *desc->format;
            // The copied description still points to the caller's format, which may not outlive
            // the call, so it is turned to the copy kept here.
            c().lastDesc.format = &c().lastFormat;
            c().bufferBytes = desc->bufferBytes;
            c().buffer = (uint8_t*)malloc(desc->bufferBytes);
            // A non-zero filler lets a test tell bytes that were never written from silence, which
            // is 0 or 0x80.
            memset(c().buffer, 0x5A, desc->bufferBytes);
        }
        *buffer = new Buffer(primary);
        return DS_OK;
    }
    DSRESULT GetCaps(void*) override { return DS_OK; }
    DSRESULT SetCooperativeLevel(void*, uint32_t) override { return c().cooperativeResult; }
    DSRESULT GetSpeakerConfig(uint32_t* config) override
    {
        *config = c().speakerConfig;
        return DS_OK;
    }
};

class CaptureBuffer : public IDirectSoundCaptureBuffer
{
public:
    uint32_t Release() override
    {
        free(c().captureBuffer);
        c().captureBuffer = nullptr;
        delete this;
        return 0;
    }
    DSRESULT Start(uint32_t) override
    {
        c().captureStarted = 1;
        return DS_OK;
    }
    DSRESULT Stop() override
    {
        c().captureStarted = 0;
        return DS_OK;
    }
    DSRESULT GetCurrentPosition(uint32_t* capture, uint32_t* read) override
    {
        *capture = *read = c().captureReadCursor;
        return DS_OK;
    }
    // Unlike the playback lock, an offset at or past the end wraps: with 1000 bytes, offset 1000
    // starts at 0. The size must not be 0, and bytes must not exceed it, or the second piece would
    // run past the memory.
    DSRESULT Lock(uint32_t offset, uint32_t bytes, void** p1, uint32_t* l1, void** p2, uint32_t* l2, uint32_t) override
    {
        const uint32_t size = c().captureBytes;
        offset %= size;
        *p1 = c().captureBuffer + offset;
        *l1 = offset + bytes > size ? size - offset : bytes;
        *p2 = offset + bytes > size ? c().captureBuffer : nullptr;
        *l2 = bytes - *l1;
        return DS_OK;
    }
    DSRESULT Unlock(void*, uint32_t, void*, uint32_t) override { return DS_OK; }
};

class Capture : public IDirectSoundCapture
{
public:
    uint32_t Release() override
    {
        delete this;
        return 0;
    }
    DSRESULT CreateCaptureBuffer(const DSBufferDesc* desc, IDirectSoundCaptureBuffer** buffer, void*) override
    {
        c().lastDesc = *desc;
        c().lastFormat = *desc->format;
        c().captureBytes = desc->bufferBytes;
        // Zeroed memory makes whatever a test does not fill in read as silence.
        c().captureBuffer = (uint8_t*)calloc(1, desc->bufferBytes);
        *buffer = new CaptureBuffer();
        return DS_OK;
    }
};

ZEVO_GUID guidOf(int i)
{
    ZEVO_GUID g = {};
    g.Data1 = 0xD5000000u + (uint32_t)i;
    return g;
}

// Reports the default device first, with a null GUID, then count numbered ones. A callback that
// returns false ends the listing, which still counts as success. Names and GUIDs are locals, so
// the callback must copy what it wants to keep.
DSRESULT enumerate(int count, DSEnumCallback callback, void* context)
{
    static const char16_t primary[] = u"Primary Sound Driver";
    if (!callback(nullptr, primary, u"", context))
        return DS_OK;
    for (int i = 0; i < count; i++) {
        char16_t name[32];
        const char16_t base[] = u"Fake Speakers ";
        size_t n = 0;
        for (; base[n]; n++)
            name[n] = base[n];
        // Two digits at most, so device 39 becomes "Fake Speakers 39"; count must not exceed 100.
        if (i >= 10)
            name[n++] = (char16_t)(u'0' + i / 10);
        name[n++] = (char16_t)(u'0' + i % 10);
        name[n] = 0;
        ZEVO_GUID g = guidOf(i);
        if (!callback(&g, name, u"fake.sys", context))
            break;
    }
    return DS_OK;
}

} // namespace

extern "C" {

// The GUID is ignored, so whichever device is asked for, the same control block answers.
__attribute__((visibility("default"))) DSRESULT DirectSoundCreate8(const ZEVO_GUID*, IDirectSound8** device, void*)
{
    *device = new Device();
    return DS_OK;
}

__attribute__((visibility("default"))) DSRESULT DirectSoundEnumerateW(DSEnumCallback callback, void* context)
{
    return enumerate(c().devices, callback, context);
}

__attribute__((visibility("default"))) DSRESULT DirectSoundCaptureCreate8(const ZEVO_GUID*, IDirectSoundCapture** device,
                                                                          void*)
{
    *device = new Capture();
    return DS_OK;
}

__attribute__((visibility("default"))) DSRESULT DirectSoundCaptureEnumerateW(DSEnumCallback callback, void* context)
{
    return enumerate(c().captureDevices, callback, context);
}
}

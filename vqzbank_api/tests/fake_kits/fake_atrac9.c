/* A stand-in for the ATRAC9 library: it writes each call to the file named by FAKE_KIT_LOG, reports the version
 * in FAKE_AT9_VERSION (default 1.7.1), makes superframes of superframeSize bytes that name their handle and
 * index, and logs "overlap" when a handle is taken while another one is alive. */
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Filled in by the caller and read here through a pointer, so the order and width of the six words
   must match the caller's own declaration. */
struct Init
{
    uint32_t channels, dualMode, samplingRate, superframeSize, framesInSuperframe, wlength;
};

struct Handle
{
    int id;
    uint32_t channels;
    uint32_t superframeSize;
    /* Counts the blocks written through this handle, flushed ones included, and gives each its
       index. */
    int frames;
    int flushed;
};

/* Atomic because handles may be taken and released from several threads. */
static atomic_int gAlive;
static atomic_int gNextId;

/* Opens, appends and closes for each line, so a line is in the file once the call returns. Without
   FAKE_KIT_LOG nothing is written. Formats that use fewer than three values are fine, as fprintf
   ignores surplus arguments. */
static void logLine(const char* format, long a, long b, long c)
{
    const char* path = getenv("FAKE_KIT_LOG");
    FILE* log = path ? fopen(path, "a") : NULL;
    if (!log)
        return;
    fprintf(log, format, a, b, c);
    fputc('\n', log);
    fclose(log);
}

void* sceAt9GetHandle(void)
{
    /* fetch_add returns the count before the addition, so anything but 0 means that another handle
       is still alive. */
    if (atomic_fetch_add(&gAlive, 1) != 0)
        logLine("overlap", 0, 0, 0);
    struct Handle* h = (struct Handle*)calloc(1, sizeof(struct Handle));
    h->id = atomic_fetch_add(&gNextId, 1);
    logLine("handle", 0, 0, 0);
    return h;
}

int sceAt9ReleaseHandle(void* p)
{
    logLine("release", 0, 0, 0);
    free(p);
    /* Comes last, so the handle counts as alive until its release is done. */
    atomic_fetch_sub(&gAlive, 1);
    return 0;
}

int sceAt9EncInit(void* p, const struct Init* init, const uint32_t* ext)
{
    struct Handle* h = (struct Handle*)p;
    h->channels = init->channels;
    h->superframeSize = init->superframeSize;
    /* Both lines are logged before the result is decided, so a failing init shows in the log too. */
    logLine("init ch=%ld sf=%ld ext=%08lx", init->channels, init->superframeSize, ext[0]);
    logLine("init dual=%ld rate=%ld fis=%ld", init->dualMode, init->samplingRate, init->framesInSuperframe);
    if (getenv("FAKE_AT9_INIT_FAILS"))
        return -7;
    return init->wlength == 16 ? 0 : -1;
}

/* Writes superframeSize bytes, so out must have room for them. The index in byte 1 wraps after 256
   blocks. */
static void fill(struct Handle* h, uint8_t* out, int* size)
{
    memset(out, 0, h->superframeSize);
    out[0] = (uint8_t)h->channels;
    out[1] = (uint8_t)h->frames;
    *size = (int)h->superframeSize;
    h->frames++;
}

int sceAt9EncEncode(void* p, const int16_t* samples, int frames, uint8_t* out, int* size)
{
    struct Handle* h = (struct Handle*)p;
    /* Reads two samples whatever the channel count: for stereo these are the two channels of the
       first frame, for mono the first two frames. */
    logLine("encode frames=%ld first=%ld second=%ld", frames, samples[0], samples[1]);
    fill(h, out, size);
    return 0;
}

int sceAt9EncFlush(void* p, uint8_t* out, int* size, int* done)
{
    struct Handle* h = (struct Handle*)p;
    logLine("flush", 0, 0, 0);
    /* Makes one more block with the next index and reports completion at once, so a single flush
       ends the stream. */
    fill(h, out, size);
    *done = 1;
    return 0;
}

int sceAt9GetCodecInfo(void* p, uint8_t* info)
{
    struct Handle* h = (struct Handle*)p;
    const uint32_t word = 0xC0DE0000u | h->channels;
    /* Writes bytes 28 to 31, so info must hold at least 32 bytes; memcpy avoids an unaligned
       store. */
    memcpy(info + 28, &word, 4);
    return 0;
}

int sceAt9GetVersion(void)
{
    const char* v = getenv("FAKE_AT9_VERSION");
    /* Base 0 lets strtol accept the 0x prefix, so "0x10700" is read as hexadecimal. */
    return v ? (int)strtol(v, NULL, 0) : 0x10701;
}

int sceAt9EncSetEncParam(void* p, int a, int lowRate, int b, int c)
{
    (void)p;
    logLine("setparam low=%ld zeros=%ld", lowRate, a | b | c, 0);
    return 0;
}

int sceAt9GetDefaultExtParam(const struct Init* init, uint32_t* ext)
{
    (void)init;
    /* A recognizable value that sceAt9EncInit logs again as ext, which shows whether the caller
       passed the default on. */
    ext[0] = 0x00E47E00u;
    return 0;
}

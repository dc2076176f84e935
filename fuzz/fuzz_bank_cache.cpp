// Encoded-data cache files of the sample-bank library as a bank build reads them back: whatever bytes come are
// a sub-sound's cache file, loaded against the identity its own header names (so that the checks of size,
// data and chunks are reached), written into a container as the build's writer does, and the container opened
// by the engine and read through.
#include "bank_cache.h"
#include "fuzz_temp_folder.h"
#include "bank_writer_vqz5.h"
#include "zevo.h"

#include <atomic>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

[[noreturn]] void stop(const char* why)
{
    fprintf(stderr, "fuzz_bank_cache: %s\n", why);
    abort();
}

Zevo::System* engine()
{
    static Zevo::System* system = [] {
        Zevo::System* made = nullptr;
        if (Zevo::createSystem(&made) != ZEVO_OK)
            stop("no engine instance");
        made->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
        if (made->init(4, 0, nullptr) != ZEVO_OK)
            stop("the engine does not start");
        return made;
    }();
    return system;
}

/// The cache file of this process, in a folder of its own.
const std::string& cachePath()
{
    static const FuzzTempFolder folder("zevo_fuzz_bank_cache");
    static const std::string path = folder.file("0000ABCD.fobj");
    return path;
}

uint32_t get32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

float getFloat(const uint8_t* p)
{
    const uint32_t bits = get32(p);
    float v;
    memcpy(&v, &bits, sizeof(v));
    return v;
}

/// The codec chunk a build requires of every sub-sound of a format (-1: none), as the build checks it.
int neededChunk(int format)
{
    return format == VQZBANK_FORMAT_VORBIS                                          ? 3
        : format == VQZBANK_FORMAT_XMA                                              ? 0
        : format == VQZBANK_FORMAT_AT9_PS4 || format == VQZBANK_FORMAT_AT9_VITA ? 2
                                                                                    : -1;
}

void readThrough(Zevo::Sound* sound)
{
    static uint8_t buffer[4096];
    unsigned int read = 0;
    for (int pass = 0; pass < 32; pass++)
        if (sound->readData(buffer, sizeof(buffer), &read) != ZEVO_OK || read == 0)
            break;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Zevo::System* system = engine();
    if (size < 64 || size > 0x100000)
        return 0;
    FILE* f = fopen(cachePath().c_str(), "wb");
    if (!f)
        stop("the cache file cannot be written");
    const bool written = fwrite(data, 1, size, f) == size;
    if (fclose(f) != 0 || !written)
        stop("the cache file cannot be written");

    VqzBank::CacheKey key;
    key.stamp = get32(data + 12);
    key.format = (int32_t)get32(data + 16);
    key.flags = get32(data + 20);
    key.quality = get32(data + 24);
    key.targetRate = getFloat(data + 28);
    key.percent = getFloat(data + 32);
    VqzBank::BankEncoded sub;
    if (!(VqzBank::BankCache { cachePath(), key }.load(&sub)))
        return 0;
    if (sub.codecChunkNumber != neededChunk(key.format))
        return 0;
    sub.name = "cached";
    sub.hasPaths = true;
    const std::vector<VqzBank::BankEncoded> subs(1, sub);
    const std::atomic<bool> cancel(false);
    std::vector<uint8_t> container;
    std::string message;
    if (VqzBank::BankWriterVQZ5 {}.write(subs, key.format, nullptr, cancel, &container, &message) != VQZBANK_RESULT_OK)
        return 0;

    ZEVO_CREATESOUNDEXINFO exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.length = (unsigned int)container.size();
    exinfo.suggestedsoundtype = ZEVO_SOUND_TYPE_VQZ;
    Zevo::Sound* sound = nullptr;
    if (system->createSound((const char*)container.data(), ZEVO_CREATESTREAM | ZEVO_OPENMEMORY | ZEVO_MODE_2D, &exinfo,
                            &sound)
            != ZEVO_OK
        || !sound)
        return 0;
    int count = 0;
    sound->getNumSubSounds(&count);
    for (int i = 0; i < count && i < 4; i++) {
        Zevo::Sound* one = nullptr;
        if (sound->getSubSound(i, &one) == ZEVO_OK && one)
            readThrough(one);
    }
    sound->release();
    return 0;
}

// A stand-in for the Atmos encoder library, built for the Atmos tests only. Its version comes from
// ZEVO_FAKE_ATMOS_VERSION ("1.2.7.1" unless set); each processed block makes one MAT frame whose three chunks hold
// the word counts of ZEVO_FAKE_ATMOS_CHUNKS ("100,200,193" unless set). The partial build lacks the chunk entry.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Answers the encoder's C entry points with predictable results and does no encoding. The query
// calls report a version and memory sizes, dlb_asm_open places its state in the caller's memory,
// dlb_asm_process copies its input into the exported fake_atmos_last_ globals, and
// dlb_asm_process_mat_chunk writes a frame built from word counts, not from the processed audio.
// The globals are shared by all handles and overwritten by later calls, so a test must read them
// before the next one.
struct Config
{
    int32_t version, blockLength, maxObjects, maxElements, rate;
    int16_t one;
    uint8_t zero;
};

struct MemoryAnswer
{
    uint64_t libraryBytes, matBytes;
};

struct ProcessRecord
{
    const void* objects;
    int32_t numElements;
    const void* beds;
    int32_t numBeds;
    uint64_t reserved;
    int32_t* chunkReady;
};

struct MatChunk
{
    uint8_t* data;
    uint64_t capacity;
    uint64_t produced;
    uint8_t morePending;
};

struct Encoder
{
    int blocks;
    Config config;
};

} // namespace

extern "C" {

/// What the last process call was handed, for the tests to look at.
__attribute__((visibility("default"))) int32_t fake_atmos_last_elements = 0;
__attribute__((visibility("default"))) uint8_t fake_atmos_last_objects[120 * 48];
__attribute__((visibility("default"))) float fake_atmos_last_bed_first[8];
__attribute__((visibility("default"))) Config fake_atmos_last_config;

__attribute__((visibility("default"))) int dlb_asm_query_info(void* info)
{
    int32_t v[4] = {1, 2, 7, 1};
    const char* text = getenv("ZEVO_FAKE_ATMOS_VERSION");
    // Fields that sscanf can't match keep their defaults, so "2.0" reports 2.0.7.1.
    if (text)
        sscanf(text, "%d.%d.%d.%d", &v[0], &v[1], &v[2], &v[3]);
    memcpy(info, v, sizeof(v));
    return 0;
}

__attribute__((visibility("default"))) int dlb_asm_query_memory(const Config* config, MemoryAnswer* answer)
{
    fake_atmos_last_config = *config;
    // The extra 64 bytes let a caller round its block up to the 64-byte boundary that dlb_asm_open
    // demands.
    answer->libraryBytes = sizeof(Encoder) + 64;
    answer->matBytes = 65536;
    return 0;
}

__attribute__((visibility("default"))) void* dlb_asm_open(void* memory, const Config* config)
{
    if (((uintptr_t)memory & 63) != 0 || getenv("ZEVO_FAKE_ATMOS_OPEN_FAILS"))
        return nullptr;
    Encoder* e = (Encoder*)memory;
    e->blocks = 0;
    e->config = *config;
    return e;
}

__attribute__((visibility("default"))) void dlb_asm_close(void*) { }

__attribute__((visibility("default"))) int dlb_asm_process(void* handle, const ProcessRecord* record)
{
    Encoder* e = (Encoder*)handle;
    e->blocks++;
    fake_atmos_last_elements = record->numElements;
    // Eight of the elements are beds, so 10 elements copy 2 * 48 = 96 bytes of objects.
    // numElements must lie between 8 and 128 to fit the array.
    memcpy(fake_atmos_last_objects, record->objects, (size_t)(record->numElements - 8) * 48);
    for (int c = 0; c < 8; c++) {
        const float* samples = nullptr;
        // Bed records are 24 bytes apart with the sample pointer at byte 16, so bed 1 is read at
        // byte 40. All eight must point to at least one sample.
        memcpy(&samples, (const uint8_t*)record->beds + c * 24 + 16, sizeof(samples));
        fake_atmos_last_bed_first[c] = samples[0];
    }
    *record->chunkReady = 1;
    return 0;
}

#ifndef ZEVO_FAKE_ATMOS_PARTIAL
// Needs room in data for 2 bytes plus 2 * words + 4 per chunk: the default counts give 2 + 204 +
// 404 + 390 = 1000.
__attribute__((visibility("default"))) int dlb_asm_process_mat_chunk(void*, MatChunk* chunk)
{
    int words[3] = {100, 200, 193};
    const char* text = getenv("ZEVO_FAKE_ATMOS_CHUNKS");
    if (text)
        sscanf(text, "%d,%d,%d", &words[0], &words[1], &words[2]);
    uint8_t* out = chunk->data;
    size_t at = 0;
    out[at++] = 0x07;
    out[at++] = 0x9E;
    for (int c = 0; c < 3; c++) {
        out[at++] = (uint8_t)(words[c] >> 8);
        out[at++] = (uint8_t)(words[c] & 0xFF);
        for (int k = 0; k < words[c] * 2; k++)
            out[at++] = (uint8_t)(c * 50 + k);
        out[at++] = 0xAA;
        out[at++] = 0xBB;
    }
    chunk->produced = at;
    chunk->morePending = 0;
    return 0;
}
#endif
}

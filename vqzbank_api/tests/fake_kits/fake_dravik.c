/* A stand-in for the XMA encoder library that succeeds: it writes each call's arguments to the file named by
 * FAKE_KIT_LOG and returns 16 bytes of data and a seek table of two words, 0x200 and 0x400, as big-endian bytes. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct Descriptor
{
    uint16_t formatTag, channels;
    uint32_t sampleRate, bytesPerSecond;
    uint16_t blockAlign, bitsPerSample, extraSize;
    uint8_t rest[22];
    const int16_t* samples;
    uint32_t bytes, loopStart, loopLength, reserved;
};

int32_t ZEVO_XMA2InMemoryEncoder(uint32_t streams, const struct Descriptor* d, uint32_t quality, uint32_t flags,
                                 uint32_t blockSize, void** data, uint32_t* dataSize, void** format,
                                 uint32_t* formatSize, void** seekTable, uint32_t* seekTableSize)
{
    (void)format;
    (void)formatSize;
    const char* path = getenv("FAKE_KIT_LOG");
    FILE* log = path ? fopen(path, "a") : NULL;
    if (log) {
        fprintf(log, "xma streams=%u quality=%u flags=%u block=%u\n", streams, quality, flags, blockSize);
        for (uint32_t i = 0; i < streams; i++)
            fprintf(log, "stream ch=%u rate=%u align=%u bps=%u bits=%u extra=%u bytes=%u first=%d last=%d\n",
                    d[i].channels, d[i].sampleRate, d[i].blockAlign, d[i].bytesPerSecond, d[i].bitsPerSample,
                    d[i].extraSize, d[i].bytes, d[i].samples[0], d[i].samples[d[i].channels - 1]);
        fclose(log);
    }
    uint8_t* out = (uint8_t*)malloc(16);
    uint8_t* table = (uint8_t*)malloc(8);
    for (int i = 0; i < 16; i++)
        out[i] = (uint8_t)(0xA0 + i);
    const uint8_t words[8] = { 0, 0, 2, 0, 0, 0, 4, 0 };
    memcpy(table, words, 8);
    *data = out;
    *dataSize = 16;
    *seekTable = table;
    *seekTableSize = 8;
    return 0;
}

void ZEVO_XMA2Free(void* p) { free(p); }

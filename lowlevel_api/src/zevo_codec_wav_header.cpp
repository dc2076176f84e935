// The 68-byte RIFF/WAVE header written by the WAV writer outputs and the bank building tool.
#include "zevo_codec_wav.h"

#include <string.h>

namespace Zevo {

namespace {

void putLE16(unsigned char* p, unsigned int v)
{
    p[0] = (unsigned char)(v & 0xFF);
    p[1] = (unsigned char)((v >> 8) & 0xFF);
}

// Writes byte by byte, so the result does not depend on the byte order of the machine.
void putLE32(unsigned char* p, unsigned int v)
{
    putLE16(p, v & 0xFFFF);
    putLE16(p + 2, v >> 16);
}

} // namespace

void buildWavHeader(unsigned char header[WAV_HEADER_BYTES], int format, int channels, int rate,
                    unsigned int dataBytes)
{
    // Stays 0 for formats outside this range, which also makes the byte rate and block size 0.
    unsigned int bits = 0;
    if (format >= ZEVO_SOUND_FORMAT_PCM8 && format <= ZEVO_SOUND_FORMAT_PCMFLOAT)
        bits = (unsigned int)codecBitsPerSample(format);
    bool extensible = format == ZEVO_SOUND_FORMAT_PCMFLOAT || channels > 2 || bits > 16;
    unsigned int tag = extensible ? WAVE_FORMAT_EXTENSIBLE : WAVE_FORMAT_PCM;

    memset(header, 0, WAV_HEADER_BYTES);
    memcpy(header, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 68 - 8 = 60, so 1000 data bytes give 1060.
    putLE32(header + 4, dataBytes + 60);
    memcpy(header + 8, "WAVE", 4);
    memcpy(header + 12, "fmt ", 4);
    // The format chunk is 40 bytes even for plain PCM, whose tail stays zero from the memset. This
    // keeps "data" at 20 + 40 = 60 and the samples at 68 for all formats.
    putLE32(header + 16, 40);
    putLE16(header + 20, tag);
    putLE16(header + 22, (unsigned int)channels);
    putLE32(header + 24, (unsigned int)rate);
    putLE32(header + 28, (unsigned int)channels * (unsigned int)rate * bits / 8);
    putLE16(header + 32, (unsigned int)channels * bits / 8);
    putLE16(header + 34, bits);
    if (extensible) {
        // Size of the extension after the 18-byte base format: 18 + 22 = 40.
        putLE16(header + 36, 22);
        putLE16(header + 38, bits);
        putLE32(header + 40, 0);
        memcpy(header + 44, format == ZEVO_SOUND_FORMAT_PCMFLOAT ? gWavSubFormatFloat : gWavSubFormatPCM, 16);
    }
    memcpy(header + 60, "data", 4);
    putLE32(header + 64, dataBytes);
}

ZEVO_RESULT writeWavHeader(FILE* file, int format, int channels, int rate, unsigned int dataBytes)
{
    if (!file)
        return ZEVO_ERR_INVALID_PARAM;
    // The seek to 0 overwrites what stands there and leaves the file position just behind the
    // header.
    unsigned char header[WAV_HEADER_BYTES];
    buildWavHeader(header, format, channels, rate, dataBytes);
    // Write errors are not reported: the writer outputs rewrite the header with the final size anyway.
    fseek(file, 0, SEEK_SET);
    (void)fwrite(header, 1, sizeof(header), file);
    return ZEVO_OK;
}

} // namespace Zevo

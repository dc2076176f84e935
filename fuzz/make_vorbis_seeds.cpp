// Writes the seed inputs of the Vorbis fuzz targets, from containers built by the sample-bank library through
// the Vorbis encoder library beside this program: make_vorbis_seeds <packets folder> <container folder>
// <vqz5 container folder>.
#include "vqzbank.h"
#include "zevo_codec_test_support.h"
#include "zevo_crc32.h"
#include "zevo_vorbis_setups.h"
#include "zevo_vqz5_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace ZevoTest;

namespace {

/// A WAV of a tone per channel.
Bytes wav(int channels, int rate, unsigned int frames)
{
    Bytes data;
    // Samples are interleaved by frame, as PCM WAV data needs. The phase step grows with the
    // channel: 0.02 radians per frame for channel 0, 0.033 for channel 1, 0.085 for channel 5, so
    // no two channels carry the same tone. The peak of 9000 stays within 16 bits, and the cast to
    // unsigned keeps the bit pattern of negative samples.
    for (unsigned int i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++)
            putLE16(data, (uint16_t)(int16_t)std::lround(9000.0 * std::sin(i * (0.02 + 0.013 * c))));
    return riffWave({ fmtChunk(1, (unsigned)channels, (unsigned)rate, 16), chunk("data", data) });
}

// What build reads back from one encoded bank: the whole file, the parts of its Vorbis setup
// chunk, and the bytes after the headers. main puts these together in different layouts for each
// target.
struct Built
{
    Bytes file;
    uint32_t crc = 0;
    Bytes seekEntries;
    Bytes data;
    uint32_t frames = 0;
};

// Encodes one generated WAV into a bank, then parses the bank's only subsound into out. The two
// working files have fixed names in the folder, so builds that share a folder must run one after
// another.
bool build(const std::string& folder, int channels, int rate, unsigned int frames, unsigned int quality, Built* out)
{
    const std::string source = folder + "/seed.wav", bank = folder + "/seed.vqz";
    if (!writeFile(source, wav(channels, rate, frames)))
        return false;
    // The descriptor takes an array of C strings; the address of this one pointer serves as an
    // array of one. Both it and source must live until the build returns.
    const char* path = source.c_str();
    VQZBANK_SUBSOUND_DESC desc;
    memset(&desc, 0, sizeof(desc));
    desc.sourcePaths = &path;
    desc.sourceCount = 1;
    if (VQZBank_Build(&desc, 1, VQZBANK_FORMAT_VORBIS, VQZBANK_BUILD_NOSEAMLESSLOOP, quality, nullptr, bank.c_str())
        != VQZBANK_RESULT_OK)
        return false;
    out->file = readFile(bank);
    remove(source.c_str());
    remove(bank.c_str());
    Zevo::Vqz5::MainHeader h;
    Zevo::Vqz5::unpackMainHeader(out->file.data(), &h);
    // The subsound's word follows the main header directly, and its chunks follow the word.
    size_t at = Zevo::Vqz5::kMainHeaderBytes;
    const Zevo::Vqz5::SubSoundWord word = Zevo::Vqz5::unpackSubSoundWord(Zevo::Vqz5::getLE64(out->file.data() + at));
    out->frames = word.length;
    at += Zevo::Vqz5::kWordBytes;
    // Each chunk's head tells whether another follows. The size in the head leaves out the head
    // itself, so the step to the next chunk adds both.
    for (bool more = word.hasChunks; more;) {
        const Zevo::Vqz5::ChunkHead head = Zevo::Vqz5::unpackChunkHead(Zevo::Vqz5::getLE32(out->file.data() + at));
        const uint8_t* p = out->file.data() + at + Zevo::Vqz5::kChunkHeadBytes;
        if (head.type == Zevo::Vqz5::CHUNK_VORBIS_SETUP) {
            // The chunk starts with the setup's checksum; the next four bytes are skipped and the
            // rest is the seek table. A chunk of 40 bytes thus gives 32 bytes of entries.
            out->crc = Zevo::Vqz5::getLE32(p);
            out->seekEntries.assign(p + 8, p + head.size);
        }
        // A length chunk overrides the length taken from the word.
        if (head.type == Zevo::Vqz5::CHUNK_LENGTH)
            out->frames = Zevo::Vqz5::getLE32(p);
        at += Zevo::Vqz5::kChunkHeadBytes + head.size;
        more = head.more;
    }
    // With a single subsound, everything after the header chunks and the names belongs to it, so
    // the data runs to the end of the file.
    const size_t dataAt = Zevo::Vqz5::kMainHeaderBytes + h.headerChunkSize + h.namesChunkSize;
    out->data.assign(out->file.begin() + (ptrdiff_t)dataAt, out->file.end());
    return true;
}

// Finds the setup's index in the codec library's table by checksum, or -1 when the table lacks it;
// main then stops, since the seeds store that index.
int entryOf(uint32_t crc)
{
    for (int i = 0; i < Zevo::packedCodecSetupCount(); i++)
        if (Zevo::packedCodecSetup(i)->crc == crc)
            return i;
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s <packets folder> <container folder> <vqz5 container folder>\n", argv[0]);
        return 2;
    }
    const std::string work = argv[2];
    if (VQZBank_Init(0, VQZBANK_INIT_NOCACHEREUSE, 1, (work + "/cache").c_str()) != VQZBANK_RESULT_OK)
        return 1;
    struct Config
    {
        const char* name;
        int channels, rate;
        unsigned int frames, quality;
    };
    // Each name becomes part of the seed file names, so it must be unique. 44100 * 5 / 2 is
    // 110,250 frames, or 2.5 seconds.
    const Config configs[] = { { "mono8k", 1, 8000, 3000, 1 },
                               { "stereo44k", 2, 44100, 44100 * 5 / 2, 50 },
                               { "six22k", 6, 22050, 12000, 70 },
                               { "stereo48k_q100", 2, 48000, 9000, 100 } };
    const int rates[8] = { 8000, 11000, 16000, 22050, 24000, 32000, 44100, 48000 };
    int written = 0;
    for (const Config& c : configs) {
        Built b;
        if (!build(work, c.channels, c.rate, c.frames, c.quality, &b)) {
            fprintf(stderr, "%s: build failed\n", c.name);
            return 1;
        }
        const int entry = entryOf(b.crc);
        if (entry < 0)
            return 1;
        // Packets: the first two bytes choose the entry and the channel count.
        for (unsigned int v = 0; v < 65536; v++) {
            const uint8_t d0 = (uint8_t)v, d1 = (uint8_t)(v >> 8);
            // The top three bits of d0 give the channels: d0 from 160 to 191 gives 1 + 5 = 6. The
            // same byte is the low half of the number whose remainder picks the entry, so both
            // conditions are searched together and the first match is enough.
            if ((d0 | (d1 << 8)) % Zevo::packedCodecSetupCount() == entry && 1 + (d0 >> 5) % 8 == c.channels) {
                Bytes seed = { d0, d1 };
                seed.insert(seed.end(), b.data.begin(), b.data.end());
                written += writeFile(std::string(argv[1]) + "/" + c.name, seed);
                break;
            }
        }
        // Containers: every mode, one seeking first.
        int rateIndex = 0;
        // The seed stores the rate as its index in this table: 44100 becomes 6.
        for (int i = 0; i < 8; i++)
            if (rates[i] == c.rate)
                rateIndex = i;
        for (unsigned int mode : { 0u, 1u, 2u, 5u }) {
            // One byte each for the mode, the channels less one and the rate index, then the
            // entry's index with its low byte first.
            Bytes seed = { (uint8_t)mode, (uint8_t)(c.channels - 1), (uint8_t)rateIndex, (uint8_t)entry,
                           (uint8_t)(entry >> 8) };
            putLE32(seed, b.frames);
            // The count is in entries of 8 bytes, so 32 bytes of seek table give 4.
            seed.push_back((uint8_t)(b.seekEntries.size() / 8));
            seed.insert(seed.end(), b.seekEntries.begin(), b.seekEntries.end());
            seed.insert(seed.end(), b.data.begin(), b.data.end());
            written += writeFile(std::string(argv[2]) + "/" + c.name + "_mode" + std::to_string(mode), seed);
        }
        // The whole container for the general container target: compressed sample played, and stream.
        for (uint8_t mode : { (uint8_t)(2 | 16), (uint8_t)1 }) {
            // One mode byte goes before the unchanged bank. 2 | 16 is 18, so the file names end in
            // _18 and _1.
            Bytes seed = { mode };
            seed.insert(seed.end(), b.file.begin(), b.file.end());
            written += writeFile(std::string(argv[3]) + "/vorbis_" + c.name + "_" + std::to_string(mode), seed);
        }
    }
    VQZBank_Release();
    printf("%d seeds\n", written);
    return 0;
}

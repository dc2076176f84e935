// Vorbis sample-bank containers whose header is valid and whose packets and seek table are not: the container
// is assembled around the input with a setup of the engine's table, then read as sample, stream or compressed
// sample, and sought. Input: byte 0 mode (bits 0-1 sample, stream, compressed sample; bit 2 seek first),
// byte 1 channels - 1 (low 4 bits), byte 2 rate index, bytes 3-4 table entry, bytes 5-8 length in frames (low 20
// bits), byte 9 seek entry count (low 4 bits) and their 8 bytes each, then the sub-sound's data.
#include "zevo.h"
#include "zevo_vorbis_setups.h"
#include "zevo_vqz5_format.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

// Turns each input into a complete one-sub-sound file in memory, opens it and works the decoder
// through reads and seeks. The parts are built from the inside out, payloads, chunks, sub-sound
// word, then main header, because each outer part records the size of what it holds. One engine
// instance is made by the first input that gets as far as opening a file, and later inputs reuse
// it, so each run releases its sound and updates the engine before it returns.
Zevo::System* engine()
{
    static Zevo::System* system = [] {
        Zevo::System* made = nullptr;
        if (Zevo::createSystem(&made) != ZEVO_OK)
            abort();
        made->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
        ZEVO_ADVANCEDSETTINGS settings;
        memset(&settings, 0, sizeof(settings));
        settings.cbSize = (int)sizeof(settings);
        // The current settings are read first, so that writing them back changes the pool size
        // alone.
        made->getAdvancedSettings(&settings);
        settings.vorbisCodecPoolSize = 2;
        made->setAdvancedSettings(&settings);
        if (made->init(4, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr) != ZEVO_OK)
            abort();
        return made;
    }();
    return system;
}

void put32(std::vector<uint8_t>& b, uint32_t v)
{
    uint8_t p[4];
    Zevo::Vqz5::putLE32(p, v);
    b.insert(b.end(), p, p + 4);
}

const int kRates[8] = { 8000, 11000, 16000, 22050, 24000, 32000, 44100, 48000 };
// The fourth entry repeats the stream mode so that any two-bit value is a valid index.
const unsigned int kModes[4] = { ZEVO_CREATESAMPLE, ZEVO_CREATESTREAM, ZEVO_CREATECOMPRESSEDSAMPLE,
                                 ZEVO_CREATESTREAM };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Zevo;
    // Ten bytes cover the fixed fields read below. The count is checked because the table entry is
    // chosen modulo it, and zero would divide by zero.
    if (size < 10 || packedCodecSetupCount() == 0)
        return 0;
    const unsigned int mode = data[0];
    const int channels = 1 + (data[1] & 15);
    const int rate = kRates[data[2] & 7];
    const PackedCodecSetup& entry = *packedCodecSetup((data[3] | (data[4] << 8)) % packedCodecSetupCount());
    // The mask and the added one give 1 to 1048576 frames, so the length is never zero.
    const uint32_t frames = 1 + (Vqz5::getLE32(data + 5) & 0xFFFFFu);
    size_t at = 10;
    const size_t entries = data[9] & 15;
    // The subtraction cannot wrap, as size is at least 10 here. Three seek entries need 24 bytes,
    // so a size of 34 or more.
    if (size - at < entries * 8)
        return 0;
    // Chunks: frequency, channels, then the Vorbis record.
    std::vector<uint8_t> chunks;
    auto chunk = [&](unsigned int type, const std::vector<uint8_t>& payload, bool more) {
        put32(chunks, Vqz5::packChunkHead({ more, (unsigned int)payload.size(), type }));
        chunks.insert(chunks.end(), payload.begin(), payload.end());
    };
    std::vector<uint8_t> payload;
    put32(payload, (uint32_t)rate);
    chunk(Vqz5::CHUNK_FREQUENCY, payload, true);
    payload.clear();
    put32(payload, (uint32_t)channels);
    chunk(Vqz5::CHUNK_CHANNELS, payload, true);
    payload.clear();
    put32(payload, entry.crc);
    // This is the table's size in bytes, not its entry count: three entries give 24.
    put32(payload, (uint32_t)(8 * entries));
    payload.insert(payload.end(), data + at, data + at + entries * 8);
    at += entries * 8;
    chunk(Vqz5::CHUNK_VORBIS_SETUP, payload, false);

    std::vector<uint8_t> sub;
    sub.resize(8);
    Vqz5::putLE64(sub.data(), Vqz5::packSubSoundWord({ true, 0, 0, 0, frames }));
    sub.insert(sub.end(), chunks.begin(), chunks.end());
    std::vector<uint8_t> soundData(data + at, data + size);
    // Keeps the data part at one byte or more when the input ends with the seek table.
    if (soundData.empty())
        soundData.push_back(0);
    Vqz5::MainHeader h;
    memset(&h, 0, sizeof(h));
    memcpy(h.magic, "VQZ5", 4);
    h.subVersion = Vqz5::kSubVersion;
    h.numSubSounds = 1;
    // Counts the 8-byte word and the chunks with their 4-byte heads: without seek entries 8 + 8 +
    // 8 + 12 = 36, with three of them 60.
    h.headerChunkSize = (uint32_t)sub.size();
    h.dataChunkSize = (uint32_t)soundData.size();
    h.format = ZEVO_SOUND_FORMAT_VORBIS;
    h.dataVersion = 1;
    std::vector<uint8_t> file(Vqz5::kMainHeaderBytes);
    Vqz5::packMainHeader(h, file.data());
    file.insert(file.end(), sub.begin(), sub.end());
    file.insert(file.end(), soundData.begin(), soundData.end());

    ZEVO_CREATESOUNDEXINFO ex;
    memset(&ex, 0, sizeof(ex));
    ex.cbsize = (int)sizeof(ex);
    ex.length = (unsigned int)file.size();
    Sound* sound = nullptr;
    if (engine()->createSound((const char*)file.data(), kModes[mode & 3] | ZEVO_OPENMEMORY, &ex, &sound) != ZEVO_OK
        || !sound)
        return 0;
    Sound* first = nullptr;
    if (sound->getSubSound(0, &first) == ZEVO_OK && first) {
        static uint8_t buffer[8192];
        unsigned int read = 0;
        if (mode & 4)
            first->seekData(frames / 2);
        // At most 32 reads of 8192 bytes, which bounds the time a long sound takes; the seek after
        // the loop reaches the end such a sound would not get to.
        for (int pass = 0; pass < 32; pass++)
            if (first->readData(buffer, sizeof(buffer), &read) != ZEVO_OK || read == 0)
                break;
        first->seekData(frames > 3 ? frames - 3 : 0);
        first->readData(buffer, sizeof(buffer), &read);
        if ((mode & 3) == 2) {
            Channel* channel = nullptr;
            if (engine()->playSound(first, nullptr, false, &channel) == ZEVO_OK)
                for (int i = 0; i < 4; i++)
                    engine()->update();
        }
    }
    sound->release();
    engine()->update();
    return 0;
}

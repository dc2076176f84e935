// DLS collections as the MIDI codec opens them: whatever bytes come are written to the collection file that a
// song of the entry's own names, and the song is opened with it (its waves loaded, its instruments looked up by
// bank and program) and then rendered or only opened. The song plays melodic notes over the key range on two
// programs, a bank select, drums on channel 10 and a pitch bend. First byte: bit 0 rendered (its first half
// second, then after a seek back) or only opened, bits 1-3 the polyphony / 4.
#include "fuzz_temp_folder.h"
#include "zevo.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

[[noreturn]] void stop(const char* why)
{
    fprintf(stderr, "fuzz_dls_collection: %s\n", why);
    abort();
}

void be32(Bytes& b, uint32_t v)
{
    for (int i = 3; i >= 0; i--)
        b.push_back((uint8_t)(v >> (8 * i)));
}

void be16(Bytes& b, uint32_t v)
{
    b.push_back((uint8_t)(v >> 8));
    b.push_back((uint8_t)v);
}

Bytes song()
{
    Bytes track;
    auto event = [&track](uint8_t delta, std::initializer_list<uint8_t> data) {
        track.push_back(delta);
        track.insert(track.end(), data.begin(), data.end());
    };
    event(0, { 0xB0, 0, 1 });
    event(0, { 0xB0, 32, 0 });
    event(0, { 0xC0, 1 });
    for (uint8_t key = 0; key < 128; key += 21) {
        event(0, { 0x90, key, 100 });
        event(0, { 0x99, (uint8_t)(35 + key % 12), 90 });
        event(20, { 0x80, key, 0 });
    }
    event(0, { 0xC0, 0 });
    event(0, { 0xC9, 0 });
    event(0, { 0x90, 60, 127 });
    event(10, { 0xE0, 0x7F, 0x7F });
    event(30, { 0x80, 60, 0 });
    event(0, { 0xFF, 0x2F, 0 });
    Bytes file = { 'M', 'T', 'h', 'd' };
    be32(file, 6);
    be16(file, 0);
    be16(file, 1);
    be16(file, 96);
    file.insert(file.end(), { 'M', 'T', 'r', 'k' });
    be32(file, (uint32_t)track.size());
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

struct Setup
{
    FuzzTempFolder folder { "zevo_fuzz_dls_collection" };
    std::string dls = folder.file("collection.dls");
    Bytes midi = song();
    Zevo::System* system = nullptr;
    Setup()
    {
        if (Zevo::createSystem(&system) != ZEVO_OK)
            stop("no engine instance");
        system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
        if (system->init(8, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr) != ZEVO_OK)
            stop("the engine does not start");
    }
};

Setup& setup()
{
    static Setup made;
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup& s = setup();
    if (size < 1 || size > 0x40000)
        return 0;
    FILE* f = fopen(s.dls.c_str(), "wb");
    if (!f)
        stop("the collection cannot be written");
    const bool written = fwrite(data + 1, 1, size - 1, f) == size - 1;
    if (fclose(f) != 0 || !written)
        stop("the collection cannot be written");
    const bool render = data[0] & 1;
    ZEVO_CREATESOUNDEXINFO x;
    memset(&x, 0, sizeof(x));
    x.cbsize = (int)sizeof(x);
    x.length = (unsigned int)s.midi.size();
    x.dlsname = s.dls.c_str();
    x.maxpolyphony = (data[0] >> 1) & 7 ? ((data[0] >> 1) & 7) * 4 : 0;
    Zevo::Sound* sound = nullptr;
    unsigned int mode = ZEVO_OPENMEMORY | ZEVO_MODE_2D | ZEVO_CREATESTREAM | (render ? 0 : ZEVO_OPENONLY);
    if (s.system->createSound((const char*)s.midi.data(), mode, &x, &sound) != ZEVO_OK || !sound)
        return 0;
    if (render) {
        static float buffer[24000 * 2];
        unsigned int got = 0;
        sound->readData(buffer, sizeof(buffer), &got);
        sound->seekData(0);
        sound->readData(buffer, 4096, &got);
    }
    sound->release();
    // Units the song's voices released are freed by the engine's next update.
    s.system->update();
    return 0;
}

// Standard MIDI Files through sound creation from memory, with a small DLS collection of the entry's own (a
// melodic instrument with articulation, a drum kit with a key group, a looped and a plain wave): the first
// byte chooses a stream that is decoded (its first second, then after seeks back and on) or one that is only
// opened (bit 0), the polyphony / 4 (bits 1-3), fine updates (bit 4), and with bit 5 the song created as a
// sample instead: rendered whole inside the open, which a few bytes describing hours of music, or many voices
// for long, must not turn into gigabytes or minutes.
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
    fprintf(stderr, "fuzz_midi_song: %s\n", why);
    abort();
}

void le32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b.push_back((uint8_t)(v >> (8 * i)));
}

void le16(Bytes& b, uint32_t v)
{
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}

Bytes chunk(const char* id, const Bytes& body)
{
    Bytes b(id, id + 4);
    le32(b, (uint32_t)body.size());
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1)
        b.push_back(0);
    return b;
}

Bytes list(const char* type, const std::vector<Bytes>& chunks)
{
    Bytes body(type, type + 4);
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    return chunk("LIST", body);
}

Bytes wave(int frames, bool loop)
{
    Bytes fmt;
    le16(fmt, 1);
    le16(fmt, 1);
    le32(fmt, 22050);
    le32(fmt, 44100);
    le16(fmt, 2);
    le16(fmt, 16);
    Bytes data;
    for (int i = 0; i < frames; i++)
        le16(data, (uint32_t)((i * 977) & 0xFFFF));
    Bytes wsmp;
    le32(wsmp, 20);
    le16(wsmp, 60);
    le16(wsmp, 0);
    le32(wsmp, 0);
    le32(wsmp, 0);
    le32(wsmp, loop ? 1 : 0);
    if (loop) {
        le32(wsmp, 16);
        le32(wsmp, 0);
        le32(wsmp, 8);
        le32(wsmp, (uint32_t)frames - 8);
    }
    return list("wave", { chunk("fmt ", fmt), chunk("wsmp", wsmp), chunk("data", data) });
}

Bytes region(int low, int high, int group, int index)
{
    Bytes h;
    for (int v : { low, high, 0, 127, 0, group })
        le16(h, (uint32_t)v);
    Bytes link;
    le16(link, 0);
    le16(link, 0);
    le32(link, 1);
    le32(link, (uint32_t)index);
    return list("rgn ", { chunk("rgnh", h), chunk("wlnk", link) });
}

Bytes collection()
{
    Bytes art;
    le32(art, 8);
    le32(art, 4);
    const int blocks[4][5] = { { 0, 0, 518, 0, -400000000 }, { 0, 0, 522, 0, 500 * 65536 },
        { 1, 0, 3, 0, 50 * 65536 }, { 5, 0, 3, 0, 100 * 65536 } };
    for (const auto& c : blocks) {
        le16(art, (uint32_t)c[0]);
        le16(art, (uint32_t)c[1]);
        le16(art, (uint32_t)c[2]);
        le16(art, (uint32_t)c[3]);
        le32(art, (uint32_t)c[4]);
    }
    Bytes melodicHeader, kitHeader, colh, table;
    for (uint32_t v : { 2u, 0u, 0u })
        le32(melodicHeader, v);
    for (uint32_t v : { 2u, 0x80000000u, 0u })
        le32(kitHeader, v);
    le32(colh, 2);
    le32(table, 8);
    le32(table, 2);
    le32(table, 0);
    le32(table, 0);
    Bytes melodic = list("ins ",
        { chunk("insh", melodicHeader), list("lrgn", { region(0, 63, 0, 0), region(64, 127, 0, 1) }),
            list("lart", { chunk("art1", art) }) });
    Bytes kit = list(
        "ins ", { chunk("insh", kitHeader), list("lrgn", { region(42, 42, 1, 1), region(46, 46, 1, 0) }) });
    Bytes body = { 'D', 'L', 'S', ' ' };
    for (const Bytes& c : { chunk("colh", colh), list("lins", { melodic, kit }), chunk("ptbl", table),
             list("wvpl", { wave(400, true), wave(300, false) }) })
        body.insert(body.end(), c.begin(), c.end());
    return chunk("RIFF", body);
}

struct Setup
{
    FuzzTempFolder folder { "zevo_fuzz_midi_song" };
    std::string dls = folder.file("fuzz.dls");
    Zevo::System* system = nullptr;
    Setup()
    {
        Bytes bytes = collection();
        FILE* f = fopen(dls.c_str(), "wb");
        if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
            stop("cannot write the collection");
        fclose(f);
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
    const bool stream = data[0] & 1;
    ZEVO_CREATESOUNDEXINFO x;
    memset(&x, 0, sizeof(x));
    x.cbsize = (int)sizeof(x);
    x.length = (unsigned int)(size - 1);
    x.dlsname = s.dls.c_str();
    x.maxpolyphony = (data[0] >> 1) & 7 ? (data[0] >> 1 & 7) * 4 : 0;
    x.minmidigranularity = data[0] & 0x10 ? 64 : 0;
    Zevo::Sound* sound = nullptr;
    const bool sample = data[0] & 0x20;
    unsigned int mode = ZEVO_OPENMEMORY | ZEVO_MODE_2D | ZEVO_CREATESTREAM | (stream ? 0 : ZEVO_OPENONLY);
    if (sample)
        mode = ZEVO_OPENMEMORY | ZEVO_MODE_2D | ZEVO_CREATESAMPLE;
    if (s.system->createSound((const char*)data + 1, mode, &x, &sound) != ZEVO_OK || !sound)
        return 0;
    if (stream && !sample) {
        static float buffer[48000 * 2];
        unsigned int got = 0;
        sound->readData(buffer, sizeof(buffer) / 2, &got);
        sound->seekData(1000);
        sound->readData(buffer, 4096, &got);
        sound->seekData(30000);
        sound->readData(buffer, 4096, &got);
    }
    sound->release();
    return 0;
}

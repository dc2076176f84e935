// Writers of the tests' own DLS collections: chunks, lists, waves, regions, instruments and articulation
// blocks; and an engine with no sound output that opens them from memory.
#pragma once

#include "zevo_codec_test_support.h"

#include "zevo.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace DLSTest {

using namespace ZevoTest;
using namespace Zevo;

// Assembles DLS collections from the inside out: each writer returns finished bytes, which the
// next level nests, from regions through instruments up to the RIFF chunk that collection returns.
// Optional parts are left out when passed empty. The declared counts can be made to differ from
// what is really written, for files that contradict themselves. Engine then opens the bytes as a
// sound from memory.
inline Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Takes exactly four characters of type, so shorter names need padding, as in "rgn " and "ins ".
inline Bytes list(const char* type, const std::vector<Bytes>& chunks)
{
    Bytes body = text(std::string(type, 4));
    for (const Bytes& c : chunks)
        append(body, c);
    return chunk("LIST", body);
}

inline Bytes u32s(const std::vector<unsigned int>& values)
{
    Bytes b;
    for (unsigned int v : values)
        putLE32(b, v);
    return b;
}

/// "wsmp" with unity note, fine tune, attenuation and an optional loop.
inline Bytes wsmp(
    unsigned int unity, int fine, int attenuation, bool loop, unsigned int start = 0, unsigned int length = 0)
{
    Bytes b;
    // The size of the fixed part, this field included: 4 + 2 + 2 + 4 + 4 + 4 = 20. The loop record
    // follows it.
    putLE32(b, 20);
    putLE16(b, unity);
    // Keeps the low 16 bits, so a negative tune is stored in two's complement: -50 becomes 0xFFCE.
    putLE16(b, (unsigned int)(fine & 0xFFFF));
    putLE32(b, (unsigned int)attenuation);
    putLE32(b, 0);
    putLE32(b, loop ? 1 : 0);
    if (loop) {
        // The loop record's own size, four 32-bit values.
        putLE32(b, 16);
        putLE32(b, 0);
        putLE32(b, start);
        putLE32(b, length);
    }
    return chunk("wsmp", b);
}

// One connection of an articulation block, stored as four 16-bit values and a 32-bit scale, 12
// bytes together.
struct Conn
{
    unsigned int source, control, destination, transform;
    int scale;
};

inline Bytes art1(const std::vector<Conn>& conns)
{
    Bytes b;
    // The header's size, this field and the count. Two connections therefore make 8 + 2 * 12 = 32
    // bytes.
    putLE32(b, 8);
    putLE32(b, (unsigned int)conns.size());
    for (const Conn& c : conns) {
        putLE16(b, c.source);
        putLE16(b, c.control);
        putLE16(b, c.destination);
        putLE16(b, c.transform);
        putLE32(b, (unsigned int)c.scale);
    }
    return list("lart", { chunk("art1", b) });
}

inline Bytes wave(const std::string& name, unsigned int tag, unsigned int bits, unsigned int channels,
    const Bytes& data, const Bytes& sample = Bytes(), unsigned int rate = 22050)
{
    std::vector<Bytes> chunks = { fmtChunk(tag, channels, rate, bits) };
    if (!sample.empty())
        chunks.push_back(sample);
    chunks.push_back(chunk("data", data));
    chunks.push_back(list("INFO", { chunk("INAM", text(name + std::string(1, '\0'))) }));
    return list("wave", chunks);
}

inline Bytes region(unsigned int low, unsigned int high, unsigned int keyGroup, unsigned int waveIndex,
    const Bytes& sample = Bytes(), const Bytes& articulation = Bytes())
{
    Bytes h;
    // Key range, the full velocity range 0 to 127, no options, then the key group.
    for (unsigned int v : { low, high, 0u, 127u, 0u, keyGroup })
        putLE16(h, v);
    std::vector<Bytes> chunks = { chunk("rgnh", h) };
    if (!sample.empty())
        chunks.push_back(sample);
    Bytes link;
    putLE16(link, 0);
    putLE16(link, 0);
    putLE32(link, 1);
    // The link names its wave by index into the pool table, so it follows the order of the waves
    // given to collection.
    putLE32(link, waveIndex);
    chunks.push_back(chunk("wlnk", link));
    if (!articulation.empty())
        chunks.push_back(articulation);
    return list("rgn ", chunks);
}

// A negative declaredRegions writes the true number of regions. The parameter is 64 bits wide so
// that every 32-bit count stays usable beside that marker.
inline Bytes instrument(const std::string& name, unsigned int bank, unsigned int program,
    const std::vector<Bytes>& regions, const Bytes& before = Bytes(), const Bytes& after = Bytes(),
    long long declaredRegions = -1)
{
    std::vector<Bytes> chunks = { chunk("insh",
        u32s(
            { declaredRegions < 0 ? (unsigned)regions.size() : (unsigned)declaredRegions, bank, program })) };
    if (!before.empty())
        chunks.push_back(before);
    chunks.push_back(list("lrgn", regions));
    if (!after.empty())
        chunks.push_back(after);
    chunks.push_back(list("INFO", { chunk("INAM", text(name)) }));
    return list("ins ", chunks);
}

inline Bytes collection(const std::vector<Bytes>& instruments, const std::vector<Bytes>& waves,
    long long declaredInstruments = -1, long long declaredWaves = -1)
{
    Bytes body = text("DLS ");
    append(body,
        chunk("colh",
            u32s(
                { declaredInstruments < 0 ? (unsigned)instruments.size() : (unsigned)declaredInstruments })));
    append(body, chunk("vers", u32s({ 1, 0 })));
    append(body, list("lins", instruments));
    Bytes table = u32s({ 8, declaredWaves < 0 ? (unsigned)waves.size() : (unsigned)declaredWaves });
    // One entry per wave really passed, even if the declared count differs. Each offset is written
    // as 0.
    for (size_t i = 0; i < waves.size(); i++)
        putLE32(table, 0);
    append(body, chunk("ptbl", table));
    append(body, list("wvpl", waves));
    return chunk("RIFF", body);
}

struct Engine
{
    System* system = nullptr;
    Engine()
    {
        // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used
        // in a constructor.
        EXPECT_EQ(createSystem(&system), ZEVO_OK);
        EXPECT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        EXPECT_EQ(system->init(8, 0, nullptr), ZEVO_OK);
    }
    ~Engine() { system->release(); }
    ZEVO_RESULT open(
        const Bytes& bytes, unsigned int mode, Sound** sound, const std::vector<int>& inclusion = {})
    {
        ZEVO_CREATESOUNDEXINFO x;
        memset(&x, 0, sizeof(x));
        x.cbsize = (int)sizeof(x);
        // A memory image has no file size to ask for, so the length goes in here.
        x.length = (unsigned int)bytes.size();
        // A local copy supplies the non-const pointer and lasts until createSound returns. Its
        // name hides the list() writer inside this function.
        std::vector<int> list = inclusion;
        if (!list.empty()) {
            x.inclusionlist = list.data();
            x.inclusionlistnum = (int)list.size();
        }
        return system->createSound((const char*)bytes.data(), mode | ZEVO_OPENMEMORY, &x, sound);
    }
};

} // namespace DLSTest

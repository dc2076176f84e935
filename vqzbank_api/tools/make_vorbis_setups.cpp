// Builds the engine's table of Vorbis setup headers: every setup header the sample-bank library's Vorbis encoder
// can produce (8 rates, qualities 1..100, one and two channels; more channels share mono's), keyed by its CRC-32.
// The table file is append-only: the entries already in it keep their place and bytes, new setups go behind them.
// A packet is stored whole, or as a patch over the first whole packet of the same length when they differ in one
// run of at most 64 bytes.
//
// Usage: make_vorbis_setups <table file>   (read when present, then rewritten)
//
// Record layout, little-endian: u32 crc, u32 length, u16 short block, u16 long block, i32 base record index (-1:
// whole packet), u32 patch offset, u32 patch length, then the packet (whole) or the patch bytes.
#include "zevo_crc32.h"

#include <vorbis/vorbisenc.h>

#include <map>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <vector>

namespace {

struct Entry
{
    uint32_t crc = 0;
    uint16_t shortBlock = 0, longBlock = 0;
    std::vector<uint8_t> packet;
};

const int kRates[] = { 8000, 11000, 16000, 22050, 24000, 32000, 44100, 48000 };
const uint32_t kMaxPatch = 64;

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }
void put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b.push_back((uint8_t)(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}

/// The setup header and block sizes of one encoder configuration, as the sample-bank encoder makes it.
bool makeSetup(int rate, int quality, int channels, Entry* out)
{
    vorbis_info info;
    vorbis_info_init(&info);
    bool ok = vorbis_encode_setup_vbr(&info, channels, rate, (quality - 1) * 0.011111111f - 0.1f) == 0;
    int coupling = channels <= 2 ? 1 : 0;
    ok = ok && vorbis_encode_ctl(&info, OV_ECTL_COUPLING_SET, &coupling) == 0 && vorbis_encode_setup_init(&info) == 0;
    if (ok) {
        vorbis_comment comment;
        vorbis_comment_init(&comment);
        vorbis_dsp_state dsp;
        vorbis_analysis_init(&dsp, &info);
        ogg_packet id, com, setup;
        vorbis_analysis_headerout(&dsp, &comment, &id, &com, &setup);
        out->packet.assign(setup.packet, setup.packet + setup.bytes);
        out->crc = Zevo::crc32(setup.packet, (size_t)setup.bytes);
        out->shortBlock = (uint16_t)vorbis_info_blocksize(&info, 0);
        out->longBlock = (uint16_t)vorbis_info_blocksize(&info, 1);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
    }
    vorbis_info_clear(&info);
    return ok;
}

bool readTable(const char* path, std::vector<Entry>* entries)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return true;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    fclose(f);
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 24)
            return false;
        const uint8_t* r = &bytes[at];
        Entry e;
        e.crc = le32(r);
        uint32_t length = le32(r + 4);
        e.shortBlock = (uint16_t)(r[8] | (r[9] << 8));
        e.longBlock = (uint16_t)(r[10] | (r[11] << 8));
        int32_t base = (int32_t)le32(r + 12);
        uint32_t offset = le32(r + 16), patch = le32(r + 20);
        at += 24;
        uint32_t stored = base < 0 ? length : patch;
        if (bytes.size() - at < stored)
            return false;
        if (base < 0) {
            e.packet.assign(&bytes[at], &bytes[at] + length);
        } else {
            if ((size_t)base >= entries->size() || (*entries)[(size_t)base].packet.size() != length
                || offset + patch > length)
                return false;
            e.packet = (*entries)[(size_t)base].packet;
            memcpy(&e.packet[offset], &bytes[at], patch);
        }
        at += stored;
        if (Zevo::crc32(e.packet.data(), e.packet.size()) != e.crc)
            return false;
        entries->push_back(std::move(e));
    }
    return true;
}

std::vector<uint8_t> writeTable(const std::vector<Entry>& entries)
{
    std::vector<uint8_t> out;
    std::map<size_t, int> firstOfLength;
    for (size_t i = 0; i < entries.size(); i++) {
        const Entry& e = entries[i];
        int base = -1;
        uint32_t offset = 0, patch = 0;
        auto found = firstOfLength.find(e.packet.size());
        if (found != firstOfLength.end()) {
            const std::vector<uint8_t>& b = entries[(size_t)found->second].packet;
            size_t first = 0, last = e.packet.size();
            while (first < last && b[first] == e.packet[first])
                first++;
            while (last > first && b[last - 1] == e.packet[last - 1])
                last--;
            if (last - first <= kMaxPatch && last > first) {
                base = found->second;
                offset = (uint32_t)first;
                patch = (uint32_t)(last - first);
            }
        } else {
            firstOfLength[e.packet.size()] = (int)i;
        }
        put32(out, e.crc);
        put32(out, (uint32_t)e.packet.size());
        put16(out, e.shortBlock);
        put16(out, e.longBlock);
        put32(out, (uint32_t)base);
        put32(out, offset);
        put32(out, patch);
        if (base < 0)
            out.insert(out.end(), e.packet.begin(), e.packet.end());
        else
            out.insert(out.end(), e.packet.begin() + offset, e.packet.begin() + offset + patch);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s <table file>\n", argv[0]);
        return 2;
    }
    std::vector<Entry> entries;
    if (!readTable(argv[1], &entries)) {
        fprintf(stderr, "%s: not a valid table\n", argv[1]);
        return 1;
    }
    std::map<uint32_t, size_t> byCrc;
    for (size_t i = 0; i < entries.size(); i++)
        byCrc[entries[i].crc] = i;
    const size_t known = entries.size();
    for (int rate : kRates)
        for (int quality = 1; quality <= 100; quality++)
            for (int channels = 1; channels <= 2; channels++) {
                Entry e;
                if (!makeSetup(rate, quality, channels, &e)) {
                    fprintf(stderr, "no setup for %d Hz, quality %d, %d channels\n", rate, quality, channels);
                    return 1;
                }
                auto found = byCrc.find(e.crc);
                if (found != byCrc.end()) {
                    // One CRC must name one packet, or the engine would decode with the wrong setup.
                    if (entries[found->second].packet != e.packet) {
                        fprintf(stderr, "two setup packets share the CRC 0x%08x\n", e.crc);
                        return 1;
                    }
                    continue;
                }
                byCrc[e.crc] = entries.size();
                entries.push_back(std::move(e));
            }
    std::vector<uint8_t> bytes = writeTable(entries);
    FILE* f = fopen(argv[1], "wb");
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) {
        fprintf(stderr, "%s: cannot write\n", argv[1]);
        return 1;
    }
    printf("%zu entries (%zu new), %zu bytes\n", entries.size(), entries.size() - known, bytes.size());
    return 0;
}

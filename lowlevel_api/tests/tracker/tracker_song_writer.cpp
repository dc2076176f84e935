/*
 * Builds whole MOD, S3M, XM and IT modules in memory by appending bytes to one growing buffer in
 * the order of the file. Each writer takes a Song and returns the buffer, and no state is kept
 * between calls. Offsets and lengths that are known only later are first written as zeros, their
 * positions are remembered, and the values are patched in once the target block starts or ends.
 * Values are narrowed to their field without range checks, so the caller has to supply a song that
 * fits the format. The IT writer also uses compressIT, which packs samples into variable-width bit
 * blocks.
 */
#include "tracker_song_writer.h"

#include <math.h>
#include <string.h>

namespace TrackerTest {

namespace {

// Keeps the low 8 bits, so a negative value cast to unsigned by the caller comes out as its two's
// complement byte: -1 becomes 0xFF.
void put8(Bytes& b, unsigned int v) { b.push_back((uint8_t)v); }
void putLE16(Bytes& b, unsigned int v)
{
    put8(b, v & 0xFF);
    put8(b, (v >> 8) & 0xFF);
}
// MOD stores its 16-bit words high byte first; the other three writers use the little-endian
// helpers.
void putBE16(Bytes& b, unsigned int v)
{
    put8(b, (v >> 8) & 0xFF);
    put8(b, v & 0xFF);
}
void putLE32(Bytes& b, unsigned int v)
{
    putLE16(b, v & 0xFFFF);
    putLE16(b, v >> 16);
}
// Writes exactly `length` bytes whatever the text size, so the fields after it keep their place.
// Longer text is cut, shorter text is filled with zeros, and text that fills the field gets no
// terminator.
void putText(Bytes& b, const std::string& text, size_t length)
{
    for (size_t i = 0; i < length; i++)
        put8(b, i < text.size() ? (uint8_t)text[i] : 0);
}
// Overwrites bytes already in the buffer; both must exist, so a placeholder has to be written
// first.
void setLE16(Bytes& b, size_t at, unsigned int v)
{
    b[at] = (uint8_t)(v & 0xFF);
    b[at + 1] = (uint8_t)(v >> 8);
}
// S3M pointers count units of 16 bytes, so a block can only be addressed when it starts on such a
// boundary. A buffer of 100 bytes grows to 112; one of 112 is left alone.
void padTo16(Bytes& b)
{
    while (b.size() % 16)
        put8(b, 0);
}

} // namespace

std::vector<int> cycle(int length, int amplitude)
{
    // Frames are taken half a step into each interval, which keeps the cycle symmetric about zero.
    // Length 4 at amplitude 64 gives 45, 45, -45, -45.
    std::vector<int> out((size_t)length);
    for (int i = 0; i < length; i++)
        out[(size_t)i] = (int)lround(amplitude * sin(2.0 * M_PI * (i + 0.5) / length));
    return out;
}

Bytes writeMod(const Song& song)
{
    Bytes b;
    putText(b, song.title, 20);
    // The format has a fixed table of 31 sample headers; slots past the song's samples are filled
    // with zeros so the order list stays at its fixed offset.
    for (int i = 0; i < 31; i++) {
        const Sample* s = i < (int)song.samples.size() ? &song.samples[(size_t)i] : nullptr;
        putText(b, s ? "sample" : "", 22);
        // Lengths and loop points are counted in 2-byte words: 33 frames are written as 16, and
        // the data loop at the end drops the odd frame to match.
        putBE16(b, s ? (unsigned int)s->frames.size() / 2 : 0);
        // Keeps the low nibble, so a finetune of -1 is stored as 15.
        put8(b, s ? (unsigned int)s->finetune & 15 : 0);
        put8(b, s ? (unsigned int)s->volume : 0);
        putBE16(b, s ? s->loopStart / 2 : 0);
        putBE16(b, s ? s->loopLength / 2 : 0);
    }
    put8(b, (unsigned int)song.orders.size());
    put8(b, 127);
    // The order table takes 128 bytes however many orders are used; the count written before it
    // tells how many are valid.
    for (int i = 0; i < 128; i++)
        put8(b, i < (int)song.orders.size() ? (unsigned int)song.orders[(size_t)i] : 0);
    putText(b, song.signature, 4);
    for (const Pattern& p : song.patterns) {
        // A MOD pattern has 64 rows without a row count, so shorter patterns are filled up with
        // empty cells and rows past 64 are left out.
        for (int r = 0; r < 64; r++) {
            for (int c = 0; c < song.channels; c++) {
                // The row test comes first because `cells` holds only `p.rows` rows; the index
                // would run past its end otherwise.
                const Cell& cell = r < p.rows ? p.cells[(size_t)r * (size_t)song.channels + (size_t)c] : Cell();
                const unsigned int period = (unsigned int)cell.note & 0xFFF;
                const unsigned int ins = (unsigned int)cell.instrument;
                // The instrument number is split over two bytes around the 12-bit period. Period
                // 428 (0x1AC), instrument 17 (0x11), effect 0xC and param 0x20 give 11 AC 1C 20.
                put8(b, (ins & 0xF0) | (period >> 8));
                put8(b, period & 0xFF);
                put8(b, ((ins & 15) << 4) | ((unsigned int)cell.effect & 15));
                put8(b, (unsigned int)cell.param);
            }
        }
    }
    // Sample data follows the patterns back to back without offsets, so each sample must take
    // exactly the number of words its header states.
    for (const Sample& s : song.samples)
        for (size_t i = 0; i < s.frames.size() / 2 * 2; i++)
            put8(b, (unsigned int)(s.frames[i] & 0xFF));
    return b;
}

// Lays out the header, order list, two pointer tables, sample headers, patterns and sample data in
// that order. The pointer tables are filled when each block's position is known, and the data
// pointers inside the sample headers last.
Bytes writeS3M(const Song& song)
{
    Bytes b;
    putText(b, song.title, 28);
    put8(b, 0x1A);
    put8(b, 16);
    putLE16(b, 0);
    putLE16(b, (unsigned int)song.orders.size());
    putLE16(b, (unsigned int)song.samples.size());
    putLE16(b, (unsigned int)song.patterns.size());
    putLE16(b, (unsigned int)song.s3mFlags);
    putLE16(b, (unsigned int)song.s3mVersion);
    putLE16(b, 2);
    putText(b, "SCRM", 4);
    put8(b, (unsigned int)song.globalVolume);
    put8(b, (unsigned int)song.speed);
    put8(b, (unsigned int)song.tempo);
    put8(b, (unsigned int)song.s3mMasterVolume);
    put8(b, 0);
    // Tells the reader whether a pan table follows the pattern pointers, so this must use the same
    // test as the code that writes the table.
    put8(b, song.s3mPanTable.empty() ? 0 : 252);
    // Fills the fixed part of the header to 64 bytes, where the channel settings have to start.
    while (b.size() < 64)
        put8(b, 0);
    // Channels alternate between the left settings 0..7 and the right settings 8..15: channels 0
    // to 3 get 0, 8, 1, 9. The value 255 marks a channel as unused.
    for (int c = 0; c < 32; c++)
        put8(b, c < song.channels ? (unsigned int)(c % 2 ? 8 + c / 2 : c / 2) % 16 : 255);
    for (int o : song.orders)
        put8(b, (unsigned int)o);
    // Kept as an index, not a pointer, because the buffer may move as it grows.
    const size_t instrumentPointers = b.size();
    for (size_t i = 0; i < song.samples.size(); i++)
        putLE16(b, 0);
    const size_t patternPointers = b.size();
    for (size_t i = 0; i < song.patterns.size(); i++)
        putLE16(b, 0);
    if (!song.s3mPanTable.empty())
        for (int c = 0; c < 32; c++)
            put8(b, c < (int)song.s3mPanTable.size() ? (unsigned int)song.s3mPanTable[(size_t)c] : 0);

    // Start of each sample header, needed again when the sample data is placed after the patterns.
    std::vector<size_t> headerAt;
    for (size_t i = 0; i < song.samples.size(); i++) {
        padTo16(b);
        // A block at offset 112 is stored as 7. The field has 16 bits, so sample headers and
        // patterns must start below 1 MiB.
        setLE16(b, instrumentPointers + 2 * i, (unsigned int)(b.size() / 16));
        headerAt.push_back(b.size());
        const Sample& s = song.samples[i];
        const unsigned int frames = (unsigned int)(s.frames.size() / (s.stereo ? 2 : 1));
        put8(b, 1);
        putText(b, "file", 12);
        put8(b, 0);
        putLE16(b, 0); // data pointer, set below
        putLE32(b, frames);
        putLE32(b, s.loopStart);
        // The loop end is exclusive: a loop from 100 with length 50 ends at 150.
        putLE32(b, s.loopStart + s.loopLength);
        put8(b, (unsigned int)s.volume);
        put8(b, 0);
        put8(b, 0);
        put8(b, (s.loopLength ? 1u : 0u) | (s.stereo ? 2u : 0u) | (s.sixteenBit ? 4u : 0u));
        putLE32(b, s.baseFrequency);
        // Counts from this header's own start, so the sample name lands at byte 48 of the header
        // wherever the header lies.
        while (b.size() - headerAt.back() < 48)
            put8(b, 0);
        putText(b, "sample", 28);
        putText(b, "SCRS", 4);
    }
    for (size_t i = 0; i < song.patterns.size(); i++) {
        padTo16(b);
        setLE16(b, patternPointers + 2 * i, (unsigned int)(b.size() / 16));
        const size_t start = b.size();
        putLE16(b, 0);
        const Pattern& p = song.patterns[i];
        for (int r = 0; r < 64; r++) {
            // Rows past the pattern's own count write no cells but still get their end-of-row
            // byte, because the reader expects 64 rows.
            for (int c = 0; c < song.channels && r < p.rows; c++) {
                const Cell& cell = p.cells[(size_t)r * (size_t)song.channels + (size_t)c];
                const bool note = cell.note || cell.instrument;
                const bool volume = cell.volume != 0;
                const bool effect = cell.effect || cell.param;
                // An empty cell must be skipped: on channel 0 its flag byte would be 0, which
                // reads as the end of the row.
                if (!note && !volume && !effect)
                    continue;
                // The channel takes the low five bits and the flags tell which fields follow.
                // Channel 2 with a note and an effect gives 0xA2.
                put8(b, (unsigned int)c | (note ? 0x20u : 0u) | (volume ? 0x40u : 0u) | (effect ? 0x80u : 0u));
                if (note) {
                    // Note and instrument share one flag and are written as a pair, so an
                    // instrument alone needs 255 in the note's place.
                    put8(b, cell.note ? (unsigned int)cell.note : 255u);
                    put8(b, (unsigned int)cell.instrument);
                }
                if (volume)
                    put8(b, (unsigned int)cell.volume - 1);
                if (effect) {
                    put8(b, (unsigned int)cell.effect);
                    put8(b, (unsigned int)cell.param);
                }
            }
            put8(b, 0);
        }
        // The packed length includes its own two bytes: a pattern without any cells has 64 row
        // ends and a length of 66.
        setLE16(b, start, (unsigned int)(b.size() - start));
    }
    for (size_t i = 0; i < song.samples.size(); i++) {
        padTo16(b);
        const unsigned int pointer = (unsigned int)(b.size() / 16);
        // The 24-bit data pointer is split with its high byte first and the low word after it in
        // little-endian order: 0x12345 is stored as 01 45 23.
        b[headerAt[i] + 13] = (uint8_t)(pointer >> 16);
        setLE16(b, headerAt[i] + 14, pointer & 0xFFFF);
        const Sample& s = song.samples[i];
        const size_t channels = s.stereo ? 2 : 1;
        const size_t frames = s.frames.size() / channels;
        // Unsigned data; a stereo sample is stored as all left values, then all right values.
        for (size_t ch = 0; ch < channels; ch++) {
            for (size_t f = 0; f < frames; f++) {
                const int v = s.frames[f * channels + ch];
                // Adding half the range turns signed values into unsigned ones: for 8 bits -128, 0
                // and 127 become 0, 128 and 255.
                if (s.sixteenBit)
                    putLE16(b, (unsigned int)(v + 0x8000) & 0xFFFF);
                else
                    put8(b, (unsigned int)(v + 128) & 0xFF);
            }
        }
    }
    return b;
}

Bytes writeXM(const Song& song)
{
    Bytes b;
    putText(b, "Extended Module: ", 17);
    putText(b, song.title, 20);
    put8(b, 0x1A);
    putText(b, "test writer", 20);
    putLE16(b, 0x0104);
    // Header size counted from this field on: 4 bytes for itself, eight 16-bit fields and the
    // 256-byte order table make 276.
    putLE32(b, 276);
    putLE16(b, (unsigned int)song.orders.size());
    putLE16(b, (unsigned int)song.restart);
    putLE16(b, (unsigned int)song.channels);
    putLE16(b, (unsigned int)song.patterns.size());
    // This is the instrument count; it equals the sample count because each sample is wrapped in
    // an instrument of its own.
    putLE16(b, (unsigned int)song.samples.size());
    putLE16(b, song.linear ? 1u : 0u);
    putLE16(b, (unsigned int)song.speed);
    putLE16(b, (unsigned int)song.tempo);
    for (int i = 0; i < 256; i++)
        put8(b, i < (int)song.orders.size() ? (unsigned int)song.orders[(size_t)i] : 0);
    for (const Pattern& p : song.patterns) {
        Bytes packed;
        if (p.rows > 0) {
            // Cells are taken in stored order without a row or channel index, so the pattern must
            // have been built with the song's channel count.
            for (const Cell& c : p.cells) {
                const unsigned int bits = (c.note ? 1u : 0u) | (c.instrument ? 2u : 0u) | (c.volume ? 4u : 0u)
                    | (c.effect ? 8u : 0u) | (c.param ? 16u : 0u);
                // Bit 7 marks a packed cell, and the low bits tell which fields follow. An empty
                // cell still takes one byte, 0x80, since XM has no end-of-row mark and the reader
                // counts cells.
                put8(packed, 0x80 | bits);
                if (c.note)
                    put8(packed, (unsigned int)c.note);
                if (c.instrument)
                    put8(packed, (unsigned int)c.instrument);
                if (c.volume)
                    put8(packed, (unsigned int)c.volume);
                if (c.effect)
                    put8(packed, (unsigned int)c.effect);
                if (c.param)
                    put8(packed, (unsigned int)c.param);
            }
        }
        // Size of the pattern header: this field, the packing type, the row count and the packed
        // size, 4 + 1 + 2 + 2 bytes.
        putLE32(b, 9);
        put8(b, 0);
        putLE16(b, (unsigned int)(p.rows > 0 ? p.rows : 64));
        putLE16(b, (unsigned int)packed.size());
        b.insert(b.end(), packed.begin(), packed.end());
    }
    for (const Sample& s : song.samples) {
        // Size of the instrument header up to the sample header, from this field through the 22
        // reserved bytes. Any field added or removed there must change it.
        putLE32(b, 263);
        putText(b, "instrument", 22);
        put8(b, 0);
        putLE16(b, 1);
        // Size of the sample header written further down, from the data length through the 22-byte
        // name.
        putLE32(b, 40);
        for (int k = 0; k < 96; k++)
            put8(b, (unsigned int)s.noteMapSlot);
        const Envelope* envelopes[2] = { &s.volumeEnvelope, &s.panEnvelope };
        for (const Envelope* e : envelopes) {
            // Each envelope has room for 12 points, while the counts below are written as they
            // are, so an envelope may hold at most 12.
            for (int k = 0; k < 12; k++) {
                const bool has = k < (int)e->points.size();
                putLE16(b, has ? (unsigned int)e->points[(size_t)k].first : 0);
                putLE16(b, has ? (unsigned int)e->points[(size_t)k].second : 0);
            }
        }
        put8(b, (unsigned int)s.volumeEnvelope.points.size());
        put8(b, (unsigned int)s.panEnvelope.points.size());
        for (const Envelope* e : envelopes) {
            put8(b, (unsigned int)e->sustain);
            put8(b, (unsigned int)e->loopStart);
            put8(b, (unsigned int)e->loopEnd);
        }
        put8(b, (unsigned int)s.volumeEnvelope.type);
        put8(b, (unsigned int)s.panEnvelope.type);
        put8(b, (unsigned int)s.vibratoType);
        put8(b, (unsigned int)s.vibratoSweep);
        put8(b, (unsigned int)s.vibratoDepth);
        put8(b, (unsigned int)s.vibratoRate);
        putLE16(b, (unsigned int)s.fadeout);
        putText(b, "", 22);
        const unsigned int width = s.sixteenBit ? 2 : 1;
        // XM counts sample length and loop points in bytes, so 100 frames of 16 bits are stored as
        // 200. Raw data gives its own byte size, but its loop is still scaled by the width.
        const unsigned int bytes = s.raw.empty() ? (unsigned int)s.frames.size() * width : (unsigned int)s.raw.size();
        putLE32(b, bytes);
        putLE32(b, s.loopStart * width);
        putLE32(b, s.loopLength * width);
        put8(b, (unsigned int)s.volume);
        put8(b, (unsigned int)s.finetune & 0xFF);
        // Ping-pong matters only with a loop length; without one the loop bits stay 0.
        put8(b, (s.loopLength ? (s.pingPong ? 2u : 1u) : 0u) | (s.sixteenBit ? 0x10u : 0u));
        put8(b, (unsigned int)s.pan);
        put8(b, (unsigned int)s.relativeNote & 0xFF);
        put8(b, 0);
        putText(b, "sample", 22);
        if (!s.raw.empty()) {
            b.insert(b.end(), s.raw.begin(), s.raw.end());
            continue;
        }
        int previous = 0;
        // Each value is stored as the difference from the one before, starting from 0 for each
        // sample: 10, 12, 5 become 10, 2, -7. Differences wrap at the sample width, so 100 to -100
        // is stored as 56, and adding it back in 8 bits gives -100.
        for (int v : s.frames) {
            if (s.sixteenBit)
                putLE16(b, (unsigned int)(v - previous) & 0xFFFF);
            else
                put8(b, (unsigned int)(v - previous) & 0xFF);
            previous = v;
        }
    }
    return b;
}

namespace {

// Packs values of any bit width lowest bit first, without gaps at byte borders. `bit` counts the
// bits written so far; new bytes start at 0, so only set bits need storing. Writing 5 in three
// bits and then 1 in two gives 0x0D.
struct BitWriter
{
    Bytes bytes;
    unsigned long long bit = 0;
    void put(unsigned int value, int n)
    {
        for (int i = 0; i < n; i++, bit++) {
            if ((bit >> 3) >= bytes.size())
                bytes.push_back(0);
            if ((value >> i) & 1)
                bytes[(size_t)(bit >> 3)] |= (uint8_t)(1u << (bit & 7));
        }
    }
};

/// Writes the marker that takes width `from` to `to`.
void changeWidth(BitWriter* w, int bits, int from, int to)
{
    const int top = bits + 1;
    // At the top width a set highest bit marks a change and the low bits hold the new width minus
    // 1: for 8-bit samples, 9 to 6 is 0x105.
    if (from == top) {
        w->put((1u << bits) | (unsigned int)(to - 1), from);
    } else if (from >= 7) {
        // From width 7 up, a small band in the middle of the value range is reserved for markers.
        // The current width needs no code, so larger targets move down by one. For 8-bit samples
        // at width 7 the border is 59, and the codes 60..67 stand for widths 1..6, 8 and 9.
        const unsigned int mask = (1u << bits) - 1;
        const unsigned int border = (mask >> (top - from)) - (bits == 8 ? 4u : 8u);
        w->put(border + (unsigned int)(to < from ? to : to - 1), from);
    } else {
        // Narrow widths reserve a single value, the one with only the top bit set, and send the
        // target after it in 3 or 4 bits. For 8-bit samples, 5 to 9 writes 16 in five bits and
        // then 7 in three.
        w->put(1u << (from - 1), from);
        w->put((unsigned int)(to < from ? to : to - 1) - 1, bits == 8 ? 3 : 4);
    }
}

/// Whether a delta (signed, of `bits`) can be written at `width` without reading as a marker.
bool fits(int delta, int bits, int width)
{
    const int top = bits + 1;
    // A delta has at most `bits` bits, so the extra marker bit stays clear.
    if (width == top)
        return true;
    // The reader extends the sign from the top bit of the width, so width 6 covers only -32..31.
    if (width < bits && (delta < -(1 << (width - 1)) || delta > (1 << (width - 1)) - 1))
        return false;
    const unsigned int v = (unsigned int)delta & ((1u << width) - 1);
    // The lowest negative value is the marker, which leaves -31..31 at width 6.
    if (width < 7)
        return v != 1u << (width - 1);
    const unsigned int mask = (1u << bits) - 1;
    const unsigned int border = (mask >> (top - width)) - (bits == 8 ? 4u : 8u);
    // Rejects the same band that changeWidth uses: for 8-bit samples at width 7 the values 60..67
    // are taken, leaving -60..59.
    return !(v > border && v <= border + (bits == 8 ? 8u : 16u));
}

} // namespace

Bytes compressIT(const std::vector<int>& samples, int bits, bool delta, const std::vector<std::pair<size_t, int>>& widths)
{
    const size_t blockSamples = bits == 8 ? 0x8000 : 0x4000;
    const unsigned int mask = (1u << bits) - 1;
    const int top = bits + 1;
    Bytes out;
    // Each block can be decoded alone: the bit position, width and both predecessors start afresh,
    // so a width switch does not carry over into the next block.
    for (size_t start = 0; start < samples.size(); start += blockSamples) {
        const size_t end = start + blockSamples < samples.size() ? start + blockSamples : samples.size();
        BitWriter w;
        int width = top;
        unsigned int previous = 0, previousFirst = 0;
        for (size_t i = start; i < end; i++) {
            for (const auto& change : widths) {
                // The index counts from the start of the whole sample, not of the block. A switch
                // to the current width writes nothing, because the marker has no code for it.
                if (change.first == i && change.second != width) {
                    changeWidth(&w, bits, width, change.second);
                    width = change.second;
                }
            }
            const unsigned int value = (unsigned int)samples[i] & mask;
            const unsigned int first = (value - previous) & mask;
            // With `delta` the differences are differenced once more: 10, 12, 15 have first
            // differences 10, 2, 3 and are coded as 10, -8, 1. The arithmetic wraps at the
            // sample's bit size, as it does when the reader sums up again.
            const unsigned int coded = delta ? (first - previousFirst) & mask : first;
            previous = value;
            previousFirst = first;
            // The coded value as a signed number of `bits`.
            const int signedValue = (coded & (1u << (bits - 1))) ? (int)coded - (1 << bits) : (int)coded;
            if (width == top) {
                w.put(coded, width);
            } else if (width == bits) {
                // One value that does not fit discards the whole result, including blocks already
                // finished.
                if (!fits(signedValue, bits, width))
                    return Bytes();
                w.put(coded, width);
            } else {
                if (!fits(signedValue, bits, width))
                    return Bytes();
                w.put((unsigned int)signedValue & ((1u << width) - 1), width);
            }
        }
        // The length prefix does not count its own two bytes. At the top width a full block takes
        // 36864 bytes for 8-bit samples or 34816 for 16-bit ones, which fits the field.
        putLE16(out, (unsigned int)w.bytes.size());
        out.insert(out.end(), w.bytes.begin(), w.bytes.end());
    }
    return out;
}

namespace {

// Takes 82 bytes for any number of points: six leading bytes, 25 slots of three bytes and a
// closing byte. The count is written as given, so there may be at most 25 points.
void putEnvelope(Bytes& b, const ITEnvelopeSpec& e)
{
    put8(b, (unsigned int)e.flags);
    put8(b, (unsigned int)e.points.size());
    put8(b, (unsigned int)e.loopBegin);
    put8(b, (unsigned int)e.loopEnd);
    put8(b, (unsigned int)e.sustainBegin);
    put8(b, (unsigned int)e.sustainEnd);
    for (size_t k = 0; k < 25; k++) {
        put8(b, k < e.points.size() ? (unsigned int)(e.points[k].second & 0xFF) : 0);
        putLE16(b, k < e.points.size() ? (unsigned int)e.points[k].first : 0);
    }
    put8(b, 0);
}

void patch32(Bytes& b, size_t at, unsigned int v)
{
    for (int i = 0; i < 4; i++)
        b[at + (size_t)i] = (uint8_t)(v >> (8 * i));
}

} // namespace

Bytes itPluginChunk(int slot, const std::string& library, const std::vector<float>& floats, int routingFlags,
                    unsigned int outputRouting, int cutBytes)
{
    Bytes body(128, 0);
    body[8] = (uint8_t)routingFlags;
    for (int i = 0; i < 4; i++)
        body[12 + (size_t)i] = (uint8_t)(outputRouting >> (8 * i));
    for (size_t i = 0; i < library.size() && i < 64; i++)
        body[64 + i] = (uint8_t)library[i];
    // States the full parameter size before any cut, so with `cutBytes` set the chunk holds less
    // data than it announces. Two floats give a body of 140 bytes; cutting 3 leaves 137 with a
    // stated size of 8.
    putLE32(body, (unsigned int)(floats.size() * 4));
    for (float f : floats) {
        uint32_t v;
        // Copies the bit pattern of the float, not its numeric value, so 1.0 is written as
        // 0x3F800000.
        memcpy(&v, &f, 4);
        putLE32(body, v);
    }
    body.resize(body.size() - (size_t)cutBytes);
    // The slot becomes two decimal digits, 7 giving "FX07", so it must lie in 0..99.
    Bytes chunk = { 'F', 'X', (uint8_t)('0' + slot / 10), (uint8_t)('0' + slot % 10) };
    putLE32(chunk, (unsigned int)body.size());
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

// Writes the header, pointer table, extension chunks, instruments, sample headers, patterns,
// sample data and message in that order. Pointers are plain 32-bit file offsets, so no block needs
// alignment.
Bytes writeIT(const Song& song)
{
    const ITSpec& it = song.it;
    Bytes b;
    putText(b, "IMPM", 4);
    putText(b, song.title, 26);
    putLE16(b, 0x1004);
    putLE16(b, (unsigned int)song.orders.size());
    putLE16(b, (unsigned int)it.instruments.size());
    putLE16(b, (unsigned int)song.samples.size());
    putLE16(b, (unsigned int)song.patterns.size());
    putLE16(b, 0x0214);
    putLE16(b, (unsigned int)it.compatible);
    putLE16(b, (unsigned int)it.flags);
    putLE16(b, it.message.empty() ? 0 : 1);
    put8(b, (unsigned int)song.globalVolume);
    put8(b, (unsigned int)it.mixVolume);
    put8(b, (unsigned int)song.speed);
    put8(b, (unsigned int)song.tempo);
    put8(b, 128);
    put8(b, 0);
    // Position of the message length; the offset field two bytes further on is patched at the end,
    // once the message has a place.
    const size_t messageAt = b.size();
    putLE16(b, (unsigned int)it.message.size());
    putLE32(b, 0);
    putLE32(b, 0);
    for (size_t c = 0; c < 64; c++)
        put8(b, c < it.channelPan.size() ? (unsigned int)it.channelPan[c] : 32);
    for (size_t c = 0; c < 64; c++)
        put8(b, c < it.channelVolume.size() ? (unsigned int)it.channelVolume[c] : 64);
    for (int o : song.orders)
        put8(b, (unsigned int)o);
    const size_t tables = b.size();
    for (size_t i = 0; i < it.instruments.size() + song.samples.size() + song.patterns.size(); i++)
        putLE32(b, 0);
    putLE16(b, 0);
    b.insert(b.end(), it.chunks.begin(), it.chunks.end());
    // Runs through the pointer table across the next three loops, so they must stay in the order
    // instruments, samples, patterns.
    size_t slot = tables;
    for (const ITInstrumentSpec& ins : it.instruments) {
        patch32(b, slot, (unsigned int)b.size());
        slot += 4;
        putText(b, "IMPI", 4);
        putText(b, "", 13);
        put8(b, (unsigned int)ins.nna);
        put8(b, (unsigned int)ins.dct);
        put8(b, (unsigned int)ins.dca);
        putLE16(b, (unsigned int)ins.fadeout);
        put8(b, (unsigned int)(ins.pitchPanSeparation & 0xFF));
        put8(b, (unsigned int)ins.pitchPanCentre);
        put8(b, (unsigned int)ins.globalVolume);
        put8(b, (unsigned int)ins.defaultPan);
        put8(b, 0);
        put8(b, 0);
        putLE16(b, 0x0214);
        put8(b, 1);
        put8(b, 0);
        putText(b, "instrument", 26);
        put8(b, (unsigned int)ins.filterCutoff);
        put8(b, (unsigned int)ins.filterResonance);
        put8(b, (unsigned int)ins.midiChannel);
        put8(b, 0);
        putLE16(b, 0);
        for (int n = 0; n < 120; n++) {
            // The map is used only when it has exactly 120 entries; any other size falls back to
            // each note at its own pitch with `ins.sample`.
            if (ins.noteMap.size() == 120) {
                put8(b, (unsigned int)ins.noteMap[(size_t)n].first);
                put8(b, (unsigned int)ins.noteMap[(size_t)n].second);
            } else {
                put8(b, (unsigned int)n);
                put8(b, (unsigned int)ins.sample);
            }
        }
        putEnvelope(b, ins.volume);
        putEnvelope(b, ins.pan);
        putEnvelope(b, ins.pitch);
        putText(b, "", 4);
    }
    // Sample data comes after the patterns, so the place of each header's data pointer is kept
    // until then.
    std::vector<size_t> dataPointers;
    for (size_t i = 0; i < song.samples.size(); i++) {
        const Sample& s = song.samples[i];
        const int storage = i < it.sampleStorage.size() ? it.sampleStorage[i] : 0;
        patch32(b, slot, (unsigned int)b.size());
        slot += 4;
        const unsigned int frames = (unsigned int)(s.frames.size() / (s.stereo ? 2 : 1));
        putText(b, "IMPS", 4);
        putText(b, "", 13);
        put8(b, 64);
        put8(b, (s.sixteenBit ? 0x02u : 0u) | (s.stereo ? 0x04u : 0u) | (storage == 1 || storage == 2 ? 0x08u : 0u)
                 | (s.loopLength ? 0x10u : 0u) | (s.pingPong ? 0x40u : 0u) | 0x01u);
        put8(b, (unsigned int)s.volume);
        putText(b, "sample", 26);
        // Bit 0 marks signed data and bit 2 the delta coding; both must agree with how the data
        // loop below stores the sample.
        put8(b, (storage == 3 ? 0u : 1u) | (storage == 2 ? 4u : 0u));
        put8(b, (unsigned int)(s.pan == 128 ? 0 : s.pan));
        putLE32(b, frames);
        putLE32(b, s.loopStart);
        putLE32(b, s.loopStart + s.loopLength);
        putLE32(b, s.baseFrequency);
        putLE32(b, 0);
        putLE32(b, 0);
        dataPointers.push_back(b.size());
        putLE32(b, 0);
        put8(b, (unsigned int)s.vibratoRate);
        put8(b, (unsigned int)s.vibratoDepth);
        put8(b, (unsigned int)s.vibratoSweep);
        put8(b, (unsigned int)s.vibratoType);
    }
    for (const Pattern& p : song.patterns) {
        patch32(b, slot, (unsigned int)b.size());
        slot += 4;
        Bytes packed;
        for (int r = 0; r < p.rows; r++) {
            for (int c = 0; c < song.channels; c++) {
                const Cell& cell = p.cells[(size_t)r * (size_t)song.channels + (size_t)c];
                // A parameter counts only together with an effect; with effect 0 it is not
                // written.
                const unsigned int mask = (cell.note ? 1u : 0u) | (cell.instrument ? 2u : 0u) | (cell.volume ? 4u : 0u)
                    | (cell.effect ? 8u : 0u);
                if (!mask)
                    continue;
                // Channels are numbered from 1 because a 0 byte ends the row. Bit 7 announces that
                // a mask byte follows, which saves keeping the previous mask for each channel.
                put8(packed, (unsigned int)(c + 1) | 0x80);
                put8(packed, mask);
                // 254 and 255 are special notes and pass unchanged; others lose the offset that
                // lets 0 mean no note, so 61 is written as 60.
                if (mask & 1)
                    put8(packed, cell.note >= 254 ? (unsigned int)cell.note : (unsigned int)(cell.note - 1));
                if (mask & 2)
                    put8(packed, (unsigned int)cell.instrument);
                if (mask & 4)
                    put8(packed, (unsigned int)(cell.volume - 1));
                if (mask & 8) {
                    put8(packed, (unsigned int)cell.effect);
                    put8(packed, (unsigned int)cell.param);
                }
            }
            put8(packed, 0);
        }
        // The packed size leaves out the 8-byte pattern header.
        putLE16(b, (unsigned int)packed.size());
        putLE16(b, (unsigned int)p.rows);
        putLE32(b, 0);
        b.insert(b.end(), packed.begin(), packed.end());
    }
    for (size_t i = 0; i < song.samples.size(); i++) {
        const Sample& s = song.samples[i];
        const int storage = i < it.sampleStorage.size() ? it.sampleStorage[i] : 0;
        patch32(b, dataPointers[i], (unsigned int)b.size());
        const int channels = s.stereo ? 2 : 1;
        const size_t frames = s.frames.size() / (size_t)channels;
        // Stereo frames are separated, all left values before all right ones, and each channel is
        // compressed as its own run of blocks.
        for (int c = 0; c < channels; c++) {
            std::vector<int> one;
            for (size_t k = 0; k < frames; k++)
                one.push_back(s.frames[k * (size_t)channels + (size_t)c]);
            if (storage == 1 || storage == 2) {
                // Without width switches the coding stays at the top width, where every value
                // fits, so the empty failure result cannot occur.
                const Bytes packed = compressIT(one, s.sixteenBit ? 16 : 8, storage == 2, {});
                b.insert(b.end(), packed.begin(), packed.end());
                continue;
            }
            for (int v : one) {
                // Flipping the sign bit turns signed into unsigned data: the 8-bit value -128
                // becomes 0 and 0 becomes 128.
                const unsigned int flip = storage == 3 ? (s.sixteenBit ? 0x8000u : 0x80u) : 0u;
                if (s.sixteenBit)
                    putLE16(b, ((unsigned int)v & 0xFFFF) ^ flip);
                else
                    put8(b, ((unsigned int)v & 0xFF) ^ flip);
            }
        }
    }
    if (!it.message.empty()) {
        patch32(b, messageAt + 2, (unsigned int)b.size());
        putText(b, it.message, it.message.size());
    }
    return b;
}

} // namespace TrackerTest

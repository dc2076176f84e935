// Writers of small tracker modules for the tests: every note, sample, tempo and effect comes from the test, so
// expected lengths, pitches and levels follow from the song's own values.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

namespace TrackerTest {

typedef std::vector<uint8_t> Bytes;

/// One pattern cell. MOD: `note` is the Amiga period written into the cell (0 none). S3M: the note byte
/// (octave << 4 | semitone, 254 cut, 255 none) and the volume byte + 1 (0 none). XM and IT: the format's note and
/// volume column values.
struct Cell
{
    int note = 0;
    int instrument = 0;
    int volume = 0;
    int effect = 0;
    int param = 0;
};

/// A pattern: rows × channels cells, row by row.
struct Pattern
{
    int rows = 64;
    std::vector<Cell> cells;
    Pattern(int rowCount, int channels) : rows(rowCount), cells((size_t)rowCount * (size_t)channels) {}
    Cell& at(int row, int channel, int channels) { return cells[(size_t)row * (size_t)channels + (size_t)channel]; }
};

/// An XM envelope: (tick, value) points and its type bits (1 on, 2 sustain, 4 loop).
struct Envelope
{
    std::vector<std::pair<int, int>> points;
    int type = 0;
    int sustain = 0;
    int loopStart = 0;
    int loopEnd = 0;
};

struct Sample
{
    /// 8-bit signed frames (or 16-bit values when `sixteenBit`), interleaved when stereo.
    std::vector<int> frames;
    bool sixteenBit = false;
    bool stereo = false;
    int volume = 64;
    /// MOD: finetune nibble; XM: signed finetune.
    int finetune = 0;
    int relativeNote = 0;
    int pan = 128;
    /// In frames; loopLength 0 = no loop.
    unsigned int loopStart = 0;
    unsigned int loopLength = 0;
    unsigned int baseFrequency = 8363;
    /// XM: the instrument around the sample (one sample per instrument, every note mapped to it unless
    /// `noteMapSlot` says otherwise), ping-pong loop, raw data (written as is instead of delta-coded frames).
    Envelope volumeEnvelope;
    Envelope panEnvelope;
    int fadeout = 0;
    int vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
    int noteMapSlot = 0;
    bool pingPong = false;
    Bytes raw;
};

/// IT: an instrument (its samples are the song's, named 1-based in `noteMap`; empty maps every note to
/// `sample` at its own pitch) and envelopes written with the file's flag bits (1 on, 2 loop, 4 sustain, 8 carry,
/// 0x80 filter), sustain and loop as point indices.
struct ITEnvelopeSpec
{
    std::vector<std::pair<int, int>> points; // (tick, value)
    int flags = 0;
    int loopBegin = 0, loopEnd = 0, sustainBegin = 0, sustainEnd = 0;
};

struct ITInstrumentSpec
{
    int sample = 1;
    std::vector<std::pair<int, int>> noteMap; // 120 (note, sample) entries when not empty
    int nna = 0, dct = 0, dca = 0;
    int fadeout = 0;
    int globalVolume = 128;
    int defaultPan = 0x80; // bit 7: none
    int pitchPanSeparation = 0, pitchPanCentre = 60;
    int filterCutoff = 0, filterResonance = 0;
    int midiChannel = 0;
    ITEnvelopeSpec volume, pan, pitch;
};

/// IT-only parts of a song: header flags (instrument mode 4, linear 8, old effects 0x10, compatible G 0x20,
/// extended filter range 0x1000), the compatible-with version, mix volume, channel pans and volumes, the
/// instruments and the extension chunks written after the header tables (raw bytes, e.g. "CHFX" and "FXnn").
struct ITSpec
{
    int flags = 0x0008;
    int compatible = 0x0214;
    int mixVolume = 128;
    std::vector<int> channelPan;    // 64 bytes (default 32)
    std::vector<int> channelVolume; // 64 bytes (default 64)
    std::vector<ITInstrumentSpec> instruments;
    Bytes chunks;
    /// Per sample: 0 stored plain (signed), 1 compressed 2.14, 2 compressed 2.15 (delta), 3 stored unsigned.
    std::vector<int> sampleStorage;
    std::string message;
};

struct Song
{
    std::string title = "test song";
    int channels = 4;
    std::vector<int> orders;
    std::vector<Pattern> patterns;
    std::vector<Sample> samples;
    int speed = 6;
    int tempo = 125;
    int globalVolume = 64;
    /// MOD signature; S3M: the channel settings are derived from `channels`.
    std::string signature = "M.K.";
    /// S3M header bits: flags word, tracker version, master volume (bit 7 stereo), pan table (empty: none).
    int s3mFlags = 0;
    int s3mVersion = 0x1320;
    int s3mMasterVolume = 0xB0;
    std::vector<int> s3mPanTable;
    /// XM: linear frequency table, restart order; a pattern whose `rows` is 0 is written with no packed data.
    bool linear = true;
    int restart = 0;
    ITSpec it;
};

/// A sine-like looped cycle of `length` 8-bit frames at `amplitude`.
std::vector<int> cycle(int length, int amplitude);

Bytes writeMod(const Song& song);
Bytes writeS3M(const Song& song);
Bytes writeXM(const Song& song);
/// IT: 64 channels (the song's `channels` are the first ones written); cells use IT notes + 1 (0 none, 254 cut,
/// 255 off), volume-column byte + 1 (0 none), commands 1..26 for A..Z. Global volume is 0..128 here.
Bytes writeIT(const Song& song);
/// A plug-in chunk "FXnn" for `slot` naming `library` with `floats` as parameter data.
Bytes itPluginChunk(int slot, const std::string& library, const std::vector<float>& floats, int routingFlags = 0,
                    unsigned int outputRouting = 0, int cutBytes = 0);

/// IT sample compression of one channel of 8-bit (`bits` 8) or 16-bit samples: blocks of 0x8000 or 0x4000
/// samples at the fixed width 9 or 17, except where `widths` switches to another width from a sample index on
/// (until the next switch or the block's end); `delta` codes for IT 2.15 (integrated twice). Empty when a
/// sample does not fit the width it is given.
Bytes compressIT(const std::vector<int>& samples, int bits, bool delta, const std::vector<std::pair<size_t, int>>& widths);

} // namespace TrackerTest

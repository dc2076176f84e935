// Writes the seeds of the tracker song fuzz targets (fuzz/corpus/<format>_song/) with the tests' module writers:
// every seed is a small song of known notes, samples, tempos and effects. Run: zevo_make_tracker_seeds <fuzz dir>.
#include "tracker_song_writer.h"

#include <stdio.h>
#include <string>
#include <sys/stat.h>

using namespace TrackerTest;

namespace {

// Builds each seed as a Song in memory, has the format's writer turn it into bytes and saves those
// under the format's corpus folder. busySong supplies the common base of two patterns and two
// samples, and main then overrides what a format or a seed needs, so changes to a song must come
// before its write call.
void save(const std::string& dir, const std::string& name, const Bytes& bytes)
{
    // Makes the last folder level only, so the corpus folder must already exist. Failing because
    // the folder is there does no harm, as the result is not used.
    mkdir(dir.c_str(), 0755);
    const std::string path = dir + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        return;
    }
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

/// A song with notes on every channel and one effect per row from `effects` (format numbers).
Song busySong(int channels, int note, const std::vector<std::pair<int, int>>& effects, int rows = 16)
{
    Song s;
    s.channels = channels;
    s.orders = { 0, 1, 0 };
    for (int p = 0; p < 2; p++) {
        s.patterns.emplace_back(rows, channels);
        for (int r = 0; r < rows; r++) {
            for (int c = 0; c < channels; c++) {
                Cell& cell = s.patterns[(size_t)p].at(r, c, channels);
                // Notes run diagonally: with four channels, row 0 has one on channel 0, row 1 on
                // channel 3, row 2 on channel 2.
                if ((r + c) % 4 == 0) {
                    cell.note = note;
                    // Instruments count from 1 and change every four rows: rows 0 to 3 use 1, rows
                    // 4 to 7 use 2, then 1 again.
                    cell.instrument = 1 + (r / 4) % 2;
                }
                // The list is dealt out cell by cell and must not be empty. With 4 channels and 10
                // effects, row 2 channel 2 is cell 10 and starts the list again. The pattern
                // number plays no part, so both patterns come out alike.
                const auto& e = effects[(size_t)(r * channels + c) % effects.size()];
                cell.effect = e.first;
                cell.param = e.second;
            }
        }
    }
    Sample a;
    a.frames = cycle(16, 100);
    a.loopLength = 16;
    Sample b;
    b.frames = cycle(64, 60);
    b.sixteenBit = false;
    s.samples = { a, b };
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string root = argc > 1 ? argv[1] : "fuzz";
    const std::vector<std::pair<int, int>> mod = { { 0, 0x37 }, { 1, 4 }, { 3, 8 }, { 4, 0x44 }, { 10, 0x02 },
                                                   { 12, 40 }, { 14, 0x60 }, { 14, 0x62 }, { 15, 3 }, { 9, 1 } };
    Song m = busySong(4, 856, mod);
    // Rows and cells must grow together: 16 rows of 4 channels are 64 cells, 64 rows are 256.
    m.patterns[0].rows = 64;
    m.patterns[0].cells.resize((size_t)64 * 4);
    save(root + "/corpus/mod_song", "effects", writeMod(m));
    // MOD notes are periods, so 428, half of 856, sounds an octave higher. Four effects over eight
    // channels keep each channel on one effect, the first on channels 0 and 4.
    Song m8 = busySong(8, 428, { { 13, 0x10 }, { 11, 1 }, { 14, 0xD2 }, { 7, 0x48 } });
    m8.signature = "8CHN";
    save(root + "/corpus/mod_song", "eight_channels", writeMod(m8));

    const std::vector<std::pair<int, int>> s3m = { { 1, 3 }, { 4, 0x0F }, { 5, 0xF2 }, { 7, 0x20 }, { 8, 0x44 },
                                                   { 9, 0x11 }, { 10, 0x37 }, { 17, 0x21 }, { 19, 0xB2 },
                                                   { 20, 140 }, { 22, 40 }, { 24, 0x40 } };
    Song s = busySong(4, 0x40, s3m, 64);
    save(root + "/corpus/s3m_song", "effects", writeS3M(s));
    Song st = busySong(2, 0x31, { { 3, 0x05 }, { 2, 1 } }, 64);
    st.samples[1].stereo = true;
    st.samples[1].frames = cycle(64, 60);
    st.s3mPanTable = { 0x13, 0x1C };
    save(root + "/corpus/s3m_song", "stereo_panned", writeS3M(st));

    const std::vector<std::pair<int, int>> xm = { { 0, 0x47 }, { 1, 4 }, { 3, 8 }, { 4, 0x44 }, { 8, 0x40 },
                                                  { 10, 0x21 }, { 14, 0xA2 }, { 15, 5 }, { 17, 0x12 }, { 20, 0 },
                                                  { 21, 4 }, { 25, 0x21 }, { 27, 0x13 }, { 29, 0x21 }, { 33, 0x12 } };
    Song x = busySong(4, 49, xm, 32);
    x.samples[0].volumeEnvelope.points = { { 0, 64 }, { 8, 32 }, { 20, 0 } };
    // XM envelope bits are 1 on, 2 sustain and 4 loop, so 7 sets all three. Sustain and loop end
    // are point indices: 1 is the point at tick 8, value 32.
    x.samples[0].volumeEnvelope.type = 7;
    x.samples[0].volumeEnvelope.sustain = 1;
    x.samples[0].volumeEnvelope.loopEnd = 1;
    x.samples[0].panEnvelope.points = { { 0, 0 }, { 10, 64 } };
    x.samples[0].panEnvelope.type = 1;
    x.samples[0].fadeout = 512;
    x.samples[0].vibratoDepth = 8;
    x.samples[0].vibratoRate = 16;
    save(root + "/corpus/xm_song", "instruments", writeXM(x));
    Song xa = busySong(6, 61, { { 11, 1 }, { 13, 0x08 }, { 5, 0x21 } }, 128);
    xa.linear = false;
    // The song has patterns 0 and 1 only, so 254 and 255 name no pattern.
    xa.orders = { 0, 254, 1, 255 };
    xa.samples[1].sixteenBit = true;
    save(root + "/corpus/xm_song", "amiga_markers", writeXM(xa));

    // IT: notes are IT notes + 1; commands 1..26 are A..Z.
    const std::vector<std::pair<int, int>> it = { { 4, 0x0F }, { 5, 0xF2 }, { 7, 0x20 }, { 8, 0x44 }, { 9, 0x11 },
                                                  { 10, 0x37 }, { 14, 0x02 }, { 16, 0x4F }, { 17, 0x61 },
                                                  { 18, 0x33 }, { 19, 0x73 }, { 19, 0xB2 }, { 19, 0xD2 },
                                                  { 20, 0x05 }, { 21, 0x24 }, { 23, 0x01 }, { 25, 0x44 } };
    Song i = busySong(4, 61, it, 32);
    i.globalVolume = 128;
    // In IT's header these bits mean instruments in use, linear slides and a shared memory for the
    // portamento effects.
    i.it.flags = 0x0004 | 0x0008 | 0x0020;
    i.it.compatible = 0x0215;
    i.it.sampleStorage = { 2, 1 };
    for (int k = 0; k < 2; k++) {
        ITInstrumentSpec ins;
        ins.sample = k + 1;
        ins.nna = k ? 3 : 1;
        // The first instrument checks duplicates by note, the second by sample.
        ins.dct = 1 + k;
        ins.dca = 2;
        ins.fadeout = 256;
        ins.filterCutoff = 0xC0;
        ins.filterResonance = 40;
        ins.volume.points = { { 0, 64 }, { 8, 32 }, { 20, 0 } };
        // IT orders these bits differently from XM: 1 is on, 2 loop, 4 sustain loop. Equal sustain
        // ends hold the envelope at point 1.
        ins.volume.flags = 1 | 2 | 4;
        ins.volume.loopEnd = 1;
        ins.volume.sustainBegin = ins.volume.sustainEnd = 1;
        ins.pan.points = { { 0, -32 }, { 10, 32 } };
        ins.pan.flags = 1;
        ins.pitch.points = { { 0, 0 }, { 6, 16 } };
        // The high bit makes the second instrument's pitch envelope drive the filter instead.
        ins.pitch.flags = k ? 0x81 : 1;
        i.it.instruments.push_back(ins);
    }
    i.it.chunks = itPluginChunk(0, "Echo", { 0, 0.5f, 0.3f, 0.1f, 0.2f, 0 });
    const Bytes flange = itPluginChunk(1, "Flanger", { 0, 0.5f, 0, 0.3f, 0.4f, 0, 0, 0.5f }, 0, 0);
    i.it.chunks.insert(i.it.chunks.end(), flange.begin(), flange.end());
    // A tag, a little-endian byte count of 8, then two 32-bit words, 1 and 2. The count must
    // follow any change in the number of words.
    const uint8_t chfx[] = { 'C', 'H', 'F', 'X', 8, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0 };
    i.it.chunks.insert(i.it.chunks.end(), chfx, chfx + sizeof(chfx));
    save(root + "/corpus/it_song", "instruments", writeIT(i));
    Song ia = busySong(6, 49, { { 11, 1 }, { 13, 0x20 }, { 6, 0x21 }, { 3, 8 }, { 2, 1 }, { 24, 0x80 } }, 64);
    ia.globalVolume = 128;
    // With no flags set, notes select samples directly and slides work on Amiga periods.
    ia.it.flags = 0;
    // In IT orders, 254 is skipped and 255 ends the song.
    ia.orders = { 0, 254, 1, 255 };
    ia.samples[1].sixteenBit = true;
    ia.samples[1].stereo = true;
    ia.samples[1].frames = cycle(128, 60);
    ia.it.sampleStorage = { 3, 0 };
    save(root + "/corpus/it_song", "samples_amiga_markers", writeIT(ia));
    return 0;
}

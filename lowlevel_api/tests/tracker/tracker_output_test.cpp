// A tracker song played as a game plays it (a stream, the update at a frame's pace) by every output kind, in
// both stream modes, with and without the channel filters: what its channel plays over the song's whole length
// is the song rendered into a sample. The song's voices play on private channels whose graph edits must run at
// once: one queued at the open (the first stop of a channel, before any note) ran when the engine's mixer next
// took its queue and cut the song's voices after its first decode buffer.
#include "zevo.h"

#include "tracker_song_writer.h"
#include "zevo_channel_capture.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Zevo;
using namespace TrackerTest;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRate = 48000;

// Samples of one tick at 125 BPM and 48 kHz.
constexpr unsigned int kTick = kRate / 50;
constexpr int kRows = 10;
constexpr int kSpeed = 3;
// 0.6 s: longer than the stream's decode buffer (the engine's default, 400 ms), which the open fills.
constexpr unsigned int kSongFrames = kRows * kSpeed * kTick;

struct Format
{
    const char* name;
    Bytes (*write)(const Song&);
    /// Notes of the rows (each a different pitch), the effects that set the speed and break the pattern (to row 0
    /// of the next order).
    int notes[kRows];
    int speedEffect;
    int breakEffect;
};

// Ten rows of speed 3: a new note every 60 ms on the channels in turn, each held until the next on its channel,
// then the break back to the first row ends the song.
const Format kFormats[] = {
    { "MOD", writeMod, { 428, 381, 339, 320, 285, 254, 226, 214, 190, 170 }, 15, 13 },
    { "S3M", writeS3M, { 0x50, 0x52, 0x54, 0x55, 0x57, 0x59, 0x5B, 0x60, 0x62, 0x64 }, 1, 3 },
    { "XM", writeXM, { 61, 63, 65, 66, 68, 70, 72, 73, 75, 77 }, 15, 13 },
    { "IT", writeIT, { 61, 63, 65, 66, 68, 70, 72, 73, 75, 77 }, 1, 3 },
};

Bytes songOf(const Format& f)
{
    Song s;
    s.channels = 4;
    s.orders = { 0 };
    s.patterns.emplace_back(64, 4);
    Sample sample;
    sample.frames = cycle(32, 60);
    sample.loopLength = 32;
    s.samples.push_back(sample);
    for (int row = 0; row < kRows; row++)
        s.patterns[0].at(row, row % 4, 4) = Cell { f.notes[row], 1, 0, 0, 0 };
    // On channel 3, where the first and the last row have no note.
    static_assert((kRows - 1) % 4 != 3, "the last row's note is on another channel");
    s.patterns[0].at(0, 3, 4) = Cell { 0, 0, 0, f.speedEffect, kSpeed };
    s.patterns[0].at(kRows - 1, 3, 4) = Cell { 0, 0, 0, f.breakEffect, 0 };
    return f.write(s);
}

struct OutputKind
{
    const char* name;
    int type;
    bool writesFile;
};

const OutputKind kOutputs[] = {
    { "NoSound", ZEVO_OUTPUTTYPE_NOSOUND, false },
    { "WavWriter", ZEVO_OUTPUTTYPE_WAVWRITER, true },
    { "NoSoundNRT", ZEVO_OUTPUTTYPE_NOSOUND_NRT, false },
    { "WavWriterNRT", ZEVO_OUTPUTTYPE_WAVWRITER_NRT, true },
};

using Capture = ZevoTest::ChannelCapture;

DSP* addCapture(System* system, Channel* channel, Capture* capture)
{
    return Capture::add(system, channel, capture);
}

ZEVO_CREATESOUNDEXINFO memoryInfo(const Bytes& bytes)
{
    ZEVO_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = (int)sizeof(info);
    info.length = (unsigned int)bytes.size();
    return info;
}

// The song rendered offline: opened as a sample, its frames as the codec rendered them.
std::vector<float> renderOffline(const Bytes& bytes)
{
    std::vector<float> out;
    System* system = nullptr;
    EXPECT_EQ(createSystem(&system), ZEVO_OK);
    if (!system)
        return out;
    EXPECT_EQ(system->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
    EXPECT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    EXPECT_EQ(system->init(8, ZEVO_INIT_NORMAL, nullptr), ZEVO_OK);
    ZEVO_CREATESOUNDEXINFO info = memoryInfo(bytes);
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound((const char*)bytes.data(), ZEVO_OPENMEMORY | ZEVO_CREATESAMPLE | ZEVO_MODE_2D, &info,
                                  &sound),
              ZEVO_OK);
    if (sound) {
        int type = 0, format = 0, channels = 0, bits = 0;
        EXPECT_EQ(sound->getFormat(&type, &format, &channels, &bits), ZEVO_OK);
        EXPECT_EQ(format, ZEVO_SOUND_FORMAT_PCMFLOAT);
        EXPECT_EQ(channels, 2);
        unsigned int length = 0;
        EXPECT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCMBYTES), ZEVO_OK);
        void *p1 = nullptr, *p2 = nullptr;
        unsigned int l1 = 0, l2 = 0;
        EXPECT_EQ(sound->lock(0, length, &p1, &p2, &l1, &l2), ZEVO_OK);
        if (p1)
            out.assign((const float*)p1, (const float*)p1 + l1 / sizeof(float));
        EXPECT_EQ(sound->unlock(p1, p2, l1, l2), ZEVO_OK);
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }
    EXPECT_EQ(system->release(), ZEVO_OK);
    return out;
}

// Plain voices, and voices with the channel filters (low-pass and high-pass units of their own in the chain).
struct Voices
{
    const char* name;
    unsigned int initFlags;
};

const Voices kVoices[] = {
    { "Plain", 0 },
    { "Filtered", ZEVO_INIT_CHANNEL_DISTANCEFILTER },
};

struct Case
{
    const Format* format;
    const OutputKind* output;
    bool fromUpdate;
    const Voices* voices;
};

std::string caseName(const Case& c)
{
    return std::string(c.format->name) + "/" + c.output->name + (c.fromUpdate ? "/FromUpdate/" : "/StreamThread/")
        + c.voices->name;
}

struct Outcome
{
    std::vector<float> heard;
    bool ended = false;
    std::string error;
};

// Engines of cases that run side by side start and stop one at a time.
std::mutex& engineLock()
{
    static std::mutex lock;
    return lock;
}

// A game's frame loop: the stream made, played, the update every 10 ms until the channel ends or the song's
// length and a margin have passed.
Outcome play(const Case& c, const Bytes& bytes, const std::string& wavPath)
{
    Outcome out;
    System* system = nullptr;
    {
        std::lock_guard<std::mutex> hold(engineLock());
        if (createSystem(&system) != ZEVO_OK) {
            out.error = "no engine";
            return out;
        }
        if (system->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0) != ZEVO_OK
            || system->setOutput(c.output->type) != ZEVO_OK
            || system->init(8, c.voices->initFlags | (c.fromUpdate ? ZEVO_INIT_STREAM_FROM_UPDATE : ZEVO_INIT_NORMAL),
                            c.output->writesFile ? (void*)wavPath.c_str() : nullptr)
                   != ZEVO_OK) {
            system->release();
            out.error = "no engine";
            return out;
        }
    }
    ZEVO_CREATESOUNDEXINFO info = memoryInfo(bytes);
    Sound* sound = nullptr;
    Capture capture;
    DSP* dsp = nullptr;
    if (system->createStream((const char*)bytes.data(), ZEVO_OPENMEMORY | ZEVO_ACCURATETIME | ZEVO_MODE_2D
                                 | ZEVO_LOOP_DISABLED,
                             &info, &sound)
        != ZEVO_OK) {
        out.error = "no stream";
    } else {
        Channel* channel = nullptr;
        if (system->playSound(sound, nullptr, true, &channel) != ZEVO_OK
            || !(dsp = addCapture(system, channel, &capture)) || channel->setPaused(false) != ZEVO_OK) {
            out.error = "no channel";
        } else {
            const Clock::time_point deadline
                = Clock::now() + std::chrono::milliseconds(kSongFrames * 1000 / kRate + 3000);
            while (Clock::now() < deadline) {
                system->update();
                bool playing = false;
                if (channel->isPlaying(&playing) != ZEVO_OK || !playing) {
                    out.ended = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        sound->release();
    }
    if (dsp)
        dsp->release();
    {
        std::lock_guard<std::mutex> hold(engineLock());
        system->release();
    }
    std::lock_guard<std::mutex> hold(capture.lock);
    out.heard = std::move(capture.frames);
    return out;
}

TEST(TrackerOutputs, AStreamedSongPlaysWholeAsItsOfflineRenderByEveryOutput)
{
    ZevoTest::TempFolder folder;
    std::vector<Bytes> songs;
    std::vector<std::vector<float>> offline;
    for (const Format& f : kFormats) {
        songs.push_back(songOf(f));
        offline.push_back(renderOffline(songs.back()));
        ASSERT_EQ(offline.back().size(), (size_t)kSongFrames * 2) << f.name;
    }
    std::vector<Case> all;
    for (const Format& f : kFormats)
        for (const OutputKind& o : kOutputs)
            for (bool fromUpdate : { true, false })
                for (const Voices& v : kVoices)
                    all.push_back({ &f, &o, fromUpdate, &v });
    std::vector<Outcome> outcomes(all.size());
    std::atomic<size_t> next { 0 };
    std::vector<std::thread> workers;
    for (int w = 0; w < ZEVO_MAX_SYSTEMS; w++)
        workers.emplace_back([&] {
            for (size_t i = next++; i < all.size(); i = next++) {
                const size_t song = (size_t)(all[i].format - kFormats);
                outcomes[i] = play(all[i], songs[song], folder.file("out" + std::to_string(i) + ".wav"));
            }
        });
    for (std::thread& t : workers)
        t.join();

    for (size_t i = 0; i < all.size(); i++) {
        SCOPED_TRACE(caseName(all[i]));
        const Outcome& o = outcomes[i];
        const std::vector<float>& want = offline[(size_t)(all[i].format - kFormats)];
        if (!o.error.empty()) {
            ADD_FAILURE() << o.error;
            continue;
        }
        EXPECT_TRUE(o.ended) << "the stream ends with the song";
        // Both are the codec's 32-bit float render, read whole once and streamed once: they differ by no more
        // than the rounding of a float mix, far below the least step of the songs' 8-bit samples.
        size_t worstAt = 0;
        float worst = 0.0f;
        for (size_t s = 0; s < want.size(); s++) {
            const float d = fabsf((s < o.heard.size() ? o.heard[s] : 0.0f) - want[s]);
            if (d > worst) {
                worst = d;
                worstAt = s;
            }
        }
        EXPECT_LE(worst, 1e-6f) << "at frame " << worstAt / 2 << " of " << want.size() / 2 << ", heard "
                                << o.heard.size() / 2;
        EXPECT_GE(o.heard.size(), want.size()) << "the song played whole";
        // The rest of the channel's last block is silence.
        float after = 0.0f;
        for (size_t s = want.size(); s < o.heard.size(); s++)
            after = std::max(after, fabsf(o.heard[s]));
        EXPECT_EQ(after, 0.0f);
    }
}

} // namespace

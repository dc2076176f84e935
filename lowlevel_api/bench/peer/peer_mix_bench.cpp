// Our software mix beside the system's OpenAL (its loopback device), rendering the same looping voices: a
// mono 16-bit 44.1 kHz sample played into a 48 kHz stereo mix by N voices with pitches spread near 1.0 and
// pans spread across the front, for 10 s of audio, on the calling thread. Each run renders both, one after
// the other, and reports the process CPU seconds each took per second of audio and their ratio; both outputs
// must be non-silent, finite and unclipped. Run it pinned to one core with interleaved repetitions, e.g.
//   taskset -c 3 zevo_peer_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//       --benchmark_report_aggregates_only=true
#include "bench_minimal.h"
#include "zevo.h"
#include "zevo_output.h"
#include "zevo_pluginfactory.h"
#include "zevo_systemi.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <benchmark/benchmark.h>

#include <emmintrin.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>

#include <string>
#include <vector>

using namespace Zevo;

namespace {

const int kSourceRate = 44100;
const int kMixRate = 48000;
// The audio each run renders (a quarter of a second in the minimal mode).
const double kAudioSeconds = ZevoBench::sized(10.0, 0.25);

double processSeconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// One second of a looping tone with three partials at half of full scale.
std::vector<int16_t> makeSample()
{
    std::vector<int16_t> pcm((size_t)kSourceRate);
    for (int i = 0; i < kSourceRate; i++) {
        const double x = 2.0 * M_PI * 220.0 * i / kSourceRate;
        pcm[(size_t)i] = (int16_t)(16384.0 * (0.6 * sin(x) + 0.3 * sin(2.0 * x) + 0.1 * sin(3.0 * x)));
    }
    return pcm;
}

// The sample as a mono 16-bit WAV file in memory, as a game would load it.
std::vector<uint8_t> waveFile(const std::vector<int16_t>& pcm)
{
    const uint32_t data = (uint32_t)(pcm.size() * sizeof(int16_t));
    std::vector<uint8_t> file;
    auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; i++)
            file.push_back((uint8_t)(value >> (8 * i)));
    };
    auto tag = [&](const char* text) { file.insert(file.end(), text, text + 4); };
    tag("RIFF");
    put(36 + data, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(kSourceRate, 4);
    put(kSourceRate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(data, 4);
    const uint8_t* bytes = (const uint8_t*)pcm.data();
    file.insert(file.end(), bytes, bytes + data);
    return file;
}

// The voices' settings, the same for both mixers.
struct Voice
{
    float pitch;         // 0.975 to 1.025
    float pan;           // -1 (left) to 1 (right)
    unsigned int offset; // first source frame
};

std::vector<Voice> makeVoices(int count)
{
    std::vector<Voice> voices((size_t)count);
    for (int v = 0; v < count; v++) {
        voices[(size_t)v].pitch = 1.0f + 0.05f * ((float)((v * 37) % 101) / 100.0f - 0.5f);
        voices[(size_t)v].pan = -1.0f + 2.0f * (float)((v * 53) % 97) / 96.0f;
        voices[(size_t)v].offset = (unsigned int)(v * 977) % (unsigned int)kSourceRate;
    }
    return voices;
}

// What the mixed output must be: sound, finite and within full scale. Both mixers' blocks are checked inside
// their timed loops, so the check is kept to a few vector operations per four samples.
struct OutputCheck
{
    double peak = 0.0;
    bool finite = true;

    void add(const float* samples, size_t count)
    {
        const __m128 noSign = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        __m128 high = _mm_setzero_ps();
        // x - x is 0 for every finite x; NaN for NaN and either infinity.
        __m128 same = _mm_castsi128_ps(_mm_set1_epi32(-1));
        size_t k = 0;
        for (; k + 4 <= count; k += 4) {
            const __m128 x = _mm_loadu_ps(samples + k);
            high = _mm_max_ps(high, _mm_and_ps(x, noSign));
            same = _mm_and_ps(same, _mm_cmpeq_ps(_mm_sub_ps(x, x), _mm_setzero_ps()));
        }
        float lanes[4];
        _mm_storeu_ps(lanes, high);
        double a = lanes[0] > lanes[1] ? lanes[0] : lanes[1];
        a = a > lanes[2] ? a : lanes[2];
        a = a > lanes[3] ? a : lanes[3];
        if (_mm_movemask_ps(same) != 0xF)
            finite = false;
        for (; k < count; k++) {
            const float x = samples[k];
            if (!(x - x == 0.0f))
                finite = false;
            const double b = fabs((double)x);
            a = b > a ? b : a;
        }
        if (a > peak)
            peak = a;
    }
    const char* fault() const
    {
        if (!finite)
            return "output not finite";
        if (peak < 1e-3)
            return "output silent";
        if (peak > 1.0)
            return "output clipped";
        return nullptr;
    }
};

// A non-real-time float stereo output: each System::update mixes one block into a buffer the check reads.
struct CaptureOutput
{
    static std::vector<float> sBlock;
    static OutputCheck* sCheck;

    static ZEVO_RESULT numDrivers(ZEVO_OUTPUT_STATE*, int* n)
    {
        *n = 1;
        return ZEVO_OK;
    }
    static ZEVO_RESULT init(ZEVO_OUTPUT_STATE*, int, unsigned int, int*, ZEVO_SPEAKERMODE* mode, int* channels,
                            ZEVO_SOUND_FORMAT* format, int blockLength, int, void*)
    {
        *mode = ZEVO_SPEAKERMODE_STEREO;
        *channels = 2;
        *format = ZEVO_SOUND_FORMAT_PCMFLOAT;
        sBlock.assign((size_t)blockLength * 2, 0.0f);
        return ZEVO_OK;
    }
    static ZEVO_RESULT update(ZEVO_OUTPUT_STATE* state)
    {
        ZEVO_RESULT result = state->readfrommixer(state, sBlock.data(), (unsigned int)(sBlock.size() / 2));
        if (sCheck)
            sCheck->add(sBlock.data(), sBlock.size());
        return result;
    }
    static unsigned int install(SystemI* s)
    {
        if (s->initPlugins() != ZEVO_OK)
            return 0;
        ZEVO_OUTPUT_DESCRIPTION d;
        memset(&d, 0, sizeof(d));
        d.apiversion = ZEVO_OUTPUT_PLUGIN_VERSION;
        d.name = "Benchmark Capture Output";
        d.getnumdrivers = numDrivers;
        d.init = init;
        d.update = update;
        d.outputtype = 102;
        unsigned int handle = 0;
        return s->mPluginFactory->registerOutputEx(&d, &handle) == ZEVO_OK ? handle : 0;
    }
};
std::vector<float> CaptureOutput::sBlock;
OutputCheck* CaptureOutput::sCheck;

// Renders the voices through our engine; returns the CPU seconds of the rendering, or a negative value with
// `error` set.
double renderOurs(int kind, const std::vector<Voice>& voices, const std::vector<int16_t>& pcm, OutputCheck* check,
                  std::string* error)
{
    System* system = nullptr;
    createSystem(&system);
    SystemI* s = (SystemI*)system;
    double seconds = -1.0;
    ZEVO_ADVANCEDSETTINGS settings;
    memset(&settings, 0, sizeof(settings));
    settings.cbSize = sizeof(settings);
    system->getAdvancedSettings(&settings);
    settings.defaultResampler = kind;
    const int count = (int)voices.size();
    // The engine mixes at most 64 real voices; the measurement raises that count.
    s->mNumSoftwareChannels = count;
    const unsigned int output = CaptureOutput::install(s);
    Sound* sound = nullptr;
    const std::vector<uint8_t> wav = waveFile(pcm);
    ZEVO_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.length = (unsigned int)wav.size();
    // The first step that fails names itself.
    const char* failed = !output ? "output registration" : nullptr;
    ZEVO_RESULT result = ZEVO_OK;
    auto step = [&](const char* name, ZEVO_RESULT r) {
        if (!failed && r != ZEVO_OK) {
            failed = name;
            result = r;
        }
    };
    if (!failed) {
        step("output", system->setOutputByPlugin(output));
        step("advanced settings", system->setAdvancedSettings(&settings));
        step("software format", system->setSoftwareFormat(kMixRate, ZEVO_SPEAKERMODE_STEREO, 0));
        step("init", system->init(count, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr));
        step("sound", system->createSound((const char*)wav.data(),
                                          ZEVO_OPENMEMORY | ZEVO_CREATESAMPLE | ZEVO_LOOP_FORWARD | ZEVO_MODE_2D,
                                          &info, &sound));
    }
    if (failed) {
        *error = std::string("engine set-up failed at ") + failed + ": " + std::to_string((int)result);
    } else {
        bool ok = true;
        std::vector<Channel*> channels;
        for (const Voice& v : voices) {
            Channel* channel = nullptr;
            ok = system->playSound(sound, nullptr, true, &channel) == ZEVO_OK
                 && channel->setFrequency((float)kSourceRate * v.pitch) == ZEVO_OK
                 && channel->setPan(v.pan) == ZEVO_OK && channel->setVolume(1.0f / (float)count) == ZEVO_OK
                 && channel->setPosition(v.offset, ZEVO_TIMEUNIT_PCM) == ZEVO_OK
                 && channel->setPaused(false) == ZEVO_OK;
            if (!ok)
                break;
            channels.push_back(channel);
        }
        system->update(); // starts the voices
        // Every voice must play on a real software voice, none emulated.
        int real = 0;
        for (Channel* channel : channels) {
            bool playing = false, isVirtual = true;
            if (channel->isPlaying(&playing) == ZEVO_OK && channel->isVirtual(&isVirtual) == ZEVO_OK)
                real += playing && !isVirtual;
        }
        if (!ok || real != count) {
            *error = "voices did not start: " + std::to_string(real) + " of " + std::to_string(count) + " real";
        } else {
            unsigned int block = 0;
            int buffers = 0;
            system->getDSPBufferSize(&block, &buffers);
            const int blocks = (int)(kMixRate * kAudioSeconds / block);
            CaptureOutput::sCheck = check;
            const double start = processSeconds();
            for (int b = 0; b < blocks; b++)
                system->update();
            seconds = (processSeconds() - start) * ((double)kMixRate * kAudioSeconds / ((double)blocks * block));
            CaptureOutput::sCheck = nullptr;
        }
    }
    if (sound)
        sound->release();
    system->release();
    return seconds;
}

// The peer's resampler whose name starts with `name` (case ignored), its full name in `chosen`; -1 when it
// has none.
int peerResampler(const char* name, std::string* chosen)
{
    if (!alIsExtensionPresent("AL_SOFT_source_resampler"))
        return -1;
    LPALGETSTRINGISOFT getStringi = (LPALGETSTRINGISOFT)alGetProcAddress("alGetStringiSOFT");
    const ALint count = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
    for (ALint i = 0; getStringi && i < count; i++) {
        const ALchar* text = getStringi(AL_RESAMPLER_NAME_SOFT, i);
        if (text && strncasecmp(text, name, strlen(name)) == 0) {
            *chosen = text;
            return i;
        }
    }
    return -1;
}

// Renders the same voices through the peer's loopback device in blocks of `block` frames.
double renderPeer(const char* resamplerName, const std::vector<Voice>& voices, const std::vector<int16_t>& pcm,
                  unsigned int block, OutputCheck* check, std::string* chosen, std::string* error)
{
    // The peer reads its configuration at its first call and then starts every back-end it has: a desktop's
    // sound servers would be contacted (and their folders made in the runtime folder, /dev/shm or the home)
    // for a render that only ever goes through the loopback device. Its null back-end alone touches nothing.
    setenv("ALSOFT_DRIVERS", "null", 1);
    LPALCLOOPBACKOPENDEVICESOFT openLoopback
        = (LPALCLOOPBACKOPENDEVICESOFT)alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT");
    LPALCRENDERSAMPLESSOFT render = (LPALCRENDERSAMPLESSOFT)alcGetProcAddress(nullptr, "alcRenderSamplesSOFT");
    if (!openLoopback || !render) {
        *error = "peer has no loopback device";
        return -1.0;
    }
    ALCdevice* device = openLoopback(nullptr);
    if (!device) {
        *error = "peer loopback device did not open";
        return -1.0;
    }
    const int count = (int)voices.size();
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, kMixRate, ALC_MONO_SOURCES, count, ALC_STEREO_SOURCES, 0,
                                 ALC_HRTF_SOFT, ALC_FALSE, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    double seconds = -1.0;
    if (!context || !alcMakeContextCurrent(context)) {
        *error = "peer context failed";
    } else {
        const int resampler = peerResampler(resamplerName, chosen);
        alDistanceModel(AL_NONE);
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), (ALsizei)(pcm.size() * sizeof(int16_t)), kSourceRate);
        std::vector<ALuint> sources((size_t)count);
        alGenSources(count, sources.data());
        if (resampler < 0) {
            *error = std::string("peer has no ") + resamplerName + " resampler";
        } else if (alGetError() != AL_NO_ERROR) {
            *error = "peer refused " + std::to_string(count) + " sources";
        } else {
            for (int i = 0; i < count; i++) {
                const ALuint source = sources[(size_t)i];
                const Voice& v = voices[(size_t)i];
                const float angle = v.pan * (float)M_PI * 0.5f;
                alSourcei(source, AL_BUFFER, (ALint)buffer);
                alSourcei(source, AL_LOOPING, AL_TRUE);
                alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
                alSource3f(source, AL_POSITION, sinf(angle), 0.0f, -cosf(angle));
                alSourcef(source, AL_PITCH, v.pitch);
                alSourcef(source, AL_GAIN, 1.0f / (float)count);
                alSourcei(source, AL_SOURCE_RESAMPLER_SOFT, resampler);
                alSourcei(source, AL_SAMPLE_OFFSET, (ALint)v.offset);
            }
            alSourcePlayv(count, sources.data());
            std::vector<float> out((size_t)block * 2);
            render(device, out.data(), (ALCsizei)block);
            ALint playing = 0;
            for (ALuint source : sources) {
                ALint state = 0;
                alGetSourcei(source, AL_SOURCE_STATE, &state);
                playing += state == AL_PLAYING;
            }
            if (alGetError() != AL_NO_ERROR || playing != count) {
                *error = "peer voices did not start: " + std::to_string(playing) + " of " + std::to_string(count);
            } else {
                const int blocks = (int)(kMixRate * kAudioSeconds / block);
                const double start = processSeconds();
                for (int b = 0; b < blocks; b++) {
                    render(device, out.data(), (ALCsizei)block);
                    check->add(out.data(), out.size());
                }
                seconds
                    = (processSeconds() - start) * ((double)kMixRate * kAudioSeconds / ((double)blocks * block));
            }
        }
        alDeleteSources(count, sources.data());
        alDeleteBuffers(1, &buffer);
    }
    alcMakeContextCurrent(nullptr);
    if (context)
        alcDestroyContext(context);
    alcCloseDevice(device);
    return seconds;
}

struct Pairing
{
    int kind;         // our interpolation kind
    const char* peer; // the peer's resampler compared with it
};

const Pairing kPairings[] = {
    {RESAMPLER_INTERP_NONE, "Nearest"},
    {RESAMPLER_INTERP_LINEAR, "Linear"},
    {RESAMPLER_INTERP_CUBIC, "Cubic"},
    {RESAMPLER_INTERP_SPLINE, "Cubic"},
};

// range(0): index into kPairings; range(1): voices.
void BM_MixBesidePeer(benchmark::State& state)
{
    const Pairing& pairing = kPairings[state.range(0)];
    const std::vector<Voice> voices = makeVoices((int)state.range(1));
    const std::vector<int16_t> pcm = makeSample();
    double ours = 0.0, peer = 0.0;
    std::string chosen;
    for (auto _ : state) {
        std::string error;
        OutputCheck ourCheck, peerCheck;
        const double a = renderOurs(pairing.kind, voices, pcm, &ourCheck, &error);
        const double b = a >= 0.0 ? renderPeer(pairing.peer, voices, pcm, 1024, &peerCheck, &chosen, &error) : -1.0;
        if (a < 0.0 || b < 0.0) {
            state.SkipWithError(error.c_str());
            return;
        }
        const char* fault = ourCheck.fault();
        if (fault || (fault = peerCheck.fault())) {
            state.SkipWithError((std::string(ourCheck.fault() ? "ours: " : "peer: ") + fault).c_str());
            return;
        }
        ours += a;
        peer += b;
        state.SetIterationTime(a + b);
    }
    const double runs = (double)state.iterations();
    // CPU seconds per second of audio (shown with SI prefixes: 120m is 0.12 s per s).
    state.counters["ours_cpu_s_per_s"] = ours / runs / kAudioSeconds;
    state.counters["peer_cpu_s_per_s"] = peer / runs / kAudioSeconds;
    state.counters["ratio"] = ours / peer;
    // Our CPU per voice per 1,024-frame block, in microseconds.
    state.counters["ours_us_per_voice_block"]
        = ours / runs / kAudioSeconds * (1024.0 / kMixRate) * 1e6 / (double)state.range(1);
    state.SetLabel(std::string("ours ") + (pairing.kind == RESAMPLER_INTERP_NONE     ? "nearest"
                                           : pairing.kind == RESAMPLER_INTERP_LINEAR ? "linear"
                                           : pairing.kind == RESAMPLER_INTERP_CUBIC  ? "cubic"
                                                                                     : "spline")
                   + " vs peer " + chosen);
}
BENCHMARK(BM_MixBesidePeer)
    ->ArgsProduct({{0, 1, 2, 3}, {32, 128, 512, 1024, 2048}})
    ->ArgNames({"kind", "voices"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

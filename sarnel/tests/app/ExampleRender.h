#pragma once

// A game runtime that loads built banks through the public interface and mixes into the
// non-real-time WAV writer, and the measurements the end-to-end checks make on what it wrote.
#include "zevo.h"
#include "zevo_sarnel.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstring>
#include <vector>

namespace example_render {

constexpr int Rate = 48000;
// The engine's 32-bit float WAV driver.
constexpr int FloatDriver = 4;

// The samples of a WAV file's "data" chunk as floats: 32-bit float (plain or extensible form) or
// 16-bit integer scaled to +-1, interleaved.
inline std::vector<float> readWav(const QString& path, int* channels)
{
    QFile file(path);
    std::vector<float> samples;
    *channels = 0;
    if (!file.open(QIODevice::ReadOnly))
        return samples;
    const QByteArray bytes = file.readAll();
    int bits = 0, format = 0;
    for (int at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        quint32 size = 0;
        std::memcpy(&size, bytes.constData() + at + 4, 4);
        const char* body = bytes.constData() + at + 8;
        if (at + 8 + qint64(size) > bytes.size())
            size = quint32(bytes.size() - at - 8);
        if (id == "fmt ") {
            quint16 f = 0, c = 0, b = 0;
            std::memcpy(&f, body, 2);
            std::memcpy(&c, body + 2, 2);
            std::memcpy(&b, body + 14, 2);
            if (f == 0xFFFE && size >= 26)
                std::memcpy(&f, body + 24, 2);
            format = f, *channels = c, bits = b;
        } else if (id == "data") {
            if (format == 3 && bits == 32) {
                samples.resize(size / 4);
                std::memcpy(samples.data(), body, samples.size() * 4);
            } else if (bits == 16) {
                for (quint32 i = 0; i + 1 < size; i += 2) {
                    qint16 v = 0;
                    std::memcpy(&v, body + i, 2);
                    samples.push_back(float(v) / 32768.0f);
                }
            }
        }
        at += 8 + int(size) + int(size & 1);
    }
    return samples;
}

// One channel of what was heard, or of a source file.
struct Signal
{
    std::vector<float> left, right;

    long frames() const { return long(left.size()); }

    static Signal fromWav(const QString& path)
    {
        int channels = 0;
        const std::vector<float> all = readWav(path, &channels);
        Signal s;
        for (size_t i = 0; channels > 0 && i + size_t(channels) - 1 < all.size(); i += size_t(channels)) {
            s.left.push_back(all[i]);
            s.right.push_back(all[i + (channels > 1 ? 1 : 0)]);
        }
        return s;
    }
};

inline double decibels(double amplitude)
{
    return 20.0 * std::log10(std::max(amplitude, 1e-12));
}

// The RMS level in dB of the frames [from, from + count) of the samples (silence past the end).
inline double rmsDb(const std::vector<float>& samples, long from, long count)
{
    double energy = 0.0;
    for (long i = std::max(0L, from); i < from + count && i < long(samples.size()); ++i)
        energy += double(samples[size_t(i)]) * samples[size_t(i)];
    return decibels(std::sqrt(energy / double(std::max(1L, count))));
}

// The first frame from `from` on whose magnitude exceeds the threshold; -1 when none.
inline long firstAbove(const std::vector<float>& samples, long from, float threshold = 1e-4f)
{
    for (long i = std::max(0L, from); i < long(samples.size()); ++i) {
        if (std::fabs(samples[size_t(i)]) > threshold)
            return i;
    }
    return -1;
}

// The end of the sound that begins at `onset`: the frame after its last one above the threshold
// before 10 ms of nothing above it.
inline long endOfSound(const std::vector<float>& samples, long onset, float threshold = 1e-4f)
{
    if (onset < 0)
        return -1;
    long last = onset;
    for (long i = onset; i < long(samples.size()) && i - last <= Rate / 100; ++i) {
        if (std::fabs(samples[size_t(i)]) > threshold)
            last = i;
    }
    return last + 1;
}

// The frequency of a tone over [from, from + count), from its rising zero crossings, interpolated.
inline double frequency(const std::vector<float>& samples, long from, long count)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (long i = std::max(1L, from); i < from + count && i < long(samples.size()); ++i) {
        const float a = samples[size_t(i - 1)], b = samples[size_t(i)];
        if (a < 0.0f && b >= 0.0f) {
            const double at = double(i - 1) + double(-a) / double(b - a);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * double(Rate) / (last - first) : 0.0;
}

// The least-squares gain of `got` against `want` over the frames, and the residual's energy
// relative to `got`'s, in dB.
inline void fit(const std::vector<float>& got, long gotStart, const std::vector<float>& want, long wantStart,
    long frames, double* gain, double* residualDb)
{
    double cross = 0.0, power = 0.0, energy = 0.0;
    for (long i = 0; i < frames; i++) {
        const double g = got[size_t(gotStart + i)], w = want[size_t(wantStart + i)];
        cross += g * w;
        power += w * w;
        energy += g * g;
    }
    *gain = power > 0.0 ? cross / power : 0.0;
    double rest = 0.0;
    for (long i = 0; i < frames; i++) {
        const double d = double(got[size_t(gotStart + i)]) - *gain * double(want[size_t(wantStart + i)]);
        rest += d * d;
    }
    *residualDb = energy > 0.0 ? 10.0 * std::log10(std::max(rest / energy, 1e-20)) : 0.0;
}

// A game: a runtime with its update on the calling thread, writing what it mixes to a WAV file,
// with the plug-in libraries it ships loaded into the engine and then every bank of a folder
// loaded. Times are output frames from the first mixed one.
class Game
{
public:
    // `sarnelFlags` and `engineFlags` are the runtime's and the engine's init flags (the update always on the
    // calling thread); without loader threads the update loads the banks and sample data itself.
    Game(const QString& banksFolder, const QString& wavPath, const QStringList& pluginLibraries,
        unsigned int sarnelFlags = ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, unsigned int engineFlags = 0)
        : mWav(wavPath.toUtf8())
    {
        if (Zevo::Sarnel::System::create(&mSystem) != ZEVO_OK || mSystem->getLowLevelSystem(&mEngine) != ZEVO_OK
            || mEngine->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT) != ZEVO_OK || mEngine->setDriver(FloatDriver) != ZEVO_OK
            || mEngine->setSoftwareFormat(Rate, ZEVO_SPEAKERMODE_STEREO, 0) != ZEVO_OK
            || mSystem->initialize(64, sarnelFlags | ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, engineFlags, (void*)mWav.constData()) != ZEVO_OK
            || mEngine->getMasterChannelGroup(&mMaster) != ZEVO_OK) {
            mError = QStringLiteral("the runtime does not start");
            return;
        }
        unsigned int length = 0;
        int buffers = 0;
        mEngine->getDSPBufferSize(&length, &buffers);
        mBlock = long(length);
        // Plug-ins before the banks whose effects use them: a bank with a missing one does not load.
        for (const QString& library : pluginLibraries) {
            unsigned int handle = 0;
            if (mEngine->loadPlugin(library.toUtf8().constData(), &handle, 0) != ZEVO_OK)
                mError += QStringLiteral("the plug-in library \"%1\" does not load; ").arg(library);
        }
        // The master bank and its strings first, as a game loads them.
        QStringList names = QDir(banksFolder).entryList({ QStringLiteral("*.bank") }, QDir::Files, QDir::Name);
        std::stable_partition(names.begin(), names.end(),
            [](const QString& name) { return name.startsWith(QStringLiteral("Master Bank")); });
        for (const QString& name : names) {
            const QByteArray path = QDir(banksFolder).filePath(name).toUtf8();
            Zevo::Sarnel::Bank* bank = nullptr;
            if (mSystem->loadBankFile(path.constData(), 0, &bank) != ZEVO_OK)
                mError += QStringLiteral("bank \"%1\" does not load; ").arg(name);
        }
        update();
    }
    ~Game() { close(); }

    const QString& error() const { return mError; }
    long block() const { return mBlock; }
    Zevo::Sarnel::System* system() const { return mSystem; }
    Zevo::System* engine() const { return mEngine; }

    long now() const
    {
        unsigned long long clock = 0;
        mMaster->getDSPClock(&clock, nullptr);
        return long(clock);
    }

    void update()
    {
        if (mSystem->update() != ZEVO_OK)
            mError = QStringLiteral("an update failed");
    }

    // Mixes for the seconds of output.
    void run(double seconds)
    {
        const long until = now() + long(seconds * Rate);
        for (int i = 0; i < 100000 && now() < until; ++i)
            update();
    }

    // A new instance of the event, its sample data loaded first so that it starts at once; null
    // (and the error set) when there is none.
    Zevo::Sarnel::EventInstance* create(const char* path)
    {
        Zevo::Sarnel::EventDescription* description = nullptr;
        if (mSystem->getEvent(path, &description) != ZEVO_OK)
            description = nullptr;
        return create(description, QString::fromUtf8(path));
    }

    // The same for the event of the description, named `name` in errors.
    Zevo::Sarnel::EventInstance* create(Zevo::Sarnel::EventDescription* description, const QString& name)
    {
        Zevo::Sarnel::EventInstance* instance = nullptr;
        if (!description || description->loadSampleData() != ZEVO_OK
            || description->createInstance(&instance) != ZEVO_OK) {
            mError = QStringLiteral("no event \"%1\"").arg(name);
            return nullptr;
        }
        // Loading runs on the engine's own thread in wall-clock time while the writer mixes far
        // faster, so the wait is bounded in time, not in updates (a loaded machine needs more).
        int state = ZEVO_SARNEL_LOADING_STATE_LOADING;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (description->getSampleLoadingState(&state) == ZEVO_OK && state == ZEVO_SARNEL_LOADING_STATE_LOADING
            && std::chrono::steady_clock::now() < giveUp) {
            update();
            std::this_thread::yield();
        }
        if (state != ZEVO_SARNEL_LOADING_STATE_LOADED)
            mError = QStringLiteral("the sample data of \"%1\" does not load").arg(name);
        return instance;
    }

    // Starts and releases the instance; mixes until it is gone (at most `limit` seconds) and
    // returns the output time of its start.
    long playToEnd(Zevo::Sarnel::EventInstance* instance, double limit = 20.0)
    {
        if (!instance)
            return -1;
        const long start = now();
        instance->start();
        finishPlaying(instance, limit);
        return start;
    }

    // Releases the playing instance and mixes until it is gone (at most `limit` seconds).
    void finishPlaying(Zevo::Sarnel::EventInstance* instance, double limit = 20.0)
    {
        instance->release();
        const long until = now() + long(limit * Rate);
        while (Zevo::Sarnel::isValidHandle(instance) && now() < until)
            update();
        if (Zevo::Sarnel::isValidHandle(instance))
            mError = QStringLiteral("an event does not end by itself");
    }

    long play(const char* path, double limit = 20.0) { return playToEnd(create(path), limit); }

    // Ends the runtime at once, whatever it plays; the release's result.
    ZEVO_RESULT release()
    {
        const ZEVO_RESULT result = mSystem ? mSystem->release() : ZEVO_OK;
        mSystem = nullptr;
        return result;
    }

    // Releases the runtime, which closes the WAV file, and reads what it wrote.
    Signal finish()
    {
        close();
        return Signal::fromWav(QString::fromUtf8(mWav));
    }

private:
    void close()
    {
        if (mSystem)
            mSystem->release();
        mSystem = nullptr;
    }

    QByteArray mWav;
    QString mError;
    Zevo::Sarnel::System* mSystem = nullptr;
    Zevo::System* mEngine = nullptr;
    Zevo::ChannelGroup* mMaster = nullptr;
    long mBlock = 1024;
};

} // namespace example_render

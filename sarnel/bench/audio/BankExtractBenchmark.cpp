// Extracting the 100 sub-sounds of a container in a bank file to WAV files against decoding the
// same sub-sounds through the engine alone, for a PCM and a Vorbis container, over an earlier
// extraction and into an empty folder: the writer adds the file names, headers and writes. Writing
// as many files of the same sizes with plain system calls, into a folder of the same kind, shows what
// bounds the extraction where the decoding costs little.
#include "BankWriteVQZAudio.h"
#include "bench_minimal.h"

#include "../../tests/audio/WavFixtures.h"

#include "vqzbank.h"
#include "zevo.h"

#include "../ProcessorTime.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

const int kSounds = ZevoBench::sized(100, 5);

// A bank file holding, after a few bytes of its own, one container of 100 generated
// one-tenth-second sounds in the format; and an engine on the non-real-time no-sound output.
struct ExtractFixture
{
    explicit ExtractFixture(VQZBANK_FORMAT format)
    {
        Zevo::createSystem(&engine);
        engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
        engine->init(8, ZEVO_INIT_NORMAL, nullptr);
        QDir(folder.path()).mkpath(QStringLiteral("out/audio"));
        VQZBank_Init(VQZBANK_VQZVERSION_VQZ5, VQZBANK_INIT_NORMAL, 2,
                     QDir(folder.path()).filePath(QStringLiteral(".cache")).toUtf8().constData());
        std::vector<QByteArray> paths;
        for (int i = 0; i < kSounds; ++i) {
            const QString path = QDir(folder.path()).filePath(QStringLiteral("s%1.wav").arg(i));
            WavFixture().writeSine(path, 4800, 200.0 + i);
            paths.push_back(path.toUtf8());
        }
        std::vector<const char*> pointers;
        for (const QByteArray& path : paths)
            pointers.push_back(path.constData());
        std::vector<VQZBANK_SUBSOUND_DESC> descriptions(kSounds);
        for (int i = 0; i < kSounds; ++i) {
            descriptions[i] = VQZBANK_SUBSOUND_DESC {};
            descriptions[i].sourcePaths = &pointers[i];
            descriptions[i].sourceCount = 1;
        }
        const QString built = QDir(folder.path()).filePath(QStringLiteral("built.vqz"));
        VQZBank_Build(descriptions.data(), kSounds, format, 0, 100, nullptr, built.toUtf8().constData());
        VQZBank_Release();
        QFile container(built);
        container.open(QIODevice::ReadOnly);
        const QByteArray bytes = container.readAll();
        QFile bank(QDir(folder.path()).filePath(QStringLiteral("Test.bank")));
        bank.open(QIODevice::WriteOnly);
        bank.write("junk");
        bank.write(bytes);
        offset = 4;
        length = unsigned(bytes.size());
    }
    ~ExtractFixture() { engine->release(); }

    QTemporaryDir folder;
    Zevo::System* engine = nullptr;
    unsigned int offset = 0;
    unsigned int length = 0;
};

ExtractFixture& fixture(int format)
{
    static ExtractFixture pcm(VQZBANK_FORMAT_PCM);
    static ExtractFixture vorbis(VQZBANK_FORMAT_VORBIS);
    return format == VQZBANK_FORMAT_VORBIS ? vorbis : pcm;
}

// Extracts the container into `outDir` ("<outDir>/audio" exists); false when it failed.
bool extract(ExtractFixture& f, const QByteArray& outDir, int* written)
{
    const QByteArray bankDir = f.folder.path().toUtf8();
    int counter = 0;
    BankWrittenNames names;
    const bool ok = BankWriteVQZAudio(f.engine, bankDir.constData(), "Test.bank", outDir.constData(), 0, f.offset,
                                      f.length, &counter, &names)
        == ZEVO_OK;
    *written = counter;
    return ok;
}

// What the extraction cannot do without: open the container and decode every sub-sound. The bytes
// decoded; 0 when the container did not open.
unsigned int decode(ExtractFixture& f)
{
    const QByteArray bank = QDir(f.folder.path()).filePath(QStringLiteral("Test.bank")).toUtf8();
    ZEVO_CREATESOUNDEXINFO info {};
    info.cbsize = int(sizeof(info));
    info.length = f.length;
    info.fileoffset = f.offset;
    Zevo::Sound* container = nullptr;
    if (f.engine->createSound(bank.constData(), ZEVO_CREATESAMPLE, &info, &container) != ZEVO_OK)
        return 0;
    int count = 0;
    container->getNumSubSounds(&count);
    unsigned int total = 0;
    for (int s = 0; s < count; ++s) {
        Zevo::Sound* sub = nullptr;
        container->getSubSound(s, &sub);
        unsigned int bytes = 0;
        sub->getLength(&bytes, ZEVO_TIMEUNIT_PCMBYTES);
        void* data = nullptr;
        void* data2 = nullptr;
        unsigned int dataBytes = 0;
        unsigned int dataBytes2 = 0;
        sub->lock(0, bytes, &data, &data2, &dataBytes, &dataBytes2);
        total += dataBytes;
        sub->unlock(data, data2, dataBytes, dataBytes2);
    }
    container->release();
    return total;
}

// Where an iteration extracts to. Mode 0: over the files of the previous iteration (a script run
// again on the same folder). Mode 1: a new, empty folder each time, made while the timing is
// paused; all of them are removed after the run, so that no iteration writes where an earlier
// one has just deleted.
class OutputFolders
{
public:
    OutputFolders(ExtractFixture& f, int mode, const char* name = "out")
        : mIntoEmptyFolder(mode != 0)
        , mSame(QDir(f.folder.path()).filePath(QString::fromLatin1(name)).toUtf8())
        , mEmpty(QDir(f.folder.path()).filePath(QStringLiteral("empty-XXXXXX")))
    {
        QDir().mkpath(QString::fromUtf8(mSame) + QStringLiteral("/audio"));
    }
    QByteArray next(benchmark::State& state)
    {
        if (!mIntoEmptyFolder)
            return mSame;
        state.PauseTiming();
        const QString out = QDir(mEmpty.path()).filePath(QString::number(mCount++));
        QDir().mkpath(out + QStringLiteral("/audio"));
        state.ResumeTiming();
        return out.toUtf8();
    }

private:
    bool mIntoEmptyFolder;
    QByteArray mSame;
    QTemporaryDir mEmpty;
    int mCount = 0;
};

void BM_ExtractAContainerOf100Sounds(benchmark::State& state)
{
    ExtractFixture& f = fixture(int(state.range(0)));
    OutputFolders folders(f, int(state.range(1)));
    int written = 0;
    for (auto _ : state) {
        if (!extract(f, folders.next(state), &written))
            state.SkipWithError("the extraction failed");
    }
    state.counters["sounds"] = written;
}
BENCHMARK(BM_ExtractAContainerOf100Sounds)
    ->ArgsProduct({ { VQZBANK_FORMAT_PCM, VQZBANK_FORMAT_VORBIS }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond);

void BM_DecodeTheSameSoundsThroughTheEngine(benchmark::State& state)
{
    ExtractFixture& f = fixture(int(state.range(0)));
    unsigned int total = 0;
    for (auto _ : state) {
        total = decode(f);
        if (!total) {
            state.SkipWithError("the container did not open");
            break;
        }
    }
    state.counters["bytes"] = total;
}
BENCHMARK(BM_DecodeTheSameSoundsThroughTheEngine)
    ->Arg(VQZBANK_FORMAT_PCM)->Arg(VQZBANK_FORMAT_VORBIS)->Unit(benchmark::kMillisecond);

// What bounds the extraction of PCM sounds: writing the same number of files of the same sizes (a WAV header and
// the decoded bytes) into `folder` with plain system calls and nothing else; false when a file cannot be written.
bool writeFiles(const QByteArray& folder, const std::vector<char>& bytes)
{
    for (int i = 0; i < kSounds; ++i) {
        const QByteArray path = folder + "/f" + QByteArray::number(i) + ".wav";
        // In place and cut to length, as the extraction writes over an earlier one.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0)
            return false;
        const bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size())
            && ::ftruncate(fd, off_t(bytes.size())) == 0;
        if (::close(fd) != 0 || !ok)
            return false;
    }
    return true;
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Both in each iteration, one after the other, so that their ratio is taken under the same load:
// wall times and the process's processor times (all its threads).
void BM_ExtractAgainstDecodingInOneIteration(benchmark::State& state)
{
    ExtractFixture& f = fixture(int(state.range(0)));
    OutputFolders folders(f, int(state.range(1)));
    OutputFolders plainFolders(f, int(state.range(1)), "plain");
    double extractWall = 0.0, decodeWall = 0.0, extractProcessor = 0.0, decodeProcessor = 0.0, filesWall = 0.0;
    int written = 0;
    // One sound's file: the 44-byte header and its 4800 16-bit frames.
    const std::vector<char> file(44 + 4800 * 2, 1);
    for (auto _ : state) {
        double wall = wallSeconds();
        double processor = processorSeconds();
        if (!decode(f)) {
            state.SkipWithError("the container did not open");
            return;
        }
        decodeWall += wallSeconds() - wall;
        decodeProcessor += processorSeconds() - processor;
        const QByteArray out = folders.next(state);
        wall = wallSeconds();
        processor = processorSeconds();
        if (!extract(f, out, &written)) {
            state.SkipWithError("the extraction failed");
            return;
        }
        const double extractTime = wallSeconds() - wall;
        extractWall += extractTime;
        extractProcessor += processorSeconds() - processor;
        state.SetIterationTime(extractTime);
        const QByteArray plain = plainFolders.next(state);
        wall = wallSeconds();
        if (!writeFiles(plain, file)) {
            state.SkipWithError("the plain files could not be written");
            return;
        }
        filesWall += wallSeconds() - wall;
    }
    const double n = double(state.iterations());
    state.counters["extract_ms"] = 1000.0 * extractWall / n;
    state.counters["decode_ms"] = 1000.0 * decodeWall / n;
    state.counters["extract_vs_decode"] = extractWall / decodeWall;
    state.counters["extract_cpu_ms"] = 1000.0 * extractProcessor / n;
    state.counters["decode_cpu_ms"] = 1000.0 * decodeProcessor / n;
    state.counters["extract_vs_decode_cpu"] = extractProcessor / decodeProcessor;
    state.counters["files_ms"] = 1000.0 * filesWall / n;
    state.counters["extract_vs_files"] = extractWall / filesWall;
    state.counters["sounds"] = written;
}
BENCHMARK(BM_ExtractAgainstDecodingInOneIteration)
    ->ArgsProduct({ { VQZBANK_FORMAT_PCM, VQZBANK_FORMAT_VORBIS }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace

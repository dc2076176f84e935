// Extracting the 100 sub-sounds of a container in a bank file to WAV files against decoding the
// same sub-sounds through the engine alone, for a PCM and a Vorbis container: the writer adds the
// file names, headers and writes.
#include "BankWriteVQZAudio.h"

#include "../../tests/audio/WavFixtures.h"

#include "vqzbank.h"
#include "zevo.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace {

constexpr int kSounds = 100;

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

void BM_ExtractAContainerOf100Sounds(benchmark::State& state)
{
    ExtractFixture& f = fixture(int(state.range(0)));
    const QByteArray bankDir = f.folder.path().toUtf8();
    const QByteArray outDir = QDir(f.folder.path()).filePath(QStringLiteral("out")).toUtf8();
    int written = 0;
    for (auto _ : state) {
        int counter = 0;
        BankWrittenNames names;
        if (BankWriteVQZAudio(f.engine, bankDir.constData(), "Test.bank", outDir.constData(), 0, f.offset, f.length,
                              &counter, &names)
            != ZEVO_OK)
            state.SkipWithError("the extraction failed");
        written = counter;
    }
    state.counters["sounds"] = written;
}
BENCHMARK(BM_ExtractAContainerOf100Sounds)
    ->Arg(VQZBANK_FORMAT_PCM)->Arg(VQZBANK_FORMAT_VORBIS)->Unit(benchmark::kMillisecond);

// What the extraction cannot do without: open the container and decode every sub-sound.
void BM_DecodeTheSameSoundsThroughTheEngine(benchmark::State& state)
{
    ExtractFixture& f = fixture(int(state.range(0)));
    const QByteArray bank = QDir(f.folder.path()).filePath(QStringLiteral("Test.bank")).toUtf8();
    unsigned int total = 0;
    for (auto _ : state) {
        ZEVO_CREATESOUNDEXINFO info {};
        info.cbsize = int(sizeof(info));
        info.length = f.length;
        info.fileoffset = f.offset;
        Zevo::Sound* container = nullptr;
        if (f.engine->createSound(bank.constData(), ZEVO_CREATESAMPLE, &info, &container) != ZEVO_OK) {
            state.SkipWithError("the container did not open");
            break;
        }
        int count = 0;
        container->getNumSubSounds(&count);
        total = 0;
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
    }
    state.counters["bytes"] = total;
}
BENCHMARK(BM_DecodeTheSameSoundsThroughTheEngine)
    ->Arg(VQZBANK_FORMAT_PCM)->Arg(VQZBANK_FORMAT_VORBIS)->Unit(benchmark::kMillisecond);

} // namespace

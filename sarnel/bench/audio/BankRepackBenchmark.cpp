// Repacking a built bank of 100 one-second sounds (loading it, extracting its sample data, encoding
// every target and writing the five banks) against the sample-bank library calls that encode the
// same extracted WAV files for the same targets, timed one after the other in each iteration.
// Wall and processor times (all threads of the process) are both reported, with their ratios.
#include "../../tests/app/ProjectTestSupport.h"
#include "../../tests/audio/BankBuildWait.h"
#include "../../tests/audio/WavFixtures.h"
#include "AudioBin/MasterAssetFolder.h"
#include "BankBuilder.h"
#include "BankRepacker.h"
#include "Model/Bank.h"
#include "Model/Event.h"
#include "Model/Platform.h"
#include "ProjectBuilder.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"
#include "bench_minimal.h"

#include "vqzbank.h"

#include "../ProcessorTime.h"
#include "../BenchFixture.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

const int kRepackSounds = ZevoBench::sized(100, 10);
constexpr int kRate = 48000;
// The sample-bank workers a repack uses.
constexpr unsigned kRepackWorkers = 8;

// Says which step of making the benchmark's bank failed.
bool failed(const char* what)
{
    std::fprintf(stderr, "repack benchmark: %s\n", what);
    return false;
}

// A project of 100 events, each playing a one-second mono sound of its own (tones and noise), in one
// bank built for the desktop platform with its default encoding; and the same bank extracted once
// into a folder of its own, whose WAV files the library calls encode.
struct RepackFixture
{
    bool make()
    {
        if (!folder.isValid())
            return failed("no temporary folder");
        loadProjectModel();
        dataSet = std::make_unique<WorkspaceDataSet>();
        Workspace* workspace = dataSet->workspace();
        if (!workspace || !dataSet->saveAs(QDir(folder.path()).filePath(QStringLiteral("Project/Repack.kavro"))))
            return failed("the project could not be saved");
        auto* assets = qobject_cast<MasterAssetFolder*>(workspace->masterAssetFolder());
        auto* desktop = qobject_cast<Platform*>(workspace->findPlatform(QStringLiteral("Desktop"), QString(), QVariant()));
        if (!assets || !desktop || !assets->assetsFolder().mkpath(QStringLiteral("Sounds")))
            return failed("no assets folder or desktop platform");
        ProjectBuilder builder(workspace);
        WavFixture wav;
        wav.rate = kRate;
        quint32 noise = 77;
        Bank* bank = nullptr;
        for (int i = 0; i < kRepackSounds; ++i) {
            const QString path = QStringLiteral("Sounds/Sound %1.wav").arg(i, 3, 10, QLatin1Char('0'));
            const double tone = 110.0 + 5.0 * i;
            if (!wav.write(assets->assetsFolder().absoluteFilePath(path), kRate, [&](int frame, int) {
                    noise = noise * 1664525u + 1013904223u;
                    const double t = double(frame) / kRate;
                    return std::round(8000.0 * std::sin(2.0 * M_PI * tone * t)
                        + 3000.0 * std::sin(2.0 * M_PI * tone * 2.5 * t) + double(int(noise >> 20) - 2048));
                }))
                return failed("a sound could not be written");
            AudioFile* file = builder.addAudioFile(path, 1.0, 1);
            Event* event = builder.addEvent(QStringLiteral("Sounds"), QStringLiteral("Sound %1").arg(i), file, 1.0);
            if (!bank)
                bank = builder.addBank(QStringLiteral("Sounds"), { event });
            else
                bank->addEvent(event);
        }
        BankBuilder bankBuilder(workspace, { bank }, { desktop });
        QStringList errors;
        if (!buildAndWait(bankBuilder, &errors, 600000) || !errors.isEmpty())
            return failed("the bank build failed");
        const std::optional<QDir> built = desktop->builtBanksDirectory();
        if (!built || !QFile::exists(built->filePath(QStringLiteral("Sounds.bank"))))
            return failed("no built bank");
        banks = built->path();
        this->workspace = workspace;

        // The extraction whose files the library calls read.
        extracted = QDir(folder.path()).filePath(QStringLiteral("Extracted"));
        QDir().mkpath(extracted);
        if (!QFile::copy(built->filePath(QStringLiteral("Sounds.bank")), extracted + QStringLiteral("/Sounds.bank")))
            return failed("the bank could not be copied");
        BankRepacker extractor(workspace);
        if (extractor.extractBanksInFolder(extracted) != ZEVO_OK)
            return failed("the extraction failed");
        for (int i = 0;; ++i) {
            QStringList lines;
            if (BankRepacker::loadAudioList(QStringLiteral("%1/Sounds.bank.%2.txt").arg(extracted).arg(i), &lines)
                != ZEVO_OK)
                break;
            std::vector<QByteArray> paths;
            for (const QString& line : lines)
                paths.push_back(QStringLiteral("%1/%2").arg(extracted, line).toUtf8());
            containers.push_back(paths);
        }
        if (containers.empty() || containers.front().size() != size_t(kRepackSounds))
            return failed("the extraction wrote other sounds");
        return true;
    }

    // What the repack of the bank asks of the library: an empty cache, the workers, and every
    // target of every container built from the extracted files. The targets whose encoders are
    // missing here fail, as they do in the repack.
    bool buildWithTheLibrary(const QString& scratch) const
    {
        const QString cache = QDir(scratch).filePath(QStringLiteral(".cache"));
        QDir(cache).removeRecursively();
        QDir().mkpath(cache);
        if (VQZBank_Init(VQZBANK_VQZVERSION_VQZ5, VQZBANK_INIT_NORMAL, kRepackWorkers, cache.toUtf8().constData()) != 0)
            return false;
        bool ok = true;
        for (size_t i = 0; i < containers.size(); ++i) {
            std::vector<const char*> pointers;
            for (const QByteArray& path : containers[i])
                pointers.push_back(path.constData());
            std::vector<VQZBANK_SUBSOUND_DESC> descriptions(pointers.size());
            for (size_t k = 0; k < pointers.size(); ++k) {
                descriptions[k] = VQZBANK_SUBSOUND_DESC {};
                descriptions[k].sourcePaths = &pointers[k];
                descriptions[k].sourceCount = 1;
            }
            for (int j = 0; j < BankRepacker::targetCount(); ++j) {
                const BankRepacker::Target& target = BankRepacker::targets()[j];
                const QByteArray output =
                    QStringLiteral("%1/%2.%3.vqz").arg(scratch).arg(i).arg(QString::fromLatin1(target.name)).toUtf8();
                const int result = VQZBank_Build(descriptions.data(), unsigned(descriptions.size()), target.format,
                    BankRepacker::containerBuildFlags(), target.quality, nullptr, output.constData());
                // The first three targets must build.
                if (result != 0 && j < 3)
                    ok = false;
            }
        }
        VQZBank_Release();
        return ok;
    }

    QTemporaryDir folder;
    std::unique_ptr<WorkspaceDataSet> dataSet;
    Workspace* workspace = nullptr;
    QString banks;
    QString extracted;
    std::vector<std::vector<QByteArray>> containers;
};

// The fixture when it could be made, tried once while its benchmarks run.
struct MadeRepackFixture
{
    MadeRepackFixture()
    {
        auto candidate = std::make_unique<RepackFixture>();
        if (candidate->make())
            made = std::move(candidate);
    }
    std::unique_ptr<RepackFixture> made;
};

RepackFixture* fixture()
{
    return ZevoBench::fixture<MadeRepackFixture>().made.get();
}

void BM_RepackABankAgainstItsLibraryBuilds(benchmark::State& state)
{
    RepackFixture* f = fixture();
    if (!f) {
        state.SkipWithError("the benchmark bank could not be built");
        return;
    }
    QTemporaryDir scratch;
    double repack = 0.0, library = 0.0, repackProcessor = 0.0, libraryProcessor = 0.0;
    for (auto _ : state) {
        const Timing byLibrary = timed([&] { return f->buildWithTheLibrary(scratch.path()); });
        const Timing repacked = timed([&] {
            BankRepacker repacker(f->workspace);
            return repacker.repackBanksInFolder(f->banks) == ZEVO_OK && repacker.bankCount() == 1;
        });
        if (byLibrary.wall < 0.0 || repacked.wall < 0.0) {
            state.SkipWithError("a build or the repack failed");
            return;
        }
        repack += repacked.wall;
        library += byLibrary.wall;
        repackProcessor += repacked.processor;
        libraryProcessor += byLibrary.processor;
        state.SetIterationTime(repacked.wall);
    }
    const double n = double(state.iterations());
    state.counters["repack_s"] = repack / n;
    state.counters["library_s"] = library / n;
    state.counters["repack_vs_library"] = repack / library;
    state.counters["repack_cpu_s"] = repackProcessor / n;
    state.counters["library_cpu_s"] = libraryProcessor / n;
    state.counters["repack_vs_library_cpu"] = repackProcessor / libraryProcessor;
}
BENCHMARK(BM_RepackABankAgainstItsLibraryBuilds)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(ZevoBench::iterations(2));

} // namespace

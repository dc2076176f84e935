// Command-line bank builds of a project of 500 events, each playing a one-second sound of its
// own, all in one bank, against the sample-bank library building the same sources with the same
// workers and encoding settings, in the same run. Each iteration times, one after the other:
// the library alone from an empty cache, the command line from an empty cache (cold), and the
// command line again with nothing changed (warm). Wall times and processor times (all threads of
// the library build; the whole tool process) are both reported: on a loaded machine the wall
// times say little, the processor times less affected.
#include "../../tests/app/CommandLineRunner.h"
#include "../../tests/audio/WavFixtures.h"
#include "AudioBin/MasterAssetFolder.h"
#include "AudioFile.h"
#include "Model/Bank.h"
#include "Model/Encodable.h"
#include "Model/EncodingSetting.h"
#include "Model/Event.h"
#include "Model/Platform.h"
#include "ProjectBuilder.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"
#include "bench_minimal.h"

#include "vqzbank.h"

#include "../ProcessorTime.h"

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace zevo_test_paths {
extern const char ZEVOSARNEL_CLI_PATH[];
}

namespace {

const int SoundCount = ZevoBench::sized(500, 20);
constexpr int SampleRate = 48000;
// The container build flags the bank writer asks for when built banks leave file names out.
constexpr unsigned BuildFlagsWithoutNames = 0x280u;

struct BenchProject
{
    QTemporaryDir folder;
    QString file;
    QString user;
    std::vector<QByteArray> sources;
    EncodingSetting::Values values;
};

// The generated project, made once per run: 500 mono files of one second, each with different
// tones and noise, with the platform's default encoding.
const BenchProject* project()
{
    static std::unique_ptr<BenchProject> sProject;
    if (sProject)
        return sProject.get();
    auto made = std::make_unique<BenchProject>();
    // SARNEL_BENCH_KEEP leaves the project behind for profiling the command line on its own.
    if (qEnvironmentVariableIsSet("SARNEL_BENCH_KEEP")) {
        made->folder.setAutoRemove(false);
        std::fprintf(stderr, "benchmark project kept in %s\n", qPrintable(made->folder.path()));
    }
    made->user = QDir(made->folder.path()).filePath(QStringLiteral("user"));
    qputenv("LOCALAPPDATA", made->user.toUtf8());
    loadProjectModel();
    made->file = QDir(made->folder.path()).filePath(QStringLiteral("Project/Bench.kavro"));
    {
        WorkspaceDataSet dataSet;
        Workspace* workspace = dataSet.workspace();
        if (!workspace || !dataSet.saveAs(made->file))
            return nullptr;
        auto* assets = qobject_cast<MasterAssetFolder*>(workspace->masterAssetFolder());
        auto* desktop = qobject_cast<Platform*>(workspace->findPlatform(QStringLiteral("Desktop"), QString(), QVariant()));
        if (!assets || !desktop || !assets->assetsFolder().mkpath(QStringLiteral("Sounds")))
            return nullptr;
        ProjectBuilder builder(workspace);
        builder.addAssetFolder(QStringLiteral("Sounds/"), desktop, -1);
        WavFixture wav;
        wav.rate = SampleRate;
        Bank* bank = nullptr;
        quint32 noise = 500;
        for (int i = 0; i < SoundCount; ++i) {
            const QString path = QStringLiteral("Sounds/Sound %1.wav").arg(i, 3, 10, QLatin1Char('0'));
            const double tone = 110.0 + 3.0 * i;
            const QString absolute = assets->assetsFolder().absoluteFilePath(path);
            if (!wav.write(absolute, SampleRate, [&](int frame, int) {
                    noise = noise * 1664525u + 1013904223u;
                    const double t = double(frame) / SampleRate;
                    return std::round(8000.0 * std::sin(2.0 * M_PI * tone * t)
                        + 3000.0 * std::sin(2.0 * M_PI * tone * 2.5 * t) + double(int(noise >> 20) - 2048));
                }))
                return nullptr;
            made->sources.push_back(absolute.toUtf8());
            AudioFile* file = builder.addAudioFile(path, 1.0, 1);
            Event* event = builder.addEvent(QStringLiteral("Sounds"), QStringLiteral("Sound %1").arg(i), file, 1.0);
            if (!bank)
                bank = builder.addBank(QStringLiteral("Sounds"), { event });
            else
                bank->addEvent(event);
            if (i == 0) {
                const EncodingSetting* setting = Encodable::resolvedEncodingSetting(file, desktop);
                if (!setting)
                    return nullptr;
                made->values = setting->values();
            }
        }
        if (!dataSet.saveAs(made->file))
            return nullptr;
    }
    sProject = std::move(made);
    return sProject.get();
}

// The library builds the project's sources into one container, from an empty cache, on as many
// workers as the tool uses. Seconds taken by the build; negative when it failed.
Timing buildWithTheLibrary(const BenchProject& p, const QString& scratch)
{
    const QString cache = QDir(scratch).filePath(QStringLiteral("cache"));
    QDir(cache).removeRecursively();
    QDir().mkpath(cache);
    std::vector<const char*> paths;
    for (const QByteArray& source : p.sources)
        paths.push_back(source.constData());
    std::vector<VQZBANK_SUBSOUND_DESC> descriptions(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        descriptions[i] = VQZBANK_SUBSOUND_DESC {};
        descriptions[i].sourcePaths = &paths[i];
        descriptions[i].sourceCount = 1;
        descriptions[i].qualityOverride = unsigned(std::max(p.values.quality, 0));
        descriptions[i].targetRate = p.values.sampleRate;
    }
    if (VQZBank_Init(VQZBANK_VQZVERSION_VQZ5, VQZBANK_INIT_NORMAL, unsigned(QThread::idealThreadCount()),
            cache.toUtf8().constData())
        != VQZBANK_RESULT_OK)
        return {};
    const QByteArray output = QDir(scratch).filePath(QStringLiteral("library.vqz")).toUtf8();
    const Timing timing = timed([&] {
        return VQZBank_Build(descriptions.data(), unsigned(descriptions.size()), p.values.format,
                   BuildFlagsWithoutNames, 100, nullptr, output.constData())
            == VQZBANK_RESULT_OK;
    });
    VQZBank_Release();
    return timing;
}

// The command-line tool builds the project's banks; seconds from its start to its end, negative
// when it failed.
Timing buildOnTheCommandLine(const BenchProject& p, const QString& scratch)
{
    QProcess process;
    process.setProcessEnvironment(commandLineToolEnvironment(p.user, scratch));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return timed(
        [&] {
            process.start(QString::fromUtf8(zevo_test_paths::ZEVOSARNEL_CLI_PATH),
                { QStringLiteral("-build"), QStringLiteral("-platforms"), QStringLiteral("Desktop"), p.file });
            return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
                && process.exitCode() == 0;
        },
        RUSAGE_CHILDREN);
}

void BM_BankBuildAgainstTheLibrary(benchmark::State& state)
{
    const BenchProject* p = project();
    if (!p) {
        state.SkipWithError("the benchmark project could not be made");
        return;
    }
    QTemporaryDir scratch;
    const QDir projectFolder = QFileInfo(p->file).dir();
    double library = 0.0, cold = 0.0, warm = 0.0;
    double libraryProcessor = 0.0, coldProcessor = 0.0, warmProcessor = 0.0;
    for (auto _ : state) {
        const Timing byLibrary = buildWithTheLibrary(*p, scratch.path());
        QDir(projectFolder.filePath(QStringLiteral(".cache"))).removeRecursively();
        QDir(projectFolder.filePath(QStringLiteral("Build"))).removeRecursively();
        const Timing coldBuild = buildOnTheCommandLine(*p, scratch.path());
        const Timing warmBuild = buildOnTheCommandLine(*p, scratch.path());
        if (byLibrary.wall < 0.0 || coldBuild.wall < 0.0 || warmBuild.wall < 0.0) {
            state.SkipWithError("a build failed");
            return;
        }
        library += byLibrary.wall;
        cold += coldBuild.wall;
        warm += warmBuild.wall;
        libraryProcessor += byLibrary.processor;
        coldProcessor += coldBuild.processor;
        warmProcessor += warmBuild.processor;
        state.SetIterationTime(coldBuild.wall);
    }
    const double n = double(state.iterations());
    state.counters["library_s"] = library / n;
    state.counters["cold_s"] = cold / n;
    state.counters["warm_s"] = warm / n;
    state.counters["cold_vs_library"] = cold / library;
    state.counters["warm_vs_cold"] = warm / cold;
    state.counters["library_cpu_s"] = libraryProcessor / n;
    state.counters["cold_cpu_s"] = coldProcessor / n;
    state.counters["warm_cpu_s"] = warmProcessor / n;
    state.counters["cold_vs_library_cpu"] = coldProcessor / libraryProcessor;
    state.counters["warm_vs_cold_cpu"] = warmProcessor / coldProcessor;
    state.counters["workers"] = QThread::idealThreadCount();
}

} // namespace

BENCHMARK(BM_BankBuildAgainstTheLibrary)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(ZevoBench::iterations(3));

// Audio assets at scale: peak generation against a reader whose hooks do nothing, on a 60 s
// stereo file; re-rooting 10,000 asset files (half imported) against a recursive QFileInfo
// listing; checking 5,000 files against their engine reads, with the longest GUI pass.
#include "AppStyleProperties.h"
#include "AudioBin/AssetModificationCheckThread.h"
#include "AudioBin/AssetTreeModel.h"
#include "AudioBin/MasterAssetFolder.h"
#include "AudioBin/PeakDataGenerator.h"
#include "AudioFile.h"
#include "Entity.h"
#include "Framework/AudioFileReader.h"
#include "ManagedObjectFactory.h"
#include "Model.h"
#include "Model/WorkspaceModelClasses.h"
#include "ModelManager.h"
#include "ProjectModelClasses.h"
#include "SchemaResources.h"
#include "WorkspaceDataSet.h"
#include "bench_minimal.h"

#include "../../tests/audio/WavFixtures.h"
#include "../BenchFixture.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <memory>
#include <vector>

#include <time.h>

namespace {

// The directory lives until the program's statics are destroyed, so files put in it stay for the
// whole run.
QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

const QString& sixtySecondFile()
{
    // The lambda runs on the first call only. Both benchmarks that read the file ask for it before
    // their loop, so writing it is never part of a measured time.
    static const QString path = [] {
        const QString file = scratch().filePath(QStringLiteral("sixty.wav"));
        WavFixture wav;
        wav.channels = 2;
        wav.writeSine(file, 60 * 48000, 220.0, 0.7);
        return file;
    }();
    return path;
}

// With nothing overridden, a run costs just what the base class's own read does, which is the
// measure for the peak generation.
class EmptyReader : public AudioFileReader
{
};

void BM_ReaderWithEmptyHooks(benchmark::State& state)
{
    const QString path = sixtySecondFile();
    for (auto _ : state) {
        // A new reader each time, so no iteration starts with state left by the one before.
        EmptyReader reader;
        reader.setSoundFilePath(path);
        reader.setBlockSize(0x400000);
        reader.readFile();
        benchmark::DoNotOptimize(reader.length());
    }
    // Four bytes a frame, two for each of the two channels: 60 * 48000 * 4 = 11,520,000 bytes an
    // iteration.
    state.SetBytesProcessed(state.iterations() * qint64(60) * 48000 * 4);
}
BENCHMARK(BM_ReaderWithEmptyHooks)->Unit(benchmark::kMillisecond);

// Goal: at least half the speed of the reader with empty hooks.
void BM_PeakGeneration(benchmark::State& state)
{
    const QString path = sixtySecondFile();
    for (auto _ : state) {
        PeakDataGenerator generator;
        generator.setSoundFilePath(path);
        // Must stay equal to the empty reader's block size, or the two benchmarks no longer
        // compare the same reading.
        generator.setBlockSize(0x400000);
        generator.setResolution(100.0, false);
        generator.readFile();
        benchmark::DoNotOptimize(generator.minima().size());
    }
    state.SetBytesProcessed(state.iterations() * qint64(60) * 48000 * 4);
}
BENCHMARK(BM_PeakGeneration)->Unit(benchmark::kMillisecond);

// A project with many small audio files on disk, half of them imported.
struct AssetProject
{
    explicit AssetProject(int files)
    {
        // Set before any of the model's set-up, so whatever reads the variable from here on gets
        // the temporary directory. It holds for the whole process, not just for this object.
        qputenv("LOCALAPPDATA", user.path().toUtf8());
        initAppStyleResource();
        QSettings style(QString::fromLatin1(AppStyleResourcePath), QSettings::IniFormat);
        setAppStyleProperties(loadAppStyleProperties(style));
        initSchemaResources();
        registerProjectModelClasses();
        registerWorkspaceModelClasses();
        ModelManager::instance();
        project = std::make_unique<WorkspaceDataSet>();
        master = MasterAssetFolder::existingInstance(project->model());
        // Stopped so that the folder's own checks do not run beside the measured work; the check
        // benchmark makes a thread of its own.
        master->checkThread()->stop();
        const QDir assets = master->assetsFolder();
        WavFixture wav;
        // Encoded once and written to every file: 100 frames whose samples equal their frame
        // number.
        const QByteArray bytes = wav.bytes(100, [](int frame, int) { return frame; });
        for (int i = 0; i < files; ++i) {
            // A hundred folders, filled in turn: file 250 goes to Folder50/file250.wav, and 10,000
            // files make 100 in each folder.
            const QString path = QStringLiteral("Folder%1/file%2.wav").arg(i % 100).arg(i);
            paths << path;
            QDir().mkpath(QFileInfo(assets.absoluteFilePath(path)).absolutePath());
            QFile file(assets.absoluteFilePath(path));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
        }
        Entity* type = project->model()->entity(QStringLiteral("AudioFile"));
        // Even numbers only, so 10,000 files give 5,000 imported ones, all of them in the
        // even-numbered folders.
        for (int i = 0; i < files; i += 2) {
            ManagedObjectPtr made(ManagedObjectFactory(project->model()).create(*type, QUuid::createUuid()));
            auto* file = qobject_cast<AudioFile*>(made.data());
            file->initializeAssetPath(paths.at(i), false);
            imported << file;
            // The list of imported files has plain pointers only; this keeps each object's handle
            // after the loop's own one ends.
            held << made;
        }
    }

    // Members are destroyed in reverse order: the handles go first, then the data set, and this
    // directory last, so the order of declaration matters.
    QTemporaryDir user;
    std::unique_ptr<WorkspaceDataSet> project;
    MasterAssetFolder* master = nullptr;
    QStringList paths;
    QList<AudioFile*> imported;
    QList<ManagedObjectPtr> held;
};

AssetProject& tenThousand()
{
    return ZevoBench::fixture<AssetProject>(ZevoBench::sized(10000, 500));
}

void BM_RecursiveFileInfoListing(benchmark::State& state)
{
    AssetProject& p = tenThousand();
    const QString root = p.master->assetsFolder().absolutePath();
    for (auto _ : state) {
        int count = 0;
        QDirIterator it(root, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            // Asking for the size makes the listing need each file's metadata, not just its name.
            count += it.fileInfo().size() > 0 ? 1 : 0;
        }
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_RecursiveFileInfoListing)->Unit(benchmark::kMillisecond);

// Goal: at most three times the listing.
void BM_RerootTenThousandAssetFiles(benchmark::State& state)
{
    AssetProject& p = tenThousand();
    for (auto _ : state)
        p.master->updateFileSystemSourceDirectory();
    // Read once after the loop, so counting the rows adds nothing to the time.
    state.counters["rows"] = p.master->treeModel()->totalRowCount();
}
BENCHMARK(BM_RerootTenThousandAssetFiles)->Unit(benchmark::kMillisecond);

// The 5,000 imported files of the project above.
AssetProject& fiveThousand()
{
    return tenThousand();
}

void BM_EngineReadsOfFiveThousandFiles(benchmark::State& state)
{
    AssetProject& p = fiveThousand();
    for (auto _ : state) {
        for (AudioFile* file : p.imported) {
            unsigned int samples = 0;
            int channels = 0;
            float frequency = 0.0f;
            // Finding the absolute path is part of the measured time, along with the read.
            benchmark::DoNotOptimize(AudioFile::audioFileInfo(file->absoluteFilePath(), &samples, &channels, &frequency));
        }
    }
}
BENCHMARK(BM_EngineReadsOfFiveThousandFiles)->Unit(benchmark::kMillisecond);

// The processor time of the calling thread, which leaves out the time other work on a loaded
// machine takes it away.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Milliseconds from both parts: 2 s and 500,000,000 ns give 2,500. Only the difference of two
    // calls on the same thread is of use.
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Goal: at most 1.2 times the engine reads; every GUI pass at most 5 ms.
void BM_CheckFiveThousandFiles(benchmark::State& state)
{
    AssetProject& p = fiveThousand();
    double longestPassMs = 0.0;
    double longestLaterPassMs = 0.0; // without each run's first pass, which sets up time zones
    double longestPassCpuMs = 0.0;
    std::vector<double> passes;
    for (auto _ : state) {
        AssetModificationCheckThread check(p.master);
        for (AudioFile* file : p.imported)
            check.queueCheck(file);
        // Everything is queued before the start. The wait below ends only when there are as many
        // results as imported files, so a file without a result would keep it going forever.
        check.begin();
        // The worker's time (the passes wait for this thread), then every pass.
        while (check.resultCount() < p.imported.size())
            QThread::yieldCurrentThread();
        check.requestStop();
        // One call may take only part of the results, so passes repeat until the queue is empty.
        // The flag is set anew in each iteration, which leaves out every iteration's first pass,
        // not just the very first.
        for (bool first = true; check.queuedAssetCount() > 0; first = false) {
            QElapsedTimer pass;
            pass.start();
            const double cpuStart = threadCpuMs();
            check.processResults();
            const double cpuMs = threadCpuMs() - cpuStart;
            const double ms = pass.nsecsElapsed() / 1e6;
            passes.push_back(ms);
            longestPassMs = std::max(longestPassMs, ms);
            longestPassCpuMs = std::max(longestPassCpuMs, cpuMs);
            if (!first)
                longestLaterPassMs = std::max(longestLaterPassMs, ms);
        }
        check.stop();
    }
    // The median and the 99th percentile below are read by position, over the passes of all
    // iterations together.
    std::sort(passes.begin(), passes.end());
    state.counters["longest_pass_ms"] = longestPassMs;
    state.counters["longest_later_pass_ms"] = longestLaterPassMs;
    state.counters["longest_pass_cpu_ms"] = longestPassCpuMs;
    state.counters["median_pass_ms"] = passes.empty() ? 0.0 : passes[passes.size() / 2];
    // Integer division keeps the index below the size: 200 passes give 198, the second longest,
    // while 100 passes or fewer give the last, which equals the longest pass.
    state.counters["p99_pass_ms"] = passes.empty() ? 0.0 : passes[passes.size() * 99 / 100];
}
BENCHMARK(BM_CheckFiveThousandFiles)->Unit(benchmark::kMillisecond)->Iterations(ZevoBench::iterations(3));

} // namespace

// A save after one property of every event of a generated project (make_large_project's, 4,000 events;
// SARNEL_BENCH_EVENTS sets a sixteenth of the size) changed, against writing the files that save wrote,
// with the same bytes, each through a QSaveFile, in the same process: the ratio of the two in one run,
// and the cost of one file on each side. The save is the tool's own (the save command: restore point,
// staging, commit and the progress dialog); the goal is at most twice the plain safe writes.
#include "../../tests/app/ProjectTestSupport.h"
#include "../app/GeneratedProjects.h"
#include "Model/Event.h"
#include "Model/Folder.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "Workspace/SaveCommand.h"
#include "WorkspaceDataSet.h"
#include "bench_minimal.h"
#include "copy_folder.h"

#include "../ProcessorTime.h"

#include <benchmark/benchmark.h>

#include <QDirIterator>
#include <QSaveFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

int largeEvents()
{
    const int given = qEnvironmentVariableIntValue("SARNEL_BENCH_EVENTS");
    return 16 * (given > 0 ? given : ZevoBench::sized(250, 20));
}

// What tells a rewritten file from one left alone: a save replaces a file or writes it again.
struct Stamp
{
    quint64 inode = 0;
    qint64 seconds = 0;
    qint64 nanoseconds = 0;
    qint64 size = 0;
    bool operator==(const Stamp& other) const
    {
        return inode == other.inode && seconds == other.seconds && nanoseconds == other.nanoseconds
            && size == other.size;
    }
};

// The stamps of the project's files, the save's own folders (restore point, staging) left out.
std::map<QString, Stamp> stampsOf(const QString& folder)
{
    std::map<QString, Stamp> stamps;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        if (relative.startsWith(QLatin1String(".restore")) || relative.startsWith(QLatin1String(".unsaved/"))
            || relative.startsWith(QLatin1String(".save.lock")))
            continue;
        struct stat info = {};
        if (::stat(QFile::encodeName(it.filePath()).constData(), &info) != 0)
            continue;
        stamps[relative] = Stamp { quint64(info.st_ino), qint64(info.st_mtim.tv_sec),
            qint64(info.st_mtim.tv_nsec), qint64(info.st_size) };
    }
    return stamps;
}

QStringList rewrittenFiles(const std::map<QString, Stamp>& before, const std::map<QString, Stamp>& after)
{
    QStringList files;
    for (const auto& [path, stamp] : after) {
        const auto found = before.find(path);
        if (found == before.end() || !(found->second == stamp))
            files.append(path);
    }
    return files;
}

using ZevoTest::copyFolder;

QList<Event*> eventsOf(const WorkspaceDataSet& dataSet)
{
    QList<Event*> events;
    auto* root
        = dataSet.workspace() ? qobject_cast<Folder*>(dataSet.workspace()->masterEventFolder()) : nullptr;
    for (WorkspaceItem* item : root ? root->descendantLeafItems() : QList<WorkspaceItem*>()) {
        if (auto* event = qobject_cast<Event*>(item))
            events.append(event);
    }
    return events;
}

// Writes each file's bytes to the same relative path below `folder`, each through its own QSaveFile.
bool writeWithSaveFiles(const QString& folder, const QStringList& paths, const QList<QByteArray>& contents)
{
    for (int i = 0; i < paths.size(); ++i) {
        QSaveFile file(QDir(folder).filePath(paths.at(i)));
        if (!file.open(QIODevice::WriteOnly) || file.write(contents.at(i)) != contents.at(i).size()
            || !file.commit())
            return false;
    }
    return true;
}

void BM_SaveEveryChangedEventAgainstQSaveFile(benchmark::State& state)
{
    const int events = largeEvents();
    const GeneratedProject* generated = generatedProject(events);
    QTemporaryDir scratch;
    const QString projectFolder = QDir(scratch.path()).filePath(QStringLiteral("Project"));
    const QString mirrorFolder = QDir(scratch.path()).filePath(QStringLiteral("Mirror"));
    if (!generated || !copyFolder(QFileInfo(generated->file).absolutePath(), projectFolder)) {
        state.SkipWithError("the generated project could not be made");
        return;
    }
    WorkspaceDataSet dataSet(QDir(projectFolder).filePath(QFileInfo(generated->file).fileName()), nullptr);
    const QList<Event*> changed = eventsOf(dataSet);
    ManagedObject::ensureAllLoaded(QList<ManagedObject*>(changed.cbegin(), changed.cend()));
    if (changed.size() != events) {
        state.SkipWithError("the generated project does not hold its events");
        return;
    }

    std::vector<double> saveWall;
    std::vector<double> saveProcessor;
    std::vector<double> plainWall;
    std::vector<double> plainProcessor;
    std::vector<double> ratios;
    int files = 0;
    int round = 0;
    for (auto _ : state) {
        {
            UndoMacroScope scope(QStringLiteral("Change Notes"));
            ++round;
            for (Event* event : changed)
                event->setNote(QStringLiteral("Round %1 of %2").arg(round).arg(event->name()));
        }
        const std::map<QString, Stamp> before = stampsOf(projectFolder);
        const Timing save = timed([&] {
            SaveCommand command(dataSet.workspace(), false);
            return command.attemptToExecute() && command.succeeded();
        });
        if (save.wall < 0.0) {
            state.SkipWithError("the save failed");
            return;
        }
        const QStringList written = rewrittenFiles(before, stampsOf(projectFolder));
        if (written.size() < events) {
            state.SkipWithError("the save did not write every changed event");
            return;
        }
        QList<QByteArray> contents;
        for (const QString& path : written) {
            QFile file(QDir(projectFolder).filePath(path));
            if (!file.open(QIODevice::ReadOnly)
                || !QDir().mkpath(QFileInfo(QDir(mirrorFolder).filePath(path)).absolutePath())) {
                state.SkipWithError("a saved file could not be read");
                return;
            }
            contents.append(file.readAll());
        }
        const Timing plain = timed([&] { return writeWithSaveFiles(mirrorFolder, written, contents); });
        if (plain.wall < 0.0) {
            state.SkipWithError("a file could not be written through QSaveFile");
            return;
        }
        saveWall.push_back(save.wall);
        saveProcessor.push_back(save.processor);
        plainWall.push_back(plain.wall);
        plainProcessor.push_back(plain.processor);
        ratios.push_back(plain.wall > 0.0 ? save.wall / plain.wall : 0.0);
        files = written.size();
        state.SetIterationTime(save.wall);
    }
    // Medians of the rounds, each round's ratio taken from its own pair of measurements.
    state.counters["files"] = files;
    state.counters["save_s"] = median(saveWall);
    state.counters["save_cpu_s"] = median(saveProcessor);
    state.counters["qsavefile_s"] = median(plainWall);
    state.counters["qsavefile_cpu_s"] = median(plainProcessor);
    state.counters["save_ms_per_file"] = files > 0 ? 1000.0 * median(saveWall) / files : 0.0;
    state.counters["qsavefile_ms_per_file"] = files > 0 ? 1000.0 * median(plainWall) / files : 0.0;
    const double ratio = median(ratios);
    state.counters["save_vs_qsavefile"] = ratio;
    // Also on the error stream: a run that misses the goal reports no counters.
    std::fprintf(stderr,
        "save of %d files: %.3f s (%.3f ms a file); through QSaveFile: %.3f s (%.3f ms a file); ratio %.2f\n",
        files, median(saveWall), state.counters["save_ms_per_file"].value, median(plainWall),
        state.counters["qsavefile_ms_per_file"].value, ratio);
    // The goal is judged on full runs; the exit test's single small iteration, run beside other tests,
    // cannot judge it.
    if (!ZevoBench::minimal() && ratio > 2.0)
        state.SkipWithError("the save takes more than twice as long as writing its files through QSaveFile");
}
BENCHMARK(BM_SaveEveryChangedEventAgainstQSaveFile)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(ZevoBench::iterations(3));

} // namespace

// Packaging a saved project of about 2,000 object files and 200 audio assets through the
// packaging dialog, against Qt's zip writer adding the same files alone.
#include "AudioBin/MasterAssetFolder.h"
#include "AudioFile.h"
#include "Commands/PackageProject.h"
#include "Controls/PathLineEdit.h"
#include "Entity.h"
#include "ManagedObjectFactory.h"
#include "MessageBoxInterceptor.h"
#include "Model.h"
#include "Model/AutomationModelClasses.h"
#include "Model/Event.h"
#include "Model/EventModelClasses.h"
#include "Model/MasterEventFolder.h"
#include "Model/NewObject.h"
#include "Model/WorkspaceModelClasses.h"
#include "ModelManager.h"
#include "ProjectModelClasses.h"
#include "SchemaResources.h"
#include "ToolSettingsClasses.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"
#include "bench_minimal.h"
#include "../BenchFixture.h"
#include "../ModelClasses.h"

#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QDataStream>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtGui/private/qzipwriter_p.h>

#include <algorithm>
#include <memory>

namespace {

// Times two ways of zipping one saved project: the packaging dialog from end to end, and a bare
// QZipWriter fed a list of files gathered beforehand. Both take a PackagedProject, whose
// constructor fills a temporary folder with silent WAV files and events, saves in stages and sets
// ready as its last step. Each benchmark checks ready first and skips when it is false. Both write
// to the same output() and report the size of the same entries list.
const int kObjectFiles = ZevoBench::sized(2000, 200);
const int kAssets = ZevoBench::sized(200, 20);

// Replaces the package of the previous run and does not open the file manager.
class PackagingAnswers : public MessageBoxInterceptor
{
public:
    // The match is on the exact title, so it has to follow the text the dialog shows; a box with
    // any other title gets Yes.
    int answerMessageBox(QMessageBox* box) override
    {
        return box->windowTitle() == QLatin1String("Packaging Completed") ? QMessageBox::No
                                                                          : QMessageBox::Yes;
    }
};

// A mono 16-bit WAV file of the frames, silent.
bool writeWav(const QString& path, int frames)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    // QDataStream writes big-endian unless told otherwise, while RIFF numbers are little-endian.
    // The tags go through file.write because the stream would put a length before each string.
    out.setByteOrder(QDataStream::LittleEndian);
    // Two bytes a frame: 24,000 frames give 48,000 bytes of samples, a RIFF size of 48,036 and a
    // file of 48,044 bytes.
    const quint32 data = quint32(frames) * 2;
    file.write("RIFF");
    out << quint32(36 + data);
    file.write("WAVEfmt ");
    out << quint32(16) << quint16(1) << quint16(1) << quint32(48000) << quint32(96000) << quint16(2)
        << quint16(16);
    file.write("data");
    out << data;
    file.write(QByteArray(int(data), '\0'));
    return true;
}

struct PackagedProject
{
    PackagedProject()
    {
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        ZevoBench::registerModelClasses();
        project = std::make_unique<WorkspaceDataSet>(nullptr);
        const QString file = QDir(folder.path()).filePath(QStringLiteral("Bench.kavro"));
        // A save that fails leaves the constructor at once with ready still false, here and at the
        // later saves.
        if (!project->saveAs(file))
            return;
        auto* events = qobject_cast<MasterEventFolder*>(project->workspace()->masterEventFolder());
        MasterAssetFolder* master = MasterAssetFolder::existingInstance(project->model());
        QDir().mkpath(master->assetsFolder().absolutePath());
        // The object files of the project as saved, without the project file.
        const auto objectFiles
            = [&] { return collectPackageEntries(project.get(), { project->workspace() }, {}).size() - 1; };
        // The assets are in held before the first event is made, so with 200 assets the names
        // start at "Event 200" and run on over both calls without repeating. A count of zero or
        // less adds nothing.
        const auto addEvents = [&](int count) {
            UndoMacroScope macro(QStringLiteral("Bench Events"));
            for (int i = 0; i < count; ++i) {
                ManagedObjectPtr made = createNewObject(events, QStringLiteral("Event"));
                auto* event = qobject_cast<Event*>(made.data());
                event->setUpNewEvent(project->workspace(), true);
                event->setName(QStringLiteral("Event %1").arg(held.size()));
                held << made;
            }
        };
        {
            UndoMacroScope macro(QStringLiteral("Bench Assets"));
            Entity* audio = project->model()->entity(QStringLiteral("AudioFile"));
            for (int i = 0; i < kAssets; ++i) {
                const QString path = QStringLiteral("Bank%1/sound%2.wav").arg(i % 10).arg(i);
                QDir().mkpath(QFileInfo(master->assetsFolder().absoluteFilePath(path)).absolutePath());
                writeWav(master->assetsFolder().absoluteFilePath(path), 24000);
                ManagedObjectPtr asset(
                    ManagedObjectFactory(project->model()).create(*audio, QUuid::createUuid()));
                qobject_cast<AudioFile*>(asset.data())->initializeAssetPath(path, false);
                held << asset;
            }
        }
        if (!project->saveAs(file))
            return;
        // The assets' own object files count among the 2,000.
        const int base = objectFiles();
        addEvents(1);
        if (!project->saveAs(file))
            return;
        // The single event saved above shows how many files an event brings; the floor of 1
        // prevents a division by zero below. With a base of 210 and 3 files an event, (2000 - 210
        // - 3) / 3 gives 595 more events and 1,998 files, as the division rounds down.
        const int perEvent = std::max(1, objectFiles() - base);
        addEvents((kObjectFiles - base - perEvent) / perEvent);
        if (!project->saveAs(file))
            return;
        objectFileCount = objectFiles();
        PackageOptions options;
        options.audioAssets = true;
        entries = collectPackageEntries(project.get(), { project->workspace() }, options);
        ready = true;
    }

    QString output() const { return QDir(folder.path()).filePath(QStringLiteral("Out.zip")); }

    // Members are destroyed from the last up, so the held objects go before the project, and the
    // project before the folders its files are in.
    QTemporaryDir userData;
    QTemporaryDir folder;
    std::unique_ptr<WorkspaceDataSet> project;
    QList<ManagedObjectPtr> held;
    QList<PackageEntry> entries;
    int objectFileCount = 0;
    bool ready = false;
};

PackagedProject& packagedProject()
{
    return ZevoBench::fixture<PackagedProject>();
}

// The whole packaging: the dialog collects the files, checks them and writes the archive.
void BM_PackageProjectDialog(benchmark::State& state)
{
    PackagedProject& project = packagedProject();
    if (!project.ready) {
        state.SkipWithError("the project was not made");
        return;
    }
    // Has to exist before package() runs, or its message boxes would wait for a click.
    PackagingAnswers answers;
    PackageProjectDialog dialog({ project.project->workspace() });
    dialog.optionsPage()->audioAssets()->setChecked(true);
    dialog.optionsPage()->pathField()->setText(project.output());
    for (auto _ : state)
        dialog.package();
    state.counters["entries"] = project.entries.size();
    state.counters["objectFiles"] = project.objectFileCount;
}
BENCHMARK(BM_PackageProjectDialog)->Unit(benchmark::kMillisecond);

// Qt's zip writer adding the same files, collected beforehand.
void BM_ZipWriterAddingTheFilesAlone(benchmark::State& state)
{
    PackagedProject& project = packagedProject();
    if (!project.ready) {
        state.SkipWithError("the project was not made");
        return;
    }
    for (auto _ : state) {
        QZipWriter writer(project.output());
        for (const PackageEntry& entry : qAsConst(project.entries)) {
            // Passed unopened: addFile opens the file, reads it and closes it again, so the
            // reading is timed too.
            QFile file(entry.sourcePath);
            writer.addFile(entry.archivePath, &file);
        }
        // Writes the archive's central directory, without which the zip cannot be read, so it is
        // timed as well.
        writer.close();
    }
    state.counters["entries"] = project.entries.size();
}
BENCHMARK(BM_ZipWriterAddingTheFilesAlone)->Unit(benchmark::kMillisecond);

} // namespace

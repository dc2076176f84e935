// Importing a 200 MB package of two profiler sessions into a saved project, against Qt's zip
// reader extracting the same entries alone.
#include "Commands/ProfilerImport.h"
#include "Commands/ProfilerPackage.h"
#include "FileSystem.h"
#include "ManagedObjectFileMapper.h"
#include "Model/AutomationModelClasses.h"
#include "Model/EventModelClasses.h"
#include "Model/WorkspaceModelClasses.h"
#include "ModelManager.h"
#include "ProjectModelClasses.h"
#include "SchemaResources.h"
#include "ToolSettingsClasses.h"
#include "UndoStack.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"
#include "bench_minimal.h"
#include "../BenchFixture.h"
#include "../ModelClasses.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtGui/private/qzipreader_p.h>
#include <QtGui/private/qzipwriter_p.h>

#include <memory>

namespace {

// Times the import of a generated package of profiler sessions, and the bare extraction of a
// package built the same way. Both benchmarks take an ImportProject, which saves a project and
// keeps its workspace XML, its serialization model and the folder object that receives the
// sessions. Each iteration writes a fresh package while the timer is paused, does its timed work,
// then cleans up with the timer paused again. Both report throughput over kPackageBytes, which
// leaves out the small XML entries.
constexpr qint64 kPackageBytes = 200ll * 1024 * 1024;
constexpr int kDataFilesPerSession = 4;

struct ImportProject
{
    ImportProject()
    {
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        ZevoBench::registerModelClasses();
        project = std::make_unique<WorkspaceDataSet>(nullptr);
        // The project gets a subfolder of its own, so the package and the extraction folders
        // written beside it stay out of the project's tree.
        if (!project->saveAs(QDir(folder.path()).filePath(QStringLiteral("Bench/Bench.kavro"))))
            return;
        QFile file(project->workspace()->fileMapper()->filePath());
        if (!file.open(QIODevice::ReadOnly))
            return;
        workspaceXml = file.readAll();
        // The session files written later must name the same model as the saved workspace, so it
        // is read from there. Without a match captured(1) is empty and ready stays false.
        serializationModel = QRegularExpression(QStringLiteral("serializationModel=\"([^\"]+)\""))
                                 .match(QString::fromUtf8(workspaceXml))
                                 .captured(1);
        sessions = project->workspace()->relationshipDestinations("profilerSessionFolder").value(0);
        ready = sessions && !serializationModel.isEmpty();
    }

    // A package of two new sessions, 200 MB of recorded data in all, stored uncompressed.
    QString writePackage()
    {
        // The path is the same at every call, but the session ids are new. The import loop undoes
        // nothing, so repeated ids would meet the sessions of earlier iterations.
        const QString path = QDir(folder.path()).filePath(QStringLiteral("sessions.zip"));
        QZipWriter zip(path);
        // Applies to the files added after it, so it has to come first. The data is one repeated
        // byte and would otherwise shrink to almost nothing.
        zip.setCompressionPolicy(QZipWriter::NeverCompress);
        zip.addFile(QStringLiteral("Metadata/Workspace.xml"), workspaceXml);
        // Eight data files share the total: 209,715,200 / 8 is 26,214,400 bytes each. A total that
        // does not divide evenly would leave the package short of kPackageBytes.
        const QByteArray chunk(int(kPackageBytes / (2 * kDataFilesPerSession)), 'd');
        for (int s = 0; s < 2; ++s) {
            const QString id = QUuid::createUuid().toString();
            const QString base = QStringLiteral(".user/Profiler/Session/%1/").arg(id);
            // One id, braces included, names the folder and the XML file and is the object's id
            // inside it, so the three agree.
            zip.addFile(base + id + QStringLiteral(".xml"),
                QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<objects serializationModel=\"%1\">\n"
                               "    <object class=\"ProfilerSession\" id=\"%2\">\n"
                               "        <property name=\"name\">\n            <value>Session %3</value>\n"
                               "        </property>\n    </object>\n</objects>\n")
                    .arg(serializationModel, id)
                    .arg(s)
                    .toUtf8());
            for (int f = 0; f < kDataFilesPerSession; ++f)
                zip.addFile(base + QStringLiteral("capture-%1.wav").arg(f, 4, 10, QLatin1Char('0')), chunk);
        }
        // Writes the central directory, which readers need to find the entries.
        zip.close();
        return path;
    }

    QTemporaryDir userData;
    QTemporaryDir folder;
    std::unique_ptr<WorkspaceDataSet> project;
    QByteArray workspaceXml;
    QString serializationModel;
    ManagedObject* sessions = nullptr;
    bool ready = false;
};

ImportProject& importProject()
{
    return ZevoBench::fixture<ImportProject>();
}

// The whole import: the package check, the extraction with its progress dialog, reading the
// sessions and filing them, as one undo step.
void BM_ImportTwoProfilerSessions(benchmark::State& state)
{
    ImportProject& project = importProject();
    if (!project.ready) {
        state.SkipWithError("the project was not made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = project.writePackage();
        state.ResumeTiming();
        if (!ImportProfilerSessionsCommand(project.sessions).importPackage(path)) {
            state.SkipWithError("the import failed");
            return;
        }
        state.PauseTiming();
        // The extracted files go, as the extraction alone's do: dirty pages left behind would
        // slow the next writes.
        QFile::remove(path);
        QDir(project.project->fileSystem()->unsavedDirectory().absoluteFilePath(QStringLiteral(".user"))).removeRecursively();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kPackageBytes);
}
// A fixed count keeps the library from adding iterations to fill its minimum time, each of which
// would write another 200 MB untimed.
BENCHMARK(BM_ImportTwoProfilerSessions)->Unit(benchmark::kMillisecond)->Iterations(ZevoBench::iterations(5));

// Qt's zip reader extracting the same entries into a folder, nothing else.
void BM_ZipReaderExtractingAlone(benchmark::State& state)
{
    ImportProject& project = importProject();
    if (!project.ready) {
        state.SkipWithError("the project was not made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = project.writePackage();
        // Held by pointer so that the folder can be deleted by reset() while the timer is paused,
        // not at the end of the scope inside the timing.
        auto out = std::make_unique<QTemporaryDir>(QDir(project.folder.path()).filePath(QStringLiteral("extract-XXXXXX")));
        state.ResumeTiming();
        // Under the names as stored: the reader's own list drops their leading ".", under which
        // it then finds no data.
        QFile archive(path);
        archive.open(QIODevice::ReadOnly);
        const QList<ProfilerPackageEntry> entries = readZipEntries(archive);
        QZipReader zip(path);
        qint64 written = 0;
        for (const ProfilerPackageEntry& entry : entries) {
            const QString destination = QDir(out->path()).filePath(entry.storedName);
            QDir().mkpath(QFileInfo(destination).absolutePath());
            QFile file(destination);
            if (file.open(QIODevice::WriteOnly))
                written += file.write(zip.fileData(entry.storedName));
        }
        // An entry that is not found gives no data and a file that does not open adds nothing, so
        // this catches a run that only looks fast. The eight data files alone reach the limit
        // exactly; with one missing the sum is about 25 MB short.
        if (written < kPackageBytes) {
            state.SkipWithError("the extraction wrote too little");
            return;
        }
        state.PauseTiming();
        QFile::remove(path);
        out.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kPackageBytes);
}
BENCHMARK(BM_ZipReaderExtractingAlone)->Unit(benchmark::kMillisecond)->Iterations(ZevoBench::iterations(5));

} // namespace

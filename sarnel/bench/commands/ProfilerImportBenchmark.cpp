// Importing a 200 MB package of two profiler sessions into a saved project, against Qt's zip
// reader extracting the same entries alone.
#include "Commands/ProfilerImport.h"
#include "Model/AutomationModelClasses.h"
#include "Model/EventModelClasses.h"
#include "Model/WorkspaceModelClasses.h"
#include "ManagedObjectFileMapper.h"
#include "ModelManager.h"
#include "ProjectModelClasses.h"
#include "SchemaResources.h"
#include "ToolSettingsClasses.h"
#include "UndoStack.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtGui/private/qzipreader_p.h>
#include <QtGui/private/qzipwriter_p.h>

#include <memory>

namespace {

constexpr qint64 kPackageBytes = 200ll * 1024 * 1024;
constexpr int kDataFilesPerSession = 4;

struct ImportProject
{
    ImportProject()
    {
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        initSchemaResources();
        registerAutomationModelClasses();
        registerProjectModelClasses();
        registerWorkspaceModelClasses();
        registerEventModelClasses();
        registerToolSettingsClasses();
        ModelManager::instance();
        project = std::make_unique<WorkspaceDataSet>(nullptr);
        if (!project->saveAs(QDir(folder.path()).filePath(QStringLiteral("Bench/Bench.kavro"))))
            return;
        QFile file(project->workspace()->fileMapper()->filePath());
        if (!file.open(QIODevice::ReadOnly))
            return;
        workspaceXml = file.readAll();
        serializationModel = QRegularExpression(QStringLiteral("serializationModel=\"([^\"]+)\""))
                                 .match(QString::fromUtf8(workspaceXml))
                                 .captured(1);
        sessions = project->workspace()->relationshipDestinations("profilerSessionFolder").value(0);
        ready = sessions && !serializationModel.isEmpty();
    }

    // A package of two new sessions, 200 MB of recorded data in all, stored uncompressed.
    QString writePackage()
    {
        const QString path = QDir(folder.path()).filePath(QStringLiteral("sessions.zip"));
        QZipWriter zip(path);
        zip.setCompressionPolicy(QZipWriter::NeverCompress);
        zip.addFile(QStringLiteral("Metadata/Workspace.xml"), workspaceXml);
        const QByteArray chunk(int(kPackageBytes / (2 * kDataFilesPerSession)), 'd');
        for (int s = 0; s < 2; ++s) {
            const QString id = QUuid::createUuid().toString();
            const QString base = QStringLiteral(".user/Profiler/Session/%1/").arg(id);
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
    static ImportProject project;
    return project;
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
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kPackageBytes);
}
BENCHMARK(BM_ImportTwoProfilerSessions)->Unit(benchmark::kMillisecond)->Iterations(5);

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
        QTemporaryDir out(QDir(project.folder.path()).filePath(QStringLiteral("extract-XXXXXX")));
        state.ResumeTiming();
        QZipReader zip(path);
        for (const QZipReader::FileInfo& info : zip.fileInfoList()) {
            const QString destination = QDir(out.path()).filePath(info.filePath);
            QDir().mkpath(QFileInfo(destination).absolutePath());
            QFile file(destination);
            if (file.open(QIODevice::WriteOnly))
                file.write(zip.fileData(info.filePath));
        }
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kPackageBytes);
}
BENCHMARK(BM_ZipReaderExtractingAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

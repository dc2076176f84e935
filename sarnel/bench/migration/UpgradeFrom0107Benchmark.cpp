// The shipped upgrade from 01.07.00 to 01.08.00, with its project scan, over a generated
// project of 5,000 files against reading and writing the same files with the object reader and
// writer alone, in the same run. The counters give the ratio of the two in processor time of the
// running thread (stepOverReadWrite: on a shared machine wall time also counts other programs'
// turns) and in wall time (wallStepOverReadWrite).
#include "BenchObjectFiles.h"
#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectFileReader.h"
#include "ManagedObjectPlaceholderProvider.h"
#include "ManagedObjectWriteFilter.h"
#include "ManagedObjectXmlWriter.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "MigrationModel.h"
#include "MigrationResources.h"
#include "MigrationServices.h"
#include "MigrationStep.h"
#include "MigrationTask.h"
#include "Model.h"
#include "ModelManager.h"
#include "RelationshipDescription.h"
#include "SchemaResources.h"
#include "bench_minimal.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <ctime>
#include <memory>

namespace {

// Used for the model copy, the header of every written file and the lookup of the step, which
// therefore agree on the version.
const QString kVersion = QStringLiteral("Sarnel.01.07.00");
const int kFiles = ZevoBench::sized(5000, 500);
constexpr int kBanks = 10;
constexpr int kAudioFolders = 40;

// The resources are set up before the load, which reads the models from a resource path. The
// manager is never deleted, so steps obtained from it stay valid for the whole process.
ModelManager& shipped()
{
    static ModelManager* sManager = [] {
        initSchemaResources();
        initMigrationResources();
        registerMigrationServices();
        auto* manager = new ModelManager;
        manager->load(QStringLiteral(":/ManagedObjectModel"));
        return manager;
    }();
    return *sManager;
}

// A project as 01.07.00 wrote it: the workspace and its audio bin, banks whose build settings
// differ, folders of audio files, and events with their mixers, tracks and inputs whose
// instruments play those files from banks.
class Project0107
{
public:
    // Makes and writes the objects from the outside in, then lists the files and lets the objects
    // go. What remains is the folder, the model and the file list.
    Project0107()
        : mModel(shipped().createModelCopy(kVersion))
    {
        ManagedObject* workspace = make("Workspace");
        ManagedObject* audioBin = make("AudioBinManager");
        link(workspace, "audioBinManager", audioBin);
        ManagedObject* master = make("MasterAudioBinFolder");
        link(audioBin, "masterAudioBinFolder", master);
        // The workspace and the master folder are the 2 in the count of fixed files below. The
        // audio bin manager is not written by a call of its own.
        write(workspace);
        write(master);

        QList<ManagedObject*> banks;
        for (int b = 0; b < kBanks; ++b) {
            ManagedObject* bank = make(b == 0 ? "MasterBank" : "Bank");
            set(bank, "name", QStringLiteral("Bank %1").arg(b));
            // Two settings per bank, with a quality that rises by 5 from bank to bank: 40 for the
            // first, 85 for the tenth.
            for (const char* kind : { "DesktopBuildSetting", "MobileBuildSetting" }) {
                ManagedObject* setting = make(kind);
                link(bank, "buildSettings", setting);
                ManagedObject* vorbis = make("LossyCompressionSetting");
                set(vorbis, "type", QStringLiteral("Vorbis"));
                set(vorbis, "quality", float(40 + b * 5));
                // The same object goes into both relationships: it is one of the setting's
                // compressions and also the active one.
                link(setting, "compressionSettings", vorbis);
                link(setting, "activeCompressionSetting", vorbis);
            }
            write(bank);
            banks.append(bank);
        }
        QList<ManagedObject*> folders;
        for (int f = 0; f < kAudioFolders; ++f) {
            ManagedObject* folder = make("AudioBinFolder");
            set(folder, "name", QStringLiteral("Folder %1").arg(f));
            // The first four folders lie in the master folder and the others in one of those four:
            // folder 4 in folder 0, folder 39 in folder 3. The parent's index is always below f,
            // so the parent already exists.
            link(folder, "container", f < 4 ? master : folders.at(f % 4));
            write(folder);
            folders.append(folder);
        }
        // 2 + 10 + 40 = 52 files are fixed. The other 4948 of 5000 make 2474 pairs of an audio
        // file and an event; with 500 files it is 224 pairs.
        const int fixed = 2 + kBanks + kAudioFolders;
        const int pairs = (kFiles - fixed) / 2;
        for (int i = 0; i < pairs; ++i) {
            ManagedObject* audioFile = make("AudioFile");
            set(audioFile, "name", QStringLiteral("Sound %1").arg(i));
            set(audioFile, "audioFilePath",
                QStringLiteral("$(AUDIO_BIN_DIR)/Sound %1 %2.wav").arg(i).arg(audioFile->id().toString()));
            set(audioFile, "length", 2.0 + i % 7);
            link(audioFile, "container", folders.at(i % kAudioFolders));
            write(audioFile);

            ManagedObject* event = make("Event");
            set(event, "name", QStringLiteral("Event %1").arg(i));
            link(event, "banks", banks.at(i % kBanks));
            // The timeline is not made here: this relies on the event having received one when it
            // was made. The sound is then placed on that timeline.
            ManagedObject* timeline = event->relationship("timeline")->storedDestinations().value(0).data();
            ManagedObject* track = make("GroupTrack");
            link(event, "groupTracks", track);
            ManagedObject* sound = make("SingleSound");
            set(sound, "start", 0.0);
            set(sound, "length", 2.0);
            set(sound, "startOffset", 500.0);
            link(track, "modules", sound);
            link(sound, "parameter", timeline);
            link(sound, "audioFile", audioFile);
            // Written last, when the track and the sound are attached, because they get no write
            // of their own.
            write(event);
        }
        // Has to follow every write, since the list comes from the folder's contents and not from
        // the calls above.
        mFiles = MigrationTask::projectFilesInOrder(QDir(folder()), mModel->folderMap(), QString());
        // Unlinking comes before the clear: the list is what still reaches all the objects, and
        // linked objects would survive without it.
        migration_bench::unlinkObjects(mKept);
        mKept.clear();
    }

    QString folder() const { return mFolder.path(); }
    const QStringList& files() const { return mFiles; }
    Model* model() const { return mModel.get(); }

private:
    // An object with the embedded parts its schema generates (an event's mixer, tracks and
    // input, a bus's effect chain and panner), as a saved project holds them.
    ManagedObject* make(const char* entity) { return make(mModel->entity(QString::fromLatin1(entity)), 0); }
    // Fills each empty embedded relationship that names an entity to generate, then does the same
    // for the new object. The depth limit ends the recursion for entities that generate each
    // other: objects at depth 0 to 5 get parts, those at depth 6 do not.
    ManagedObject* make(Entity* entity, int depth)
    {
        ManagedObjectPtr object(entity->createGenericInstance(QUuid::createUuid()));
        // Keeps the object alive after this call, so the raw pointers handed around in the
        // constructor stay valid until the list is cleared.
        mKept.append(object);
        for (ManagedRelationship* relationship : object->relationships()) {
            const RelationshipDescription* description = relationship->description();
            if (description->autoGenerateEntity && description->encodingMethod == EncodingMethod::Embed
                && depth < 6 && relationship->storedDestinations().isEmpty())
                relationship->addDestinationWithoutUndo(make(description->autoGenerateEntity, depth + 1));
        }
        return object.data();
    }
    static void set(ManagedObject* object, const char* name, const QVariant& value)
    {
        object->property(name)->applyValue(value);
    }
    static void link(ManagedObject* object, const char* name, ManagedObject* destination)
    {
        object->relationship(name)->addDestinationWithoutUndo(destination);
    }
    // The place below the project folder comes from the object itself, so a file's location
    // follows from its links and has to be asked for after they are set.
    void write(ManagedObject* root) { writeObjectFile(root, QDir(folder()).filePath(root->filePath())); }

public:
    // Also called by the baseline, so both the project and its rewritten copy go through the same
    // writer with the same version in the header.
    static void writeObjectFile(ManagedObject* root, const QString& path)
    {
        migration_bench::writeObjectFile(root, path, kVersion);
    }

private:
    QTemporaryDir mFolder;
    std::unique_ptr<Model> mModel;
    // Filled only during construction. Declared after the model, so it is destroyed before it.
    QList<ManagedObjectPtr> mKept;
    QStringList mFiles;
};

Project0107& project()
{
    static Project0107 sProject;
    return sProject;
}

// Carries the step's file count to the counters. Each run overwrites it, so the last iteration's
// count is reported.
int sWritten = 0;

// Starts at zero because the benchmark adds up its iterations in it.
struct Seconds
{
    double wall = 0;
    double cpu = 0;
};

// Covers the calling thread alone: work done on other threads and time spent waiting are not in
// it.
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Wall and thread processor seconds of the work.
template <typename Work> Seconds measured(Work work)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu = threadCpuSeconds();
    work();
    // Braced values are evaluated from left to right, so the wall time is read first, right after
    // the work.
    return { double(timer.nsecsElapsed()) / 1e9, threadCpuSeconds() - cpu };
}

// Seconds of the shipped step over the project into a fresh staging folder.
Seconds timeStep()
{
    // Looked up before the measurement, so fetching the step is not timed. It is not deleted here.
    MigrationModel* step = shipped().migrationModel(kVersion, QStringLiteral("Sarnel.01.08.00"));
    if (!step)
        qFatal("the step does not ship");
    QTemporaryDir staging;
    MigrationTask task;
    task.source = kVersion;
    task.target = QStringLiteral("Sarnel.01.08.00");
    task.files = project().files();
    task.projectDirectory = QDir(project().folder());
    task.stagingDirectory = QDir(staging.path());
    task.manager = &shipped();
    task.stepCount = 1;
    const Seconds seconds = measured([&] { runMigrationStep(*step, task); });
    // More files than before are accepted, as the upgrade may add some; only fewer count as a
    // loss.
    if (task.files.size() < project().files().size())
        qFatal("the step lost files");
    sWritten = task.files.size();
    return seconds;
}

// Seconds of reading every file with the object reader and writing it with the writer.
Seconds timeReadAndWrite()
{
    QTemporaryDir output;
    // The output folder outlives the measurement, so deleting the copies is not part of the time.
    return measured([&] {
        for (const QString& path : project().files()) {
            ManagedObjectPlaceholderProvider provider;
            const ManagedObjectFileReader reader(
                project().model(), &provider, ManagedObjectFileReader::GenericMode);
            const ManagedObjectBuildResult result = reader.readFile(path);
            if (result.objects.isEmpty())
                qFatal("unreadable %s", qPrintable(path));
            // Each file at its own place below another folder, as a migration writes it.
            Project0107::writeObjectFile(result.objects.first().data(),
                QDir(output.path()).filePath(QDir(project().folder()).relativeFilePath(path)));
            migration_bench::unlinkObjects(result.objects);
        }
    });
}

void BM_UpgradeFrom0107AgainstReadAndWrite(benchmark::State& state)
{
    // Generated up front, because the baseline asks for the project inside its measured work.
    project();
    Seconds step;
    Seconds base;
    for (auto _ : state) {
        // Both are run in every iteration, so the two sums cover the same stretch of time on the
        // machine.
        const Seconds read = timeReadAndWrite();
        const Seconds migrated = timeStep();
        base.wall += read.wall;
        base.cpu += read.cpu;
        step.wall += migrated.wall;
        step.cpu += migrated.cpu;
        // The benchmark's own time is the step's wall time; processor time appears only as a
        // ratio.
        state.SetIterationTime(migrated.wall);
    }
    state.counters["files"] = double(project().files().size());
    state.counters["written"] = double(sWritten);
    state.counters["readWriteSeconds"] = base.wall / double(state.iterations());
    // Sums divided by sums: 6 s of step over 4 s of baseline give 1.5, however many iterations
    // there were.
    state.counters["stepOverReadWrite"] = step.cpu / base.cpu;
    state.counters["wallStepOverReadWrite"] = step.wall / base.wall;
}
BENCHMARK(BM_UpgradeFrom0107AgainstReadAndWrite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(ZevoBench::iterations(5));

} // namespace

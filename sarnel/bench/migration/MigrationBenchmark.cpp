// A migration step over a generated project of 5,000 form-A files against reading and
// writing the same files with the object reader and writer alone, and a step that selects
// 1% of the files against one that selects them all. Counters give the ratios of one run.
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
#include "MigrationServices.h"
#include "MigrationStep.h"
#include "MigrationTask.h"
#include "Model.h"
#include "ModelManager.h"
#include "bench_minimal.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

// With 5000 files 50 go to the selected folder, with 500 files 5: one in a hundred either way.
const int kFiles = ZevoBench::sized(5000, 500);
// Every hundredth file lies where the narrow step's filter selects it.
constexpr int kSelectedEvery = 100;

// The first call registers the services and loads the test models, once for the process. The
// manager is not deleted, so model copies and steps made from it cannot outlive it.
ModelManager& manager()
{
    static ModelManager* sManager = [] {
        registerMigrationServices();
        auto* m = new ModelManager;
        m->load(QStringLiteral(":/MigrationTests"));
        return m;
    }();
    return *sManager;
}

void writeFile(ManagedObject* root, const QString& path, const QString& modelName)
{
    migration_bench::writeObjectFile(root, path, modelName);
}

void unlink(const QList<ManagedObjectPtr>& objects)
{
    migration_bench::unlinkObjects(objects);
}

// The project: one library per file with a shelf, three books and a magazine.
struct GeneratedProject
{
    GeneratedProject()
    {
        // This copy of the model lives as long as the constructor. The objects made from it are
        // gone by the end of each turn, before the model is.
        std::unique_ptr<Model> model(manager().createModelCopy(QStringLiteral("Test.A")));
        auto make = [&](const char* entity) {
            return ManagedObjectPtr(model->entity(QString::fromLatin1(entity))->createGenericInstance(QUuid::createUuid()));
        };
        for (int i = 0; i < kFiles; ++i) {
            // The positions matter below: 0 is the library, 1 the shelf, 2 to 4 the books and 5
            // the magazine.
            QList<ManagedObjectPtr> objects { make("Library"), make("Shelf"), make("Book"), make("Book"),
                make("Book"), make("Magazine") };
            ManagedObject* library = objects[0].data();
            library->property("title")->applyValue(QStringLiteral("Library %1").arg(i));
            library->property("volume")->applyValue(0.75f);
            library->relationship("shelf")->addDestinationWithoutUndo(objects[1].data());
            objects[1]->property("label")->applyValue(QStringLiteral("Shelf %1").arg(i));
            // The index doubles as data: the books are named Book 2 to Book 4 and have 20, 30 and
            // 40 pages.
            for (int b = 2; b < 5; ++b) {
                objects[b]->property("name")->applyValue(QStringLiteral("Book %1").arg(b));
                objects[b]->property("pages")->applyValue(b * 10);
                library->relationship("books")->addDestinationWithoutUndo(objects[b].data());
            }
            library->relationship("magazines")->addDestinationWithoutUndo(objects[5].data());
            // Files 0, 100, 200 and so on go to the folder that the narrow filter names, the
            // others to Library.
            const QString folder = i % kSelectedEvery == 0 ? QStringLiteral("Selected") : QStringLiteral("Library");
            const QString path = QStringLiteral("%1/%2/%3.xml").arg(mFolder.path(), folder, library->id().toString());
            writeFile(library, path, QStringLiteral("Test.A"));
            files.append(path);
            // Only after the write, which still needs the links to reach the shelf, the books and
            // the magazine.
            unlink(objects);
        }
        // File names are random ids, so creation order means nothing. Sorting puts the Library
        // files ahead of the Selected ones.
        files.sort();
    }

    QString folder() const { return mFolder.path(); }

    // Removes the generated files when the project is destroyed, at the end of the process.
    QTemporaryDir mFolder;
    QStringList files;
};

GeneratedProject& project()
{
    static GeneratedProject sProject;
    return sProject;
}

// Builds the step from text, with the same filter in all three mappings so that a library is
// selected together with its books and magazines. The filter is pasted in unescaped and must be
// valid inside a quoted XML attribute.
std::unique_ptr<MigrationModel> stepSelecting(const char* filter)
{
    QBuffer buffer;
    buffer.setData(QByteArray(R"(<model source="Test.A" destination="Test.B" transferUnaffectedSource="true">
        <mapping source="Library" destination="Collection" retainId="true" fileFilter=")")
        + filter + R"(">
            <policy name="LightWeightMigrationPolicy">
                <propertyMapping from="title" to="name"/>
                <propertyMapping from="shelf.label" to="shelfLabel"/>
                <propertyMapping from="volume" to="mix.volume"/>
                <relationshipMapping from="books" to="items"/>
                <relationshipMapping from="magazines" to="items"/>
            </policy>
        </mapping>
        <mapping source="Book" retainId="true" fileFilter=")"
        + filter + R"("><policy name="LightWeightMigrationPolicy"/></mapping>
        <mapping source="Magazine" retainId="true" fileFilter=")"
        + filter + R"("><policy name="LightWeightMigrationPolicy"/></mapping>
    </model>)");
    // Opened after the data is set, because a buffer that is already open ignores new data.
    buffer.open(QIODevice::ReadOnly);
    return std::unique_ptr<MigrationModel>(MigrationModel::read(&buffer));
}

// Seconds of one step over the project into a fresh staging folder.
double timeStep(MigrationModel& step)
{
    // A new folder per call keeps one run from finding another's output. It is removed on return,
    // after the time has been taken.
    QTemporaryDir staging;
    MigrationTask task;
    task.source = QStringLiteral("Test.A");
    task.target = QStringLiteral("Test.B");
    task.files = project().files;
    task.projectDirectory = QDir(project().folder());
    task.stagingDirectory = QDir(staging.path());
    task.manager = &manager();
    task.stepCount = 1;
    QElapsedTimer timer;
    // Started once the task is filled in, so neither the setup nor the generation of the project
    // is counted.
    timer.start();
    runMigrationStep(step, task);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // Holds for the narrow step as well: files its filter leaves out must still be in the task's
    // list afterwards.
    if (task.files.size() != project().files.size())
        qFatal("the step lost files");
    return seconds;
}

// Seconds of reading every file with the object reader and writing it back with the writer.
double timeReadAndWrite()
{
    QTemporaryDir output;
    std::unique_ptr<Model> model(manager().createModelCopy(QStringLiteral("Test.A")));
    QElapsedTimer timer;
    timer.start();
    int index = 0;
    for (const QString& path : project().files) {
        // A new provider for each file, so placeholders from one file do not pile up over the run.
        ManagedObjectPlaceholderProvider provider;
        const ManagedObjectFileReader reader(model.get(), &provider, ManagedObjectFileReader::GenericMode);
        const ManagedObjectBuildResult result = reader.readFile(path);
        if (result.objects.isEmpty())
            qFatal("unreadable %s", qPrintable(path));
        // The first object read is taken as the file's root. Output names are a running number,
        // 0.xml, 1.xml and so on, in one flat folder.
        writeFile(result.objects.first().data(), QStringLiteral("%1/%2.xml").arg(output.path()).arg(index++),
            QStringLiteral("Test.A"));
        // Counted in the time, since it happens inside the loop for each file.
        unlink(result.objects);
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_MigrationStepAgainstReadAndWrite(benchmark::State& state)
{
    // Generates the project now. The baseline first asks for it with its timer already running, so
    // the first round would otherwise include the generation.
    project();
    const auto step = stepSelecting("Library/|Selected/");
    double stepSeconds = 0;
    double baseSeconds = 0;
    for (auto _ : state) {
        // Baseline and step alternate within each iteration, so a slow spell of the machine tends
        // to touch both.
        const double base = timeReadAndWrite();
        const double migrated = timeStep(*step);
        baseSeconds += base;
        stepSeconds += migrated;
        // Only the step counts as the benchmark's time. The baseline shows up in the counters
        // alone.
        state.SetIterationTime(migrated);
    }
    state.counters["files"] = kFiles;
    state.counters["readWriteSeconds"] = baseSeconds / double(state.iterations());
    // A ratio of sums, so the iteration count cancels out: 2 s of baseline and 3 s of step in each
    // round give 1.5.
    state.counters["stepOverReadWrite"] = stepSeconds / baseSeconds;
}
BENCHMARK(BM_MigrationStepAgainstReadAndWrite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(ZevoBench::iterations(3));

void BM_MigrationStepSelectingOnePercent(benchmark::State& state)
{
    project();
    const auto all = stepSelecting("Library/|Selected/");
    const auto few = stepSelecting("Selected/");
    double allSeconds = 0;
    double fewSeconds = 0;
    for (auto _ : state) {
        const double narrow = timeStep(*few);
        allSeconds += timeStep(*all);
        fewSeconds += narrow;
        state.SetIterationTime(narrow);
    }
    // Near 0.01 the cost follows the number of selected files; near 1 the narrow step costs as
    // much as the full one.
    state.counters["onePercentOverAll"] = fewSeconds / allSeconds;
}
BENCHMARK(BM_MigrationStepSelectingOnePercent)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(ZevoBench::iterations(3));

} // namespace

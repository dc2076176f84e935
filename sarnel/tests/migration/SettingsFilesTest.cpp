// The global settings file: an older one migrated through the chain and loaded, a current
// one preferred, the file replaced as a whole, and a folder where nothing can be written.
#include "MigrationTestSupport.h"

#include "Framework/UserDataPath.h"
#include "GlobalSettingsFiles.h"
#include "ManagedObjectWriteFilter.h"
#include "ManagedObjectXmlWriter.h"
#include "MigrationContext.h"
#include "RemapAsyncCutoffAndLoopingPolicy.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace migration_test;

namespace {

// A settings file of the manager's named model holding one object of the entity with the value.
void writeSettingsObject(const QString& path, const ModelManager& manager, const QString& modelName,
    const char* entity, const char* property, const QVariant& value)
{
    // The object below is created from an entity of this copy, so the copy is declared first:
    // locals go in reverse order, and the object is gone before its model.
    std::unique_ptr<Model> model(manager.createModelCopy(modelName));
    // A failed assertion returns from this helper only. A caller that must stop as well wraps the
    // call in ASSERT_NO_FATAL_FAILURE, as the test over the shipped versions does.
    ASSERT_TRUE(model);
    ManagedObjectPtr object(
        model->entity(QString::fromLatin1(entity))->createGenericInstance(QUuid::createUuid()));
    object->property(property)->applyValue(value);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const GlobalSettingsFilter filter;
    ManagedObjectXmlWriter writer;
    // The header carries the model name as plain text. FilesOfUnknownVersionsArePassedOver relies
    // on that when it swaps the name in the finished bytes.
    writer.writeHeader(&file, modelName, &filter);
    writer.writeObject(object.data());
    writer.finish();
}

// A settings file of the named fixture model whose preferences object has the zoom given.
void writeSettings(const QString& path, const QString& modelName, int zoom)
{
    writeSettingsObject(path, fixtureManager(), modelName, "Prefs", "zoom", zoom);
}

// Gives -1 when the current model holds no Prefs object, so the zooms the tests write are all
// positive and cannot be mistaken for "nothing loaded".
int loadedZoom(const ModelManager& manager)
{
    const ManagedObject* prefs = manager.currentModel()->entity(QStringLiteral("Prefs"))->singletonInstance();
    return prefs ? prefs->intPropertyValue("zoom") : -1;
}

// Every test starts with an empty settings folder. The files have to be in place before
// startManager(), because the manager reads them while it loads; a file written later would not
// take part.
class SettingsFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Called for its effect alone: whatever the first use of the shared manager does is over
        // before the folder is emptied and filled.
        fixtureManager();
        folder = userDataPath(QStringLiteral("Settings"));
        // Removing takes the folder itself away too, and QFile creates no folders, so it has to be
        // made again before a test can write into it.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
    // Runs after a failed assertion as well, so a broken test leaves no settings behind for the
    // next one.
    void TearDown() override { QDir(folder).removeRecursively(); }

    QString file(const QString& name) const { return QDir(folder).filePath(name); }

    // A manager over the fixture schemas, which loads the settings as it starts.
    static std::unique_ptr<ModelManager> startManager()
    {
        auto manager = std::make_unique<ModelManager>();
        manager->load(QStringLiteral(":/MigrationTests"));
        return manager;
    }

    QString folder;
};

} // namespace

TEST_F(SettingsFilesTest, AnOlderFileIsMigratedThroughTheChainAndLoaded)
{
    // Only the oldest version exists, so a zoom of 7 in the current model must have come through
    // Test.B to Test.C. The result is also left on disk as Test.C.config, with a header that names
    // the new schema.
    writeSettings(file("Test.A.config"), "Test.A", 7);
    auto manager = startManager();
    EXPECT_EQ(loadedZoom(*manager), 7);
    ASSERT_TRUE(QFileInfo::exists(file("Test.C.config")));
    EXPECT_EQ(readObjectFileHeader(file("Test.C.config")), QStringLiteral("Test.C"));
    EXPECT_TRUE(QFileInfo::exists(file("Test.A.config"))) << "the old file stays";
}

TEST_F(SettingsFilesTest, ACurrentFileIsLoadedAndOlderOnesIgnored)
{
    // The two zooms differ, so the loaded value tells which file was taken. The older version is
    // written last, so picking the most recently written file would give 7 and fail.
    writeSettings(file("Test.C.config"), "Test.C", 9);
    writeSettings(file("Test.A.config"), "Test.A", 7);
    auto manager = startManager();
    EXPECT_EQ(loadedZoom(*manager), 9);
    EXPECT_FALSE(QFileInfo::exists(file("Test.B.config"))) << "nothing was migrated";
}

TEST_F(SettingsFilesTest, FilesOfUnknownVersionsArePassedOver)
{
    // Two kinds of unusable file: one that is no settings file at all, and one that is well formed
    // but names a schema the manager does not hold.
    writeAll(file("broken.config"), "not a settings file");
    writeSettings(file("Other.config"), "Test.A", 3);
    // The writer needs a model that exists, so the file is first written as Test.A and only then
    // renamed to Test.Z in its bytes.
    QByteArray bytes = readAll(file("Other.config")).replace("Test.A", "Test.Z");
    writeAll(file("Other.config"), bytes);
    auto manager = startManager();
    EXPECT_EQ(loadedZoom(*manager), -1) << "no settings object until one is asked for";
    EXPECT_FALSE(QFileInfo::exists(file("Test.C.config")));
}

TEST_F(SettingsFilesTest, AFolderWhereNothingCanBeWrittenEndsWithTheDefaults)
{
    writeSettings(file("Test.A.config"), "Test.A", 7);
    // The first step's output cannot be created: a folder stands in its place.
    QDir().mkpath(file("Test.B.config"));
    // A folder in the way stops the write for every user, while withdrawn write permission would
    // not stop an administrator. The chain ends at its first step, so Test.C.config is not made
    // and the zoom of 7 is not taken over from the old file either.
    auto manager = startManager();
    EXPECT_EQ(loadedZoom(*manager), -1);
    EXPECT_FALSE(QFileInfo::exists(file("Test.C.config")));
}

TEST_F(SettingsFilesTest, WritingReplacesTheFileOfTheCurrentVersion)
{
    writeSettings(file("Test.C.config"), "Test.C", 4);
    auto manager = startManager();
    ASSERT_EQ(loadedZoom(*manager), 4);
    ManagedObject* prefs = manager->currentModel()->entity(QStringLiteral("Prefs"))->singletonInstance();
    prefs->property("zoom")->applyValue(12);
    manager->writeSettings();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList { "Test.C.config" }) << "no temporary file is left";
    // The first manager is gone before the second starts, so the 12 can only come from the file.
    manager.reset();

    auto again = startManager();
    EXPECT_EQ(loadedZoom(*again), 12);
}

TEST_F(SettingsFilesTest, ASettingsFileOfEveryShippedOlderVersionIsMigratedThroughTheToolsChain)
{
    // Made before the loop, so that its first use does not fall between emptying the folder and
    // loading from it.
    shippedManager();
    for (const char* version : { "Sarnel.1.DeveloperPreview.0", "Sarnel.01.03.01", "Sarnel.01.05.00",
             "Sarnel.01.07.00", "Sarnel.01.08.00" }) {
        SCOPED_TRACE(version);
        // Each pass leaves a Sarnel.01.09.00.config behind. A current file is preferred over older
        // ones, so without this the next version would seem to migrate while the previous result
        // was being loaded.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString name = QString::fromLatin1(version);
        ASSERT_NO_FATAL_FAILURE(writeSettingsObject(file(name + QStringLiteral(".config")), shippedManager(),
            name, "EditorSettings", "sampleEditor", QStringLiteral("/usr/bin/waveeditor")));
        auto manager = std::make_unique<ModelManager>();
        manager->load(QStringLiteral(":/ManagedObjectModel"));
        const ManagedObject* loaded
            = manager->currentModel()->entity(QStringLiteral("EditorSettings"))->singletonInstance();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(
            loaded->property("sampleEditor")->value().toString(), QStringLiteral("/usr/bin/waveeditor"));
        EXPECT_EQ(readObjectFileHeader(file("Sarnel.01.09.00.config")), QStringLiteral("Sarnel.01.09.00"));
    }
}

// The settings file's task has no project folder, so no project file of whatever folder the
// tool runs in makes it an old project.
TEST_F(SettingsFilesTest, TheSettingsTaskHasNoProjectFolderAndCountsAsNoOldProject)
{
    QTemporaryDir elsewhere;
    writeAll(QDir(elsewhere.path()).filePath(QStringLiteral("Old.kavro")),
        "<?xml version=\"1.0\"?>\n<objects serializationModel=\"Sarnel.01.03.01\"/>\n");
    const QString before = QDir::currentPath();
    // A default QDir stands for the current directory. Running inside a folder with an old project
    // file shows that a task without a project folder does not pick that file up by accident.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    struct Case
    {
        const char* what;
        bool projectFolder;
        bool old;
    };
    // Both cases see the same Old.kavro of 01.03.01; only the task with its project directory set
    // may count as old. The settings task leaves the directory untouched, and
    // hasProjectDirectory() has to tell the two apart.
    for (const Case c : { Case { "a settings task", false, false }, Case { "a project task", true, true } }) {
        SCOPED_TRACE(c.what);
        MigrationTask task;
        task.source = QStringLiteral("Sarnel.01.08.00");
        task.target = QStringLiteral("Sarnel.01.09.00");
        task.manager = &shippedManager();
        if (c.projectFolder)
            task.projectDirectory = QDir(elsewhere.path());
        EXPECT_EQ(task.hasProjectDirectory(), c.projectFolder);
        MigrationContext context(task);
        RemapAsyncCutoffAndLoopingPolicy policy;
        EXPECT_EQ(policy.isOldProject(context), c.old);
    }
    // Restored before the temporary folder is removed, since some platforms refuse to delete the
    // current directory. The loop uses only EXPECT checks, so no failed check there returns early
    // and skips this line.
    QDir::setCurrent(before);
}

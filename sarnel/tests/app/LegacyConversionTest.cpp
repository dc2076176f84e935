// Opening files of the older tool: the progress dialog names the kind of file, the data set
// needs its temporary folder, a legacy file converts, migrates and opens with the decoder's
// messages, and a file that does not decode ends with the message that names the kind and the
// file, leaving the data set without a project.
#include "WorkspaceDataSet.h"
#include "../persistence/PersistenceTestSupport.h"
#include "CommandLineRunner.h"
#include "Exception.h"
#include "MessageBoxInterceptor.h"
#include "FileSystem.h"
#include "MigrationModel.h"
#include "MigrationTask.h"
#include "ModelManager.h"
#include "ProgressDialog.h"
#include "Workspace.h"
#include "ProjectTestSupport.h"
#include "../audio/WarningCatcher.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records the titles of the progress dialogs shown while it lives.
class ProgressTitles : public QObject
{
public:
    ProgressTitles() { qApp->installEventFilter(this); }
    ~ProgressTitles() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A progress dialog shows as it is made, so its title may come just after.
        auto* dialog = qobject_cast<ProgressDialog*>(watched);
        if (dialog && !dialog->windowTitle().isEmpty()
            && (event->type() == QEvent::Show || (event->type() == QEvent::WindowTitleChange && dialog->isVisible())))
            titles.append(dialog->windowTitle());
        return false;
    }

    QStringList titles;
};

// Continues the migration an opened project asks for.
class ContinueMigration : public MessageBoxInterceptor
{
public:
    int answerMessageBox(QMessageBox* box) override
    {
        if (box->buttonText(QMessageBox::Yes) != QLatin1String("Continue"))
            return 0;
        ++asked;
        return int(QMessageBox::Yes);
    }
    int asked = 0;
};

class LegacyConversionTest : public ProjectFolderTest
{
protected:
    // A truncated legacy file unless told otherwise.
    QString legacyFile(const char* name, const QByteArray& contents = "<?xml version=\"1.0\"?>\n<project><name>P")
    {
        const QString path = QDir(folder.path()).filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }

    persistence_test::RecordingInterceptor boxes;
};

} // namespace

TEST_F(LegacyConversionTest, EachKindOfUndecodableLegacyFileEndsWithItsConversionMessage)
{
    const struct
    {
        const char* name;
        const char* title;
        const char* kind;
    } cases[] = {
        { "Old.zjm", "Opening Morvik Workspace", "workspace" },
        { "Old.vkr", "Opening Morvik Project", "project" },
        { "Upper.VKR", "Opening Morvik Project", "project" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = legacyFile(c.name);
        boxes.texts.clear();
        ProgressTitles shown;
        {
            WorkspaceDataSet opened(path, nullptr);
            EXPECT_EQ(opened.workspace(), nullptr);
            EXPECT_TRUE(opened.loadWarnings().isEmpty());
        }
        EXPECT_EQ(shown.titles, QStringList { QString::fromLatin1(c.title) });
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.texts.first(),
            QStringLiteral("An error occurred while opening Morvik %1 \"%2\".").arg(QString::fromLatin1(c.kind), path));
        // Nothing is written beside the legacy file.
        EXPECT_FALSE(QDir(folder.path()).exists(QStringLiteral("Metadata")));
    }
}

TEST_F(LegacyConversionTest, ALegacyProjectConvertsMigratesAndOpensWithItsMessages)
{
    const QByteArray project
        = "<?xml version=\"1.0\"?>\n<project><name>Game</name><version>4</version>"
          "<eventcategory><name>Music</name></eventcategory>"
          "<sounddef><name>Step</name><waveform><filename>step.wav</filename><weight>1</weight></waveform></sounddef>"
          "<eventgroup><name>Level</name><event><name>Door</name><category>Music</category>"
          "<layer><name>L</name><sound><name>Step</name><loopmode>1</loopmode></sound>"
          "<envelope><name>E</name><dsp_name>Foo</dsp_name><parametername>p</parametername>"
          "<point>0,1,0</point><point>1,0,0</point></envelope>"
          "<envelope><name>C</name><dsp_name>Zevo Lowpass</dsp_name><parametername>p</parametername>"
          "<point>0,1,0,0</point><point>1,0.5,0,0</point></envelope></layer>"
          "<parameter><name>p</name><rangemin>0</rangemin><rangemax>1</rangemax><velocity>0</velocity>"
          "<sustainpoint><value>0.5</value></sustainpoint></parameter>"
          "</event></eventgroup>"
          "<soundbank><name>SFX</name><waveform><filename>step.wav</filename></waveform></soundbank>"
          "<reverbdef><name>Hall</name></reverbdef></project>\n";
    const QString path = legacyFile("Game.vkr", project);
    // The converted project is of the first release schema: like any older project it asks before
    // it migrates on.
    ContinueMigration migration;
    WarningCatcher warnings;
    WorkspaceDataSet opened(path, nullptr);
    ASSERT_NE(opened.workspace(), nullptr) << qPrintable(boxes.texts.join(QLatin1Char('\n')));
    EXPECT_EQ(migration.asked, 1);
    // Every step's progress text is whole (a text without a place for the file name took one).
    EXPECT_FALSE(warnings.caught().join(QLatin1Char('\n')).contains(QStringLiteral("QString::arg")))
        << qPrintable(warnings.caught().join(QLatin1Char('\n')));
    EXPECT_EQ(opened.workspace()->displayName(), QStringLiteral("Game.vkr"));
    // What the conversion cannot carry over waits for the project window.
    EXPECT_EQ(opened.loadWarnings(),
        QStringList({ "Event 'Game/Level/Door' contains a parameter with sustain points and a velocity of zero.",
            "The event \"Game/Level/Door\" uses the following unsupported dsp: Foo" }))
        << opened.loadWarnings().join(QLatin1Char('\n')).toStdString();
    // The converted project holds its event, bank and category bus in the current schema.
    const QDir converted(opened.fileSystem()->sourceDirectory());
    EXPECT_TRUE(converted.absolutePath().contains(QStringLiteral("MorvikToSarnel"))) << qPrintable(converted.absolutePath());
    QStringList texts;
    // The version chain writes into the conversion folder's ".unsaved".
    QDirIterator files(converted.filePath(QStringLiteral(".unsaved")), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            texts.append(QString::fromUtf8(file.readAll()));
    }
    const QString all = texts.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("<value>Door</value>")));
    EXPECT_TRUE(all.contains(QStringLiteral("<value>Game_SFX</value>")));
    EXPECT_TRUE(all.contains(QStringLiteral("<value>Music</value>")));
    // The low-pass envelope is a low-pass effect on the layer with its cutoff automated.
    EXPECT_TRUE(all.contains(QStringLiteral("class=\"LowpassEffect\""))) << qPrintable(all.left(2000));
    EXPECT_TRUE(all.contains(QStringLiteral("<value>cutoff</value>")));
    EXPECT_TRUE(all.contains(QStringLiteral("serializationModel=\"%1\"").arg(ModelManager::instance()->currentModelName())));
    // Nothing is written beside the legacy file.
    EXPECT_FALSE(QDir(folder.path()).exists(QStringLiteral("Metadata")));
}

TEST_F(LegacyConversionTest, WithoutItsTemporaryFolderTheDataSetRefusesToConvert)
{
    const QString path = legacyFile("Old.vkr");
    // The per-user folder lies below a plain file, so no temporary folder can be made there.
    QTemporaryDir blocked;
    ASSERT_TRUE(blocked.isValid());
    const QString plainFile = QDir(blocked.path()).filePath(QStringLiteral("file"));
    {
        QFile file(plainFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    qputenv("LOCALAPPDATA", plainFile.toUtf8());
    {
        WorkspaceDataSet opened(path, nullptr);
        EXPECT_EQ(opened.workspace(), nullptr);
    }
    qputenv("LOCALAPPDATA", userData.path().toUtf8());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.first().startsWith(QStringLiteral("Unable to create project temporary directory in \"")))
        << boxes.texts.first().toStdString();
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("UnsavedProjects")));
}

namespace {

// Guards an open that must not read the FIFOs: when it has not returned within the bound, the
// guard opens each FIFO's writing end and closes it again, so that a reader waiting in open()
// goes on to an empty file. The open then returns and the test fails instead of hanging.
class FifoGuard
{
public:
    FifoGuard(const QStringList& fifos, std::chrono::seconds bound)
        : mThread([this, fifos, bound] { watch(fifos, bound); })
    {
    }
    ~FifoGuard() { finish(); }

    // Ends the guard once the open returned; true when it had to free a reader.
    bool finish()
    {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mDone = true;
        }
        mChanged.notify_all();
        if (mThread.joinable())
            mThread.join();
        return mFreed;
    }

private:
    void watch(const QStringList& fifos, std::chrono::seconds bound)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (mChanged.wait_for(lock, bound, [this] { return mDone; }))
            return;
        mFreed = true;
        // A reader may open the FIFO again: it is freed each time until the open returns.
        do {
            for (const QString& fifo : fifos) {
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        } while (!mChanged.wait_for(lock, std::chrono::milliseconds(20), [this] { return mDone; }));
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mDone = false;
    bool mFreed = false;
    std::thread mThread;
};

} // namespace

// A FIFO (or any file that is not a regular one) named as the project, or named as a project by a
// legacy workspace, is refused before it is read: reading one waits for a writer that never comes.
TEST_F(LegacyConversionTest, AFifoIsRefusedBeforeItIsRead)
{
    const auto fifo = [this](const char* name) {
        const QString path = QDir(folder.path()).filePath(QString::fromLatin1(name));
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << name;
        return path;
    };
    const QString notRegular = QStringLiteral("Failed to open \"%1\": it is not a regular file.");
    for (const char* name : { "Pipe.kavro", "Pipe.vkr", "Pipe.zjm" }) {
        SCOPED_TRACE(name);
        const QString path = fifo(name);
        boxes.texts.clear();
        FifoGuard guard({ path }, std::chrono::seconds(10));
        {
            WorkspaceDataSet opened(path, nullptr);
            EXPECT_EQ(opened.workspace(), nullptr);
        }
        EXPECT_FALSE(guard.finish()) << "the open read the FIFO";
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.texts.first().toStdString(), notRegular.arg(path).toStdString());
    }

    // A workspace that names a FIFO as its project opens without it and says why.
    const QString project = fifo("Listed.vkr");
    const QString workspace = legacyFile("Listed.zjm",
        "<?xml version=\"1.0\"?>\n<workspace><project><filename>Listed.vkr</filename></project></workspace>\n");
    boxes.texts.clear();
    ContinueMigration migration;
    FifoGuard guard({ project }, std::chrono::seconds(10));
    WorkspaceDataSet opened(workspace, nullptr);
    EXPECT_FALSE(guard.finish()) << "the open read the FIFO";
    EXPECT_NE(opened.workspace(), nullptr) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(opened.loadWarnings(), QStringList { notRegular.arg(project) })
        << opened.loadWarnings().join(QLatin1Char('\n')).toStdString();
}

namespace {

const char kUnsupported[] = "The event \"Door\" uses the following unsupported effect: Chorus";

// Stands in for the legacy import: an empty legacy project, with a warning.
ManagedObjectPtr decodeEmptyLegacyProject(QIODevice*, bool isWorkspace, const QString&, QStringList& warnings)
{
    Model* model = ModelManager::instance()->model(isWorkspace ? QStringLiteral("MorvikWorkspace") : QStringLiteral("MorvikProject"));
    Entity* entity = model ? model->entity(isWorkspace ? QStringLiteral("Workspace") : QStringLiteral("Project")) : nullptr;
    if (!entity)
        return ManagedObjectPtr();
    warnings.append(QString::fromLatin1(kUnsupported));
    return ManagedObjectPtr(entity->createGenericInstance(QUuid::createUuid()));
}

// Stands in for the legacy migration step (replacing it in the shared model manager until the
// test ends): fails, or turns the input into a copy of a saved project.
class LegacyStep : public MigrationModel
{
public:
    explicit LegacyStep(const QString& savedProjectFolder)
        : MigrationModel(QStringLiteral("MorvikProject->Sarnel.01.03.01"), QStringLiteral("MorvikProject"),
            QStringLiteral("Sarnel.01.03.01"))
        , mSaved(savedProjectFolder)
    {
    }

    void migrate(MigrationTask& task) override
    {
        inputs = task.files;
        output = task.stagingDirectory.absolutePath();
        if (mSaved.isEmpty())
            throw Exception(QStringLiteral("no legacy policies"));
        EXPECT_TRUE(copyFolder(mSaved, output));
        EXPECT_TRUE(QFile::rename(QDir(output).filePath(QStringLiteral("Game.kavro")),
            QDir(output).filePath(QStringLiteral("ProjectData.kavro"))));
        task.files.clear();
        task.source = destination;
        task.target = destination;
    }

    static QStringList inputs;
    static QString output;

private:
    QString mSaved;
};

QStringList LegacyStep::inputs;
QString LegacyStep::output;

class DecodedLegacyConversionTest : public LegacyConversionTest
{
protected:
    void SetUp() override
    {
        LegacyConversionTest::SetUp();
        WorkspaceDataSet::setLegacyDecoder(decodeEmptyLegacyProject);
    }
    void TearDown() override
    {
        WorkspaceDataSet::setLegacyDecoder(nullptr);
        restoreLegacyStep();
    }

    // The shared model manager's legacy step again, read from its model file, in place of the stand-in: later
    // tests of the run convert with the real one.
    static void restoreLegacyStep()
    {
        const QDir models(QString::fromLatin1(ModelManager::DefaultModelFolder));
        for (const QString& name : models.entryList({ QStringLiteral("*.mmodel") }, QDir::Files)) {
            QFile file(models.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            std::unique_ptr<MigrationModel> read(MigrationModel::read(&file));
            if (read && read->source == QLatin1String("MorvikProject"))
                ModelManager::instance()->addMigrationModel(read.release());
        }
        ASSERT_EQ(dynamic_cast<LegacyStep*>(ModelManager::instance()->migrationModel(
                      QStringLiteral("MorvikProject"), QStringLiteral("Sarnel.01.03.01"))),
            nullptr);
    }
};

} // namespace

TEST_F(DecodedLegacyConversionTest, TheDecodedProjectIsMigratedInAConversionFolderOfItsOwnWhichAFailureDiscards)
{
    ASSERT_NE(ModelManager::instance()->model(QStringLiteral("MorvikProject")), nullptr);
    ModelManager::instance()->addMigrationModel(new LegacyStep(QString()));
    const QString path = legacyFile("Old.vkr");
    WorkspaceDataSet opened(path, nullptr);
    // A migration that fails ends the open with the migration's own message.
    EXPECT_EQ(opened.workspace(), nullptr);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts.first(), QStringLiteral("no legacy policies"));
    EXPECT_EQ(opened.loadWarnings(), QStringList { QString::fromLatin1(kUnsupported) });

    // The decoded objects went into one object file of the legacy model in the temporary folder.
    const QDir temporary(opened.fileSystem()->temporaryDirectoryPath());
    QFile intermediate(temporary.filePath(QStringLiteral("Old.vkr")));
    ASSERT_TRUE(intermediate.open(QIODevice::ReadOnly));
    const QByteArray written = intermediate.readAll();
    EXPECT_TRUE(written.contains("serializationModel=\"MorvikProject\"")) << written.constData();
    EXPECT_TRUE(written.contains("Project")) << written.constData();
    // The migration wrote into a conversion folder named by a new id, which the failure discarded.
    const QFileInfo conversion(LegacyStep::output);
    EXPECT_EQ(conversion.absolutePath(), QDir(temporary.filePath(QStringLiteral("MorvikToSarnel"))).absolutePath());
    EXPECT_FALSE(QUuid(conversion.fileName()).isNull()) << LegacyStep::output.toStdString();
    EXPECT_FALSE(conversion.exists());
    EXPECT_TRUE(QDir(temporary.filePath(QStringLiteral("MorvikToSarnel"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    // Nothing is written beside the legacy file.
    EXPECT_FALSE(QDir(folder.path()).exists(QStringLiteral("Metadata")));
    EXPECT_FALSE(QDir(folder.path()).exists(QStringLiteral("MorvikToSarnel")));
}

TEST_F(DecodedLegacyConversionTest, TheMigratedProjectOpensUnderTheLegacyFilesName)
{
    // A saved project stands for what the migration makes of the legacy file.
    const QString saved = QDir(folder.path()).filePath(QStringLiteral("saved"));
    {
        WorkspaceDataSet created;
        ASSERT_NE(created.workspace(), nullptr);
        ASSERT_TRUE(created.saveAs(QDir(saved).filePath(QStringLiteral("Game.kavro"))));
    }
    ModelManager::instance()->addMigrationModel(new LegacyStep(saved));
    const QString path = legacyFile("Old.vkr");
    WorkspaceDataSet opened(path, nullptr);
    ASSERT_NE(opened.workspace(), nullptr) << qPrintable(boxes.texts.join(QLatin1Char('\n')));
    EXPECT_TRUE(boxes.texts.isEmpty());
    const QDir temporary(opened.fileSystem()->temporaryDirectoryPath());
    EXPECT_EQ(LegacyStep::inputs, QStringList { temporary.filePath(QStringLiteral("Old.vkr")) });
    EXPECT_TRUE(LegacyStep::output.startsWith(temporary.filePath(QStringLiteral("MorvikToSarnel/")))) << LegacyStep::output.toStdString();
    // The project opened from the conversion folder keeps the legacy file's name, and the
    // decoder's warnings wait for the project window.
    EXPECT_EQ(QDir(opened.fileSystem()->sourceDirectory()).absolutePath(), QDir(LegacyStep::output).absolutePath());
    EXPECT_EQ(opened.workspace()->displayName(), QStringLiteral("Old.vkr"));
    EXPECT_EQ(opened.loadWarnings(), QStringList { QString::fromLatin1(kUnsupported) });
}


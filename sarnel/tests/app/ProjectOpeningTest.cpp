// Opening a project with unsaved work left in its staging folder: recovered or ignored, the
// files a migration left are finalised, and exactly the files that need writing are marked for
// the next save. Closing a project takes its object graph apart.
#include "WorkspaceDataSet.h"
#include "../persistence/PersistenceTestSupport.h"
#include "FileSystem.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedRelationship.h"
#include "MessageBoxInterceptor.h"
#include "Model/Mixer.h"
#include "Model/MixerMaster.h"
#include "ProjectTestSupport.h"
#include "UndoStack.h"
#include "UnitOfWork.h"
#include "Workspace.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QMessageBox>
#include <QTemporaryDir>

namespace {

const QString kUnsavedWork = QStringLiteral("There is unsaved work available for loading.");

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ProjectOpeningTest : public ProjectFolderTest
{
protected:
    void SetUp() override
    {
        ProjectFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        WorkspaceDataSet created;
        ASSERT_NE(created.workspace(), nullptr);
        ASSERT_TRUE(created.saveAs(projectFile()));
    }

    QString path(const QString& relative) const { return QDir(folder.path()).filePath(relative); }

    // A staged copy of the master bus's file with the bus renamed, and the mapping file that
    // offers it as unsaved work.
    void stageRenamedMasterBus()
    {
        const QString saved = path(QStringLiteral("Metadata/Master.xml"));
        const QString staged = path(QStringLiteral(".unsaved/Metadata/Master.xml"));
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral(".unsaved/Metadata")));
        ASSERT_TRUE(QFile::copy(saved, staged));
        ASSERT_TRUE(replaceInFile(staged, "Master Bus", "Recovered Bus"));
        // Text that a rewrite of the file drops.
        ASSERT_TRUE(replaceInFile(staged, "?>", "?>\n<!-- staged -->"));
        // The mapping file as the tool writes it: a count, then saved and staged path pairs.
        QFile mapping(path(QStringLiteral(".unsaved/metadataFileMapping.data")));
        ASSERT_TRUE(mapping.open(QIODevice::WriteOnly));
        QDataStream stream(&mapping);
        stream << quint32(1) << saved << staged;
    }

    static QString masterBusName(const WorkspaceDataSet& dataSet)
    {
        auto* mixer = qobject_cast<Mixer*>(dataSet.workspace()->mixer());
        return mixer && mixer->masterBus() ? mixer->masterBus()->name() : QString();
    }

    // The project-relative paths of the files the next save writes.
    static QStringList filesToWrite(const WorkspaceDataSet& dataSet)
    {
        QStringList paths;
        for (ManagedObjectFileMapper* file : dataSet.unitOfWork()->uncommittedFiles())
            paths.append(file->contentFile().savedRelativePath());
        paths.sort();
        return paths;
    }

};

} // namespace

TEST_F(ProjectOpeningTest, ASavedProjectOpensWithNothingToWrite)
{
    persistence_test::RecordingInterceptor boxes;
    WorkspaceDataSet opened(projectFile(), nullptr);
    ASSERT_NE(opened.workspace(), nullptr) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(filesToWrite(opened), QStringList());
    EXPECT_FALSE(opened.hasUnsavedChanges());
    EXPECT_EQ(opened.undoStack()->count(), 0);
}

TEST_F(ProjectOpeningTest, AFileMissingOnDiskIsWrittenByTheNextSave)
{
    // The singleton is made again on recovery; its new file must reach the disk.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("Metadata/Tags.xml"))));
    persistence_test::RecordingInterceptor boxes;
    WorkspaceDataSet opened(projectFile(), nullptr);
    ASSERT_NE(opened.workspace(), nullptr) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(filesToWrite(opened).contains(QStringLiteral("Metadata/Tags.xml")))
        << filesToWrite(opened).join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(opened.unitOfWork()->save());
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Metadata/Tags.xml"))));
}

TEST_F(ProjectOpeningTest, UnsavedWorkIsRecoveredOrIgnoredAsTheUserSays)
{
    const struct
    {
        const char* what;
        bool recover;
        QString busName;
        QStringList toWrite;
    } cases[] = {
        { "recovered", true, QStringLiteral("Recovered Bus"), { QStringLiteral("Metadata/Master.xml") } },
        { "ignored", false, QStringLiteral("Master Bus"), {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(stageRenamedMasterBus());
        QuestionAnswer answer(kUnsavedWork, c.recover ? QMessageBox::Yes : QMessageBox::Ignore);
        {
            WorkspaceDataSet opened(projectFile(), nullptr);
            ASSERT_NE(opened.workspace(), nullptr) << answer.texts.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(answer.texts.size(), 1);
            EXPECT_EQ(masterBusName(opened), c.busName);
            EXPECT_EQ(filesToWrite(opened), c.toWrite);
            EXPECT_EQ(QFileInfo::exists(path(QStringLiteral(".unsaved"))), c.recover);
            // The recovered work stays unsaved work until it is saved.
            EXPECT_EQ(opened.hasUnsavedChanges(), c.recover);
            ASSERT_TRUE(opened.unitOfWork()->save());
        }
        EXPECT_EQ(fileBytes(path(QStringLiteral("Metadata/Master.xml"))).contains("Recovered Bus"), c.recover);
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral(".unsaved/metadataFileMapping.data"))));
        // Back to the saved project for the next case.
        if (c.recover) {
            ASSERT_TRUE(replaceInFile(path(QStringLiteral("Metadata/Master.xml")), "Recovered Bus", "Master Bus"));
        }
    }
}

TEST_F(ProjectOpeningTest, KeptWorkOfAnOlderVersionIsFinalisedWithoutANewMigration)
{
    ASSERT_NO_FATAL_FAILURE(loadOlderSchema());
    const QByteArray current = ModelManager::instance()->currentModelName().toLatin1();
    ASSERT_TRUE(replaceInFile(projectFile(), current, kOlderVersion));
    ASSERT_NO_FATAL_FAILURE(stageRenamedMasterBus());
    const QString staged = path(QStringLiteral(".unsaved/Metadata/Master.xml"));
    ASSERT_TRUE(fileBytes(staged).contains("<!-- staged -->"));

    QuestionAnswer answer(kUnsavedWork, QMessageBox::Yes);
    WorkspaceDataSet opened(projectFile(), nullptr);
    ASSERT_NE(opened.workspace(), nullptr) << answer.texts.join(QLatin1Char('\n')).toStdString();
    // Only the unsaved-work question: no migration prompt.
    EXPECT_EQ(answer.texts.size(), 1) << answer.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(masterBusName(opened), QStringLiteral("Recovered Bus"));
    // The staged file was written again by this version, and finalising left no undo history.
    const QByteArray rewritten = fileBytes(staged);
    EXPECT_FALSE(rewritten.contains("<!-- staged -->"));
    EXPECT_TRUE(rewritten.contains("Recovered Bus"));
    EXPECT_TRUE(rewritten.contains(current));
    EXPECT_EQ(opened.undoStack()->count(), 0);
    EXPECT_TRUE(filesToWrite(opened).contains(QStringLiteral("Metadata/Master.xml")));

    ASSERT_TRUE(opened.unitOfWork()->save());
    EXPECT_TRUE(fileBytes(path(QStringLiteral("Metadata/Master.xml"))).contains("Recovered Bus"));
}

TEST_F(ProjectOpeningTest, ClosingAProjectTakesItsObjectGraphApart)
{
    persistence_test::RecordingInterceptor boxes;
    auto opened = std::make_unique<WorkspaceDataSet>(projectFile(), nullptr);
    ASSERT_NE(opened->workspace(), nullptr);
    auto* mixer = qobject_cast<Mixer*>(opened->workspace()->mixer());
    ASSERT_NE(mixer, nullptr);
    ManagedObjectPtr master(mixer->masterBus());
    ASSERT_FALSE(master->relationshipDestinations("mixer").isEmpty());
    int linksLeft = -1;
    // The base part announces its closing after the graph was taken apart.
    QObject::connect(opened.get(), &ManagedObjectDataSet::closing, [&] {
        linksLeft = 0;
        for (ManagedRelationship* relationship : master->relationships())
            linksLeft += relationship->destinations(true).size();
        // No object may outlive its project's model.
        master.reset();
    });
    opened.reset();
    EXPECT_EQ(linksLeft, 0);
}

TEST_F(ProjectOpeningTest, AProjectThatFailsToOpenKeepsItsUnsavedWork)
{
    ASSERT_NO_FATAL_FAILURE(stageRenamedMasterBus());
    const QMap<QString, QByteArray> before = folderContents(folder.path());
    // A newer tool's project: refused before anything is read.
    ASSERT_TRUE(replaceInFile(projectFile(), ModelManager::instance()->currentModelName().toLatin1(),
        "Sarnel.99.00.00"));
    const QMap<QString, QByteArray> refused = folderContents(folder.path());
    {
        QuestionAnswer answer(kUnsavedWork, QMessageBox::Yes);
        WorkspaceDataSet opened(projectFile(), nullptr);
        EXPECT_EQ(opened.workspace(), nullptr);
        ASSERT_EQ(answer.texts.size(), 1);
        EXPECT_TRUE(answer.texts.first().contains(QStringLiteral("the version is incompatible")));
    }
    EXPECT_EQ(folderContents(folder.path()), refused);
    EXPECT_EQ(before.keys(), refused.keys());
}

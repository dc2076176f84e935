// What a crashed or killed session left in a project's staging folder, as the command-line tool meets it
// on copies of the example: work of a crashed session that it did not take on is never replaced by its
// save, and the empty folders of a killed save that was put back do not stay.
#include "CommandLineRunner.h"
#include "ExampleProjectWriter.h"
#include "FileSystem.h"
#include "ProjectTestSupport.h"
#include "RestorePoint.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QTemporaryDir>

namespace zevo_test_paths {
extern const char ZEVOSARNEL_CLI_PATH[];
extern const char EXAMPLE_PROJECT_PATH[];
extern const char PLUGIN_LIBRARIES[];
}

namespace {

class UnsavedWorkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        ASSERT_TRUE(runtime.isValid());
        ASSERT_TRUE(work.isValid());
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        project = QDir(work.path()).filePath(QStringLiteral("Example"));
        ASSERT_TRUE(QDir().mkpath(project));
        ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), project));
        QString error;
        ASSERT_TRUE(placeExamplePlugins(project, QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error))
            << error.toStdString();
    }

    CommandLineResult runCli(const QStringList& arguments) const
    {
        return runCommandLineTool(QString::fromUtf8(zevo_test_paths::ZEVOSARNEL_CLI_PATH), userData.path(),
            runtime.path(), arguments + QStringList { exampleProjectFile(project) });
    }

    QString writeScript(const QByteArray& text) const
    {
        const QString path = QDir(work.path()).filePath(QStringLiteral("script.js"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    }

    QStringList eventFiles() const
    {
        return QDir(QDir(project).filePath(QStringLiteral("Metadata/Event"))).entryList({ QStringLiteral("*.xml") }, QDir::Files, QDir::Name);
    }

    // A crashed session's work: staged copies of the first `count` event files, edited, and the maps that
    // name them, as the windowed tool leaves them to recover.
    void stageCrashedWork(int count) const
    {
        // Neither file system may clear the staging folder it is made for when it goes.
        FileSystem files;
        files.removeUnsavedDirectoryOnClose = false;
        files.setSourceDirectory(QDir(project));
        QMap<QString, QString> staged;
        const QDir staging(QDir(project).filePath(QStringLiteral(".unsaved")));
        for (const QString& name : eventFiles().mid(0, count)) {
            const QString saved = QDir(project).filePath(QStringLiteral("Metadata/Event/") + name);
            const QString copy = staging.filePath(QStringLiteral("Metadata/Event/") + name);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).absolutePath()));
            QFile in(saved);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            QByteArray text = in.readAll();
            text.replace("</objects>", "<!-- the crashed session's edit -->\n</objects>");
            QFile out(copy);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            ASSERT_EQ(out.write(text), text.size());
            staged.insert(saved, copy);
        }
        QString error;
        ASSERT_TRUE(files.writeFileMapping(staged, staging.filePath(QStringLiteral("metadataFileMapping.data")), &error))
            << error.toStdString();
        FileSystem assets;
        assets.removeUnsavedDirectoryOnClose = false;
        assets.setSourceDirectory(QDir(QDir(project).filePath(QStringLiteral("Assets"))));
        ASSERT_TRUE(assets.writeFileMapping({}, staging.filePath(QStringLiteral("associatedFileMapping.data")), &error))
            << error.toStdString();
    }

    QTemporaryDir userData;
    QTemporaryDir runtime;
    QTemporaryDir work;
    QString project;
};

} // namespace

// However many files the crashed session staged, and whether the script saves once or twice, the save
// refuses, says why, and the staged work stays byte for byte; the project is not changed.
TEST_F(UnsavedWorkTest, ACommandLineSaveNeverReplacesACrashedSessionsWork)
{
    const int events = eventFiles().size();
    ASSERT_GT(events, 3);
    const struct
    {
        int staged;
        int saves;
    } cases[] = { { 1, 1 }, { 3, 2 }, { events, 1 } };
    const QString unsaved = QDir(project).filePath(QStringLiteral(".unsaved"));
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 staged, %2 saves").arg(c.staged).arg(c.saves).toStdString());
        ASSERT_TRUE(QDir(unsaved).removeRecursively());
        stageCrashedWork(c.staged);
        const QMap<QString, QByteArray> crashed = folderContents(unsaved);
        const QMap<QString, QByteArray> projectBefore = folderContents(QDir(project).filePath(QStringLiteral("Metadata")));
        QByteArray text = "var events = sarnel.project.model.Event.findInstances();"
                          "for (var i = 0; i < events.length; ++i) events[i].note = 'scripted';";
        for (int save = 0; save < c.saves; ++save)
            text += "sarnel.system.print('saved: ' + sarnel.project.save());";
        const CommandLineResult result = runCli({ QStringLiteral("-script"), writeScript(text) });
        EXPECT_EQ(result.exitCode, 1) << result.out.toStdString();
        EXPECT_EQ(result.out.count(QStringLiteral("saved: false")), c.saves) << result.out.toStdString();
        EXPECT_TRUE(result.out.contains(QStringLiteral("holds unsaved work of an earlier session")))
            << result.out.toStdString();
        EXPECT_TRUE(folderContents(unsaved) == crashed) << "the crashed session's work changed";
        EXPECT_TRUE(folderContents(QDir(project).filePath(QStringLiteral("Metadata"))) == projectBefore)
            << "the project changed";
    }
    // Without the crashed work the same script saves.
    ASSERT_TRUE(QDir(unsaved).removeRecursively());
    const CommandLineResult saved = runCli({ QStringLiteral("-script"),
        writeScript("sarnel.project.model.Event.findInstances()[0].note = 'scripted';"
                    "sarnel.system.print('saved: ' + sarnel.project.save());") });
    EXPECT_EQ(saved.exitCode, 0) << saved.out.toStdString();
    EXPECT_TRUE(saved.out.contains(QStringLiteral("saved: true"))) << saved.out.toStdString();
}

// A save killed after it staged some files and made the folders of others: its next start puts the project
// back and leaves no staging folder, whichever folders the killed save had made.
TEST_F(UnsavedWorkTest, AKilledSavePutBackLeavesNoEmptyStagingFolders)
{
    const QStringList names = eventFiles();
    ASSERT_FALSE(names.isEmpty());
    const QString event = QDir(project).filePath(QStringLiteral("Metadata/Event/") + names.first());
    const QMap<QString, QByteArray> before = folderContents(QDir(project).filePath(QStringLiteral("Metadata")));
    const QStringList madeFolders[] = {
        { QStringLiteral("Metadata/EventFolder"), QStringLiteral("Metadata/Bank") },
        { QStringLiteral("Metadata/EventFolder") },
        { QStringLiteral(".user/Metadata/Event"), QStringLiteral("Metadata/Mixer/Deep/Er") },
    };
    for (const QStringList& folders : madeFolders) {
        SCOPED_TRACE(folders.join(QLatin1Char(' ')).toStdString());
        {
            RestorePoint point { QDir(project) };
            ASSERT_TRUE(point.addFile(event)) << point.errorString().toStdString();
            ASSERT_TRUE(point.commit()) << point.errorString().toStdString();
        }
        const QDir staging(QDir(project).filePath(QStringLiteral(".unsaved")));
        for (const QString& folder : folders)
            ASSERT_TRUE(staging.mkpath(folder));
        // The staged copy of the event, and the event itself half replaced when the save was killed.
        ASSERT_TRUE(staging.mkpath(QStringLiteral("Metadata/Event")));
        QFile staged(staging.filePath(QStringLiteral("Metadata/Event/") + names.first()));
        ASSERT_TRUE(staged.open(QIODevice::WriteOnly));
        staged.write("<?xml version=");
        staged.close();
        QFile half(event);
        ASSERT_TRUE(half.open(QIODevice::WriteOnly | QIODevice::Truncate));
        half.write("<?xml");
        half.close();

        // The start's roll-back, as the windowed tool makes it when it opens the project: that tool keeps its
        // file systems, and so the staging folder, until it ends, and a clean exit takes nothing apart.
        QString error;
        bool rolledBack = false;
        ASSERT_TRUE(RestorePoint::recoverInterruptedSave(QDir(project), error, &rolledBack)) << error.toStdString();
        EXPECT_TRUE(rolledBack);
        EXPECT_FALSE(staging.exists()) << folderContents(staging.absolutePath()).keys().join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(folderContents(QDir(project).filePath(QStringLiteral("Metadata"))) == before)
            << "the project was not put back";
        // And a later start finds nothing to put back, and opens the project.
        const CommandLineResult again = runCli({ QStringLiteral("-diagnostic") });
        EXPECT_EQ(again.exitCode, 0) << again.out.toStdString();
        EXPECT_FALSE(again.out.contains(QStringLiteral("was interrupted"))) << again.out.toStdString();
        EXPECT_FALSE(staging.exists());
    }
}

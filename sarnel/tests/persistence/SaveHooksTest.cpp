// Files that a save writes, backs up or moves beside the object files: the project file of
// the workspace, the data file of a profiler session and the audio file of an asset.
#include "ProjectGraph.h"

#include "AudioFile.h"
#include "FileOperator.h"
#include "ManagedObjectXmlWriter.h"
#include "ObjectGraphBatch.h"
#include "Profiler/ProfilerAudioCapture.h"
#include "Profiler/ProfilerSessionData.h"
#include "Profiler/ProfilerSessionFile.h"
#include "ProfilerSession.h"
#include "RestorePoint.h"
#include "UndoMacroScope.h"
#include "Workspace.h"

#include <QTest>
#include <QtEndian>
#include <QXmlStreamReader>

using namespace persistence_test;

namespace {

// The names of the elements of an XML file, in document order, with the attributes of the
// first one.
struct XmlOutline
{
    // Start tags of nested elements are listed too, so a list holding one name means that the root
    // element has no child elements.
    QStringList elements;
    QXmlStreamAttributes rootAttributes;
    // Stays false for a file that cannot be opened, so a missing file fails the same check as a
    // broken one.
    bool wellFormed = false;
};

// Walks the file token by token and keeps the start tags. It reports nothing itself: the caller
// has to check wellFormed, since a file that breaks off halfway still gives the names read up to
// that point.
XmlOutline outline(const QString& path)
{
    XmlOutline result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Has to come before the append below: the list is empty just for the first start element,
        // and that is how the root is recognised.
        if (result.elements.isEmpty())
            result.rootAttributes = reader.attributes();
        result.elements.append(reader.name().toString());
    }
    // Asked after the loop because atEnd() also becomes true when the reader meets an error. Both
    // endings leave the loop in the same way and hasError() tells them apart.
    result.wellFormed = !reader.hasError();
    return result;
}

} // namespace

class SaveHooksTest : public PersistenceTest
{
protected:
    // A project with every required singleton, saved once.
    void makeProject(Project& project)
    {
        // The singletons are recovered on top of the minimal project. A failing ASSERT leaves this
        // helper and not the calling test, which goes on with the failure recorded.
        buildMinimalProject(project);
        ASSERT_TRUE(project.dataSet->recoverSingletons());
    }

    // Gives null when the root object is not a Workspace.
    Workspace* workspace(Project& project) { return qobject_cast<Workspace*>(project.root()); }

    // Where the project file is expected once the workspace has been given a project path ending
    // in this name.
    QString projectFile() const { return QDir(projectFolder()).filePath(QStringLiteral("Game.kavro")); }

    // Changes a property of the root object, which makes the workspace's own file due for saving;
    // the project file is written along with it. The macro closes when this function returns, so
    // the edit is complete before the caller saves.
    static void editWorkspace(Project& project, const QString& value)
    {
        UndoMacroScope scope(QStringLiteral("Edit"));
        project.root()->setPropertyValue("builtBanksOutputDirectory", value);
    }
};

TEST_F(SaveHooksTest, SavingTheWorkspaceWritesTheProjectFileWithOnlyTheModelName)
{
    Project project(projectFolder());
    makeProject(project);
    ASSERT_NE(workspace(project), nullptr);
    workspace(project)->setProjectPath(QStringLiteral("/elsewhere/Game.kavro"));
    // Only the name counts: the file lies in the project folder.
    EXPECT_EQ(workspace(project)->projectPath(), QDir::cleanPath(projectFile()));
    ASSERT_TRUE(project.unit->save());

    const XmlOutline written = outline(projectFile());
    EXPECT_TRUE(written.wellFormed);
    // One name in the list proves that the file holds a root element and no child elements: no
    // objects are stored in it.
    EXPECT_EQ(written.elements, QStringList { QStringLiteral("objects") });
    EXPECT_EQ(
        written.rootAttributes.value(QLatin1String("serializationModel")).toString(), project.model->name());
    // The function that reads the model name from an object file has to find it in the project
    // file as well, although the file has no objects.
    EXPECT_EQ(readObjectFileHeader(projectFile()), project.model->name());
    // The staging folder does not outlive a successful save.
    EXPECT_FALSE(QDir(projectFolder()).exists(QStringLiteral(".unsaved")));

    // A project file naming another version is rewritten with the workspace's next save.
    writeAll(projectFile(), "<?xml version=\"1.0\"?>\n<objects serializationModel=\"Sarnel.01.08.00\"/>\n");
    editWorkspace(project, QStringLiteral("Build"));
    ASSERT_TRUE(project.unit->save());
    EXPECT_EQ(readObjectFileHeader(projectFile()), project.model->name());

    // The project opens with the file beside its object files.
    Project reopened(projectFolder());
    // A second Project on the same folder has its own objects, so the value checked next can come
    // from the disk alone and not from the memory of the first project.
    ASSERT_NO_THROW(reopened.registry()->load());
    EXPECT_EQ(reopened.root()->stringPropertyValue("builtBanksOutputDirectory"), QStringLiteral("Build"));
}

TEST_F(SaveHooksTest, WorkspaceWithoutProjectFileWritesNone)
{
    Project project(projectFolder());
    makeProject(project);
    // No setProjectPath() call comes before this save, which is the difference from the test
    // above: the workspace has no name under which to write a project file.
    ASSERT_TRUE(project.unit->save());
    // The pattern covers any file name with the suffix, not just the one the other tests use.
    EXPECT_TRUE(QDir(projectFolder()).entryList({ QStringLiteral("*.kavro") }, QDir::Files).isEmpty());
}

TEST_F(SaveHooksTest, ProjectFileThatCannotBeWrittenFailsTheSaveAndTheFolderIsPutBack)
{
    Project project(projectFolder());
    makeProject(project);
    workspace(project)->setProjectPath(projectFile());
    // This save has to succeed first. It gives the workspace file the content that the failed save
    // must bring back.
    ASSERT_TRUE(project.unit->save());
    const QString workspaceFile = QDir(projectFolder()).filePath(QStringLiteral("Metadata/Workspace.xml"));
    const QByteArray savedWorkspace = readAll(workspaceFile);

    // A folder where the project file should be.
    ASSERT_TRUE(QFile::remove(projectFile()));
    // The file is removed beforehand because mkpath() cannot make a folder while a file has that
    // name. Opening a folder for writing then fails, whatever permissions the test runs with.
    ASSERT_TRUE(QDir().mkpath(projectFile()));
    // Without an edit the workspace file would not be among the files to write, and the save would
    // not come to the project file.
    editWorkspace(project, QStringLiteral("Not saved"));
    EXPECT_FALSE(project.unit->save());
    ASSERT_FALSE(mBoxes.texts.isEmpty());
    EXPECT_EQ(mBoxes.texts.last(),
        QStringLiteral(
            "Failed to write to file \"%1\". Please make sure you have write permission to the file.")
            .arg(QDir::cleanPath(projectFile())));
    // Compared byte for byte with the content before the edit, so a workspace file already holding
    // "Not saved" would be noticed.
    EXPECT_EQ(readAll(workspaceFile), savedWorkspace);
    // The edit stays in memory and its file stays uncommitted, so a later save takes it up again.
    EXPECT_TRUE(project.unit->uncommittedFiles().contains(project.root()->fileMapper()));
}

TEST_F(SaveHooksTest, FailedSaveRestoresTheProjectFileItReplaced)
{
    Project project(projectFolder());
    makeProject(project);
    workspace(project)->setProjectPath(projectFile());
    // An object file written after the workspace's: the largest id goes last.
    ManagedObject* master = project.root()->relationshipDestinations("masterEventFolder").value(0);
    // The id is given instead of generated because files are written in the order of their ids,
    // and no id sorts after one made of the highest digit throughout.
    ManagedObject* last = project.create(
        QStringLiteral("EventFolder"), QUuid(QStringLiteral("{ffffffff-ffff-ffff-ffff-ffffffffffff}")));
    // Links the folder into the graph, so that the next save gives it an object file whose path
    // can be refused later.
    master->relationship("items")->addDestinationWithoutUndo(last);
    ASSERT_TRUE(project.unit->save());
    // The model name here differs from that of the project. If the save left its own project file
    // behind, the comparison at the end would fail; with the current name both contents could look
    // alike.
    const QByteArray older = "<?xml version=\"1.0\"?>\n<objects serializationModel=\"Sarnel.01.08.00\"/>\n";
    writeAll(projectFile(), older);

    // Two edits are needed. This one makes the save replace the project file; the rename below
    // brings the refused file into the same save, so that it fails after the replacement.
    editWorkspace(project, QStringLiteral("Changed"));
    {
        UndoMacroScope scope(QStringLiteral("Rename"));
        last->setPropertyValue("name", QStringLiteral("Changed"));
    }
    RefusingFileOperator refusing(last->fileMapper()->filePath());
    // The file system keeps a pointer to the local operator, which turns down writes to the path
    // of the last folder and so fails the save late.
    project.dataSet->fileSystem()->setFileOperator(&refusing);
    EXPECT_FALSE(project.unit->save());
    // Must happen before the test ends: the operator is declared after the project and is
    // destroyed first, which would leave the file system with a dangling pointer. Null brings back
    // the normal way of writing.
    project.dataSet->fileSystem()->setFileOperator(nullptr);
    EXPECT_EQ(readAll(projectFile()), older) << "the project file names the version of the files on disk";
}

TEST_F(SaveHooksTest, WorkspaceSavedIntoANewFolderWritesItsProjectFileThere)
{
    QTemporaryDir target;
    ASSERT_TRUE(target.isValid());
    Project project(projectFolder());
    makeProject(project);
    workspace(project)->setProjectPath(projectFile());
    ASSERT_TRUE(project.unit->save());
    // Taken before the edit and the second save, as the state in which the old folder has to
    // remain.
    const QByteArray original = readAll(projectFile());

    editWorkspace(project, QStringLiteral("Copy"));
    // The flag is true for a save into a folder other than the project's own; SaveSequenceTest
    // passes false together with the project folder.
    ASSERT_TRUE(project.unit->save(UnitOfWork::SaveRequest { target.path(), true }));
    const QString copied = QDir(target.path()).filePath(QStringLiteral("Game.kavro"));
    // After the save the workspace belongs to the new folder, so its project path has moved there
    // while the file name stayed the same.
    EXPECT_EQ(workspace(project)->projectPath(), QDir::cleanPath(copied));
    EXPECT_EQ(readObjectFileHeader(copied), project.model->name());
    EXPECT_EQ(readAll(projectFile()), original);
}

class ProfilerSessionTest : public SaveHooksTest
{
protected:
    // Creates a named session that is ready to be saved. It checks with EXPECT because an ASSERT
    // can be used only in a function returning void; hence the explicit return of null, which the
    // caller has to test.
    ProfilerSession* addSession(Project& project, const QString& name)
    {
        auto* session = qobject_cast<ProfilerSession*>(project.create(QStringLiteral("ProfilerSession")));
        EXPECT_NE(session, nullptr);
        if (!session)
            return nullptr;
        session->property("name")->applyValue(name);
        // No relationship is set by hand here, unlike in addAudioFile(). Completing the batch has
        // to leave the session connected to the graph and with a file mapper; without the mapper
        // it would have no file to save.
        ObjectGraphBatch batch(session);
        EXPECT_TRUE(batch.complete());
        EXPECT_TRUE(session->isConnectedToGraph());
        EXPECT_NE(session->fileMapper(), nullptr);
        return session;
    }

    // QUuid::toString() keeps the braces, so the folder name has them too, and so has the name of
    // the session's XML file inside it.
    QString sessionFolder(const QUuid& id) const
    {
        return QDir(projectFolder()).filePath(QStringLiteral(".user/Profiler/Session/%1").arg(id.toString()));
    }
};

TEST_F(ProfilerSessionTest, GraphDataIsWrittenBesideTheSessionFileAndReadBack)
{
    // The length is passed because the data starts with a zero byte: taken as a C string it would
    // be empty. The 8 bytes are two control bytes, the five letters and the final 0xff, which also
    // shows that the data is not treated as text.
    const QByteArray data("\x00\x01graph\xff", 8);
    QUuid id;
    {
        Project project(projectFolder());
        makeProject(project);
        ProfilerSession* session = addSession(project, QStringLiteral("Boss fight"));
        ASSERT_NE(session, nullptr);
        // Kept outside the block, since the session goes away with its project and the second half
        // of the test has to find it again by id.
        id = session->id();
        session->setGraphData(data);
        ASSERT_TRUE(project.unit->save());
        EXPECT_EQ(
            session->graphDataPath(), QDir(sessionFolder(id)).filePath(QStringLiteral("session.graphdata")));
    }
    EXPECT_EQ(readAll(QDir(sessionFolder(id)).filePath(QStringLiteral("session.graphdata"))), data);
    EXPECT_TRUE(QFileInfo::exists(QDir(sessionFolder(id)).filePath(id.toString() + QStringLiteral(".xml"))));

    Project project(projectFolder());
    // From here on the data can come from the file alone, because the first project was destroyed
    // at the end of the block above.
    project.registry()->load();
    auto* session = qobject_cast<ProfilerSession*>(project.find(id));
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->graphData(), data);
    // The data file is backed up and removed with the session's file.
    EXPECT_TRUE(session->fileMapper()->allFilePaths().contains(session->graphDataPath()));
}

TEST_F(ProfilerSessionTest, DataThatCannotBeWrittenFailsTheSave)
{
    Project project(projectFolder());
    makeProject(project);
    ProfilerSession* session = addSession(project, QStringLiteral("Menu"));
    ASSERT_NE(session, nullptr);
    // Saved before any graph data is set, so the session has its place on disk but no data file
    // that would keep the folder below from being made.
    ASSERT_TRUE(project.unit->save());
    // A folder where the data file should be.
    ASSERT_TRUE(QDir().mkpath(session->graphDataPath()));
    session->setGraphData("recorded");
    {
        UndoMacroScope scope(QStringLiteral("Rename"));
        // Makes the session's own file due for saving. The message checked below has to carry this
        // new name, not the one last saved.
        session->setPropertyValue("name", QStringLiteral("Menu 2"));
    }
    EXPECT_FALSE(project.unit->save());
    // A failed save reports through message boxes, whose texts the fixture gathers; last() needs
    // at least one. In the expected text the path occurs twice, and a single arg() fills both
    // places.
    ASSERT_FALSE(mBoxes.texts.isEmpty());
    // The file and the system's reason follow.
    EXPECT_EQ(mBoxes.texts.last(),
        QStringLiteral("Failed to write profiler session data for \"Menu 2\" to \"%1\". Failed to write \"%1\": Is a directory")
            .arg(session->graphDataPath()));
    EXPECT_EQ(session->graphData(), QByteArray("recorded")) << "the data is kept for the next save";
}

TEST_F(ProfilerSessionTest, DeletedSessionTakesItsDataFileWithIt)
{
    Project project(projectFolder());
    makeProject(project);
    ProfilerSession* session = addSession(project, QStringLiteral("Old"));
    ASSERT_NE(session, nullptr);
    session->setGraphData("recorded");
    ASSERT_TRUE(project.unit->save());
    // Both paths are asked for while the session is still part of the project; after the deletion
    // they are needed to look at the disk.
    const QString dataFile = session->graphDataPath();
    const QString objectFile = session->fileMapper()->filePath();
    // Without this check the test would also pass if the data file had never been written.
    ASSERT_TRUE(QFileInfo::exists(dataFile));
    {
        UndoMacroScope scope(QStringLiteral("Delete"));
        session->deleteObject();
    }
    // If the save fails, the texts of the message boxes are printed, as they hold the reason.
    ASSERT_TRUE(project.unit->save()) << mBoxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(dataFile));
    EXPECT_FALSE(QFileInfo::exists(objectFile));
}

// A recording writes its capture and command files below ".unsaved"; a save writes the session's data
// and copies the finished files into the session folder, none still being written, and none twice.
TEST_F(ProfilerSessionTest, SavingARecordingCopiesOnlyItsNewFinishedFiles)
{
    QUuid id;
    // 200 frames of two channels make 400 samples of 16 bits, which is 800 bytes, or 4 bytes a
    // frame.
    const QVector<qint16> block(200 * 2, 1000);
    QString sessionCapture;
    {
        Project project(projectFolder());
        makeProject(project);
        ProfilerSession* session = addSession(project, QStringLiteral("Level 1"));
        ASSERT_NE(session, nullptr);
        id = session->id();
        // Saves the new session before anything is recorded, so the later saves deal with the
        // recordings.
        ASSERT_TRUE(project.unit->save());
        ProfilerSessionData* data = session->sessionData();
        const QString unsavedFolder = QDir(projectFolder()).filePath(
            QStringLiteral(".unsaved/.user/Profiler/Session/%1").arg(id.toString()));
        // Nothing has been recorded yet, so the name resolves to the unsaved folder, where a new
        // capture will be written.
        EXPECT_EQ(session->resolveFilePath(QStringLiteral("capture-0000.wav")),
                  QDir(unsavedFolder).filePath(QStringLiteral("capture-0000.wav")));

        data->addSoundData(0.5, 0, 48000, 2, block.constData(), 200, 1.0f);
        data->addCommandData(0.5, "a\n", 2);
        // Ends the recording and so makes both files ready to copy. Without this call they would
        // count as still being written, as those of the second recording do below.
        data->finishRecording(1.0);
        ASSERT_TRUE(project.unit->save()) << mBoxes.texts.join(QLatin1Char('\n')).toStdString();
        sessionCapture = QDir(sessionFolder(id)).filePath(QStringLiteral("capture-0000.wav"));
        // A 44-byte WAV header and 200 frames of 4 bytes: 844 bytes in all.
        EXPECT_EQ(readAll(sessionCapture).size(), 44 + 200 * 4);
        EXPECT_EQ(readAll(QDir(sessionFolder(id)).filePath(QStringLiteral("apicommands-0000.txt"))), QByteArray("a\n"));
        // Once saved, the session folder's copy is the one the session reads.
        EXPECT_EQ(data->audioCaptures()[0]->filePath(), sessionCapture);

        // A second recording still writing: its capture and its open command file are not copied; the save
        // leaves them in the unsaved folder, where they go on being written, and clears the rest of it.
        data->addSoundData(2.0, 96000, 48000, 2, block.constData(), 200, 1.0f);
        // The first recording was finished, so the data at 2.0 seconds opens new files numbered
        // 0001. The sound position fits the time: 2.0 seconds at 48000 frames a second is frame
        // 96000.
        data->addCommandData(2.0, "b\n", 2);
        {
            UndoMacroScope scope(QStringLiteral("Rename"));
            // Makes the session due for saving while its second recording is still open.
            session->setPropertyValue("name", QStringLiteral("Level 1b"));
        }
        ASSERT_TRUE(project.unit->save());
        const QString secondCapture = QDir(sessionFolder(id)).filePath(QStringLiteral("capture-0001.wav"));
        EXPECT_FALSE(QFileInfo::exists(secondCapture));
        EXPECT_TRUE(QFileInfo::exists(QDir(unsavedFolder).filePath(QStringLiteral("capture-0001.wav"))));
        EXPECT_TRUE(QFileInfo::exists(QDir(unsavedFolder).filePath(QStringLiteral("apicommands-0001.txt"))));
        EXPECT_FALSE(QFileInfo::exists(QDir(unsavedFolder).filePath(QStringLiteral("capture-0000.wav"))))
            << "a file the save copied stays in the unsaved folder";
        // Starts at the frame right after the 200 of the block before, and the recording is still
        // open, so this block goes into capture-0001 as well.
        data->addSoundData(2.5, 96000 + 200, 48000, 2, block.constData(), 200, 1.0f);
        data->finishRecording(3.0);
        // The finished recording makes the session due for saving by itself.
        ASSERT_TRUE(project.unit->save());
        // With no file left that is still being written, the whole staging folder goes, not just
        // its copied files.
        EXPECT_FALSE(QFileInfo::exists(QDir(projectFolder()).filePath(QStringLiteral(".unsaved"))));
        const QByteArray second = readAll(secondCapture);
        // An ASSERT, because the next line reads four bytes at offset 40, which must lie within
        // the data. Two blocks of 200 frames give 44 + 1600 = 1644 bytes.
        ASSERT_EQ(second.size(), 44 + 400 * 4);
        // In a 44-byte WAV header the size of the sample data is at offset 40, in little-endian
        // order. It has to count both blocks, 1600 bytes, and not just those present at the save
        // in between.
        EXPECT_EQ(qFromLittleEndian<quint32>(second.constData() + 40), 400u * 4u);
        EXPECT_EQ(readAll(QDir(sessionFolder(id)).filePath(QStringLiteral("apicommands-0001.txt"))), QByteArray("b\n"));
        // Still 844 bytes: the later saves left the first capture as it was.
        EXPECT_EQ(readAll(sessionCapture).size(), 44 + 200 * 4);
        // The comparison depends on the order: the data file first, then the captures, then the
        // command files, each kind by rising number.
        EXPECT_EQ(session->files(),
                  QStringList({ session->graphDataPath(), sessionCapture,
                                QDir(sessionFolder(id)).filePath(QStringLiteral("capture-0001.wav")),
                                QDir(sessionFolder(id)).filePath(QStringLiteral("apicommands-0000.txt")),
                                QDir(sessionFolder(id)).filePath(QStringLiteral("apicommands-0001.txt")) }));
    }

    // Reopened, the session reads its data: both recordings, with their captures in the session folder.
    Project project(projectFolder());
    project.registry()->load();
    auto* session = qobject_cast<ProfilerSession*>(project.find(id));
    ASSERT_NE(session, nullptr);
    ProfilerSessionData* data = session->sessionData();
    // The end of the second recording. The value 1.0 would mean that just the first one was read
    // back.
    EXPECT_DOUBLE_EQ(data->endTime(), 3.0);
    ASSERT_EQ(data->audioCaptures().size(), 2);
    EXPECT_DOUBLE_EQ(data->audioCaptures()[1]->startTime(), 2.0);
    // The two blocks of 200 frames, read back as one capture.
    EXPECT_EQ(data->audioCaptures()[1]->frameCount(), 400);
    EXPECT_EQ(data->audioCaptures()[0]->filePath(), sessionCapture);
    ASSERT_EQ(data->commandFiles().size(), 2);
}

// A save that comes as a recording starts, before its writer thread has run: the capture is there to be kept
// in the unsaved folder, and once finished the next save copies it whole. Without a command file beside it,
// nothing else keeps that folder from being cleared.
TEST_F(ProfilerSessionTest, ASaveAsARecordingStartsKeepsItsCapture)
{
    const QVector<qint16> block(200 * 2, 1000);
    {
        Project project(projectFolder());
        makeProject(project);
        ProfilerSession* session = addSession(project, QStringLiteral("Start"));
        ASSERT_NE(session, nullptr);
        ASSERT_TRUE(project.unit->save());
        ProfilerSessionData* data = session->sessionData();
        const QString unsavedFolder = QDir(projectFolder()).filePath(
            QStringLiteral(".unsaved/.user/Profiler/Session/%1").arg(session->id().toString()));
        // Recordings one after another, each saved at once as it starts; every other one with command data.
        const int recordings = 6;
        for (int i = 0; i < recordings; ++i) {
            // Recordings 1, 3 and 5 have a command file; 0, 2 and 4 have just their capture, which
            // is the harder case for keeping the unsaved folder.
            const bool withCommands = i % 2 == 1;
            SCOPED_TRACE(testing::Message() << "recording " << i << (withCommands ? ", with commands" : ""));
            // Pads the number with zeros to four digits: recording 3 is capture-0003.wav.
            const QString name = QStringLiteral("capture-%1.wav").arg(i, 4, 10, QLatin1Char('0'));
            const double time = 10.0 * i;
            // Recordings start ten seconds apart and the frame position agrees with the time:
            // recording 3 starts at 30 seconds, which is frame 3 * 480000 = 1440000.
            data->addSoundData(time, quint64(i) * 48000 * 10, 48000, 2, block.constData(), 200, 1.0f);
            if (withCommands)
                data->addCommandData(time, "c\n", 2);
            EXPECT_TRUE(QFileInfo::exists(QDir(unsavedFolder).filePath(name))) << "the capture exists once it started";
            {
                UndoMacroScope scope(QStringLiteral("Rename"));
                // The number makes the name differ in each round, so the property really changes
                // and the session is due for saving again.
                session->setPropertyValue("name", QStringLiteral("Start %1").arg(i));
            }
            ASSERT_TRUE(project.unit->save()) << mBoxes.texts.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(QFileInfo::exists(QDir(unsavedFolder).filePath(name))) << "the save keeps it";
            // The position goes on 200 frames after the start, directly behind the first block.
            // The capture therefore has 400 frames, although the time given is half a second
            // later.
            data->addSoundData(time + 0.5, quint64(i) * 48000 * 10 + 200, 48000, 2, block.constData(), 200, 1.0f);
            data->finishRecording(time + 1.0);
            ASSERT_TRUE(project.unit->save()) << mBoxes.texts.join(QLatin1Char('\n')).toStdString();
            const QByteArray saved = readAll(QDir(sessionFolder(session->id())).filePath(name));
            // If the save had removed or moved the capture while it was open, the first block
            // would be missing here.
            ASSERT_EQ(saved.size(), 44 + 400 * 4) << "both blocks of the recording are in its saved capture";
            EXPECT_EQ(qFromLittleEndian<quint32>(saved.constData() + 40), 400u * 4u);
            // Each round adds one capture, so the index of the recording is also that of its
            // capture.
            EXPECT_TRUE(data->audioCaptures()[i]->errorString().isEmpty());
        }
        ASSERT_EQ(data->audioCaptures().size(), recordings);
    }
}

class AudioAssetTest : public SaveHooksTest
{
protected:
    // Creates an audio asset that can be saved. The asset has to be put into the master asset
    // folder by hand before the batch is completed; null is returned when the object cannot be
    // created, and the caller checks for it.
    AudioFile* addAudioFile(Project& project, const QString& assetPath)
    {
        auto* audio = qobject_cast<AudioFile*>(project.create(QStringLiteral("AudioFile")));
        EXPECT_NE(audio, nullptr);
        if (!audio)
            return nullptr;
        audio->property("assetPath")->applyValue(assetPath);
        ManagedObject* folder = project.root()->relationshipDestinations("masterAssetFolder").value(0);
        folder->relationship("assets")->addDestinationWithoutUndo(audio);
        ObjectGraphBatch batch(audio);
        EXPECT_TRUE(batch.complete());
        EXPECT_NE(audio->fileMapper(), nullptr);
        return audio;
    }

    // For tests that work in the fixture's project folder. The first test below uses a temporary
    // folder for each case and builds its paths itself.
    QString asset(const QString& relative) const
    {
        return QDir(projectFolder()).filePath(QStringLiteral("Assets/") + relative);
    }
};

TEST_F(AudioAssetTest, RestorePointKeepsTheObjectFileAndPutsAMovedAudioFileBack)
{
    struct Case
    {
        const char* name;
        const char* newAssetPath;
        // Whether the audio file itself is renamed on disk, apart from the property, which is set
        // to newAssetPath in every case.
        bool moveOnDisk;
        // Where the audio file lies after the restore.
        const char* afterRestore;
    };
    const Case cases[] = {
        { "moved", "drums/kick renamed.wav", true, "drums/kick.wav" },
        { "moved to another folder", "other/kick.wav", true, "drums/kick.wav" },
        { "not moved", "drums/kick.wav", false, "drums/kick.wav" },
        // The asset points elsewhere but its file was not moved there: nothing to move back.
        { "renamed but missing", "drums/missing.wav", false, "drums/kick.wav" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder of its own for each case, so that files moved in one case cannot affect the
        // next.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        Project project(folder.path());
        makeProject(project);
        AudioFile* audio = addAudioFile(project, QStringLiteral("drums/kick.wav"));
        ASSERT_NE(audio, nullptr);
        // The slash at the end is kept, so the relative names can be appended directly.
        const QString assets = QDir(folder.path()).filePath(QStringLiteral("Assets/"));
        writeAll(assets + QStringLiteral("drums/kick.wav"), "RIFF kick");
        ASSERT_TRUE(project.unit->save());
        const QString objectFile = audio->fileMapper()->filePath();
        const QByteArray savedObject = readAll(objectFile);
        ASSERT_TRUE(savedObject.contains("drums/kick.wav"));
        // The path as it was last saved. Later the property points elsewhere, and this is the
        // place to which the file has to return.
        EXPECT_EQ(
            audio->savedAbsoluteAssetPath(), QDir::cleanPath(assets + QStringLiteral("drums/kick.wav")));

        const QString newPath = QString::fromLatin1(c.newAssetPath);
        if (c.moveOnDisk) {
            // QFile::rename() does not create folders, so "other" has to exist first. For a path
            // within "drums" the call has nothing to do.
            QDir().mkpath(QFileInfo(assets + newPath).absolutePath());
            ASSERT_TRUE(QFile::rename(assets + QStringLiteral("drums/kick.wav"), assets + newPath));
        }
        audio->setPropertyValue("assetPath", newPath);

        RestorePoint restorePoint { QDir(folder.path()) };
        ASSERT_TRUE(restorePoint.isValid());
        // Has to come before the object file is overwritten, since the restore point can give back
        // only the content it was given. By now the property has its new value and the move on
        // disk is done, as at the start of a real save.
        ASSERT_TRUE(audio->addFilesToRestorePoint(&restorePoint)) << restorePoint.errorString().toStdString();
        writeAll(objectFile, "overwritten by a save");
        ASSERT_TRUE(restorePoint.restore()) << restorePoint.errorString().toStdString();

        EXPECT_EQ(readAll(objectFile), savedObject);
        // The content is compared, so the file found at the old place has to be the original one
        // and not an empty replacement.
        EXPECT_EQ(readAll(assets + QString::fromLatin1(c.afterRestore)), QByteArray("RIFF kick"));
        // In these cases the file must have been moved back, not copied: nothing may remain at the
        // new path.
        if (c.moveOnDisk) {
            EXPECT_FALSE(QFileInfo::exists(assets + newPath));
        }
        restorePoint.destroy();
    }
}

TEST_F(AudioAssetTest, AddingAnAssetTwiceFailsAndStopsTheBackup)
{
    Project project(projectFolder());
    makeProject(project);
    AudioFile* audio = addAudioFile(project, QStringLiteral("kick.wav"));
    ASSERT_NE(audio, nullptr);
    ASSERT_TRUE(project.unit->save());
    RestorePoint restorePoint { QDir(projectFolder()) };
    // No audio file was written for this asset, and adding it still succeeds: a missing audio file
    // does not fail the backup.
    ASSERT_TRUE(audio->addFilesToRestorePoint(&restorePoint));
    EXPECT_FALSE(audio->addFilesToRestorePoint(&restorePoint));
    EXPECT_TRUE(
        restorePoint.errorString().contains(QStringLiteral("has already been added to restore point")))
        << restorePoint.errorString().toStdString();
    // The refused second call makes the whole restore point invalid, including what the first call
    // added.
    EXPECT_FALSE(restorePoint.isValid());
}

TEST_F(AudioAssetTest, FailedSaveMovesTheAudioFileBackAndKeepsTheEdit)
{
    Project project(projectFolder());
    makeProject(project);
    AudioFile* audio = addAudioFile(project, QStringLiteral("kick.wav"));
    ASSERT_NE(audio, nullptr);
    writeAll(asset(QStringLiteral("kick.wav")), "RIFF kick");
    ManagedObject* master = project.root()->relationshipDestinations("masterEventFolder").value(0);
    // Given the highest id so that it is written last: when its write is refused, the object file
    // of the asset has already been replaced and has to be put back as well.
    ManagedObject* last = project.create(
        QStringLiteral("EventFolder"), QUuid(QStringLiteral("{ffffffff-ffff-ffff-ffff-ffffffffffff}")));
    master->relationship("items")->addDestinationWithoutUndo(last);
    ASSERT_TRUE(project.unit->save());

    ASSERT_TRUE(QFile::rename(asset(QStringLiteral("kick.wav")), asset(QStringLiteral("kick 2.wav"))));
    // Set without a macro, because an asset edit bypasses undo; the check on uncommittedFiles()
    // below shows that it is counted as a change all the same.
    audio->setPropertyValue("assetPath", QStringLiteral("kick 2.wav"));
    {
        UndoMacroScope scope(QStringLiteral("Rename"));
        last->setPropertyValue("name", QStringLiteral("Changed"));
    }
    ASSERT_TRUE(project.unit->uncommittedFiles().contains(audio->fileMapper()));
    RefusingFileOperator refusing(last->fileMapper()->filePath());
    project.dataSet->fileSystem()->setFileOperator(&refusing);
    EXPECT_FALSE(project.unit->save());
    project.dataSet->fileSystem()->setFileOperator(nullptr);
    // The rollback undoes a rename that was made before the save began, so that the audio file
    // again lies where the restored object file says.
    EXPECT_EQ(readAll(asset(QStringLiteral("kick.wav"))), QByteArray("RIFF kick"));
    EXPECT_FALSE(QFileInfo::exists(asset(QStringLiteral("kick 2.wav"))));
    EXPECT_TRUE(readAll(audio->fileMapper()->filePath()).contains("<value>kick.wav</value>"));
}

// An asset edit bypasses undo. The end of its edit session leaves the file to the save, which writes it in
// place in the project folder: a write at the session's end would go only to the staging folder, which the
// next save clears, and the edit would be lost.
TEST_F(AudioAssetTest, EditOutsideUndoWaitsForTheSaveAndReachesTheProjectFolder)
{
    Project project(projectFolder());
    makeProject(project);
    AudioFile* audio = addAudioFile(project, QStringLiteral("kick.wav"));
    ASSERT_NE(audio, nullptr);
    ASSERT_TRUE(project.unit->save());
    const QString objectFile = audio->fileMapper()->filePath();
    const QByteArray saved = readAll(objectFile);
    ASSERT_TRUE(saved.contains("<value>kick.wav</value>"));

    // Collects the files of each finished edit session. The connection has to be made before the
    // edit, or the signal could be missed.
    QList<QSet<ManagedObjectFileMapper*>> sessions;
    const QMetaObject::Connection recording = QObject::connect(project.unit, &UnitOfWork::sessionFinished,
        [&sessions](const QSet<ManagedObjectFileMapper*>& files) { sessions.append(files); });
    audio->setPropertyValue("assetPath", QStringLiteral("snare.wav"));
    // qWaitFor() keeps the event loop running, which the end of the session needs, and gives up
    // after 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&sessions] { return !sessions.isEmpty(); }, 10000));
    // The lambda refers to the local list, which is destroyed before the project; a signal sent
    // while the project is closing must not reach it.
    QObject::disconnect(recording);

    EXPECT_TRUE(project.unit->uncommittedFiles().contains(audio->fileMapper()));
    // The end of the session has written nothing to the project folder, which together with the
    // check above shows that the edit is still waiting.
    EXPECT_EQ(readAll(objectFile), saved);

    ASSERT_TRUE(project.unit->save()) << mBoxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(readAll(objectFile).contains("<value>snare.wav</value>"));
    EXPECT_FALSE(project.unit->uncommittedFiles().contains(audio->fileMapper()));
    EXPECT_FALSE(QDir(QDir(projectFolder()).filePath(QStringLiteral(".unsaved"))).exists());
}

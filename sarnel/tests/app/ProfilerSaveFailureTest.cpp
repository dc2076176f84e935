// A recorded profiler session saved on a disk that fails, in this process: a preloaded library fails one write
// (at a file's start or half-way into it), sync, rename or close of the save at a time. The save fails, the
// recording stays where it was recorded, and the next save writes it whole. A capture whose own write fails
// is said while the recording goes on, and the session is saved without it.
#include "DiskFailures.h"
#include "ExampleProjectWriter.h"
#include "ManagedObjectFactory.h"
#include "ManagedObjectFileMapper.h"
#include "MessageBoxInterceptor.h"
#include "Profiler/CaptureWriterThread.h"
#include "Profiler/ProfilerAudioCapture.h"
#include "Profiler/ProfilerSessionData.h"
#include "ProfilerSession.h"
#include "ProjectTestSupport.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

#include <memory>

namespace zevo_test_paths {
extern const char EXAMPLE_PROJECT_PATH[];
extern const char PLUGIN_LIBRARIES[];
}

namespace profiler_save_failure {

class Boxes : public MessageBoxInterceptor
{
public:
    int answerMessageBox(QMessageBox* box) override
    {
        texts.append(box->text());
        return int(QMessageBox::Ok);
    }
    QStringList texts;
};

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One line per logged write or call: its second field (the path), in order, for the lines whose first field
// passes.
QStringList loggedPaths(const QString& log, const std::function<bool(const QByteArray&)>& first)
{
    QStringList paths;
    for (const QByteArray& line : contentOf(log).split('\n')) {
        const int tab = line.indexOf('\t');
        if (tab > 0 && first(line.left(tab)))
            paths.append(QString::fromUtf8(line.mid(tab + 1)));
    }
    return paths;
}

// A recording: what the session data was given, and what its capture and command file must hold.
struct Recording
{
    QByteArray capture;
    QByteArray commands;
};

class ProfilerSaveFailureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dlsym(RTLD_DEFAULT, "zevo_full_disk_reload")) << "the library that fails the disk is not preloaded";
        ASSERT_TRUE(work.isValid() && userData.isValid());
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        folder = QDir(work.path()).filePath(QStringLiteral("Example"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), folder));
        QString error;
        ASSERT_TRUE(placeExamplePlugins(folder, QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error))
            << error.toStdString();
        loadProjectModel();
        project = std::make_unique<WorkspaceDataSet>(exampleProjectFile(folder), nullptr);
        ASSERT_NE(project->workspace(), nullptr) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    }

    void TearDown() override
    {
        held.clear();
        project.reset();
    }

    // A new session filed in the project's session folder.
    ProfilerSession* newSession(const QString& name)
    {
        ProfilerSession* made = nullptr;
        UndoMacroScope scope(QStringLiteral("New Session"));
        Model* model = project->model();
        ManagedObjectPtr object(ManagedObjectFactory(model).create(*model->entity(QStringLiteral("ProfilerSession")), QUuid::createUuid()));
        held.append(object);
        made = qobject_cast<ProfilerSession*>(object.data());
        if (!made)
            return nullptr;
        ManagedObject* sessions = project->workspace()->relationshipDestinations("profilerSessionFolder").value(0);
        if (!sessions)
            return nullptr;
        sessions->addRelationshipDestination("items", made);
        made->setUpNewSession(project->workspace());
        made->setPropertyValue("name", name);
        return made;
    }

    // Records a stretch of stereo audio and, with `commands`, a few API commands into the session, `seed` making
    // it its own; what its files must then hold.
    static Recording record(ProfilerSession* session, int seed, bool finish = true, bool commands = true)
    {
        ProfilerSessionData* data = session->sessionData();
        const int frames = 480;
        Recording recording;
        recording.capture = CaptureWriterThread::wavHeader(2, 48000, 0);
        for (int block = 0; block < 10; ++block) {
            QVector<qint16> samples(frames * 2);
            for (int i = 0; i < samples.size(); ++i)
                samples[i] = qint16((seed * 7919 + block * 131 + i * 17) % 20000 - 10000);
            // At a scale of one the writer keeps each sample as it is.
            data->addSoundData(0.01 * block, quint64(block) * frames, 48000, 2, samples.constData(), frames, 1.0f);
            for (qint16 sample : qAsConst(samples)) {
                const quint16 bits = quint16(sample);
                recording.capture.append(char(bits & 0xff)).append(char(bits >> 8));
            }
            if (!commands)
                continue;
            const QByteArray line = "Studio::System::update() " + QByteArray::number(seed) + " " + QByteArray::number(block) + "\n";
            data->addCommandData(0.01 * block, line.constData(), line.size());
            recording.commands += line;
        }
        const QByteArray header = CaptureWriterThread::wavHeader(2, 48000, quint32(10 * frames));
        recording.capture.replace(0, header.size(), header);
        if (finish)
            data->finishRecording(0.2);
        return recording;
    }

    QString sessionFolder(const ProfilerSession* session) const
    {
        return QDir(folder).filePath(QStringLiteral(".user/Profiler/Session/%1").arg(session->id().toString()));
    }

    // The session as its saved files hold it: its data lists the capture and the command file, and both are
    // in the session folder as recorded.
    void expectSaved(const ProfilerSession* session, const Recording& recording) const
    {
        const QDir saved(sessionFolder(session));
        EXPECT_EQ(contentOf(saved.filePath(QStringLiteral("capture-0000.wav"))), recording.capture) << "the capture";
        EXPECT_EQ(contentOf(saved.filePath(QStringLiteral("apicommands-0000.txt"))), recording.commands) << "the commands";
        QByteArray bytes = contentOf(saved.filePath(ProfilerSession::graphDataFileName()));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QDataStream stream(&buffer);
        ProfilerSessionData read;
        read.read(stream);
        ASSERT_EQ(read.audioCaptures().size(), 1);
        EXPECT_EQ(read.audioCaptures().at(0)->frameCount(), 4800);
        EXPECT_EQ(read.commandFiles().size(), 1);
    }

    // Deletes the session and saves, so that every run's save begins from the same project.
    void forget(ProfilerSession* session)
    {
        const QString saved = sessionFolder(session);
        {
            UndoMacroScope scope(QStringLiteral("Delete Session"));
            session->deleteObject();
        }
        held.clear();
        ASSERT_TRUE(save()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
        // Its recorded files go with it.
        const QStringList left = QDir(saved).entryList({ QStringLiteral("*.graphdata"), QStringLiteral("*.wav"), QStringLiteral("*.txt") }, QDir::Files);
        EXPECT_TRUE(left.isEmpty()) << "the deleted session left " << left.join(QLatin1Char(' ')).toStdString();
    }

    bool save()
    {
        boxes.texts.clear();
        return project->unitOfWork()->save();
    }

    Boxes boxes;
    QTemporaryDir work;
    QTemporaryDir userData;
    QString folder;
    std::unique_ptr<WorkspaceDataSet> project;
    QList<ManagedObjectPtr> held;
};

// Each failure of the save of a new recording, at every file the save writes and every sync, rename and close
// it makes: the save fails with the system's reason, and the next one saves the recording whole.
TEST_F(ProfilerSaveFailureTest, ASaveThatFailsAnywhereKeepsTheRecordingForTheNextSave)
{
    // The recording run: the files a save of a new session writes and the calls it makes.
    const QString log = QDir(work.path()).filePath(QStringLiteral("writes.log"));
    const QString callLog = QDir(work.path()).filePath(QStringLiteral("calls.log"));
    // The first save after the open writes per-user files that later saves leave as they are: the second one
    // is the one every run makes.
    for (const bool logged : { false, true }) {
        ProfilerSession* session = newSession(QStringLiteral("Recorded"));
        ASSERT_NE(session, nullptr);
        const Recording recording = record(session, 0);
        {
            const FailingDisk disk(folder,
                logged ? QMap<QString, QString> { { QStringLiteral("FULL_DISK_LOG"), log }, { QStringLiteral("FAIL_LOG"), callLog } }
                       : QMap<QString, QString> {});
            ASSERT_TRUE(save()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
        }
        expectSaved(session, recording);
        forget(session);
    }
    QStringList files;
    for (const QString& path : loggedPaths(log, [](const QByteArray&) { return true; })) {
        if (files.isEmpty() || files.last() != path)
            files.append(path);
    }
    // The session's own files are among them (its data and copies are written unnamed into its folder first).
    const int sessionFiles = int(std::count_if(files.cbegin(), files.cend(),
        [](const QString& path) { return path.contains(QLatin1String(".user/Profiler/Session/")); }));
    EXPECT_GE(sessionFiles, 4) << files.join(QLatin1Char('\n')).toStdString();

    struct Run
    {
        QString what;
        QMap<QString, QString> disk;
        QString reason;
    };
    QList<Run> runs;
    for (int n = 1; n <= files.size(); ++n) {
        for (const bool halfWay : { false, true }) {
            runs.append({ QStringLiteral("the %1 of file %2 (%3)").arg(halfWay ? QStringLiteral("middle") : QStringLiteral("start")).arg(n).arg(files.at(n - 1)),
                { { QStringLiteral("FULL_DISK_FILE"), QString::number(n) }, { QStringLiteral("FULL_DISK_INTO"), halfWay ? QStringLiteral("16") : QStringLiteral("0") } },
                QStringLiteral("No space left on device") });
        }
    }
    for (const char* call : { "fsync", "rename", "close" }) {
        const QStringList made = loggedPaths(callLog, [&](const QByteArray& first) { return first == call; });
        EXPECT_FALSE(made.isEmpty()) << call;
        for (int n = 1; n <= made.size(); ++n) {
            // The lock that keeps other saves out holds nothing of the project.
            if (made.at(n - 1).endsWith(QLatin1String(".save.lock")))
                continue;
            runs.append({ QStringLiteral("%1 %2 (%3)").arg(QLatin1String(call)).arg(n).arg(made.at(n - 1)),
                { { QStringLiteral("FAIL_CALL"), QString::fromLatin1(call) }, { QStringLiteral("FAIL_AT"), QString::number(n) } },
                QStringLiteral("Input/output error") });
        }
    }
    int failed = 0;
    for (int run = 0; run < runs.size(); ++run) {
        SCOPED_TRACE(QStringLiteral("run %1 of %2: fails at %3").arg(run + 1).arg(runs.size()).arg(runs.at(run).what).toStdString());
        ProfilerSession* session = newSession(QStringLiteral("Session %1").arg(run + 1));
        ASSERT_NE(session, nullptr);
        const Recording recording = record(session, run + 1);
        bool saved = false;
        {
            const FailingDisk disk(folder, runs.at(run).disk);
            saved = save();
        }
        EXPECT_FALSE(saved) << "a save that could not write all it wrote says it succeeded";
        if (!saved) {
            ++failed;
            const QString said = boxes.texts.join(QLatin1Char('\n'));
            EXPECT_TRUE(said.contains(runs.at(run).reason)) << said.toStdString();
            // The next save, on a disk that works again.
            ASSERT_TRUE(save()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
        }
        expectSaved(session, recording);
        forget(session);
    }
    EXPECT_EQ(failed, runs.size());

}

// A capture that cannot be written is said while the recording goes on; the session is saved without it,
// with the rest of its recording, and the save says nothing more of it.
TEST_F(ProfilerSaveFailureTest, ACaptureThatCannotBeWrittenIsSaidWhileRecording)
{
    for (const bool halfWay : { false, true }) {
        SCOPED_TRACE(halfWay ? "half-way into the capture" : "at its start");
        ProfilerSession* session = newSession(halfWay ? QStringLiteral("Half") : QStringLiteral("Start"));
        ASSERT_NE(session, nullptr);
        ASSERT_TRUE(save()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
        boxes.texts.clear();
        const QString capture = session->unsavedFilePath(QStringLiteral("capture-0000.wav"));
        {
            // The capture is the only file the recording writes here.
            const FailingDisk disk(folder,
                { { QStringLiteral("FULL_DISK_FILE"), QStringLiteral("1") },
                    { QStringLiteral("FULL_DISK_INTO"), halfWay ? QStringLiteral("4000") : QStringLiteral("0") } });
            record(session, 7, false, false);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 10000)) << "the lost capture is not said";
        }
        ASSERT_TRUE(session->sessionData()->audioCaptures().value(0) && session->sessionData()->audioCaptures().at(0)->isWriting())
            << "said only once the recording ended";
        const QString said = boxes.texts.join(QLatin1Char('\n'));
        EXPECT_TRUE(said.contains(QStringLiteral("No space left on device"))) << said.toStdString();
        EXPECT_TRUE(said.contains(capture)) << said.toStdString();
        // The rest of the recording goes on.
        session->sessionData()->addCommandData(0.15, "Studio::System::update()\n", 25);
        session->sessionData()->finishRecording(0.2);
        QCoreApplication::processEvents();
        EXPECT_EQ(boxes.texts.size(), 1) << "said more than once: " << boxes.texts.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(save()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(QFileInfo::exists(QDir(sessionFolder(session)).filePath(QStringLiteral("capture-0000.wav"))));
        EXPECT_TRUE(QFileInfo::exists(QDir(sessionFolder(session)).filePath(QStringLiteral("apicommands-0000.txt"))));
        QByteArray bytes = contentOf(QDir(sessionFolder(session)).filePath(ProfilerSession::graphDataFileName()));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QDataStream stream(&buffer);
        ProfilerSessionData read;
        read.read(stream);
        EXPECT_TRUE(read.audioCaptures().isEmpty()) << "the saved data lists a capture it has no file of";
        EXPECT_EQ(read.commandFiles().size(), 1);
    }
}

} // namespace profiler_save_failure

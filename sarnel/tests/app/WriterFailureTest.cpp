// The tool's writers of the user's files on a disk that fails, in this process: a preloaded library lets the
// writes below the output folder take only so many bytes, or fails one sync, rename or close there. Each writer
// fails at the start of each file it writes and half-way into it, and at each sync, rename and close it makes:
// it reports the file and the system's reason, the earlier file stays byte for byte, and nothing else is left.
#include "../audio/WavFixtures.h"
#include "CrashReporter.h"
#include "DiskFailures.h"
#include "DurableFile.h"
#include "Entity.h"
#include "Exception.h"
#include "FileOperator.h"
#include "FileSystem.h"
#include "ManagedObjectPtr.h"
#include "ManagedProperty.h"
#include "MigrationContext.h"
#include "MigrationFileProcessor.h"
#include "MigrationTask.h"
#include "Model.h"
#include "ModelManager.h"
#include "MorvikToWorkspaceMigrationPolicy.h"
#include "ObjectDocument.h"
#include "ObjectFileOperations.h"
#include "Profiler/CaptureWriterThread.h"
#include "Profiler/ProfilerSessionData.h"
#include "Profiler/ProfilerSessionFile.h"
#include "Framework/TrimmedCopyWriter.h"
#include "ProjectTestSupport.h"
#include "Scripting/SystemScriptable.h"
#include "WebAssetBridge.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScriptEngine>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace zevo_test_paths {
// This path goes into LD_PRELOAD. A const at namespace scope has internal linkage in C++, so the
// extern is what lets the name bind to a definition in another translation unit.
extern const char FULL_DISK_SHIM[];
// Root of the trees both WritersOfTheTool tests walk. The keys of their two lists are paths
// relative to it, so moving the root changes the keys.
extern const char SARNEL_SOURCES[];
}

// Named apart from the other files' helpers, which a unity build puts beside these.
namespace writer_failure {

// The library that fails the disk must be loaded before any other: this executable starts itself again with
// it preloaded when it is not.
const bool sPreloaded = [] {
    // The symbol can be found among the loaded objects only when the library is in this process,
    // so finding it ends the restart. The check is the initializer of a constant, so it needs no
    // call from a test; SetUp only reads the result.
    if (dlsym(RTLD_DEFAULT, "zevo_full_disk_reload"))
        return true;
    // The marker stops an endless restart: when the library cannot be loaded, the second start
    // still lacks the symbol, finds the marker and gives false, and SetUp turns that into a failed
    // test.
    if (std::getenv("ZEVO_WRITER_TESTS_RESTARTED"))
        return false;
    // The library comes first in the list because the loader looks up symbols in preload order.
    // What was preloaded before is kept behind it, as in "shim.so:other.so".
    std::string preload = zevo_test_paths::FULL_DISK_SHIM;
    if (const char* earlier = std::getenv("LD_PRELOAD"))
        preload += std::string(":") + earlier;
    ::setenv("LD_PRELOAD", preload.c_str(), 1);
    ::setenv("ZEVO_WRITER_TESTS_RESTARTED", "1", 1);
    // An initializer gets no argc or argv, so the arguments are read back from the kernel. They
    // are separated by NUL bytes there, so an argument with spaces or a test filter passes through
    // the restart unchanged.
    QFile commandLine(QStringLiteral("/proc/self/cmdline"));
    if (!commandLine.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> parts = commandLine.readAll().split('\0');
    std::vector<QByteArray> kept(parts.cbegin(), parts.cend());
    // The command line ends in a NUL, so the split gives one empty part too many: "test NUL
    // --gtest_filter=X NUL" becomes "test", "--gtest_filter=X" and "". Only that last one is
    // dropped; an empty argument between others stays.
    if (!kept.empty() && kept.back().isEmpty())
        kept.pop_back();
    // These pointers lead into the byte arrays in `kept`, which must neither change nor go away
    // before execv. The loop takes each part by reference for the same reason: the data of a copy
    // would be gone after its turn.
    std::vector<char*> arguments;
    for (QByteArray& part : kept)
        arguments.push_back(part.data());
    // execv finds the end of the arguments by this null pointer.
    arguments.push_back(nullptr);
    ::execv("/proc/self/exe", arguments.data());
    // Reached only when execv failed, since a successful one never returns. The process then goes
    // on without the library and the writer cases fail in SetUp.
    return false;
}();


// A writer of the user's files: what it needs made in `input`, and the write itself to `target`, which gives
// the error it reports (empty when it succeeded).
struct WriterKind
{
    // Becomes the first half of the test's name, so it must be unique and made of characters gtest
    // accepts there. checkedWriters() refers to the kind by the same text, so a rename has to be
    // made in both places.
    const char* name;
    // The target's content before the write; null when the writer makes a new file.
    const char* earlier;
    // Runs after the earlier content is in place and before the disk starts to fail, so what it
    // makes is whole. It is called again for each run with a new folder, and may be left null when
    // the writer needs no input.
    std::function<void(const QString& input, const QString& target)> prepare;
    // Runs while the disk fails. An empty result counts as success, so a writer that can fail
    // without a message returns a text of its own instead: that text lacks the system's reason,
    // and the test fails on it rather than taking it for a good write.
    std::function<QString(const QString& input, const QString& target)> write;
    // Written in place under its new name, so never renamed (a failed one is removed).
    bool inPlace = false;
    // New files it writes beside the target, which belong with it: all are there after the write or none.
    QStringList beside = {};
};

// Used as the earlier content of two kinds that load or stamp their own target, so it has to stay
// a readable object document. The first child of its root is the object element that one of them
// marks.
const char kObjectFile[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<objects serializationModel=\"Sarnel.01.00\">\n"
                           "    <object class=\"Event\" id=\"{0a1b2c3d-0000-4000-8000-000000000001}\">\n"
                           "        <property name=\"name\">\n            <value>Beep</value>\n        </property>\n"
                           "    </object>\n</objects>\n";

// Evaluates `code` with a global `file` that stands for `target`, and returns the text of the
// exception the script left uncaught. A call in the script that only returned false would
// therefore look like success to the test.
QString runScript(const QString& target, const QString& code)
{
    QScriptEngine engine;
    auto* file = new ScriptFile(target, &engine);
    // With ScriptOwnership the engine deletes the object, so nothing here may delete it, and the
    // pointer must not be used after the engine has gone.
    engine.globalObject().setProperty(QStringLiteral("file"), engine.newQObject(file, QScriptEngine::ScriptOwnership));
    engine.evaluate(code);
    const QString error = engine.hasUncaughtException() ? engine.uncaughtException().toString() : QString();
    engine.collectGarbage();
    return error;
}

// Every writer of the user's files that does not need a loaded project.
const std::vector<WriterKind>& writerKinds()
{
    // Built at the first call and not changed afterwards, so the index that a Case holds keeps
    // naming the same writer. The order of the entries decides only the order of the tests.
    static const std::vector<WriterKind> kinds {
        { "ObjectFileOfSourceControl", kObjectFile, nullptr,
            [](const QString&, const QString& target) {
                std::unique_ptr<ObjectDocument> document = loadObjectDocument(target);
                if (!document)
                    return QStringLiteral("not read");
                // The document must differ from what was loaded: the recording run demands that
                // the new content is not the earlier one, or a kept file could not be told from a
                // replaced one.
                document->dom.documentElement().firstChildElement().setAttribute(QStringLiteral("merged"), 1);
                QString error;
                saveObjectDocument(*document, target, &error);
                return error;
            } },
        { "ObjectFileStampedByAMigration", kObjectFile, nullptr,
            [](const QString&, const QString& target) {
                QString error;
                // A version other than the 01.00 in the earlier content, so that the stamped file
                // differs from it.
                stampSerializationModel(target, QStringLiteral("Sarnel.02.00"), &error);
                return error;
            } },
        { "FileAScriptWrites", "an earlier text", nullptr,
            [](const QString&, const QString& target) {
                // The script writes 3490 characters: 10 lines of 7, 90 of 8 and 300 of 9, counting
                // each line end. The half-way case thus has a point well inside the text at which
                // to fail.
                return runScript(target,
                    QStringLiteral("file.open(2); for (var i = 0; i < 400; ++i) file.writeText('line ' + i + '\\n'); file.close();"));
            } },
        { "FileAScriptCopies", nullptr,
            [](const QString& input, const QString&) {
                // The source lies in the input folder, beside the output folder and not below it,
                // so the failing disk leaves the reading side alone and only the copy can fail.
                QFile source(QDir(input).filePath(QStringLiteral("source.txt")));
                // The ASSERT macros return from the function they stand in, which must return
                // void. Here that leaves only this lambda: the test itself goes on, with the
                // failure recorded.
                ASSERT_TRUE(source.open(QIODevice::WriteOnly));
                ASSERT_GT(source.write(QByteArray(100000, 'c')), 0);
            },
            [](const QString& input, const QString& target) {
                // The roles are turned round for a copy: the script's `file` is the source, and
                // the target is pasted into the script between single quotes, so its path must
                // hold no single quote or backslash.
                return runScript(QDir(input).filePath(QStringLiteral("source.txt")),
                    QStringLiteral("file.copy('%1');").arg(target));
            } },
        { "CopyOfAFile", "the file as it is", // asset edits putting content back, the bank repacker, script copies
            [](const QString& input, const QString&) {
                QFile parked(QDir(input).filePath(QStringLiteral("parked.wav")));
                ASSERT_TRUE(parked.open(QIODevice::WriteOnly));
                ASSERT_GT(parked.write(WavFixture().bytes(20000, [](int frame, int) { return frame % 1000; })), 0);
            },
            [](const QString& input, const QString& target) {
                QString error;
                DurableFile::copyWhole(QDir(input).filePath(QStringLiteral("parked.wav")), target, error);
                return error;
            } },
        { "ContentFileCopy", "the content file as it is", // a project's content file copied by a file operator
            [](const QString& input, const QString&) {
                QFile source(QDir(input).filePath(QStringLiteral("Event.xml")));
                ASSERT_TRUE(source.open(QIODevice::WriteOnly));
                ASSERT_GT(source.write(QByteArray(kObjectFile).repeated(200)), 0);
            },
            [](const QString& input, const QString& target) {
                QString error;
                copyContentFile(QDir(input).filePath(QStringLiteral("Event.xml")), target, error);
                return error;
            } },
        { "TrimmedCopy", nullptr,
            [](const QString& input, const QString&) {
                WavFixture wav;
                wav.rate = 8000;
                // 16000 frames at a rate of 8000 make two seconds of sound.
                ASSERT_TRUE(wav.write(QDir(input).filePath(QStringLiteral("source.wav")), 16000,
                    [](int frame, int) { return frame % 3000; }));
            },
            [](const QString& input, const QString& target) {
                TrimmedCopyWriter writer(QDir(input).filePath(QStringLiteral("source.wav")), target);
                writer.setRegion(0.25, 1.5);
                if (!writer.write() && writer.errorString().isEmpty())
                    return QStringLiteral("failed without an error");
                return writer.errorString();
            } },
        { "FileMoveMap", "an earlier map of the staged files", nullptr, // the staged files' map an upgrade leaves
            [](const QString& input, const QString& target) {
                FileSystem files;
                files.setSourceDirectory(QDir(input));
                files.removeUnsavedDirectoryOnClose = false;
                QMap<QString, QString> moves;
                for (int n = 0; n < 300; ++n)
                    moves.insert(QStringLiteral("Metadata/Event/%1.xml").arg(n), QStringLiteral(".unsaved/Metadata/Event/%1.xml").arg(n));
                QString error;
                if (!files.writeFileMapping(moves, target, &error) && error.isEmpty())
                    return QStringLiteral("failed without an error");
                return error;
            } },
        { "MigrationPatchFile", "the staged copy before the upgrade", nullptr,
            [](const QString& input, const QString& target) {
                // Loaded by the kind itself, because a test filter may run this case alone and it
                // cannot count on another case having loaded the model.
                loadProjectModel();
                MigrationTask task;
                task.source = ModelManager::instance()->currentModelName();
                task.target = task.source;
                task.projectDirectory = QDir(input);
                task.stagingDirectory = QDir(QFileInfo(target).absolutePath());
                MigrationContext context(task);
                context.setCurrentFilePath(QDir(input).filePath(QStringLiteral("Event.xml")));
                // The id is fixed, not generated, so that a failing run writes the same bytes as
                // the recording run. The test compares the two when the new file is in place
                // despite the error.
                ManagedObject* root = context.sourceModel()->entity(QStringLiteral("Event"))->createGenericInstance(QUuid(QStringLiteral("{0a1b2c3d-0000-4000-8000-000000000002}")));
                context.addSourceManagedObjectToContext(root);
                root->property("name")->applyValue(QStringLiteral("Beep ").repeated(2000));
                MigrationFileProcessor processor;
                // This writer reports by throwing, so the message is turned into the text the
                // other kinds return. An exception of another type is not caught here and fails
                // the test through gtest.
                try {
                    processor.writePatchFile(context, root, target);
                } catch (const Exception& error) {
                    return error.message();
                }
                return QString();
            } },
        { "LegacyDecodedFile", "an earlier decoded file", nullptr, // a legacy project decoded for its conversion
            [](const QString&, const QString& target) {
                loadProjectModel();
                // The lookup can give no model, and the entity is asked for only when there is
                // one. Either gap returns a text of its own, which stops the recording run with
                // that reason instead of a null pointer.
                Model* model = ModelManager::instance()->model(QStringLiteral("MorvikProject"));
                Entity* project = model ? model->entity(QStringLiteral("Project")) : nullptr;
                if (!project)
                    return QStringLiteral("the legacy model is not loaded");
                // The pointer object holds the root until writeDecodedFile has returned. The fixed
                // id keeps the bytes equal from run to run.
                const ManagedObjectPtr root(project->createGenericInstance(QUuid(QStringLiteral("{0a1b2c3d-0000-4000-8000-000000000003}"))));
                root->property("name")->applyValue(QStringLiteral("Legacy Project ").repeated(2000));
                root->property("filepath")->applyValue(QStringLiteral("/home/designer/Legacy/Game.zsp"));
                QString error;
                MorvikToWorkspaceMigrationPolicy::writeDecodedFile(target, QStringLiteral("MorvikProject"), root.data(), error);
                return error;
            } },
        { "CrashReport", nullptr, nullptr,
            [](const QString&, const QString& target) {
                QStringList attachments;
                for (int n = 0; n < 200; ++n)
                    attachments.append(QStringLiteral("/home/designer/Zevo Sarnel/Logs/session-%1.log").arg(n));
                QString error;
                if (!writeCrashReportFile(target, attachments, true, error) && error.isEmpty())
                    return QStringLiteral("failed without an error");
                return error;
            } },
        { "WebBridgeCertificatePair", nullptr, nullptr, // the key is the target, its certificate beside it
            [](const QString&, const QString& target) {
                QString error;
                // The certificate must be in the target's folder, since only what is written below
                // that folder can fail, and its name must equal the entry in `beside`, which the
                // listing after each run is checked against.
                const QString certificate = QFileInfo(target).absoluteDir().filePath(QStringLiteral("Certificate.pem"));
                // The target is the second path, the key. With two files written, the test makes a
                // failing run for each of them, and a failure in one must not leave the other
                // behind alone.
                if (!WebAssetBridge::writeCertificatePair(certificate, target, &error) && error.isEmpty())
                    return QStringLiteral("failed without an error");
                return error;
            },
            false, { QStringLiteral("Certificate.pem") } },
        { "ProfilerCapture", nullptr, nullptr,
            [](const QString&, const QString& target) {
                CaptureWriterThread writer(target, 0, 8000, 2);
                writer.start();
                for (int block = 0; block < 20; ++block) {
                    CaptureWriterThread::Block samples;
                    // A block holds 800 values, which are 400 positions of two values each, so the
                    // blocks follow one another without a gap: block 3 starts at 1200. Twenty
                    // blocks make 16000 values, or 32000 bytes of samples.
                    samples.position = quint64(block) * 400;
                    samples.scale = 0.5f;
                    samples.samples = QVector<qint16>(800, qint16(block * 100));
                    writer.enqueue(samples);
                }
                // The order matters: the stop is asked for after the last block is queued, and the
                // error is read only once wait() has seen the thread end. Read earlier, it could
                // miss a failure of the last writes, the sync or the close, and would race with
                // the thread.
                writer.requestStop();
                writer.wait();
                return writer.errorString();
            },
            true },
        { "ProfilerCommandFile", nullptr, nullptr,
            [](const QString&, const QString& target) {
                ProfilerSessionData data;
                // Whatever name the session file asks for, the resolver answers with the target,
                // so "apicommands-0000.txt" is written where the test looks. The reference capture
                // holds because `data` ends before `target` does.
                data.setFileResolver([&](const QString&) { return target; });
                ProfilerSessionFile file(&data, QStringLiteral("apicommands-0000.txt"), 0.0);
                // Declared after `data`, whose address it is given, and so destroyed before it.
                file.open();
                for (int line = 0; line < 300; ++line) {
                    const QByteArray text = "System::update() = " + QByteArray::number(line) + "\n";
                    file.write(text.constData(), text.size());
                }
                // The file is closed before its error is read, so that a sync or close that fails
                // at the end is reported as well.
                file.close();
                return file.errorString();
            },
            true },
    };
    return kinds;
}

// One test: a position in writerKinds() and the way the disk fails. The kind is held as an index,
// which keeps the parameter small and cheap to copy.
struct Case
{
    size_t kind;
    Failure failure;
};

// Crosses the kinds with the five failures and leaves out the rename of a kind written in place,
// since it would have no rename to fail. Twelve kinds with five failures and two with four give 68
// cases.
std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (size_t kind = 0; kind < writerKinds().size(); ++kind) {
        for (Failure failure : { Failure::WriteAtStart, Failure::WriteHalfWay, Failure::Sync, Failure::Rename, Failure::Close }) {
            if (failure != Failure::Rename || !writerKinds().at(kind).inPlace)
                cases.push_back({ kind, failure });
        }
    }
    return cases;
}

std::string nameOf(const Case& param)
{
    // Indexed by the value of the failure, so the names must stand in the order of the enum, and a
    // new failure needs its name here or the lookup runs past the end.
    static const char* const failures[] = { "WriteAtStart", "WriteHalfWay", "Sync", "Rename", "Close" };
    return std::string(writerKinds().at(param.kind).name) + "_" + failures[int(param.failure)];
}

// The form gtest asks of a name generator. It gives names such as "CrashReport_Sync", which can be
// used in a test filter, where the default would be a bare number.
std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return nameOf(info.param);
}

// A case printed by its name, not by its bytes.
void PrintTo(const Case& param, std::ostream* out)
{
    *out << nameOf(param);
}

// Turns log lines of a byte count, a tab and a path into one total for each file, in the order of
// writing: 100 for A, 50 for A and 30 for B become A 150 and B 30. Only neighbouring lines are
// joined, so a file written again after another one gets a second entry. A log that cannot be
// opened gives an empty list.
QList<QPair<QString, qint64>> readWrites(const QString& path)
{
    QList<QPair<QString, qint64>> files;
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly))
        return files;
    for (const QByteArray& line : log.readAll().split('\n')) {
        const int tab = line.indexOf('\t');
        // Skips the empty part behind the last line end, and a line with no count before its tab.
        if (tab <= 0)
            continue;
        const QString file = QString::fromUtf8(line.mid(tab + 1));
        if (files.isEmpty() || files.last().first != file)
            files.append({ file, 0 });
        files.last().second += line.left(tab).toLongLong();
    }
    return files;
}

// Gives the paths of the logged calls of one kind, in order and with repeats, because the place in
// this list is the number FAIL_AT counts to.
QStringList readCalls(const QString& path, const char* call)
{
    QStringList calls;
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly))
        return calls;
    for (const QByteArray& line : log.readAll().split('\n')) {
        // The tab is part of the match, so that asking for "rename" would not also find a longer
        // name that begins with it.
        if (line.startsWith(QByteArray(call) + '\t'))
            calls.append(QString::fromUtf8(line.mid(int(qstrlen(call)) + 1)));
    }
    return calls;
}

// Hidden entries and subfolders are included so that a leftover temporary file cannot go unseen.
// The paths are relative, which lets folders of different runs be compared, and sorted, because
// the iterator promises no order.
QStringList entriesOf(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(folder).relativeFilePath(it.next()));
    entries.sort();
    return entries;
}

// A missing file and an empty one both give an empty array, so a caller that has to tell them
// apart must ask for the file's existence too.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Holds the folder a case works in. gtest makes a new object for each case, so no files pass from
// one case to another.
class WriterFailureTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no writer is tried on a
        // disk that cannot be made to fail.
        ASSERT_TRUE(sPreloaded) << "the library that fails the disk is not preloaded";
        ASSERT_TRUE(work.isValid());
    }

    // A new input and output folder, the target with its earlier content; the target's path.
    QString freshRun(const WriterKind& kind, const QString& name, QString& input) const
    {
        // Also the caller's `input`, which is set here. The name must be new within the case: a
        // repeated one would find the files of the earlier run still in its folders.
        input = QDir(work.path()).filePath(name + QStringLiteral("-in"));
        const QString output = QDir(work.path()).filePath(name + QStringLiteral("-out"));
        EXPECT_TRUE(QDir().mkpath(input));
        EXPECT_TRUE(QDir().mkpath(output));
        const QString target = QDir(output).filePath(QStringLiteral("Target File.dat"));
        if (kind.earlier) {
            // The file is closed at the end of this block, which puts its content on the disk
            // before a writer reads or replaces it.
            QFile file(target);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            EXPECT_EQ(file.write(kind.earlier), qint64(qstrlen(kind.earlier)));
        }
        if (kind.prepare)
            kind.prepare(input, target);
        return target;
    }

    // Holds the folders of all runs and both logs, and is removed with the test object.
    QTemporaryDir work;
};

// First lets the writer succeed and records its writes and calls, then repeats it in new folders,
// failing one recorded point each time. The number of failing runs thus follows the writer: one
// that starts to sync twice gets two sync runs without a change here.
TEST_P(WriterFailureTest, AFailedWriteReportsTheFileAndTheReasonAndKeepsTheEarlierFile)
{
    const WriterKind& kind = writerKinds().at(GetParam().kind);
    const Failure failure = GetParam().failure;
    // Null for the two write failures, which limit bytes instead of failing a call. The rest of
    // the test branches on it, in choosing the runs and in the reason it expects.
    const char* call = callOf(failure);

    // The recording run: what the writer writes and calls, and that it succeeds on a good disk.
    QString input;
    const QString recorded = freshRun(kind, QStringLiteral("recorded"), input);
    const QString writeLog = QDir(work.path()).filePath(QStringLiteral("writes.log"));
    const QString callLog = QDir(work.path()).filePath(QStringLiteral("calls.log"));
    {
        // Only the logs are asked for, so nothing fails in this run. They lie outside the watched
        // output folder and cannot appear in its listing.
        FailingDisk disk(QFileInfo(recorded).absolutePath(),
            { { QStringLiteral("FULL_DISK_LOG"), writeLog }, { QStringLiteral("FAIL_LOG"), callLog } });
        const QString error = kind.write(input, recorded);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    ASSERT_TRUE(QFileInfo(recorded).isFile());
    ASSERT_GT(QFileInfo(recorded).size(), 0);
    const QByteArray written = contentOf(recorded);
    // For a new file the null `earlier` makes an empty array, so this asks for some content. For a
    // replaced one it makes sure the later checks can tell old from new.
    ASSERT_NE(written, QByteArray(kind.earlier));
    QStringList made = QStringList { QFileInfo(recorded).fileName() } + kind.beside;
    made.sort();
    EXPECT_EQ(entriesOf(QFileInfo(recorded).absolutePath()), made);

    // Each failing run, from what the recording run wrote and called, with the name of the file it fails where
    // that is known: a file written unnamed until it is whole, or its folder's sync, is known only by its order
    // among the files the writer writes.
    QList<QMap<QString, QString>> runs;
    // Runs in step with `runs`, one name for each. An empty string means that the file is not
    // known for certain, and the check of the message is then wider.
    QStringList failedNames;
    // Target first and then the files beside it, unlike the sorted list above, since the
    // byte-limit branch matches these names by position.
    const QStringList names = QStringList { QFileInfo(recorded).fileName() } + kind.beside;
    if (call) {
        const QStringList made = readCalls(callLog, call);
        for (int n = 1; n <= made.size(); ++n) {
            // The calls are counted from 1: three logged syncs give three runs, with FAIL_AT 1, 2
            // and 3.
            runs.append({ { QStringLiteral("FAIL_CALL"), QString::fromLatin1(call) }, { QStringLiteral("FAIL_AT"), QString::number(n) } });
            QString name = QFileInfo(made.at(n - 1)).fileName();
            // A temporary name is cut back to the name it stands for: "Target File.dat.tmp-x1"
            // becomes "Target File.dat". The path of a synced folder matches none of the names and
            // leaves the entry empty.
            if (name.contains(QLatin1String(".tmp-")))
                name.truncate(name.lastIndexOf(QLatin1String(".tmp-")));
            failedNames.append(names.contains(name) ? name : QString());
        }
    } else {
        const auto files = readWrites(writeLog);
        for (int index = 0; index < files.size(); ++index) {
            // Files are counted from 1 as well. With 3490 bytes recorded for a file, the half-way
            // run lets 1745 through and the run at the start lets none.
            runs.append({ { QStringLiteral("FULL_DISK_FILE"), QString::number(index + 1) },
                { QStringLiteral("FULL_DISK_INTO"), QString::number(failure == Failure::WriteAtStart ? 0 : files.at(index).second / 2) } });
            // A position stands for a name only when as many files were written as are expected.
            // With any other count, no name is claimed.
            failedNames.append(files.size() == names.size() ? names.at(index) : QString());
        }
    }
    // Without this, a writer that made no such call would pass with no failing run at all.
    ASSERT_FALSE(runs.isEmpty()) << "the writer made no " << (call ? call : "write") << " to fail";

    // The system's English texts for EIO and ENOSPC, so the case needs a locale in which the
    // messages are not translated.
    const QString reason = call ? QStringLiteral("Input/output error") : QStringLiteral("No space left on device");
    for (int run = 0; run < runs.size(); ++run) {
        SCOPED_TRACE(QStringLiteral("run %1 of %2").arg(run + 1).arg(runs.size()).toStdString());
        const QString target = freshRun(kind, QStringLiteral("run%1").arg(run), input);
        // Listed after the earlier file and the input are made and before the writer runs, so it
        // is what a failed write must leave.
        const QStringList before = entriesOf(QFileInfo(target).absolutePath());
        QString error;
        {
            // The block ends the failing disk before the checks, which then read the output folder
            // normally.
            FailingDisk disk(QFileInfo(target).absolutePath(), runs.at(run));
            error = kind.write(input, target);
        }
        // The failure names the file (the target, or a file written with it) and the system's reason.
        if (!failedNames.at(run).isEmpty()) {
            // The slash and the closing quote hold the match to the whole last part of a quoted
            // path, so a message that names only "Target File.dat.tmp-x1" does not pass.
            EXPECT_TRUE(error.contains(QStringLiteral("/") + failedNames.at(run) + QLatin1Char('"')))
                << failedNames.at(run).toStdString() << ": " << error.toStdString();
        } else {
            EXPECT_TRUE(std::any_of(names.cbegin(), names.cend(), [&](const QString& name) { return error.contains(name); }))
                << error.toStdString();
        }
        EXPECT_TRUE(error.contains(reason)) << error.toStdString();
        // The earlier file (none for a new one), or the whole new one where only the sync of its folder failed
        // after the rename: never a part of it, and no other file.
        const QByteArray now = contentOf(target);
        // A new file is checked by its existence, because its absence and an empty leftover read
        // the same. An empty leftover is then neither the earlier state nor the written content,
        // and fails the next check.
        const bool earlier = kind.earlier ? now == QByteArray(kind.earlier) : !QFileInfo::exists(target);
        EXPECT_TRUE(earlier || now == written) << now.left(200).toStdString();
        // A replaced target is already in this list, so its name is added only for a new file that
        // came into place. For the certificate pair that means both files or an empty folder.
        QStringList expected = before;
        if (!kind.earlier && !earlier)
            expected.append(QFileInfo(target).fileName());
        // The files written with the target stay only with the new target.
        if (!earlier)
            expected += kind.beside;
        expected.sort();
        EXPECT_EQ(entriesOf(QFileInfo(target).absolutePath()), expected);
    }
}

// The full names read like EachWriter/WriterFailureTest, then the test, then "CrashReport_Sync",
// so a filter can pick one writer or one failure.
INSTANTIATE_TEST_SUITE_P(EachWriter, WriterFailureTest, ::testing::ValuesIn(allCases()), caseName);

// The tool's sources that write files past the checked writer, and why. Every other file write goes through
// it, whose failures the writers above and the command-line failure tests make.
const QMap<QString, QString>& writersThatStay()
{
    // The keys are paths below the source root with forward slashes, as relativeFilePath gives
    // them. The reasons are for the reader; the test looks only at the keys.
    static const QMap<QString, QString> stay {
        { "AudioBin/MasterAssetFolder.cpp", "an import into the save's staged copy, which the save puts in place" },
        { "ManagedObjectFileMapper.cpp", "object files into the save's staged copies, which the save failure test fails" },
        { "Workspace.cpp", "the project file into the save's staged copy, which the save failure test fails" },
        { "RestorePoint.cpp", "the restore point's copies, which the save failure test fails" },
        { "BankBuilderEncoder.cpp", "the bank build's per-user container, held while the build runs; the build failure test fails it" },
        { "BankWriteVQZAudio.cpp", "the bank build's container, written at offsets by the encoding threads; the build failure test fails it" },
        { "Profiler/CaptureWriterThread.cpp", "a capture, written in place while it records (a save copies it once finished): every write, the sync and the close checked" },
        { "Profiler/ProfilerSessionFile.cpp", "a capture's command file, written in place while it records: as a capture" },
        { "ProfilerSession.cpp", "a session's bytes gathered in memory for the checked writer" },
        { "GlobalSettingsFiles.cpp", "settings gathered in memory for the checked writer" },
        { "Framework/Log.cpp", "the log: lines appended as they come, a new file at each start; a full disk loses lines, no work" },
        { "CrashDump.cpp", "the crash dump, written in the crash handler, where only calls safe in a signal handler may run" },
        { "SingleInstanceLock.cpp", "a lock file that holds no data" },
        { "ScriptServer.cpp", "the script server's token, made new and private at each start" },
        { "SourceControl/Perforce/P4PasswordProtection.cpp", "a private password file made new for one command" },
        { "TallixDownloader.cpp", "an empty placeholder for a download, and the download's temporary file, copied whole into place" },
        { "AudioFileAuditionWidget.cpp", "the audition's temporary container, held while it is used and removed at the next start when left" },
    };
    return stay;
}

// A file that cannot be read gives an empty text, so a source with no header beside it needs no
// special case.
QString textOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A file written past the checked writer fails here until it goes through it, or is listed above with the
// reason it stays: a new writer joins the writers the failure tests cover by itself.
TEST(WritersOfTheTool, EveryFileWriteGoesThroughTheCheckedWriterOrIsListedWithWhyNot)
{
    // Only the last alternative has a group: "file.open(QIODevice::WriteOnly)" captures "file",
    // while "fopen(" captures nothing. The captured name is what lets an open on a checked device
    // be told from one on a plain file.
    const QRegularExpression write(QStringLiteral(
        "\\bQSaveFile\\b|\\bstd::of?stream\\b|\\bfopen\\s*\\(|QFile::copy\\s*\\(|\\bO_WRONLY\\b|\\bO_RDWR\\b|\\bO_CREAT\\b|"
        "\\bQTemporaryFile\\b|(\\w+)(?:\\.|->)open\\s*\\([^)]*(?:WriteOnly|ReadWrite|Append)"));
    const QDir sources(QString::fromUtf8(zevo_test_paths::SARNEL_SOURCES));
    QStringList past;
    QSet<QString> staying;
    int scanned = 0;
    QDirIterator it(sources.path(), { QStringLiteral("*.cpp") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = sources.relativeFilePath(path);
        // The checked writer has to open files itself, so its own sources are left out.
        if (relative.startsWith(QLatin1String("Framework/DurableFile")))
            continue;
        ++scanned;
        const QString text = textOf(path);
        // The device may be a member declared in the header, so that is searched too. The four
        // characters cut off are ".cpp".
        const QString declarations = text + textOf(path.left(path.size() - 4) + QStringLiteral(".h"));
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int n = 0; n < lines.size(); ++n) {
            const QString& line = lines.at(n);
            if (line.trimmed().startsWith(QLatin1String("//")))
                continue;
            const QRegularExpressionMatch found = write.match(line);
            if (!found.hasMatch())
                continue;
            // A device of the checked writer.
            const QString opened = found.captured(1);
            // Accepts "DurableFileDevice file" and a pointer such as
            // "std::unique_ptr<DurableFileDevice> file". The name consists of word characters
            // only, so it can go into the pattern unescaped. A match without a captured name is
            // never excused here.
            if (!opened.isEmpty()
                && declarations.contains(QRegularExpression(QStringLiteral("DurableFileDevice>?\\s+%1\\b").arg(opened))))
                continue;
            // An entry covers its whole source, so further direct writes in a listed file do not
            // fail the test. Meeting the file also marks its entry as still needed.
            if (writersThatStay().contains(relative))
                staying.insert(relative);
            else
                past.append(QStringLiteral("%1:%2: %3").arg(relative).arg(n + 1).arg(line.trimmed()));
        }
    }
    // A wrong root would yield no files and no findings, and the test would pass without having
    // looked at anything.
    ASSERT_GT(scanned, 100) << "the tool's sources are not at " << sources.path().toStdString();
    EXPECT_TRUE(past.isEmpty()) << "written past the checked writer:\n" << past.join(QLatin1Char('\n')).toStdString();
    // The list says why of writers that are there.
    for (const QString& listed : writersThatStay().keys())
        EXPECT_TRUE(staying.contains(listed)) << listed.toStdString() << " writes no file past the checked writer any more";
}

// The sources that write through the checked writer, each with the failure test that fails its writes: a
// kind above, or the command-line failure tests.
const QMap<QString, QString>& checkedWriters()
{
    // A reason that starts with "kind" or "kinds" is read by the test below, and the names after
    // it must exist in writerKinds(). Any other wording is free text that is not checked.
    static const QMap<QString, QString> covered {
        { "FileSystem.cpp", "kind FileMoveMap" },
        { "MigrationFileProcessor.cpp", "kind MigrationPatchFile" },
        { "CrashReporter.cpp", "kind CrashReport" },
        { "WebAssetBridge.cpp", "kind WebBridgeCertificatePair" },
        { "ObjectDocument.cpp", "kind ObjectFileOfSourceControl" },
        { "ObjectFileOperations.cpp", "kind ObjectFileStampedByAMigration" },
        { "Scripting/SystemScriptable.cpp", "kinds FileAScriptWrites and FileAScriptCopies" },
        { "Scripting/SystemScriptable.h", "kinds FileAScriptWrites and FileAScriptCopies" },
        { "Framework/FileOperator.cpp", "kind ContentFileCopy" },
        { "Framework/TrimmedCopyWriter.h", "kind TrimmedCopy" },
        { "Profiler/CaptureWriterThread.cpp", "kind ProfilerCapture" },
        { "Profiler/ProfilerSessionFile.cpp", "kind ProfilerCommandFile" },
        { "RestorePoint.cpp", "the save failure test's restore point" },
        { "ExportGUIDsCommand.cpp", "the build failure test's GUID export" },
        { "Framework/QIODeviceStream.h", "the build failure test's banks" },
        // Callers of the whole-file calls, whose failures the kinds CopyOfAFile and ObjectFileOfSourceControl make.
        { "AssetBrowser/AssetEdits.cpp", "kind CopyOfAFile" },
        { "CrashHandlers.cpp", "kind CopyOfAFile" },
        { "Scripting/InternalScriptable.cpp", "kind CopyOfAFile" },
        { "SourceControl/Perforce/PerforceSyncFilesOperation.cpp", "kind CopyOfAFile" },
        { "SourceControl/SubmitStates.cpp", "kind CopyOfAFile" },
        { "SourceControl/Tfs/TfsSyncFilesOperation.cpp", "kind CopyOfAFile" },
        { "TallixDownloader.cpp", "kind CopyOfAFile" },
        { "UnitOfWork.cpp", "kind CopyOfAFile" },
        { "AudioBin/PeakDataSource.cpp", "kind ObjectFileOfSourceControl (a whole-file write)" },
        { "Commands/ProfilerImport.cpp", "kind ObjectFileOfSourceControl (a whole-file write)" },
        { "GlobalSettingsFiles.cpp", "kind ObjectFileOfSourceControl (a whole-file write)" },
        { "ProfilerSession.cpp", "the profiler save failure test" },
        { "SendEmailDialog.cpp", "kind CrashReport (a report written through the checked device)" },
        { "MorvikToWorkspaceMigrationPolicy.cpp", "kind LegacyDecodedFile" },
        { "BankRepacker.cpp", "the repack failure test" },
    };
    return covered;
}

// A new writer through the checked writer fails here until a failure test fails its writes and it is listed
// above; a listed kind must be one of the test's kinds.
TEST(WritersOfTheTool, EveryWriterThroughTheCheckedWriterIsFailedByAFailureTest)
{
    const QDir sources(QString::fromUtf8(zevo_test_paths::SARNEL_SOURCES));
    // Matches whole words, and an include of DurableFile.h or a mention in a comment counts as
    // well, so such a source must be listed even if it makes no call.
    const QRegularExpression uses(QStringLiteral("\\bDurableFile(Device)?\\b"));
    QStringList found;
    // Headers are searched too, since a writer can be written inline in one; it then has its own
    // entry in the list.
    QDirIterator it(sources.path(), { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = sources.relativeFilePath(it.next());
        if (!relative.startsWith(QLatin1String("Framework/DurableFile")) && textOf(it.filePath()).contains(uses))
            found.append(relative);
    }
    found.sort();
    ASSERT_GT(found.size(), 10) << "the tool's sources are not at " << sources.path().toStdString();
    QStringList unlisted;
    for (const QString& source : qAsConst(found)) {
        if (!checkedWriters().contains(source))
            unlisted.append(source);
    }
    EXPECT_TRUE(unlisted.isEmpty()) << "written through the checked writer, failed by no test:\n"
                                    << unlisted.join(QLatin1Char('\n')).toStdString();
    QStringList kinds;
    for (const WriterKind& kind : writerKinds())
        kinds.append(QString::fromLatin1(kind.name));
    // The list is also checked from its own side, so an entry cannot outlive the source or the
    // kind it speaks of.
    for (auto entry = checkedWriters().cbegin(); entry != checkedWriters().cend(); ++entry) {
        EXPECT_TRUE(found.contains(entry.key())) << entry.key().toStdString() << " no longer writes through the checked writer";
        // "kinds FileAScriptWrites and FileAScriptCopies" gives two names to check, and "kind
        // CopyOfAFile" gives one and an empty second. "the repack failure test" does not match,
        // and the loop is not entered.
        const QRegularExpressionMatch named = QRegularExpression(QStringLiteral("^kinds? (\\w+)(?: and (\\w+))?")).match(entry.value());
        for (int part = 1; named.hasMatch() && part <= 2; ++part) {
            if (!named.captured(part).isEmpty()) {
                EXPECT_TRUE(kinds.contains(named.captured(part))) << entry.value().toStdString();
            }
        }
    }
}

} // namespace writer_failure

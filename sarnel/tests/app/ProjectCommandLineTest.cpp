// The command-line run on a project a test made: it opens the project, says so, runs the steps
// asked for in order and stops with exit code 1 at the first that fails; projects that cannot
// open end with their message and exit code 1 and leave the folder as it was.
#include "CommandLineRunner.h"
#include "MessageBoxInterceptor.h"
#include "ProjectTestSupport.h"
#include "RestorePoint.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/inotify.h>
#include <unistd.h>

namespace zevo_test_paths {
// Declared without a bound, so its size is unknown here; the definition comes in at link time.
extern const char ZEVOSARNEL_CLI_PATH[];
}

namespace {

// Built before main runs, from an array that must by then hold its text, as one initialised from a
// string literal does.
const QString kCli = QString::fromUtf8(zevo_test_paths::ZEVOSARNEL_CLI_PATH);

// Answers Ok to message boxes raised in the test process, where SetUp makes and saves a project; a
// box left open would wait for a click that nobody gives.
class SilentInterceptor : public MessageBoxInterceptor
{
public:
    int answerMessageBox(QMessageBox*) override { return int(QMessageBox::Ok); }
};

// GoogleTest builds a new fixture for each test, so each starts from a freshly saved project in
// its own temporary folders, and what one test breaks or builds does not reach the next.
class ProjectCommandLineTest : public ::testing::Test
{
protected:
    // A failed ASSERT here leaves SetUp with a fatal failure, and GoogleTest then skips the test
    // body, so the tests may take the folders, the saved project and the id as given.
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        ASSERT_TRUE(runtime.isValid());
        ASSERT_TRUE(folder.isValid());
        // Set before the project model loads and the data set is made, so that code in this
        // process which asks for the variable gets the temporary folder. The value is process-wide
        // and holds until the next SetUp replaces it.
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        loadProjectModel();
        // Lives until SetUp returns, so this process has let go of its data set before a test
        // starts the tool on the saved file.
        WorkspaceDataSet created;
        ASSERT_NE(created.workspace(), nullptr);
        ASSERT_TRUE(created.saveAs(projectFile()));
        // Kept as text because the folder object goes away with the data set; tests compare it
        // with the id a script reads after the tool has loaded the project.
        masterEventFolderId = created.workspace()->masterEventFolder()->id().toString();
    }

    // The same string serves as the tool's argument and inside the expected messages, so a run
    // must echo the path exactly as it was given.
    QString projectFile() const { return QDir(folder.path()).filePath(QStringLiteral("Game.kavro")); }

    using Result = CommandLineResult;

    // Starts the tool with this test's user data and runtime folders. The arguments go through
    // unchanged, so callers append the project path themselves.
    Result runCli(const QStringList& arguments) const
    {
        return runCommandLineTool(kCli, userData.path(), runtime.path(), arguments);
    }

    QString masterEventFolderId;
    QTemporaryDir userData;
    QTemporaryDir runtime;
    QTemporaryDir folder;
    // Declared last, so it is destroyed first; it is already constructed when SetUp runs and stays
    // until the test has ended.
    SilentInterceptor boxes;
};

} // namespace

TEST_F(ProjectCommandLineTest, StepsRunInOrderAndTheFirstFailureEndsTheRun)
{
    // The expected texts are joined from these pieces, so a case can state that one step's closing
    // line is followed directly by the next step's opening line.
    const QString validating = QStringLiteral("Validating project \"%1\"...\n").arg(projectFile());
    const QString validated = QStringLiteral("Project validation completed successfully.\n");
    const QString building = QStringLiteral("Building project \"%1\"...\n").arg(projectFile());
    // The path is the project file's folder plus Build/Desktop: a project at /tmp/x/Game.kavro is
    // expected to report /tmp/x/Build/Desktop.
    const QString built = QStringLiteral("Build Status: Building \"Master Bank\" for Desktop...\n"
                                         "Wrote 2 bank files to \"%1\":\n"
                                         "    Master Bank.bank\n"
                                         "    Master Bank.strings.bank\n"
                                         "Build completed successfully.\n")
                              .arg(QDir::toNativeSeparators(QDir(QFileInfo(projectFile()).absolutePath()).absoluteFilePath(QStringLiteral("Build/Desktop"))));
    // Nothing writes this file in this test; the last case needs a script path that does not
    // exist.
    const QString script = QDir(folder.path()).filePath(QStringLiteral("setup.js"));
    const struct
    {
        // The options come in varying number and the project path is last in each case.
        QStringList arguments;
        int exitCode;
        // The output after the project opened: its start, and its end.
        QString starts;
        // What lies between start and end goes unchecked, which leaves room for progress lines.
        // With both steps asked for, the end begins at the validation's success line, so the build
        // has to follow it at once. For the bank list, the error must name "Music": had the blanks
        // been kept, " Master Bank " would not match the bank either.
        QString ends;
    } cases[] = {
        { { QStringLiteral("-diagnostic"), projectFile() }, 0,
            validating + QStringLiteral("Validation Status: Checking "), validated },
        { { QStringLiteral("-build"), projectFile() }, 0,
            building + QStringLiteral("Build Status: Preparing to build for Desktop...\n"), built },
        { { QStringLiteral("-diagnostic"), QStringLiteral("-build"), projectFile() }, 0, validating,
            validated + building + QStringLiteral("Build Status: Preparing to build for Desktop...\n")
                + QStringLiteral("Build Status: Loading \"Master Bank\" objects...\n") + built },
        // Names are checked before anything is built; the bank list drops blanks around commas.
        { { QStringLiteral("-build"), QStringLiteral("-banks"), QStringLiteral(" Master Bank , Music,"), projectFile() },
            1, building, QStringLiteral("Build Banks Error: Could not locate bank \"Music\".\n") },
        { { QStringLiteral("-build"), QStringLiteral("-platforms"), QStringLiteral("Desktop,Console"), projectFile() },
            1, building, QStringLiteral("Build Banks Error: Unknown platform name \"Console\".\n") },
        // Only the platform is reported when both names are unknown.
        { { QStringLiteral("-build"), QStringLiteral("-banks"), QStringLiteral("Music"), QStringLiteral("-platforms"),
              QStringLiteral("Console"), projectFile() },
            1, building, QStringLiteral("Build Banks Error: Unknown platform name \"Console\".\n") },
        // Without "build" the export still runs; the built-banks folder exists from the open.
        { { QStringLiteral("-diagnostic"), QStringLiteral("-export-guids"), projectFile() }, 0, validating,
            validated + QStringLiteral("GUIDs exported successfully.\n") },
        // A script that cannot be read stops the run before validation, build and export.
        { { QStringLiteral("-script"), script, QStringLiteral("-diagnostic"), QStringLiteral("-build"),
              QStringLiteral("-export-guids"), projectFile() },
            1, QStringLiteral("Running script \"%1\"...\n").arg(script),
            QStringLiteral("Error: The script \"%1\" could not be read: No such file or directory\n").arg(script) },
    };
    // Prefixed to the start of each case, also those with exit code 1: unknown banks, unknown
    // platforms and an unreadable script are reported after the project has opened.
    const QString opened
        = QStringLiteral("\nLoading project \"%1\"...\nSuccessfully opened project.\n").arg(projectFile());
    // The runs share one project folder, so a later case works on a folder where an earlier build
    // has already written its bank files.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Result result = runCli(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_TRUE(result.said().startsWith(opened + c.starts)) << result.said().toStdString();
        EXPECT_TRUE(result.said().endsWith(c.ends)) << result.said().toStdString();
    }
}

// A run ends without taking its project apart, yet leaves none of the folders its project made
// in the per-user "UnsavedProjects" folder, whether the run succeeded, failed or did not open the
// project: left behind, they pile up and every later start ages them.
TEST_F(ProjectCommandLineTest, ARunLeavesNoFolderOfItsProjectInTheUnsavedProjectsFolder)
{
    // Lies below the user data folder handed to the tool, so no folders of a real user are looked
    // at.
    const QDir unsaved(QDir(userData.path()).filePath(QStringLiteral("Zevo Sarnel/UnsavedProjects")));
    // Hidden entries count too. The list is sorted by name by default, so two listings of the same
    // folder compare equal, and the joined std::string prints readably when they differ.
    const auto entries = [&] {
        return unsaved.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
    };
    // Taken after SetUp, whose own project may have left entries here; the runs are held to this
    // state and not to an empty folder.
    const std::string before = entries();
    // Covers a successful validation, a successful build, a failure after the project opened
    // (unknown platform) and a project file that does not exist.
    const struct
    {
        QStringList arguments;
        int exitCode;
    } cases[] = {
        { { QStringLiteral("-diagnostic"), projectFile() }, 0 },
        { { QStringLiteral("-build"), projectFile() }, 0 },
        { { QStringLiteral("-build"), QStringLiteral("-platforms"), QStringLiteral("Console"), projectFile() }, 1 },
        { { QStringLiteral("-build"), QDir(folder.path()).filePath(QStringLiteral("Missing.kavro")) }, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(runCli(c.arguments).exitCode, c.exitCode);
        // A folder that does not exist lists as empty, so without this check a wrong path would
        // make the comparison below pass for nothing.
        EXPECT_TRUE(unsaved.exists());
        // Compared with the state before the first run, so a folder left by one case also fails
        // the cases after it.
        EXPECT_EQ(entries(), before);
    }
}

// The command line has no one to hear its project and its scripts cannot play: no run looks for a sound
// device (the sound library reads its configuration file, which the run is given, first), whose enumeration
// would cost each run more than a small project's load.
TEST_F(ProjectCommandLineTest, NoRunLooksForASoundDevice)
{
    // The file must exist before the watch is added, since inotify cannot watch a path that is not
    // there.
    const QString config = QDir(runtime.path()).filePath(QStringLiteral("sound-library.conf"));
    {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("\n"), 1);
    }
    // Prints the master event folder's id, which shows that the script really reached the project
    // during a silent run.
    const QString script = QDir(folder.path()).filePath(QStringLiteral("read.js"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_GT(file.write("sarnel.system.print('read: ' + sarnel.project.workspace.masterEventFolder.id);\n"), 0);
    }
    // Non-blocking, so that a read of an empty queue fails at once instead of hanging the test;
    // close-on-exec, so that the tool does not inherit the descriptor.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(config).constData(), IN_OPEN | IN_ACCESS), 0);
    // Whether the watch sees the file opened: the events queued since the last look, dropped.
    const auto opened = [&] {
        // The events are not parsed, just counted as seen. The buffer has room for at least one
        // event, without which read would fail and look like silence.
        char events[4096];
        bool any = false;
        // Reads until the queue is empty, so each call reports what happened since the previous
        // call and leaves nothing for the next.
        while (::read(watch, events, sizeof(events)) > 0)
            any = true;
        return any;
    };
    // The watch itself sees an open, or the runs' silence would prove nothing.
    {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    }
    // This also drains the test's own open, so the first run starts with an empty queue.
    EXPECT_TRUE(opened());
    const struct
    {
        QStringList arguments;
        // Searched for anywhere in the output. It shows that the run did its work, since a run
        // that ended early would leave the file alone as well.
        QString says;
    } cases[] = {
        { { QStringLiteral("-diagnostic"), projectFile() }, QStringLiteral("Project validation completed successfully.\n") },
        { { QStringLiteral("-build"), projectFile() }, QStringLiteral("Build completed successfully.\n") },
        { { QStringLiteral("-diagnostic"), QStringLiteral("-build"), projectFile() },
            QStringLiteral("Build completed successfully.\n") },
        { { QStringLiteral("-script"), script, projectFile() }, QStringLiteral("read: %1\n").arg(masterEventFolderId) },
        { { QStringLiteral("-script"), script, QStringLiteral("-diagnostic"), QStringLiteral("-build"), projectFile() },
            QStringLiteral("Build completed successfully.\n") },
        { { QStringLiteral("-diagnostic"), QStringLiteral("-export-guids"), projectFile() },
            QStringLiteral("GUIDs exported successfully.\n") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        QProcess process;
        QProcessEnvironment env = commandLineToolEnvironment(userData.path(), runtime.path());
        // ALSA takes the location of its configuration from this variable. The process is set up
        // by hand here because runCli has no way to add to the environment.
        env.insert(QStringLiteral("ALSA_CONFIG_PATH"), config);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(userData.path());
        process.start(kCli, c.arguments);
        // The limit is 60 seconds; the result is also false when the program could not be started.
        ASSERT_TRUE(process.waitForFinished(60000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        // The exit code below has a meaning only if the process ended by itself and did not crash.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(c.says)) << out.toStdString();
        // The kernel queues an event at the moment of the open, so once the process has finished,
        // everything it did to the file is already there to read.
        EXPECT_FALSE(opened()) << "the run read the sound library's configuration";
    }
    ::close(watch);
}

TEST_F(ProjectCommandLineTest, TheScriptRunsInTheProjectAndItsErrorsEndTheRun)
{
    const QDir dir(folder.path());
    // Returns the full path for use as an argument. The file is closed, and so flushed, when the
    // lambda returns, before a run can read it. EXPECT is used because ASSERT cannot return from a
    // function that yields a value.
    const auto write = [&dir](const QString& name, const QByteArray& text) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    };
    // The scripts leave their answers in this file, so the checks do not have to pick them out of
    // the tool's own output.
    const QString marker = dir.filePath(QStringLiteral("ran.txt"));
    const QString good = write(QStringLiteral("good.js"),
        "var f = sarnel.system.getFile('" + marker.toUtf8() + "');"
        "f.open(sarnel.system.openMode.WriteOnly); f.writeText(sarnel.os.platform + ' ' + typeof sarnel.project); f.close();");
    // Creates an event, names it and saves; reports what the refused commands answered.
    const QString editing = write(QStringLiteral("editing.js"),
        "var e = sarnel.project.create('Event'); e.name = 'Scripted Boom'; e.note = 'from a script';"
        "var f = sarnel.system.getFile('" + marker.toUtf8() + "'); f.open(sarnel.system.openMode.WriteOnly);"
        "f.writeText([e.id, sarnel.project.save(), sarnel.project.build(), sarnel.project.exportGUIDs()].join(' ')); f.close();");
    // Parses cleanly and fails while running, on its second line, whereas the next script already
    // fails to parse; the two are reported in different forms.
    const QString throwing = write(QStringLiteral("throwing.js"), "var x = 1;\nthrow new Error('stopped here');\n");
    const QString broken = write(QStringLiteral("broken.js"), "function (\n");

    const Result ran = runCli({ QStringLiteral("-script"), good, QStringLiteral("-diagnostic"), projectFile() });
    EXPECT_EQ(ran.exitCode, 0) << ran.said().toStdString();
    // The validation's closing line shows that the run went on after the script ended well.
    EXPECT_TRUE(ran.said().endsWith(QStringLiteral("Project validation completed successfully.\n"))) << ran.said().toStdString();
    QFile written(marker);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The platform name followed by the type of the project object: "object" shows that the script
    // had a project, where "undefined" would mean none.
    EXPECT_EQ(written.readAll(), QByteArray("linux object"));
    // The lambda below reopens this same QFile, and opening one that is already open fails.
    written.close();

    // Runs the editing script with the given extra options and returns its four answers: the
    // event's id, then the results of save, build and GUID export, in that order. The script opens
    // the marker for writing, so the previous run's answers are replaced. Refused commands still
    // leave exit code 0.
    const auto runEditing = [&](const QStringList& options) {
        const Result result = runCli(QStringList { QStringLiteral("-script"), editing } + options + QStringList { projectFile() });
        EXPECT_EQ(result.exitCode, 0) << result.said().toStdString();
        EXPECT_TRUE(written.open(QIODevice::ReadOnly));
        const QStringList answers = QString::fromUtf8(written.readAll()).split(QLatin1Char(' '));
        written.close();
        return answers;
    };
    // Without their options the build and the GUID export refuse; the save is done.
    const QStringList refused = runEditing({});
    // The size is asserted first because the lines below index into the list; a script that
    // stopped early would leave fewer answers.
    ASSERT_EQ(refused.size(), 4);
    EXPECT_EQ(refused.mid(1), QStringList({ QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("false") }));
    // The event is stored under the id the script reported, so finding this file proves that the
    // save reached the disk and was not just answered with true.
    QFile eventFile(dir.filePath(QStringLiteral("Metadata/Event/%1.xml").arg(refused.at(0))));
    ASSERT_TRUE(eventFile.open(QIODevice::ReadOnly)) << eventFile.fileName().toStdString();
    const QByteArray saved = eventFile.readAll();
    EXPECT_TRUE(saved.contains("Scripted Boom")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("from a script")) << saved.toStdString();
    // With them, the script builds and exports.
    const QStringList allowed = runEditing({ QStringLiteral("-build"), QStringLiteral("-export-guids") });
    ASSERT_EQ(allowed.size(), 4);
    EXPECT_EQ(allowed.mid(1), QStringList({ QStringLiteral("true"), QStringLiteral("true"), QStringLiteral("true") }));

    const struct
    {
        QString script;
        QString shown;
    } failing[] = {
        { throwing, QStringLiteral("An error occured while loading \"%1\":\r\n\r\nError: stopped here").arg(throwing) },
        { broken, QStringLiteral("SyntaxError: \r\n\"%1\":\r\n").arg(broken) },
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.script.toStdString());
        // Validation is asked for as well, so that its absence from the output shows that the
        // failed script stopped the run.
        const Result result = runCli({ QStringLiteral("-script"), c.script, QStringLiteral("-diagnostic"), projectFile() });
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.said().contains(c.shown)) << result.said().toStdString();
        // The closing line is the same for both kinds of failure; the cause comes earlier in the
        // output.
        EXPECT_TRUE(result.said().endsWith(QStringLiteral("Error: The script \"%1\" failed.\n").arg(c.script)))
            << result.said().toStdString();
        EXPECT_FALSE(result.said().contains(QStringLiteral("Validating project"))) << "the run ended at the script";
    }
}

// Every file of the project's script folder runs once, in its own environment, whatever the run does: the
// validation reads the project a second time, as stored, without running them again.
TEST_F(ProjectCommandLineTest, EachScriptFolderFileRunsOnceInItsOwnEnvironment)
{
    const QDir dir(folder.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("Scripts")));
    // Each says where it runs: only the main environment has the project's look-up.
    for (const char* name : { "main.js", "control.sc.js" }) {
        QFile file(dir.filePath(QStringLiteral("Scripts/") + QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("sarnel.system.print('ran ") + name + " ' + typeof sarnel.project.lookup);");
    }
    // Lies beside the project file and not in the Scripts folder, so it runs through the option
    // alone and prints nothing that would disturb the counts.
    QFile script(dir.filePath(QStringLiteral("nothing.js")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("var nothing = 0;");
    // The object stays in scope during the runs, so without this close the text could still sit in
    // its buffer when the tool reads the file.
    script.close();
    const QList<QStringList> runs = {
        { QStringLiteral("-diagnostic") },
        { QStringLiteral("-build") },
        { QStringLiteral("-script"), script.fileName(), QStringLiteral("-diagnostic"), QStringLiteral("-build") },
    };
    for (const QStringList& options : runs) {
        SCOPED_TRACE(options.join(QLatin1Char(' ')).toStdString());
        const Result result = runCli(options + QStringList { projectFile() });
        EXPECT_EQ(result.exitCode, 0) << result.out.toStdString();
        EXPECT_EQ(result.out.count(QStringLiteral("ran main.js function\n")), 1) << result.out.toStdString();
        EXPECT_EQ(result.out.count(QStringLiteral("ran control.sc.js undefined\n")), 1) << result.out.toStdString();
        // The two counts above match exact lines; this total rules out a further run with another
        // answer, such as "ran main.js undefined" from a second pass in the wrong environment.
        EXPECT_EQ(result.out.count(QStringLiteral("ran ")), 2) << result.out.toStdString();
    }
}

// A script run from the command line sees the project it runs in, and what it prints reaches the
// terminal.
TEST_F(ProjectCommandLineTest, TheScriptSeesItsProjectAndPrintsToTheTerminal)
{
    const QDir dir(folder.path());
    const QString marker = dir.filePath(QStringLiteral("seen.txt"));
    QFile script(dir.filePath(QStringLiteral("reading.js")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Three values joined by "|" go to the marker file, while the print goes to the terminal, so
    // the two ways out are checked separately.
    script.write("var folder = sarnel.project.workspace.masterEventFolder;"
                 "var f = sarnel.system.getFile('" + marker.toUtf8() + "'); f.open(sarnel.system.openMode.WriteOnly);"
                 "f.writeText([folder.entity, folder.id, sarnel.project.filePath].join('|')); f.close();"
                 "sarnel.system.print('printed by the script');");
    script.close();

    // No other step is asked for: a script on its own is a complete run.
    const Result result = runCli({ QStringLiteral("-script"), script.fileName(), projectFile() });
    EXPECT_EQ(result.exitCode, 0) << result.said().toStdString();
    QFile written(marker);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << result.said().toStdString();
    // Both values are filled in by one arg call, which replaces the placeholders in a single pass,
    // so a "%1" inside a value would not be replaced again.
    EXPECT_EQ(QString::fromUtf8(written.readAll()).toStdString(),
        QStringLiteral("MasterEventFolder|%1|%2").arg(masterEventFolderId, projectFile()).toStdString());
    EXPECT_TRUE(result.said().contains(QStringLiteral("printed by the script\n"))) << result.said().toStdString();
}

TEST_F(ProjectCommandLineTest, ProjectsThatCannotOpenEndWithTheirMessageAndChangeNothing)
{
    // Serves two cases: the path itself is a folder inside the project, and with .kavro added it
    // names a file that does not exist.
    const QString noProject = QDir(folder.path()).filePath(QStringLiteral("Metadata"));
    const struct
    {
        const char* what;
        QString path;
        // Written over the project file before the run; empty means that the file stays as it is.
        QByteArray projectFileBytes;
        QString message;
    } cases[] = {
        { "folder without a project file", noProject, QByteArray(),
            QStringLiteral("\"%1\" is a folder, not a project file (.kavro).").arg(noProject) },
        { "missing project file", noProject + QStringLiteral(".kavro"), QByteArray(),
            QStringLiteral("The project \"%1.kavro\" could not be located. Please make sure the file exists.")
                .arg(noProject) },
        { "corrupt project file", projectFile(), QByteArray("garbage"),
            QStringLiteral("Unknown version of Sarnel project \"%1\".").arg(projectFile()) },
        { "newer schema version", projectFile(),
            QByteArray("<?xml version=\"1.0\"?>\n<objects serializationModel=\"Sarnel.99.00.00\"/>\n"),
            QStringLiteral("The project \"%1\" could not be loaded as the version is incompatible.")
                .arg(projectFile()) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.projectFileBytes.isEmpty()) {
            QFile file(projectFile());
            // The old content is cut off, so nothing of the valid project remains behind the
            // shorter text. The block closes the file before the folder is read below.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.projectFileBytes);
        }
        // Taken after the test's own damage, so a difference later can come from the run alone.
        const QMap<QString, QByteArray> before = folderContents(folder.path());
        // A build is asked for because it would write bank files into the folder if the tool went
        // on after the failed open.
        const Result result = runCli({ QStringLiteral("-build"), c.path });
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.said().contains(QStringLiteral("Error: Project Load Error: ") + c.message))
            << result.said().toStdString();
        // The general line with the path comes last, after the specific reason checked above.
        EXPECT_TRUE(result.said().endsWith(QStringLiteral("Error: Unable to open \"%1\".\n").arg(c.path)))
            << result.said().toStdString();
        EXPECT_FALSE(result.said().contains(QStringLiteral("Successfully opened project.")));
        EXPECT_EQ(folderContents(folder.path()), before);
    }
}

// A save killed after its backup left the restore point and the copies it staged: the next run puts
// the project back, says so and leaves no staged file behind.
TEST_F(ProjectCommandLineTest, ARunAfterAKilledSaveSaysTheProjectWasPutBackAndLeavesNoStagedFiles)
{
    // The bytes read here are what the project file must hold again after the run.
    QFile original(projectFile());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray saved = original.readAll();
    original.close();
    {
        // The point is committed while the project file is still intact, as this content is what
        // the run has to bring back. The block ends the object's life before the damage below, so
        // the tool depends on what the point left on disk.
        RestorePoint point { QDir(folder.path()) };
        ASSERT_TRUE(point.addFile(projectFile()));
        ASSERT_TRUE(point.commit());
    }
    const QString staged = QDir(folder.path()).filePath(QStringLiteral(".unsaved/Game.kavro"));
    // Both copies are cut off in the middle of a tag, so neither can be loaded and the restore
    // point holds the one complete project file.
    for (const QString& path : { staged, projectFile() }) {
        // Creates the .unsaved folder for the staged copy; for the project file the folder is
        // already there and the call changes nothing.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<?xml version=\"1.0\"?>\n<objects ser");
    }
    const Result result = runCli({ QStringLiteral("-diagnostic"), projectFile() });
    // Putting the project back is a warning and not an error: the validation then runs on the
    // restored project and succeeds.
    EXPECT_EQ(result.exitCode, 0) << result.said().toStdString();
    EXPECT_TRUE(result.said().contains(QStringLiteral("Warning: A save of the project in %1 was interrupted. The project "
                                                   "was put back to its last completed save")
                                        .arg(folder.path())))
        << result.said().toStdString();
    original.open(QIODevice::ReadOnly);
    EXPECT_EQ(original.readAll(), saved);
    EXPECT_FALSE(QFileInfo::exists(staged));
    // Names that start with a dot are hidden on Linux, so without the Hidden filter the list would
    // be empty even if a restore folder remained.
    EXPECT_TRUE(QDir(folder.path()).entryList({ QStringLiteral(".restore*") }, QDir::Dirs | QDir::Hidden).isEmpty());
}

// What a crashed windowed session staged stays for the windowed tool to recover: a run that checks or
// builds the project says so and reads the last save.
TEST_F(ProjectCommandLineTest, ReadOnlyRunsKeepTheUnsavedWorkOfACrashedSession)
{
    const QDir staging(QDir(folder.path()).filePath(QStringLiteral(".unsaved")));
    // Creates .unsaved itself along with its Metadata folder, so both files below can be opened
    // for writing.
    ASSERT_TRUE(staging.mkpath(QStringLiteral("Metadata")));
    for (const QString& name : { QStringLiteral("metadataFileMapping.data"), QStringLiteral("Metadata/staged.xml") }) {
        QFile file(staging.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4, '\0'));
    }
    // Both commands work on the same staged files, so the second run also shows that the first
    // left them in a state that is still recognised as unsaved work.
    for (const QString& command : { QStringLiteral("-diagnostic"), QStringLiteral("-build") }) {
        SCOPED_TRACE(command.toStdString());
        const QMap<QString, QByteArray> before = folderContents(staging.path());
        const Result result = runCli({ command, projectFile() });
        // Unsaved work does not fail the run; the command finishes on the saved project and the
        // warning goes with it.
        EXPECT_EQ(result.exitCode, 0) << result.said().toStdString();
        EXPECT_TRUE(result.said().contains(QStringLiteral("Warning: There is unsaved work available for loading")))
            << result.said().toStdString();
        EXPECT_EQ(folderContents(staging.path()), before);
        // Two empty listings would be equal too, so this makes sure that there were staged files
        // to keep.
        EXPECT_FALSE(before.isEmpty());
    }
}

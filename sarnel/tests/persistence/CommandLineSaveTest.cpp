// A save run from the command line shows no dialog: its progress goes to standard output.
#include "ProjectGraph.h"

#include "CommandLineOutput.h"
#include "CommitDialog.h"
#include "Log.h"
#include "WorkState.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

using namespace persistence_test;

namespace {

// What the interface thread showed while a run was in progress.
struct DialogView
{
    bool looked = false;
    int dialogs = 0;
    int visibleDialogs = 0;
    int progress = -1;
    QString status;
};

// A step that reports one status line and one step of progress.
class ReportingState : public WorkState
{
public:
    ReportingState(UnitOfWork* owner, const QString& status)
        : WorkState(owner)
        , mStatus(status)
    {
    }
    int steps() const override { return 1; }
    void doWork(QString&) override
    {
        emit statusChanged(mStatus);
        advanceProgress(1);
    }

private:
    QString mStatus;
};

// A step that has the interface thread look at the progress dialog while the run waits.
class LookingState : public WorkState
{
public:
    LookingState(UnitOfWork* owner, DialogView* view)
        : WorkState(owner)
        , mView(view)
    {
    }
    int steps() const override { return 1; }
    void doWork(QString& error) override
    {
        emit statusChanged(QStringLiteral("Looking at the dialog"));
        QSemaphore looked;
        DialogView* view = mView;
        // Queued behind the status and progress reports sent so far.
        QMetaObject::invokeMethod(
            qApp,
            [view, &looked] {
                view->looked = true;
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    auto* dialog = qobject_cast<CommitDialog*>(widget);
                    if (!dialog)
                        continue;
                    ++view->dialogs;
                    if (dialog->isVisible())
                        ++view->visibleDialogs;
                    // The bar starts below its range of 1 to the total and counts each step.
                    view->progress = dialog->progressBar()->value();
                    if (QLabel* label = dialog->findChild<QLabel*>())
                        view->status = label->text();
                }
                looked.release();
            },
            Qt::QueuedConnection);
        if (!looked.tryAcquire(1, 60000)) {
            error = QStringLiteral("the interface thread did not look");
            return;
        }
        advanceProgress(1);
    }

private:
    DialogView* mView;
};

class CommandLineMode
{
public:
    explicit CommandLineMode(bool on) { setCommandLineMode(on); }
    ~CommandLineMode() { setCommandLineMode(false); }
    CommandLineMode(const CommandLineMode&) = delete;
    CommandLineMode& operator=(const CommandLineMode&) = delete;
};

// A log file of its own while it lives: the lines the log holds in the Command Line category.
class CommandLineLog
{
public:
    CommandLineLog() { openLogFile(QDir(mFolder.path()), false); }
    ~CommandLineLog() { closeLogFile(); }
    CommandLineLog(const CommandLineLog&) = delete;
    CommandLineLog& operator=(const CommandLineLog&) = delete;

    // Closes the file and gives the texts of its Command Line lines.
    QStringList texts()
    {
        const QString path = logFilePath();
        closeLogFile();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString marker = QStringLiteral("[Command Line]");
        QStringList found;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"))) {
            const int at = line.indexOf(marker);
            if (at >= 0)
                found << line.mid(at + marker.size());
        }
        return found;
    }

private:
    QTemporaryDir mFolder;
};

} // namespace

class CommandLineSaveTest : public PersistenceTest
{
};

TEST_F(CommandLineSaveTest, RunShowsTheDialogOnlyOutsideCommandLineMode)
{
    struct Case
    {
        const char* name;
        bool commandLine;
    };
    for (const Case& c : { Case { "command line", true }, Case { "windowed", false } }) {
        SCOPED_TRACE(c.name);
        Project project(projectFolder());
        CommandLineMode mode(c.commandLine);
        DialogView view;
        testing::internal::CaptureStdout();
        const bool succeeded
            = project.unit->run({ new ReportingState(project.unit, QStringLiteral("First step done")),
                new LookingState(project.unit, &view) });
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(succeeded);
        ASSERT_TRUE(view.looked);
        // The dialog exists in both modes and follows the progress; only the window shows it.
        EXPECT_EQ(view.dialogs, 1);
        EXPECT_EQ(view.progress, 1) << "one step reported before the look";
        const bool printed = output.find("First step done\n") != std::string::npos
            && output.find("Looking at the dialog\n") != std::string::npos;
        if (c.commandLine) {
            EXPECT_EQ(view.visibleDialogs, 0);
            EXPECT_TRUE(printed) << output;
            EXPECT_TRUE(view.status.isEmpty()) << view.status.toStdString();
        } else {
            EXPECT_EQ(view.visibleDialogs, 1);
            EXPECT_FALSE(printed) << output;
            EXPECT_EQ(view.status, QStringLiteral("Looking at the dialog"));
        }
    }
}

TEST_F(CommandLineSaveTest, SaveFromTheCommandLinePrintsEveryStep)
{
    Project project(projectFolder());
    buildMinimalProject(project);
    addEventFolders(project, 2);
    const int files = project.unit->uncommittedFiles().size();
    ASSERT_GT(files, 2);
    CommandLineMode mode(true);
    CommandLineLog logged;
    testing::internal::CaptureStdout();
    const bool saved = project.unit->save();
    const QString output = QString::fromStdString(testing::internal::GetCapturedStdout());
    ASSERT_TRUE(saved);
    // Every printed line is also in the log, under Command Line.
    const QStringList logLines = logged.texts();
    for (const char* line : { "Creating restore point:", "Writing Data To Disk:", "Writing Settings To Disk:",
             "Destroying restore point:", "Clearing unsaved data directory:" }) {
        EXPECT_TRUE(output.split(QLatin1Char('\n')).contains(QLatin1String(line))) << line;
        EXPECT_TRUE(logLines.contains(QLatin1String(line))) << line;
    }
    EXPECT_EQ(logLines.filter(QStringLiteral("Writing Data To Disk: writing ")).size(), files);
    EXPECT_EQ(output.count(QStringLiteral("Writing Data To Disk: writing ")), files) << output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(projectFolder()).filePath(QStringLiteral("Metadata/Workspace.xml"))));
}

// A save of thousands of files sends a status text for each: the dialog takes each without laying itself
// out again, keeps its size, and shows a text too long for it elided, whole in height.
TEST_F(CommandLineSaveTest, TheDialogTakesEveryStatusTextWithoutLayingItselfOutAgain)
{
    CommitDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* label = dialog.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    struct LayoutRequests : QObject
    {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::LayoutRequest ? 1 : 0;
            return false;
        }
    } requests;
    dialog.updateStatusText(QStringLiteral("Writing Data To Disk:"));
    QCoreApplication::processEvents();
    const QSize size = dialog.size();
    dialog.installEventFilter(&requests);
    const QString longText = QStringLiteral("Writing Data To Disk: writing Event %1...   (3999/4000)")
                                 .arg(QString(200, QLatin1Char('x')));
    for (const QString& text : { QStringLiteral("Writing Data To Disk: writing Event Short...   (1/4000)"),
             longText, QStringLiteral("Finalizing state: updating Event Short...   (2/4000)"), longText }) {
        dialog.updateStatusText(text);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(requests.count, 0);
    EXPECT_EQ(dialog.size(), size);
    EXPECT_NE(label->text(), longText);
    EXPECT_TRUE(label->text().endsWith(QStringLiteral("(3999/4000)"))) << label->text().toStdString();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    EXPECT_GE(label->height(), label->fontMetrics().height());
    dialog.grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../commit_dialog_status.png")));
}

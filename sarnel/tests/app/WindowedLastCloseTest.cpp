// The last project closed in the windowed tool is not taken apart: the process ends right after. Whatever
// threads the project started (the scanner of its assets folder, the checks of its files, its engine's) must
// have ended by then: one still running goes on into the application's end and the static destructors, where
// a change in the folder (the project removed, source control, another program) wakes it into freed objects.
#include "AppController.h"
#include "CommandLine.h"
#include "CommandLineRunner.h"
#include "ExampleProjectWriter.h"
#include "ProjectTestSupport.h"
#include "WindowedExample.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowController.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <thread>

namespace last_close {

// The names of the process's threads, sorted: a thread ended is missing, one started is added.
QStringList threadNames()
{
    QStringList names;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly))
            names.append(QString::fromUtf8(comm.readAll()).trimmed());
    }
    names.sort();
    return names;
}

// What `now` has more of than `before`.
QStringList added(const QStringList& before, QStringList now)
{
    for (const QString& name : before)
        now.removeOne(name);
    return now;
}

} // namespace last_close

class WindowedLastCloseTest : public WindowedToolTest
{
};

TEST_F(WindowedLastCloseTest, TheLastProjectClosedLeavesNoThreadOfItsOwnRunning)
{
    using namespace last_close;
    AppController* tool = AppController::instance();
    ASSERT_TRUE(tool->windowControllers().isEmpty()) << "a project of an earlier test is still open";

    // A first project starts what the tool keeps for every later one (its own engine, the loaders); once it
    // is gone, the threads left are the tool's.
    QPointer<WorkspaceWindowController> first = openWindowedExample(inWork(QStringLiteral("First")));
    ASSERT_FALSE(first.isNull());
    ASSERT_TRUE(tool->closeAllWorkspaces());
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 10000)) << "the first project was not taken apart";
    const QStringList before = threadNames();

    QPointer<WorkspaceWindowController> last = openWindowedExample(inWork(QStringLiteral("Last")));
    ASSERT_FALSE(last.isNull());
    ASSERT_FALSE(added(before, threadNames()).isEmpty()) << "the open started no thread: nothing is checked";
    ASSERT_TRUE(tool->closeAllWorkspaces());
    // The windows go: the last project is closed, as the process would end now. No event is handled from
    // here on, as none is once the application's loop has returned.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(tool->windowControllers().isEmpty()) << "the project did not close";
    QStringList running = added(before, threadNames());
    QElapsedTimer waited;
    waited.start();
    while (!running.isEmpty() && waited.elapsed() < 10000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        running = added(before, threadNames());
    }
    EXPECT_TRUE(running.isEmpty()) << "threads of the closed project still run: "
                                   << running.join(QStringLiteral(", ")).toStdString();

    // The rest of the project goes before its folder.
    EXPECT_TRUE(QTest::qWaitFor([&] { return last.isNull(); }, 10000));
}

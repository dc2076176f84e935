#pragma once

// Browsing the bundled example as a designer does: every event of the events tree clicked in
// turn, then the mixer opened and every row of its routing and snapshot pages clicked; and the
// warnings written meanwhile, from Qt or the tool's own log.
#include "Browser/BrowserWidget.h"
#include "Editor/EventsView.h"
#include "Editor/MixerView.h"
#include "Framework/Log.h"
#include "Framework/LoggingHistory.h"
#include "SourceControl/SourceControlWidgets.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowController.h"

#include <QAbstractItemModel>
#include <QMap>
#include <QMutex>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace ExampleBrowsing {

// The Qt warnings and the log lines at warning level or above written while it lives.
class WarningLog
{
public:
    WarningLog()
    {
        sActive = this;
        mPrevious = qInstallMessageHandler(&record);
        // Called with the log's mutex held, from any thread: only appended to here.
        mConnection = QObject::connect(LoggingHistory::instance(), &LoggingHistory::messageAdded,
            [this](const LoggingHistory::Message& message) {
                if (message.level >= LogLevelWarning)
                    add(message.text);
            });
    }
    ~WarningLog()
    {
        QObject::disconnect(mConnection);
        qInstallMessageHandler(mPrevious);
        sActive = nullptr;
    }
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;

    QStringList lines() const
    {
        QMutexLocker locker(&mMutex);
        return mLines;
    }
    // The lines, one a line, repeats counted: empty when nothing was written.
    std::string text() const
    {
        QMap<QString, int> counted;
        for (const QString& line : lines())
            ++counted[line];
        QString result;
        for (auto it = counted.cbegin(); it != counted.cend(); ++it)
            result += QStringLiteral("%1 x %2\n").arg(it.value()).arg(it.key());
        return result.toStdString();
    }

private:
    void add(const QString& text)
    {
        QMutexLocker locker(&mMutex);
        mLines.append(text);
    }
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        // What the offscreen platform cannot do for a window is no fault of the tool.
        if (sActive && type != QtDebugMsg && type != QtInfoMsg && !text.startsWith(QLatin1String("This plugin does not support")))
            sActive->add(text);
        if (sActive && sActive->mPrevious)
            sActive->mPrevious(type, context, text);
    }
    static inline WarningLog* sActive = nullptr;
    QtMessageHandler mPrevious = nullptr;
    QMetaObject::Connection mConnection;
    mutable QMutex mMutex;
    QStringList mLines;
};

// Clicks every row of the page, the tree expanded whole first; returns the names clicked.
inline QStringList clickEveryRow(BrowserWidget* page, QTabWidget* tabs, bool leavesOnly)
{
    tabs->setCurrentWidget(page);
    QTreeView* tree = page->treeView();
    QAbstractItemModel* model = tree->model();
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount() > 0; }, 5000));
    tree->expandAll();
    QList<QPersistentModelIndex> rows;
    for (QModelIndex index = model->index(0, 0); index.isValid(); index = tree->indexBelow(index)) {
        if (!leavesOnly || !model->hasChildren(index))
            rows.append(index);
    }
    QStringList names;
    for (const QPersistentModelIndex& row : qAsConst(rows)) {
        if (!row.isValid())
            continue;
        names.append(row.data().toString());
        tree->scrollTo(row);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row).center());
        // Each shows its editor and deck before the next.
        QTest::qWait(20);
    }
    return names;
}

// The tabs widget that holds the page.
inline QTabWidget* tabsOf(QWidget* page)
{
    for (QWidget* above = page ? page->parentWidget() : nullptr; above; above = above->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(above))
            return tabs;
    }
    return nullptr;
}

// Every event of the window's events tree opened, then the mixer (Ctrl+2) with every row of its
// pages clicked, and the event editor brought back (Ctrl+1).
inline void browseEveryEventAndTheMixer(WorkspaceWindowController* controller, WorkspaceWindow* window)
{
    auto* view = qobject_cast<EventsView*>(window->centralWidget());
    ASSERT_NE(view, nullptr);
    const QStringList events = clickEveryRow(view->eventsTree(), view->tabWidget(), true);
    ASSERT_GT(events.size(), 10) << "the example's events";

    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->windows(WorkspaceWindow::Mixer).isEmpty(); }, 5000));
    WorkspaceWindow* mixer = controller->windows(WorkspaceWindow::Mixer).first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mixer));
    auto* mixerView = qobject_cast<MixerView*>(mixer->centralWidget());
    ASSERT_NE(mixerView, nullptr);
    const QStringList strips = clickEveryRow(mixerView->routingPage(), tabsOf(mixerView->routingPage()), false);
    EXPECT_GT(strips.size(), 3) << "the example's mixer";
    clickEveryRow(mixerView->snapshotsPage(), tabsOf(mixerView->snapshotsPage()), false);
    QTest::keySequence(mixer, QKeySequence(Qt::CTRL | Qt::Key_1));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

} // namespace ExampleBrowsing

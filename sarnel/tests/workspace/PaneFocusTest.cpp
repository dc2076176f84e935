// Moving between the panes of a window by keyboard: F6 gives the focus to each pane in turn, from the
// left and from the top, and round again; Shift+F6 goes the other way; the window's active area (which
// decides where menu requests go) follows, the focused pane is framed, and a click ends the frame.
#include "WorkspaceTestSupport.h"

#include "Workspace/PaneFocusNavigator.h"
#include "Workspace/WorkspaceWindowArea.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

TEST_F(WorkspaceWindowTest, F6AndShiftF6MoveTheFocusThroughThePanesAndFrameTheFocusedOne)
{
    WorkspaceWindowController* project = openProject(QStringLiteral("Panes"));
    send(project, WorkspaceWindowEventRequest::ShowWindow, WorkspaceWindow::Mixer);
    for (const int type : { int(WorkspaceWindow::EventEditor), int(WorkspaceWindow::Mixer) }) {
        SCOPED_TRACE(WorkspaceWindow::windowTypeName(type).toStdString());
        ASSERT_EQ(project->windows(type).size(), 1);
        WorkspaceWindow* window = project->windows(type).first();
        window->resize(1200, 800);
        window->show();
        ASSERT_TRUE(activate(window));
        auto* navigator = window->findChild<PaneFocusNavigator*>();
        ASSERT_NE(navigator, nullptr);
        const QList<QWidget*> panes = navigator->panes();
        ASSERT_GE(panes.size(), 3) << "browser, editor and deck";
        EXPECT_FALSE(navigator->frame()->isVisible()) << "no frame before the keyboard moves between panes";

        // Each F6 reaches the next pane; the focus lands inside it, the window's area is the pane's,
        // and the frame lies on it.
        const auto areaOf = [](QWidget* pane) {
            const auto* area = pane->findChild<WorkspaceWindowArea*>(QString(), Qt::FindDirectChildrenOnly);
            return area ? area->area() : 0;
        };
        QList<QWidget*> forwards;
        for (int i = 0; i < panes.size() + 1; ++i) {
            QTest::keyClick(window, Qt::Key_F6);
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QWidget* pane = navigator->currentPane();
            ASSERT_NE(pane, nullptr) << "the focus left the panes";
            EXPECT_TRUE(pane == focus || pane->isAncestorOf(focus));
            EXPECT_EQ(window->activeArea(), areaOf(pane));
            EXPECT_TRUE(navigator->frame()->isVisible());
            EXPECT_EQ(navigator->frame()->geometry(), QRect(pane->mapTo(window, QPoint(0, 0)), pane->size()));
            forwards.append(pane);
        }
        // Every pane once, in their order on screen, and round to the first again.
        const QList<QWidget*> once = forwards.mid(0, panes.size());
        EXPECT_EQ(QSet<QWidget*>(once.begin(), once.end()).size(), panes.size());
        EXPECT_EQ(forwards.last(), forwards.first());
        for (int i = 1; i < once.size(); ++i) {
            EXPECT_EQ(panes.indexOf(once.at(i)), (panes.indexOf(once.at(i - 1)) + 1) % panes.size());
        }
        if (type == WorkspaceWindow::EventEditor) {
            const QString path = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(QStringLiteral("pane_focus_frame.png"));
            EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
        }

        // Shift+F6 walks the same panes backwards.
        for (int i = panes.size() - 1; i >= 0; --i) {
            QTest::keyClick(window, Qt::Key_F6, Qt::ShiftModifier);
            EXPECT_EQ(navigator->currentPane(), forwards.at(i)) << i;
        }

        // A click: the mouse leads, the frame goes.
        QWidget* clicked = panes.first();
        QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(clicked->width() / 2, clicked->height() / 2));
        EXPECT_FALSE(navigator->frame()->isVisible());
    }
}

#pragma once

// What the windowed tests of an open need: the message boxes the tool shows, and its menu actions.
#include "MessageBoxInterceptor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class WorkspaceWindowController;

// Every message box's title and text ("title|text"), answered with Ok.
class TitledBoxLog : public MessageBoxInterceptor
{
public:
    int answerMessageBox(QMessageBox* box) override
    {
        boxes.append(box->windowTitle() + QLatin1Char('|') + box->text());
        return int(QMessageBox::Ok);
    }
    QStringList boxes;
};

// The action with that text of the window's menu of that title (access keys' marks left out of both), or null.
inline QAction* menuBarAction(QWidget* window, const QString& menu, const QString& text)
{
    auto* bar = window ? window->findChild<QMenuBar*>() : nullptr;
    for (QAction* top : bar ? bar->actions() : QList<QAction*>()) {
        if (!top->menu() || QString(top->text()).remove(QLatin1Char('&')) != menu)
            continue;
        for (QAction* action : top->menu()->actions()) {
            if (QString(action->text()).remove(QLatin1Char('&')) == text)
                return action;
        }
    }
    return nullptr;
}

// The windowed tool started as zevosarnel-gui starts it, with no project open. A test before that ended the
// tool left the request to quit, which ends every dialog's own event loop at once; the application's event
// loop, run and left, clears it as a new start does.
::testing::AssertionResult startWindowedTool();

// File > Validate Project... of the window, the recovery a failed validation offers declined: true once the log
// holds `boxes` boxes. The "Project Validation" boxes the validator shows itself are logged as the log's are.
::testing::AssertionResult validateFromTheFileMenu(QWidget* window, TitledBoxLog& log, int boxes);

// File > Exit of the window; true once no project is open. The process would end here: the test takes the
// controller apart instead.
::testing::AssertionResult exitFromTheFileMenu(QPointer<WorkspaceWindowController> controller);

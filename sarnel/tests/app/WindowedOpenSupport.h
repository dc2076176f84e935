#pragma once

// What the windowed tests of an open need: the message boxes the tool shows, and its menu actions.
#include "MessageBoxInterceptor.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStringList>
#include <QWidget>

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

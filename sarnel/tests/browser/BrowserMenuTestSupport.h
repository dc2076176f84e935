#pragma once

#include <QAction>
#include <QMenu>
#include <QStringList>

// The visible entries of a pane's context menu, separators left out.
inline QStringList menuTexts(const QMenu* menu)
{
    QStringList result;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->isVisible())
            result << action->text();
    }
    return result;
}

// The entry with that text, or null.
inline QAction* menuEntry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

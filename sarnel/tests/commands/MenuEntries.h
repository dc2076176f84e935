#pragma once

#include <QAction>
#include <QList>
#include <QMenu>
#include <QStringList>

// The entries of a menu as a user reads them: texts, "-" for a separator; with their enabled and
// checked states when asked (separators left out there).
inline QStringList menuEntryTexts(const QMenu* menu, QList<bool>* enabled = nullptr, QList<bool>* checked = nullptr)
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        if (action->isSeparator())
            continue;
        if (enabled)
            *enabled << action->isEnabled();
        if (checked)
            *checked << action->isChecked();
    }
    return texts;
}

// The menu's entry with exactly this text, or null.
inline QAction* menuEntry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

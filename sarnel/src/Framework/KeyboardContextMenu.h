#pragma once

#include <QObject>

// Shift+F10 opens the context menu of what has the keyboard focus, as the Menu key does: the
// focus widget gets a keyboard context-menu event at its input position (a view's current item),
// which a view that knows its selection turns into the selection's menu.
class KeyboardContextMenu : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override;
};

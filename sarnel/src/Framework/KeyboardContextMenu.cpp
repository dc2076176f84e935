/*
 * Turns one key press into a context-menu event sent at once to the watched widget, and hands
 * whatever it does not take to the base class.
 */
#include "KeyboardContextMenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

bool KeyboardContextMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier || key->isAutoRepeat())
        return QObject::eventFilter(watched, event);
    // The press comes first to the widget with the keyboard focus; taken there, it goes no further.
    auto* target = qobject_cast<QWidget*>(watched);
    // While a popup is open the press passes on, so no second menu opens over it.
    if (!target || !target->isEnabled() || QApplication::activePopupWidget())
        return QObject::eventFilter(watched, event);
    const QPoint at = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at), key->modifiers());
    QCoreApplication::sendEvent(target, &menu);
    // The press ends here even if the widget ignored the menu event.
    return true;
}

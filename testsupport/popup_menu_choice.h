// Chooses an entry of the popup menu the next input opens, as a user does: the entry is made active
// and taken with Return. When the menu shows no such entry, visible and enabled, it is closed.
#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QString>
#include <QTest>
#include <QTimer>

namespace ZevoTest {

// Call right before the input that opens the menu; `offered` tells whether the entry was there.
inline void chooseFromNextPopup(const QString& text, bool* offered)
{
    *offered = false;
    QTimer::singleShot(0, [text, offered] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            if (action->isVisible() && action->isEnabled() && action->text() == text) {
                *offered = true;
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
}

} // namespace ZevoTest

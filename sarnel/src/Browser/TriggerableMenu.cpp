#include "TriggerableMenu.h"

TriggerableMenu::TriggerableMenu(const QString& title, QWidget* parent)
    : QMenu(title, parent)
{
}

void TriggerableMenu::mouseReleaseEvent(QMouseEvent* event)
{
    if (!mTriggerable) {
        QMenu::mouseReleaseEvent(event);
        return;
    }
    // The release reaches the parent menu through this one; detached from its entry, the
    // entry acts as a plain action there.
    QAction* entry = menuAction();
    entry->setMenu(nullptr);
    QMenu::mouseReleaseEvent(event);
    entry->setMenu(this);
}

#pragma once

#include <QMenu>

// A submenu whose own entry can be chosen like a plain action: a release over the entry in the
// parent menu triggers the entry's action instead of only opening the submenu.
class TriggerableMenu : public QMenu
{
    Q_OBJECT
public:
    TriggerableMenu(const QString& title, QWidget* parent = nullptr);
    bool isTriggerable() const { return mTriggerable; }
    void setTriggerable(bool triggerable) { mTriggerable = triggerable; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool mTriggerable = true;
};

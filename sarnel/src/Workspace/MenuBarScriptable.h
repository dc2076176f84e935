#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QMenu;
class QShortcut;
class QWidget;

// The menu items that scripts register ("menu"), in registration order: each with a name whose
// backslashes name submenus, a key sequence, and the function it runs.
//
// Stand-in until scripting exists: items are registered from C++ with plain functions (the
// script engine is not built yet, so no script registers any); registering, showing and
// running items and their shortcuts work as they will for script items.
class MenuBarScriptable : public QObject
{
    Q_OBJECT
public:
    struct Item
    {
        QString name;
        QString keySequence;
        // Null: the item is shown disabled.
        std::function<void()> execute;
        bool visible = true;
        bool enabled = true;
        // -1: not checkable; 0 or 1: checkable, with that check state.
        int checked = -1;
        QList<Item> subMenuItems;
    };

    explicit MenuBarScriptable(QObject* parent = nullptr);

    const QList<Item>& items() const { return mItems; }
    void addItem(const Item& item);
    void removeItem(int index);

    // Adds one entry per registered item to the menu, in registration order.
    void populateMenu(QMenu* menu);
    // One window-wide shortcut per top-level item with a key sequence; the window owns them.
    QList<QShortcut*> createShortcuts(QWidget* window);

public slots:
    void executeItemForActionSender();
    void executeItemForShortcutSender();

signals:
    void menuItemsChanged();

private:
    void fillMenu(QMenu* menu, const QList<Item>& items, const QList<int>& path);
    const Item* itemAt(const QList<int>& path) const;
    void execute(const Item& item);

    QList<Item> mItems;
};

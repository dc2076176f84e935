#pragma once

#include "Scripting/Scriptable.h"

#include <QList>
#include <QScriptValue>
#include <QVariantList>

class QMenu;
class QShortcut;
class QWidget;

// `sarnel.menu`: the menu item descriptions that scripts register, in registration order. The
// Scripts menu turns them into entries each time it opens, and the top-level ones with a key
// sequence into window-wide shortcuts. Choosing one runs its `execute` as one undo step.
class MenuBarScriptable : public Scriptable
{
    Q_OBJECT
public:
    explicit MenuBarScriptable(QScriptEngine* engine, RemoteScriptSystem* remoteSystem = nullptr);

    const QList<QScriptValue>& descriptions() const { return mDescriptions; }

    // Adds the entries of the descriptions; the item paths of the entries start with the parent path.
    void populateMenu(QMenu* menu, const QVariantList& parentPath, const QList<QScriptValue>& descriptions);
    void populateMenu(QMenu* menu) { populateMenu(menu, {}, mDescriptions); }
    // One window-wide shortcut per top-level description with a key sequence; the caller owns them.
    QList<QShortcut*> createShortcuts(QWidget* window);

signals:
    void menuItemsChanged();
    void menuItemTriggered(const QVariantList& path);

public slots:
    bool addMenuItem(const QScriptValue& description);
    bool removeMenuItem(const QString& name);

private slots:
    void executeItemForActionSender();
    void executeItemForShortcutSender();
    void executeItemPath(const QVariantList& path);

private:
    void executeItem(QScriptValue description);

    QList<QScriptValue> mDescriptions;
};

/*
 * Keeps the registered descriptions in one list and builds menu entries and shortcuts that refer
 * to it by position instead of holding the script objects. A chosen entry sends its index path
 * through a queued signal, and executeItemPath walks the list again to find the description; a
 * shortcut looks its index up directly. Both end in executeItem, which calls the script function
 * and shows a failure in a message box. Positions hold only for the list they were taken from, and
 * menuItemsChanged announces that it has changed.
 */
#include "Workspace/MenuBarScriptable.h"

#include "Analytics.h"
#include "Framework/WidgetUtilities.h"
#include "Scripting/ScriptConversions.h"
#include "Scripting/ScriptEngineLocker.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QScriptEngine>
#include <QShortcut>

namespace {

QString nameOf(const QScriptValue& description)
{
    return description.isObject() ? description.property(QStringLiteral("name")).toString() : QString();
}

// Tells an absent property from one that is false, so that an item that says nothing about
// isVisible or isEnabled counts as visible and enabled.
bool has(const QScriptValue& description, const char* key)
{
    return description.property(QLatin1String(key)).isValid();
}

bool flag(const QScriptValue& description, const char* key)
{
    return scriptPropertyOrCall(description, QLatin1String(key)).toBool();
}

// The entries of a submenu: the objects of the array that have a name.
QList<QScriptValue> subMenuList(const QScriptValue& description)
{
    QList<QScriptValue> list;
    const QScriptValue items = scriptPropertyOrCall(description, QStringLiteral("subMenuItems"));
    for (const QScriptValue& item : scriptValuesFromArray(items)) {
        // Items without a name are dropped before positions are counted. populateMenu and
        // executeItemPath both get their sub-items from here, so their indexes agree: in [A,
        // unnamed, B], B has index 1.
        if (item.isObject() && !nameOf(item).isEmpty())
            list.append(item);
    }
    return list;
}

// An existing submenu of that title is reused, so "Tools\A" and "Tools\B" end up in the same Tools
// menu.
QMenu* subMenu(QMenu* menu, const QString& title)
{
    QMenu* found = findSubMenu(menu, title);
    return found ? found : menu->addMenu(title);
}

// Dashes of any number make a separator. An empty text passes too (0 == 0), so the name "Tools\"
// adds a separator to the Tools menu.
bool isSeparatorText(const QString& text)
{
    return text.count(QLatin1Char('-')) == text.size();
}

} // namespace

MenuBarScriptable::MenuBarScriptable(QScriptEngine* engine, RemoteScriptSystem* remoteSystem)
    : Scriptable(QStringLiteral("menu"), engine, remoteSystem)
{
    // A chosen entry runs once the menu has closed and its actions are gone.
    connect(this, &MenuBarScriptable::menuItemTriggered, this, &MenuBarScriptable::executeItemPath, Qt::QueuedConnection);
}

bool MenuBarScriptable::addMenuItem(const QScriptValue& description)
{
    ScriptEngineLocker locker(this);
    if (nameOf(description).isEmpty()) {
        throwScriptError(tr("sarnel.menu.addItem expects a menu item description containing the 'name' property."));
        return false;
    }
    mDescriptions.append(description);
    emit menuItemsChanged();
    return true;
}

bool MenuBarScriptable::removeMenuItem(const QString& name)
{
    ScriptEngineLocker locker(this);
    // Names need not be unique; of several items with the same name, the one registered first goes
    // and the others stay.
    for (int i = 0; i < mDescriptions.size(); ++i) {
        if (nameOf(mDescriptions.at(i)) == name) {
            mDescriptions.removeAt(i);
            emit menuItemsChanged();
            return true;
        }
    }
    return false;
}

void MenuBarScriptable::populateMenu(QMenu* menu, const QVariantList& parentPath, const QList<QScriptValue>& descriptions)
{
    ScriptEngineLocker locker(this);
    int index = 0;
    for (const QScriptValue& description : descriptions) {
        QString name = nameOf(description);
        QVariantList path = parentPath;
        // The index advances before the visibility test, so a hidden item still uses up its
        // position. With the second of three items hidden, the third keeps the path [2], which is
        // where executeItemPath looks for it.
        path.append(index++);
        if (has(description, "isVisible") && !flag(description, "isVisible"))
            continue;
        QMenu* target = menu;
        int slash;
        // "Tools\Audio\Bake" descends into Tools, then Audio, and leaves "Bake" as the entry's
        // text. These levels exist only in the menu and add nothing to the path.
        while ((slash = name.indexOf(QLatin1Char('\\'))) >= 0) {
            target = subMenu(target, name.left(slash));
            name = name.mid(slash + 1);
        }
        if (isSeparatorText(name)) {
            target->addSeparator();
            continue;
        }
        if (has(description, "subMenuItems")) {
            // The item's own path becomes the prefix for its children: the second child of the
            // first top-level item gets [0, 1].
            populateMenu(target->addMenu(name), path, subMenuList(description));
            continue;
        }
        QAction* action = target->addAction(name);
        action->setShortcut(QKeySequence(scriptPropertyOrCall(description, QStringLiteral("keySequence")).toString(),
            QKeySequence::NativeText));
        if (has(description, "isChecked")) {
            action->setCheckable(true);
            action->setChecked(flag(description, "isChecked"));
        }
        const bool runnable = description.property(QStringLiteral("execute")).isFunction();
        // An item without an execute function is still listed, but greyed out, whatever its
        // isEnabled says.
        action->setEnabled(runnable && (!has(description, "isEnabled") || flag(description, "isEnabled")));
        action->setData(path);
        connect(action, &QAction::triggered, this, &MenuBarScriptable::executeItemForActionSender);
    }
    // Whatever the descriptions threw while being read is dropped here instead of staying pending
    // in the engine.
    if (locker.engine())
        locker.engine()->clearExceptions();
}

QList<QShortcut*> MenuBarScriptable::createShortcuts(QWidget* window)
{
    ScriptEngineLocker locker(this);
    QList<QShortcut*> shortcuts;
    for (int i = 0; i < mDescriptions.size(); ++i) {
        const QString keys = scriptPropertyOrCall(mDescriptions.at(i), QStringLiteral("keySequence")).toString();
        if (keys.isEmpty())
            continue;
        auto* shortcut = new QShortcut(QKeySequence(keys, QKeySequence::NativeText), window);
        shortcut->setContext(Qt::WindowShortcut);
        // The position counts the items without keys as well: if only the third item has a key
        // sequence, its shortcut stores 2.
        shortcut->setProperty("menuItemIndex", i);
        connect(shortcut, &QShortcut::activated, this, &MenuBarScriptable::executeItemForShortcutSender);
        shortcuts.append(shortcut);
    }
    if (locker.engine())
        locker.engine()->clearExceptions();
    return shortcuts;
}

void MenuBarScriptable::executeItemForActionSender()
{
    ScriptEngineLocker locker(this);
    const auto* action = qobject_cast<QAction*>(sender());
    // The path is copied out of the action, so the queued executeItemPath no longer needs the
    // action to exist.
    const QVariantList path = action ? action->data().toList() : QVariantList();
    if (!path.isEmpty())
        emit menuItemTriggered(path);
}

void MenuBarScriptable::executeItemForShortcutSender()
{
    ScriptEngineLocker locker(this);
    const QObject* shortcut = sender();
    const int index = shortcut ? shortcut->property("menuItemIndex").toInt() : -1;
    // No menu has to close first, so the item runs directly rather than through the queued signal.
    if (index >= 0 && index < mDescriptions.size())
        executeItem(mDescriptions.at(index));
}

void MenuBarScriptable::executeItemPath(const QVariantList& path)
{
    ScriptEngineLocker locker(this);
    QList<QScriptValue> list = mDescriptions;
    QScriptValue description;
    for (int i = 0; i < path.size(); ++i) {
        const int index = path.at(i).toInt();
        // The list may have changed between the click and this queued call, so a path that no
        // longer fits ends quietly. The path [0, 2] means the third named sub-item of the first
        // item.
        if (index < 0 || index >= list.size())
            return;
        description = list.at(index);
        if (i + 1 < path.size())
            list = subMenuList(description);
    }
    if (description.isValid())
        executeItem(description);
}

// The description is taken by value, because the script may remove its own item from mDescriptions
// while it runs.
void MenuBarScriptable::executeItem(QScriptValue description)
{
    QScriptValue execute = description.property(QStringLiteral("execute"));
    if (!execute.isFunction())
        return;
    const QString name = nameOf(description);
    ScriptEngineMacroLocker locker(this, tr("Script Action: %1").arg(name));
    Analytics::sendEvent(QStringLiteral("scripting"), QStringLiteral("executeMenuItem"), name, -1);
    // The description is passed as the function's `this`, so a script can reach the item's other
    // properties.
    const QScriptValue result = execute.call(description);
    QScriptEngine* engine = locker.engine();
    if (engine && engine->hasUncaughtException()) {
        const QString text = tr("An error occured while executing \"%1\":\r\n\r\n%2\r\n\r\n%3")
                                 .arg(name, engine->uncaughtException().toString(),
                                     engine->uncaughtExceptionBacktrace().join(QStringLiteral("\r\n")));
        // The message is put together first, since clearing the exceptions discards their text and
        // backtrace.
        engine->clearExceptions();
        QMessageBox::warning(nullptr, tr("Script Error"), text, QMessageBox::Ok);
    } else if (!result.isValid()) {
        QMessageBox::warning(nullptr, tr("Script Error"), tr("An error occured while executing \"%1\".").arg(name),
            QMessageBox::Ok);
    }
}

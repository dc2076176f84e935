#include "Workspace/MenuBarScriptable.h"

#include "Analytics.h"
#include "UndoMacroScope.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QVariant>

namespace {

// The submenu of that title in the menu, made when missing.
QMenu* subMenu(QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return menu->addMenu(title);
}

bool isSeparatorText(const QString& text)
{
    return !text.isEmpty() && text.count(QLatin1Char('-')) == text.size();
}

} // namespace

MenuBarScriptable::MenuBarScriptable(QObject* parent)
    : QObject(parent)
{
}

void MenuBarScriptable::addItem(const Item& item)
{
    mItems.append(item);
    emit menuItemsChanged();
}

void MenuBarScriptable::removeItem(int index)
{
    if (index < 0 || index >= mItems.size())
        return;
    mItems.removeAt(index);
    emit menuItemsChanged();
}

void MenuBarScriptable::populateMenu(QMenu* menu)
{
    fillMenu(menu, mItems, {});
}

void MenuBarScriptable::fillMenu(QMenu* menu, const QList<Item>& items, const QList<int>& path)
{
    for (int i = 0; i < items.size(); ++i) {
        const Item& item = items.at(i);
        if (!item.visible)
            continue;
        QStringList parts = item.name.split(QLatin1Char('\\'));
        const QString text = parts.takeLast();
        QMenu* target = menu;
        for (const QString& part : qAsConst(parts))
            target = subMenu(target, part);
        QList<int> itemPath = path;
        itemPath.append(i);
        if (isSeparatorText(text)) {
            target->addSeparator();
        } else if (!item.subMenuItems.isEmpty()) {
            fillMenu(subMenu(target, text), item.subMenuItems, itemPath);
        } else {
            QAction* action = target->addAction(text);
            action->setShortcut(QKeySequence(item.keySequence, QKeySequence::NativeText));
            action->setEnabled(item.execute && item.enabled);
            if (item.checked >= 0) {
                action->setCheckable(true);
                action->setChecked(item.checked != 0);
            }
            action->setData(QVariant::fromValue(itemPath));
            connect(action, &QAction::triggered, this, &MenuBarScriptable::executeItemForActionSender);
        }
    }
}

QList<QShortcut*> MenuBarScriptable::createShortcuts(QWidget* window)
{
    QList<QShortcut*> shortcuts;
    for (int i = 0; i < mItems.size(); ++i) {
        if (mItems.at(i).keySequence.isEmpty())
            continue;
        auto* shortcut = new QShortcut(QKeySequence(mItems.at(i).keySequence, QKeySequence::NativeText), window);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setProperty("menuItemIndex", i);
        connect(shortcut, &QShortcut::activated, this, &MenuBarScriptable::executeItemForShortcutSender);
        shortcuts.append(shortcut);
    }
    return shortcuts;
}

const MenuBarScriptable::Item* MenuBarScriptable::itemAt(const QList<int>& path) const
{
    const QList<Item>* items = &mItems;
    const Item* item = nullptr;
    for (int index : path) {
        if (index < 0 || index >= items->size())
            return nullptr;
        item = &items->at(index);
        items = &item->subMenuItems;
    }
    return item;
}

void MenuBarScriptable::executeItemForActionSender()
{
    const auto* action = qobject_cast<QAction*>(sender());
    if (const Item* item = action ? itemAt(action->data().value<QList<int>>()) : nullptr)
        execute(*item);
}

void MenuBarScriptable::executeItemForShortcutSender()
{
    const QObject* shortcut = sender();
    if (const Item* item = shortcut ? itemAt({ shortcut->property("menuItemIndex").toInt() }) : nullptr)
        execute(*item);
}

void MenuBarScriptable::execute(const Item& item)
{
    if (!item.execute)
        return;
    Analytics::sendEvent(QStringLiteral("scripting"), QStringLiteral("executeMenuItem"), item.name);
    // The item may remove itself while it runs.
    const std::function<void()> run = item.execute;
    UndoMacroScope scope(tr("Script Action: %1").arg(item.name));
    run();
}

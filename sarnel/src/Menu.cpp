#include "Menu.h"

#include <QHash>
#include <QKeySequence>
#include <QMenuBar>
#include <QVariant>

#include <algorithm>

Menu::Menu(const QString& title, QWidget* parent)
    : QMenu(title, parent)
{
    menuAction()->setVisible(false);
}

Menu::Menu()
{
    menuAction()->setVisible(false);
}

void Menu::showWhenNotEmpty()
{
    if (!isEmpty())
        menuAction()->setVisible(true);
}

void Menu::addAction(QAction* action)
{
    QWidget::addAction(action);
    showWhenNotEmpty();
}

Menu* Menu::addAction(const QString& text, const QObject* receiver, const char* slot, bool visible)
{
    QAction* action = QMenu::addAction(text, receiver, slot, QKeySequence());
    action->setVisible(visible);
    showWhenNotEmpty();
    return this;
}

Menu* Menu::addMenu(const QString& title)
{
    auto* menu = new Menu(title, this);
    QWidget::addAction(menu->menuAction());
    return menu;
}

Menu* Menu::addSeparator()
{
    QMenu::addSeparator();
    return this;
}

bool hasVisibleEntry(const QMenu* menu)
{
    const QList<QAction*> actions = menu->actions();
    return std::any_of(
        actions.begin(), actions.end(), [](const QAction* action) { return action->isVisible() && !action->isSeparator(); });
}

namespace {
const char* const windowEntryProperty = "windowEntry";
}

void setWindowEntry(QAction* action, const QString& windowEntry)
{
    if (action)
        action->setProperty(windowEntryProperty, windowEntry);
}

void showWindowKeys(QMenu* menu, const QWidget* within)
{
    const QWidget* window = within ? within->window() : nullptr;
    const QMenuBar* bar = window ? window->findChild<QMenuBar*>() : nullptr;
    if (!menu || !bar)
        return;
    const auto plain = [](QString text) { return text.remove(QLatin1Char('&')); };
    QHash<QString, QList<QKeySequence>> keys;
    for (const QAction* title : bar->actions()) {
        for (const QAction* entry : title->menu() ? title->menu()->actions() : QList<QAction*>()) {
            if (!entry->isSeparator() && !entry->menu() && !entry->shortcuts().isEmpty())
                keys.insert(plain(entry->text()), entry->shortcuts());
        }
    }
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || action->menu() || !action->shortcuts().isEmpty())
            continue;
        const QVariant named = action->property(windowEntryProperty);
        const auto found = keys.constFind(named.isValid() ? named.toString() : plain(action->text()));
        if (found == keys.constEnd())
            continue;
        // Shown beside the entry; the window's own action stays the one the key runs, unless
        // it is pressed while the menu is open.
        action->setShortcuts(found.value());
        action->setShortcutContext(Qt::WidgetShortcut);
    }
}

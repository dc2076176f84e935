#include "Menu.h"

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

#pragma once

#include <QMenu>

// The tool's context menu: its own entry in a parent menu stays hidden until it holds a
// visible action, and it carries the object the menu was opened for.
class Menu : public QMenu
{
    Q_OBJECT
public:
    Menu(const QString& title, QWidget* parent);
    Menu();

    QObject* contextObject() const { return mContextObject; }
    void setContextObject(QObject* object) { mContextObject = object; }

    void addAction(QAction* action);
    Menu* addAction(const QString& text, const QObject* receiver, const char* slot, bool visible);
    Menu* addMenu(const QString& title);
    Menu* addSeparator();

private:
    void showWhenNotEmpty();

    QObject* mContextObject = nullptr;
};

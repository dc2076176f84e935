#pragma once

#include <QMenu>
#include <QPointer>

#include "BulkEditModel.h"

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
    // The bulk-edit model that commands added to the menu work in; null unless set.
    BulkEditModel* bulkEditModel() const { return mBulkEditModel; }
    void setBulkEditModel(BulkEditModel* model) { mBulkEditModel = model; }

    void addAction(QAction* action);
    Menu* addAction(const QString& text, const QObject* receiver, const char* slot, bool visible);
    Menu* addMenu(const QString& title);
    Menu* addSeparator();

private:
    void showWhenNotEmpty();

    QObject* mContextObject = nullptr;
    QPointer<BulkEditModel> mBulkEditModel;
};

// Whether the menu holds a visible action other than separators, so that showing it is worth it.
bool hasVisibleEntry(const QMenu* menu);

// Shows beside each entry of the menu the keys of the entry of the same name in the menus of the
// window that holds the widget: the window's Copy, Delete or Split run the same command on the
// selection the menu was opened for.
void showWindowKeys(QMenu* menu, const QWidget* within);

// Names the window's menu entry whose key runs the command of the action, for an entry that the
// context menu names otherwise ("Remove" run by the window's "Delete"): showWindowKeys shows that key.
// An empty name keeps the entry without a key, for one whose window namesake runs another command.
void setWindowEntry(QAction* action, const QString& windowEntry);

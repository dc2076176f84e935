#pragma once

#include "AssetBrowser/AssetCommands.h"

// "Find sends...": asks the project's windows to list the events and the routing that send
// into the one selected return bus.
class FindSendsCommand : public FindReferencesCommand
{
    Q_OBJECT
public:
    explicit FindSendsCommand(const QList<ManagedObject*>& objects, QObject* parent = nullptr);
    QString text() const override;
    // Exactly one object, a return bus of the project mixer.
    bool canExecute() const override;
    // A submenu with "In Events" and "In Routing".
    QAction* createAction(QObject* parent) override;
};

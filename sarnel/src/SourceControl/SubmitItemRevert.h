#pragma once

#include <QList>
#include <QString>

#include <functional>

class ManagedObject;
class QEvent;
class QMenu;
class SourceControlDataSet;
class SubmitItem;

// The items to revert with the selection: each selected item and, transitively, its revert
// dependents, each once.
QList<SubmitItem*> revertClosure(const QList<SubmitItem*>& selected);

// Confirms, then reverts the closure of the selection through the provider; an item whose file
// ends unopened is marked reverted. The first failure is shown and ends the loop. `confirmed`
// runs after the user agreed, before the first revert.
void revertSubmitItems(SourceControlDataSet* dataSet, const QList<SubmitItem*>& selected,
    const std::function<void()>& confirmed = {});

// An event's path of folders and name joined by "/" (empty for the master event folder).
QString eventDisplayPath(const ManagedObject* object);

// A mixer input's item with an output and an event reads as the event's path.
void nameAfterEvent(SubmitItem* item);

// A context-menu event of a submit tree: runs the menu that `create` makes (none without a
// selection) at the event's position. True for a context-menu event, which is consumed.
bool runContextMenu(QEvent* event, const std::function<QMenu*()>& create);

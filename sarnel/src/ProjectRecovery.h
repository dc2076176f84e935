#pragma once

#include "ManagedObjectPtr.h"

#include <QList>

class ManagedObject;
class Model;
class QString;

// Offers to repair objects that belong to an object file but are cut off from the project's
// object graph: "Automatic" completes their graph and discards what still cannot be connected,
// as one undo step; "Manual" opens the console's validation view.

// Not connected to the graph although inserted: what the object tracker reports.
bool isInvalidObject(const ManagedObject* object);
// The invalid objects of the model's tracker, offered for the whole project.
void recoverInvalidObjects(Model* model);
// The invalid objects of every file holding one of the objects, offered for the selection.
void recoverInvalidObjectsInSelection(const QList<ManagedObject*>& objects);
// The invalid objects of the files that hold the objects, each once; objects without a file
// are skipped.
QList<ManagedObject*> collectInvalidObjects(const QList<ManagedObject*>& objects);
// Asks the user what to do with the objects; nothing for an empty list.
void runRecoveryPrompt(const QString& scopeWord, const QList<ManagedObjectPtr>& objects);

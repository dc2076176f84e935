#pragma once

#include "ManagedObjectPlaceholderProvider.h"
#include "ManagedObjectPtr.h"

#include <QList>

class ManagedObject;

// Detached copies of objects for the clipboard: each source object and what it owns through
// relationships that copy deeply, with their values, made when the context is created.
// Pasting the copies into a target is not built yet: pasteInto reports that nothing was pasted.
class ObjectPasteContext
{
public:
    explicit ObjectPasteContext(const QList<ManagedObject*>& sources);
    ~ObjectPasteContext();
    ObjectPasteContext(const ObjectPasteContext&) = delete;
    ObjectPasteContext& operator=(const ObjectPasteContext&) = delete;

    // The copies of the source objects, in source order.
    QList<ManagedObject*> copies() const;
    ManagedObjectPlaceholderProvider& placeholders() { return mPlaceholders; }
    // Attaching copies to a target needs the paste rules of the object model: false for now.
    bool pasteInto(ManagedObject* target);

private:
    ManagedObject* copyTree(ManagedObject* source);

    ManagedObjectPlaceholderProvider mPlaceholders;
    QList<ManagedObjectPtr> mCopies;
    QList<ManagedObjectPtr> mAll;
};

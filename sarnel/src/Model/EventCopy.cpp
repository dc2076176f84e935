/*
 * Copies an event by pasting it through an ObjectPasteContext whose single source is that event,
 * with the delegate picked by whether the event is registered.
 */
#include "EventCopy.h"

#include "DataSetCopyDelegate.h"
#include "GenericCopyDelegate.h"
#include "ManagedObject.h"
#include "Model/Event.h"
#include "ObjectPasteContext.h"

ManagedObjectPtr copyEventInto(Event* event, Model* model)
{
    if (!event)
        return ManagedObjectPtr();
    if (!model)
        model = event->model();
    DataSetCopyDelegate liveDelegate(model);
    GenericCopyDelegate detachedDelegate(model);
    ObjectPasteContext context({ event });
    if (event->isRegistered())
        context.pasteInto(&liveDelegate);
    else
        context.pasteInto(&detachedDelegate);
    // One source gives at most one copy, so the first entry is the whole result and an empty list
    // becomes a null pointer.
    QList<ManagedObject*> copies;
    deepCopyObjects(context, copies);
    // Holding the copy before the context lets its working state go.
    return copies.isEmpty() ? ManagedObjectPtr() : ManagedObjectPtr(copies.first());
}

void deepCopyObjects(const ObjectPasteContext& context, QList<ManagedObject*>& result)
{
    result.append(context.copiesOf(context.sources()));
}

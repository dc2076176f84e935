/*
 * Makes copies of the given objects in a paste context of its own and offers the originals as text
 * and URLs beside them. Undo is suspended while the copies are made and again while they are torn
 * down. fromClipboard hands the data back to a paste.
 */
#include "ManagedObjectCopyMimeData.h"

#include "GenericCopyDelegate.h"
#include "ManagedObject.h"
#include "ObjectPasteContext.h"
#include "UndoManager.h"

#include <QClipboard>
#include <QGuiApplication>

ManagedObjectCopyMimeData::ManagedObjectCopyMimeData(const QList<ManagedObject*>& objects)
{
    const QList<ManagedObject*> loaded = loadedObjects(objects);
    setTextAndUrls(this, loaded);
    UndoManager* undo = UndoManager::instance();
    // The earlier state is put back below, so a copy made while undo was already suspended leaves
    // it suspended.
    const bool wasSuspended = undo->setSuspended(true);
    mContext = std::make_unique<ObjectPasteContext>(loaded);
    GenericCopyDelegate delegate(loaded.isEmpty() ? nullptr : loaded.first()->model());
    mContext->pasteInto(&delegate);
    undo->setSuspended(wasSuspended);
}

ManagedObjectCopyMimeData::~ManagedObjectCopyMimeData()
{
    UndoManager* undo = UndoManager::instance();
    const bool wasSuspended = undo->setSuspended(true);
    // The snapshot copies link each other: break the links so that they can go.
    mContext->nullifyCopies();
    mContext.reset();
    undo->setSuspended(wasSuspended);
}

ManagedObjectCopyMimeData* ManagedObjectCopyMimeData::fromClipboard()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return qobject_cast<ManagedObjectCopyMimeData*>(const_cast<QMimeData*>(data));
}

/*
 * Turns change events of project objects into dataChanged signals for the browser rows of their
 * files. Adapters register under their file mapper; eventFilter picks out the relevant events and
 * hands the object to markChanged, which queues its mapper and starts the compressor, whose signal
 * runs refresh. Mappers serve here as hash keys and are not dereferenced, while a registered
 * adapter must stay alive until it is unregistered.
 */
#include "BrowserItemRefreshTracker.h"

#include "AudioBin/Asset.h"
#include "Browser/BrowserItemAdapter.h"
#include "Framework/SignalCompressor.h"
#include "ManagedObject.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/EncodingSetting.h"
#include "Model/Event.h"

#include <QApplication>
#include <QLineEdit>

BrowserItemRefreshTracker* BrowserItemRefreshTracker::instance()
{
    static BrowserItemRefreshTracker* tracker = new BrowserItemRefreshTracker;
    return tracker;
}

BrowserItemRefreshTracker::BrowserItemRefreshTracker()
    : mCompressor(new SignalCompressor(this))
{
    mCompressor->setInterval(500);
    connect(mCompressor, &SignalCompressor::triggered, this, &BrowserItemRefreshTracker::refresh);
    // Tested once, in the single construction: the first use must come after the application
    // object exists, or the tracker sees no events.
    if (qApp)
        qApp->installEventFilter(this);
}

void BrowserItemRefreshTracker::registerAdapter(ManagedObjectFileMapper* mapper, BrowserItemAdapter* adapter)
{
    if (mapper && adapter)
        mAdapters.insert(mapper, adapter);
}

void BrowserItemRefreshTracker::unregisterAdapter(ManagedObjectFileMapper* mapper, BrowserItemAdapter* adapter)
{
    if (mapper)
        mAdapters.remove(mapper, adapter);
}

bool BrowserItemRefreshTracker::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == ManagedRelationshipChangeEvent::destinationAddedType()
        || type == ManagedRelationshipChangeEvent::destinationRemovedType()) {
        markChanged(static_cast<ManagedRelationshipChangeEvent*>(event)->object());
    } else if (type == ManagedPropertyChangeEvent::eventType()) {
        ManagedObject* object = static_cast<ManagedPropertyChangeEvent*>(event)->object();
        // The setting itself is not marked but the object it encodes, whose row shows the encoding
        // badge; markChanged ignores a null one.
        if (auto* setting = qobject_cast<EncodingSetting*>(object))
            markChanged(setting->encodable());
        else if (qobject_cast<Asset*>(object) || qobject_cast<Event*>(object))
            markChanged(object);
    }
    return QObject::eventFilter(watched, event);
}

void BrowserItemRefreshTracker::markChanged(ManagedObject* object)
{
    if (!object)
        return;
    if (ManagedObjectFileMapper* mapper = object->fileMapper()) {
        mQueued.insert(mapper);
        mCompressor->trigger();
    }
}

void BrowserItemRefreshTracker::refresh()
{
    // A rename being typed is not disturbed: the rows follow once it is finished.
    if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        connect(editor, &QLineEdit::editingFinished, this, &BrowserItemRefreshTracker::refresh, Qt::UniqueConnection);
        return;
    }
    // Copied and emptied before a signal goes out, so a file marked again by a slot of dataChanged
    // stays queued for the next round.
    const QSet<ManagedObjectFileMapper*> queued = mQueued;
    mQueued.clear();
    for (ManagedObjectFileMapper* mapper : queued) {
        const QList<BrowserItemAdapter*> adapters = mAdapters.values(mapper);
        for (BrowserItemAdapter* adapter : adapters)
            adapter->emitDataChanged();
    }
}

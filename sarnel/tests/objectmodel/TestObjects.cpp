/*
 * Turns the hooks and change events of the recording test objects into strings that a test can
 * compare, and registers the concrete classes during static initialization, before a test can load
 * a model. Entries go into one log in the order the calls arrive. Leaving the graph and losing a
 * destination also record how many stored destinations each relationship has at that moment.
 */
#include "TestObjects.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "ModelManager.h"
#include "PropertyDescription.h"

#include "../framework/TemporaryUserData.h"

#include <gtest/gtest.h>

namespace {
// The classes bind to the entities of the same name when a model is read.
struct Registration
{
    Registration()
    {
        ModelManager::registerManagedObjectMetaObject(&Item::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&Pair::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&SubFolder::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&Profile::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&Event::staticMetaObject);
    }
} sRegistration;

// Gives the relationship name and the destination's id, joined by a colon. The destination is
// dereferenced, so the event must carry one.
QString describe(ManagedRelationshipChangeEvent* event)
{
    return QStringLiteral("%1:%2").arg(
        QString::fromLatin1(event->relationship()->name()), event->destination()->id().toString());
}
} // namespace

// Builds text such as "folder=1,items=2", in the order relationships() returns them.
QString RecordingObject::relationshipSizes() const
{
    QStringList sizes;
    for (ManagedRelationship* relationship : relationships())
        sizes.append(QStringLiteral("%1=%2")
                         .arg(QString::fromLatin1(relationship->name()))
                         .arg(relationship->storedDestinations().size()));
    return sizes.join(QLatin1Char(','));
}

void RecordingObject::enteredGraph()
{
    ++enteredCount;
    log.append(QStringLiteral("entered"));
}

void RecordingObject::leftGraph()
{
    ++leftCount;
    log.append(QStringLiteral("left"));
    // The sizes are taken before whileLeaving runs, so nothing the callback does can affect them.
    seenWhileLeaving.append(QStringLiteral("left:") + relationshipSizes());
    if (whileLeaving)
        whileLeaving(this);
}

void RecordingObject::propertyChanged(ManagedPropertyChangeEvent* event)
{
    log.append(QStringLiteral("property:") + QString::fromLatin1(event->property()->description()->name));
}

void RecordingObject::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    log.append(QStringLiteral("added:") + describe(event));
}

void RecordingObject::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    log.append(QStringLiteral("removed:") + describe(event));
    seenWhileLeaving.append(QStringLiteral("removed:") + relationshipSizes());
}

void RecordingObject::destinationMoved(ManagedRelationshipChangeEvent* event)
{
    // Adds the index to the common form, as in "moved:items:<id>@2".
    log.append(QStringLiteral("moved:%1@%2").arg(describe(event)).arg(event->destinationIndex()));
}

#include "MigrationFileObjects.h"

#include "ManagedObject.h"
#include "ManagedObjectBuilder.h"
#include "ManagedObjectFileReader.h"
#include "ManagedObjectPlaceholder.h"
#include "ManagedObjectPlaceholderProvider.h"
#include "ManagedRelationship.h"

#include <QSet>

MigrationFileObjects::MigrationFileObjects(const QString& path, Model* model)
{
    ManagedObjectPlaceholderProvider provider;
    ManagedObjectFileReader reader(model, &provider, ManagedObjectFileReader::GenericMode);
    const ManagedObjectBuildResult read = reader.readFile(path);
    for (const ManagedObjectPtr& object : read.objects) {
        mHeld.append(object);
        mObjects.append(object.data());
        provider.placeholderFor(object->id())->setResolvedObject(object.data());
    }
    standInForUnresolved(provider);
    ManagedObjectBuilder builder;
    builder.buildObjects(mObjects, false);
}

MigrationFileObjects::~MigrationFileObjects()
{
    // Members are destroyed after this body, so mHeld still holds the objects while the
    // destinations of each one are emptied.
    for (ManagedObject* object : qAsConst(mObjects)) {
        for (ManagedRelationship* relationship : object->relationships())
            relationship->setStoredDestinations({});
    }
}

void MigrationFileObjects::standInForUnresolved(ManagedObjectPlaceholderProvider& provider)
{
    const QSet<ManagedObject*> unresolved = provider.unresolvedPlaceholders();
    for (ManagedObject* each : unresolved) {
        auto* stand = new ManagedObjectPlaceholder;
        ManagedObjectPtr held(stand);
        stand->initialize(nullptr, each->id(), 0);
        static_cast<ManagedObjectPlaceholder*>(each)->setResolvedObject(stand);
    }
}

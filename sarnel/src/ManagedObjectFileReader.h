#pragma once

#include "ManagedObjectDecoder.h"
#include "ManagedObjectPtr.h"

#include <QList>

class ManagedObjectDecoder;
class ManagedObjectPlaceholderProvider;
class Model;

// What building one decoded file gives: the objects in file order and the file's tables.
struct ManagedObjectBuildResult
{
    QList<ManagedObjectPtr> objects;
    QSet<QUuid> ids;
    QSet<Entity*> entities;
    SearchableValueIndex searchableValues;
    ExternalReferenceIndex references;
};

// Turns decoded object files into managed objects of a model. Destinations become the
// provider's placeholders; the builder links them afterwards.
class ManagedObjectFileReader
{
public:
    enum Flag
    {
        // Applies values onto objects that exist already (per-user companion files).
        UserMode = 0x1,
        // Creates plain objects instead of the registered classes.
        GenericMode = 0x2,
    };

    ManagedObjectFileReader(Model* model, ManagedObjectPlaceholderProvider* placeholders, int flags = 0);

    ManagedObjectBuildResult readFile(const QString& path) const;
    // `full` false builds only the skeletons of lazily loadable objects.
    ManagedObjectBuildResult buildFromDocument(const ManagedObjectDecoder& document, bool full) const;

private:
    Model* mModel;
    ManagedObjectPlaceholderProvider* mPlaceholders;
    int mFlags;
};

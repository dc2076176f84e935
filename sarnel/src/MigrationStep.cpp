#include "MigrationStep.h"

#include "Entity.h"
#include "Exception.h"
#include "EncodingMethodMigrationPolicy.h"
#include "LightWeightMigrationPolicy.h"
#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "PropertyDescription.h"
#include "MigrationContext.h"
#include "MigrationFileProcessor.h"
#include "MigrationModel.h"
#include "MigrationTask.h"
#include "Model.h"

#include <QSet>

#include <typeinfo>

namespace {

// One source object of a file with the destination made from it; no mapping for an object
// carried over unaffected.
struct WorkEntry
{
    const MigrationMapping* mapping;
    ManagedObject* source;
    ManagedObject* destination;
};

// The files of a step in task order, with the file being processed and what was written.
class FileQueue
{
public:
    FileQueue(MigrationContext& context, MigrationFileProcessor& processor)
        : mContext(context)
        , mProcessor(processor)
    {
    }

    // Writes the current file (when there is one) and clears the context.
    void finishCurrent()
    {
        if (!mHasCurrent)
            return;
        guarded([this] { mWritten.append(mProcessor.writeFile(mContext, mCurrentLoaded)); });
        mContext.clear();
        mHasCurrent = false;
    }

    void makeCurrent(const QString& path, bool load)
    {
        mContext.setCurrentFilePath(path);
        mHasCurrent = true;
        mCurrentLoaded = load;
        mProcessor.reset();
        if (load)
            guarded([this] { mProcessor.load(mContext); });
    }

    const QStringList& written() const { return mWritten; }

private:
    template <typename Work> void guarded(Work work)
    {
        try {
            work();
        } catch (const Exception&) {
            // Nothing more of this step is written.
            mContext.setCurrentFilePath(QString());
            mHasCurrent = false;
            throw;
        }
    }

    MigrationContext& mContext;
    MigrationFileProcessor& mProcessor;
    QStringList mWritten;
    bool mHasCurrent = false;
    bool mCurrentLoaded = false;
};

// Notes the values a mapping takes from the source and its destination does not receive: a
// property mapping whose destination property is missing, and, for the generic policies (whose
// code reads nothing beyond their mappings), a property the destination lacks. Other policies
// may read a property in code, so only their mappings are checked. What a step carries over
// untouched without a mapping holds what the tool itself made, and is not looked at.
void noteUncarriedProperties(
    ManagedObject* source, ManagedObject* destination, const MigrationPolicy* policy, MigrationContext& context)
{
    if (!context.task().noteUncarriedValues)
        return;
    const auto* generic = dynamic_cast<const LightWeightMigrationPolicy*>(policy);
    const bool plain = !policy || typeid(*policy) == typeid(LightWeightMigrationPolicy)
        || typeid(*policy) == typeid(EncodingMethodMigrationPolicy);
    for (const ManagedProperty* property : source->properties()) {
        // A stored default says no more than the schema does.
        if (!property->isSet() || property->storedValue() == property->description()->defaultValue)
            continue;
        const QByteArray& name = property->description()->name;
        if (generic && generic->directPropertyMappings().contains(name)) {
            bool received = false;
            for (const QByteArray& to : generic->directPropertyMappings().values(name))
                received = received || destination->property(to);
            if (!received)
                context.noteUncarriedValue(source, name, property->storedValue());
            continue;
        }
        // A dotted destination is reached once the relationships are made.
        if (generic && generic->pathPropertyMappings().contains(name))
            continue;
        if (plain && !destination->property(name))
            context.noteUncarriedValue(source, name, property->storedValue());
    }
}

void processFile(const MigrationModel& model, const QList<MigrationMapping*>& mappings,
    MigrationContext& context, LightWeightMigrationPolicy& carrier)
{
    Model* destinationModel = context.destinationModel();
    QSet<ManagedObject*> taken;
    QList<WorkEntry> work;
    for (const MigrationMapping* mapping : mappings) {
        const QList<ManagedObject*> sources = context.sourceObjectsOfType(mapping->source, mapping->includeDerivedTypes);
        for (ManagedObject* source : sources) {
            taken.insert(source);
            const QString name = mapping->destination.isEmpty()
                ? mapping->policy->destinationEntityName(source, context)
                : mapping->destination;
            Entity* entity = name.isEmpty() ? nullptr : destinationModel->entity(name);
            if (!entity)
                continue;
            context.setState(source, 0);
            ManagedObjectPtr destination(
                entity->createGenericInstance(mapping->retainId ? source->id() : QUuid::createUuid()));
            if (!destination)
                continue;
            mapping->policy->migrateProperties(source, destination.data(), mapping, context);
            noteUncarriedProperties(source, destination.data(), mapping->policy.get(), context);
            context.addDestinationObject(destination.data(), source->id());
            work.append({ mapping, source, destination.data() });
        }
    }

    if (model.transferUnaffectedSource) {
        QList<WorkEntry> carried;
        for (ManagedObject* source : context.sourceObjects()) {
            if (taken.contains(source))
                continue;
            Entity* entity = destinationModel->entity(carrier.destinationEntityName(source, context));
            if (!entity)
                continue;
            context.setState(source, 0);
            ManagedObjectPtr destination(entity->createGenericInstance(source->id()));
            if (!destination)
                continue;
            LightWeightMigrationPolicy::copyAllProperties(source, destination.data());
            context.addDestinationObject(destination.data(), source->id());
            carried.append({ nullptr, source, destination.data() });
        }
        work = carried + work;
    }

    for (const WorkEntry& entry : qAsConst(work)) {
        context.setState(entry.source, 1);
        MigrationPolicy* policy = entry.mapping ? entry.mapping->policy.get() : &carrier;
        policy->migrateRelationships(entry.source, entry.destination, entry.mapping, context);
    }
    for (const WorkEntry& entry : qAsConst(work)) {
        MigrationPolicy* policy = entry.mapping ? entry.mapping->policy.get() : &carrier;
        policy->completeMigration(entry.source, entry.destination, entry.mapping, context);
        context.setState(entry.source, 2);
    }
}

} // namespace

void runMigrationStep(MigrationModel& model, MigrationTask& task)
{
    const QMap<QString, QList<MigrationMapping*>> selected = model.filesToMigrate(task);
    task.beginStep(model.destination, selected.size());

    MigrationContext context(task);
    MigrationFileProcessor processor;
    FileQueue queue(context, processor);
    LightWeightMigrationPolicy carrier;
    const QStringList files = task.files;

    for (const auto& mapping : model.mappings)
        mapping->policy->prepare(context, *mapping);
    try {
        for (const QString& path : files) {
            const auto found = selected.constFind(path);
            const bool load = found != selected.constEnd();
            queue.finishCurrent();
            queue.makeCurrent(path, load);
            if (load) {
                processFile(model, *found, context, carrier);
                task.fileDone();
            }
        }
        for (const auto& mapping : model.mappings)
            mapping->policy->finalize(context);
        queue.finishCurrent();
    } catch (...) {
        // The run's state goes with the failed step, so no later run sees it.
        for (const auto& mapping : model.mappings)
            mapping->policy->finalize(context);
        throw;
    }
    task.files = queue.written();
    task.source = model.destination;
}

/*
 * Builds authoring objects from their schema entity, turns edits by member name into undo
 * commands, and decides when an object's load hook may run. An object gets one property and one
 * relationship per schema entry, in schema order, so a schema index also finds the instance. Its
 * life begins in initialize(), which registers and tracks it before inserting it, and ends when
 * release() drops the last reference. Load hooks wait in the registry while a load runs, otherwise
 * in a queue emptied from the event loop; both depend on the object's due flag, so repeated
 * requests cost nothing.
 */
#include "ManagedObject.h"

#include "Entity.h"
#include "LoadObjectsOperation.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFactory.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedObjectLifecycleCommand.h"
#include "ManagedObjectPath.h"
#include "ManagedObjectTracker.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model.h"
#include "ModelManager.h"
#include "ObjectGraphBatch.h"
#include "ObjectModelServices.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"
#include "UndoManager.h"
#include "UnitOfWork.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <typeinfo>

// Takes an untyped pointer. It must have been made from a ManagedObject pointer, since the cast
// back from void cannot adjust the address of another base or derived type.
void retainManagedObject(void* object)
{
    static_cast<ManagedObject*>(object)->retain();
}

void releaseManagedObject(void* object)
{
    static_cast<ManagedObject*>(object)->release();
}

namespace {
// Completes a singleton that the factory created on demand, without undo history.
void completeNewSingleton(ManagedObject* object)
{
    UndoManager* undo = UndoManager::instance();
    const bool wasSuspended = undo->setSuspended(true);
    // The count is still zero here, so a retain and release pair inside the two calls below would
    // delete the object. This reference prevents that, and it is given up afterwards without
    // deleting.
    object->retain();
    initializeNewObject(object);
    object->objectCreated();
    ManagedObject::dropReferenceKeepingAlive(object);
    // Puts back the earlier value rather than false, so a singleton created while recording was
    // already suspended leaves it suspended.
    undo->setSuspended(wasSuspended);
}

// Binds the schema side to the object model.
struct ObjectModelInstaller
{
    // Runs during static initialisation, when sInstaller is constructed, so the hooks are in place
    // before main() begins. It only hands over addresses of functions and of the meta object.
    ObjectModelInstaller()
    {
        ModelManager::registerManagedObjectMetaObject(&ManagedObject::staticMetaObject);
        Entity::setInstantiator(&ManagedObject::instantiateForEntity);
        Entity::setInstanceReleaser(&ManagedObject::nullify);
        Model::setDestructionHook(&ManagedObjectTracker::finish);
        ManagedObjectFactory::setNewObjectCompleter(&completeNewSingleton);
    }
} sInstaller;

// An instance of a registered class through its invokable default constructor, as
// QMetaObject::newInstance makes it. That call builds the constructor's signature and searches
// it on every object; the index is looked up once per class here instead.
QObject* newClassInstance(const QMetaObject* metaObject)
{
    // Guards the cache only. The constructor itself runs after the lock is released, because it
    // may create further objects through this function and the mutex is not recursive.
    static QMutex sMutex;
    static QHash<const QMetaObject*, int> sConstructors;
    int index;
    {
        QMutexLocker lock(&sMutex);
        auto found = sConstructors.constFind(metaObject);
        if (found == sConstructors.constEnd()) {
            QByteArray name(metaObject->className());
            // Constructor signatures carry no namespace: "A::B" has its last colon at 2, so mid(3)
            // gives "B()". Without a colon lastIndexOf gives -1 and mid(0) keeps the whole name. A
            // result of -1 from the search is cached too.
            name = name.mid(name.lastIndexOf(':') + 1) + "()";
            found = sConstructors.insert(metaObject, metaObject->indexOfConstructor(name.constData()));
        }
        index = found.value();
    }
    if (index < 0)
        return metaObject->newInstance();
    QObject* object = nullptr;
    // By the moc convention, slot 0 receives the new object's address. A default constructor has
    // no arguments to follow it.
    void* arguments[] = { &object };
    metaObject->static_metacall(QMetaObject::CreateInstance, index, arguments);
    return object;
}

void warnUnknown(const char* operation, const char* kind, const QByteArray& name)
{
    qWarning("ManagedObject::%s: %s named '%s' doesn't exist!", operation, kind, name.constData());
}

// New objects connected outside a load: their hooks run from the event loop, after the edit
// that connected them, never within it. Not retained, so that a queued object can still go.
struct EventLoopLoadHooks
{
    QList<QPointer<ManagedObject>> objects;
    // These flags keep at most one queued call and one timer pending, and stop a second run from
    // starting inside the first.
    bool posted = false;
    bool retrying = false;
    bool running = false;
};

EventLoopLoadHooks& eventLoopLoadHooks()
{
    static EventLoopLoadHooks sHooks;
    return sHooks;
}

void runEventLoopLoadHooks();

// At the next turn of the event loop; hooks that had to wait are tried again a little later.
void postEventLoopLoadHooks()
{
    EventLoopLoadHooks& hooks = eventLoopLoadHooks();
    if (hooks.posted)
        return;
    hooks.posted = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {
        // Cleared before the run, so that an object queued by a hook can post a new call.
        eventLoopLoadHooks().posted = false;
        runEventLoopLoadHooks();
    }, Qt::QueuedConnection);
}

void retryEventLoopLoadHooks()
{
    EventLoopLoadHooks& hooks = eventLoopLoadHooks();
    if (hooks.retrying)
        return;
    hooks.retrying = true;
    QTimer::singleShot(50, QCoreApplication::instance(), [] {
        eventLoopLoadHooks().retrying = false;
        runEventLoopLoadHooks();
    });
}

void runEventLoopLoadHooks()
{
    EventLoopLoadHooks& hooks = eventLoopLoadHooks();
    // A hook that pumps events can get here again. The nested call leaves its objects in the
    // queue, where the outer loop finds them, so no hook runs within another.
    if (hooks.running)
        return;
    hooks.running = true;
    // Kept apart from the queue, since objects put straight back would keep the loop below from
    // ending.
    QList<QPointer<ManagedObject>> waiting;
    while (!hooks.objects.isEmpty()) {
        // The objects of one unit of work in a row run together; hooks may queue more meanwhile.
        QList<ManagedObjectPtr> ready;
        UnitOfWork* readyUnit = nullptr;
        while (!hooks.objects.isEmpty()) {
            // Null once the object has been destroyed, as the queue holds no reference.
            ManagedObject* object = hooks.objects.first().data();
            if (!object) {
                hooks.objects.removeFirst();
                continue;
            }
            // Events pumped while a load reads files: the load runs the hook when it ends.
            ManagedObjectDataSetRegistry* registry = object->dataSetRegistry();
            if (registry && registry->isLoading()) {
                registry->queueLoadHook(object);
                hooks.objects.removeFirst();
                continue;
            }
            // Nor while a save writes the objects on its thread, or an edit or undo is under way.
            const ManagedObjectDataSet* set = object->dataSet();
            UnitOfWork* unit = set ? set->unitOfWork() : nullptr;
            if ((unit && unit->isIgnoringChanges()) || UndoManager::instance()->isBusy(object->model())) {
                waiting.append(hooks.objects.takeFirst());
                continue;
            }
            // The object stays at the head for the next round. With a and b of one unit followed
            // by c of another, the first round runs a and b, the second c, each under its own
            // unit's quiet period.
            if (!ready.isEmpty() && unit != readyUnit)
                break;
            readyUnit = unit;
            // From here the object is retained, so an earlier hook in the batch cannot destroy it.
            ready.append(ManagedObjectPtr(object));
            hooks.objects.removeFirst();
        }
        if (!ready.isEmpty())
            ManagedObject::runLoadHooks(ready, readyUnit);
    }
    hooks.running = false;
    if (!waiting.isEmpty()) {
        // Waiting objects go in front, which keeps their order. The short timer replaces an
        // immediate post, which would spin the event loop while the save or edit goes on.
        hooks.objects = waiting + hooks.objects;
        retryEventLoopLoadHooks();
    }
}

// Undo recording suspended and the unit of work ignoring changes while load hooks run, and the
// files their edits counted as changed are settled again: loading neither modifies the project nor
// adds an undo step.
class LoadHookQuiet
{
public:
    // The earlier settings are remembered so that quiet periods can nest. Without a unit only undo
    // recording is suspended.
    explicit LoadHookQuiet(UnitOfWork* unit)
        : mUnit(unit)
        , mWasIgnoring(unit && unit->isIgnoringChanges())
        , mWasSuspended(UndoManager::instance()->setSuspended(true))
    {
        if (mUnit) {
            // Files with changes before the hooks must stay marked. If A was uncommitted before
            // and A and B are afterwards, only B is settled.
            mModifiedBefore = mUnit->uncommittedFiles();
            mUnit->setIgnoringChanges(true);
        }
    }
    ~LoadHookQuiet()
    {
        if (mUnit) {
            for (ManagedObjectFileMapper* file : mUnit->uncommittedFiles()) {
                if (!mModifiedBefore.contains(file))
                    file->settleUnchanged();
            }
            // Restored after the files are settled, so that settling still happens while the unit
            // ignores changes.
            mUnit->setIgnoringChanges(mWasIgnoring);
        }
        UndoManager::instance()->setSuspended(mWasSuspended);
    }
    // A copy would restore the settings a second time, possibly while the first is still in force.
    LoadHookQuiet(const LoadHookQuiet&) = delete;
    LoadHookQuiet& operator=(const LoadHookQuiet&) = delete;

private:
    UnitOfWork* mUnit;
    bool mWasIgnoring;
    bool mWasSuspended;
    QSet<ManagedObjectFileMapper*> mModifiedBefore;
};
} // namespace

ManagedObject::ManagedObject() = default;

ManagedObject::~ManagedObject()
{
    // Listeners that outlive the object (twins below it go only with its QObject part) no
    // longer point at it.
    while (mGraphListeners) {
        // The next pointer is read before the listener is unlinked, as unlinking clears it.
        ManagedObjectGraphListener* listener = mGraphListeners;
        mGraphListeners = listener->mNextGraphListener;
        listener->mGraphSource = nullptr;
        listener->mNextGraphListener = nullptr;
    }
    // Needs mEntity, through which model() is found, and the id, so it comes before any teardown.
    ManagedObjectTracker::instanceFor(model())->untrack(this);
    if (mInstanceKind == 1 && mEntity)
        mEntity->removeInstance(mId, this);
    // Relationship blocks release their destinations; clear them here while the
    // object is still whole.
    mRelationships.clear();
    mRelationshipBlock.reset();
    mProperties.clear();
    mPropertyBlock.reset();
}

// Kind 1 needs a concrete entity with a registered class and otherwise gives null. The other kind
// makes a plain object, even for an abstract entity.
ManagedObject* ManagedObject::instantiateForEntity(Entity& entity, const QUuid& id, int kind)
{
    ManagedObject* object = nullptr;
    if (kind == 1) {
        if (entity.isAbstract() || !entity.classMetaObject())
            return nullptr;
        object = qobject_cast<ManagedObject*>(newClassInstance(entity.classMetaObject()));
        if (!object)
            return nullptr;
    } else {
        object = new ManagedObject;
    }
    // Held while initialising (its creation command retains and releases it); returned
    // unretained, the caller takes the first reference.
    object->retain();
    object->initialize(&entity, id, kind);
    dropReferenceKeepingAlive(object);
    return object;
}

void ManagedObject::dropReferenceKeepingAlive(ManagedObject* object)
{
    // For a new object the count goes 0, 1 by retain(), then 0 again here with the object still
    // alive. Global objects come out with 1, as initialize() keeps a reference for them. Relaxed
    // order is enough because nothing is destroyed.
    object->mReferenceCount.fetch_sub(1, std::memory_order_relaxed);
}

void ManagedObject::release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire and release order makes writes by other threads that dropped theirs visible
    // before the destructor runs.
    if (mReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

// The caller must hold a reference, because the lifecycle step at the end can retain and release
// the object. The order matters: members are bound before the object is registered and tracked,
// and initialized() and the first property values come before insertion.
void ManagedObject::initialize(Entity* entity, const QUuid& id, int kind)
{
    mId = id;
    mInstanceKind = kind;
    if (entity) {
        mEntity = entity;
        const QVector<PropertyDescription*>& propertyDescriptions = entity->properties();
        const QVector<RelationshipDescription*>& relationshipDescriptions = entity->relationships();
        // The blocks are allocated once at their final size and never grow, so the pointers in the
        // lists stay valid for the object's life.
        mProperties.reserve(propertyDescriptions.size());
        mRelationships.reserve(relationshipDescriptions.size());
        if (!propertyDescriptions.isEmpty())
            mPropertyBlock.reset(new ManagedProperty[propertyDescriptions.size()]);
        if (!relationshipDescriptions.isEmpty())
            mRelationshipBlock.reset(new ManagedRelationship[relationshipDescriptions.size()]);
        for (int i = 0; i < propertyDescriptions.size(); ++i) {
            // Position i here must match the schema's index i, since property() and relationship()
            // use the entity's index directly on these lists.
            mPropertyBlock[i].bind(propertyDescriptions.at(i), this);
            mProperties.append(&mPropertyBlock[i]);
        }
        for (int i = 0; i < relationshipDescriptions.size(); ++i) {
            mRelationshipBlock[i].bind(relationshipDescriptions.at(i), this);
            mRelationships.append(&mRelationshipBlock[i]);
        }
    }
    if (kind == 1 && mEntity) {
        mEntity->addInstance(mId, this);
        if (UndoManager::instance()->isMacroOpen())
            ObjectModelServices::sendUsageEvent(
                QStringLiteral("managedObject"), QStringLiteral("create"), mEntity->name(), -1);
        if (mEntity->isGlobal()) {
            // Settings objects stay alive until nullified.
            retain();
            mHoldsGlobalReference = true;
        }
    }
    ManagedObjectTracker::instanceFor(model())->track(this);
    updateConnectedToGraph();
    // The virtual hook sees bound members and a current connected flag, but runs before the
    // initial values are delivered below.
    initialized();
    // A plain object's handler does nothing; only model classes see their initial values.
    if (typeid(*this) != typeid(ManagedObject)) {
        for (ManagedProperty* property : qAsConst(mProperties)) {
            ManagedPropertyChangeEvent event(property, property->value());
            // Called directly rather than sent as an event, so propertyChangedAtIndex is not
            // emitted for initial values.
            propertyChanged(&event);
        }
    }
    // An object without a model gets no lifecycle step here.
    if (mEntity && mEntity->model()) {
        UndoManager* undo = UndoManager::instance();
        const bool undoable = mEntity->isUndoSupported();
        // Without recording, the object is still inserted, only with no command left on the undo
        // stack.
        if (undo->records(undoable))
            undo->push(
                mEntity->model(), new ManagedObjectLifecycleCommand({ this }, Inserted, Removed, undoable));
        else
            ManagedObjectLifecycleCommand::insertUnrecorded(this);
    }
}

Model* ManagedObject::model() const
{
    return mEntity ? mEntity->model() : nullptr;
}

ManagedObjectDataSet* ManagedObject::dataSet() const
{
    const Model* m = model();
    return m ? m->currentDataSet() : nullptr;
}

ManagedObjectDataSetRegistry* ManagedObject::dataSetRegistry() const
{
    const ManagedObjectDataSet* set = dataSet();
    return set ? set->registry() : nullptr;
}

ManagedObjectFileMapper* ManagedObject::fileMapper() const
{
    const ManagedObjectDataSetRegistry* registry = dataSetRegistry();
    // Goes from entity to model, current data set and registry, then looks up the mapper by id.
    // The result therefore follows the model's current data set and is not stored in the object.
    return registry ? registry->fileMapperForId(mId) : nullptr;
}

ManagedProperty* ManagedObject::property(const QByteArray& name) const
{
    // Objects without entity (placeholders) have no properties.
    if (!mEntity)
        return nullptr;
    const int index = mEntity->propertyIndex(name);
    // The cast covers both bounds: -1 becomes 4294967295 and fails the test. So does any index
    // once the destructor has emptied the list.
    return uint(index) < uint(mProperties.size()) ? mProperties.at(index) : nullptr;
}

ManagedRelationship* ManagedObject::relationship(const QByteArray& name) const
{
    if (!mEntity)
        return nullptr;
    const int index = mEntity->relationshipIndex(name);
    return uint(index) < uint(mRelationships.size()) ? mRelationships.at(index) : nullptr;
}

QList<ManagedObject*> ManagedObject::relationshipDestinations(const QByteArray& name) const
{
    ManagedRelationship* found = relationship(name);
    if (!found)
        return {};
    // Loading comes first because it can change which destinations count as live.
    found->loadDestinations();
    return found->liveDestinations();
}

ManagedObject* ManagedObject::firstRelationshipDestination(const QByteArray& name, const QMetaObject& type) const
{
    ManagedRelationship* found = relationship(name);
    if (!found)
        return nullptr;
    found->loadDestinations();
    return found->firstLiveDestination(type);
}

void ManagedObject::setPropertyValue(const QByteArray& name, const QVariant& value)
{
    ManagedProperty* found = property(name);
    if (!found) {
        warnUnknown("setPropertyValue", "Property", name);
        return;
    }
    // A null command means there is nothing to push, so the undo stack stays as it is. The
    // relationship edits below follow the same pattern.
    if (EditCommand* command = found->setValueCommand(value))
        UndoManager::instance()->push(model(), command);
}

void ManagedObject::addRelationshipDestination(const QByteArray& name, ManagedObject* destination)
{
    ManagedRelationship* found = relationship(name);
    if (!found) {
        warnUnknown("addRelationshipDestination", "Relationship", name);
        return;
    }
    if (EditCommand* command = found->addDestinationCommand(destination))
        UndoManager::instance()->push(model(), command);
}

void ManagedObject::insertRelationshipDestination(
    const QByteArray& name, int index, ManagedObject* destination)
{
    ManagedRelationship* found = relationship(name);
    if (!found) {
        warnUnknown("insertRelationshipDestination", "Relationship", name);
        return;
    }
    // The caller's index counts live destinations, while the command needs a position in the
    // relationship's own list, which may hold more. With A, x, B stored and only A and B live,
    // index 1 means B and becomes 2. An index outside the live list becomes the end.
    const QList<ManagedObject*> current = relationshipDestinations(name);
    auto targetIndex = [&](int at) {
        if (at >= 0 && at < current.size() && current.at(at))
            return found->indexOf(current.at(at));
        return found->destinations(true).size();
    };
    EditCommand* command = nullptr;
    if (!current.contains(destination)) {
        command = found->insertDestinationCommand(targetIndex(index), destination);
    } else {
        // The moved object already takes up a place, so "at the end" is one lower. In A, B, C,
        // moving A to 3 becomes 2, the place of C.
        if (index >= current.size())
            --index;
        command = found->moveDestinationCommand(found->indexOf(destination), targetIndex(index));
    }
    if (command)
        UndoManager::instance()->push(model(), command);
}

void ManagedObject::removeRelationshipDestination(const QByteArray& name, ManagedObject* destination)
{
    ManagedRelationship* found = relationship(name);
    if (!found) {
        warnUnknown("removeRelationshipDestination", "Relationship", name);
        return;
    }
    if (EditCommand* command = found->removeDestinationCommand(destination))
        UndoManager::instance()->push(model(), command);
}

void ManagedObject::removeRelationshipDestinations(const QByteArray& name)
{
    ManagedRelationship* found = relationship(name);
    if (!found) {
        warnUnknown("removeRelationshipDestinations", "Relationship", name);
        return;
    }
    if (EditCommand* command = found->removeAllDestinationsCommand())
        UndoManager::instance()->push(model(), command);
}

void ManagedObject::moveRelationshipDestination(const QByteArray& name, int from, int to)
{
    const QList<ManagedObject*> current = relationshipDestinations(name);
    ManagedObject* destination = from >= 0 && from < current.size() ? current.at(from) : nullptr;
    // The object is already a destination, so the insert takes its move branch.
    insertRelationshipDestination(name, to, destination);
}

void ManagedObject::moveRelationshipDestinations(
    const QByteArray& name, const QList<ManagedObject*>& objects, ManagedObject* before)
{
    // Positions are taken from the order before the first move. Each object is then moved by its
    // own command.
    const QList<ManagedObject*> snapshot = relationshipDestinations(name);
    for (ManagedObject* object : objects) {
        const int i = snapshot.indexOf(object);
        const int b = before ? snapshot.indexOf(before) : -1;
        int target;
        // No `before`, or one that is not a live destination, means the last place.
        if (b == -1)
            target = snapshot.size() - 1;
        else
            target = b > i ? b - 1 : b;
        insertRelationshipDestination(name, target, object);
    }
}

QString ManagedObject::filePath() const
{
    const QVariant pattern = mEntity ? mEntity->filePath() : QVariant();
    if (pattern.isNull())
        return QString();
    // Accepts a plain path or "condition ? path : path". Spaces around the question mark and the
    // colon are required; without them the whole text is taken as a plain path.
    static const QRegularExpression sForm(
        QStringLiteral("^((?<condition>.+) \\? (?<true>.+) : (?<false>.+))|^(?<path>.+)"));
    const QRegularExpressionMatch match = sForm.match(pattern.toString());
    QString path;
    // The start is -1 when the group took no part in the match, which marks the plain form.
    if (match.capturedStart(QStringLiteral("condition")) < 0) {
        path = match.captured(QStringLiteral("path"));
    } else {
        const QByteArray condition = match.captured(QStringLiteral("condition")).toLatin1();
        // The condition is an object path that counts as true when it reaches an object from this
        // one. With "owner ? a/{id} : null", an object with no owner has no file.
        ManagedObject* reached
            = ManagedObjectPath::resolve(const_cast<ManagedObject*>(this), condition, true).first;
        path = match.captured(reached ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // Tested after the choice, so either branch, or the plain form, can say that there is no file.
    if (path == QLatin1String("null"))
        return QString();
    // QUuid::toString() keeps its own braces, so "a/{id}" becomes "a/{xxxxxxxx-...}" with the
    // braces in the file name.
    path.replace(QLatin1String("{id}"), mId.toString());
    if (path.contains(QLatin1String("{name}")))
        path.replace(QLatin1String("{name}"), stringPropertyValue("name"));
    return path;
}

QString ManagedObject::description() const
{
    // An object without an entity is named by its C++ class instead.
    const QString name = mEntity ? mEntity->name() : QString::fromLatin1(metaObject()->className());
    const QString generic = mEntity && mInstanceKind == 0 ? QStringLiteral(":Generic") : QString();
    return QStringLiteral("%1%2 - %3").arg(name, generic, mId.toString());
}

void ManagedObject::ensureLoaded() const
{
    // Only a NotLoaded object can need its file, and only while its registry loads lazily: the
    // operation (an object of its own) is built for neither otherwise. A check that hands its files
    // back asks this of every handed-back object it reads again.
    if (mState != NotLoaded)
        return;
    const ManagedObjectDataSetRegistry* registry = dataSetRegistry();
    if (!registry || registry->lazyLoading() == 0)
        return;
    LoadObjectsOperation operation(const_cast<ManagedObject*>(this));
    operation.execute();
}

QList<ManagedObject*> ManagedObject::ensureAllLoaded(const QList<ManagedObject*>& objects)
{
    // The whole list goes to one operation first. The ensureLoaded() calls in the loop then return
    // at once, except for objects that are still not loaded.
    LoadObjectsOperation operation(objects);
    operation.execute();
    QList<ManagedObject*> result;
    for (ManagedObject* object : objects) {
        if (!object)
            continue;
        object->ensureLoaded();
        // Null entries and objects outside the graph are left out. The rest keep their order,
        // duplicates included.
        if (object->isInGraph())
            result.append(object);
    }
    return result;
}

ManagedObject* ManagedObject::ensureLoadedInGraph(ManagedObject* object)
{
    if (!object)
        return nullptr;
    object->ensureLoaded();
    return object->isInGraph() ? object : nullptr;
}

void ManagedObject::requestLoadHook(bool fileWasRead)
{
    if (mState != Inserted)
        return;
    // The flag is stored before the connection is checked, so an object read while unconnected
    // stays due and a later request can queue it. New objects start out due.
    if (fileWasRead)
        mLoadHookDue = true;
    if (!mLoadHookDue || !mConnectedToGraph)
        return;
    ManagedObjectDataSetRegistry* registry = dataSetRegistry();
    if (registry && registry->isLoading()) {
        registry->queueLoadHook(this);
        return;
    }
    QCoreApplication* application = QCoreApplication::instance();
    // The queue has no lock and belongs to the application's thread. The flag stays set on this
    // return, so a later request from that thread can still queue the object.
    if (!application || application->thread() != QThread::currentThread())
        return;
    // An object may be queued twice; the second entry finds the flag cleared and does nothing.
    eventLoopLoadHooks().objects.append(this);
    postEventLoopLoadHooks();
}

void ManagedObject::runLoadHooks(QList<ManagedObjectPtr>& objects, UnitOfWork* unitOfWork)
{
    // Lives until the function returns, so it covers every hook in the list, including those added
    // meanwhile.
    const LoadHookQuiet quiet(unitOfWork);
    while (!objects.isEmpty()) {
        // Removed from the list before its hook runs, as hooks may append to the same list. The
        // pointer keeps the object alive during its own hook.
        const ManagedObjectPtr object = objects.takeFirst();
        // Checked again because an earlier hook may have removed or disconnected the object since
        // it was queued.
        if (!object->mLoadHookDue || object->mState != Inserted || !object->mConnectedToGraph)
            continue;
        // Cleared before the call, so that reading the file again inside the hook makes a new run
        // due instead of being lost.
        object->mLoadHookDue = false;
        object->didLoad();
    }
}

QHash<QString, QVariant> ManagedObject::mimeData() const
{
    return { { QStringLiteral("text/plain"), mId.toString() } };
}

void ManagedObject::customEvent(QEvent* event)
{
    // The change types come from functions rather than constants, so they are compared in turn.
    // Each static_cast relies on the type test before it.
    const QEvent::Type type = event->type();
    if (type == ManagedPropertyChangeEvent::eventType()) {
        auto* change = static_cast<ManagedPropertyChangeEvent*>(event);
        propertyChanged(change);
        // The object's own handler runs first, so receivers of the signal see what it has already
        // updated. The index is the property's place in the schema. Relationship changes reach
        // only their handlers and emit nothing here.
        emit propertyChangedAtIndex(change->property()->description()->index);
    } else if (type == ManagedRelationshipChangeEvent::destinationAddedType()) {
        destinationAdded(static_cast<ManagedRelationshipChangeEvent*>(event));
    } else if (type == ManagedRelationshipChangeEvent::destinationRemovedType()) {
        destinationRemoved(static_cast<ManagedRelationshipChangeEvent*>(event));
    } else if (type == ManagedRelationshipChangeEvent::destinationMovedType()) {
        destinationMoved(static_cast<ManagedRelationshipChangeEvent*>(event));
    }
}

#pragma once

#include "ManagedObjectGraphListener.h"
#include "ManagedObjectPtr.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <memory>

class Entity;
class Model;
class ManagedObjectChangeEvent;
class ManagedObjectDataSet;
class ManagedObjectDataSetRegistry;
class ManagedObjectFileMapper;
class ManagedProperty;
class ManagedPropertyChangeEvent;
class ManagedRelationship;
class ManagedRelationshipChangeEvent;
class RestorePoint;
class UnitOfWork;

// The base of every authoring object: an object of a schema entity with one property
// and one relationship instance per member of the entity, identified by a QUuid and
// kept alive by a manual, non-atomic reference count. Edits are undo commands.
class ManagedObject : public QObject
{
    Q_OBJECT
public:
    enum State
    {
        NotLoaded = 0,
        Loaded = 1,
        Inserted = 2,
        Removed = 3
    };
    Q_ENUM(State)

    Q_INVOKABLE ManagedObject();
    ~ManagedObject() override;

    // Binds a newly constructed object to its entity and id (kind 1 registered, 0 generic).
    void initialize(Entity* entity, const QUuid& id, int kind);
    // Creates and initialises an object of the entity (its registered class for kind 1, a
    // plain object for kind 0); returned unretained. Null for an abstract entity.
    static ManagedObject* instantiateForEntity(Entity& entity, const QUuid& id, int kind);
    // Gives up a reference taken to keep an object alive while it was built, without
    // destroying it: the caller of a creation function takes the first reference.
    static void dropReferenceKeepingAlive(ManagedObject* object);

    const QUuid& id() const { return mId; }
    Entity* entity() const { return mEntity; }
    int referenceCount() const { return mReferenceCount.load(std::memory_order_relaxed); }
    int instanceKind() const { return mInstanceKind; }
    bool isRegistered() const { return mInstanceKind == 1; }
    State state() const { return static_cast<State>(mState); }
    bool isInGraph() const { return mInGraph; }
    bool isConnectedToGraph() const { return mConnectedToGraph; }
    // Whether the object was ever connected to the graph: one that never was, read from its file, is
    // not placed (a link up the tree does not resolve), which is no removal.
    bool wasConnectedToGraph() const { return mWasConnectedToGraph; }

    void retain() { mReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    void release();

    // Navigation; each returns null when a link on the way is missing.
    Model* model() const;
    ManagedObjectDataSet* dataSet() const;
    ManagedObjectDataSetRegistry* dataSetRegistry() const;
    ManagedObjectFileMapper* fileMapper() const;

    const QVector<ManagedProperty*>& properties() const { return mProperties; }
    const QVector<ManagedRelationship*>& relationships() const { return mRelationships; }
    ManagedProperty* property(const QByteArray& name) const;
    ManagedRelationship* relationship(const QByteArray& name) const;
    // The live destinations after lazy loading; empty for an unknown name.
    QList<ManagedObject*> relationshipDestinations(const QByteArray& name) const;
    template <typename T> QList<T*> relationshipDestinations(const QByteArray& name) const;
    template <typename T> QSet<T*> relationshipDestinationSet(const QByteArray& name) const;
    // relationshipDestinations<T>(name).value(0), without building the lists: for lookups made
    // once per object of a long list.
    template <typename T> T* firstRelationshipDestination(const QByteArray& name) const
    {
        return static_cast<T*>(firstRelationshipDestination(name, T::staticMetaObject));
    }
    ManagedObject* firstRelationshipDestination(const QByteArray& name, const QMetaObject& type) const;

    // Typed reads of the effective value; the type's default for an unknown name or a
    // failed conversion.
    template <typename T> T propertyValue(const QByteArray& name) const;
    float floatPropertyValue(const QByteArray& name) const;
    int intPropertyValue(const QByteArray& name) const;
    double doublePropertyValue(const QByteArray& name) const;
    bool boolPropertyValue(const QByteArray& name) const;
    QString stringPropertyValue(const QByteArray& name) const;
    QStringList stringListPropertyValue(const QByteArray& name) const;
    QUuid uuidPropertyValue(const QByteArray& name) const;
    QByteArray byteArrayPropertyValue(const QByteArray& name) const;

    // Edit entry points: each builds one undo command and pushes it.
    void setPropertyValue(const QByteArray& name, const QVariant& value);
    void addRelationshipDestination(const QByteArray& name, ManagedObject* destination);
    void insertRelationshipDestination(const QByteArray& name, int index, ManagedObject* destination);
    void removeRelationshipDestination(const QByteArray& name, ManagedObject* destination);
    void removeRelationshipDestinations(const QByteArray& name);
    void moveRelationshipDestination(const QByteArray& name, int from, int to);
    void moveRelationshipDestinations(
        const QByteArray& name, const QList<ManagedObject*>& objects, ManagedObject* before);

    // The object's file path from its entity's pattern; null when there is none.
    QString filePath() const;
    // "<entity>[:Generic] - <id>".
    QString description() const;
    // Reads the object's file when it is not loaded yet (lazy loading).
    void ensureLoaded() const;
    static QList<ManagedObject*> ensureAllLoaded(const QList<ManagedObject*>& objects);
    static ManagedObject* ensureLoadedInGraph(ManagedObject* object);

    // Lifecycle.
    void setState(State state);
    static QList<ManagedObjectPtr> deleteCascade(ManagedObject* object, bool undoable);
    static void nullify(ManagedObject* object);
    static void detachFromGraph(ManagedObject* object);
    static void reloadFromFile(ManagedObject* object);
    bool computeConnectedToGraph() const;
    // Listeners told of a change of isConnectedToGraph before the signal; a listener is removed
    // by its owner, or dropped when the object goes first.
    void addGraphListener(ManagedObjectGraphListener* listener);
    void removeGraphListener(ManagedObjectGraphListener* listener);
    void updateConnectedToGraph();
    void updateConnectedToGraph(bool connected);
    // Keeps the connected flag current and reports stored changes to the unit of work.
    void handleRelationshipChange(ManagedObjectChangeEvent* event);
    // Asks for didLoad when the object is inserted and connected and its hook is due; the loaders
    // call it with `fileWasRead` for every object they finalised, which makes the hook due again.
    void requestLoadHook(bool fileWasRead);
    // Runs the due hooks of the objects in order, undo recording suspended and the unit of work
    // ignoring changes; objects the hooks queue meanwhile are run after them.
    static void runLoadHooks(QList<ManagedObjectPtr>& objects, UnitOfWork* unitOfWork);

    // Virtual operations of model classes.
    virtual void deleteObject();
    virtual QStringList ownedFilePaths() const { return {}; }
    virtual QStringList dataFilePaths() const { return {}; }
    virtual bool writeData(QString* errorMessage) { return true; }
    virtual bool removeOwnedFiles(QString* errorMessage);
    // Run after the object file was moved into place on save; a removed root removes its
    // owned files.
    virtual bool moveFilesIntoPlace(QString* errorMessage) { return removeOwnedFiles(errorMessage); }
    virtual void refreshContentInfo() { }
    virtual bool addFilesToRestorePoint(RestorePoint* restorePoint);
    virtual bool isMissing() const { return false; }
    virtual QHash<QString, QVariant> extraAttributes() const { return {}; }
    virtual QHash<QString, QVariant> mimeData() const;
    // Why the object's class takes no link of the relationship to `destination` (what the schema cannot say
    // of it), or empty; asked of both sides of every new link.
    virtual QString linkRefusal(const QByteArray& relationship, const ManagedObject* destination) const
    {
        Q_UNUSED(relationship)
        Q_UNUSED(destination)
        return QString();
    }
    // Why the object's class takes no link at all through the relationship its schema gives it (a snapshot's
    // "mixerInput"), or empty. The open leaves such links of a file out and names them; no edit makes one.
    virtual QString classLinkRefusal(const QByteArray& relationship) const
    {
        Q_UNUSED(relationship)
        return QString();
    }
    // Why an edit (a script's; the model's own steps, which may build an object in parts, do not ask) may
    // not link the object through the relationship to `destination`, or empty; asked of both sides.
    virtual QString editLinkRefusal(const QByteArray& relationship, const ManagedObject* destination) const
    {
        Q_UNUSED(relationship)
        Q_UNUSED(destination)
        return QString();
    }
    // Why the object's class takes not the value for the property (what the schema cannot say of it), or
    // empty.
    virtual QString valueRefusal(const QByteArray& property, const QVariant& value) const
    {
        Q_UNUSED(property)
        Q_UNUSED(value)
        return QString();
    }
    virtual void initialized() { }
    virtual void objectCreated() { }
    virtual void enteredGraph() { }
    virtual void leftGraph() { }
    // Run once the object's file was read and the object is connected to the project's object
    // graph: when the load that read it ends (opening a project, reading a lazily loaded file,
    // reading a file again), and for a new object from the event loop once it is connected. Runs
    // once per read, never within another object's hook (a hook's work queues its own), with undo
    // recording suspended and the unit of work ignoring the changes.
    virtual void didLoad() { }
    virtual void propertyChanged(ManagedPropertyChangeEvent* event) { }
    virtual void destinationAdded(ManagedRelationshipChangeEvent* event) { }
    virtual void destinationRemoved(ManagedRelationshipChangeEvent* event) { }
    virtual void destinationMoved(ManagedRelationshipChangeEvent* event) { }

signals:
    void isConnectedToGraphChanged();
    void propertyChangedAtIndex(int index);

protected:
    void customEvent(QEvent* event) override;

private:
    friend class ManagedObjectChangeBatch;
    void setInGraph(bool inGraph) { mInGraph = inGraph; }
    bool isGraphListener(const ManagedObjectGraphListener* listener) const;
    void reportChangeToUnitOfWork();

    QUuid mId;
    Entity* mEntity = nullptr;
    // Counted atomically: a save's thread takes and gives back references to the objects it writes while
    // the application's thread may hold and drop its own.
    std::atomic<int> mReferenceCount { 0 };
    int mInstanceKind = 0;
    int mState = Removed;
    bool mInGraph = false;
    bool mConnectedToGraph = false;
    bool mWasConnectedToGraph = false;
    // The extra reference of a registered global object, dropped once by nullify.
    bool mHoldsGlobalReference = false;
    bool mLoadHookDue = true;
    ManagedObjectGraphListener* mGraphListeners = nullptr;
    QVector<ManagedProperty*> mProperties;
    QVector<ManagedRelationship*> mRelationships;
    std::unique_ptr<ManagedProperty[]> mPropertyBlock;
    std::unique_ptr<ManagedRelationship[]> mRelationshipBlock;
};

inline void retain(ManagedObject* object)
{
    object->retain();
}

inline void release(ManagedObject* object)
{
    object->release();
}

namespace ManagedObjectValues {
// The property's effective value, or an invalid value for an unknown name.
QVariant effectiveValue(const ManagedObject* object, const QByteArray& name);
} // namespace ManagedObjectValues

template <typename T> T ManagedObject::propertyValue(const QByteArray& name) const
{
    QVariant value = ManagedObjectValues::effectiveValue(this, name);
    if (value.userType() == qMetaTypeId<T>())
        return value.value<T>();
    if (value.convert(qMetaTypeId<T>()))
        return value.value<T>();
    return T();
}

template <> QVariant ManagedObject::propertyValue<QVariant>(const QByteArray& name) const;

template <typename T> QList<T*> ManagedObject::relationshipDestinations(const QByteArray& name) const
{
    QList<T*> result;
    for (ManagedObject* destination : relationshipDestinations(name)) {
        if (T* typed = qobject_cast<T*>(destination))
            result.append(typed);
    }
    return result;
}

template <typename T> QSet<T*> ManagedObject::relationshipDestinationSet(const QByteArray& name) const
{
    QSet<T*> result;
    for (ManagedObject* destination : relationshipDestinations(name)) {
        if (T* typed = qobject_cast<T*>(destination))
            result.insert(typed);
    }
    return result;
}

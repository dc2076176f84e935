#pragma once

#include "ManagedObjectGraphListener.h"
#include "RuntimeLink.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QVarLengthArray>

#include <type_traits>
#include <vector>

class ManagedObject;
class ValidMemberSet;
class RuntimeValidityWatcher;
class SoundSystem;
class SoundSystemTwins;

namespace Zevo {
class Manager;
}

// The runtime twin of an authoring object: it creates the object's counterpart in the
// runtime's editable model while it is valid and destroys it again when it becomes invalid.
// A twin is valid while its model object is in the object graph, the sound system has a
// runtime, no edit holds it invalid and its own conditions hold (by default: every link it
// owns is valid). Validity flows along the links: a twin that changes re-evaluates every twin
// that links to it, so structures are built bottom-up and torn down top-down.
class RuntimeObject : public QObject, private ManagedObjectGraphListener
{
    Q_OBJECT
public:
    enum BlockingFlag : quint32
    {
        HeldInvalid = 1,
        NotConnectedToGraph = 2,
        SoundSystemUninitialized = 4,
    };

    // The parent is the model object, or a twin below it.
    explicit RuntimeObject(QObject* parent);
    RuntimeObject(const QUuid& id, QObject* parent);
    ~RuntimeObject() override;

    // Kinds of twin classes whose type the validity walks ask on every change. A class that
    // declares one (RUNTIME_TWIN_KIND) answers twinCast without Qt's meta data, which lives
    // in a separate allocation per object.
    enum Kind : quint32
    {
        ParameterKind = 1u << 0,
        TimelineKind = 1u << 1,
        ModuleKind = 1u << 2,
        SoundKind = 1u << 3,
        SingleSoundKind = 1u << 4,
        EventSoundKind = 1u << 5,
        SoundContainerKind = 1u << 6,
        SoundScattererKind = 1u << 7,
        EventKind = 1u << 8,
        AutomationTrackKind = 1u << 9,
        AutomatableObjectPropertyKind = 1u << 10,
        AutomationCurveKind = 1u << 11,
    };
    // The kinds of the twin's class and its bases; virtual, so that it answers as the class
    // under construction or destruction, as qobject_cast does.
    virtual quint32 kinds() const { return 0; }

    // The model object's id; the runtime objects the twin creates carry it.
    const QUuid& id() const { return mId; }
    // The first model object among the QObject parents, passing through twins.
    ManagedObject* modelObject() const;
    SoundSystem* soundSystem() const;
    // The cached validity, evaluated first when it has not been yet.
    bool isValid();
    quint32 blockingFlags() const { return mBlockingFlags; }
    // Valid as last evaluated (its runtime objects exist), without evaluating.
    bool hasValidRuntime() const { return mValidity == Validity::Valid; }
    // Sets or clears `HeldInvalid` and re-evaluates: the twin rebuilds around a value the
    // runtime cannot change in place.
    void setHeldInvalid(bool held);

    // Links: registered by the constructors of the twin classes that own them.
    void registerLink(const char* name, RuntimeLink& link);
    void registerMirroredLink(const char* name, const char* mirrorName, RuntimeMirroredLink& link);
    RuntimeLink* findLink(const char* name) const;
    RuntimeLink* findLink(const QString& name) const;
    // Drops a link a base class registered, so that it no longer counts for validity.
    void removeLink(const char* name);
    void renameLink(const char* name, const char* newName);
    RuntimeLink* findLinkByMirrorName(const char* name) const;
    // The target of the named outbound link, or none.
    RuntimeObject* linkTarget(const char* name) const;
    // The links of other twins that point at this one and carry the name (every one for an
    // empty name): unordered ones in the order they arrived, then ordered ones by index.
    QList<RuntimeLink*> inboundLinks(const char* name = "") const;
    // Kept in the twin itself up to a few links, so that a validity walk reads no separate
    // allocation for them.
    using Links = QVarLengthArray<RuntimeLink*, 6>;
    // Every inbound link in the order of arrival, read in place: for walks that neither care
    // about order nor change links while they read.
    const Links& inboundLinksAsArrived() const { return mInbound; }
    const Links& outboundLinks() const { return mOutbound; }

    void addValidityWatcher(RuntimeValidityWatcher* watcher);
    void removeValidityWatcher(RuntimeValidityWatcher* watcher);

    // Kept by ValidMemberSet: the sets this twin owns and the sets that hold it.
    void addOwnLinkSet(ValidMemberSet* set) { mOwnLinkSets.insert(set); }
    void removeOwnLinkSet(ValidMemberSet* set) { mOwnLinkSets.remove(set); }
    void addBackReference(ValidMemberSet* set) { mBackReferences.insert(set); }
    void removeBackReference(ValidMemberSet* set) { mBackReferences.remove(set); }
    const QSet<ValidMemberSet*>& backReferences() const { return mBackReferences; }

public slots:
    void updateValidity();
    void updateForConnectedToGraphChanged();
    void updateForSoundSystemInitialized();
    void updateForSoundSystemUninitialized();

signals:
    void isValidChanged();

protected:
    // The twin's own conditions; by default every outbound link is valid.
    virtual bool computeValidity();
    // Creates the runtime objects through the manager and pushes every stored value.
    virtual void createRuntime(Zevo::Manager* manager);
    // Detaches the runtime objects from their owners and destroys them.
    virtual void destroyRuntime();
    // A twin that links to this one has just become valid.
    virtual void inboundTwinBecameValid(RuntimeObject* twin);
    // A twin that links to this one is about to destroy its runtime objects.
    virtual void inboundTwinBecameInvalid(RuntimeObject* twin);

    void setBlockingFlag(BlockingFlag flag, bool set);
    void setId(const QUuid& id) { mId = id; }
    // Its model object's graph changes, heard without a connection per twin.
    void connectedToGraphChanged() override { updateForConnectedToGraphChanged(); }
    // Remembers that the validity signal has a receiver: most twins have none, and asking
    // Qt on every change costs a read of the object's connection data.
    void connectNotify(const QMetaMethod& signal) override;
    // The runtime manager of the sound system, or none.
    Zevo::Manager* runtimeManager() const;
    // Seconds as the runtime's 32-bit sample positions at the sound system's rate (48 kHz
    // without one), rounded halves up and kept within the positions' range.
    quint32 samplePosition(double seconds) const;

private:
    friend class RuntimeLink;
    friend class SoundSystemTwins;
    enum class Validity : quint8
    {
        NotEvaluated,
        Invalid,
        Valid,
    };

    using LinkList = QVarLengthArray<RuntimeLink*, 16>;

    // The inbound links of the name (all for an empty one) in the order inboundLinks gives.
    void orderedInboundLinks(const char* name, LinkList& result) const;
    void addInbound(RuntimeLink* link) { mInbound.push_back(link); }
    void removeInbound(RuntimeLink* link);
    void removeOutbound(RuntimeLink* link);
    void notifyLinkSets();

    QUuid mId;
    QPointer<SoundSystem> mSoundSystem;
    // The sound system's list of twins, which hears its start and stop once for all of them
    // instead of two connections per twin; none outside it.
    SoundSystemTwins* mSoundTwins = nullptr;
    RuntimeObject* mPreviousSoundTwin = nullptr;
    RuntimeObject* mNextSoundTwin = nullptr;
    quint64 mSoundTwinOrder = 0;
    Links mOutbound;
    Links mInbound;
    std::vector<RuntimeValidityWatcher*> mWatchers;
    QSet<ValidMemberSet*> mOwnLinkSets;
    QSet<ValidMemberSet*> mBackReferences;
    quint32 mBlockingFlags = 0;
    Validity mValidity = Validity::NotEvaluated;
    // Stands for the twin's place in the set of twins being evaluated: a nested evaluation
    // of the same twin is dropped.
    bool mEvaluating = false;
    // Set once isValidChanged has been connected (never cleared: emitting to no one is safe).
    bool mValidityListened = false;
};

// Declares a twin class's kind, in the class body after Q_OBJECT.
#define RUNTIME_TWIN_KIND(Class, Base, ClassKind)                                                      \
public:                                                                                                \
    using TwinKindClass = Class;                                                                       \
    static constexpr quint32 TwinKind = ClassKind;                                                     \
    quint32 kinds() const override { return Base::kinds() | TwinKind; }                                \
                                                                                                       \
private:

namespace RuntimeTwinKindDetail {
template <typename T, typename = void> struct DeclaresKind : std::false_type
{
};
template <typename T>
struct DeclaresKind<T, std::void_t<typename T::TwinKindClass>> : std::is_same<typename T::TwinKindClass, T>
{
};
} // namespace RuntimeTwinKindDetail

// qobject_cast for twins: by kind for classes that declare one, else through Qt.
template <typename T, typename From> T* twinCast(From* twin)
{
    using Plain = std::remove_const_t<T>;
    if constexpr (std::is_base_of_v<Plain, std::remove_const_t<From>>)
        return twin;
    else if constexpr (RuntimeTwinKindDetail::DeclaresKind<Plain>::value)
        return twin && (twin->kinds() & Plain::TwinKind) ? static_cast<T*>(twin) : nullptr;
    else
        return qobject_cast<T*>(twin);
}

/*
 * Decides when a twin's runtime objects exist. Events from the object graph, the sound system or
 * an edit change blocking flags and then call updateValidity, which recomputes the state and acts
 * when it flips. Becoming valid creates the runtime objects first and then re-evaluates the twins
 * linking here; becoming invalid re-evaluates those first and destroys last. Twins on their sound
 * system's own thread sit in one intrusive list per sound system, which passes its start and stop
 * on to them. The destructor unhooks a twin from the graph, that list, its links and the member
 * sets that hold it.
 */
#include "RuntimeObject.h"

#include "ManagedObject.h"
#include "ValidMemberSet.h"
#include "RuntimeValidityWatcher.h"
#include "SoundSystem.h"

#include <QHash>
#include <QMetaMethod>
#include <QMutex>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Marks a twin as being evaluated for as long as the evaluation runs, also when it throws.
class EvaluationScope
{
public:
    // Keeps a reference to the twin's flag, so the twin has to stay alive until the evaluation
    // returns.
    explicit EvaluationScope(bool& evaluating)
        : mEvaluating(evaluating)
    {
        mEvaluating = true;
    }
    ~EvaluationScope() { mEvaluating = false; }
    // A copy would clear the flag as soon as one of the two went, letting a nested evaluation in
    // while the outer one still runs.
    EvaluationScope(const EvaluationScope&) = delete;
    EvaluationScope& operator=(const EvaluationScope&) = delete;

private:
    bool& mEvaluating;
};

// Erases the first match and keeps the order of the rest; an item that is not listed is ignored.
template <typename List, typename T> void eraseOne(List& list, T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}

} // namespace

// The twins of one sound system, in the order they were made. A project holds a twin for
// nearly every object: one connection for the list to each of the sound system's start and stop
// signals replaces two per twin, each an allocation and a walk of the signal's connection list.
// Like the signal, a walk tells the twins that were listed when it began, in their order,
// minus any that go meanwhile.
class SoundSystemTwins : public QObject
{
public:
    // The sound system's list, made with its first twin; it goes with the sound system.
    static SoundSystemTwins* of(SoundSystem* sound)
    {
        Lists& lists = allLists();
        // Sound systems on different threads share this table, so lookup and creation happen under
        // one lock.
        QMutexLocker lock(&lists.mutex);
        // A new sound system gets a null entry here, which the next step fills through the
        // reference. Nothing may insert into the hash while that reference is held.
        SoundSystemTwins*& twins = lists.bySound[sound];
        if (!twins)
            twins = new SoundSystemTwins(sound);
        return twins;
    }

    void add(RuntimeObject* twin)
    {
        twin->mSoundTwins = this;
        // Numbers grow and are not reused after a removal, so list order and number order agree. A
        // walk relies on this to stop at the first twin that is too new.
        twin->mSoundTwinOrder = mNextOrder++;
        twin->mPreviousSoundTwin = mLast;
        twin->mNextSoundTwin = nullptr;
        if (mLast)
            mLast->mNextSoundTwin = twin;
        else
            mFirst = twin;
        mLast = twin;
    }

    void remove(RuntimeObject* twin)
    {
        // Moves running walks off the twin before it is unlinked. If A's step deletes B in the
        // list A, B, C, the walk waiting at B goes on to C instead of reading a dead twin.
        for (Walk* walk : mWalks) {
            if (walk->next == twin)
                walk->next = twin->mNextSoundTwin;
        }
        if (twin->mPreviousSoundTwin)
            twin->mPreviousSoundTwin->mNextSoundTwin = twin->mNextSoundTwin;
        else
            mFirst = twin->mNextSoundTwin;
        if (twin->mNextSoundTwin)
            twin->mNextSoundTwin->mPreviousSoundTwin = twin->mPreviousSoundTwin;
        else
            mLast = twin->mPreviousSoundTwin;
        // The null list pointer tells the twin's destructor that there is nothing left to unlink.
        twin->mSoundTwins = nullptr;
        twin->mPreviousSoundTwin = nullptr;
        twin->mNextSoundTwin = nullptr;
    }

private:
    // A walk in progress, living on the stack of walk(): the twin to tell next and the first order
    // number it no longer covers.
    struct Walk
    {
        RuntimeObject* next;
        quint64 end;
    };

    explicit SoundSystemTwins(SoundSystem* sound)
        : QObject(sound)
        , mSound(sound)
    {
        connect(sound, &SoundSystem::initialized, this, [this] { walk(&RuntimeObject::updateForSoundSystemInitialized); });
        connect(sound, &SoundSystem::uninitialized, this,
            [this] { walk(&RuntimeObject::updateForSoundSystemUninitialized); });
    }

    ~SoundSystemTwins() override
    {
        {
            Lists& lists = allLists();
            QMutexLocker lock(&lists.mutex);
            // The sound system is already being destroyed when it deletes its children, so mSound
            // serves as a key and is not dereferenced. Dropping the entry keeps a later sound
            // system at the same address from finding a dead list.
            lists.bySound.remove(mSound);
        }
        // Twins may outlive the sound system, so each one is detached; otherwise its destructor
        // would call into this deleted list.
        for (RuntimeObject* twin = mFirst; twin;) {
            RuntimeObject* next = twin->mNextSoundTwin;
            twin->mSoundTwins = nullptr;
            twin->mPreviousSoundTwin = nullptr;
            twin->mNextSoundTwin = nullptr;
            twin = next;
        }
    }

    void walk(void (RuntimeObject::*step)())
    {
        // With twins numbered 0 to 2 the end is 3. A twin added during the walk gets number 3,
        // fails the test 3 < 3 and is not told.
        Walk walk { mFirst, mNextOrder };
        mWalks.push_back(&walk);
        struct Done
        {
            std::vector<Walk*>& walks;
            Walk* walk;
            // Runs on an exception too, since mWalks would otherwise keep a pointer into a stack
            // frame that is gone.
            ~Done() { eraseOne(walks, walk); }
        } done { mWalks, &walk };
        // Twins made during the walk were made knowing the sound system's state.
        while (walk.next && walk.next->mSoundTwinOrder < walk.end) {
            RuntimeObject* twin = walk.next;
            // Steps on before the call, because the call may delete the twin and its next pointer
            // could not be read afterwards.
            walk.next = twin->mNextSoundTwin;
            (twin->*step)();
        }
    }

    struct Lists
    {
        QMutex mutex;
        QHash<const SoundSystem*, SoundSystemTwins*> bySound;
    };
    // Never freed: sound systems of static objects may go after the process's statics.
    static Lists& allLists()
    {
        static Lists* lists = new Lists;
        return *lists;
    }

    SoundSystem* mSound;
    RuntimeObject* mFirst = nullptr;
    RuntimeObject* mLast = nullptr;
    quint64 mNextOrder = 0;
    std::vector<Walk*> mWalks;
};


RuntimeObject::RuntimeObject(QObject* parent)
    : RuntimeObject(QUuid(), parent)
{
}

// Gathers the initial blocking flags but leaves the validity unevaluated. Evaluating here would
// run the virtual hooks before the derived class is constructed and before its constructor has
// registered its links.
RuntimeObject::RuntimeObject(const QUuid& id, QObject* parent)
    : QObject(parent)
    , mId(id)
{
    ManagedObject* model = modelObject();
    if (model)
        model->addGraphListener(this);
    if (!model || !model->isConnectedToGraph())
        mBlockingFlags |= NotConnectedToGraph;
    SoundSystem* sound = soundSystemForObject(model);
    mSoundSystem = sound;
    if (sound) {
        // A twin of another thread than its sound system's hears it through queued calls.
        if (thread() == sound->thread()) {
            SoundSystemTwins::of(sound)->add(this);
        } else {
            connect(sound, &SoundSystem::initialized, this, &RuntimeObject::updateForSoundSystemInitialized);
            connect(sound, &SoundSystem::uninitialized, this, &RuntimeObject::updateForSoundSystemUninitialized);
        }
    }
    // The signals report changes, so the state at the start has to be read directly.
    if (!mSoundSystem || !mSoundSystem->runtime())
        mBlockingFlags |= SoundSystemUninitialized;
}

RuntimeObject::~RuntimeObject()
{
    // Climbing the parents with modelObject() would not do here: when a model object deletes its
    // children from the QObject destructor, casting it to ManagedObject no longer succeeds.
    if (ManagedObject* model = graphSource())
        model->removeGraphListener(this);
    if (mSoundTwins)
        mSoundTwins->remove(this);
    // Links still pointing here lose their target without re-evaluation; their owners set
    // them to none when the relationship goes, which has not happened when a whole project
    // closes and its twins go in any order.
    for (RuntimeLink* link : mInbound)
        link->mTarget = nullptr;
    mInbound.clear();
    for (RuntimeLink* link : mOutbound)
        link->mOwner = nullptr;
    // Leaving a set can change mBackReferences, so the loop runs over a copy.
    const QSet<ValidMemberSet*> holders = mBackReferences;
    for (ValidMemberSet* set : holders)
        set->remove(this);
}

ManagedObject* RuntimeObject::modelObject() const
{
    for (QObject* up = parent(); up; up = up->parent()) {
        if (auto* model = qobject_cast<ManagedObject*>(up))
            return model;
        // A parent that is neither a model object nor a twin ends the search, even if a model
        // object sits above it.
        if (!qobject_cast<RuntimeObject*>(up))
            return nullptr;
    }
    return nullptr;
}

// The QPointer turns null by itself when the sound system is deleted, so users have to check for
// that.
SoundSystem* RuntimeObject::soundSystem() const
{
    return mSoundSystem.data();
}

Zevo::Manager* RuntimeObject::runtimeManager() const
{
    return mSoundSystem ? mSoundSystem->runtime() : nullptr;
}

quint32 RuntimeObject::samplePosition(double seconds) const
{
    const qint64 count = mSoundSystem ? mSoundSystem->secondsToSamples(seconds) : qint64(std::floor(seconds * 48000.0 + 0.5));
    // Clamping comes before the narrowing cast, where -1 would wrap to 4294967295. At 48 kHz the
    // upper limit is reached after about 24.8 hours.
    return quint32(qBound<qint64>(0, count, std::numeric_limits<quint32>::max()));
}

// If asked again while the first evaluation still runs, the nested call is dropped and the answer
// is false, so the question does not recurse.
bool RuntimeObject::isValid()
{
    if (mValidity == Validity::NotEvaluated)
        updateValidity();
    return mValidity == Validity::Valid;
}

// Each reason has its own bit: with flags 3, clearing HeldInvalid leaves 2 and the twin stays
// blocked. This does not re-evaluate; the callers do so afterwards.
void RuntimeObject::setBlockingFlag(BlockingFlag flag, bool set)
{
    if (set)
        mBlockingFlags |= flag;
    else
        mBlockingFlags &= ~quint32(flag);
}

void RuntimeObject::setHeldInvalid(bool held)
{
    setBlockingFlag(HeldInvalid, held);
    updateValidity();
}

void RuntimeObject::updateValidity()
{
    // A nested request is dropped, not postponed: a flag that a hook changes counts from the next
    // evaluation on.
    if (mEvaluating)
        return;
    const EvaluationScope scope(mEvaluating);
    // Not yet evaluated counts as not valid here, so a first evaluation that ends invalid notifies
    // no one and destroys nothing.
    const bool wasValid = mValidity == Validity::Valid;
    const bool valid = mBlockingFlags == 0 && computeValidity();
    // Stored before the hooks run, and they depend on it: setters called from createRuntime find
    // isValid() true and push their values, while code called from destroyRuntime finds it false.
    mValidity = valid ? Validity::Valid : Validity::Invalid;
    if (valid == wasValid)
        return;

    // Copies without allocation for the usual handful of links: the hooks may change the lists.
    if (valid) {
        // The runtime objects have to exist before the link targets and dependants hear of them,
        // as those may use them at once.
        createRuntime(runtimeManager());
        const LinkList outbound(mOutbound.begin(), mOutbound.end());
        for (RuntimeLink* link : outbound) {
            if (link->target())
                link->target()->inboundTwinBecameValid(this);
        }
    }

    if (!mWatchers.empty()) {
        // A watcher may add or remove watchers from its callback, which would invalidate iterators
        // into the member itself.
        const std::vector<RuntimeValidityWatcher*> watchers = mWatchers;
        for (RuntimeValidityWatcher* watcher : watchers)
            watcher->validityChanged(this);
    }
    notifyLinkSets();
    LinkList inbound;
    orderedInboundLinks("", inbound);
    for (RuntimeLink* link : inbound) {
        if (RuntimeObject* owner = link->owner())
            owner->updateValidity();
    }
    if (mValidityListened)
        emit isValidChanged();

    // The twins linking here were re-evaluated above, so dependants have let go first. The targets
    // are told while this twin's runtime objects still exist, and then those are destroyed.
    if (!valid) {
        const LinkList outbound(mOutbound.begin(), mOutbound.end());
        for (RuntimeLink* link : outbound) {
            if (link->target())
                link->target()->inboundTwinBecameInvalid(this);
        }
        destroyRuntime();
    }
}

// The link sets that hold this twin hear of its change; the sets it owns re-offer their
// valid targets, which now join or leave as the owner's validity says.
void RuntimeObject::notifyLinkSets()
{
    if (!mBackReferences.isEmpty()) {
        const QSet<ValidMemberSet*> holders = mBackReferences;
        for (ValidMemberSet* set : holders)
            set->notifyOwner(this, false);
    }
    if (!mOwnLinkSets.isEmpty()) {
        const QSet<ValidMemberSet*> own = mOwnLinkSets;
        for (ValidMemberSet* set : own) {
            // Asking a target whether it is valid can evaluate it for the first time and so change
            // the sets, hence the copies.
            const QSet<RuntimeObject*> targets = set->targets();
            for (RuntimeObject* target : targets) {
                if (target->isValid())
                    set->notifyOwner(target, false);
            }
        }
    }
}

// An override in a derived class has to call this version, or isValidChanged would not be emitted.
void RuntimeObject::connectNotify(const QMetaMethod& signal)
{
    if (signal == QMetaMethod::fromSignal(&RuntimeObject::isValidChanged))
        mValidityListened = true;
    QObject::connectNotify(signal);
}

// Reads the current state instead of toggling the flag, so repeated calls do no harm. A twin
// without a model object counts as not connected.
void RuntimeObject::updateForConnectedToGraphChanged()
{
    ManagedObject* model = modelObject();
    setBlockingFlag(NotConnectedToGraph, !model || !model->isConnectedToGraph());
    updateValidity();
}

// Twins hear this one after the other, so one may come before the twins it links to. It then stays
// invalid for now and is evaluated again when a target turns valid.
void RuntimeObject::updateForSoundSystemInitialized()
{
    setBlockingFlag(SoundSystemUninitialized, false);
    updateValidity();
}

void RuntimeObject::updateForSoundSystemUninitialized()
{
    setBlockingFlag(SoundSystemUninitialized, true);
    updateValidity();
}

// A twin that owns no links passes, as there is nothing to fail.
bool RuntimeObject::computeValidity()
{
    for (RuntimeLink* link : mOutbound) {
        if (!link->isValid())
            return false;
    }
    return true;
}

void RuntimeObject::createRuntime(Zevo::Manager*) { }

void RuntimeObject::destroyRuntime() { }

void RuntimeObject::inboundTwinBecameValid(RuntimeObject*) { }

void RuntimeObject::inboundTwinBecameInvalid(RuntimeObject*) { }

// Registering the same link again changes its name but does not list it twice. The validity is not
// re-evaluated here.
void RuntimeObject::registerLink(const char* name, RuntimeLink& link)
{
    link.mOwner = this;
    link.mName = name;
    if (std::find(mOutbound.begin(), mOutbound.end(), &link) == mOutbound.end())
        mOutbound.push_back(&link);
}

void RuntimeObject::registerMirroredLink(const char* name, const char* mirrorName, RuntimeMirroredLink& link)
{
    registerLink(name, link);
    link.mMirrorName = mirrorName;
}

RuntimeLink* RuntimeObject::findLink(const char* name) const
{
    for (RuntimeLink* link : mOutbound) {
        if (std::strcmp(link->name(), name) == 0)
            return link;
    }
    return nullptr;
}

// The temporary Latin-1 bytes live until the call returns; names with characters outside Latin-1
// cannot be matched.
RuntimeLink* RuntimeObject::findLink(const QString& name) const
{
    return findLink(name.toLatin1().constData());
}

// Only the list entry goes: the link keeps its owner and target, and the twin is not re-evaluated.
void RuntimeObject::removeLink(const char* name)
{
    if (RuntimeLink* link = findLink(name))
        removeOutbound(link);
}

void RuntimeObject::renameLink(const char* name, const char* newName)
{
    if (RuntimeLink* link = findLink(name))
        link->mName = newName;
}

RuntimeLink* RuntimeObject::findLinkByMirrorName(const char* name) const
{
    for (RuntimeLink* link : mOutbound) {
        // Links without a mirror name give null, which strcmp must not receive.
        const char* mirror = link->mirrorName();
        if (mirror && std::strcmp(mirror, name) == 0)
            return link;
    }
    return nullptr;
}

RuntimeObject* RuntimeObject::linkTarget(const char* name) const
{
    RuntimeLink* link = findLink(name);
    return link ? link->target() : nullptr;
}

QList<RuntimeLink*> RuntimeObject::inboundLinks(const char* name) const
{
    LinkList links;
    orderedInboundLinks(name, links);
    return QList<RuntimeLink*>(links.begin(), links.end());
}

// Appends unordered links (index -1) first and then the ordered ones. Arrivals a, b, c, d with
// indices -1, 2, -1, 0 come out as a, c, d, b.
void RuntimeObject::orderedInboundLinks(const char* name, LinkList& result) const
{
    const bool all = !name || !*name;
    int ordered = 0;
    for (RuntimeLink* link : mInbound) {
        if (!all && std::strcmp(link->name(), name) != 0)
            continue;
        if (link->index() == -1)
            result.append(link);
        else
            ++ordered;
    }
    if (ordered == 0)
        return;
    // Marks where the ordered part begins, so that sorting leaves the unordered links in place.
    const int unordered = result.size();
    for (RuntimeLink* link : mInbound) {
        if ((all || std::strcmp(link->name(), name) == 0) && link->index() != -1)
            result.append(link);
    }
    // Equal indices keep the order in which the links arrived.
    std::stable_sort(result.begin() + unordered, result.end(),
        [](const RuntimeLink* a, const RuntimeLink* b) { return a->index() < b->index(); });
}

void RuntimeObject::removeInbound(RuntimeLink* link)
{
    eraseOne(mInbound, link);
}

void RuntimeObject::removeOutbound(RuntimeLink* link)
{
    eraseOne(mOutbound, link);
}

// Null and repeated watchers are ignored, so a watcher is called once per change.
void RuntimeObject::addValidityWatcher(RuntimeValidityWatcher* watcher)
{
    if (watcher && std::find(mWatchers.begin(), mWatchers.end(), watcher) == mWatchers.end())
        mWatchers.push_back(watcher);
}

// A running round of notifications works on a copy, so a removal made during it counts from the
// next round.
void RuntimeObject::removeValidityWatcher(RuntimeValidityWatcher* watcher)
{
    eraseOne(mWatchers, watcher);
}

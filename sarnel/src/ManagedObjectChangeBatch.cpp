/*
 * Gathers edits to the object graph and commits them together. Commit first lets the objects
 * handle their recorded events, then evaluate walks the pending list, which grows as dependents
 * are queued, and sorts objects into leaving, entering and rebound. The leaving phase runs to its
 * end before the entering one, each with its hooks and link events; recorded events between
 * objects that stayed in the graph go out last. While the leaving hooks run, edited lists are
 * swapped for their content before the batch, rebuilt by undoing the recorded edits.
 */
#include "ManagedObjectChangeBatch.h"

#include "Framework/ThreadCache.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectPath.h"
#include "ManagedObjectTracker.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "RelationshipDescription.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>

#include <memory>

namespace {
// Events of these relationships are left out of the entered and left announcements; commit
// delivers the recorded ones whether or not both ends are in the graph.
bool isPreCached(const ManagedRelationship* relationship)
{
    return relationship->description()->loadingMethod == LoadingMethod::PreCached;
}

// One step of a required-condition text: an operator that applies to the terms after it,
// or a term (an optional "!", a relationship path and an optional isOfType('Entity') test).
struct RequiredStep
{
    enum Kind
    {
        And,
        Or,
        Term,
        // A token that is neither an operator nor a well-formed term; it evaluates to false.
        Invalid
    } kind = Invalid;
    // Inverts the whole term, the type test included.
    bool negate = false;
    ManagedObjectPath::Segments path;
    QString type;
};

// The steps of a condition text, parsed once per text: loading tests the required
// relationships of every object, and parsing each time was a large share of opening.
const QVector<RequiredStep>& requiredSteps(const QString& condition)
{
    struct ParsedTag;
    auto& sParsed = threadCache<QHash<QString, QVector<RequiredStep>>, ParsedTag>();
    const auto found = sParsed.constFind(condition);
    if (found != sParsed.constEnd())
        return found.value();
    // For "!parent.isOfType('Folder')" the captures give a negated term with path "parent" and
    // type "Folder". Without the suffix the type stays empty, which evaluateRequiredTerm takes as
    // no type test.
    static const QRegularExpression sTerm(
        QStringLiteral("^(!?)([[:alpha:]]+(?:.[[:alpha:]]+)*)(\\.isOfType\\('(?<type>.+)'\\))?$"));
    QVector<RequiredStep> steps;
    // Operators are recognised only between spaces: "a && b" gives three steps, while "a&&b" is a
    // single token that matches nothing and becomes one Invalid step.
    for (const QString& token : condition.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        RequiredStep step;
        if (token == QLatin1String("&&")) {
            step.kind = RequiredStep::And;
        } else if (token == QLatin1String("||")) {
            step.kind = RequiredStep::Or;
        } else {
            const QRegularExpressionMatch match = sTerm.match(token);
            if (match.hasMatch()) {
                step.kind = RequiredStep::Term;
                step.negate = match.captured(1) == QLatin1String("!");
                step.path = ManagedObjectPath::split(match.captured(2).toLatin1());
                step.type = match.captured(QStringLiteral("type"));
            }
        }
        steps.append(step);
    }
    return sParsed.insert(condition, steps).value();
}

// The path starts at the owner of the relationship, not at its destination. A path that reaches
// nothing is false, so its negation is true; an Invalid step is false whatever its negate flag
// says.
bool evaluateRequiredTerm(ManagedRelationship* relationship, const RequiredStep& term)
{
    if (term.kind != RequiredStep::Term)
        return false;
    ManagedObject* reached = ManagedObjectPath::resolve(relationship->owner(), term.path, false).first;
    bool value = reached != nullptr;
    if (reached && !term.type.isEmpty() && reached->entity())
        value = reached->entity()->isOfType(term.type, true);
    return term.negate ? !value : value;
}

// Membership in the objects of one commit: most commits change one or a few objects, for
// which a scan of the list costs less than building a set.
class ObjectLookup
{
public:
    // Holds a reference to the list, which has to outlive the lookup and keep its content
    // meanwhile.
    explicit ObjectLookup(const QList<ManagedObject*>& objects)
        : mObjects(objects)
    {
        if (objects.size() > 8) {
            mSet.reserve(objects.size());
            for (ManagedObject* object : objects)
                mSet.insert(object);
        }
    }
    bool contains(ManagedObject* object) const
    {
        // The limit must match the constructor's: with 8 objects the set is empty and the list is
        // scanned, with 9 the set is filled and used.
        return mObjects.size() > 8 ? mSet.contains(object) : mObjects.contains(object);
    }

private:
    const QList<ManagedObject*>& mObjects;
    ManagedObjectAddressSet mSet;
};

// Whether an isRequired value is absent or a plain false, read from the variant's own data:
// a commit asks it of every relationship of every object it looks at, and nearly all of
// them answer no, which the variant's out-of-line accessors made a large share of opening.
inline bool isPlainlyUnrequired(const QVariant& condition)
{
    // An unset variant has the type UnknownType. Every other value except a plain false, an empty
    // string included, gives false here and is left to the fuller tests.
    const QVariant::Private& data = condition.data_ptr();
    return data.type == QMetaType::Bool ? !data.data.b : data.type == QMetaType::UnknownType;
}

// The truth of an isRequired value as QVariant::toBool gives it, read in place: commits ask
// it for every relationship they look at, and converting a copy allocated each time.
bool hasCondition(const QVariant& condition)
{
    if (isPlainlyUnrequired(condition))
        return false;
    switch (condition.type()) {
    case QVariant::Bool:
        // A false Bool has already returned above, so one that gets here is true.
        return true;
    case QVariant::String: {
        // The type was just checked, so the string can be read in place without a copy.
        const QString& text = *static_cast<const QString*>(condition.constData());
        // An empty text, "0" and "False" mean no condition; a text such as "parent" means there is
        // one, whatever it evaluates to.
        return !(text.isEmpty() || text == QLatin1String("0")
            || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
    }
    default:
        return condition.toBool();
    }
}

bool hasCondition(const ManagedRelationship* relationship)
{
    return hasCondition(relationship->description()->isRequired);
}

// sendEvent runs the handlers before it returns and leaves ownership with the caller, so events on
// the stack and events held by a queue can both be passed.
void sendUnlessPreCached(ManagedRelationshipChangeEvent* event)
{
    if (!isPreCached(event->relationship()))
        QCoreApplication::sendEvent(event->object(), event);
}
} // namespace

ManagedObjectChangeBatch::ManagedObjectChangeBatch() = default;

ManagedObjectChangeBatch::~ManagedObjectChangeBatch()
{
    // Recorded events live as long as the batch, not just until commit has delivered them.
    qDeleteAll(mChanges);
}

void ManagedObjectChangeBatch::addObject(ManagedObject* object)
{
    // A pending object stays pending, so adding it again during evaluate does not give it a second
    // turn.
    if (!object || object->state() == ManagedObject::Loaded || !object->entity() || isPending(object))
        return;
    mPending.append(object);
    // The sixteenth object copies the whole list into the set and later ones are added singly.
    // Below that count the set is empty, and isPending has to switch at the same number.
    if (mPending.size() > kScannedPending)
        mPendingSet.insert(object);
    else if (mPending.size() == kScannedPending)
        for (ManagedObject* pending : qAsConst(mPending))
            mPendingSet.insert(pending);
}

bool ManagedObjectChangeBatch::isPending(ManagedObject* object) const
{
    // Most batches hold one or a few objects: a set is only built for larger ones.
    return mPending.size() >= kScannedPending ? mPendingSet.contains(object) : mPending.contains(object);
}

void ManagedObjectChangeBatch::recordChange(ManagedRelationshipChangeEvent* event)
{
    mChanges.append(event);
    ManagedRelationship* relationship = event->relationship();
    addObject(relationship->owner());
    // The first change loads the list while it is still in its old state. The empty entry marks
    // the relationship as touched even if no list edit follows: evaluate looks for the key, while
    // swapSnapshots skips entries without edits.
    if (!mEdits.contains(relationship)) {
        relationship->loadDestinations();
        mEdits.insert(relationship, {});
        mSnapshotOrder.append(relationship);
    }
}

void ManagedObjectChangeBatch::recordEdit(ManagedRelationship* relationship, ListEdit edit)
{
    auto edits = mEdits.find(relationship);
    // An edit may come without a recorded event. The key then enters both containers here, so that
    // each relationship in mEdits stands exactly once in mSnapshotOrder.
    if (edits == mEdits.end()) {
        edits = mEdits.insert(relationship, {});
        mSnapshotOrder.append(relationship);
    }
    edits->append(std::move(edit));
}

void ManagedObjectChangeBatch::recordInserted(ManagedRelationship* relationship, int index, ManagedObject* destination)
{
    // The second index fills the from field, which is read only for moves.
    recordEdit(relationship, { ListEdit::Inserted, index, index, ManagedObjectPtr(destination) });
}

void ManagedObjectChangeBatch::recordRemoved(ManagedRelationship* relationship, int index, ManagedObject* destination)
{
    recordEdit(relationship, { ListEdit::Removed, index, index, ManagedObjectPtr(destination) });
}

void ManagedObjectChangeBatch::recordMoved(
    ManagedRelationship* relationship, int from, int to, ManagedObject* destination)
{
    // The place after the move goes into index, where listBeforeBatch looks first; the old place
    // goes into from.
    recordEdit(relationship, { ListEdit::Moved, to, from, ManagedObjectPtr(destination) });
}

// Works backwards from the current list. If [A, B, C] lost A at 0 and then had C moved from 1 to
// 0, the list is now [C, B]: undoing the move gives [B, C], and undoing the removal gives [A, B,
// C]. The result is right only while the stored list is the one the edits led to.
QList<ManagedObjectPtr> ManagedObjectChangeBatch::listBeforeBatch(ManagedRelationship* relationship) const
{
    QList<ManagedObjectPtr> list = relationship->storedDestinations();
    const auto edits = mEdits.constFind(relationship);
    if (edits == mEdits.constEnd())
        return list;
    // The edits undone from the last: each finds its destination where it left it.
    auto placeOf = [&list](int index, ManagedObject* destination) {
        if (index >= 0 && index < list.size() && list.at(index).data() == destination)
            return index;
        // When the recorded index does not hold the destination, its first occurrence is taken;
        // with none, the result is -1 and that edit is skipped.
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).data() == destination)
                return i;
        }
        return -1;
    };
    for (auto it = edits->crbegin(); it != edits->crend(); ++it) {
        switch (it->kind) {
        case ListEdit::Inserted: {
            const int at = placeOf(it->index, it->destination.data());
            if (at >= 0)
                list.removeAt(at);
            break;
        }
        case ListEdit::Removed:
            // An index past the end is clamped, so the destination is appended.
            list.insert(qBound(0, it->index, list.size()), it->destination);
            break;
        case ListEdit::Moved: {
            const int at = placeOf(it->index, it->destination.data());
            // A move needs an existing position, so the upper bound is the last index and not the
            // size as for an insertion.
            if (at >= 0)
                list.move(at, qBound(0, it->from, list.size() - 1));
            break;
        }
        }
    }
    return list;
}

// A text is evaluated strictly from left to right, without precedence: "a || b && c" is read as (a
// || b) && c, so with a true and c false the relationship is not required. The answer depends on
// where the paths lead at the time of the call and can change with the graph.
bool ManagedObjectChangeBatch::isRelationshipRequired(ManagedRelationship* relationship)
{
    const QVariant& condition = relationship->description()->isRequired;
    if (isPlainlyUnrequired(condition))
        return false;
    if (condition.type() == QVariant::Bool)
        return true;
    if (!hasCondition(condition))
        return false;
    // Starting from false in "or" mode lets the first term decide the result alone.
    bool orMode = true;
    bool result = false;
    const QVector<RequiredStep>& steps = condition.type() == QVariant::String
        ? requiredSteps(*static_cast<const QString*>(condition.constData()))
        : requiredSteps(condition.toString());
    for (const RequiredStep& step : steps) {
        if (step.kind == RequiredStep::And) {
            orMode = false;
        } else if (step.kind == RequiredStep::Or) {
            orMode = true;
        } else if (orMode) {
            // Terms that cannot change the result are not resolved: in "or" mode once it is true,
            // in "and" mode once it is false.
            if (!result)
                result = evaluateRequiredTerm(relationship, step);
        } else if (result) {
            result = evaluateRequiredTerm(relationship, step);
        }
    }
    return result;
}

// The flag on the object changes only in the apply phases, so decisions taken earlier in the same
// walk have to be read from the two sets.
bool ManagedObjectChangeBatch::memberOfGraph(ManagedObject* object) const
{
    return object->isInGraph() ? !mLeaving.contains(object) : mEntering.contains(object);
}

RequirementCheck ManagedObjectChangeBatch::checkRequirement(ManagedRelationship* relationship) const
{
    RequirementCheck check;
    if (!isRelationshipRequired(relationship))
        return check;
    const QList<ManagedObjectPtr>& destinations = relationship->storedDestinations();
    if (relationship->isToOne()) {
        // An empty to-one relationship fails without a blocker, which tells computeInGraph that no
        // other object could make it hold. A destination outside the graph is named as the
        // blocker, since it may still enter.
        if (destinations.isEmpty()) {
            check.satisfied = false;
        } else if (!memberOfGraph(destinations.first().data())) {
            check.satisfied = false;
            check.blocker = destinations.first().data();
        }
        return check;
    }
    // A to-many relationship holds when one destination has exactly the generated entity, compared
    // by pointer. Whether that destination is in the graph is not asked, and no blocker is
    // reported; without a generated entity the check fails.
    const Entity* generated = relationship->description()->autoGenerateEntity;
    check.satisfied = false;
    if (generated) {
        for (const ManagedObjectPtr& destination : destinations) {
            if (destination->entity() == generated) {
                check.satisfied = true;
                break;
            }
        }
    }
    return check;
}

// Answers whether the object could be in the graph if its blockers came in with it. Each blocker
// joins the worklist and has its own requirements tested; one failure that cannot be put off to a
// further blocker makes the whole answer false. Nothing is changed by asking.
bool ManagedObjectChangeBatch::computeInGraph(ManagedObject* object) const
{
    // Chains of blockers are short: a list searched in place beats a hashed set here.
    QVarLengthArray<ManagedObject*, 16> worklist;
    worklist.append(object);
    for (int i = 0; i < worklist.size(); ++i) {
        for (ManagedRelationship* relationship : worklist[i]->relationships()) {
            if (isPlainlyUnrequired(relationship->description()->isRequired))
                continue;
            const RequirementCheck check = checkRequirement(relationship);
            if (check.satisfied)
                continue;
            ManagedObject* blocker = check.blocker;
            // addObject ignores Loaded objects and those without an entity, so this batch cannot
            // bring such a blocker in.
            if (!blocker || !blocker->entity() || blocker->state() == ManagedObject::Loaded)
                return false;
            // A blocker this commit already takes out of the graph stays out: walking up through it again
            // for each object below it made the release of a deep chain (the close of nested folders) cost
            // the square of its depth.
            if (mLeaving.contains(blocker))
                return false;
            // Keeps cycles finite: if A and B are both outside and require each other, A adds B, B
            // finds A already listed, and the walk ends with true.
            if (std::find(worklist.begin(), worklist.end(), blocker) == worklist.end())
                worklist.append(blocker);
        }
    }
    return true;
}

void ManagedObjectChangeBatch::commit()
{
    QVector<bool> deliverable(mChanges.size());
    // The handlers run before evaluate because membership is computed from what they leave behind.
    // Whether both ends are in the graph is noted now, as evaluate may change it.
    for (int i = 0; i < mChanges.size(); ++i) {
        ManagedRelationshipChangeEvent* event = mChanges.at(i);
        event->object()->handleRelationshipChange(event);
        ManagedObject* destination = event->destination();
        if (!destination->entity())
            deliverable[i] = false;
        else
            deliverable[i] = (event->object()->isInGraph() && destination->isInGraph())
                || isPreCached(event->relationship());
    }
    evaluate();
    for (int i = 0; i < mChanges.size(); ++i) {
        ManagedRelationshipChangeEvent* event = mChanges.at(i);
        ManagedObject* destination = event->destination();
        if (!deliverable.at(i) || !destination->entity())
            continue;
        // Links of objects that enter or leave are announced during evaluate. Asking for both ends
        // in the graph before and after it keeps the recorded event from announcing such a link
        // again.
        if ((event->object()->isInGraph() && destination->isInGraph()) || isPreCached(event->relationship()))
            QCoreApplication::sendEvent(event->object(), event);
    }
}

bool ManagedObjectChangeBatch::commitUnlinked(ManagedObject* object)
{
    // False sends the caller to the general commit, so it must be returned before anything is
    // changed.
    if (!object || !mPending.isEmpty() || !mChanges.isEmpty() || object->isInGraph())
        return false;
    // Announcing an entered object loads its destinations first: the shortcut holds only where
    // that loads nothing (generic objects, or ones loaded outside any data set).
    if (object->instanceKind() != 0
        && (object->state() == ManagedObject::NotLoaded || object->dataSetRegistry()))
        return false;
    for (const ManagedRelationship* relationship : object->relationships())
        if (!relationship->storedDestinations().isEmpty())
            return false;
    // What a general commit leaves alone.
    if (object->state() == ManagedObject::Loaded || !object->entity())
        return true;
    // True means that the object is dealt with, not that it entered: if its own requirements fail
    // it stays outside and there is nothing left to commit.
    if (!computeInGraph(object))
        return true;
    // Same order as applyInGraph(true): the flag is set first so that the hook finds the object in
    // the graph, and the tracker follows.
    object->setInGraph(true);
    object->enteredGraph();
    ManagedObjectTracker::instanceFor(object->model())->updateStatus(object);
    return true;
}

// Queues the neighbours whose membership may hang on this object, found through the inverse
// relationship.
void ManagedObjectChangeBatch::queueDependents(ManagedObject* object)
{
    for (ManagedRelationship* relationship : object->relationships()) {
        for (const ManagedObjectPtr& destination : relationship->storedDestinations()) {
            if (!destination->entity())
                continue;
            ManagedRelationship* inverse = relationship->inverseRelationship(destination.data());
            // Only the presence of a condition is tested, not its result, so a neighbour may be
            // queued whose condition is false at the moment; evaluate then settles its membership.
            if (inverse && hasCondition(inverse))
                addObject(destination.data());
        }
    }
}

void ManagedObjectChangeBatch::evaluate()
{
    if (mPending.isEmpty())
        return;
    // Walked by index because queueDependents appends to the list during the loop, which could
    // invalidate iterators. This is how a change spreads: an object that leaves queues those that
    // may require it, and they get their turn later in the same loop.
    for (int i = 0; i < mPending.size(); ++i) {
        ManagedObject* object = mPending.at(i);
        const bool wasInGraph = object->isInGraph();
        const bool inGraph = computeInGraph(object);
        if (wasInGraph == inGraph) {
            if (!inGraph)
                continue;
            bool requiredChanged = false;
            for (ManagedRelationship* relationship : object->relationships()) {
                // An object that stays in the graph matters only if one of its relationships with
                // a condition was touched, for instance when a required parent was replaced by
                // another member. It is then rebound: it gets both hooks though its flag does not
                // change.
                if (hasCondition(relationship) && mEdits.contains(relationship)) {
                    requiredChanged = true;
                    break;
                }
            }
            if (!requiredChanged)
                continue;
            mRebound.append(object);
        } else {
            (inGraph ? mEntering : mLeaving).insert(object);
        }
        queueDependents(object);
    }
    // Leaving comes first, so a rebound object gets leftGraph with its old links before
    // enteredGraph with its new ones.
    applyInGraph(false);
    applyInGraph(true);
}

void ManagedObjectChangeBatch::applyInGraph(bool value)
{
    QList<ManagedObject*> changed;
    const ManagedObjectAddressSet& going = value ? mEntering : mLeaving;
    if (!going.isEmpty()) {
        // Collected in pending order, so hooks and events follow the order of queuing and not that
        // of the set.
        for (ManagedObject* object : qAsConst(mPending)) {
            if (going.contains(object))
                changed.append(object);
        }
    }
    // All flags are set before the first hook runs, so each hook sees every object of this commit
    // that enters as already in the graph.
    if (value) {
        for (ManagedObject* object : qAsConst(changed))
            object->setInGraph(true);
        for (ManagedObject* object : qAsConst(changed))
            object->enteredGraph();
        for (ManagedObject* object : qAsConst(mRebound))
            object->enteredGraph();
        announceEntered(changed);
        for (ManagedObject* object : qAsConst(changed))
            ManagedObjectTracker::instanceFor(object->model())->updateStatus(object);
        return;
    }
    if (changed.isEmpty() && mRebound.isEmpty())
        return;
    // The leftGraph hooks must find the links as they were before the batch, and the flags are
    // cleared only after the last of them.
    swapSnapshots();
    for (ManagedObject* object : qAsConst(changed))
        object->leftGraph();
    for (ManagedObject* object : qAsConst(mRebound))
        object->leftGraph();
    for (ManagedObject* object : qAsConst(changed))
        object->setInGraph(false);
    for (ManagedObject* object : qAsConst(changed))
        ManagedObjectTracker::instanceFor(object->model())->updateStatus(object);
    // Puts the new lists back. The snapshots then hold the old lists again, which announceLeft
    // reads, so it has to come after this call.
    swapSnapshots();
    announceLeft(changed);
}

// Exchanges the lists, so calls must come in pairs. If A was removed from [A, B], the first call
// stores [A, B] and keeps [B] in the snapshot; the second stores [B] and keeps [A, B].
void ManagedObjectChangeBatch::swapSnapshots()
{
    for (ManagedRelationship* relationship : qAsConst(mSnapshotOrder)) {
        // A relationship whose recorded change left its list as it was has nothing to swap.
        if (mEdits.value(relationship).isEmpty())
            continue;
        relationship->loadDestinations();
        QList<ManagedObjectPtr> current = relationship->storedDestinations();
        auto snapshot = mSnapshots.find(relationship);
        // Rebuilt only on the first swap: afterwards the relationship holds the old list, to which
        // the recorded edits no longer apply.
        if (snapshot == mSnapshots.end())
            snapshot = mSnapshots.insert(relationship, listBeforeBatch(relationship));
        QList<ManagedObjectPtr>& stored = snapshot.value();
        if (current == stored)
            continue;
        relationship->setStoredDestinations(stored);
        stored = current;
    }
}

// An entered object is told of its links at once, while the events for the other ends wait until
// all entered objects have had theirs.
void ManagedObjectChangeBatch::announceEntered(const QList<ManagedObject*>& changed)
{
    const ObjectLookup changedSet(changed);
    std::vector<std::unique_ptr<ManagedRelationshipChangeEvent>> inverseQueue;
    for (ManagedObject* object : changed) {
        for (ManagedRelationship* relationship : object->relationships()) {
            relationship->loadDestinations();
            // A shared copy: handlers may change the list while it is walked.
            const QList<ManagedObjectPtr> destinations = relationship->storedDestinations();
            for (const ManagedObjectPtr& held : destinations) {
                ManagedObject* destination = held.data();
                // A link to an object outside is not announced from this side.
                if (!destination->isInGraph())
                    continue;
                ManagedRelationshipChangeEvent added(
                    ManagedRelationshipChangeEvent::destinationAddedType(), relationship, destination);
                sendUnlessPreCached(&added);
                // When both ends entered, the destination's own pass covers its side, so an
                // inverse event would be a repeat.
                if (changedSet.contains(destination))
                    continue;
                if (ManagedRelationship* inverse = relationship->inverseRelationship(destination))
                    inverseQueue.emplace_back(new ManagedRelationshipChangeEvent(
                        ManagedRelationshipChangeEvent::destinationAddedType(), inverse, object));
            }
        }
    }
    // The queue was filled at its front: deliver the newest first.
    for (auto it = inverseQueue.rbegin(); it != inverseQueue.rend(); ++it)
        sendUnlessPreCached(it->get());
}

// Mirrors announceEntered with the order reversed: the objects at the other ends hear of the
// removal at once, and the events for the ones that left are queued to the end.
void ManagedObjectChangeBatch::announceLeft(const QList<ManagedObject*>& changed)
{
    const ObjectLookup changedSet(changed);
    std::vector<std::unique_ptr<ManagedRelationshipChangeEvent>> queue;
    for (ManagedObject* object : changed) {
        for (ManagedRelationship* relationship : object->relationships()) {
            QList<ManagedObject*> list;
            // The events concern the links from before the batch: the snapshot if there is one,
            // else the list rebuilt from its edits, else the current list, which no edit touched.
            const auto snapshot = mSnapshots.constFind(relationship);
            if (snapshot != mSnapshots.constEnd()) {
                for (const ManagedObjectPtr& destination : snapshot.value())
                    list.append(destination.data());
            } else if (!mEdits.value(relationship).isEmpty()) {
                for (const ManagedObjectPtr& destination : listBeforeBatch(relationship))
                    list.append(destination.data());
            } else {
                list = relationship->destinations(true);
            }
            for (ManagedObject* destination : qAsConst(list)) {
                const bool destinationChanged = changedSet.contains(destination);
                // Objects that left in this commit already have their flag cleared, so without the
                // second test the links between two of them would go unannounced.
                if (!destination->isInGraph() && !destinationChanged)
                    continue;
                queue.emplace_back(new ManagedRelationshipChangeEvent(
                    ManagedRelationshipChangeEvent::destinationRemovedType(), relationship, destination));
                // The destination left as well and queues the event for its side in its own pass.
                if (destinationChanged)
                    continue;
                if (ManagedRelationship* inverse = relationship->inverseRelationship(destination)) {
                    ManagedRelationshipChangeEvent removed(
                        ManagedRelationshipChangeEvent::destinationRemovedType(), inverse, object);
                    sendUnlessPreCached(&removed);
                }
            }
        }
    }
    // The handlers of an object that just left see each relationship empty while its
    // removal events arrive; the destinations return afterwards.
    for (const auto& event : queue) {
        ManagedRelationship* relationship = event->relationship();
        // Only the relationship of the event at hand is emptied, so the others keep their
        // destinations during the call. The list saved here is what it holds again afterwards.
        const QList<ManagedObjectPtr> kept = relationship->storedDestinations();
        relationship->setStoredDestinations({});
        sendUnlessPreCached(event.get());
        relationship->setStoredDestinations(kept);
    }
}

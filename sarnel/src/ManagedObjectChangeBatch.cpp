#include "ManagedObjectChangeBatch.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectPath.h"
#include "ManagedObjectTracker.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "RelationshipDescription.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <memory>

namespace {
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
        Invalid
    } kind = Invalid;
    bool negate = false;
    QByteArray path;
    QString type;
};

// The steps of a condition text, parsed once per text: loading tests the required
// relationships of every object, and parsing each time was a large share of opening.
const QVector<RequiredStep>& requiredSteps(const QString& condition)
{
    thread_local QHash<QString, QVector<RequiredStep>> sParsed;
    const auto found = sParsed.constFind(condition);
    if (found != sParsed.constEnd())
        return found.value();
    static const QRegularExpression sTerm(
        QStringLiteral("^(!?)([[:alpha:]]+(?:.[[:alpha:]]+)*)(\\.isOfType\\('(?<type>.+)'\\))?$"));
    QVector<RequiredStep> steps;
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
                step.path = match.captured(2).toLatin1();
                step.type = match.captured(QStringLiteral("type"));
            }
        }
        steps.append(step);
    }
    return sParsed.insert(condition, steps).value();
}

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

void sendUnlessPreCached(ManagedRelationshipChangeEvent* event)
{
    if (!isPreCached(event->relationship()))
        QCoreApplication::sendEvent(event->object(), event);
}
} // namespace

ManagedObjectChangeBatch::ManagedObjectChangeBatch() = default;

ManagedObjectChangeBatch::~ManagedObjectChangeBatch()
{
    qDeleteAll(mChanges);
}

void ManagedObjectChangeBatch::addObject(ManagedObject* object)
{
    if (!object || object->state() == ManagedObject::Loaded || !object->entity()
        || mPendingSet.contains(object))
        return;
    mPending.append(object);
    mPendingSet.insert(object);
}

void ManagedObjectChangeBatch::recordChange(ManagedRelationshipChangeEvent* event)
{
    mChanges.append(event);
    ManagedRelationship* relationship = event->relationship();
    addObject(relationship->owner());
    if (!mSnapshots.contains(relationship)) {
        relationship->loadDestinations();
        mSnapshots.insert(relationship, relationship->storedDestinations());
        mSnapshotOrder.append(relationship);
    }
}

bool ManagedObjectChangeBatch::isRelationshipRequired(ManagedRelationship* relationship)
{
    const QVariant condition = relationship->requiredCondition();
    if (condition.type() == QVariant::Bool)
        return condition.toBool();
    if (!condition.toBool())
        return false;
    bool orMode = true;
    bool result = false;
    for (const RequiredStep& step : requiredSteps(condition.toString())) {
        if (step.kind == RequiredStep::And) {
            orMode = false;
        } else if (step.kind == RequiredStep::Or) {
            orMode = true;
        } else if (orMode) {
            if (!result)
                result = evaluateRequiredTerm(relationship, step);
        } else if (result) {
            result = evaluateRequiredTerm(relationship, step);
        }
    }
    return result;
}

bool ManagedObjectChangeBatch::memberOfGraph(ManagedObject* object) const
{
    const auto it = mComputedInGraph.constFind(object);
    return it != mComputedInGraph.constEnd() ? it.value() : object->isInGraph();
}

RequirementCheck ManagedObjectChangeBatch::checkRequirement(ManagedRelationship* relationship) const
{
    RequirementCheck check;
    if (!isRelationshipRequired(relationship))
        return check;
    const QList<ManagedObjectPtr>& destinations = relationship->storedDestinations();
    if (relationship->isToOne()) {
        if (destinations.isEmpty()) {
            check.satisfied = false;
        } else if (!memberOfGraph(destinations.first().data())) {
            check.satisfied = false;
            check.blocker = destinations.first().data();
        }
        return check;
    }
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

bool ManagedObjectChangeBatch::computeInGraph(ManagedObject* object) const
{
    QList<ManagedObject*> worklist { object };
    QSet<ManagedObject*> listed { object };
    for (int i = 0; i < worklist.size(); ++i) {
        for (ManagedRelationship* relationship : worklist.at(i)->relationships()) {
            const RequirementCheck check = checkRequirement(relationship);
            if (check.satisfied)
                continue;
            ManagedObject* blocker = check.blocker;
            if (!blocker || !blocker->entity() || blocker->state() == ManagedObject::Loaded)
                return false;
            if (!listed.contains(blocker)) {
                listed.insert(blocker);
                worklist.append(blocker);
            }
        }
    }
    return true;
}

void ManagedObjectChangeBatch::commit()
{
    QVector<bool> deliverable(mChanges.size());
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
        if ((event->object()->isInGraph() && destination->isInGraph()) || isPreCached(event->relationship()))
            QCoreApplication::sendEvent(event->object(), event);
    }
}

void ManagedObjectChangeBatch::queueDependents(ManagedObject* object)
{
    for (ManagedRelationship* relationship : object->relationships()) {
        for (const ManagedObjectPtr& destination : relationship->storedDestinations()) {
            if (!destination->entity())
                continue;
            ManagedRelationship* inverse = relationship->inverseRelationship(destination.data());
            if (inverse && inverse->requiredCondition().toBool())
                addObject(destination.data());
        }
    }
}

void ManagedObjectChangeBatch::evaluate()
{
    if (mPending.isEmpty())
        return;
    for (int i = 0; i < mPending.size(); ++i) {
        ManagedObject* object = mPending.at(i);
        const bool wasInGraph = object->isInGraph();
        const bool inGraph = computeInGraph(object);
        if (wasInGraph == inGraph) {
            if (!inGraph)
                continue;
            bool requiredChanged = false;
            for (ManagedRelationship* relationship : object->relationships()) {
                if (mSnapshots.contains(relationship) && relationship->requiredCondition().toBool()) {
                    requiredChanged = true;
                    break;
                }
            }
            if (!requiredChanged)
                continue;
            mRebound.append(object);
        } else {
            mComputedInGraph.insert(object, inGraph);
        }
        queueDependents(object);
    }
    applyInGraph(false);
    applyInGraph(true);
}

void ManagedObjectChangeBatch::applyInGraph(bool value)
{
    QList<ManagedObject*> changed;
    for (ManagedObject* object : qAsConst(mPending)) {
        const auto it = mComputedInGraph.constFind(object);
        if (it != mComputedInGraph.constEnd() && it.value() == value)
            changed.append(object);
    }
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
    swapSnapshots();
    for (ManagedObject* object : qAsConst(changed))
        object->leftGraph();
    for (ManagedObject* object : qAsConst(mRebound))
        object->leftGraph();
    for (ManagedObject* object : qAsConst(changed))
        object->setInGraph(false);
    for (ManagedObject* object : qAsConst(changed))
        ManagedObjectTracker::instanceFor(object->model())->updateStatus(object);
    swapSnapshots();
    announceLeft(changed);
}

void ManagedObjectChangeBatch::swapSnapshots()
{
    for (ManagedRelationship* relationship : qAsConst(mSnapshotOrder)) {
        relationship->loadDestinations();
        QList<ManagedObjectPtr> current = relationship->storedDestinations();
        QList<ManagedObjectPtr>& stored = mSnapshots[relationship];
        if (current == stored)
            continue;
        relationship->setStoredDestinations(stored);
        stored = current;
    }
}

void ManagedObjectChangeBatch::announceEntered(const QList<ManagedObject*>& changed)
{
    const QSet<ManagedObject*> changedSet(changed.begin(), changed.end());
    std::vector<std::unique_ptr<ManagedRelationshipChangeEvent>> inverseQueue;
    for (ManagedObject* object : changed) {
        for (ManagedRelationship* relationship : object->relationships()) {
            for (ManagedObject* destination : relationship->destinations(true)) {
                if (!destination->isInGraph())
                    continue;
                ManagedRelationshipChangeEvent added(
                    ManagedRelationshipChangeEvent::destinationAddedType(), relationship, destination);
                sendUnlessPreCached(&added);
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

void ManagedObjectChangeBatch::announceLeft(const QList<ManagedObject*>& changed)
{
    const QSet<ManagedObject*> changedSet(changed.begin(), changed.end());
    std::vector<std::unique_ptr<ManagedRelationshipChangeEvent>> queue;
    for (ManagedObject* object : changed) {
        for (ManagedRelationship* relationship : object->relationships()) {
            QList<ManagedObject*> list;
            const auto snapshot = mSnapshots.constFind(relationship);
            if (snapshot != mSnapshots.constEnd()) {
                for (const ManagedObjectPtr& destination : snapshot.value())
                    list.append(destination.data());
            } else {
                list = relationship->destinations(true);
            }
            for (ManagedObject* destination : qAsConst(list)) {
                const bool destinationChanged = changedSet.contains(destination);
                if (!destination->isInGraph() && !destinationChanged)
                    continue;
                queue.emplace_back(new ManagedRelationshipChangeEvent(
                    ManagedRelationshipChangeEvent::destinationRemovedType(), relationship, destination));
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
        const QList<ManagedObjectPtr> kept = relationship->storedDestinations();
        relationship->setStoredDestinations({});
        sendUnlessPreCached(event.get());
        relationship->setStoredDestinations(kept);
    }
}

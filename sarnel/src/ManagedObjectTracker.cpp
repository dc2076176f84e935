#include "ManagedObjectTracker.h"

#include "ManagedObject.h"
#include "ManagedObjectValidityTracker.h"
#include "ManagedRelationship.h"
#include "RelationshipDescription.h"

#include <QDebug>
#include <QHash>
#include <QMetaEnum>

#include <algorithm>

namespace {
// Kept for the whole run, as the models are: a model still alive at exit keeps its tracker, and one that goes
// while static objects are destroyed still finds the table.
QHash<Model*, ManagedObjectTracker*>& trackers()
{
    static auto* sTrackers = new QHash<Model*, ManagedObjectTracker*>;
    return *sTrackers;
}
} // namespace

ManagedObjectTracker::ManagedObjectTracker(Model* model)
    : mModel(model)
{
}

ManagedObjectTracker* ManagedObjectTracker::instanceFor(Model* model)
{
    ManagedObjectTracker*& tracker = trackers()[model];
    if (!tracker)
        tracker = new ManagedObjectTracker(model);
    return tracker;
}

QSet<ManagedObject*> ManagedObjectTracker::trackedObjects(Model* model)
{
    const ManagedObjectAddressSet& issues = instanceFor(model)->mIssues;
    QSet<ManagedObject*> copy;
    copy.reserve(issues.size());
    for (ManagedObject* object : issues)
        copy.insert(object);
    return copy;
}

void ManagedObjectTracker::track(ManagedObject* object)
{
    mObjects.insert(object);
    if (object->instanceKind() != 0) {
        if (!object->isInGraph()) {
            mOutsideGraph.insert(object);
            if (object->state() == ManagedObject::Inserted)
                mIssues.insert(object);
        }
        updateStatus(object);
    }
}

void ManagedObjectTracker::reserve(int count)
{
    if (count > 0)
        mObjects.reserve(mObjects.size() + count);
}

void ManagedObjectTracker::untrack(ManagedObject* object)
{
    const bool wasIssue = mIssues.remove(object);
    mOutsideGraph.remove(object);
    mObjects.remove(object);
    // An issue that goes with its object (a dialog's own objects, a discarded stray) no longer
    // shows in the views that list the issues.
    if (wasIssue)
        emit statusChanged();
}

void ManagedObjectTracker::updateStatus(ManagedObject* object)
{
    if (object->instanceKind() == 0)
        return;
    if (object->isInGraph()) {
        // The issues are a subset of the objects outside the graph: an object that was not
        // outside has nothing to take out of them.
        if (mOutsideGraph.remove(object)) {
            emit ManagedObjectValidityTracker::instance()->validationPassedFor(object);
            mIssues.remove(object);
        }
    } else {
        if (mOutsideGraph.insert(object))
            emit ManagedObjectValidityTracker::instance()->validationFailedFor(object);
        if (object->state() != ManagedObject::Inserted)
            mIssues.remove(object);
        else
            mIssues.insert(object);
    }
    emit statusChanged();
}

void ManagedObjectTracker::finish(Model* model)
{
    ManagedObjectTracker* tracker = trackers().take(model);
    if (!tracker)
        return;
    if (!tracker->mObjects.isEmpty()) {
        // Put back so that the report's objects can still reach their tracker while it ends the program.
        trackers().insert(model, tracker);
        tracker->writeLeakReport();
        return;
    }
    delete tracker;
}

void ManagedObjectTracker::writeLeakReport() const
{
    qDebug() << "=== ManagedObjectTracker:" << reinterpret_cast<qint64>(mModel) << " ===";
    QList<ManagedObject*> sorted(mObjects.begin(), mObjects.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const ManagedObject* a, const ManagedObject* b) {
        return qstrcmp(a->metaObject()->className(), b->metaObject()->className()) < 0;
    });
    const QMetaEnum behaviors = QMetaEnum::fromType<NullifyBehavior::Behavior>();
    for (ManagedObject* object : qAsConst(sorted)) {
        if (!mModel) {
            qDebug() << "-" << object << "[Generic] retains:" << object->referenceCount();
            continue;
        }
        qDebug() << "-" << object << "retains:" << object->referenceCount();
        for (ManagedRelationship* relationship : object->relationships()) {
            const QList<ManagedObject*> destinations = relationship->destinations(true);
            if (destinations.isEmpty())
                continue;
            QStringList texts;
            for (ManagedObject* destination : destinations) {
                QString text;
                QDebug(&text).nospace() << destination;
                texts.append(text);
            }
            const char* behavior = behaviors.valueToKey(relationship->description()->nullifyBehavior);
            qDebug() << "--" << relationship->name().constData() << behavior
                     << qPrintable(QStringLiteral("(%1)").arg(texts.join(QStringLiteral(", "))))
                     << "count:" << destinations.size();
        }
    }
    qDebug() << "========================================";
    qFatal("No managed objects should still be alive.");
}

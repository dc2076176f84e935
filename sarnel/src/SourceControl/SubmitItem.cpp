#include "SubmitItem.h"

#include "Entity.h"
#include "ManagedObject.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace {

bool isOfType(const ManagedObject* object, const char* type)
{
    return object && object->entity() && object->entity()->isOfType(QLatin1String(type), true);
}

// The project's category of an object: events and folders, buses, VCAs, snapshots, banks.
int categoryOf(const ManagedObject* object)
{
    if (isOfType(object, "Snapshot") || isOfType(object, "SnapshotList") || isOfType(object, "SnapshotGroup"))
        return 3;
    if (isOfType(object, "MixerVCA"))
        return 2;
    if (isOfType(object, "MixerStrip") || isOfType(object, "Mixer"))
        return 1;
    if (isOfType(object, "Bank") || isOfType(object, "BankFolder"))
        return 5;
    if (isOfType(object, "AudioFile") || isOfType(object, "AssetFolder"))
        return 4;
    if (isOfType(object, "Workspace"))
        return 6;
    return 0;
}

} // namespace

SubmitItem::SubmitItem(
    const QString& displayName, const QIcon& icon, const QString& path, const SourceControlFileStat& stat)
    : mPath(path)
    , mDisplayName(displayName)
    , mIcon(icon)
    , mFileStat(stat)
{
}

void SubmitItem::setSubmitState(int state, bool propagate)
{
    if (mReadOnly || state == mSubmitState)
        return;
    mSubmitState = state;
    if (state != 3 && state != Reverted) {
        for (SubmitItem* item : qAsConst(mDependencies))
            item->setSubmitState(state, propagate);
    }
    if (state == InChanges) {
        for (SubmitItem* item : qAsConst(mSubmitDependencies))
            item->setSubmitState(InChanges, propagate);
    }
    if (propagate && state == OnHold) {
        for (SubmitItem* item : qAsConst(mMembers))
            item->setSubmitState(OnHold, true);
    }
    emit submitStateChanged();
}

void SubmitItem::setConflictResolutionMethod(int method)
{
    if (method == mMethod)
        return;
    mMethod = method;
    for (SubmitItem* item : qAsConst(mDependencies))
        item->setConflictResolutionMethod(method);
    emit conflictResolutionMethodChanged();
}

QSet<SubmitItem*> SubmitItem::revertDependents() const
{
    QSet<SubmitItem*> result;
    for (SubmitItem* item : mRevertDependents) {
        if (item->submitState() != Reverted)
            result.insert(item);
    }
    return result;
}

void SubmitItem::addDependency(SubmitItem* item)
{
    if (!item || item == this)
        return;
    mDependencies.insert(item);
    item->addRevertDependent(this);
}

void SubmitItem::addSubmitDependency(SubmitItem* item)
{
    if (!item || item == this)
        return;
    mSubmitDependencies.insert(item);
    item->addRevertDependent(this);
}

void SubmitItem::addRevertDependent(SubmitItem* item)
{
    if (item && item != this)
        mRevertDependents.insert(item);
}

void SubmitItem::addMember(SubmitItem* item)
{
    if (!item || item == this || mMembers.contains(item))
        return;
    mMembers.insert(item);
    connect(item, &SubmitItem::submitStateChanged, this, &SubmitItem::memberStateChanged);
}

void SubmitItem::memberStateChanged()
{
    if (!mAutoHold || !mDependencies.isEmpty())
        return;
    const bool anySubmitted = std::any_of(
        mMembers.cbegin(), mMembers.cend(), [](const SubmitItem* item) { return item->submitState() == InChanges; });
    if (!anySubmitted)
        setSubmitState(OnHold, false);
}

ManagedObjectSubmitItem::ManagedObjectSubmitItem(
    ManagedObject* object, const QList<ManagedObjectPtr>& objects, const QString& path, const SourceControlFileStat& stat)
    : SubmitItem(QString(), QIcon(), path, stat)
    , mObject(object)
    , mObjects(objects)
{
    if (isOfType(object, "SnapshotList"))
        setDisplayName(QStringLiteral("Project Snapshot List"));
    else if (object)
        setDisplayName(object->stringPropertyValue("name"));
    setCategoryName(submitCategoryName(categoryOf(object)));
    if (isOfType(object, "MixerInput"))
        setShown(!object->relationshipDestinations("output").isEmpty());
}

void ManagedObjectSubmitItem::moveObjectsToThread(QThread* thread)
{
    for (const ManagedObjectPtr& object : qAsConst(mObjects)) {
        if (object)
            object->moveToThread(thread);
    }
    if (mObject)
        mObject->moveToThread(thread);
}

ManagedObject* managedObjectOf(const SubmitItem* item)
{
    const auto* objectItem = qobject_cast<const ManagedObjectSubmitItem*>(item);
    return objectItem ? objectItem->managedObject() : nullptr;
}

QString submitCategoryName(int index)
{
    static const char* const names[] = { "Events & Folders", "Mixer Buses", "VCAs", "Snapshots", "Assets", "Banks",
        "Project", "Build", "Legacy" };
    return index >= 0 && index < 9 ? QCoreApplication::translate("QObject", names[index]) : QStringLiteral("Unknown");
}

/*
 * Stores the current object and the selection as set, and derives from them the effective values
 * that the flags allow. setCurrent() and setSelection() store the input, recompute the effective
 * value and then emit, the effective signal before the internal one; the other methods that change
 * either value go through these two. While one of them runs, a nested call of the same setter on
 * the same model is dropped. Signals of the validity tracker lead back into the setters, so the
 * effective values follow objects into and out of the graph.
 */
#include "ManagedObjectSelectionModel.h"

#include "ManagedObject.h"
#include "ManagedObjectValidityTracker.h"

#include <QSet>

namespace {

// Models whose setCurrent or setSelection is running: a nested call is dropped.
QSet<ManagedObjectSelectionModel*>& settingCurrent()
{
    static QSet<ManagedObjectSelectionModel*> models;
    return models;
}

QSet<ManagedObjectSelectionModel*>& settingSelection()
{
    static QSet<ManagedObjectSelectionModel*> models;
    return models;
}

// Raises a flag for its lifetime and then puts the former value back, so that the end of an inner
// scope does not lower the flag of an outer one.
class ComputingScope
{
public:
    explicit ComputingScope(bool& flag)
        : mFlag(flag)
        , mPrevious(flag)
    {
        mFlag = true;
    }
    ~ComputingScope() { mFlag = mPrevious; }

private:
    bool& mFlag;
    bool mPrevious;
};

} // namespace

ManagedObjectSelectionModel::ManagedObjectSelectionModel(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<ManagedObjectSelectionModel*>();
    ManagedObjectValidityTracker* tracker = ManagedObjectValidityTracker::instance();
    connect(tracker, &ManagedObjectValidityTracker::validationPassedFor, this,
        &ManagedObjectSelectionModel::updateEffectiveModelFor);
    connect(tracker, &ManagedObjectValidityTracker::validationFailedFor, this,
        &ManagedObjectSelectionModel::updateEffectiveModelFor);
}

ManagedObjectSelectionModel::~ManagedObjectSelectionModel()
{
    // Clearing the values below would otherwise send change signals from an object that is being
    // destroyed.
    blockSignals(true);
    setCurrent(nullptr);
    setSelection({});
}

QList<ManagedObject*> ManagedObjectSelectionModel::selection() const
{
    QList<ManagedObject*> objects;
    objects.reserve(mSelection.size());
    for (const ManagedObjectPtr& object : mSelection)
        objects.append(object.data());
    return objects;
}

ManagedObject* ManagedObjectSelectionModel::computeEffectiveCurrent()
{
    // While the flag is up, updateEffectiveModelFor() ignores validity signals, so a load started
    // here cannot re-enter the setters.
    ComputingScope computing(mComputing);
    ManagedObject* object = mCurrent.data();
    if ((mFlags & CurrentMustBeSelected) && !isSelected(object))
        object = nullptr;
    if (object && (mFlags & OnlyObjectsInGraph))
        object = ManagedObject::ensureLoadedInGraph(object);
    return object;
}

QList<ManagedObject*> ManagedObjectSelectionModel::computeEffectiveSelection()
{
    ComputingScope computing(mComputing);
    if (mFlags & OnlyObjectsInGraph)
        return ManagedObject::ensureAllLoaded(selection());
    return selection();
}

void ManagedObjectSelectionModel::setCurrent(ManagedObject* object)
{
    if (settingCurrent().contains(this))
        return;
    settingCurrent().insert(this);
    // Retaining copies keep the old objects alive until the signals that pass them have returned,
    // even if this model held the last reference.
    const ManagedObjectPtr oldCurrent = mCurrent;
    const ManagedObjectPtr oldEffective = mEffectiveCurrent;
    mCurrent = object;
    mEffectiveCurrent = computeEffectiveCurrent();
    if (mEffectiveCurrent != oldEffective.data())
        emit currentChanged(mEffectiveCurrent, oldEffective.data());
    if (mCurrent.data() != oldCurrent.data())
        emit internalCurrentChanged(mCurrent.data(), oldCurrent.data());
    settingCurrent().remove(this);
}

void ManagedObjectSelectionModel::setSelection(const QList<ManagedObject*>& objects)
{
    if (settingSelection().contains(this))
        return;
    settingSelection().insert(this);
    // Keeps the objects that leave the selection alive through the comparison and the signals
    // below.
    const QList<ManagedObjectPtr> oldSelection = mSelection;
    const QList<ManagedObject*> oldEffective = mEffectiveSelection;
    QList<ManagedObjectPtr> newSelection;
    newSelection.reserve(objects.size());
    for (ManagedObject* object : objects)
        newSelection.append(object);
    mSelection = newSelection;
    mSelected.clear();
    mSelected.reserve(mSelection.size());
    // The list may hold an object twice, the set holds it once; both must change together, since
    // isSelected() asks only the set.
    for (const ManagedObjectPtr& object : qAsConst(mSelection))
        mSelected.insert(object.data());
    mEffectiveSelection = computeEffectiveSelection();
    // Runs after the set is refilled, so the current object is judged by the new selection.
    // Deselecting it makes the effective current null while mCurrent stays, and selecting it again
    // brings it back.
    if (mFlags & CurrentMustBeSelected)
        setCurrent(mCurrent.data());
    if (mEffectiveSelection != oldEffective)
        emit selectionChanged();
    bool internalChanged = oldSelection.size() != mSelection.size();
    // Order counts: going from [a, b] to [b, a] is a change.
    for (int i = 0; !internalChanged && i < mSelection.size(); ++i)
        internalChanged = oldSelection.at(i).data() != mSelection.at(i).data();
    if (internalChanged)
        emit internalSelectionChanged();
    settingSelection().remove(this);
}

void ManagedObjectSelectionModel::addToSelection(ManagedObject* object)
{
    if (isSelected(object))
        return;
    QList<ManagedObject*> objects = selection();
    objects.append(object);
    setSelection(objects);
}

void ManagedObjectSelectionModel::removeFromSelection(ManagedObject* object)
{
    if (!isSelected(object))
        return;
    QList<ManagedObject*> objects = selection();
    objects.removeAll(object);
    setSelection(objects);
}

void ManagedObjectSelectionModel::toggleSelection(ManagedObject* object)
{
    if (isSelected(object))
        removeFromSelection(object);
    else
        addToSelection(object);
}

void ManagedObjectSelectionModel::moveCurrent(int delta)
{
    const QList<ManagedObject*> objects = selection();
    // Gives -1 when the current object is not selected or the selection is empty, so first() and
    // last() below never see an empty list.
    const int i = objects.indexOf(mCurrent.data());
    if (i < 0)
        return;
    // With three objects and the last current, i is 2 and a delta of 1 gives 3, which wraps to the
    // first. A delta of 5 also lands on the first, as the overshoot is not carried over.
    const int target = i + delta;
    if (target >= 0 && target < objects.size())
        setCurrent(objects.at(target));
    else
        setCurrent(delta <= 0 ? objects.last() : objects.first());
}

void ManagedObjectSelectionModel::setCurrentAndSelection(ManagedObject* object)
{
    // With CurrentMustBeSelected, an object not yet selected has no effect as current until the
    // next call selects it and recomputes.
    setCurrent(object);
    setSelection(object ? QList<ManagedObject*> { object } : QList<ManagedObject*>());
}

void ManagedObjectSelectionModel::setCurrentAndSelection(ManagedObjectSelectionModel* other)
{
    // Copies the effective values, so what the other model's flags filter out does not become part
    // of this one.
    setCurrent(other->effectiveCurrent());
    setSelection(other->effectiveSelection());
}

void ManagedObjectSelectionModel::clearCurrentAndSelection()
{
    setCurrent(nullptr);
    setSelection({});
}

void ManagedObjectSelectionModel::clearSelection()
{
    setSelection({});
}

void ManagedObjectSelectionModel::clearFromCurrentAndSelection(ManagedObject* object)
{
    removeFromSelection(object);
    if (object == mEffectiveCurrent)
        setCurrent(nullptr);
}

void ManagedObjectSelectionModel::updateEffectiveModelFor(ManagedObject* object)
{
    if (mComputing)
        return;
    // Setting the same object again recomputes the effective value; the stored one is unchanged,
    // so internalCurrentChanged stays silent.
    if (object == mCurrent.data())
        setCurrent(mCurrent.data());
    if (isSelected(object))
        setSelection(selection());
}

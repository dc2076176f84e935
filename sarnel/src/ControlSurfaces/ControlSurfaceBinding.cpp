/*
 * Carries values between surface controls and the delegates that act on the project, and decides
 * which of these links are live. Surface input passes through a binding, which drops it while
 * canApplySurfaceInput is false; values from a delegate go straight to the assignment. A binding
 * is connected only while both installed and enabled, and groups do the installing as modes are
 * selected in their tree. Dependencies listen to group activation and reselect their target when
 * needed.
 */
#include "ControlSurfaces/ControlSurfaceBinding.h"

#include "ControlSurfaces/ControlSurfaceAssignment.h"
#include "ControlSurfaces/ControlSurfaceEditState.h"
#include "ControlSurfaces/ControlSurfaceLink.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "UndoManager.h"
#include "UnitOfWork.h"

#include <QCoreApplication>

#include <typeinfo>

bool canApplySurfaceInput()
{
    const QList<WorkspaceWindow*>& windows = WorkspaceWindowContext::instance()->windows();
    // Each test guards the next one: first() needs a non-empty list, and the busy check needs a
    // model.
    if (windows.isEmpty())
        return false;
    ManagedObjectDataSet* dataSet = WorkspaceWindowEventScope(windows.first(), nullptr).dataSet();
    if (!dataSet || !dataSet->model())
        return false;
    if (UndoManager::instance()->isBusy(dataSet->model()))
        return false;
    // Having no unit of work counts as free to edit.
    return !(dataSet->unitOfWork() && dataSet->unitOfWork()->isIgnoringChanges());
}

// Delegates

void ControlSurfaceBindingDelegate::setEditState(ControlSurfaceEditState* state)
{
    mEditState = state;
}

void ControlSurfaceBindingDelegate::unbind() {}

// By default a delta is handled like an absolute value, so a delegate that must add the delta to
// its current value has to override this.
void ControlSurfaceBindingDelegate::setValueFromDeltaControl(const QVariant& value)
{
    setValueFromControl(value);
}

// The edit state is optional. Until one is set, these four getters return the fixed defaults given
// here, and no modifier counts as pressed.
int ControlSurfaceBindingDelegate::valueTextLength() const { return mEditState ? mEditState->valueTextLength : 6; }
int ControlSurfaceBindingDelegate::coarseStepCount() const { return mEditState ? mEditState->coarseStepCount : 400; }
int ControlSurfaceBindingDelegate::fineStepCount() const { return mEditState ? mEditState->fineStepCount : 2000; }
int ControlSurfaceBindingDelegate::ticksPerStep() const { return mEditState ? mEditState->ticksPerStep : 20; }

bool ControlSurfaceBindingDelegate::isModifierPressed(int modifier) const
{
    return mEditState && mEditState->isModifierPressed(modifier);
}

QList<ControlSurfaceBindingDelegate*> ControlSurfaceBindingDelegate::pressedSiblings() const
{
    QList<ControlSurfaceBindingDelegate*> pressed;
    if (!mEditState)
        return pressed;
    for (ControlSurfaceBinding* binding : mEditState->allBindings()) {
        ControlSurfaceBindingDelegate* delegate = binding->delegate();
        // Comparing typeid instead of casting keeps subclasses out. The calling delegate is not
        // excluded, so it appears in the result when its own button is held.
        if (!delegate || typeid(*delegate) != typeid(*this))
            continue;
        auto* button = qobject_cast<ControlSurfaceButtonAssignment*>(binding->assignment());
        if (button && button->isPressed())
            pressed.append(delegate);
    }
    return pressed;
}

void NullBindingDelegate::bind()
{
    // An invalid value stands for blank. It reaches the control because attachAssignment connects
    // this signal before it calls bind.
    emit controlValueChanged(QVariant());
}

ModifierBindingDelegate::ModifierBindingDelegate(int modifier, QObject* parent)
    : ControlSurfaceBindingDelegate(parent)
    , mModifier(modifier)
{
}

void ModifierBindingDelegate::setValueFromControl(const QVariant& value)
{
    // True sets the modifier and false clears it, so the control must report releases as well as
    // presses.
    if (editState())
        editState()->setModifierPressed(mModifier, value.toBool());
}

WorkspaceWindowEventBindingDelegate::WorkspaceWindowEventBindingDelegate(ObjectLink* objectLink,
                                                                         const WorkspaceWindowEventRequest& request,
                                                                         QObject* parent)
    : ControlSurfaceBindingDelegate(parent)
    , mObjectLink(objectLink)
    , mRequest(request)
{
}

ObjectLink* WorkspaceWindowEventBindingDelegate::objectLink() const
{
    return mObjectLink.data();
}

void WorkspaceWindowEventBindingDelegate::setValueFromControl(const QVariant& value)
{
    // Button assignments report presses only.
    Q_UNUSED(value);
    // The link or its target may be gone by the time of the press, which then does nothing.
    auto* target = qobject_cast<ManagedObject*>(mObjectLink ? mObjectLink->target() : nullptr);
    if (!target)
        return;
    WorkspaceWindowEvent event(WorkspaceWindowEventScope(target), mRequest);
    sendWorkspaceWindowEvent(&event);
}

// Bindings

ControlSurfaceBinding::ControlSurfaceBinding(ControlSurfaceAssignment* assignment,
                                             ControlSurfaceBindingDelegate* delegate, QObject* parent)
    : QObject(parent)
    , mDelegate(delegate)
{
    // Only stores the assignment, since a new binding is neither installed nor enabled. It
    // connects once install and setEnabled(true) have both been called, in either order.
    setAssignment(assignment);
}

ControlSurfaceBinding::~ControlSurfaceBinding()
{
    // The first connection runs from delegate to assignment and does not involve this object, so
    // Qt would leave it in place after the binding is gone.
    for (QMetaObject::Connection& c : mConnections)
        disconnect(c);
}

void ControlSurfaceBinding::attachAssignment()
{
    if (mConnected || !mAssignment || !mDelegate)
        return;
    // The connections must exist before bind runs, because bind shows the current value by
    // emitting controlValueChanged.
    mConnections[0] = connect(mDelegate.data(), &ControlSurfaceBindingDelegate::controlValueChanged,
                              mAssignment.data(), &ControlSurfaceAssignment::setValue, Qt::DirectConnection);
    mConnections[1] = connect(mAssignment.data(), &ControlSurfaceAssignment::valueChanged, this,
                              &ControlSurfaceBinding::setValueFromControl, Qt::DirectConnection);
    mConnections[2] = connect(mAssignment.data(), &ControlSurfaceAssignment::deltaValueChanged, this,
                              &ControlSurfaceBinding::setValueFromDeltaControl, Qt::DirectConnection);
    mDelegate->bind();
    mConnected = true;
}

void ControlSurfaceBinding::detachAssignment()
{
    if (!mConnected)
        return;
    // Cut before unbind, so that nothing the delegate emits while unbinding reaches the control
    // through this binding.
    for (QMetaObject::Connection& c : mConnections)
        disconnect(c);
    if (mDelegate)
        mDelegate->unbind();
    mConnected = false;
}

void ControlSurfaceBinding::install()
{
    if (mInstalled)
        return;
    mInstalled = true;
    // Installing a disabled binding just records the flag; setEnabled connects it later.
    if (mEnabled)
        attachAssignment();
    else
        detachAssignment();
}

void ControlSurfaceBinding::uninstall()
{
    if (!mInstalled)
        return;
    mInstalled = false;
    detachAssignment();
}

void ControlSurfaceBinding::setEnabled(bool on)
{
    if (on == mEnabled)
        return;
    mEnabled = on;
    if (on && mInstalled)
        attachAssignment();
    else
        detachAssignment();
}

void ControlSurfaceBinding::setAssignment(ControlSurfaceAssignment* assignment)
{
    // Must run while the old assignment is still set up, so the delegate is unbound from it before
    // being bound to the new one.
    detachAssignment();
    mAssignment = assignment;
    if (mEnabled && mInstalled)
        attachAssignment();
}

bool ControlSurfaceBinding::setValueFromControl(const QVariant& value)
{
    // Input refused here is dropped, not queued. False tells a direct caller that the delegate
    // never saw the value.
    if (!canApplySurfaceInput() || !mDelegate)
        return false;
    mDelegate->setValueFromControl(value);
    return true;
}

bool ControlSurfaceBinding::setValueFromDeltaControl(const QVariant& value)
{
    if (!canApplySurfaceInput() || !mDelegate)
        return false;
    mDelegate->setValueFromDeltaControl(value);
    return true;
}

// Groups

ControlSurfaceBindingGroup::ControlSurfaceBindingGroup(const QString& name, QObject* parent)
    : QObject(parent)
{
    setObjectName(name);
}

ControlSurfaceBindingGroup* ControlSurfaceBindingGroup::parentGroup() const
{
    return qobject_cast<ControlSurfaceBindingGroup*>(parent());
}

void ControlSurfaceBindingGroup::addBinding(ControlSurfaceBinding* binding)
{
    // The group becomes the owner and deletes the binding with itself. The binding is only
    // recorded here; activateTree installs it.
    binding->setParent(this);
    mBindings.append(binding);
}

ControlSurfaceBindingGroup* ControlSurfaceBindingGroup::addGroup(const QString& name)
{
    auto* group = new ControlSurfaceBindingGroup(name, this);
    mChildGroups.append(group);
    return group;
}

QList<ControlSurfaceBindingGroup*> ControlSurfaceBindingGroup::activeChildren() const
{
    // An inactive group reports no active children, whatever is selected in it. The order of steps
    // in selectChild, activateTree and deactivateTree rests on this.
    if (!mActive)
        return {};
    if (mCurrentChild)
        return {mCurrentChild.data()};
    return mChildGroups;
}

void ControlSurfaceBindingGroup::selectChild(ControlSurfaceBindingGroup* child)
{
    mSwitching = true;
    QPointer<ControlSurfaceBindingGroup> oldCurrent = mCurrentChild;
    // Taken before the current child changes, as afterwards the groups to switch off could no
    // longer be told. If this group is inactive, both lists are empty and only the selection is
    // remembered for its next activation.
    const QList<ControlSurfaceBindingGroup*> oldActive = activeChildren();
    mCurrentChild = child;
    if (oldCurrent) {
        if (mCurrentChild && mCurrentChild != oldCurrent)
            emit oldCurrent->deactivated();
        else
            emit oldCurrent->activated();
    }
    // Old groups let go of their bindings before new ones install theirs, so two modes using the
    // same control do not overlap. With children A and B and no current child, selecting B
    // deactivates both and then activates B alone.
    for (ControlSurfaceBindingGroup* group : oldActive)
        group->deactivateTree();
    for (ControlSurfaceBindingGroup* group : activeChildren())
        group->activateTree();
    // Emitted after the trees have been switched, so a listener may select another child at once
    // without the loops above undoing its choice.
    if (mCurrentChild)
        emit mCurrentChild->activated();
    mSwitching = false;
}

void ControlSurfaceBindingGroup::activateTree()
{
    // Set first, because activeChildren returns nothing for an inactive group and the walk would
    // stop here.
    mActive = true;
    for (ControlSurfaceBinding* binding : qAsConst(mBindings))
        binding->install();
    for (ControlSurfaceBindingGroup* group : activeChildren())
        group->activateTree();
}

void ControlSurfaceBindingGroup::deactivateTree()
{
    if (mActive) {
        for (ControlSurfaceBinding* binding : qAsConst(mBindings))
            binding->uninstall();
    }
    for (ControlSurfaceBindingGroup* group : activeChildren())
        group->deactivateTree();
    // Cleared last, for the children are found through activeChildren, which needs the flag. On an
    // inactive group the whole call has no effect.
    mActive = false;
}

QList<ControlSurfaceBinding*> ControlSurfaceBindingGroup::allBindings() const
{
    QList<ControlSurfaceBinding*> all;
    // Bindings of child groups come before the group's own, and inactive groups are included.
    for (ControlSurfaceBindingGroup* group : mChildGroups)
        all += group->allBindings();
    all += mBindings;
    return all;
}

bool ControlSurfaceBindingGroup::isSelected() const
{
    ControlSurfaceBindingGroup* parent = parentGroup();
    // A root is always selected, and so is every child of a parent without a current child.
    return !parent || !parent->currentChild() || parent->currentChild() == this;
}

bool ControlSurfaceBindingGroup::isActiveInTree() const
{
    ControlSurfaceBindingGroup* parent = parentGroup();
    // Follows the selections up to the root and ignores mActive, so it can be true before the tree
    // has been activated.
    return isSelected() && (!parent || parent->isActiveInTree());
}

void ControlSurfaceBindingGroup::selectWithAncestors()
{
    ControlSurfaceBindingGroup* parent = parentGroup();
    if (!parent)
        return;
    // Works from the root downwards, so each group is selected inside a parent that is already
    // selected. The test below avoids a needless uninstall and reinstall of a group that is
    // already current.
    parent->selectWithAncestors();
    if (parent->currentChild() != this)
        parent->selectChild(this);
}

void ControlSurfaceBindingGroup::activate()
{
    // Ancestors keep their selections, unlike in selectWithAncestors, and a root does nothing.
    if (ControlSurfaceBindingGroup* parent = parentGroup())
        parent->selectChild(this);
}

// Dependencies

ControlSurfaceBindingGroupDependency::ControlSurfaceBindingGroupDependency(
    ControlSurfaceBindingGroup* target, const QSet<ControlSurfaceBindingGroup*>& dependantGroups, QObject* parent)
    : QObject(parent)
    , mTarget(target)
    , mDependants(dependantGroups)
{
    // Siblings are collected once, so those added to the parent later are not watched. The target
    // must not be null here.
    QList<ControlSurfaceBindingGroup*> watched;
    if (ControlSurfaceBindingGroup* parentGroup = target->parentGroup()) {
        for (ControlSurfaceBindingGroup* sibling : parentGroup->childGroups()) {
            if (sibling != target)
                watched.append(sibling);
        }
    }
    for (ControlSurfaceBindingGroup* group : dependantGroups)
        watched.append(group);
    for (ControlSurfaceBindingGroup* group : qAsConst(watched))
        connect(group, &ControlSurfaceBindingGroup::activated, this,
                &ControlSurfaceBindingGroupDependency::activateGroupIfDependantGroupIsActive);
}

void ControlSurfaceBindingGroupDependency::activateGroupIfDependantGroupIsActive()
{
    // Selecting the target emits signals that could lead back here; the flag stops that recursion.
    if (mRunning || !mTarget)
        return;
    const bool wasRunning = mRunning;
    mRunning = true;
    bool anyActive = false;
    for (ControlSurfaceBindingGroup* group : qAsConst(mDependants)) {
        // The groups are held as plain pointers and must outlive this object.
        if (group->isActiveInTree()) {
            anyActive = true;
            break;
        }
    }
    // Suppose target T and sibling S share a parent and a dependant group is active. Selecting S
    // emits its activated signal, T is found unselected, and the parent switches back to T. With
    // no dependant active, S stays.
    if (anyActive && !mTarget->isSelected()) {
        if (ControlSurfaceBindingGroup* parent = mTarget->parentGroup())
            parent->selectChild(mTarget);
    }
    mRunning = wasRunning;
}

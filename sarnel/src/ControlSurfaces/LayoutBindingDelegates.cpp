/*
 * Translates what a control reports into touch holds, mode changes, offset moves and the scrolling
 * or zooming of a graphics view. Each delegate takes input through setValueFromControl or, for
 * relative controls, setValueFromDeltaControl, and the mode button delegate also sends its state
 * back with controlValueChanged. Targets may be missing, so they are checked when input arrives,
 * and input without a target does nothing.
 */
#include "ControlSurfaces/LayoutBindingDelegates.h"

#include "ActionCounter.h"
#include "ControlSurfaces/ControlSurfaceEditState.h"
#include "ControlSurfaces/ControlSurfaceLink.h"
#include "ControlSurfaces/ControlSurfaceWindowDelegate.h"
#include "ControlSurfaces/LinkGroup.h"

#include <QGraphicsView>
#include <QScrollBar>

// Touch

ActionCounterBindingDelegate::~ActionCounterBindingDelegate()
{
    // A delegate destroyed while its control is touched still gives back its hold.
    unbind();
}

void ActionCounterBindingDelegate::unbind()
{
    if (!mHolding)
        return;
    mHolding = false;
    ActionCounter::instance()->endHold();
}

void ActionCounterBindingDelegate::setValueFromControl(const QVariant& value)
{
    // Only this delegate's own hold is begun or ended, so a stray release ends nobody else's.
    const bool touched = value.toBool();
    // A repeated touch begins no second hold, which keeps beginHold and endHold in pairs.
    if (touched == mHolding)
        return;
    mHolding = touched;
    if (touched)
        ActionCounter::instance()->beginHold();
    else
        ActionCounter::instance()->endHold();
}

// Mode buttons

BindingGroupBindingDelegate::BindingGroupBindingDelegate(ControlSurfaceBindingGroup* group,
    const QList<ControlSurfaceBindingGroup*>& cycleList, ControlSurfaceBindingGroup* holdGroup,
    QObject* parent)
    : ControlSurfaceBindingDelegate(parent)
    , mGroup(group)
    , mHoldGroup(holdGroup)
{
    for (ControlSurfaceBindingGroup* member : cycleList)
        mCycleList.append(member);
    connect(group, &ControlSurfaceBindingGroup::activated, this,
        &BindingGroupBindingDelegate::handleGroupActivatedChanged);
    connect(group, &ControlSurfaceBindingGroup::deactivated, this,
        &BindingGroupBindingDelegate::handleGroupActivatedChanged);
}

void BindingGroupBindingDelegate::bind()
{
    handleGroupActivatedChanged();
}

void BindingGroupBindingDelegate::unbind()
{
    // Switches the control off whatever the state of the group, which itself is not changed.
    emit controlValueChanged(false);
}

void BindingGroupBindingDelegate::handleGroupActivatedChanged()
{
    emit controlValueChanged(mGroup && mGroup->isSelected());
}

ControlSurfaceBindingGroup* BindingGroupBindingDelegate::cycleMember() const
{
    // An index past the end wraps to the first member; an empty cycle list gives null.
    const int k = mIndex < mCycleList.size() ? mIndex : 0;
    return mCycleList.value(k).data();
}

void BindingGroupBindingDelegate::setValueFromControl(const QVariant& value)
{
    if (value.toBool()) {
        mIndex = 0;
        for (int p = 0; p < mCycleList.size(); ++p) {
            ControlSurfaceBindingGroup* member = mCycleList.at(p);
            if (member && member->isSelected()) {
                // With three groups and the second selected and active, the index becomes 2 and
                // picks the third; with the third active it becomes 3, which wraps to the first. A
                // group that is selected but not active in the tree is picked again, which brings
                // it up together with its ancestors. If none is selected the index stays 0.
                mIndex = member->isActiveInTree() ? p + 1 : p;
                break;
            }
        }
        // With a hold group the press shows only that group and the cycle step waits for the
        // release. The index is worked out beforehand, because selecting the hold group can change
        // which cycle member is selected.
        if (mHoldGroup) {
            if (ControlSurfaceBindingGroup* parent = mHoldGroup->parentGroup())
                parent->selectChild(mHoldGroup);
            return;
        }
        if (ControlSurfaceBindingGroup* member = cycleMember())
            member->selectWithAncestors();
        return;
    }
    // If another group was selected during the hold, the release leaves that choice alone.
    if (mHoldGroup && mHoldGroup->isSelected()) {
        if (ControlSurfaceBindingGroup* member = cycleMember())
            member->selectWithAncestors();
    }
}

// Offsets

EditStateOffsetBindingDelegate::EditStateOffsetBindingDelegate(
    EditStateObjectOffset* offset, int step, bool stepsDirectly, QObject* parent)
    : ControlSurfaceBindingDelegate(parent)
    , mOffset(offset)
    , mStep(step)
    , mStepsDirectly(stepsDirectly)
{
}

void EditStateOffsetBindingDelegate::setValueFromControl(const QVariant& value)
{
    Q_UNUSED(value);
    if (mOffset)
        mOffset->setOffset(mOffset->offset() + mStep);
}

void EditStateOffsetBindingDelegate::setValueFromDeltaControl(const QVariant& value)
{
    // Small turns add up until they make a whole step, and the remainder is kept. With step 1 and
    // direct stepping, two turns of 0.75 give 0.75, which does nothing, then 1.5, which moves the
    // offset by 1 and leaves 0.5. The cast cuts towards zero, so negative turns behave alike.
    mAccumulator += value.toFloat() * float(mStep);
    if (mAccumulator > -1.0f && mAccumulator < 1.0f)
        return;
    const int whole = static_cast<int>(mAccumulator);
    mAccumulator -= float(whole);
    if (mStepsDirectly) {
        if (mOffset)
            mOffset->setOffset(mOffset->offset() + whole);
    } else {
        setValueFromControl(value);
    }
}

EditStateOffsetIndexBindingDelegate::EditStateOffsetIndexBindingDelegate(
    ObjectLink* objectLink, EditStateObjectOffset* offset, QObject* parent)
    : ControlSurfaceBindingDelegate(parent)
    , mObjectLink(objectLink)
    , mOffset(offset)
{
}

void EditStateOffsetIndexBindingDelegate::setValueFromControl(const QVariant& value)
{
    Q_UNUSED(value);
    // A link without a target is an unfilled position, so it moves nothing.
    if (!mObjectLink || !mOffset || !mObjectLink->target())
        return;
    auto* group = qobject_cast<LinkGroup*>(mObjectLink->parent());
    // The link's index counts from the group's own offset: link 3 in a group scrolled to 8 sets
    // 11. Outside a group the base is 0.
    const int base = group ? group->objectOffset()->offset() : 0;
    mOffset->setOffset(base + mObjectLink->index());
}

// Graphics views

GraphicsViewBindingDelegate::GraphicsViewBindingDelegate(
    GraphicsViewLink* graphicsViewLink, int action, QObject* parent)
    : ControlSurfaceBindingDelegate(parent)
    , mGraphicsViewLink(graphicsViewLink)
    , mAction(action)
{
    if (graphicsViewLink)
        connect(graphicsViewLink, &GraphicsViewLink::graphicsViewChanged, this,
            &GraphicsViewBindingDelegate::bind);
}

void GraphicsViewBindingDelegate::setValueFromControl(const QVariant& value)
{
    // Buttons send a positive value for either direction, so the backward one of each pair is
    // negated here: action 4 with value 1 becomes -1 and moves the horizontal bar back one step,
    // while action 5 moves it forward.
    const bool negated = mAction == 2 || mAction == 4 || mAction == 8 || mAction == 10;
    setValueFromDeltaControl(negated ? QVariant(-value.toFloat()) : value);
}

void GraphicsViewBindingDelegate::setValueFromDeltaControl(const QVariant& value)
{
    const float x = value.toFloat();
    // Zero covers the release of a button, which therefore moves nothing.
    if (x == 0.0f)
        return;
    // Actions reduce to four kinds: 0 zooms horizontally, 3 scrolls horizontally, 6 zooms
    // vertically and 9 scrolls vertically. Any other number ends without effect.
    int kind = mAction;
    if (mAction == 1 || mAction == 2)
        kind = 0;
    else if (mAction == 4 || mAction == 5)
        kind = 3;
    else if (mAction == 7 || mAction == 8)
        kind = 6;
    else if (mAction == 10 || mAction == 11)
        kind = 9;
    QGraphicsView* view = mGraphicsViewLink ? mGraphicsViewLink->graphicsView() : nullptr;
    if (!view)
        return;
    // The cast gives null if the view's class does not declare the interface; zooming is then
    // ignored, but scrolling still works.
    auto* delegate
        = static_cast<ControlSurfaceWindowDelegate*>(view->qt_metacast(ControlSurfaceWindowDelegate_iid));
    if (kind == 0 || kind == 6) {
        if (delegate && kind == 0)
            delegate->zoomHorizontally(x);
        else if (delegate)
            delegate->zoomVertically(x);
        return;
    }
    QScrollBar* bar = kind == 3 ? view->horizontalScrollBar()
        : kind == 9             ? view->verticalScrollBar()
                                : nullptr;
    // The amount counts single steps: from 100 with a single step of 20, an amount of 0.5 gives
    // 110. The scroll bar itself keeps the result within its range.
    if (bar)
        bar->setValue(static_cast<int>(float(bar->value()) + float(bar->singleStep()) * x));
}

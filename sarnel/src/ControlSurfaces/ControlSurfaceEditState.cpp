/*
 * Keeps the layout's named flags and offsets and counts held modifiers. Setters store the new
 * value before they emit, so a slot that reads the state back sees the new one.
 */
#include "ControlSurfaces/ControlSurfaceEditState.h"

#include "ControlSurfaces/ControlSurfaceBindingsController.h"
#include "PropertyAccessor.h"

PropertyAccessor* EditStateFlag::createPropertyAccessor(const QByteArray& name, QObject* parent)
{
    return new PropertyAccessor(this, name, parent);
}

void EditStateFlag::setChecked(bool checked)
{
    mChecked = checked;
    emit checkedChanged(checked);
}

EditStateFlag* ControlSurfaceEditState::createFlag(const QString& name)
{
    auto* flag = new EditStateFlag(this);
    flag->setObjectName(name);
    mFlags.insert(name, flag);
    return flag;
}

EditStateObjectOffset* ControlSurfaceEditState::createOffset(const QString& name, int pageSize, bool clampsToCount)
{
    auto* offset = new EditStateObjectOffset(pageSize, clampsToCount, this);
    offset->setObjectName(name);
    mOffsets.insert(name, offset);
    return offset;
}

void EditStateObjectOffset::setOffset(int value)
{
    mOffset = value;
    emit offsetChanged();
}

void EditStateObjectOffset::setObjectCount(int count)
{
    // The inner qMax handles fewer objects than a page. With 20 objects and a page of 8, an offset
    // of 16 becomes 12; with 5 objects it becomes 0.
    if (mClampsToCount)
        mOffset = qMax(0, qMin(mOffset, qMax(count - mPageSize, 0)));
}

void ControlSurfaceEditState::setModifierPressed(int modifier, bool pressed)
{
    const int count = qMax(0, mModifierCounts.value(modifier) + (pressed ? 1 : -1));
    mModifierCounts.insert(modifier, count);
    // Two presses count 1, 2 and two releases 1, 0, so only the first press and the last release
    // emit.
    if ((count == 1 && pressed) || (count == 0 && !pressed))
        emit modifierPressed(modifier, pressed);
}

QList<ControlSurfaceBinding*> ControlSurfaceEditState::allBindings() const
{
    return mBindingsController ? mBindingsController->allBindings() : QList<ControlSurfaceBinding*>();
}

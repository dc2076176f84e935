/*
 * Lights a control from a selection model and changes that model when the control is used. The
 * mode decides whether the light follows the current object, the current object of a selection of
 * several, or membership of the selection. Input only writes to the model; the light follows from
 * the model's signals, which bind connects. A change of either link runs bind again.
 */
#include "ControlSurfaces/SelectionBindingDelegate.h"

#include "ControlSurfaces/ControlSurfaceEditState.h"
#include "ControlSurfaces/ControlSurfaceLink.h"
#include "ManagedObject.h"
#include "ManagedObjectSelectionModel.h"

SelectionBindingDelegate::SelectionBindingDelegate(
    SelectionModelLink* selectionModelLink, ObjectLink* link, int mode, QObject* parent)
    : ControlSurfaceBindingDelegate(parent)
    , mLink(link)
    , mSelectionModelLink(selectionModelLink)
    , mMode(mode)
{
    if (selectionModelLink)
        connect(selectionModelLink, &SelectionModelLink::selectionModelChanged, this,
            &SelectionBindingDelegate::bind);
    if (link)
        connect(link, &ObjectLink::objectChanged, this, &SelectionBindingDelegate::bind);
}

void SelectionBindingDelegate::bind()
{
    // bind also runs when only the object changes; without this the same model would be connected
    // again and each signal handled twice.
    if (mSelectionModel)
        disconnect(mSelectionModel.data(), nullptr, this, nullptr);
    mSelectionModel = mSelectionModelLink ? mSelectionModelLink->selectionModel() : nullptr;
    if (!mSelectionModel) {
        emit controlValueChanged(false);
        return;
    }
    if (mMode == Current || mMode == CurrentOfSeveral) {
        connect(mSelectionModel.data(), &ManagedObjectSelectionModel::currentChanged, this,
            &SelectionBindingDelegate::updateCurrent);
        // The size of the selection can change while the current object stays, and
        // CurrentOfSeveral depends on that size.
        connect(mSelectionModel.data(), &ManagedObjectSelectionModel::selectionChanged, this,
            &SelectionBindingDelegate::updateCurrent);
        updateCurrent();
    } else if (mMode == Selected) {
        connect(mSelectionModel.data(), &ManagedObjectSelectionModel::selectionChanged, this,
            &SelectionBindingDelegate::updateSelection);
        updateSelection();
    }
}

void SelectionBindingDelegate::updateCurrent()
{
    QObject* object = mLink ? mLink->target() : nullptr;
    ManagedObject* current = mSelectionModel ? mSelectionModel->current() : nullptr;
    bool lit = current && current == object;
    // lit can be true only with a model, so the short circuit also guards the dereference. With
    // one object selected the result is false.
    if (mMode == CurrentOfSeveral)
        lit = lit && mSelectionModel->selection().size() > 1;
    emit controlValueChanged(lit);
}

void SelectionBindingDelegate::updateSelection()
{
    emit controlValueChanged(isSelected());
}

bool SelectionBindingDelegate::isSelected() const
{
    if (mMode != Selected || !mSelectionModel)
        return false;
    auto* object = qobject_cast<ManagedObject*>(mLink ? mLink->target() : nullptr);
    return object && mSelectionModel->selection().contains(object);
}

void SelectionBindingDelegate::setValueFromControl(const QVariant& value)
{
    Q_UNUSED(value);
    auto* object = qobject_cast<ManagedObject*>(mLink ? mLink->target() : nullptr);
    if (!mSelectionModel || !object)
        return;
    if (mMode == Current || mMode == CurrentOfSeveral) {
        // The current object is always one of those selected: a strip outside the selection
        // becomes the selection, so that every view of it shows the same current object.
        if (!mSelectionModel->selection().contains(object))
            mSelectionModel->setSelection({ object });
        mSelectionModel->setCurrent(object);
        return;
    }
    if (mMode != Selected)
        return;
    bool extend = isModifierPressed(ControlSurfaceEditState::ModifierShift);
    if (!extend) {
        // Another strip's Select held down on a selected strip extends the selection too.
        for (ControlSurfaceBindingDelegate* sibling : pressedSiblings()) {
            // The cast is unchecked, so pressedSiblings must return delegates of this class only.
            // isSelected is false in other modes, so a held control of another mode does not
            // extend the selection.
            auto* held = static_cast<SelectionBindingDelegate*>(sibling);
            if (held != this && held->isSelected()) {
                extend = true;
                break;
            }
        }
    }
    if (isSelected() || !extend)
        mSelectionModel->setSelection({});
    // With A and B selected, pressing an unselected C gives A, B and C when extend is set, and C
    // alone when it isn't. The object joins the selection before it becomes current.
    mSelectionModel->addToSelection(object);
    mSelectionModel->setCurrent(object);
}

/*
 * Asks the user once a work state has completed and passes the answer on: a conflict choice goes
 * out as a signal, a submit choice calls the unit's check-in or unlock. Either prompt leaves the
 * item list empty.
 */
#include "SourceControlUserInputDelegate.h"

#include "SourceControl/SourceControlUnitOfWork.h"
#include "SourceControl/SubmitItem.h"

SourceControlUserInputDelegate::SourceControlUserInputDelegate(SourceControlDataSet* dataSet, QObject* parent)
    : QObject(parent)
    , mDataSet(dataSet)
{
}

SourceControlUserInputDelegate::~SourceControlUserInputDelegate()
{
    qDeleteAll(mItems);
}

void SourceControlUserInputDelegate::setItemsToSubmit(const QList<SubmitItem*>& items)
{
    const QList<SubmitItem*> old = mItems;
    mItems = items;
    // An item in both lists survives, so the new list may overlap the old one.
    for (SubmitItem* item : old) {
        if (!items.contains(item))
            delete item;
    }
}

void SourceControlUserInputDelegate::clearItems()
{
    mDescription.clear();
    setItemsToSubmit({});
}

void SourceControlUserInputDelegate::promptForItemsConflictResolutionMethod()
{
    if (mConflictItems.isEmpty()) {
        clearItems();
        emit conflictResolutionMethodSelected();
        return;
    }
    if (showConflictDialog())
        emit conflictResolutionMethodSelected();
    else
        emit conflictResolutionCancelled();
    // These pointers refer to items that clearItems() deletes, so they are dropped first.
    clearConflictItems();
    clearItems();
}

void SourceControlUserInputDelegate::promptForItemsToSubmit()
{
    if (mItems.isEmpty())
        return;
    mDescription.clear();
    const bool submit = showSubmitDialog();
    if (mUnit) {
        if (submit)
            mUnit->checkIn();
        else
            mUnit->unlockPendingChanges();
    }
    // Cleared last, since work states read the items and the description.
    clearItems();
}

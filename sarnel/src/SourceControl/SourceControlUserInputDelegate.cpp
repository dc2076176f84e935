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

void SourceControlUserInputDelegate::setItems(const QList<SubmitItem*>& items)
{
    const QList<SubmitItem*> old = mItems;
    mItems = items;
    for (SubmitItem* item : old) {
        if (!items.contains(item))
            delete item;
    }
}

void SourceControlUserInputDelegate::promptForItemsConflictResolutionMethod()
{
    if (mConflictItems.isEmpty()) {
        emit conflictResolutionMethodSelected();
        return;
    }
    if (promptForConflictResolution())
        emit conflictResolutionMethodSelected();
    else
        emit conflictResolutionCancelled();
    mConflictItems.clear();
}

void SourceControlUserInputDelegate::promptForItemsToSubmit()
{
    if (mItems.isEmpty())
        return;
    mDescription.clear();
    const bool submit = promptForSubmit();
    if (!mUnit)
        return;
    if (submit)
        mUnit->checkIn();
    else
        mUnit->unlockPendingChanges();
}

#include "MixerStripPropertyFlipLogic.h"

#include "BulkEditModel.h"

MixerStripPropertyFlipLogic::MixerStripPropertyFlipLogic(BulkEditModel* bulkEditModel, QObject* parent)
    : QObject(parent)
    , mBulkEditModel(bulkEditModel)
{
}

BulkEditModel* MixerStripPropertyFlipLogic::bulkEditModel() const
{
    return mBulkEditModel.data();
}

void MixerStripPropertyFlipLogic::flipTo(QObject* object, const QByteArray& propertyName)
{
    mObject = object;
    mPropertyName = propertyName;
    emit flippedChanged(true);
}

void MixerStripPropertyFlipLogic::clearFlip()
{
    mObject = nullptr;
    mPropertyName.clear();
    emit flippedChanged(false);
}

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

#include "MorvikDecoder.h"

#include "ManagedObject.h"

MorvikDecoder::MorvikDecoder(QIODevice* device)
    : mDevice(device)
{
}

MorvikDecoder::~MorvikDecoder()
{
    mVector.clear();
    mList.clear();
    for (auto& lookup : mLookups)
        lookup.clear();
    mObject.reset();
}

ManagedObject* MorvikDecoder::decodeProject(ModelManager*)
{
    return nullptr;
}

ManagedObject* MorvikDecoder::decodeWorkspace(ModelManager*, const QString&)
{
    return nullptr;
}

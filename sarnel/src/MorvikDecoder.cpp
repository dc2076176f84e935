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

#pragma once

#include "ManagedObject.h"

// An asset whose audio is encoded per platform (audio files, the master asset folder): it
// holds one encoding setting per platform in "encodingSettings". Only the type so far.
class EncodableAsset : public ManagedObject
{
    Q_OBJECT
public:
    EncodableAsset();
    ~EncodableAsset() override;
};

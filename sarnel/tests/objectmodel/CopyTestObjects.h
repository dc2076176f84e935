#pragma once

#include "ManagedObject.h"

// An audio asset of the copy tests whose file is missing when its "missing" flag is set.
class AudioAsset : public ManagedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE AudioAsset() = default;
    bool isMissing() const override { return boolPropertyValue("missing"); }
};

#pragma once

#include "AutomatableObject.h"

// One property of one object captured by a snapshot. Only the type so far.
class SnapshotProperty : public AutomatableObject
{
    Q_OBJECT
public:
    RuntimeObject* runtimeObject() const override { return nullptr; }
};

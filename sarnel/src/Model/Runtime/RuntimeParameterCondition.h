#pragma once

#include "RuntimeObject.h"

// The twin of a trigger condition on a parameter. Stand-in: it keeps its links ("owner", the
// twin of the instrument or region it conditions, and "parameter") and creates nothing.
class RuntimeParameterCondition : public RuntimeObject
{
    Q_OBJECT
public:
    explicit RuntimeParameterCondition(QObject* parent)
        : RuntimeObject(parent)
    {
        registerLink("owner", mOwner);
        registerLink("parameter", mParameter);
    }

    RuntimeLinkTo<RuntimeObject> mOwner;
    RuntimeLinkTo<RuntimeObject> mParameter;
};

#pragma once

#include "ManagedObject.h"

// The only object of a file whose root object a migration dropped: the loader treats such a
// stub file as holding nothing of the project.
class ObsoleteObject : public ManagedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE ObsoleteObject();
    ~ObsoleteObject() override;
};

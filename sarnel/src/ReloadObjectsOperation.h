#pragma once

#include "ThreadOperation.h"

// Re-reads the file of an Inserted or Removed object on the GUI thread.
class ReloadObjectsOperation : public ThreadOperation
{
    Q_OBJECT
public:
    explicit ReloadObjectsOperation(ManagedObject* object);

protected:
    void run() override;
};

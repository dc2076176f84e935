#pragma once

#include "ThreadOperation.h"

// Reads the files of NotLoaded objects on the GUI thread while the caller waits.
class LoadObjectsOperation : public ThreadOperation
{
    Q_OBJECT
public:
    explicit LoadObjectsOperation(ManagedObject* object);
    explicit LoadObjectsOperation(const QList<ManagedObject*>& objects);

protected:
    void run() override;

private:
    void keepLoadable(ManagedObject* object);
};

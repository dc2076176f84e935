#pragma once

#include "DeferredLoadWork.h"

#include <QElapsedTimer>
#include <QObject>

class ManagedObjectDataSetRegistry;

// Guards one load: lazy loading is off and the unit of work ignores changes while it
// lives, the interface is repainted now and then as the load progresses, and the work model
// hooks put off while reading is done before the unit of work follows changes again.
class LoadScope : public QObject
{
    Q_OBJECT
public:
    explicit LoadScope(ManagedObjectDataSetRegistry* registry);
    ~LoadScope() override;

private:
    void pumpEvents();

    ManagedObjectDataSetRegistry* mRegistry;
    bool mWasIgnoringChanges = false;
    bool mWasLazyLoadingEnabled = true;
    QElapsedTimer mPumpTimer;
    DeferredLoadWork::Scope mDeferredWork;
};

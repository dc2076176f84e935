#pragma once

#include "DeferredLoadWork.h"

#include <QElapsedTimer>
#include <QObject>

class ManagedObjectDataSetRegistry;

// Guards one load: lazy loading is off, the unit of work ignores changes and undo recording is
// suspended while it lives (a file read in the middle of an edit is no step of that edit's macro:
// undoing the edit must not take the objects read out of the graph), the interface is repainted now
// and then as the load progresses, and the work model hooks put off while reading is done before the
// unit of work follows changes again. When the outermost scope of the registry ends, the objects read
// run their didLoad hooks.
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
    bool mWasUndoSuspended = false;
    int mUncaughtExceptions = 0;
    QElapsedTimer mPumpTimer;
    DeferredLoadWork::Scope mDeferredWork;
};

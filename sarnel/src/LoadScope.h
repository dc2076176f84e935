#pragma once

#include <QElapsedTimer>
#include <QObject>

class ManagedObjectDataSetRegistry;

// Guards one load: lazy loading is off and the unit of work ignores changes while it
// lives, and the interface is repainted now and then as the load progresses.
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
};

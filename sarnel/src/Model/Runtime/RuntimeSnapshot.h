#pragma once

#include "RuntimeEvent.h"

class RuntimeEventMasterBus;

// The twin of a snapshot: a runtime event that carries a snapshot model, with a master bus of
// its own and no input from the project mixer. It mirrors the snapshot's behaviour (override
// or blend) and its priority among the project's snapshots.
class RuntimeSnapshot : public RuntimeEvent
{
    Q_OBJECT
public:
    RuntimeSnapshot(const QUuid& id, RuntimeEventHost* host, QObject* owner);
    ~RuntimeSnapshot() override;

    int behavior() const { return mBehavior; }
    int priority() const { return mPriority; }
    // Stored, and pushed while valid: blending exactly for 1 (Blend).
    void setBehavior(int behavior);
    void setPriority(int priority);
    // The snapshot model of the twin's runtime event.
    Zevo::SnapshotHandle snapshotHandle();
    RuntimeEventMasterBus* privateMasterBus() const { return mMasterBus; }

    bool isSnapshot() const override { return true; }

    // Roles of the ids derived from the snapshot's own.
    static const QUuid snapshotModelRole;
    static const QUuid masterBusRole;

protected:
    Zevo::EventHandle createEventHandle() override;
    void createRuntime(Zevo::Manager* manager) override;

private:
    void pushBehavior();
    void pushPriority();

    RuntimeEventMasterBus* mMasterBus;
    int mBehavior = 0;
    int mPriority = 0;
};

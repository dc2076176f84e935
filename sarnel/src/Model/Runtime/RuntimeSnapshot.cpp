#include "RuntimeSnapshot.h"

#include "RuntimeAutomationScale.h"
#include "RuntimeEventMasterBus.h"
#include "RuntimeGuid.h"
#include "ZevoErrors.h"

#include "zevo_runtime_manager.h"

const QUuid RuntimeSnapshot::snapshotModelRole(QStringLiteral("{9b8f058f-e215-491b-808b-ba061f27afd8}"));
const QUuid RuntimeSnapshot::masterBusRole(QStringLiteral("{44dc1587-6b49-42fe-905d-6983c57b6b8f}"));

namespace {
// The runtime's snapshot mode the tool auditions with.
constexpr int AuditionSnapshotMode = 3;
} // namespace

RuntimeSnapshot::RuntimeSnapshot(const QUuid& id, RuntimeEventHost* host, QObject* owner)
    : RuntimeEvent(id, host, owner)
    , mMasterBus(nullptr)
{
    // A snapshot routes no audio into the project mixer.
    removeLink("input");
    mMasterBus = new RuntimeEventMasterBus(QUuid_munge(id, masterBusRole), this);
    // The event's "eventMasterBus" link mirrors this one, so it follows.
    mMasterBus->mOwnerOfEventMasterBus.setTarget(this);
}

RuntimeSnapshot::~RuntimeSnapshot()
{
    mMasterBus->mOwnerOfEventMasterBus.setTarget(nullptr);
}

void RuntimeSnapshot::setBehavior(int behavior)
{
    mBehavior = behavior;
    if (isValid())
        pushBehavior();
}

void RuntimeSnapshot::setPriority(int priority)
{
    mPriority = priority;
    if (isValid())
        pushPriority();
}

Zevo::SnapshotHandle RuntimeSnapshot::snapshotHandle()
{
    return eventHandle().snapshot();
}

Zevo::EventHandle RuntimeSnapshot::createEventHandle()
{
    Zevo::EventHandle handle;
    if (Zevo::Manager* runtime = runtimeManager())
        LOG_ZEVO_ERROR(runtime->createEvent(
            QUuid_toZevoGuid(id()), QUuid_toZevoGuid(QUuid_munge(id(), snapshotModelRole)), &handle));
    return handle;
}

void RuntimeSnapshot::createRuntime(Zevo::Manager* manager)
{
    RuntimeEvent::createRuntime(manager);
    pushBehavior();
    pushPriority();
    // Neither tested nor logged: the runtime keeps its own mode when it refuses.
    snapshotHandle().setResolution(AuditionSnapshotMode);
}

void RuntimeSnapshot::pushBehavior()
{
    LOG_ZEVO_ERROR(snapshotHandle().setBlendingSnapshot(mBehavior == 1));
}

void RuntimeSnapshot::pushPriority()
{
    LOG_ZEVO_ERROR(snapshotHandle().setPriority(mPriority));
}

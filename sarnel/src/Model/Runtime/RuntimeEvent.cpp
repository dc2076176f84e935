#include "RuntimeEvent.h"

RuntimeEvent::RuntimeEvent(const QUuid& id, RuntimeEventHost* host, QObject* owner)
    : RuntimeObject(id, owner)
    , mHost(host)
{
    registerLink("input", mInput);
}

#include "RuntimeStrip.h"

RuntimeBus* RuntimeBus::output() const
{
    return mOutput.get();
}

RuntimeVCA::RuntimeVCA(const QUuid& id, QObject* owner)
    : RuntimeStrip(id, owner)
    , mSlaveLinks(this, staticMetaObject, "addValidSlave(RuntimeStrip*)", "removeValidSlave(RuntimeStrip*)", "RuntimeStrip")
{
}

void RuntimeVCA::addValidSlave(RuntimeStrip* slave)
{
    if (slave && !mSlaves.contains(slave))
        mSlaves.append(slave);
}

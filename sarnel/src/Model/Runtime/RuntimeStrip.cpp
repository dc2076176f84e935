#include "RuntimeStrip.h"

RuntimeBus* RuntimeBus::output() const
{
    return qobject_cast<RuntimeBus*>(linkTarget("output"));
}

void RuntimeVCA::addSlave(RuntimeStrip* slave)
{
    if (slave && !mSlaves.contains(slave))
        mSlaves.append(slave);
}

#include "RuntimeVCA.h"

#include "RuntimeGuid.h"
#include "ZevoErrors.h"

#include "zevo_runtime_manager.h"

RuntimeVCA::RuntimeVCA(const QUuid& id, QObject* owner)
    : RuntimeStrip(id, owner)
    , mSlaveLinks(this, staticMetaObject, "addValidSlave(RuntimeStrip*)", "removeValidSlave(RuntimeStrip*)", "RuntimeStrip")
{
}

Zevo::PropertyHandle RuntimeVCA::propertyHandle(const QString& propertyName)
{
    if (propertyName == QLatin1String("volume"))
        return mVCAHandle.volume();
    return Zevo::PropertyHandle();
}

void RuntimeVCA::createRuntime(Zevo::Manager* runtime)
{
    if (runtime)
        LOG_ZEVO_ERROR(runtime->createVCA(QUuid_toZevoGuid(id()), &mVCAHandle));
    // The slaves join through the link set once this twin counts as valid.
    RuntimeStrip::createRuntime(runtime);
}

void RuntimeVCA::destroyRuntime()
{
    LOG_ZEVO_ERROR(mVCAHandle.destroy());
    mVCAHandle = Zevo::VCAHandle();
    mSlaves.clear();
}

void RuntimeVCA::addValidSlave(RuntimeStrip* slave)
{
    if (!slave || mSlaves.contains(slave))
        return;
    mSlaves.append(slave);
    // A refusal (a slave already under this VCA, or one above it) is logged; the slave stays listed.
    if (Zevo::MixerStripHandle* strip = slave->mixerStripHandle())
        LOG_ZEVO_ERROR(mVCAHandle.strips().add(*strip));
}

void RuntimeVCA::removeValidSlave(RuntimeStrip* slave)
{
    if (!mSlaves.removeAll(slave))
        return;
    if (Zevo::MixerStripHandle* strip = slave->mixerStripHandle())
        LOG_ZEVO_ERROR(mVCAHandle.strips().remove(*strip));
}

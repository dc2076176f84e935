#include "RuntimeSendEffect.h"

#include "RuntimeGuid.h"
#include "RuntimeStrip.h"
#include "ZevoErrors.h"

#include "zevo_runtime_manager.h"

RuntimeSendEffect::RuntimeSendEffect(const QUuid& id, QObject* owner)
    : RuntimeEffect(id, owner)
{
    registerLink("mixerReturn", mReturn);
}

Zevo::PropertyHandle RuntimeSendEffect::propertyHandle(const QString& propertyName)
{
    if (propertyName == QLatin1String("level"))
        return mSendEffectHandle.sendLevel();
    return Zevo::PropertyHandle();
}

void RuntimeSendEffect::setLevel(float level)
{
    mLevel = level;
    if (isValid())
        LOG_ZEVO_ERROR(mSendEffectHandle.setSendLevel(level));
}

void RuntimeSendEffect::setSolo(bool solo)
{
    mSolo = solo;
    if (isValid())
        LOG_ZEVO_ERROR(mSendEffectHandle.setSolo(solo));
}

void RuntimeSendEffect::createRuntime(Zevo::Manager* runtime)
{
    if (runtime)
        LOG_ZEVO_ERROR(runtime->createSendEffect(QUuid_toZevoGuid(id()), &mSendEffectHandle));
    if (RuntimeReturnBus* target = mReturn.get())
        LOG_ZEVO_ERROR(mSendEffectHandle.connect(target->busWithSendsHandle()));
    if (isValid()) {
        LOG_ZEVO_ERROR(mSendEffectHandle.setSendLevel(mLevel));
        LOG_ZEVO_ERROR(mSendEffectHandle.setSolo(mSolo));
    }
    attachToChain();
}

void RuntimeSendEffect::destroyRuntime()
{
    detachFromChain();
    if (!Zevo::guidIsValid(mSendEffectHandle.id()))
        return;
    LOG_ZEVO_ERROR(mSendEffectHandle.disconnect());
    LOG_ZEVO_ERROR(mSendEffectHandle.destroy());
    mSendEffectHandle = Zevo::SendEffectHandle();
}

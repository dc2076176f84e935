#include "RuntimeBuiltInEffect.h"

#include "RuntimeBuiltInParameterMap.h"
#include "RuntimeGuid.h"
#include "ZevoErrors.h"

#include "zevo_runtime_manager.h"

#include <QByteArray>
#include <QVarLengthArray>

RuntimeAbstractBuiltInEffect::RuntimeAbstractBuiltInEffect(const QUuid& id, QObject* owner)
    : RuntimeEffect(id, owner)
{
}

const Zevo::EffectHandle& RuntimeAbstractBuiltInEffect::effectHandle() const
{
    return mBuiltInEffectHandle;
}

Zevo::PropertyHandle RuntimeAbstractBuiltInEffect::propertyHandle(const QString& propertyName)
{
    const int index = propertyIndex(propertyName);
    if (index < 0)
        return Zevo::PropertyHandle();
    return static_cast<const Zevo::ParameterizedEffectHandle&>(mBuiltInEffectHandle).parameter(index).value();
}

void RuntimeAbstractBuiltInEffect::setPropertyValue(const QString& name, const QVariant& value)
{
    const int index = propertyIndex(name);
    if (index < 0)
        return;
    mPropertyValues.insert(index, value);
    ++mParameterSendCount;
    pushPropertyValue(index);
}

void RuntimeAbstractBuiltInEffect::pushPropertyValue(int index)
{
    if (!isValid())
        return;
    const QVariant value = mPropertyValues.value(index);
    Zevo::EffectParameterHandle parameter
        = static_cast<const Zevo::ParameterizedEffectHandle&>(mBuiltInEffectHandle).parameter(index);
    // Fire and forget: a refused value leaves the parameter as it was, and the runtime logs it.
    switch (int(value.type())) {
    case QMetaType::Int:
        parameter.setValueInt(value.toInt());
        break;
    case QMetaType::Float:
        parameter.setValueFloat(value.toFloat());
        break;
    case QMetaType::Bool:
        parameter.setValueBool(value.toBool());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        parameter.setValueData(bytes.constData(), bytes.size());
        break;
    }
    default:
        break;
    }
}

void RuntimeAbstractBuiltInEffect::createRuntime(Zevo::Manager* runtime)
{
    if (runtime)
        LOG_ZEVO_ERROR(runtime->createBuiltInEffect(QUuid_toZevoGuid(id()), dspType(), &mBuiltInEffectHandle));
    // In index order, so that every run pushes the same model the same way.
    QVarLengthArray<int, 32> indices;
    for (auto it = mPropertyValues.cbegin(); it != mPropertyValues.cend(); ++it)
        indices.append(it.key());
    std::sort(indices.begin(), indices.end());
    for (int index : indices)
        pushPropertyValue(index);
    attachToChain();
}

void RuntimeAbstractBuiltInEffect::destroyRuntime()
{
    detachFromChain();
    // An effect the engine could not make leaves nothing to destroy.
    if (Zevo::guidIsValid(mBuiltInEffectHandle.id()))
        LOG_ZEVO_ERROR(mBuiltInEffectHandle.destroy());
    mBuiltInEffectHandle = Zevo::BuiltInEffectHandle();
}

RuntimeBuiltInEffect::RuntimeBuiltInEffect(const QUuid& id, int kind, QObject* owner)
    : RuntimeAbstractBuiltInEffect(id, owner)
    , mKind(kind)
{
}

int RuntimeBuiltInEffect::dspType() const
{
    return RuntimeBuiltInParameterMap::dspType(mKind);
}

int RuntimeBuiltInEffect::propertyIndex(const QString& name) const
{
    return RuntimeBuiltInParameterMap::propertyIndex(mKind, name);
}

QString RuntimeBuiltInEffect::propertyName(int index) const
{
    return RuntimeBuiltInParameterMap::propertyName(mKind, index);
}

const ZEVO_DSP_DESCRIPTION* RuntimeBuiltInEffect::dspDescription() const
{
    return RuntimeBuiltInParameterMap::dspDescription(mKind);
}

int RuntimeBuiltInEffect::engineUnitType(int kind)
{
    return RuntimeBuiltInParameterMap::dspType(kind);
}

int RuntimeBuiltInEffect::parameterIndex(int kind, const QString& propertyName)
{
    return RuntimeBuiltInParameterMap::propertyIndex(kind, propertyName);
}

#include "RuntimeBuiltInEffect.h"

#include "RuntimeBuiltInParameterMap.h"
#include "RuntimeGuid.h"
#include "ZevoErrors.h"

#include "zevo_runtime_manager.h"

#include <QByteArray>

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
    // A dragged control or an automation sends one name many times in a row, mostly the very
    // same string.
    if (!name.isSharedWith(mLastName) && name != mLastName) {
        mLastName = name;
        mLastIndex = propertyIndex(name);
    }
    setParameterValue(mLastIndex, value);
}

void RuntimeAbstractBuiltInEffect::setParameterValue(int index, const QVariant& value)
{
    if (index < 0)
        return;
    if (size_t(index) >= mPropertyValues.size())
        mPropertyValues.resize(size_t(index) + 1);
    mPropertyValues[size_t(index)].store(value);
    ++mParameterSendCount;
    pushPropertyValue(index);
}

void RuntimeAbstractBuiltInEffect::StoredValue::store(const QVariant& value)
{
    // Numbers sit unshared in the variant's own storage under their type id: read there, a
    // value costs no call into the library.
    const QVariant::DataPtr& data = value.data_ptr();
    const int numberType = data.is_shared ? int(QMetaType::UnknownType) : int(data.type);
    switch (numberType) {
    case QMetaType::Int:
        number.i = data.data.i;
        break;
    case QMetaType::Float:
        number.f = data.data.f;
        break;
    case QMetaType::Bool:
        number.b = data.data.b;
        break;
    default:
        type = value.userType();
        other = value;
        hasOther = true;
        return;
    }
    type = numberType;
    if (hasOther) {
        other = QVariant();
        hasOther = false;
    }
}

QVariant RuntimeAbstractBuiltInEffect::StoredValue::toVariant() const
{
    switch (type) {
    case QMetaType::Int:
        return QVariant(number.i);
    case QMetaType::Float:
        return QVariant(number.f);
    case QMetaType::Bool:
        return QVariant(number.b);
    default:
        return other;
    }
}

void RuntimeAbstractBuiltInEffect::pushPropertyValue(int index)
{
    if (!isValid())
        return;
    // An effect the engine could not make has nothing to take the value.
    if (!mHasRuntimeEffect || index < 0 || size_t(index) >= mPropertyValues.size())
        return;
    const StoredValue& value = mPropertyValues[size_t(index)];
    Zevo::EffectParameterHandle& parameter = parameterHandle(index);
    // Fire and forget: a refused value leaves the parameter as it was, and the runtime logs it.
    switch (value.type) {
    case QMetaType::Int:
        parameter.setValueInt(value.number.i);
        break;
    case QMetaType::Float:
        parameter.setValueFloat(value.number.f);
        break;
    case QMetaType::Bool:
        parameter.setValueBool(value.number.b);
        break;
    case QMetaType::QByteArray: {
        const QByteArray& bytes = *static_cast<const QByteArray*>(value.other.constData());
        parameter.setValueData(bytes.constData(), bytes.size());
        break;
    }
    default:
        break;
    }
}

Zevo::EffectParameterHandle& RuntimeAbstractBuiltInEffect::parameterHandle(int index)
{
    if (size_t(index) >= mParameterHandles.size())
        mParameterHandles.resize(size_t(index) + 1);
    Zevo::EffectParameterHandle& handle = mParameterHandles[size_t(index)];
    if (handle.parameterIndex() != index)
        handle = static_cast<const Zevo::ParameterizedEffectHandle&>(mBuiltInEffectHandle).parameter(index);
    return handle;
}

void RuntimeAbstractBuiltInEffect::createRuntime(Zevo::Manager* runtime)
{
    mParameterHandles.clear();
    if (runtime)
        LOG_ZEVO_ERROR(runtime->createBuiltInEffect(QUuid_toZevoGuid(id()), dspType(), &mBuiltInEffectHandle));
    mHasRuntimeEffect = Zevo::guidIsValid(mBuiltInEffectHandle.id());
    // In index order, so that every run pushes the same model the same way.
    for (size_t index = 0; index < mPropertyValues.size(); ++index) {
        if (mPropertyValues[index].isSet())
            pushPropertyValue(int(index));
    }
    attachToChain();
}

void RuntimeAbstractBuiltInEffect::destroyRuntime()
{
    detachFromChain();
    // An effect the engine could not make leaves nothing to destroy.
    if (Zevo::guidIsValid(mBuiltInEffectHandle.id()))
        LOG_ZEVO_ERROR(mBuiltInEffectHandle.destroy());
    mBuiltInEffectHandle = Zevo::BuiltInEffectHandle();
    mHasRuntimeEffect = false;
    mParameterHandles.clear();
}

RuntimeBuiltInEffect::RuntimeBuiltInEffect(const QUuid& id, int kind, QObject* owner)
    : RuntimeAbstractBuiltInEffect(id, owner)
    , mKind(static_cast<BuiltInEffectKind>(kind))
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

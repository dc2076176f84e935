#include "RuntimeEffectPlugins.h"

#include "RuntimeGuid.h"
#include "RuntimePluginSound.h"
#include "ZevoErrors.h"

#include "zevo_runtime_manager.h"

#include <QByteArray>

RuntimePluginEffect::RuntimePluginEffect(const QUuid& id, QObject* owner)
    : RuntimeEffect(id, owner)
{
    registerLink("plugin", mPlugin);
}

void RuntimePluginEffect::createRuntime(Zevo::Manager* runtime)
{
    if (runtime && mPlugin)
        LOG_ZEVO_ERROR(runtime->createPluginEffect(
            QUuid_toZevoGuid(id()), mPlugin->sessionIdentifier().toLatin1().data(), &mPluginEffectHandle));
    if (Zevo::guidIsValid(mPluginEffectHandle.id()))
        LOG_ZEVO_ERROR(mPluginEffectHandle.setName(mName.toUtf8().data()));
    attachToChain();
}

void RuntimePluginEffect::destroyRuntime()
{
    detachFromChain();
    if (!Zevo::guidIsValid(mPluginEffectHandle.id()))
        return;
    LOG_ZEVO_ERROR(mPluginEffectHandle.destroy());
    mPluginEffectHandle = Zevo::PluginEffectHandle();
}

RuntimePluginParameter::RuntimePluginParameter(const QUuid& id, int parameterType, QObject* parent)
    : RuntimeAutomatableObject(id, parent)
    , mParameterType(parameterType)
{
    registerLink("owner", mOwner);
}

Zevo::EffectParameterHandle RuntimePluginParameter::runtimeEffectProperty() const
{
    const Zevo::ParameterizedEffectHandle* effect = nullptr;
    if (auto* pluginEffect = qobject_cast<RuntimePluginEffect*>(owner()))
        effect = &pluginEffect->pluginEffectHandle();
    else if (auto* pluginSound = qobject_cast<RuntimePluginSound*>(owner()))
        effect = &pluginSound->pluginEffectHandle();
    if (!effect || !Zevo::guidIsValid(Zevo::mixinIdOf(*effect)))
        return Zevo::EffectParameterHandle();
    // Found by its present name on every push: a plug-in may reorder its parameters.
    const QByteArray name = mName.toUtf8();
    const int count = effect->parameterCount();
    for (int index = 0; index < count; ++index) {
        Zevo::EffectParameterHandle parameter = effect->parameter(index);
        const char* parameterName = parameter.name();
        if (parameterName && name == parameterName)
            return parameter;
    }
    return Zevo::EffectParameterHandle();
}

Zevo::PropertyHandle RuntimePluginParameter::propertyHandle(const QString& propertyName)
{
    if (propertyName == QLatin1String("value"))
        return runtimeEffectProperty().value();
    return Zevo::PropertyHandle();
}

Zevo::PropertyOwnerInstance* RuntimePluginParameter::playbackInstance()
{
    auto* effect = qobject_cast<RuntimePluginEffect*>(mOwner.target());
    return effect ? effect->playbackInstance() : nullptr;
}

void RuntimePluginParameter::setValue(const QVariant& value)
{
    mValue = value;
    if (isValid())
        pushValue();
}

void RuntimePluginParameter::createRuntime(Zevo::Manager*)
{
    pushValue();
}

void RuntimePluginParameter::pushValue()
{
    const QVariant& value = mValue;
    switch (mParameterType) {
    case Float:
        LOG_ZEVO_ERROR(runtimeEffectProperty().setValueFloat(value.toFloat()));
        break;
    case Int:
        LOG_ZEVO_ERROR(runtimeEffectProperty().setValueInt(value.toInt()));
        break;
    case Bool:
        LOG_ZEVO_ERROR(runtimeEffectProperty().setValueBool(value.toBool()));
        break;
    case Data: {
        const QByteArray bytes = value.toByteArray();
        LOG_ZEVO_ERROR(runtimeEffectProperty().setValueData(bytes.data(), bytes.length()));
        break;
    }
    default:
        return;
    }
    // Floats and the engine's own data types never change the plug-in's layout.
    if (mParameterType == Int || mParameterType == Bool || (mParameterType == Data && mDataType >= 0)) {
        if (auto* pluginEffect = qobject_cast<RuntimePluginEffect*>(owner()))
            emit pluginEffect->outputFormatChanged();
        else if (auto* pluginSound = qobject_cast<RuntimePluginSound*>(owner()))
            pluginSound->updateOutputFormat();
    }
}

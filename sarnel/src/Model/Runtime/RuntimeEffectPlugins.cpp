/*
 * Builds the runtime effect behind a plug-in effect and feeds parameter values into it. An effect
 * is created from the session identifier of its linked plug-in and then attached to the chain;
 * teardown goes the other way round. A parameter twin keeps its own value and, on each push, looks
 * up the matching runtime parameter through its owner, which is either a plug-in effect or a
 * plug-in sound. A value set while the parameter twin is not valid is only stored, and
 * createRuntime pushes it later.
 */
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
    // With the handle emptied, a repeated teardown returns early and parameter lookups through
    // this effect find nothing until the next build.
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
    // Both kinds of owner give their effect as a parameterized effect handle, so one search serves
    // both. An owner of another kind, or none, leaves the pointer null.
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
        // The comparison is of exact UTF-8 bytes, so case matters, and the first match wins when
        // two parameters share a name.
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

void RuntimePluginParameter::reportPush(int result, const char* expression, int line)
{
    // A success forgets the last failure, so the same failure is logged anew if it returns:
    // failure 5, 5, success, 5 logs twice.
    if (result == ZEVO_OK) {
        mReportedFailure = ZEVO_OK;
        return;
    }
    if (result == mReportedFailure)
        return;
    mReportedFailure = result;
    logZevoError(result, expression, SARNEL_SOURCE_NAME, line);
}

void RuntimePluginParameter::pushValue()
{
    const QVariant& value = mValue;
    switch (mParameterType) {
    case Float:
        reportPush(runtimeEffectProperty().setValueFloat(value.toFloat()),
            "runtimeEffectProperty().setValueFloat(value.toFloat())", __LINE__);
        break;
    case Int:
        reportPush(runtimeEffectProperty().setValueInt(value.toInt()),
            "runtimeEffectProperty().setValueInt(value.toInt())", __LINE__);
        break;
    case Bool:
        reportPush(runtimeEffectProperty().setValueBool(value.toBool()),
            "runtimeEffectProperty().setValueBool(value.toBool())", __LINE__);
        break;
    case Data: {
        // The local array keeps the bytes alive for the length of the call below.
        const QByteArray bytes = value.toByteArray();
        reportPush(runtimeEffectProperty().setValueData(bytes.data(), bytes.length()),
            "runtimeEffectProperty().setValueData(value.toByteArray().data(), value.toByteArray().length())", __LINE__);
        break;
    }
    default:
        // None and unknown types push nothing and also skip the layout notice below.
        return;
    }
    // Floats and the engine's own data types never change the plug-in's layout.
    if (mParameterType == Int || mParameterType == Bool || (mParameterType == Data && mDataType >= 0)) {
        // The notice goes out whatever the push returned. A Data parameter with the default data
        // type 0 gives it, one with a negative type does not.
        if (auto* pluginEffect = qobject_cast<RuntimePluginEffect*>(owner()))
            emit pluginEffect->outputFormatChanged();
        else if (auto* pluginSound = qobject_cast<RuntimePluginSound*>(owner()))
            pluginSound->updateOutputFormat();
    }
}

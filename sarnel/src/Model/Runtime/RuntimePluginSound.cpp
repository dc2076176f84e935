/*
 * Wraps a registered plug-in in an effect instrument and keeps the instrument's output layout in
 * step with the plug-in. Creation runs from effect to instrument to layout, then reports the
 * format and lets the base class finish; destruction goes the other way. The effect handle is used
 * for naming and layout queries, the instrument handle for the layout itself.
 */
#include "RuntimePluginSound.h"

#include "RuntimeAutomationScale.h"
#include "RuntimeGuid.h"
#include "SoundSystem.h"
#include "ZevoErrors.h"

#include "zevo_runtime_manager.h"

namespace {

// Mixed into a plug-in sound's id to give its plug-in effect's id.
const QUuid kPluginEffectRole(QStringLiteral("{f07c4ad4-6b77-48af-bfd1-df088356dd7d}"));

} // namespace

RuntimePluginSound::RuntimePluginSound(const QUuid& id, QObject* parent)
    : RuntimeSound(id, parent)
{
    registerLink("plugin", mPlugin);
}

QUuid RuntimePluginSound::pluginEffectId() const
{
    // Derived from the sound's own id, so the same sound gets the same effect id at each creation,
    // distinct from the id its instrument uses.
    return QUuid_munge(id(), kPluginEffectRole);
}

void RuntimePluginSound::setName(const QString& name)
{
    mName = name;
    if (isValid())
        LOG_ZEVO_ERROR(mPluginEffectHandle.setName(mName.toUtf8().constData()));
}

void RuntimePluginSound::updateOutputFormat()
{
    if (!isValid())
        return;
    // The format is read on both sides of the update so that a parameter change that leaves it
    // alone is not reported.
    const int before = outputFormat();
    updateOutputChannelLayout();
    const int after = outputFormat();
    if (after != before)
        reportOutputFormat(after);
}

void RuntimePluginSound::updateOutputChannelLayout()
{
    SoundSystem* system = soundSystem();
    // The layout stays 2 if the query writes nothing. A result of 0 is replaced by the system's
    // speaker mode below.
    int newLayout = 2;
    LOG_ZEVO_ERROR(system->runtime()->getOutputChannelLayoutForInputChannelLayout(
        mPluginEffectHandle.id(), 0, &newLayout));
    LOG_ZEVO_ERROR(mEffectInstrumentHandle.setOutputChannelLayout(
        newLayout == 0 ? system->speakerMode() : newLayout, 0xffffffffu));
}

bool RuntimePluginSound::computeValidity()
{
    // createRuntime reads the identifier through this link without testing it, so the link has to
    // be part of validity.
    return mPlugin.isValid() && RuntimeSound::computeValidity();
}

void RuntimePluginSound::createRuntime(Zevo::Manager* runtime)
{
    LOG_ZEVO_ERROR(runtime->createPluginEffect(QUuid_toZevoGuid(pluginEffectId()),
        mPlugin->sessionIdentifier().toLatin1().constData(), &mPluginEffectHandle));
    LOG_ZEVO_ERROR(runtime->createEffectInstrument(QUuid_toZevoGuid(id()), mPluginEffectHandle, &mEffectInstrumentHandle));
    // Pushes a name that was set before the effect existed, which setName could only store.
    LOG_ZEVO_ERROR(mPluginEffectHandle.setName(mName.toUtf8().constData()));
    updateOutputChannelLayout();
    reportOutputFormat(outputFormat());
    RuntimeSound::createRuntime(runtime);
}

void RuntimePluginSound::destroyRuntime()
{
    RuntimeSound::destroyRuntime();
    // The instrument goes before the effect it uses.
    LOG_ZEVO_ERROR(mEffectInstrumentHandle.destroy());
    LOG_ZEVO_ERROR(mPluginEffectHandle.destroy());
}

#pragma once

#include "RuntimePlugin.h"
#include "RuntimeSound.h"

// The twin of a plug-in instrument: an effect instrument around a plug-in effect of the
// registered plug-in. Its output layout is what the plug-in makes of the default input.
class RuntimePluginSound : public RuntimeSound
{
    Q_OBJECT
public:
    RuntimePluginSound(const QUuid& id, QObject* parent);

    const Zevo::InstrumentHandle& instrumentHandle() const override { return mEffectInstrumentHandle; }
    const Zevo::RoutableHandle& routableHandle() const override { return mEffectInstrumentHandle; }
    const Zevo::PluginEffectHandle& pluginEffectHandle() const { return mPluginEffectHandle; }
    QString name() const { return mName; }
    // The id of the plug-in effect: the sound's id with every field mixed with a fixed id.
    QUuid pluginEffectId() const;

public slots:
    void setName(const QString& name);
    // A parameter of the plug-in changed: its output layout may have too.
    void updateOutputFormat();

protected:
    bool computeValidity() override;
    void createRuntime(Zevo::Manager* manager) override;
    void destroyRuntime() override;

public:
    RuntimeLinkTo<RuntimePlugin> mPlugin;

private:
    void updateOutputChannelLayout();

    Zevo::EffectInstrumentHandle mEffectInstrumentHandle;
    Zevo::PluginEffectHandle mPluginEffectHandle;
    QString mName;
};

#pragma once

#include "RuntimeEffect.h"
#include "RuntimePlugin.h"

#include <QString>
#include <QVariant>

// Twins of plug-in effects and of their parameters (the plug-in library's twin is RuntimePlugin).

// A plug-in effect: runs the plug-in its library's twin has registered (link "plugin"), so it is
// absent from the runtime while the library is not loaded.
class RuntimePluginEffect : public RuntimeEffect
{
    Q_OBJECT
public:
    RuntimePluginEffect(const QUuid& id, QObject* owner);

    const Zevo::EffectHandle& effectHandle() const override { return mPluginEffectHandle; }
    const Zevo::PluginEffectHandle& pluginEffectHandle() const { return mPluginEffectHandle; }
    RuntimePlugin* plugin() const { return mPlugin.get(); }
    void setPlugin(RuntimePlugin* plugin) { mPlugin.setTarget(plugin); }
    // The plug-in the effect runs; empty while its library names no loaded plug-in.
    QString sessionIdentifier() const { return mPlugin ? mPlugin->sessionIdentifier() : QString(); }

    RuntimeLinkTo<RuntimePlugin> mPlugin;

protected:
    void createRuntime(Zevo::Manager* runtime) override;
    void destroyRuntime() override;

private:
    Zevo::PluginEffectHandle mPluginEffectHandle;
    QString mName;
};

// One parameter of a plug-in effect or plug-in sound (link "owner"): pushes its value into the
// owner's runtime effect parameter of the same name, in the parameter's type.
class RuntimePluginParameter : public RuntimeAutomatableObject
{
    Q_OBJECT
public:
    enum PluginParameterType
    {
        Float = 0,
        Int = 1,
        Bool = 2,
        Data = 3,
        None = 4,
    };

    RuntimePluginParameter(const QUuid& id, int parameterType, QObject* parent);

    int kind() const { return mParameterType; }
    QString name() const { return mName; }
    void setName(const QString& name) { mName = name; }
    QVariant value() const { return mValue; }
    // Stores the value and pushes it while valid; a parameter other than a float or an engine
    // data type may change the plug-in's output layout, so the owner re-evaluates it.
    void setValue(const QVariant& value);
    int dataType() const { return mDataType; }
    void setDataType(int type) { mDataType = type; }
    RuntimeObject* owner() const { return mOwner.target(); }
    void setOwner(RuntimeObject* owner) { mOwner.setTarget(owner); }

    // The owner's runtime effect parameter named as this one; the empty handle when none is.
    Zevo::EffectParameterHandle runtimeEffectProperty() const;
    // "value": the runtime parameter's property.
    Zevo::PropertyHandle propertyHandle(const QString& propertyName) override;
    // A plug-in effect's instance, which holds the parameter's live value; none for a plug-in
    // sound's parameter.
    Zevo::PropertyOwnerInstance* playbackInstance() override;

    RuntimeLink mOwner;

protected:
    void createRuntime(Zevo::Manager* runtime) override;
    void destroyRuntime() override { }

private:
    void pushValue();
    // Logs a failed push unless the same failure was the last one logged: a plug-in that
    // refuses the parameter's type refuses every value, and a drag pushes one per step.
    void reportPush(int result, const char* expression, int line);

    int mParameterType;
    int mDataType = 0;
    QString mName;
    QVariant mValue;
    // The failure last logged; cleared by a push that succeeds.
    int mReportedFailure = 0;
};

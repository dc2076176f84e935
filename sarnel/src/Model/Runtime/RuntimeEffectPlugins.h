#pragma once

#include "RuntimeEffect.h"
#include "RuntimePlugin.h"

#include <QPointer>
#include <QString>
#include <QVariant>

// Twins of plug-in parameters and plug-in effects (the record's twin is RuntimePlugin). Stand-ins
// until the runtime bridge exists: they keep what they are told and create no runtime plug-in.

// One parameter: its engine type, name and value, and the effect or sound it belongs to
// (link "owner").
class RuntimePluginParameter : public RuntimeObject
{
    Q_OBJECT
public:
    RuntimePluginParameter(const QUuid& id, int kind, QObject* parent)
        : RuntimeObject(id, parent)
        , mKind(kind)
    {
    }

    int kind() const { return mKind; }
    QString name() const { return mName; }
    void setName(const QString& name) { mName = name; }
    QVariant value() const { return mValue; }
    void setValue(const QVariant& value) { mValue = value; }
    int dataType() const { return mDataType; }
    void setDataType(int type) { mDataType = type; }
    RuntimeObject* owner() const { return mOwner.data(); }
    void setOwner(RuntimeObject* owner) { mOwner = owner; }

private:
    int mKind;
    QString mName;
    QVariant mValue;
    int mDataType = 0;
    QPointer<RuntimeObject> mOwner;
};

// A plug-in effect: runs the plug-in its record's twin names (link "plugin").
class RuntimePluginEffect : public RuntimeEffect
{
    Q_OBJECT
public:
    using RuntimeEffect::RuntimeEffect;

    RuntimePlugin* plugin() const { return mPlugin.data(); }
    void setPlugin(RuntimePlugin* plugin) { mPlugin = plugin; }
    // The plug-in the effect would run; empty while the record names no loaded plug-in.
    QString sessionIdentifier() const { return mPlugin ? mPlugin->sessionIdentifier() : QString(); }

private:
    QPointer<RuntimePlugin> mPlugin;
};

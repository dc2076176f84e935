#pragma once

#include "RuntimeBuiltInParameterMap.h"
#include "RuntimeEffect.h"

#include <QVariant>

#include <vector>

struct ZEVO_DSP_DESCRIPTION;

// The twin of an effect the engine implements as one of its DSPs: it makes a built-in effect of
// the kind's DSP type and keeps every property value under the DSP parameter index its name
// drives, pushing each while valid and all of them when the effect is made.
class RuntimeAbstractBuiltInEffect : public RuntimeEffect
{
    Q_OBJECT
public:
    RuntimeAbstractBuiltInEffect(const QUuid& id, QObject* owner);

    // The engine DSP type the twin creates.
    virtual int dspType() const = 0;
    // The DSP parameter a property name drives; -1 for a name the twin does not send.
    virtual int propertyIndex(const QString& name) const = 0;

    const Zevo::EffectHandle& effectHandle() const override;
    Zevo::PropertyHandle propertyHandle(const QString& propertyName) override;

    // Stores the value under the name's index and pushes it; a name outside the map is ignored.
    void setPropertyValue(const QString& name, const QVariant& value) override;
    // The same by DSP parameter index, for a caller that looked the index up once; a negative
    // index is ignored.
    void setParameterValue(int index, const QVariant& value);
    QVariant propertyValue(const QString& name) const override { return parameterValue(propertyIndex(name)); }
    // Pushes the stored value of the DSP parameter while valid, by the value's type: int, float,
    // bool or byte array; any other type pushes nothing. The runtime refuses a value of another
    // type than the parameter's, so the models send each in its parameter's type.
    void pushPropertyValue(int index);
    // The last value stored for the DSP parameter; invalid when none was.
    QVariant parameterValue(int index) const
    {
        return index >= 0 && size_t(index) < mPropertyValues.size() ? mPropertyValues[size_t(index)].toVariant()
                                                                      : QVariant();
    }
    // How many values reached a DSP parameter so far, repeats included.
    int parameterSendCount() const { return mParameterSendCount; }

protected:
    void createRuntime(Zevo::Manager* runtime) override;
    void destroyRuntime() override;

private:
    // The runtime parameter's handle, made once per index so that it keeps its resolved effect.
    Zevo::EffectParameterHandle& parameterHandle(int index);

    // A stored value: int, float and bool as plain numbers, so that a stream of values from a
    // dragged control or an automation is stored and pushed without variant calls; any other
    // value (byte arrays, types the runtime refuses) as given.
    struct StoredValue
    {
        void store(const QVariant& value);
        QVariant toVariant() const;
        bool isSet() const { return type != QMetaType::UnknownType; }

        int type = QMetaType::UnknownType;
        union {
            int i;
            float f;
            bool b;
        } number = { 0 };
        QVariant other;
        bool hasOther = false;
    };

    // By DSP parameter index; unset where none was given.
    std::vector<StoredValue> mPropertyValues;
    // The engine made the effect (the handle's id is valid).
    bool mHasRuntimeEffect = false;
    std::vector<Zevo::EffectParameterHandle> mParameterHandles;
    Zevo::BuiltInEffectHandle mBuiltInEffectHandle;
    QString mLastName;
    int mLastIndex = -1;
    int mParameterSendCount = 0;
};

// The twin of a built-in effect model of one of the 23 kinds, its DSP type and parameter map
// fixed by the kind.
class RuntimeBuiltInEffect : public RuntimeAbstractBuiltInEffect
{
    Q_OBJECT
public:
    // `kind` is a BuiltInEffectKind; one outside 0..22 has DSP type 0 and no parameters.
    RuntimeBuiltInEffect(const QUuid& id, int kind, QObject* owner);

    BuiltInEffectKind kind() const { return mKind; }
    int typeIndex() const { return mKind; }
    int dspType() const override;
    int propertyIndex(const QString& name) const override;
    // The property name the kind's map sends to the DSP parameter; empty when none does.
    QString propertyName(int index) const;
    // The engine's description of the DSP for the kinds whose deck is built from it.
    const ZEVO_DSP_DESCRIPTION* dspDescription() const;

    // The engine's DSP type for a kind; 0 for a kind outside the table.
    static int engineUnitType(int kind);
    // The DSP parameter of a property of the kind; -1 when the name has none.
    static int parameterIndex(int kind, const QString& propertyName);

private:
    BuiltInEffectKind mKind;
};

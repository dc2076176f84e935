#pragma once

#include "RuntimeEffect.h"

#include <map>

// The twin of a built-in effect: the engine unit type of its type index, and each forwarded
// property kept under the engine parameter index that its name maps to. Stand-in until the
// runtime bridge exists: no engine unit is made, so the values are only kept.
class RuntimeBuiltInEffect : public RuntimeEffect
{
    Q_OBJECT
public:
    RuntimeBuiltInEffect(const QUuid& id, int typeIndex, QObject* owner);

    int typeIndex() const { return mTypeIndex; }
    // The engine's unit type for a type index; 0 for an index outside the table.
    static int engineUnitType(int typeIndex);
    // The engine parameter of a property of the type; -1 when the name has none.
    static int parameterIndex(int typeIndex, const QString& propertyName);

    void setPropertyValue(const QString& name, const QVariant& value) override;
    // The last value kept for the engine parameter, invalid when none was sent.
    QVariant parameterValue(int index) const;
    // How many values reached an engine parameter so far (repeats included).
    int parameterSendCount() const { return mParameterSendCount; }

private:
    int mTypeIndex;
    std::map<int, QVariant> mParameters;
    int mParameterSendCount = 0;
};

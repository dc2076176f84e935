#include "RuntimeBuiltInEffect.h"

namespace {

// The engine unit type of each built-in type index, in type-index order.
constexpr int EngineUnitTypes[] = { 33, 14, 18, 6, 8, 5, 11, 3, 36, 12, 19, 27, 35, 28, 30, 32, 34, 9, 26, 20,
    13, 22, 17 };

enum TypeIndex
{
    ChannelMix = 0
};

int channelMixParameter(const QString& name)
{
    if (name == QLatin1String("outputGrouping"))
        return 0;
    // "gainNN" drives parameter NN + 1.
    if (name.size() == 6 && name.startsWith(QLatin1String("gain"))) {
        bool ok = false;
        const int channel = name.midRef(4).toInt(&ok);
        if (ok && channel >= 0 && channel < 32)
            return channel + 1;
    }
    return -1;
}

} // namespace

RuntimeBuiltInEffect::RuntimeBuiltInEffect(const QUuid& id, int typeIndex, QObject* owner)
    : RuntimeEffect(id, owner)
    , mTypeIndex(typeIndex)
{
}

int RuntimeBuiltInEffect::engineUnitType(int typeIndex)
{
    constexpr int count = static_cast<int>(sizeof(EngineUnitTypes) / sizeof(EngineUnitTypes[0]));
    return typeIndex >= 0 && typeIndex < count ? EngineUnitTypes[typeIndex] : 0;
}

int RuntimeBuiltInEffect::parameterIndex(int typeIndex, const QString& propertyName)
{
    // The other types' tables come with their effect classes.
    if (typeIndex == ChannelMix)
        return channelMixParameter(propertyName);
    return -1;
}

void RuntimeBuiltInEffect::setPropertyValue(const QString& name, const QVariant& value)
{
    RuntimeEffect::setPropertyValue(name, value);
    const int index = parameterIndex(mTypeIndex, name);
    if (index >= 0)
        mParameters[index] = value;
}

QVariant RuntimeBuiltInEffect::parameterValue(int index) const
{
    const auto it = mParameters.find(index);
    return it == mParameters.end() ? QVariant() : it->second;
}

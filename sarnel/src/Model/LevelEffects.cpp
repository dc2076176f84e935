/*
 * Defines the editing scales, defaults and combining behaviours of three level effects, and the
 * points where a value changes form on its way out. Each effect returns a static descriptor table,
 * built on the first call and shared by all its instances. The table keys are the same names that
 * the typed accessors read and write, so a renamed key has to change in both places.
 */
#include "LevelEffects.h"

#include "Model/BoolPropertyDescriptor.h"
#include "Model/BuiltInEffectScales.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/MillisecondPropertyDescriptor.h"
#include "Model/UnitPropertyDescriptor.h"

#include <QtEndian>

CompressorEffect::CompressorEffect()
    : BuiltInEffect(2)
{
}

const PropertyDescriptorSet::DescriptorTable& CompressorEffect::descriptorTable() const
{
    // Scale points pair a control position with a value. On the attack scale, positions 2, 3 and 4
    // give 1, 10 and 100 ms, so equal travel multiplies the time by ten there. The last step is
    // shorter: 4.5 gives 500 ms.
    static const PropertyDescriptorSet::SharedTable table({
        { "threshold",
            new DecibelPropertyDescriptor(QStringLiteral("Threshold"), 0.0f,
                piecewiseScale({ { 0.0f, -60.0f }, { 2.0f, -40.0f }, { 5.0f, -20.0f }, { 9.0f, 0.0f } }), Minimum) },
        { "ratio",
            new FloatPropertyDescriptor(QStringLiteral("Ratio"), 2.5f,
                piecewiseScale({ { 0.0f, 1.0f }, { 1.0f, 2.0f }, { 2.0f, 5.0f }, { 3.0f, 10.0f }, { 4.0f, 20.0f },
                    { 5.0f, 50.0f } }),
                Maximum) },
        { "attackTime",
            new MillisecondPropertyDescriptor(QStringLiteral("Attack"), 20.0f,
                piecewiseScale(
                    { { 1.5f, 0.1f }, { 2.0f, 1.0f }, { 3.0f, 10.0f }, { 4.0f, 100.0f }, { 4.5f, 500.0f } }),
                Average) },
        { "releaseTime",
            new MillisecondPropertyDescriptor(QStringLiteral("Release"), 200.0f,
                piecewiseScale({ { 1.0f, 10.0f }, { 2.0f, 100.0f }, { 3.0f, 1000.0f }, { 3.5f, 5000.0f } }), Average) },
        { "gain",
            new DecibelPropertyDescriptor(
                QStringLiteral("Gain"), 0.0f, piecewiseScale({ { 0.0f, -30.0f }, { 1.0f, 30.0f } }), Additive) },
        // Resetting the control turns linking off, although an unset flag links.
        { "linkChannels", new BoolPropertyDescriptor(QStringLiteral("Channels"), false) },
        { "sidechainEnabled", new BoolPropertyDescriptor(QStringLiteral("Sidechain"), false) },
    });
    return table.table();
}

QVariant CompressorEffect::valueForTwin(const QByteArray& name, const QVariant& value) const
{
    // The other properties take the base class's form.
    if (name != "sidechainEnabled")
        return BuiltInEffect::valueForTwin(name, value);
    QByteArray flag(4, '\0');
    // On gives the bytes 1, 0, 0, 0 and off gives four zeros, whatever the byte order of the host.
    qToLittleEndian<qint32>(value.toBool() ? 1 : 0, flag.data());
    return flag;
}

LimiterEffect::LimiterEffect()
    : BuiltInEffect(6)
{
}

CurveStrategyPointer LimiterEffect::releaseCurveStrategy()
{
    // Each whole step of position multiplies the time by ten, from 1 ms at 0 to 1000 ms at 3. The
    // one curve object is shared by all callers.
    static const CurveStrategyPointer scale
        = piecewiseScale({ { 0.0f, 1.0f }, { 1.0f, 10.0f }, { 2.0f, 100.0f }, { 3.0f, 1000.0f } });
    return scale;
}

const PropertyDescriptorSet::DescriptorTable& LimiterEffect::descriptorTable() const
{
    // Input gain runs from 0 to 12 dB and the ceiling from -12 to 0 dB, so at their 0 dB defaults
    // neither changes the level.
    static const PropertyDescriptorSet::SharedTable table({
        { "boost", new DecibelPropertyDescriptor(QStringLiteral("Input"), 0.0f, linearScale(0.0f, 12.0f), Average) },
        { "ceiling",
            new DecibelPropertyDescriptor(QStringLiteral("Ceiling"), 0.0f, linearScale(-12.0f, 0.0f), Minimum) },
        { "release",
            new MillisecondPropertyDescriptor(QStringLiteral("Release"), 10.0f, releaseCurveStrategy(), Average) },
        { "linkChannels", new BoolPropertyDescriptor(QStringLiteral("Channels"), false) },
    });
    return table.table();
}

void LimiterEffect::propertyForwarded(const QByteArray& name, const QVariant& value)
{
    // The stored "release" announces itself as the release time.
    emitChangedSignal(name == "release" ? QByteArrayLiteral("releaseTime") : name, value);
}

DistortionEffect::DistortionEffect()
    : BuiltInEffect(17)
{
}

const PropertyDescriptorSet::DescriptorTable& DistortionEffect::descriptorTable() const
{
    // One level from 0 to 1 with a default of 0.5.
    static const PropertyDescriptorSet::SharedTable table({
        { "level", new UnitPropertyDescriptor(QStringLiteral("Level"), QString(), 0.5f, linearScale(0.0f, 1.0f), Average) },
    });
    return table.table();
}

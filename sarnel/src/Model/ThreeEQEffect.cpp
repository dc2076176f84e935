/*
 * Defines the property descriptors of a three-band equaliser and of a transceiver. Most sit in a
 * static table per class, built on first use and handed to the base through descriptorTable(). The
 * equaliser's two crossovers live in static descriptors of their own, which
 * registerPropertyDescriptors() adds to each effect by hand and forwardsProperty() names by hand.
 */
#include "ThreeEQEffect.h"

#include "Model/BoolPropertyDescriptor.h"
#include "Model/BuiltInEffectScales.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/FrequencyPropertyDescriptor.h"
#include "Model/IntPropertyDescriptor.h"

#include <memory>

ThreeEQEffect::ThreeEQEffect()
    : BuiltInEffect(13)
{
}

CurveStrategyPointer ThreeEQEffect::crossoverCurveStrategy()
{
    // Each pair ties a place on the scale to a frequency, rising from 10 to 22000. The low default
    // of 400 sits on the point 2.0; the high default of 4000 falls between 6.0 (3200) and 7.0
    // (5500).
    static const CurveStrategyPointer scale = piecewiseScale({ { 0.0f, 10.0f }, { 1.0f, 100.0f }, { 2.0f, 400.0f },
        { 3.0f, 750.0f }, { 4.0f, 1250.0f }, { 5.0f, 2000.0f }, { 6.0f, 3200.0f }, { 7.0f, 5500.0f },
        { 8.0f, 10000.0f }, { 9.0f, 18000.0f }, { 9.3f, 22000.0f } });
    return scale;
}

FloatPropertyDescriptor* ThreeEQEffect::lowCrossoverDescriptor()
{
    // The static pointer owns the descriptor, so callers must not delete what they get.
    static const std::unique_ptr<FloatPropertyDescriptor> descriptor(
        new FrequencyPropertyDescriptor(QStringLiteral("X-Low"), 400.0f, crossoverCurveStrategy(), Average));
    return descriptor.get();
}

FloatPropertyDescriptor* ThreeEQEffect::highCrossoverDescriptor()
{
    static const std::unique_ptr<FloatPropertyDescriptor> descriptor(
        new FrequencyPropertyDescriptor(QStringLiteral("X-High"), 4000.0f, crossoverCurveStrategy(), Average));
    return descriptor.get();
}

const PropertyDescriptorSet::DescriptorTable& ThreeEQEffect::descriptorTable() const
{
    // Built once and shared by the instances, so a change to a descriptor here would show in all
    // of them. The slope's default of 1 picks "24dB".
    static const PropertyDescriptorSet::SharedTable table({
        { "lowGain", new DecibelPropertyDescriptor(QStringLiteral("Low"), 0.0f, stripVolumeScale(), DecibelAdditive) },
        { "midGain", new DecibelPropertyDescriptor(QStringLiteral("Mid"), 0.0f, stripVolumeScale(), DecibelAdditive) },
        { "highGain", new DecibelPropertyDescriptor(QStringLiteral("High"), 0.0f, stripVolumeScale(), DecibelAdditive) },
        { "crossoverSlope",
            new EnumPropertyDescriptor(QStringLiteral("Slope"), 1,
                { QStringLiteral("12dB"), QStringLiteral("24dB"), QStringLiteral("48dB") }, false) },
    });
    return table.table();
}

void ThreeEQEffect::registerPropertyDescriptors()
{
    // These two are absent from descriptorTable(), so without these lines the effect would have no
    // descriptors for its crossovers.
    descriptorSet().addDescriptor("lowCrossover", lowCrossoverDescriptor());
    descriptorSet().addDescriptor("highCrossover", highCrossoverDescriptor());
    BuiltInEffect::registerPropertyDescriptors();
}

bool ThreeEQEffect::forwardsProperty(const QByteArray& name) const
{
    return name == "lowCrossover" || name == "highCrossover" || BuiltInEffect::forwardsProperty(name);
}

TransceiverEffect::TransceiverEffect()
    : BuiltInEffect(16)
{
}

const PropertyDescriptorSet::DescriptorTable& TransceiverEffect::descriptorTable() const
{
    // Channels run from 0 to 31, and the level starts at -9 where the equaliser gains start at 0.
    static const PropertyDescriptorSet::SharedTable table({
        { "transmitMode", new BoolPropertyDescriptor(QStringLiteral("Transmit mode"), false) },
        { "level", new DecibelPropertyDescriptor(QStringLiteral("Level"), -9.0f, stripVolumeScale(), DecibelAdditive) },
        { "channel", new IntPropertyDescriptor(QStringLiteral("Channel"), 0, 0, 31, false, QString()) },
        { "speakerMode",
            new EnumPropertyDescriptor(QStringLiteral("Speaker Mode"), -1,
                { QStringLiteral("Auto"), QStringLiteral("Mono"), QStringLiteral("Stereo"), QStringLiteral("Surround") },
                -1, false) },
    });
    return table.table();
}

/*
 * Declares two built-in effects whose values live in the base's property store and not in members.
 * The equaliser's getters and setters are thin typed wrappers that look a value up by name, so the
 * strings used here must match the names under which the descriptors are registered. The
 * transceiver has no such wrappers and supplies only its descriptor table and display name.
 */
#pragma once

#include "CurveStrategy.h"
#include "Model/BuiltInEffect.h"

class FloatPropertyDescriptor;

// Three bands with a gain each, split at two crossovers of one slope.
class ThreeEQEffect : public BuiltInEffect
{
    Q_OBJECT
    Q_PROPERTY(float lowGain READ lowGain WRITE setLowGain NOTIFY lowGainChanged)
    Q_PROPERTY(float midGain READ midGain WRITE setMidGain NOTIFY midGainChanged)
    Q_PROPERTY(float highGain READ highGain WRITE setHighGain NOTIFY highGainChanged)
    Q_PROPERTY(float lowCrossover READ lowCrossover WRITE setLowCrossover NOTIFY lowCrossoverChanged)
    Q_PROPERTY(float highCrossover READ highCrossover WRITE setHighCrossover NOTIFY highCrossoverChanged)
    Q_PROPERTY(CrossoverSlope crossoverSlope READ crossoverSlope WRITE setCrossoverSlope NOTIFY crossoverSlopeChanged)
public:
    // The numbers are what the property stores, and they follow the order of the descriptor's
    // texts: 0 is "12dB", 1 is "24dB" and 2 is "48dB". Reordering one without the other would
    // change what a stored slope means.
    enum CrossoverSlope
    {
        Slope12dBPerOctave = 0,
        Slope24dBPerOctave = 1,
        Slope48dBPerOctave = 2
    };
    // Lets Qt's meta-object system turn the values into their names and back.
    Q_ENUM(CrossoverSlope)

    Q_INVOKABLE ThreeEQEffect();

    float lowGain() const { return floatPropertyValue("lowGain"); }
    float midGain() const { return floatPropertyValue("midGain"); }
    float highGain() const { return floatPropertyValue("highGain"); }
    float lowCrossover() const { return floatPropertyValue("lowCrossover"); }
    float highCrossover() const { return floatPropertyValue("highCrossover"); }
    // The stored int is cast without a range check, so a number outside 0 to 2 comes back as a
    // value with no name.
    CrossoverSlope crossoverSlope() const { return CrossoverSlope(intPropertyValue("crossoverSlope")); }
    QString uiName() const override { return QStringLiteral("3-EQ"); }

    static CurveStrategyPointer crossoverCurveStrategy();
    // One descriptor each for the whole process, outside the class table.
    static FloatPropertyDescriptor* lowCrossoverDescriptor();
    // Like its low counterpart it is shared by every caller, and stays owned by the function.
    static FloatPropertyDescriptor* highCrossoverDescriptor();

public slots:
    void setLowGain(float value) { setPropertyValue("lowGain", value); }
    void setMidGain(float value) { setPropertyValue("midGain", value); }
    void setHighGain(float value) { setPropertyValue("highGain", value); }
    void setLowCrossover(float value) { setPropertyValue("lowCrossover", value); }
    void setHighCrossover(float value) { setPropertyValue("highCrossover", value); }
    // Stored as a plain int because the getter reads it back with intPropertyValue().
    void setCrossoverSlope(ThreeEQEffect::CrossoverSlope slope) { setPropertyValue("crossoverSlope", int(slope)); }

signals:
    // The setters do not emit these themselves; they only write the property.
    void lowGainChanged(float value);
    void midGainChanged(float value);
    void highGainChanged(float value);
    void lowCrossoverChanged(float value);
    void highCrossoverChanged(float value);
    void crossoverSlopeChanged(ThreeEQEffect::CrossoverSlope slope);

protected:
    const PropertyDescriptorSet::DescriptorTable& descriptorTable() const override;
    // Adds the two crossover descriptors before the base does its own registration.
    void registerPropertyDescriptors() override;
    // Accepts the two crossover names as well as whatever the base accepts.
    bool forwardsProperty(const QByteArray& name) const override;
};

// Transmits its signal on one of 32 channels, or receives that channel's signal. Edited
// through the generic property access only; it announces no changes of its own.
class TransceiverEffect : public BuiltInEffect
{
    Q_OBJECT
public:
    Q_INVOKABLE TransceiverEffect();
    QString uiName() const override { return QStringLiteral("Transceiver"); }

protected:
    const PropertyDescriptorSet::DescriptorTable& descriptorTable() const override;
};

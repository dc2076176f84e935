#pragma once

#include "Model/BuiltInEffect.h"

// Regroups the channels of its input ("outputGrouping") with a gain per input channel
// ("gain00" to "gain31").
class ChannelMixEffect : public BuiltInEffect
{
    Q_OBJECT
public:
    Q_INVOKABLE ChannelMixEffect();

    int outputGrouping() const { return intPropertyValue("outputGrouping"); }
    void setOutputGrouping(int grouping) { setPropertyValue("outputGrouping", grouping); }
    // The gain of an input channel (0 to 31) in dB.
    float gain(int channel) const;
    void setGain(int channel, float decibels);
    static QByteArray gainPropertyName(int channel);

    QString uiName() const override { return QStringLiteral("Channel Mix"); }

protected:
    const PropertyDescriptorSet::DescriptorTable& descriptorTable() const override;
    bool forwardsProperty(const QByteArray& name) const override;
};

/*
 * Supplies the descriptor table and the forwarding test for one grouping choice and 32 channel
 * gains. The property names tie the parts together: gainPropertyName makes the names for the table
 * and the accessors, while forwardsProperty takes the same form apart again. A change to the name
 * format therefore has to be made in both.
 */
#include "ChannelMixEffect.h"

#include "Model/DecibelPropertyDescriptor.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/MixerStrip.h"

namespace {

constexpr int ChannelCount = 32;
constexpr int ChannelMixTypeIndex = 0;

} // namespace

ChannelMixEffect::ChannelMixEffect()
    : BuiltInEffect(ChannelMixTypeIndex)
{
}

QByteArray ChannelMixEffect::gainPropertyName(int channel)
{
    // Pads to two digits, so channel 7 gives "gain07" and channel 31 gives "gain31".
    return QByteArrayLiteral("gain") + QByteArray::number(channel).rightJustified(2, '0');
}

float ChannelMixEffect::gain(int channel) const
{
    return floatPropertyValue(gainPropertyName(channel));
}

void ChannelMixEffect::setGain(int channel, float decibels)
{
    // A channel outside 0 to 31 is ignored, since no gain descriptor exists for it.
    if (channel >= 0 && channel < ChannelCount)
        setPropertyValue(gainPropertyName(channel), decibels);
}

const PropertyDescriptorSet::DescriptorTable& ChannelMixEffect::descriptorTable() const
{
    // The lambda runs once, on the first call, and later calls return the same table.
    static const PropertyDescriptorSet::SharedTable table([] {
        PropertyDescriptorSet::DescriptorTable built;
        built["outputGrouping"] = new EnumPropertyDescriptor(QStringLiteral("Grouping"), 0,
            { QStringLiteral("None"), QStringLiteral("Mono"), QStringLiteral("Stereo"), QStringLiteral("Quad"),
                QStringLiteral("5.1"), QStringLiteral("7.1"), QStringLiteral("LFE") });
        for (int channel = 0; channel < ChannelCount; ++channel) {
            built[gainPropertyName(channel)] = new DecibelPropertyDescriptor(
                QStringLiteral("Gain %1").arg(channel, 2, 10, QLatin1Char('0')), 0.0f,
                MixerStrip::volumeDescriptor()->valueCurve(), DecibelAdditive);
        }
        return built;
    }());
    return table.table();
}

bool ChannelMixEffect::forwardsProperty(const QByteArray& name) const
{
    if (name == "outputGrouping")
        return true;
    // Six characters are "gain" and two digits: "gain31" yields 31 and passes, "gain32" fails the
    // range and "gainab" fails the parse.
    if (name.size() != 6 || !name.startsWith("gain"))
        return false;
    bool ok = false;
    const int channel = name.mid(4).toInt(&ok);
    return ok && channel >= 0 && channel < ChannelCount;
}

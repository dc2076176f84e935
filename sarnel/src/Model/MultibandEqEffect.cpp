/*
 * Defines the band properties of the equalizer and routes their changes. descriptorTable builds
 * four descriptors per band, with names made of a prefix and the band letter, and that same table
 * decides in propertyChanged which changes are signalled and sent to the twin.
 * createPropertyAccessor parses the name back into band and role to tie a frequency, quality or
 * gain to the filter type of its band.
 */
#include "MultibandEqEffect.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "Model/BuiltInEffectScales.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/FilterPropertyAccessor.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/FrequencyPropertyDescriptor.h"
#include "PropertyDescription.h"

namespace {

constexpr int BandCount = 5;
// Indexed by band, A first, and not in ascending order. Each default is a point of the frequency
// scale: 660 sits at position 5, 40 at 1, 11000 at 9, 160 at 3 and 2700 at 7.
const float FrequencyDefaults[BandCount] = { 660.0f, 40.0f, 11000.0f, 160.0f, 2700.0f };

// The band of a band property and its role (0 frequency, 1 quality, 2 gain); -1 for others.
int bandRole(const QByteArray& name, int* band)
{
    static const QByteArray prefixes[] = { "frequency", "quality", "gain" };
    for (int role = 0; role < 3; ++role) {
        const QByteArray& prefix = prefixes[role];
        // The name must be the prefix plus exactly one character: "gainC" gives band 2 and role 2,
        // while "gainF" gives index 5 and is rejected. The band is written only on a match.
        if (name.size() == prefix.size() + 1 && name.startsWith(prefix)) {
            const int index = name.back() - 'A';
            if (index >= 0 && index < BandCount) {
                *band = index;
                return role;
            }
        }
    }
    return -1;
}

} // namespace

MultibandEqEffect::MultibandEqEffect()
    : BuiltInEffect(8)
{
}

bool MultibandEqEffect::filterTypeHasGain(int filterType)
{
    // A range test that depends on Lowshelf, Highshelf and Peaking being consecutive, 7 to 9.
    return filterType >= Lowshelf && filterType <= Peaking;
}

QByteArray MultibandEqEffect::bandSuffix(int band)
{
    return QByteArray(1, char('A' + band));
}

CurveStrategyPointer MultibandEqEffect::frequencyCurveStrategy()
{
    static const CurveStrategyPointer scale = piecewiseScale({ { 0.0f, 20.0f }, { 1.0f, 40.0f }, { 2.0f, 80.0f },
        { 3.0f, 160.0f }, { 4.0f, 330.0f }, { 5.0f, 660.0f }, { 6.0f, 1300.0f }, { 7.0f, 2700.0f }, { 8.0f, 5400.0f },
        { 9.0f, 11000.0f }, { 10.0f, 22000.0f } });
    return scale;
}

CurveStrategyPointer MultibandEqEffect::qualityCurveStrategy()
{
    static const CurveStrategyPointer scale
        = piecewiseScale({ { 0.0f, 0.1f }, { 1.0f, 0.707f }, { 2.0f, 2.0f }, { 3.0f, 5.0f }, { 4.0f, 10.0f } });
    return scale;
}

CurveStrategyPointer MultibandEqEffect::gainCurveStrategy()
{
    // No gain change lies at position 1, the middle of the 0 to 2 range.
    static const CurveStrategyPointer scale = piecewiseScale({ { 0.0f, -30.0f }, { 1.0f, 0.0f }, { 2.0f, 30.0f } });
    return scale;
}

const PropertyDescriptorSet::DescriptorTable& MultibandEqEffect::descriptorTable() const
{
    // The lambda runs once, on the first call, and all instances share the resulting table.
    static const PropertyDescriptorSet::SharedTable table([] {
        // The position in this list is the stored filter type, so the order must match FilterType:
        // index 7 is "Lowshelf".
        const QStringList names = { QStringLiteral("Off"), QStringLiteral("LP 12dB"), QStringLiteral("LP 24dB"),
            QStringLiteral("LP 48dB"), QStringLiteral("HP 12dB"), QStringLiteral("HP 24dB"), QStringLiteral("HP 48dB"),
            QStringLiteral("Lowshelf"), QStringLiteral("Highshelf"), QStringLiteral("Peaking"),
            QStringLiteral("Bandpass"), QStringLiteral("Notch"), QStringLiteral("Allpass") };
        PropertyDescriptorSet::DescriptorTable built;
        for (int band = 0; band < BandCount; ++band) {
            const QByteArray suffix = bandSuffix(band);
            const QString letter = QString::fromLatin1(suffix);
            // Every band's control resets to "Off", band A's too.
            built["filterType" + suffix] = new EnumPropertyDescriptor(letter, 0, names, false);
            built["frequency" + suffix] = new FrequencyPropertyDescriptor(
                QStringLiteral("Freq. (%1)").arg(letter), FrequencyDefaults[band], frequencyCurveStrategy(), Average);
            built["quality" + suffix] = new FloatPropertyDescriptor(
                QStringLiteral("Q (%1)").arg(letter), 0.707f, qualityCurveStrategy(), Average);
            built["gain" + suffix] = new DecibelPropertyDescriptor(
                QStringLiteral("Gain (%1)").arg(letter), 0.0f, gainCurveStrategy(), Additive);
        }
        return built;
    }());
    return table.table();
}

void MultibandEqEffect::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray name = event->property()->description()->name;
    if (descriptorTable().count(name) > 0) {
        // The panels hear of a band change before the engine does.
        const bool isType = name.startsWith("filterType");
        // Filter types travel as int and the other band values as float, matching the parameter
        // types of the changed signals.
        const QVariant value = isType ? QVariant(event->value().toInt()) : QVariant(event->value().toFloat());
        emitChangedSignal(name, value);
        sendToTwin(QString::fromLatin1(name), value);
    }
    // Every event is passed on, whether or not it names a band property.
    MixerEffect::propertyChanged(event);
}

PropertyAccessor* MultibandEqEffect::createPropertyAccessor(const QByteArray& name, QObject* parent)
{
    int band = -1;
    const int role = bandRole(name, &band);
    if (role < 0)
        return BuiltInEffect::createPropertyAccessor(name, parent);
    // For "qualityB" this passes "filterTypeB" and role 1; filter types themselves take the base
    // path above.
    return new FilterPropertyAccessor(this, name, "filterType" + bandSuffix(band), role, parent);
}

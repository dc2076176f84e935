/*
 * Declares the typed face of the five-band equalizer: each band value is reachable as a Qt
 * property, a getter, a slot and a signal, all resting on a named property in the base class
 * storage. No band value is held in a member here. A setter only writes the named property; the
 * signals and the runtime twin are served from propertyChanged. The letter at the end of a name is
 * the band, and the strings must match the names that descriptorTable builds, so a new band value
 * has to be added in both places.
 */
#pragma once

#include "CurveStrategy.h"
#include "Model/BuiltInEffect.h"

// Five independent bands, A to E, each a filter type with frequency, quality and gain. The
// accessors it hands to controls make a band property read-only while the band's type gives
// it no meaning.
class MultibandEqEffect : public BuiltInEffect
{
    Q_OBJECT
    Q_PROPERTY(FilterType filterTypeA READ filterTypeA WRITE setFilterTypeA NOTIFY filterTypeAChanged)
    Q_PROPERTY(FilterType filterTypeB READ filterTypeB WRITE setFilterTypeB NOTIFY filterTypeBChanged)
    Q_PROPERTY(FilterType filterTypeC READ filterTypeC WRITE setFilterTypeC NOTIFY filterTypeCChanged)
    Q_PROPERTY(FilterType filterTypeD READ filterTypeD WRITE setFilterTypeD NOTIFY filterTypeDChanged)
    Q_PROPERTY(FilterType filterTypeE READ filterTypeE WRITE setFilterTypeE NOTIFY filterTypeEChanged)
    Q_PROPERTY(float frequencyA READ frequencyA WRITE setFrequencyA NOTIFY frequencyAChanged)
    Q_PROPERTY(float frequencyB READ frequencyB WRITE setFrequencyB NOTIFY frequencyBChanged)
    Q_PROPERTY(float frequencyC READ frequencyC WRITE setFrequencyC NOTIFY frequencyCChanged)
    Q_PROPERTY(float frequencyD READ frequencyD WRITE setFrequencyD NOTIFY frequencyDChanged)
    Q_PROPERTY(float frequencyE READ frequencyE WRITE setFrequencyE NOTIFY frequencyEChanged)
    Q_PROPERTY(float qualityA READ qualityA WRITE setQualityA NOTIFY qualityAChanged)
    Q_PROPERTY(float qualityB READ qualityB WRITE setQualityB NOTIFY qualityBChanged)
    Q_PROPERTY(float qualityC READ qualityC WRITE setQualityC NOTIFY qualityCChanged)
    Q_PROPERTY(float qualityD READ qualityD WRITE setQualityD NOTIFY qualityDChanged)
    Q_PROPERTY(float qualityE READ qualityE WRITE setQualityE NOTIFY qualityEChanged)
    Q_PROPERTY(float gainA READ gainA WRITE setGainA NOTIFY gainAChanged)
    Q_PROPERTY(float gainB READ gainB WRITE setGainB NOTIFY gainBChanged)
    Q_PROPERTY(float gainC READ gainC WRITE setGainC NOTIFY gainCChanged)
    Q_PROPERTY(float gainD READ gainD WRITE setGainD NOTIFY gainDChanged)
    Q_PROPERTY(float gainE READ gainE WRITE setGainE NOTIFY gainEChanged)
public:
    // The numbers are the stored property values and also the indexes into the display names in
    // descriptorTable. Reordering or inserting a type changes what an already stored number means
    // and shifts the labels, so the list of names must change together with this one.
    enum FilterType
    {
        // The reset value of every band, shown as "Off".
        Disabled = 0,
        Lowpass12dB = 1,
        Lowpass24dB = 2,
        Lowpass48dB = 3,
        Highpass12dB = 4,
        Highpass24dB = 5,
        Highpass48dB = 6,
        // First of the three types with a gain. filterTypeHasGain tests the range from here to
        // Peaking, so a type placed between them counts as having a gain.
        Lowshelf = 7,
        Highshelf = 8,
        Peaking = 9,
        // From here on filterTypeHasGain is false again, as it is for the values 0 to 6.
        Bandpass = 10,
        Notch = 11,
        Allpass = 12
    };
    // Registers the enumerators with Qt's meta-object system, so that their names can be looked up
    // at run time.
    Q_ENUM(FilterType)

    Q_INVOKABLE MultibandEqEffect();

    // The type is stored as a plain int; the cast does not check that the number belongs to an
    // enumerator.
    FilterType filterTypeA() const { return FilterType(intPropertyValue("filterTypeA")); }
    FilterType filterTypeB() const { return FilterType(intPropertyValue("filterTypeB")); }
    FilterType filterTypeC() const { return FilterType(intPropertyValue("filterTypeC")); }
    FilterType filterTypeD() const { return FilterType(intPropertyValue("filterTypeD")); }
    FilterType filterTypeE() const { return FilterType(intPropertyValue("filterTypeE")); }
    // Frequencies lie on a scale from 20 to 22000; the bands default to 660, 40, 11000, 160 and
    // 2700 for A to E.
    float frequencyA() const { return floatPropertyValue("frequencyA"); }
    float frequencyB() const { return floatPropertyValue("frequencyB"); }
    float frequencyC() const { return floatPropertyValue("frequencyC"); }
    float frequencyD() const { return floatPropertyValue("frequencyD"); }
    float frequencyE() const { return floatPropertyValue("frequencyE"); }
    // Qualities lie on a scale from 0.1 to 10 and default to 0.707 in every band.
    float qualityA() const { return floatPropertyValue("qualityA"); }
    float qualityB() const { return floatPropertyValue("qualityB"); }
    float qualityC() const { return floatPropertyValue("qualityC"); }
    float qualityD() const { return floatPropertyValue("qualityD"); }
    float qualityE() const { return floatPropertyValue("qualityE"); }
    // Gains lie on a scale from -30 to 30 and default to 0, whatever the filter type of the band.
    float gainA() const { return floatPropertyValue("gainA"); }
    float gainB() const { return floatPropertyValue("gainB"); }
    float gainC() const { return floatPropertyValue("gainC"); }
    float gainD() const { return floatPropertyValue("gainD"); }
    float gainE() const { return floatPropertyValue("gainE"); }
    QString uiName() const override { return QStringLiteral("Multiband EQ"); }

    // Shelves and peaking filters use a gain; the graph follows the gain of those bands.
    static bool filterTypeHasGain(int filterType);
    // "A" to "E" for the bands 0 to 4.
    static QByteArray bandSuffix(int band);
    // Maps control positions 0 to 10 to frequencies that roughly double with each step, such as
    // 330 at 4 and 660 at 5. The curve is created once and shared by all callers, like the two
    // below.
    static CurveStrategyPointer frequencyCurveStrategy();
    // Positions 0 to 4; the default of 0.707 is the point at position 1.
    static CurveStrategyPointer qualityCurveStrategy();
    static CurveStrategyPointer gainCurveStrategy();

    // Frequencies, qualities and gains get accessors that follow their band's filter type.
    PropertyAccessor* createPropertyAccessor(const QByteArray& name, QObject* parent) override;

public slots:
    // The enum is written out with its class in slots and signals because moc records signatures
    // as text, and string-based connections compare that text. The value is stored as int, the
    // form that the getters and propertyChanged read.
    void setFilterTypeA(MultibandEqEffect::FilterType type) { setPropertyValue("filterTypeA", int(type)); }
    void setFilterTypeB(MultibandEqEffect::FilterType type) { setPropertyValue("filterTypeB", int(type)); }
    void setFilterTypeC(MultibandEqEffect::FilterType type) { setPropertyValue("filterTypeC", int(type)); }
    void setFilterTypeD(MultibandEqEffect::FilterType type) { setPropertyValue("filterTypeD", int(type)); }
    void setFilterTypeE(MultibandEqEffect::FilterType type) { setPropertyValue("filterTypeE", int(type)); }
    // The float setters pass the value on as it is; no range is enforced at this level.
    void setFrequencyA(float value) { setPropertyValue("frequencyA", value); }
    void setFrequencyB(float value) { setPropertyValue("frequencyB", value); }
    void setFrequencyC(float value) { setPropertyValue("frequencyC", value); }
    void setFrequencyD(float value) { setPropertyValue("frequencyD", value); }
    void setFrequencyE(float value) { setPropertyValue("frequencyE", value); }
    void setQualityA(float value) { setPropertyValue("qualityA", value); }
    void setQualityB(float value) { setPropertyValue("qualityB", value); }
    void setQualityC(float value) { setPropertyValue("qualityC", value); }
    void setQualityD(float value) { setPropertyValue("qualityD", value); }
    void setQualityE(float value) { setPropertyValue("qualityE", value); }
    void setGainA(float value) { setPropertyValue("gainA", value); }
    void setGainB(float value) { setPropertyValue("gainB", value); }
    void setGainC(float value) { setPropertyValue("gainC", value); }
    void setGainD(float value) { setPropertyValue("gainD", value); }
    void setGainE(float value) { setPropertyValue("gainE", value); }

signals:
    // The setters do not emit these signals themselves: propertyChanged passes the property name
    // and the converted value to emitChangedSignal, before the twin is told.
    void filterTypeAChanged(MultibandEqEffect::FilterType type);
    void filterTypeBChanged(MultibandEqEffect::FilterType type);
    void filterTypeCChanged(MultibandEqEffect::FilterType type);
    void filterTypeDChanged(MultibandEqEffect::FilterType type);
    void filterTypeEChanged(MultibandEqEffect::FilterType type);
    // The name is the property name plus "Changed", and the value is carried as float.
    void frequencyAChanged(float value);
    void frequencyBChanged(float value);
    void frequencyCChanged(float value);
    void frequencyDChanged(float value);
    void frequencyEChanged(float value);
    void qualityAChanged(float value);
    void qualityBChanged(float value);
    void qualityCChanged(float value);
    void qualityDChanged(float value);
    void qualityEChanged(float value);
    void gainAChanged(float value);
    void gainBChanged(float value);
    void gainCChanged(float value);
    void gainDChanged(float value);
    void gainEChanged(float value);

protected:
    // Besides describing the properties, the table is the filter for propertyChanged: a name
    // missing from it is neither signalled nor sent to the twin.
    const PropertyDescriptorSet::DescriptorTable& descriptorTable() const override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
};

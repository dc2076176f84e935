/*
 * Holds how an object is encoded for one platform and derives the values that depend on format and
 * hardware. A format is governed either by a quality or by a sample rate, and the sign of
 * defaultQuality() decides which. Choosing a format resets the governing value to its default, and
 * the property event that follows exchanges the descriptors. The descriptors are static and shared
 * by all settings, while each setting keeps its own set that refers to them.
 */
#include "EncodingSetting.h"

#include "Entity.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "LinearPiecewiseCurveStrategy.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/PercentagePropertyDescriptor.h"
#include "Model/Platform.h"
#include "PropertyDescription.h"

#include <algorithm>

// The order matters: attach() takes the first entry as the starting format. An unlisted type still
// gets PCM, so the list is never empty.
QList<int> EncodingSetting::supportedFormats(int hardwareType)
{
    switch (hardwareType) {
    case Platform::Desktop:
    case Platform::PS3:
        return { Vorbis, ZADPCM, PCM };
    case Platform::Mobile:
    case Platform::WiiU:
    case Platform::Switch:
        return { ZADPCM, Vorbis, PCM };
    case Platform::Xbox360:
    case Platform::XboxOne:
        return { XMA, Vorbis, ZADPCM, PCM };
    case Platform::PS4:
        return { AT9, Vorbis, ZADPCM, PCM };
    case Platform::PSVita:
        return { ZADPCM, AT9, Vorbis, PCM };
    default:
        return { PCM };
    }
}

int EncodingSetting::defaultSampleRate(int hardwareType)
{
    // The same split chooses the descriptor in sampleRateDescriptorFor(); the two have to change
    // together.
    return hardwareType == Platform::Mobile || hardwareType == Platform::PSVita ? 24000 : 48000;
}

int EncodingSetting::defaultQuality(int format)
{
    switch (format) {
    case XMA:
        return 60;
    case Vorbis:
        return 37;
    case AT9:
        return 50;
    default:
        // The negative value marks a format that is governed by its sample rate, as PCM and ZADPCM
        // are.
        return -1;
    }
}

Platform* EncodingSetting::platform() const
{
    // Null while no platform is linked.
    return relationshipDestinations<Platform>("platform").value(0);
}

int EncodingSetting::platformHardwareType() const
{
    const Platform* own = platform();
    return own ? own->hardwareType() : 0;
}

void EncodingSetting::attach(ManagedObject* encodable, Platform* platform)
{
    if (encodable)
        addRelationshipDestination("encodable", encodable);
    if (platform)
        addRelationshipDestination("platform", platform);
    // The platform has to be linked before this, as the hardware type is read through it. A PS4
    // setting starts as AT9 with quality 50, a Mobile one as ZADPCM at 24000 Hz.
    setEncodingFormat(supportedFormats(platformHardwareType()).value(0));
    if (encodable && encodable->entity() && encodable->entity()->isOfType(QStringLiteral("AudioFile"), true))
        setLoadingMode(encodable->boolPropertyValue("isStreaming") ? StreamFromDisk : LoadInMemory);
}

void EncodingSetting::setEncodingFormat(int format)
{
    setPropertyValue("encodingFormat", format);
    // Reads the stored format back, so the default fits what was really kept. The previous quality
    // or rate is overwritten: Vorbis sets quality 37, PCM on Switch sets 48000 Hz.
    const int quality = defaultQuality(encodingFormat());
    if (quality < 0)
        setSampleRate(defaultSampleRate(platformHardwareType()));
    else
        setQuality(quality);
}

int EncodingSetting::bankFormat() const
{
    switch (encodingFormat()) {
    case ZADPCM:
        return 6;
    case XMA:
        return 2;
    case Vorbis:
        return 5;
    case AT9: {
        // AT9 alone depends on the hardware: 4 on PS4, 3 on PSVita, and 0 elsewhere, the same code
        // as PCM.
        const int type = platformHardwareType();
        return type == Platform::PS4 ? 4 : type == Platform::PSVita ? 3 : 0;
    }
    default:
        return 0;
    }
}

EncodingSetting::Values EncodingSetting::values() const
{
    Values result;
    result.format = bankFormat();
    // Only the governing value is taken from the setting. PCM stored at 44100 Hz gives quality 0
    // and rate 44100; Vorbis with a stored quality of 150 on Desktop gives quality 100 and rate
    // 48000, whatever rate is stored.
    const bool keepsRate = defaultQuality(encodingFormat()) < 0;
    result.quality = keepsRate ? 0 : std::clamp(quality(), 1, 100);
    result.sampleRate = float(keepsRate ? sampleRate() : defaultSampleRate(platformHardwareType()));
    return result;
}

namespace {

// Descriptors whose values run along a curve and combine as plain values.
constexpr int kValueCode = 2;

const PropertyDescriptorSet::DescriptorTable& enumDescriptors()
{
    static const PropertyDescriptorSet::SharedTable table({
        { "encodingFormat",
            new EnumPropertyDescriptor(QStringLiteral("Encoding Format"), EncodingSetting::PCM,
                { QStringLiteral("PCM"), QStringLiteral("ZADPCM"), QStringLiteral("XMA"), QStringLiteral("Vorbis"),
                    QStringLiteral("AT9") }) },
        { "loadingMode",
            new EnumPropertyDescriptor(QStringLiteral("Advanced Loading Mode"), EncodingSetting::LoadInMemory,
                { QStringLiteral("Compressed"), QStringLiteral("Decompressed"), QStringLiteral("Streaming") }) },
    });
    return table.table();
}

PropertyDescriptor* sampleRateDescriptor(float defaultRate)
{
    auto* descriptor = new FloatPropertyDescriptor(
        QStringLiteral("Sample Rate"), defaultRate, EncodingSetting::sampleRateCurveStrategy(), kValueCode);
    descriptor->setUnits({ { 0, QStringLiteral(" Hz") }, { 3, QStringLiteral(" kHz") } });
    return descriptor;
}

// The sample-rate descriptor of a hardware type: 24 kHz for handhelds, 48 kHz otherwise.
PropertyDescriptor* sampleRateDescriptorFor(int hardwareType)
{
    // Both descriptors are made once, because they differ only in their default rate.
    static const PropertyDescriptorSet::SharedTable table({
        { "24000", sampleRateDescriptor(24000.0f) },
        { "48000", sampleRateDescriptor(48000.0f) },
    });
    const bool handheld = hardwareType == Platform::Mobile || hardwareType == Platform::PSVita;
    return table.table().at(handheld ? "24000" : "48000");
}

} // namespace

bool encodingFormatLookup(int format)
{
    // True for formats without a quality descriptor: PCM gives true, Vorbis false.
    return !EncodingSetting::qualityDescriptors().contains(format);
}

CurveStrategyPointer EncodingSetting::qualityCurveStrategy()
{
    // One curve serves all quality descriptors; its range of 1 to 100 is also the one values()
    // clamps to.
    static const CurveStrategyPointer curve
        = std::make_shared<LinearPiecewiseCurveStrategy>(std::map<float, float> { { 0.0f, 1.0f }, { 1.0f, 100.0f } }, 2);
    return curve;
}

CurveStrategyPointer EncodingSetting::sampleRateCurveStrategy()
{
    // The points put common rates on whole positions with uneven spacing: up to 16000 Hz one unit
    // covers 1000 Hz, from there to 32000 Hz about 1333 Hz. Both default rates are points of the
    // curve.
    static const CurveStrategyPointer curve = std::make_shared<LinearPiecewiseCurveStrategy>(
        std::map<float, float> { { 0.0f, 4000.0f }, { 4.0f, 8000.0f }, { 8.0f, 12000.0f }, { 12.0f, 16000.0f },
            { 18.0f, 24000.0f }, { 24.0f, 32000.0f }, { 30.0f, 44100.0f }, { 34.0f, 48000.0f } },
        2);
    return curve;
}

const QHash<int, PropertyDescriptor*>& EncodingSetting::qualityDescriptors()
{
    // The defaults 60, 37 and 50 repeat those of defaultQuality() and have to stay equal to them.
    static const PropertyDescriptorSet::SharedTable table({
        { "xma", new PercentagePropertyDescriptor(QStringLiteral("Quality"), 60.0f, qualityCurveStrategy(), kValueCode) },
        { "vorbis", new PercentagePropertyDescriptor(QStringLiteral("Quality"), 37.0f, qualityCurveStrategy(), kValueCode) },
        { "at9", new PercentagePropertyDescriptor(QStringLiteral("Quality"), 50.0f, qualityCurveStrategy(), kValueCode) },
    });
    // Holds plain pointers to the descriptors in the table, so it has to be declared after it.
    static const QHash<int, PropertyDescriptor*> byFormat {
        { XMA, table.table().at("xma") },
        { Vorbis, table.table().at("vorbis") },
        { AT9, table.table().at("at9") },
    };
    return byFormat;
}

PropertyAccessor* EncodingSetting::createPropertyAccessor(const QByteArray& name, QObject* parent)
{
    return mDescriptorSet.createPropertyAccessor(name, parent);
}

void EncodingSetting::addDescriptor(const QByteArray& name, PropertyDescriptor* descriptor)
{
    mDescriptorSet.addDescriptor(name, descriptor);
}

void EncodingSetting::updatePropertyDescriptors()
{
    // The old entries go first, since the rate's default depends on the hardware type and the
    // quality's on the format.
    mDescriptorSet.take("sampleRate");
    mDescriptorSet.take("quality");
    addDescriptor("sampleRate", sampleRateDescriptorFor(platformHardwareType()));
    const QHash<int, PropertyDescriptor*>& qualities = qualityDescriptors();
    // PCM and ZADPCM have no quality descriptor and fall back to that of XMA, so "quality" is
    // described for every format.
    addDescriptor("quality", qualities.value(encodingFormat(), qualities.value(XMA)));
}

void EncodingSetting::initialized()
{
    ManagedObject::initialized();
    // These two do not depend on platform or format; the descriptors that do are added in
    // enteredGraph().
    mDescriptorSet.addAll(enumDescriptors());
}

void EncodingSetting::enteredGraph()
{
    ManagedObject::enteredGraph();
    updatePropertyDescriptors();
}

void EncodingSetting::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray& name = event->property()->description()->name;
    if (name == "quality")
        emit qualityChanged(event->value().toInt());
    else if (name == "sampleRate")
        emit sampleRateChanged(event->value().toInt());
    else if (name == "encodingFormat") {
        // The signal goes out before the descriptors are exchanged, so a directly connected slot
        // still finds those of the former format.
        emit encodingFormatChanged(encodingFormat());
        updatePropertyDescriptors();
    }
    else if (name == "loadingMode")
        emit loadingModeChanged(loadingMode());
    ManagedObject::propertyChanged(event);
}

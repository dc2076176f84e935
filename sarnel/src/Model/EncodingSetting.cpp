#include "EncodingSetting.h"

#include "Entity.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "Model/Platform.h"
#include "PropertyDescription.h"

#include <algorithm>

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
        return -1;
    }
}

Platform* EncodingSetting::platform() const
{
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
    setEncodingFormat(supportedFormats(platformHardwareType()).value(0));
    if (encodable && encodable->entity() && encodable->entity()->isOfType(QStringLiteral("AudioFile"), true))
        setLoadingMode(encodable->boolPropertyValue("isStreaming") ? StreamFromDisk : LoadInMemory);
}

void EncodingSetting::setEncodingFormat(int format)
{
    setPropertyValue("encodingFormat", format);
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
    const bool keepsRate = defaultQuality(encodingFormat()) < 0;
    result.quality = keepsRate ? 0 : std::clamp(quality(), 1, 100);
    result.sampleRate = float(keepsRate ? sampleRate() : defaultSampleRate(platformHardwareType()));
    return result;
}

void EncodingSetting::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray& name = event->property()->description()->name;
    if (name == "quality")
        emit qualityChanged(event->value().toInt());
    else if (name == "sampleRate")
        emit sampleRateChanged(event->value().toInt());
    else if (name == "encodingFormat")
        emit encodingFormatChanged(encodingFormat());
    else if (name == "loadingMode")
        emit loadingModeChanged(loadingMode());
    ManagedObject::propertyChanged(event);
}

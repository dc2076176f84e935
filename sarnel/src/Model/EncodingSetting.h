#pragma once

#include "CurveStrategy.h"
#include "ManagedObject.h"
#include "PropertyAccessorInterface.h"
#include "PropertyDescriptorSet.h"

#include <QHash>

class Platform;

// How sample data is encoded for one platform: format, quality, sample rate and the
// runtime's loading mode. A setting belongs to one platform and one encodable object. Its
// descriptors follow its format (the quality scale) and its platform (the sample-rate default).
class EncodingSetting : public ManagedObject, public PropertyAccessorInterface
{
    Q_OBJECT
    Q_INTERFACES(PropertyAccessorInterface)
public:
    enum EncodingFormat
    {
        PCM = 0,
        ZADPCM = 1,
        XMA = 2,
        Vorbis = 3,
        AT9 = 4
    };
    Q_ENUM(EncodingFormat)
    enum LoadingMode
    {
        LoadInMemory = 0,
        DecompressInMemory = 1,
        StreamFromDisk = 2
    };
    Q_ENUM(LoadingMode)

    // The encoder inputs the sample-bank library takes.
    struct Values
    {
        int format = 0;
        int quality = 0;
        float sampleRate = 0.0f;
        int extra = 0;
    };

    Q_INVOKABLE EncodingSetting() = default;

    // Completes a setting just made: its encodable and platform, the platform's first
    // offered format, and for a streaming audio file the streaming loading mode.
    void attach(ManagedObject* encodable, Platform* platform);

    ManagedObject* encodable() const { return relationshipDestinations("encodable").value(0); }
    Platform* platform() const;
    int encodingFormat() const { return intPropertyValue("encodingFormat"); }
    int quality() const { return intPropertyValue("quality"); }
    int sampleRate() const { return intPropertyValue("sampleRate"); }
    int loadingMode() const { return intPropertyValue("loadingMode"); }
    // Sets the format, then the quality default of a compressed format or the platform's
    // default sample rate for one that keeps its sample rate.
    void setEncodingFormat(int format);
    void setQuality(int quality) { setPropertyValue("quality", quality); }
    void setSampleRate(int rate) { setPropertyValue("sampleRate", rate); }
    void setLoadingMode(int mode) { setPropertyValue("loadingMode", mode); }

    int bankFormat() const;
    Values values() const;

    static QList<int> supportedFormats(int hardwareType);
    static int defaultSampleRate(int hardwareType);
    // The quality a format starts with; -1 for the formats without a quality.
    static int defaultQuality(int format);

    // The quality descriptor of each format that has a quality (XMA, Vorbis, AT9), shared.
    static const QHash<int, PropertyDescriptor*>& qualityDescriptors();
    static CurveStrategyPointer qualityCurveStrategy();
    static CurveStrategyPointer sampleRateCurveStrategy();
    // Puts the sample-rate descriptor of the platform's hardware type and the quality
    // descriptor of the format (XMA's for a format without one) in place.
    void updatePropertyDescriptors();

    // PropertyAccessorInterface.
    PropertyDescriptor* descriptor(const QByteArray& name) const override { return mDescriptorSet.descriptor(name); }
    PropertyAccessor* createPropertyAccessor(const QByteArray& name, QObject* parent) override;
    void addDescriptor(const QByteArray& name, PropertyDescriptor* descriptor) override;
    const PropertyDescriptorSet& descriptorSet() const { return mDescriptorSet; }

    void initialized() override;
    void enteredGraph() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

signals:
    void encodingFormatChanged(int format);
    void qualityChanged(int quality);
    void sampleRateChanged(int rate);
    void loadingModeChanged(int mode);

private:
    int platformHardwareType() const;

    PropertyDescriptorSet mDescriptorSet { this };
};

// True for the formats without a quality descriptor (PCM and ZADPCM).
bool encodingFormatLookup(int format);

#pragma once

#include "ManagedObject.h"

class Platform;

// How sample data is encoded for one platform: format, quality, sample rate and the
// runtime's loading mode. A setting belongs to one platform and one encodable object.
class EncodingSetting : public ManagedObject
{
    Q_OBJECT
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

    void propertyChanged(ManagedPropertyChangeEvent* event) override;

signals:
    void encodingFormatChanged(int format);
    void qualityChanged(int quality);
    void sampleRateChanged(int rate);
    void loadingModeChanged(int mode);

private:
    int platformHardwareType() const;
};

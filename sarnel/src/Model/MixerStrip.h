#pragma once

#include "Model/AutomatableObject.h"

class DecibelPropertyDescriptor;
class Mixer;
class MixerVCA;
class UiMonitorController;
class RuntimeStrip;
class SemitonePropertyDescriptor;

// The base of every channel strip of a mixer (buses and VCAs): name, colour and volume,
// the VCAs that control it and its runtime twin.
class MixerStrip : public AutomatableObject
{
    Q_OBJECT
    Q_PROPERTY(bool isMuted READ isMuted WRITE setMuted NOTIFY muteChanged)
    Q_PROPERTY(bool isSoloed READ isSoloed WRITE setSoloed NOTIFY soloChanged)
    Q_PROPERTY(bool isFadedOut READ isFadedOut NOTIFY fadedOutChanged)
public:
    ~MixerStrip() override;

    virtual QString name() const { return stringPropertyValue(QByteArrayLiteral("name")); }
    virtual void setName(const QString& name) { setPropertyValue("name", name); }
    QString color() const { return stringPropertyValue(QByteArrayLiteral("color")); }
    void setColor(const QString& color) { setPropertyValue("color", color); }
    float volume() const { return floatPropertyValue(QByteArrayLiteral("volume")); }
    void setVolume(float volume) { setPropertyValue("volume", volume); }
    // The VCAs that control this strip.
    QList<MixerVCA*> masters() const;
    virtual Mixer* mixer() const = 0;
    RuntimeStrip* runtimeStrip() const { return mRuntimeStrip; }

    // Monitoring state, kept by the mixer's monitoring controller: not saved, not undone;
    // false for a strip without mixer, whose writes are ignored.
    bool isMuted() const;
    bool isSoloed() const;
    bool isFadedOut() const;
    void setMuted(bool muted);
    void setSoloed(bool soloed);
    // The strips the strip's audio passes through, or that pass through it.
    virtual QSet<MixerStrip*> signalPath() const = 0;
    // Adds what must stay audible while this strip is soloed.
    virtual void collectSoloAudible(QSet<MixerStrip*>& audible) const = 0;

    // The shared "Volume" (-80 to +10 dB) and "Pitch" (-24 to +24 semitones) descriptors,
    // built on first use and kept for the life of the process.
    static DecibelPropertyDescriptor* volumeDescriptor();
    static SemitonePropertyDescriptor* pitchDescriptor();

    RuntimeObject* runtimeObject() const override;
    QString uiName() const override { return name(); }

    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

signals:
    void nameChanged(const QString& name);
    void colorChanged(const QString& color);
    void volumeChanged(float volume);
    void muteChanged(bool muted);
    void soloChanged(bool soloed);
    void fadedOutChanged(bool fadedOut);

protected:
    // The strip's twin; the strip is its parent.
    virtual RuntimeStrip* createRuntimeStrip() = 0;

private:
    UiMonitorController* monitor() const;

    RuntimeStrip* mRuntimeStrip = nullptr;
};

// The strip an object belongs to: a strip itself, an audio track's bus, an effect's bus;
// null for anything else.
MixerStrip* mixerStripOf(QObject* object);

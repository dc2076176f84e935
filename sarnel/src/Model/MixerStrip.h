#pragma once

#include "Model/AutomatableObject.h"

class Mixer;
class MixerVCA;

// The base of every channel strip of a mixer (buses and VCAs): name, colour and volume,
// and the VCAs that control it.
class MixerStrip : public AutomatableObject
{
    Q_OBJECT
public:
    QString name() const { return stringPropertyValue("name"); }
    void setName(const QString& name) { setPropertyValue("name", name); }
    QString color() const { return stringPropertyValue("color"); }
    void setColor(const QString& color) { setPropertyValue("color", color); }
    float volume() const { return floatPropertyValue("volume"); }
    void setVolume(float volume) { setPropertyValue("volume", volume); }
    // The VCAs that control this strip.
    QList<MixerVCA*> masters() const;
    virtual Mixer* mixer() const = 0;

    // The twin stays with the runtime bridge; until then a strip has none.
    RuntimeObject* runtimeObject() const override { return nullptr; }
    QString uiName() const override { return name(); }

    void propertyChanged(ManagedPropertyChangeEvent* event) override;

signals:
    void nameChanged(const QString& name);
    void colorChanged(const QString& color);
    void volumeChanged(float volume);
};

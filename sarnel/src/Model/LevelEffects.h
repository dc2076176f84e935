/*
 * Gives the built-in level effects typed access to properties that the base class stores by name.
 * Getters and setters hold no state of their own: both go through the base class with the same
 * key, which is also the key in the effect's descriptor table. Changes are announced by the
 * signals named in the property declarations, and none of the setters emits one directly.
 */
#pragma once

#include "CurveStrategy.h"
#include "Model/BuiltInEffect.h"

// Effects that shape levels: compressor, limiter and distortion.

// The one built-in effect a sidechain can feed: while one does, the engine analyses the
// sidechain signal instead of the input.
class CompressorEffect : public BuiltInEffect
{
    Q_OBJECT
    Q_PROPERTY(float threshold READ threshold WRITE setThreshold NOTIFY thresholdChanged)
    Q_PROPERTY(float ratio READ ratio WRITE setRatio NOTIFY ratioChanged)
    Q_PROPERTY(float attackTime READ attackTime WRITE setAttackTime NOTIFY attackTimeChanged)
    Q_PROPERTY(float releaseTime READ releaseTime WRITE setReleaseTime NOTIFY releaseTimeChanged)
    Q_PROPERTY(float gain READ gain WRITE setGain NOTIFY gainChanged)
    Q_PROPERTY(bool linkChannels READ linkChannels WRITE setLinkChannels NOTIFY linkChannelsChanged)
    Q_PROPERTY(bool sidechainEnabled READ sidechainEnabled WRITE setSidechainEnabled NOTIFY sidechainEnabledChanged)
public:
    // Invokable, so that Qt's meta-object system can construct the effect from its class
    // information.
    Q_INVOKABLE CompressorEffect();

    // Reads the stored property on each call; nothing is cached here, so a change made through the
    // generic property access shows up as well.
    float threshold() const { return floatPropertyValue("threshold"); }
    float ratio() const { return floatPropertyValue("ratio"); }
    float attackTime() const { return floatPropertyValue("attackTime"); }
    float releaseTime() const { return floatPropertyValue("releaseTime"); }
    float gain() const { return floatPropertyValue("gain"); }
    bool linkChannels() const { return boolPropertyValue("linkChannels"); }
    bool sidechainEnabled() const { return boolPropertyValue("sidechainEnabled"); }
    // Tells code that holds a plain BuiltInEffect that the sidechain switch applies to this
    // effect.
    bool supportsSidechain() const override { return true; }
    QString uiName() const override { return QStringLiteral("Compressor"); }

public slots:
    // Passes the value on without clamping it here; the range of -60 to 0 dB is in the descriptor
    // table.
    void setThreshold(float value) { setPropertyValue("threshold", value); }
    void setRatio(float value) { setPropertyValue("ratio", value); }
    void setAttackTime(float value) { setPropertyValue("attackTime", value); }
    void setReleaseTime(float value) { setPropertyValue("releaseTime", value); }
    void setGain(float value) { setPropertyValue("gain", value); }
    void setLinkChannels(bool link) { setPropertyValue("linkChannels", link); }
    // Overrides a base class method, so the switch can be set without knowing the concrete effect.
    void setSidechainEnabled(bool enabled) override { setPropertyValue("sidechainEnabled", enabled); }

signals:
    // These names have to match the NOTIFY entries above, or the meta-object compiler rejects the
    // class.
    void thresholdChanged(float value);
    void ratioChanged(float value);
    void attackTimeChanged(float value);
    void releaseTimeChanged(float value);
    void gainChanged(float value);
    void linkChannelsChanged(bool link);
    void sidechainEnabledChanged(bool enabled);

protected:
    const PropertyDescriptorSet::DescriptorTable& descriptorTable() const override;
    // The sidechain switch reaches the engine as a 32-bit little-endian flag.
    QVariant valueForTwin(const QByteArray& name, const QVariant& value) const override;
};

// Limits peaks to a ceiling after an input boost. Its release goes by two names: "release" is the
// stored key and the Qt property, while the C++ accessors and the signal say releaseTime.
class LimiterEffect : public BuiltInEffect
{
    Q_OBJECT
    Q_PROPERTY(float boost READ boost WRITE setBoost NOTIFY boostChanged)
    Q_PROPERTY(float ceiling READ ceiling WRITE setCeiling NOTIFY ceilingChanged)
    Q_PROPERTY(float release READ releaseTime WRITE setReleaseTime NOTIFY releaseTimeChanged)
    Q_PROPERTY(bool linkChannels READ linkChannels WRITE setLinkChannels NOTIFY linkChannelsChanged)
public:
    Q_INVOKABLE LimiterEffect();

    float boost() const { return floatPropertyValue("boost"); }
    float ceiling() const { return floatPropertyValue("ceiling"); }
    // The key has to stay "release" to match the setter and the descriptor table.
    float releaseTime() const { return floatPropertyValue("release"); }
    bool linkChannels() const { return boolPropertyValue("linkChannels"); }
    QString uiName() const override { return QStringLiteral("Limiter"); }

    // Static, so the release scale can be used without a limiter instance.
    static CurveStrategyPointer releaseCurveStrategy();

public slots:
    void setBoost(float value) { setPropertyValue("boost", value); }
    void setCeiling(float value) { setPropertyValue("ceiling", value); }
    void setReleaseTime(float value) { setPropertyValue("release", value); }
    void setLinkChannels(bool link) { setPropertyValue("linkChannels", link); }

signals:
    void boostChanged(float value);
    void ceilingChanged(float value);
    // Serves the property called release; there is no releaseChanged signal, which is why
    // propertyForwarded translates the name.
    void releaseTimeChanged(float value);
    void linkChannelsChanged(bool link);

protected:
    const PropertyDescriptorSet::DescriptorTable& descriptorTable() const override;
    // Passes names other than "release" on unchanged.
    void propertyForwarded(const QByteArray& name, const QVariant& value) override;
};

// Edited through the generic property access only; it announces no changes of its own.
class DistortionEffect : public BuiltInEffect
{
    Q_OBJECT
public:
    Q_INVOKABLE DistortionEffect();
    // There is no typed setter: a new level is written under the key "level".
    float level() const { return floatPropertyValue("level"); }
    QString uiName() const override { return QStringLiteral("Distortion"); }

protected:
    const PropertyDescriptorSet::DescriptorTable& descriptorTable() const override;
};

#pragma once

#include "CurveStrategy.h"
#include "Model/MixerEffect.h"

#include <QPointer>

class SoundSystem;

// The last stage of a bus, after its effect chain: it pans the signal into the bus's output
// format. The project master bus always outputs Surround; other buses output the override
// when one is set, else Surround for any input wider than stereo and the input itself
// otherwise. From the output format it derives the pan mode of the runtime's pan unit
// (0 mono, 1 stereo, 2 surround), and its twin stays inactive while the panner would leave
// the signal as it is.
class MixerBusPanner : public MixerEffect
{
    Q_OBJECT
    Q_PROPERTY(MixerEffect::ChannelFormat overridingOutputFormat READ overridingOutputChannelFormat)
    Q_PROPERTY(float stereoPan READ stereoPan WRITE setStereoPan NOTIFY stereoPanChanged)
    Q_PROPERTY(float stereoLeftPan READ stereoLeftPan WRITE setStereoLeftPan NOTIFY stereoLeftPanChanged)
    Q_PROPERTY(float stereoRightPan READ stereoRightPan WRITE setStereoRightPan NOTIFY stereoRightPanChanged)
    Q_PROPERTY(float surroundPanDirection READ surroundPanDirection WRITE setSurroundPanDirection NOTIFY
            surroundPanDirectionChanged)
    Q_PROPERTY(float surroundPanExtent READ surroundPanExtent WRITE setSurroundPanExtent NOTIFY
            surroundPanExtentChanged)
    Q_PROPERTY(float surroundLFELevel READ surroundLFELevel WRITE setSurroundLFELevel NOTIFY
            surroundLFELevelChanged)
    Q_PROPERTY(StereoToSurroundPanMode stereoToSurroundPanMode READ stereoToSurroundPanMode WRITE
            setStereoToSurroundPanMode NOTIFY stereoToSurroundPanModeChanged)
    Q_PROPERTY(float surroundStereoSeparation READ surroundStereoSeparation WRITE setSurroundStereoSeparation
            NOTIFY surroundStereoSeparationChanged)
    Q_PROPERTY(float surroundStereoAxis READ surroundStereoAxis WRITE setSurroundStereoAxis NOTIFY
            surroundStereoAxisChanged)
    Q_PROPERTY(SpeakerFlags enabledSurroundSpeakers READ enabledSurroundSpeakers WRITE
            setEnabledSurroundSpeakers NOTIFY enabledSurroundSpeakersChanged)
    Q_PROPERTY(bool LFEUpmixEnabled READ LFEUpmixEnabled WRITE setLFEUpmixEnabled NOTIFY LFEUpmixEnabledChanged)
public:
    // The value curve of the panner's descriptor of a property; none for another name.
    static CurveStrategyPointer sharedValueCurve(const QByteArray& name);
    enum StereoToSurroundPanMode
    {
        StereoToSurroundDistributed = 0,
        StereoToSurroundDiscrete = 1
    };
    Q_ENUM(StereoToSurroundPanMode)

    enum SpeakerFlag
    {
        NoSpeaker = 0,
        FrontLeft = 1,
        FrontRight = 2,
        Centre = 4,
        LFE = 8,
        SurroundLeft = 16,
        SurroundRight = 32,
        BackLeft = 64,
        BackRight = 128
    };
    Q_DECLARE_FLAGS(SpeakerFlags, SpeakerFlag)
    Q_FLAG(SpeakerFlags)

    Q_INVOKABLE MixerBusPanner() = default;

    MixerBus* bus() const;
    float stereoPan() const { return floatPropertyValue(QByteArrayLiteral("stereoPan")); }
    float stereoLeftPan() const { return floatPropertyValue(QByteArrayLiteral("stereoLeftPan")); }
    float stereoRightPan() const { return floatPropertyValue(QByteArrayLiteral("stereoRightPan")); }
    float surroundPanDirection() const
    {
        return floatPropertyValue(QByteArrayLiteral("surroundPanDirection"));
    }
    float surroundPanExtent() const { return floatPropertyValue(QByteArrayLiteral("surroundPanExtent")); }
    float surroundLFELevel() const { return floatPropertyValue(QByteArrayLiteral("surroundLFELevel")); }
    StereoToSurroundPanMode stereoToSurroundPanMode() const
    {
        return StereoToSurroundPanMode(intPropertyValue(QByteArrayLiteral("stereoToSurroundPanMode")));
    }
    float surroundStereoSeparation() const
    {
        return floatPropertyValue(QByteArrayLiteral("surroundStereoSeparation"));
    }
    float surroundStereoAxis() const { return floatPropertyValue(QByteArrayLiteral("surroundStereoAxis")); }
    SpeakerFlags enabledSurroundSpeakers() const
    {
        return SpeakerFlags(intPropertyValue(QByteArrayLiteral("enabledSurroundSpeakers")));
    }
    bool LFEUpmixEnabled() const { return boolPropertyValue(QByteArrayLiteral("LFEUpmixEnabled")); }
    bool isOutputFormatOverridden() const
    {
        return boolPropertyValue(QByteArrayLiteral("outputFormatOverridden"));
    }
    void setOutputFormatOverridden(bool overridden) { setPropertyValue("outputFormatOverridden", overridden); }
    int overridingOutputFormat() const
    {
        return intPropertyValue(QByteArrayLiteral("overridingOutputFormat"));
    }
    void setOverridingOutputFormat(int format) { setPropertyValue("overridingOutputFormat", format); }
    ChannelFormat overridingOutputChannelFormat() const { return ChannelFormat(overridingOutputFormat()); }

    // The pan mode last announced: 0 mono, 1 stereo, 2 surround.
    int panMode() const { return mPanMode; }
    // The pan mode the output format asks for on the project's output device.
    int computePanMode() const;
    // True when the panner changes the signal: when automated, modulated or held by a
    // snapshot, when its output layout differs from its input, or when the values its pan
    // mode uses are off their defaults.
    bool isActive() const;
    // The speaker of index 0 to 7 as a flag; 0 for any other index.
    static int speakerFlag(int index);

    // Value curves shared with the runtime's table of property scales.
    static CurveStrategyPointer directionCurve();
    static CurveStrategyPointer extentCurve();
    static CurveStrategyPointer widthCurve();
    static CurveStrategyPointer panCurve();

    MixerBus* mixerBus() const override { return bus(); }
    int computeOutputFormat() const override;
    QString uiName() const override { return QStringLiteral("Panner"); }

    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

signals:
    void stereoPanChanged(float pan);
    void stereoLeftPanChanged(float pan);
    void stereoRightPanChanged(float pan);
    void surroundPanChanged(float angle, float extent);
    void surroundPanDirectionChanged(float direction);
    void surroundPanExtentChanged(float extent);
    void surroundLFELevelChanged(float level);
    void stereoToSurroundPanModeChanged(MixerBusPanner::StereoToSurroundPanMode mode);
    void surroundStereoSeparationChanged(float separation);
    void surroundStereoAxisChanged(float axis);
    void enabledSurroundSpeakersChanged(MixerBusPanner::SpeakerFlags speakers);
    void LFEUpmixEnabledChanged(bool enabled);
    void panModeChanged(int mode);

public slots:
    void setStereoPan(float pan) { setPropertyValue("stereoPan", pan); }
    void setStereoLeftPan(float pan) { setPropertyValue("stereoLeftPan", pan); }
    void setStereoRightPan(float pan) { setPropertyValue("stereoRightPan", pan); }
    // Two edits: the direction, then the extent.
    void setSurroundPan(float angle, float radius);
    void setSurroundPanDirection(float direction) { setPropertyValue("surroundPanDirection", direction); }
    void setSurroundPanExtent(float extent) { setPropertyValue("surroundPanExtent", extent); }
    void setSurroundLFELevel(float level) { setPropertyValue("surroundLFELevel", level); }
    void setStereoToSurroundPanMode(MixerBusPanner::StereoToSurroundPanMode mode)
    {
        setPropertyValue("stereoToSurroundPanMode", int(mode));
    }
    void setSurroundStereoSeparation(float separation) { setPropertyValue("surroundStereoSeparation", separation); }
    void setSurroundStereoAxis(float axis) { setPropertyValue("surroundStereoAxis", axis); }
    void setEnabledSurroundSpeakers(MixerBusPanner::SpeakerFlags speakers)
    {
        setPropertyValue("enabledSurroundSpeakers", int(speakers));
    }
    void setLFEUpmixEnabled(bool enabled) { setPropertyValue("LFEUpmixEnabled", enabled); }
    // Re-derives the pan mode and the output layout, then the output format.
    void updateOutputFormat() override;

private slots:
    void updateActiveState();

private:
    // The stored value, or the default when nothing is stored, equals the schema default.
    bool holdsDefault(const char* name) const;
    // The active state with `joining` counted and `leaving` no longer counted among the
    // relationships that make the panner active.
    bool isActiveWith(const ManagedObject* joining, const ManagedObject* leaving) const;
    void applyActiveState(const ManagedObject* joining, const ManagedObject* leaving);

    int mPanMode = 2;
    // The sound system whose output device changes reach this panner, once connected: a check
    // of one's own rather than a unique connection, which searches every panner's connection.
    QPointer<SoundSystem> mSpeakerFormatSource;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(MixerBusPanner::SpeakerFlags)

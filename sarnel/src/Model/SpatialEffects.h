/*
 * Declares a shared base for 3D panning effects and the two panners built on it. Values are not
 * kept in members: getters and setters go by property name, so each name has to be spelt as in the
 * descriptor tables. A change comes back through the protected overrides, which choose what the
 * twin receives and emit the signals. The static curve strategies give the scales on which the
 * values are edited. Accessors made by createPropertyAccessor may show a different value from the
 * getter, because they take the extent mode into account.
 */
#pragma once

#include "CurveStrategy.h"
#include "Model/BuiltInEffect.h"
#include "Model/MixerBusPanner.h"

// What both spatialisers share: the distance roll-off, the distances over which the event
// responds to its 3D position, and the envelopment (extent mode, sound size and the minimum
// angle covered).
class SpatialEffect : public BuiltInEffect
{
    Q_OBJECT
    Q_PROPERTY(int distanceRolloffType READ distanceRolloffType WRITE setDistanceRolloffType NOTIFY
            distanceRolloffTypeChanged)
    Q_PROPERTY(float minimumDistance READ minimumDistance WRITE setMinimumDistance NOTIFY minimumDistanceChanged)
    Q_PROPERTY(float maximumDistance READ maximumDistance WRITE setMaximumDistance NOTIFY maximumDistanceChanged)
    Q_PROPERTY(int extentMode READ extentMode WRITE setExtentMode NOTIFY extentModeChanged)
    Q_PROPERTY(float soundSize READ soundSize WRITE setSoundSize NOTIFY soundSizeChanged)
    Q_PROPERTY(float minimumExtent READ minimumExtent WRITE setMinimumExtent NOTIFY minimumExtentChanged)
public:
    // Distance roll-off types; "Custom" shows as "Off".
    enum DistanceRolloffType
    {
        // The numbers are stored as the property value and match the order of the labels in the
        // "distanceRolloffType" descriptor. Inserting or moving an entry has to be done in both
        // places.
        LinearSquared = 0,
        Linear = 1,
        Inverse = 2,
        InverseTapered = 3,
        Custom = 4
    };
    // Selects where the sound size and minimum extent shown by the accessors come from. The
    // numbers follow the order of the labels in the "extentMode" descriptor.
    enum ExtentMode
    {
        // The sound size is shown as twice the minimum distance, so a minimum distance of 3 gives
        // 6, and the minimum extent is shown as 0.
        ExtentAuto = 0,
        // The one mode in which the accessors show the stored sound size and minimum extent and
        // can let them be edited.
        ExtentUser = 1,
        // Both accessors show 0. The stored values are not touched, so they show again on return
        // to the user mode.
        ExtentOff = 2
    };

    int distanceRolloffType() const { return intPropertyValue("distanceRolloffType"); }
    float minimumDistance() const { return floatPropertyValue("minimumDistance"); }
    float maximumDistance() const { return floatPropertyValue("maximumDistance"); }
    int extentMode() const { return intPropertyValue("extentMode"); }
    // This is the stored size, whatever the extent mode. With the automatic mode, a stored size of
    // 8 and a minimum distance of 1, this returns 8 while the accessor shows 2.
    float soundSize() const { return floatPropertyValue("soundSize"); }
    // Also the stored value; outside the user mode the accessor shows 0 instead.
    float minimumExtent() const { return floatPropertyValue("minimumExtent"); }

    bool is3DEffect() const override { return true; }
    // Tied to the maximum distance, so propertyForwarded has to announce a change of that property
    // under the general name as well.
    float maximumDistanceFor3DPositioning() const override { return maximumDistance(); }

    // Both scales are created on first use, and later calls return the same shared one.
    static CurveStrategyPointer distanceCurveStrategy();
    static CurveStrategyPointer soundSizeCurveStrategy();

    // "distanceRange" and its two ends get range accessors; the sound size and minimum extent
    // get accessors that follow the extent mode.
    PropertyAccessor* createPropertyAccessor(const QByteArray& name, QObject* parent) override;

public slots:
    // The setters only write the property and emit nothing themselves. The signals below follow
    // from propertyForwarded.
    void setDistanceRolloffType(int type) { setPropertyValue("distanceRolloffType", type); }
    void setMinimumDistance(float value) { setPropertyValue("minimumDistance", value); }
    void setMaximumDistance(float value) { setPropertyValue("maximumDistance", value); }
    void setExtentMode(int mode) { setPropertyValue("extentMode", mode); }
    void setSoundSize(float value) { setPropertyValue("soundSize", value); }
    void setMinimumExtent(float value) { setPropertyValue("minimumExtent", value); }

signals:
    // Sent through emitChangedSignal, which is given just the property name and the value.
    void distanceRolloffTypeChanged(int type);
    void minimumDistanceChanged(float value);
    void maximumDistanceChanged(float value);
    void extentModeChanged(int mode);
    void soundSizeChanged(float value);
    void minimumExtentChanged(float value);

protected:
    using BuiltInEffect::BuiltInEffect;
    // SpatialiserEffect does not override this; it registers its additional descriptors
    // separately.
    const PropertyDescriptorSet::DescriptorTable& descriptorTable() const override;
    // Overrides have to call this version, or the properties' own change signals are lost.
    void propertyForwarded(const QByteArray& name, const QVariant& value) override;
};

// The 3D panner: besides the shared settings a pan blend and the user panning settings; its
// output is always surround. Occlusion and doppler are described and announced but never sent
// to the engine.
class SpatialiserEffect : public SpatialEffect
{
    Q_OBJECT
    Q_PROPERTY(bool occlusionEnabled READ occlusionEnabled WRITE setOcclusionEnabled NOTIFY occlusionEnabledChanged)
    Q_PROPERTY(float dopplerMultiplier READ dopplerMultiplier WRITE setDopplerMultiplier NOTIFY dopplerMultiplierChanged)
    Q_PROPERTY(float panBlend READ panBlend WRITE setPanBlend NOTIFY panBlendChanged)
    Q_PROPERTY(float userPanDirection READ userPanDirection WRITE setUserPanDirection NOTIFY userPanDirectionChanged)
    Q_PROPERTY(float userPanExtent READ userPanExtent WRITE setUserPanExtent NOTIFY userPanExtentChanged)
    Q_PROPERTY(float userLFELevel READ userLFELevel WRITE setUserLFELevel NOTIFY userLFELevelChanged)
    Q_PROPERTY(bool LFEUpmixEnabled READ LFEUpmixEnabled WRITE setLFEUpmixEnabled NOTIFY LFEUpmixEnabledChanged)
    Q_PROPERTY(MixerBusPanner::StereoToSurroundPanMode stereoToSurroundUserPanMode READ stereoToSurroundUserPanMode
            WRITE setStereoToSurroundUserPanMode NOTIFY stereoToSurroundUserPanModeChanged)
    Q_PROPERTY(float userStereoSeparation READ userStereoSeparation WRITE setUserStereoSeparation NOTIFY
            userStereoSeparationChanged)
    Q_PROPERTY(float userStereoAxis READ userStereoAxis WRITE setUserStereoAxis NOTIFY userStereoAxisChanged)
public:
    Q_INVOKABLE SpatialiserEffect();

    bool occlusionEnabled() const { return boolPropertyValue("occlusionEnabled"); }
    float dopplerMultiplier() const { return floatPropertyValue("dopplerMultiplier"); }
    float panBlend() const { return floatPropertyValue("panBlend"); }
    float userPanDirection() const { return floatPropertyValue("userPanDirection"); }
    float userPanExtent() const { return floatPropertyValue("userPanExtent"); }
    float userLFELevel() const { return floatPropertyValue("userLFELevel"); }
    bool LFEUpmixEnabled() const { return boolPropertyValue("LFEUpmixEnabled"); }
    // The mode is stored as an int and cast here without a range check, so the enumerators have to
    // agree with the label order in the descriptor: 0 is "Distributed" and 1 is "L + R".
    MixerBusPanner::StereoToSurroundPanMode stereoToSurroundUserPanMode() const
    {
        return MixerBusPanner::StereoToSurroundPanMode(intPropertyValue("stereoToSurroundUserPanMode"));
    }
    float userStereoSeparation() const { return floatPropertyValue("userStereoSeparation"); }
    float userStereoAxis() const { return floatPropertyValue("userStereoAxis"); }
    QString uiName() const override { return QStringLiteral("3D Panner"); }

    // Covers 0 to 500 percent, with 100 in the middle of the control.
    static CurveStrategyPointer dopplerCurveStrategy();

    void initialized() override;
    // Does not depend on the speaker mode, which updateOutputFormat sends to the twin separately.
    int computeOutputFormat() const override { return Surround; }

public slots:
    void setOcclusionEnabled(bool enabled) { setPropertyValue("occlusionEnabled", enabled); }
    void setDopplerMultiplier(float value) { setPropertyValue("dopplerMultiplier", value); }
    void setPanBlend(float value) { setPropertyValue("panBlend", value); }
    void setUserPanDirection(float value) { setPropertyValue("userPanDirection", value); }
    void setUserPanExtent(float value) { setPropertyValue("userPanExtent", value); }
    void setUserLFELevel(float value) { setPropertyValue("userLFELevel", value); }
    void setLFEUpmixEnabled(bool enabled) { setPropertyValue("LFEUpmixEnabled", enabled); }
    void setStereoToSurroundUserPanMode(MixerBusPanner::StereoToSurroundPanMode mode)
    {
        // The cast keeps the stored value a plain int, which is what the getter reads back.
        setPropertyValue("stereoToSurroundUserPanMode", int(mode));
    }
    void setUserStereoSeparation(float value) { setPropertyValue("userStereoSeparation", value); }
    void setUserStereoAxis(float value) { setPropertyValue("userStereoAxis", value); }
    // Resends the panning mode and the sound system's speaker mode, then updates the format.
    void updateOutputFormat() override;

signals:
    // This signal and the doppler one are emitted from propertyChanged, because their properties
    // never reach propertyForwarded.
    void occlusionEnabledChanged(bool enabled);
    void dopplerMultiplierChanged(float value);
    // Carries both values whichever of them changed, for listeners that need the pair. It comes in
    // addition to the single signal for the direction or the extent.
    void userPanChanged(float angle, float extent);
    void panBlendChanged(float value);
    void userPanDirectionChanged(float value);
    void userPanExtentChanged(float value);
    void userLFELevelChanged(float value);
    void LFEUpmixEnabledChanged(bool enabled);
    void stereoToSurroundUserPanModeChanged(MixerBusPanner::StereoToSurroundPanMode mode);
    void userStereoSeparationChanged(float value);
    void userStereoAxisChanged(float value);

protected:
    // Adds the panner's own table and then calls the base class for the shared one.
    void registerPropertyDescriptors() override;
    // Returning false keeps a property from the twin. Names that are not in the panner's own table
    // are decided by the base class.
    bool forwardsProperty(const QByteArray& name) const override;
    // Converts the upmix switch from bool to int and leaves other names to the base class.
    QVariant valueForTwin(const QByteArray& name, const QVariant& value) const override;
    void propertyForwarded(const QByteArray& name, const QVariant& value) override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

private:
    // One table serves both registration and the forwarding test, so the two cannot drift apart.
    // It is static because its content is the same for every panner.
    static const PropertyDescriptorSet::DescriptorTable& spatialiserTable();
};

// The 3D object panner: the shared settings only.
class ObjectSpatialiserEffect : public SpatialEffect
{
    Q_OBJECT
public:
    // Passes on its own type index; properties, accessors and signals are all inherited.
    Q_INVOKABLE ObjectSpatialiserEffect();
    QString uiName() const override { return QStringLiteral("3D Object Panner"); }
};

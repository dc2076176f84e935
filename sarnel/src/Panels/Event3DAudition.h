#pragma once

#include "Controls/ControlContext.h"
#include "ManagedObjectPtr.h"

#include <QPointer>
#include <QWidget>

class AuditionControl;
class EffectChain;
class MixerEffect;
class PropertyAccessor;

// The "3D Preview" of the editor's overview: places the edited event (and every bulk-edited
// event) around the listener while it plays. The position lives in the runtime twin only.
class Event3DAudition : public QWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit Event3DAudition(QWidget* parent = nullptr);
    ~Event3DAudition() override;

    void updateEvent(Event* event) override;
    AuditionControl* auditionControl() const { return mControl; }
    MixerEffect* spatialEffect() const;

    // The first spatial effect of the chain, searching nested chains depth first.
    static MixerEffect* findSpatialEffect(EffectChain* chain);

public slots:
    void update3DEffect();
    void updateAuditionControlForSoundSizeChange(const QVariant& value);
    void updateAuditionControlForMinimumExtentChange(const QVariant& value);
    void updateAuditionControlForMinimumDistanceChange(const QVariant& value);
    void set3DPosition(float radialDistance, float azimuth, float height, float rotation);

private:
    void deleteAccessors();

    QPointer<Event> mEvent;
    ManagedObjectPtr mChain;
    ManagedObjectPtr mEffect;
    AuditionControl* mControl;
    PropertyAccessor* mSoundSize = nullptr;
    PropertyAccessor* mMinimumExtent = nullptr;
    PropertyAccessor* mMinimumDistance = nullptr;
};

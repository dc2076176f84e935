#pragma once

#include "AutomatablePropertyAccessor.h"

class SpatialEffect;

// The sound size of a spatialiser as controls see it: editable only in the "User" extent
// mode; otherwise read-only and showing what the mode implies (twice the minimum distance
// for "Auto", 0 for "Off") while the stored value stays as it is.
class SoundSizePropertyAccessor : public AutomatablePropertyAccessor
{
    Q_OBJECT
public:
    SoundSizePropertyAccessor(SpatialEffect* effect, QObject* parent = nullptr);

    QVariant value() const override;
    bool isReadOnly() const override;

private slots:
    void updateForExtentModeChange();
    void updateForMinimumDistanceChange();

private:
    PropertyAccessor* mExtentMode;
    PropertyAccessor* mMinimumDistance;
};

// The minimum extent: editable in "User" mode whatever else holds, 0 and read-only otherwise.
class MinimumExtentPropertyAccessor : public AutomatablePropertyAccessor
{
    Q_OBJECT
public:
    MinimumExtentPropertyAccessor(SpatialEffect* effect, QObject* parent = nullptr);

    QVariant value() const override;
    bool isReadOnly() const override;

private slots:
    void updateForExtentModeChange();

private:
    PropertyAccessor* mExtentMode;
};

#pragma once

#include "ManagedObject.h"

#include <QHash>
#include <QSet>

#include <memory>

class AutomationPoint;
class AutomationTrack;
class Parameter;
class RuntimeAutomationCurve;

// The automation of one property along one parameter axis: points with positions, values
// and segment shapes, interpolated in the normalized scale of the property's value curve.
class AutomationCurve : public ManagedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE AutomationCurve();
    ~AutomationCurve() override;

    QSet<AutomationPoint*> automationPoints() const;
    AutomationTrack* automationTrack() const;
    Parameter* parameter() const;
    // Ascending by position; points that share a position keep no defined order.
    QList<AutomationPoint*> sortedAutomationPoints() const;
    AutomationPoint* pointAtOrBefore(double position) const;
    AutomationPoint* pointAtOrAfter(double position) const;
    AutomationPoint* previousPoint(AutomationPoint* point) const;
    AutomationPoint* nextPoint(AutomationPoint* point) const;

    float valueAt(double position) const;
    // Slope in normalized value per position unit of the segment between the two points.
    float slopeAt(AutomationPoint* first, AutomationPoint* second, double position) const;

    void addAutomationPoint(AutomationPoint* point);
    void setAutomationTrack(AutomationTrack* track);
    void setParameter(Parameter* parameter);
    void setParameterAndAutomationTrack(Parameter* parameter, AutomationTrack* track);

    // Edits made of undoable point changes; the caller opens the macro.
    bool removePointsBefore(double position);
    bool removePointsAfter(double position);
    void rescalePositions(double sourceStart, double sourceEnd, double targetStart, double targetEnd);
    void rescaleValues(double sourceStart, double sourceEnd, double targetStart, double targetEnd);
    void clampValues(double low, double high);
    // Cuts the curve to [start, end], keeping the value and the slope at both cuts.
    void trimToRange(double start, double end);
    // Shapes the segment after (or, at the end, before) the point to the target slope.
    void fitSegmentSlope(bool atEnd, AutomationPoint* point, float targetSlope);
    // Offsetting every value while a control of the automated property is dragged.
    void beginOffsetDrag();
    void offsetFromDragStart(float value);
    float limitOffsetDelta(float delta) const;

    RuntimeAutomationCurve* runtimeObject() const { return mRuntimeObject.get(); }

    QHash<QString, QVariant> extraAttributes() const override;
    void initialized() override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

signals:
    void automationPointAdded(AutomationPoint* point);
    void automationPointRemoved(AutomationPoint* point);
    void parameterChanged(Parameter* parameter);
    void valuesForRangeChanged(double minimum, double maximum);

private slots:
    void emitValuesForRangeChangedFromPointPositionChange();
    void emitValuesForRangeChangedFromPointCurveShapeChange();
    void moveAutomationPointForSenderInRuntime();

private:
    float toNormalized(float value) const;
    float fromNormalized(float position) const;
    AutomationPoint* createPoint(double position, float value);

    QHash<AutomationPoint*, float> mDragStartValues;
    float mDragStartValue = 0.0f;
    std::unique_ptr<RuntimeAutomationCurve> mRuntimeObject;
};

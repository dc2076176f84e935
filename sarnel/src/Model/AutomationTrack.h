#pragma once

#include "CurveStrategy.h"
#include "Track.h"

#include <QHash>
#include <QSet>
#include <QVariant>

#include <memory>

class AudioTrack;
class AutomatableObject;
class AutomationCurve;
class Parameter;
class PropertyDescriptor;
class RuntimeAutomationTrack;

// Automates one numeric property of one automatable object with one curve per parameter
// axis, and keeps the property's automated value at the playheads for the editor: the
// values of the curves combined by the property's combining behaviour.
class AutomationTrack : public Track
{
    Q_OBJECT
public:
    Q_INVOKABLE AutomationTrack();
    ~AutomationTrack() override;

    QString nameOfPropertyBeingAutomated() const
    {
        return stringPropertyValue("nameOfPropertyBeingAutomated");
    }
    AutomatableObject* objectBeingAutomated() const;
    AudioTrack* audioTrack() const;
    QSet<AutomationCurve*> automationCurves() const;
    AutomationCurve* automationCurveForParameter(Parameter* parameter) const;
    PropertyDescriptor* propertyDescriptor() const;
    CurveStrategyPointer valueCurve() const;
    CurveStrategyPointer controlCurve() const;
    QSet<Parameter*> parametersWithAutomationCurves() const;
    virtual QString name() const;
    QVariant combinedValue() const { return mCombinedValue; }
    QVariant combinedBaseValue() const { return mCombinedBaseValue; }
    RuntimeAutomationTrack* runtimeObject() const { return mRuntimeObject.get(); }

    // Sets the property name first, then the object (its hook asks for the property's twin).
    void setAutomatedProperty(AutomatableObject* object, const QString& propertyName);

    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

public slots:
    void updateForNameChange();
    void updateForDescriptorChangeForProperty(const QByteArray& propertyName);
    void updateCacheForParametersChanged();
    void updateCombinedValueForPlayheadPositionChanged();
    void updateCombinedValueForRangeChanged(double minimum, double maximum);
    void updateCombinedValueForBasePropertyValueChanged(int propertyIndex);

signals:
    void nameChanged(const QString& name);
    void propertyDescriptorChanged();
    void automationCurveAdded(AutomationCurve* curve);
    void automationCurveRemoved(AutomationCurve* curve);
    void parametersWithAutomationCurvesChanged();
    void combinedValueChanged(const QVariant& value);
    void combinedBaseValueChanged(const QVariant& value);

private:
    using ValueCache = QHash<Parameter*, QVariant>;

    void recompute(const QSet<Parameter*>& parameters);
    bool refreshValueCache(
        const QSet<Parameter*>& parameters, ValueCache& cache, QVariant& combined, bool base);
    QVariant valueForParameter(Parameter* root, bool base) const;
    float valueOrNeutral(AutomationCurve* curve, double position) const;
    float interpolateNormalized(double position, double x0, float y0, double x1, float y1) const;
    QVariant combineValues(const QList<QVariant>& values) const;
    QVariant objectValue() const;
    void connectObject(AutomatableObject* object);

    QString mNameCache;
    QVariant mCombinedValue;
    QVariant mCombinedBaseValue;
    ValueCache mValueCache;
    ValueCache mBaseValueCache;
    // During a recompute: the values of the roots whose own curve runs, the same for the base and
    // the value (read once, not twice, at every step of a playhead).
    ValueCache mRootCurveValues;
    std::unique_ptr<RuntimeAutomationTrack> mRuntimeObject;
};

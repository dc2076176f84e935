#pragma once

#include "AutomatableObject.h"

#include <QPair>

#include <memory>

class GameParameter;
class RuntimeParameterCondition;

// A trigger condition: the owner (an instrument or a loop region) fires only while the
// game parameter's value lies between the condition's minimum and maximum.
class ParameterCondition : public AutomatableObject
{
    Q_OBJECT
    Q_PROPERTY(double minimum READ minimum WRITE setMinimum NOTIFY minimumChanged)
    Q_PROPERTY(double maximum READ maximum WRITE setMaximum NOTIFY maximumChanged)
public:
    using Range = QPair<double, double>;

    Q_INVOKABLE ParameterCondition();
    ~ParameterCondition() override;

    // Unset ends read as the parameter's own ends.
    double minimum() const;
    double maximum() const;
    void setMinimum(double value) { setPropertyValue("minimum", value); }
    void setMaximum(double value) { setPropertyValue("maximum", value); }
    AutomatableObject* owner() const override;
    GameParameter* parameter() const;
    // A new condition covering the parameter's whole range.
    void setUp(GameParameter* parameter, ManagedObject* owner);
    void remapToRange(const Range& oldRange, const Range& newRange);
    // Cuts the condition to the range; deletes it when it is inverted or lies outside.
    void clampToRange(const Range& newRange);
    // The twin of the owner: an instrument's or a marker's.
    RuntimeObject* ownerRuntimeObject() const;
    RuntimeObject* conditionRuntimeObject() const;
    RuntimeObject* runtimeObject() const override { return nullptr; }
    // "range", "minimum" and "maximum" edit the two ends as one range that never inverts.
    PropertyAccessor* createPropertyAccessor(const QByteArray& name, QObject* parent) override;

    void initialized() override;
    void enteredGraph() override;
    void leftGraph() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

signals:
    void minimumChanged(double value);
    void maximumChanged(double value);

private slots:
    // "Minimum" and "Maximum" span the tested parameter's current range.
    void updatePropertyDescriptor();

private:
    std::unique_ptr<RuntimeParameterCondition> mRuntime;
    QMetaObject::Connection mRangeConnection;
};

#pragma once

#include "Parameter.h"

class ParameterCondition;
class RuntimeAutomationScale;
class RuntimeGameParameter;

// A parameter the game sets, with its stored range, initial value, hold and seek speeds.
// A range change reaches the ruler, the twin and the value descriptors only when the range
// is valid (minimum below maximum).
class GameParameter : public Parameter
{
    Q_OBJECT
    Q_PROPERTY(bool isHeld READ isHeld WRITE setIsHeld NOTIFY isHeldChanged)
    Q_PROPERTY(double initialValue READ defaultValue WRITE setInitialValue NOTIFY initialValueChanged)
public:
    Q_INVOKABLE GameParameter();
    ~GameParameter() override;

    double minimum() const { return doublePropertyValue("minimum"); }
    double maximum() const { return doublePropertyValue("maximum"); }
    double seekSpeed() const { return doublePropertyValue("seekSpeed"); }
    double seekSpeedDescending() const { return doublePropertyValue("seekSpeedDescending"); }
    bool isHeld() const { return boolPropertyValue("isHeld"); }
    void setIsHeld(bool held) { setPropertyValue("isHeld", held); }
    void setInitialValue(double value) { setPropertyValue("initialValue", value); }
    bool hasInitialValue() const;
    // The range holds values, the initial value among them: one it left outside would be read back as its
    // end.
    QString valueRefusal(const QByteArray& property, const QVariant& value) const override;
    // Writes minimum, then maximum.
    void setRange(double minimum, double maximum);
    void setNameAndRange(const QString& name, double minimum, double maximum);
    QList<ParameterCondition*> triggerConditions() const;
    RuntimeGameParameter* runtimeGameParameter() const;
    // The runtime kind: 0 for a plain game parameter, 1 to 5 for the built-in kinds.
    virtual int runtimeKind() const { return 0; }

    double defaultValue() const override;
    void resetCursor() override;
    QSet<AutomatableObject*> references() const override;
    void remapToRange(const Range& newRange) override;
    void clampToRange(const Range& newRange) override;
    bool isInUse() const override;

    // Automation of every property maps through the parameter's own scale.
    RuntimeObject* builtInAutomationScale(const QString& propertyName) const override;
    RuntimeAutomationScale* automationScale() const { return mAutomationScale.get(); }
    // A new descriptor of the parameter's value, named after the parameter; null until the
    // parameter has a range.
    PropertyDescriptor* valueDescriptor();

    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void enteredGraph() override;
    void leftGraph() override;

signals:
    void isHeldChanged(bool held);
    void initialValueChanged(double value);

protected:
    Ruler* createRuler() override;
    std::unique_ptr<RuntimeParameter> createRuntimeObject() override;

private slots:
    void updateCursorFrom3DPositionChanged();

private:
    // Applies a valid stored range to the ruler, the twins and the descriptors.
    void updateRange();
    void updateValueDescriptor();
    void updateInitialValueDescriptor();
    void updateSeekSpeedDescriptors();
    int valueCombiningBehavior() const;

    QMetaObject::Connection mPositionConnection;
    std::unique_ptr<RuntimeAutomationScale> mAutomationScale;
};

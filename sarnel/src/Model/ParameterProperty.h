#pragma once

#include "AutomatableObject.h"
#include "ManagedObjectPtr.h"
#include "Model/EventSound.h"

#include <memory>

class EventParameterMatcher;
class Parameter;
class RuntimeParameterAutoMapping;
class RuntimeParameterProperty;

// The value at which an event instrument holds one parameter of the event it plays. It can
// be automated and modulated, and while its position is not automated it follows the
// owning event's parameter of the same name (auto-mapping).
class ParameterProperty : public AutomatableObject
{
    Q_OBJECT
    Q_PROPERTY(double position READ position WRITE setPosition NOTIFY positionChanged)
public:
    Q_INVOKABLE ParameterProperty();
    ~ParameterProperty() override;

    EventSound* owner() const override;
    Parameter* parameter() const;
    void setParameter(Parameter* parameter);
    // The stored position inside the parameter's range; the parameter's default while unset.
    double position() const;
    void setPosition(double position) { setPropertyValue("position", position); }
    // Whether the owning event's parameter drives the position at run time.
    bool isAutoMapped() const;
    // The position takes a fresh descriptor of the parameter's value (its range and name),
    // and the runtime the effective position.
    void refreshPositionDescriptor();

    QString uiName() const override;
    QString uiLabel() const override;
    AudioTrack* audioTrack() const override;
    // The referenced game parameter's scale, whatever the name.
    RuntimeObject* builtInAutomationScale(const QString& propertyName) const override;
    RuntimeObject* runtimeObject() const override;
    RuntimeParameterProperty* runtimeParameterProperty() const { return mRuntime.get(); }
    RuntimeParameterAutoMapping* runtimeAutoMapping() const { return mAutoMapping.get(); }
    Parameter* parameterForAutoMapping() const;

    void initialized() override;
    void enteredGraph() override;
    void leftGraph() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

signals:
    void positionChanged(double position);
    void autoMappingChanged(bool autoMapped);

protected slots:
    void emitAutoMappingChanged();
    void updateRuntimeParameterAutoMappingEnabled();
    void setParameterForAutoMapping(Parameter* parameter);

private:
    std::unique_ptr<RuntimeParameterProperty> mRuntime;
    std::unique_ptr<RuntimeParameterAutoMapping> mAutoMapping;
    EventParameterMatcher* mMatcher = nullptr;
    ManagedObjectPtr mAutoMappedParameter;
    QMetaObject::Connection mLabelConnection;
};

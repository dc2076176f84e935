#pragma once

#include "AutomatableObject.h"

class Parameter;

// The value an instrument gives one parameter of the event it plays. Only what the
// accessors need of it so far: its parameter, the position's descriptor in that parameter's
// range and name, and whether the runtime maps the parameter automatically (then controls
// follow the parameter's cursor).
class ParameterProperty : public AutomatableObject
{
    Q_OBJECT
public:
    Q_INVOKABLE ParameterProperty() = default;

    Parameter* parameter() const;
    bool isAutoMapped() const { return mAutoMapped; }
    // Driven by the runtime's auto-mapping twin; off until it reports.
    void setAutoMapped(bool autoMapped);
    RuntimeObject* runtimeObject() const override { return nullptr; }
    // The position takes a fresh descriptor of the parameter's value (its range and name).
    void refreshPositionDescriptor();

    void enteredGraph() override;

signals:
    void autoMappingChanged(bool autoMapped);

private:
    bool mAutoMapped = false;
};

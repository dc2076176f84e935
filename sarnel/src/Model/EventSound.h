#pragma once

#include "Sound.h"

class Folder;
class Modulator;
class ParameterProperty;

// An instrument that plays another event (the nested event), holding one parameter property
// per parameter of that event. The list follows the nested event's parameters when the event
// is set, on request, and when the event gains or reorders parameters.
class EventSound : public Sound
{
    Q_OBJECT
public:
    Q_INVOKABLE EventSound() = default;
    ~EventSound() override;

    // The nested event. (`event()` stays the event that holds the instrument.)
    Event* nestedEvent() const;
    // Sets the nested event, then brings the parameter properties in line with it (undoable).
    void setEvent(Event* event);
    QList<ParameterProperty*> parameters() const;
    // A new event named uniquely in the folder, appended to it and made the nested event.
    Event* createNestedEvent(Folder* folder);
    void insertParameterProperty(int index, Parameter* parameter);
    void moveParameterProperty(int from, int to);
    // Keeps a property from `previous` for each parameter of the nested event that has the
    // same kind, name and range as the property's; makes new ones at the end for the others
    // and deletes what is left of `previous`.
    void syncParameterProperties(const QList<ParameterProperty*>& previous);

    QString typeDisplayName() const override;
    // The nested event's name.
    QString fallbackName() const override;
    bool isMissing() const override;
    bool playsEvent(const Event* event) const override;
    // The nested event's format; Mono without one.
    int nestedOutputFormat() const;
    // The nested event's timeline contents.
    double sourceLength() const override;

    void initialized() override;
    void enteredGraph() override;
    void leftGraph() override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

public slots:
    void refreshParameters();

signals:
    void parameterInserted(int index, ParameterProperty* property);
    void parameterRemoved(ParameterProperty* property);
    void parameterModulatorAdded(Modulator* modulator);
    void parameterModulatorRemoved(Modulator* modulator);

private slots:
    void connectToParameter(ParameterProperty* property);
    void disconnectFromParameter(ParameterProperty* property);
    void updateForParameterModulatorAdded(Modulator* modulator);
    void updateForParameterModulatorRemoved(Modulator* modulator);
    void setNestedOutputFormat(int format);

protected:
    std::unique_ptr<RuntimeModule> createRuntimeObject() override;

private:
    // The calls to the event instrument's twin, in one place.
    void linkRuntimeEvent(Event* event);
    void pushRuntimeOutputFormat(int format);

    Event* mRegisteredWith = nullptr;
};

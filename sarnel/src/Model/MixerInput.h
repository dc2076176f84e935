#pragma once

#include "Model/MixerBus.h"

class MixerMaster;


// The input bus of an event: the event's sound enters the mixer here. It has no name of its
// own: it shows, renames and searches by its event, and takes the event's output format as
// its automatic input format.
class MixerInput : public MixerBus
{
    Q_OBJECT
public:
    Q_INVOKABLE MixerInput() = default;

    // The event object; the event model's own class comes with the events.
    ManagedObject* eventObject() const { return relationshipDestinations("event").value(0); }
    void setEvent(ManagedObject* event) { addRelationshipDestination("event", event); }
    // The master bus of the event's own mixer; ask only once the event is set.
    MixerMaster* eventMasterBus() const;

    // The event's name; empty without event.
    QString name() const override;
    // Renames the event (undoable); nothing without event.
    void setName(const QString& name) override;
    QString searchPath() const override;

    void enteredGraph() override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

protected:
    RuntimeStrip* createRuntimeStrip() override;

private slots:
    void emitNameChanged();

private:
    // Follows the event's name, search path and output format.
    void followEvent(ManagedObject* own);
    void unfollowEvent();

    QList<QMetaObject::Connection> mEventConnections;
};

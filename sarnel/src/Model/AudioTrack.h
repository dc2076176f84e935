#pragma once

#include "PropertyAccessorInterface.h"
#include "PropertyDescriptorSet.h"
#include "Track.h"

#include <QSet>

class AutomationTrack;
class Event;
class Module;
class RuntimeObject;

// The event track that carries sound: the instruments on it and the automation lanes under
// it. It shows one bus of the event's mixer and takes its name and colour from it.
class AudioTrack : public Track, public PropertyAccessorInterface
{
    Q_OBJECT
    Q_INTERFACES(PropertyAccessorInterface)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool uiAutomationTracksVisible READ uiAutomationTracksVisible WRITE setUiAutomationTracksVisible NOTIFY
            uiAutomationTracksVisibleChanged)
public:
    AudioTrack();
    ~AudioTrack() override;

    virtual QString color() const;
    virtual void setColor(const QString& color);
    virtual ManagedObject* bus() const = 0;
    using QObject::event; // the event handler stays reachable beside the model's event()
    virtual Event* event() const = 0;
    virtual RuntimeObject* runtimeObject() const = 0;
    virtual RuntimeObject* createRuntimeObject() = 0;

    QList<AutomationTrack*> automationTracks() const;
    void addAutomationTrack(AutomationTrack* track);
    // Reorders the lanes: the relationship becomes equal to the list.
    void setAutomationTracks(const QList<AutomationTrack*>& tracks);
    QSet<Module*> modules() const;
    QSet<ManagedObject*> moduleSet() const;
    bool uiAutomationTracksVisible() const { return boolPropertyValue("uiAutomationTracksVisible"); }
    QString name() const;
    void setName(const QString& name);
    // The group track whose bus this track's bus routes into, or null.
    AudioTrack* outputTrack() const;
    // Routes this track's bus into the group track's bus (undoable).
    void setOutputTrack(AudioTrack* groupTrack);
    // Deletes the lanes first, then the track.
    void deleteWithAutomationTracks();

    // The index of `object` in the to-many relationship of `owner`, or -1.
    static int indexOfDestination(
        const ManagedObject* owner, const QByteArray& relationshipName, const ManagedObject* object);

    // PropertyAccessorInterface: the "Name" descriptor.
    PropertyDescriptor* descriptor(const QByteArray& name) const override;
    PropertyAccessor* createPropertyAccessor(const QByteArray& name, QObject* parent) override;
    void addDescriptor(const QByteArray& name, PropertyDescriptor* descriptor) override;
    static PropertyDescriptor* nameDescriptor();
    const PropertyDescriptorSet& descriptorSet() const { return mDescriptorSet; }

    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;
    void destinationMoved(ManagedRelationshipChangeEvent* event) override;

public slots:
    void setUiAutomationTracksVisible(bool visible);

signals:
    void nameChanged(const QString& name);
    void colorChanged(const QString& color);
    void moduleAdded(Module* module);
    void moduleRemoved(Module* module);
    void automationTrackInserted(int index, AutomationTrack* track);
    void automationTrackRemoved(AutomationTrack* track);
    void automationTrackMoved(AutomationTrack* track);
    void uiAutomationTracksVisibleChanged(bool visible);

private:
    // Sounds make the bus re-derive its input format when their output format changes.
    void followSound(ManagedObject* module, bool follow);

    PropertyDescriptorSet mDescriptorSet;
    RuntimeObject* mRuntimeObject = nullptr;
};

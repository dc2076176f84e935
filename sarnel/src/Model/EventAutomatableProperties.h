/*
 * Gives typed access to the event-wide settings, whose values live in the managed property store
 * of the base class and not in members. Getters and setters go there by name, and a write comes
 * back through propertyChanged, which emits the signals. The one member is the runtime twin, which
 * initialized creates.
 */
#pragma once

#include "AutomatableObject.h"

#include <memory>

// Enough for the unique_ptr member, because the constructor and destructor are defined in the
// source file and the inline code just hands out the pointer.
class RuntimeEventAutomatableProperties;

// The settings that apply to an event as a whole: instance limit and stealing, priority,
// doppler, snapshot intensity, trigger cooldown and look-ahead.
class EventAutomatableProperties : public AutomatableObject
{
    Q_OBJECT
    Q_PROPERTY(int maxVoices READ maxVoices WRITE setMaxVoices NOTIFY maxVoicesChanged)
    Q_PROPERTY(int voiceStealing READ voiceStealing WRITE setVoiceStealing NOTIFY voiceStealingChanged)
    Q_PROPERTY(int priority READ priority WRITE setPriority NOTIFY priorityChanged)
    Q_PROPERTY(bool dopplerEnabled READ dopplerEnabled WRITE setDopplerEnabled NOTIFY dopplerEnabledChanged)
    // Declared int: the meta-object reads the float truncated.
    Q_PROPERTY(int dopplerScale READ dopplerScale WRITE setDopplerScale NOTIFY dopplerScaleChanged)
    Q_PROPERTY(float triggerCooldown READ triggerCooldown WRITE setTriggerCooldown NOTIFY triggerCooldownChanged)
    Q_PROPERTY(int snapshotIntensity READ snapshotIntensity WRITE setSnapshotIntensity NOTIFY
            snapshotIntensityChanged)
public:
    // The voice limit that means no limit.
    static constexpr int kVoicesUnlimited = 65;

    // Invokable so that the meta-object can create an instance. The object has no runtime twin
    // until initialized has run.
    Q_INVOKABLE EventAutomatableProperties();
    ~EventAutomatableProperties() override;

    // A result equal to kVoicesUnlimited stands for no limit, so compare with it before using the
    // number as a count.
    int maxVoices() const { return intPropertyValue("maxVoices"); }
    int voiceStealing() const { return intPropertyValue("voiceStealing"); }
    int priority() const { return intPropertyValue("priority"); }
    bool dopplerEnabled() const { return boolPropertyValue("dopplerEnabled"); }
    float dopplerScale() const { return floatPropertyValue("dopplerScale"); }
    // Keeps the fraction. The Q_PROPERTY is declared int, so a stored 62.5 reads as 62 through the
    // meta-object but as 62.5 here.
    float snapshotIntensity() const { return floatPropertyValue("snapshotIntensity"); }
    float triggerCooldown() const { return floatPropertyValue("triggerCooldown"); }
    // Has no Q_PROPERTY, setter or signal in this class; the value is changed through the managed
    // property by name.
    bool noLookahead() const { return boolPropertyValue("noLookahead"); }
    Event* event() const override;
    AudioTrack* audioTrack() const override;
    RuntimeObject* runtimeObject() const override;
    // Null before initialized. The twin stays owned by this object, so callers must not delete it.
    RuntimeEventAutomatableProperties* runtimeProperties() const { return mRuntime.get(); }
    // "Oldest", "Quietest", "Virtualize", "None".
    static const QStringList& voiceStealingNames();
    // The descriptor every event's properties share under that name, or none.
    static PropertyDescriptor* sharedDescriptor(const QByteArray& name);

    // The doppler scale reads 100 and is read-only while doppler is off.
    PropertyAccessor* createPropertyAccessor(const QByteArray& name, QObject* parent) override;
    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

public slots:
    // The setters emit nothing themselves. The signal follows from propertyChanged, where the
    // value is also passed to the twin.
    void setMaxVoices(int voices) { setPropertyValue("maxVoices", voices); }
    void setVoiceStealing(int stealing) { setPropertyValue("voiceStealing", stealing); }
    void setPriority(int priority) { setPropertyValue("priority", priority); }
    void setDopplerEnabled(bool enabled) { setPropertyValue("dopplerEnabled", enabled); }
    void setDopplerScale(float scale) { setPropertyValue("dopplerScale", scale); }
    void setTriggerCooldown(float ms) { setPropertyValue("triggerCooldown", ms); }
    void setSnapshotIntensity(float intensity) { setPropertyValue("snapshotIntensity", intensity); }

signals:
    // Emitted in propertyChanged, so they also report a change made by property name without the
    // setters above.
    void maxVoicesChanged(int voices);
    void voiceStealingChanged(int stealing);
    void priorityChanged(int priority);
    void dopplerEnabledChanged(bool enabled);
    void dopplerScaleChanged(float scale);
    void triggerCooldownChanged(float ms);
    void snapshotIntensityChanged(float intensity);

private:
    // Sole owner of the twin; runtimeObject and runtimeProperties lend out the raw pointer.
    std::unique_ptr<RuntimeEventAutomatableProperties> mRuntime;
};

#pragma once

#include <optional>

#include "AutomatableObject.h"

#include <QPair>

#include <memory>

class MarkerTrack;
class ParameterCondition;
class RuntimeMarker;
class Timeline;

// An object placed at a position of an event's timeline and shown on one marker track,
// whose index is the marker's priority at run time. Each concrete kind mirrors itself into
// the runtime timeline through its twin.
class Marker : public AutomatableObject
{
    Q_OBJECT
public:
    Marker();
    ~Marker() override;

    double position() const { return doublePropertyValue("position"); }
    void setPosition(double seconds) { setPropertyValue("position", seconds); }
    virtual double length() const { return 0.0; }
    virtual void setLength(double) { }
    Timeline* timeline() const;
    Event* event() const override;
    MarkerTrack* markerTrack() const;
    void setMarkerTrack(MarkerTrack* track);
    int markerTrackIndex() const;

    RuntimeMarker* markerRuntimeObject() const { return mRuntime.get(); }
    // Markers reach their twin through markerRuntimeObject.
    RuntimeObject* runtimeObject() const override { return nullptr; }
    QString uiName() const override { return QStringLiteral("Marker"); }

    // Deletes the marker, then the empty marker tracks at both ends of the event's list.
    void deleteObject() override;
    QHash<QString, QVariant> extraAttributes() const override;
    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

signals:
    void positionChanged(double position);
    void markerTrackChanged(MarkerTrack* track);

protected:
    virtual std::unique_ptr<RuntimeMarker> createRuntimeObject();
    // Gives a new twin the stored values; each kind adds its own.
    virtual void initializeRuntime(RuntimeMarker* twin);

private:
    std::unique_ptr<RuntimeMarker> mRuntime;
};

class Region : public Marker
{
    Q_OBJECT
public:
    double length() const override { return doublePropertyValue("length"); }
    void setLength(double seconds) override { setPropertyValue("length", seconds); }
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

signals:
    void lengthChanged(double length);

protected:
    void initializeRuntime(RuntimeMarker* twin) override;
};

// A named place on the timeline, the destination of transitions.
class NamedMarker : public Marker
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
public:
    Q_INVOKABLE NamedMarker() = default;

    QString name() const { return stringPropertyValue("name"); }
    void setName(const QString& name) { setPropertyValue("name", name); }
    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

signals:
    void nameChanged(const QString& name);

protected:
    std::unique_ptr<RuntimeMarker> createRuntimeObject() override;
    void initializeRuntime(RuntimeMarker* twin) override;
};

// The marker a profiler session sets where each recording starts, named with its local time.
class ProfilerRecordingMarker : public NamedMarker
{
    Q_OBJECT
public:
    Q_INVOKABLE ProfilerRecordingMarker() = default;
};

// Tempo and time signature in force from the marker's position on.
class TempoMarker : public Marker
{
    Q_OBJECT
    Q_PROPERTY(QString tempoAndTimeSignature READ tempoAndTimeSignature WRITE setTempoAndTimeSignature NOTIFY
            tempoAndTimeSignatureChanged)
public:
    Q_INVOKABLE TempoMarker() = default;

    float tempo() const { return floatPropertyValue("tempo"); }
    void setTempo(float tempo) { setPropertyValue("tempo", tempo); }
    // The stored signature made valid: numerator 1 to 99, denominator 1, 2, 4, 8 or 16.
    QPair<int, int> timeSignature() const;
    static QPair<int, int> validTimeSignature(int numerator, int denominator);
    void setTimeSignature(int numerator, int denominator);
    // "120 4/4".
    QString tempoAndTimeSignature() const;
    // Reads "128.5 7/8" in the user's notation; any other text changes nothing.
    void setTempoAndTimeSignature(const QString& text);
    // What the text sets: a tempo within its range and a valid signature; none, with the reason
    // (naming what was typed), for anything else.
    struct TempoAndTimeSignature
    {
        float tempo = 0.0f;
        int numerator = 0;
        int denominator = 0;
    };
    std::optional<TempoAndTimeSignature> readTempoAndTimeSignature(const QString& text, QString* refusal) const;

    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

signals:
    void tempoAndTimeSignatureChanged();

protected:
    std::unique_ptr<RuntimeMarker> createRuntimeObject() override;
    void initializeRuntime(RuntimeMarker* twin) override;
};

// Playback holds here until a key-off.
class SustainPoint : public Marker
{
    Q_OBJECT
public:
    Q_INVOKABLE SustainPoint() = default;

protected:
    std::unique_ptr<RuntimeMarker> createRuntimeObject() override;
};

// A range that playback repeats, with an optional probability and trigger conditions.
class LoopRegion : public Region
{
    Q_OBJECT
public:
    Q_INVOKABLE LoopRegion() = default;

    QString uiName() const override { return QStringLiteral("Loop Region"); }
    bool triggerProbabilityEnabled() const { return boolPropertyValue("triggerProbabilityEnabled"); }
    void setTriggerProbabilityEnabled(bool enabled) { setPropertyValue("triggerProbabilityEnabled", enabled); }
    float triggerProbability() const { return floatPropertyValue("triggerProbability"); }
    void setTriggerProbability(float probability) { setPropertyValue("triggerProbability", probability); }
    // "triggerProbability" reads 100 and is read-only while the probability is off.
    PropertyAccessor* createPropertyAccessor(const QByteArray& name, QObject* parent) override;
    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

signals:
    void triggerConditionAdded(ParameterCondition* condition);
    void triggerConditionRemoved(ParameterCondition* condition);
    void triggerProbabilityEnabledChanged(bool enabled);
    void triggerProbabilityChanged(float probability);

protected:
    std::unique_ptr<RuntimeMarker> createRuntimeObject() override;
    void initializeRuntime(RuntimeMarker* twin) override;
};

#pragma once

#include "AutomatableObject.h"
#include "CurveStrategy.h"
#include "ManagedObjectPtr.h"

#include <QPair>

#include <memory>

class FadeCurve;
class ParameterCondition;
class Parameter;
class RuntimeModule;

// The base of instruments: placed on an audio track and on a parameter axis between a start
// and an end, with the trigger settings every instrument shares (conditions, probability,
// delay or quantisation, voice limit) and optional fade-in and fade-out curves. Overlapping
// instruments on one track and axis crossfade.
class Module : public AutomatableObject
{
    Q_OBJECT
    Q_PROPERTY(bool triggerProbabilityEnabled READ triggerProbabilityEnabled WRITE setTriggerProbabilityEnabled
            NOTIFY triggerProbabilityEnabledChanged)
    Q_PROPERTY(float triggerProbability READ triggerProbability WRITE setTriggerProbability NOTIFY
            triggerProbabilityChanged)
    Q_PROPERTY(int delayType READ delayType WRITE setDelayType NOTIFY delayTypeChanged)
    Q_PROPERTY(double minimumTimeDelay READ minimumTimeDelay WRITE setMinimumTimeDelay NOTIFY
            minimumTimeDelayChanged)
    Q_PROPERTY(double maximumTimeDelay READ maximumTimeDelay WRITE setMaximumTimeDelay NOTIFY
            maximumTimeDelayChanged)
    Q_PROPERTY(int quantizationInterval READ quantizationInterval WRITE setQuantizationInterval NOTIFY
            quantizationIntervalChanged)
    Q_PROPERTY(float startOffset READ startOffset WRITE setStartOffset NOTIFY startOffsetChanged)
    Q_PROPERTY(double timelockedOffset READ timelockedOffset WRITE setTimelockedOffset NOTIFY
            timelockedOffsetChanged)
    Q_PROPERTY(int voiceStealing READ voiceStealing WRITE setVoiceStealing NOTIFY voiceStealingChanged)
    Q_PROPERTY(int maxVoices READ maxVoices WRITE setMaxVoices NOTIFY maxVoicesChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
public:
    enum DelayType
    {
        Time = 0,
        Tempo = 1
    };
    Q_ENUM(DelayType)
    using Range = QPair<double, double>;

    Module();
    ~Module() override;

    AudioTrack* audioTrack() const override;
    // The bus of the module's audio track.
    AutomatableObject* owner() const override;
    Parameter* parameter() const;
    void setAudioTrack(AudioTrack* track, bool updateCrossfades = true);
    void setParameter(Parameter* parameter, bool updateCrossfades = true);
    RuntimeObject* runtimeObject() const override;
    RuntimeModule* runtimeModule() const { return mRuntime.get(); }

    double start() const { return doublePropertyValue(QByteArrayLiteral("start")); }
    double length() const { return doublePropertyValue(QByteArrayLiteral("length")); }
    double end() const { return start() + length(); }
    // Writes the start and moves the plain fades with it.
    virtual void setStart(double start, bool updateCrossfades = true);
    // Writes the length and moves a plain fade-out with the end.
    virtual void setLength(double length, bool updateCrossfades = true);
    // Moves the left edge by delta and keeps the right edge.
    virtual void trimStart(double delta, bool updateCrossfades = true);
    void remapToRange(const Range& from, const Range& to);
    // Fits the instrument into the range, or deletes it when nothing of it lies inside.
    virtual void clampToRange(const Range& range);
    // False only for a time-locked sound on a timeline.
    virtual bool isAsynchronous() const;
    // Whether the instrument can be switched to play asynchronously ("isAsync").
    virtual bool supportsAsync() const { return false; }
    // Whether the instrument plays the event, directly or through nesting.
    virtual bool playsEvent(const Event* event) const
    {
        Q_UNUSED(event);
        return false;
    }

    bool isAsync() const { return boolPropertyValue(QByteArrayLiteral("isAsync")); }
    bool isCutoff() const { return boolPropertyValue(QByteArrayLiteral("isCutoff")); }
    bool triggerProbabilityEnabled() const
    {
        return boolPropertyValue(QByteArrayLiteral("triggerProbabilityEnabled"));
    }
    void setTriggerProbabilityEnabled(bool enabled) { setPropertyValue("triggerProbabilityEnabled", enabled); }
    float triggerProbability() const { return floatPropertyValue(QByteArrayLiteral("triggerProbability")); }
    void setTriggerProbability(float probability) { setPropertyValue("triggerProbability", probability); }
    int delayType() const { return intPropertyValue(QByteArrayLiteral("delayType")); }
    void setDelayType(int type) { setPropertyValue("delayType", type); }
    double minimumTimeDelay() const { return doublePropertyValue(QByteArrayLiteral("minimumTimeDelay")); }
    double maximumTimeDelay() const { return doublePropertyValue(QByteArrayLiteral("maximumTimeDelay")); }
    void setMinimumTimeDelay(double ms) { setPropertyValue("minimumTimeDelay", ms); }
    void setMaximumTimeDelay(double ms) { setPropertyValue("maximumTimeDelay", ms); }
    int quantizationInterval() const { return intPropertyValue(QByteArrayLiteral("quantizationInterval")); }
    void setQuantizationInterval(int index) { setPropertyValue("quantizationInterval", index); }
    float startOffset() const { return floatPropertyValue(QByteArrayLiteral("startOffset")); }
    void setStartOffset(float percent) { setPropertyValue("startOffset", percent); }
    double timelockedOffset() const { return doublePropertyValue(QByteArrayLiteral("timelockedOffset")); }
    void setTimelockedOffset(double seconds) { setPropertyValue("timelockedOffset", seconds); }
    int voiceStealing() const { return intPropertyValue(QByteArrayLiteral("voiceStealing")); }
    void setVoiceStealing(int stealing) { setPropertyValue("voiceStealing", stealing); }
    int maxVoices() const { return intPropertyValue(QByteArrayLiteral("maxVoices")); }
    void setMaxVoices(int voices) { setPropertyValue("maxVoices", voices); }
    QString name() const { return stringPropertyValue(QByteArrayLiteral("name")); }
    void setName(const QString& name) { setPropertyValue("name", name); }
    QString color() const { return stringPropertyValue(QByteArrayLiteral("color")); }
    void setColor(const QString& color) { setPropertyValue("color", color); }
    QList<ParameterCondition*> triggerConditions() const;

    // The kind's name ("Sound", "Programmer Sound"); empty for the base.
    virtual QString typeDisplayName() const { return QString(); }
    // What labels the instrument while it has no name of its own.
    virtual QString fallbackName() const { return typeDisplayName(); }
    // The fallback name, or "name (fallback name)" once named.
    QString displayName() const;
    QString uiLabel() const override { return displayName(); }

    // Milliseconds over control positions 0 to 2.5: 1 s at 1, 10 s at 2, 60 s at 2.5.
    static CurveStrategyPointer makeTimeCurve();
    // The delay scale shared by the delay descriptors and the event's trigger cooldown.
    static const CurveStrategyPointer& delayCurve();

    // The names of the quantisation intervals, in index order.
    static const QStringList& quantizationIntervalNames();
    // The runtime's unit (0 none, 1 bars, 2 eighth notes) and multiplier of an interval;
    // (0, 0) outside the table.
    static QPair<int, int> quantizationUnit(int index);

    // Fades.
    FadeCurve* fadeInCurve() const;
    FadeCurve* fadeOutCurve() const;
    void setFadeInEnd(double position);
    void setFadeOutStart(double position);
    double fadeInEnd() const;
    double fadeOutStart() const;
    // The instruments on the same track and axis, without this one.
    QSet<Module*> trackNeighbours() const;
    // Whether the instrument is one of them, answered from its own track and axis.
    bool isTrackNeighbour(const Module* other) const;
    virtual bool isOverlappedAtEndBy(const Module* other) const;
    virtual bool isOverlappedAtStartBy(const Module* other) const;
    virtual bool canCrossfadeIn(const Module* other) const;
    virtual bool canCrossfadeOut(const Module* other) const;
    // Creates, moves and deletes the crossfades with the neighbours so that each spans the
    // overlap exactly; partners follow.
    void updateCrossfades();
    void shiftFades(double delta);
    // New fades of the instrument's kind, not attached yet; null where the kind has none.
    virtual ManagedObjectPtr createFadeInCurve();
    virtual ManagedObjectPtr createFadeOutCurve();

    // "uiLabel" and "triggerProbability" get accessors of their own.
    PropertyAccessor* createPropertyAccessor(const QByteArray& name, QObject* parent) override;
    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

signals:
    void parameterChanged(Parameter* parameter);
    void audioTrackChanged(AudioTrack* track);
    void isAsyncChanged(bool async);
    void isCutoffChanged(bool cutoff);
    void startChanged(double start);
    void lengthChanged(double length);
    void triggerConditionAdded(ParameterCondition* condition);
    void triggerConditionRemoved(ParameterCondition* condition);
    void triggerProbabilityEnabledChanged(bool enabled);
    void triggerProbabilityChanged(float probability);
    void delayTypeChanged(int type);
    void minimumTimeDelayChanged(double ms);
    void maximumTimeDelayChanged(double ms);
    void quantizationIntervalChanged(int index);
    void startOffsetChanged(float percent);
    void timelockedOffsetChanged(double seconds);
    void voiceStealingChanged(int stealing);
    void maxVoicesChanged(int voices);
    void colorChanged(const QString& color);
    void nameChanged(const QString& name);
    void fadeInCurveAdded(FadeCurve* curve);
    void fadeInCurveRemoved(FadeCurve* curve);
    void fadeOutCurveAdded(FadeCurve* curve);
    void fadeOutCurveRemoved(FadeCurve* curve);
    void fallbackNameChanged(const QString& name);

protected slots:
    void emitFallbackNameChanged();

protected:
    // Instruments that play sound make a twin; the base keeps none.
    virtual std::unique_ptr<RuntimeModule> createRuntimeObject();
    // Pushes the instrument settings to a new twin.
    virtual void initializeRuntime();
    // The timing the runtime instrument is given.
    bool runtimeAsync(bool isAsync) const;

private:
    void placePlainFade(const QByteArray& relationship, double from, double to);

    std::unique_ptr<RuntimeModule> mRuntime;
};

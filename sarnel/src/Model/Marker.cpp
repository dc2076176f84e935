#include "Marker.h"

#include "Model/Quantization.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "LinearCurveStrategy.h"
#include "LinearPiecewiseCurveStrategy.h"
#include "Model/BoolPropertyDescriptor.h"
#include "Model/Event.h"
#include "Model/OrderedDescriptorTable.h"
#include "Model/ParameterCondition.h"
#include "Model/PercentagePropertyDescriptor.h"
#include "Model/PlainNumberPropertyDescriptor.h"
#include "Model/SwitchedPropertyAccessors.h"
#include "Model/TextPropertyDescriptor.h"
#include "Model/MarkerTrack.h"
#include "Model/Timeline.h"
#include "Model/PropertyValueCheck.h"
#include "TypedNumber.h"
#include "PropertyDescription.h"
#include "Runtime/RuntimeMarker.h"

#include <QRegularExpression>

#include <cmath>

namespace {

QByteArray propertyName(ManagedPropertyChangeEvent* event)
{
    return event->property()->description()->name;
}

const OrderedDescriptorTable& namedMarkerDescriptors()
{
    static const OrderedDescriptorTable table({
        { "name", new TextPropertyDescriptor(QStringLiteral("Name"), 0) },
    });
    return table;
}

const OrderedDescriptorTable& tempoMarkerDescriptors()
{
    static const OrderedDescriptorTable table({
        { "tempoAndTimeSignature", new TextPropertyDescriptor(QStringLiteral("Tempo and Time Signature"), 0) },
        { "tempo",
            new PlainNumberPropertyDescriptor(QStringLiteral("Tempo"), 120.0f,
                std::make_shared<LinearPiecewiseCurveStrategy>(
                    std::map<float, float> { { 0.0f, 20.0f }, { 1.0f, 999.0f } }, 2),
                Maximum) },
    });
    return table;
}

// The switch resets to on although a new loop region stores it off.
const OrderedDescriptorTable& loopRegionDescriptors()
{
    static const OrderedDescriptorTable table({
        { "triggerProbabilityEnabled", new BoolPropertyDescriptor(QStringLiteral("Probability Enabled"), true) },
        { "triggerProbability",
            new PercentagePropertyDescriptor(QStringLiteral("Probability"), 100.0f,
                std::make_shared<LinearCurveStrategy>(0.0f, 100.0f), Multiplicative) },
    });
    return table;
}

} // namespace

Marker::Marker() = default;

Marker::~Marker() = default;

void Marker::initialized()
{
    AutomatableObject::initialized();
    mRuntime = createRuntimeObject();
    if (mRuntime)
        initializeRuntime(mRuntime.get());
}

void Marker::initializeRuntime(RuntimeMarker* twin)
{
    twin->setPosition(position());
}

void Region::initializeRuntime(RuntimeMarker* twin)
{
    Marker::initializeRuntime(twin);
    twin->setLength(length());
}

std::unique_ptr<RuntimeMarker> NamedMarker::createRuntimeObject()
{
    return std::make_unique<RuntimeNamedMarker>(id(), this);
}

void NamedMarker::initializeRuntime(RuntimeMarker* twin)
{
    Marker::initializeRuntime(twin);
    twin->setName(name());
}

std::unique_ptr<RuntimeMarker> TempoMarker::createRuntimeObject()
{
    return std::make_unique<RuntimeTempoMarker>(id(), this);
}

void TempoMarker::initializeRuntime(RuntimeMarker* twin)
{
    Marker::initializeRuntime(twin);
    twin->setTempo(tempo());
    const QPair<int, int> signature = timeSignature();
    twin->setTimeSignature(signature.first, signature.second);
}

std::unique_ptr<RuntimeMarker> LoopRegion::createRuntimeObject()
{
    return std::make_unique<RuntimeLoopRegion>(id(), this);
}

void LoopRegion::initializeRuntime(RuntimeMarker* twin)
{
    Region::initializeRuntime(twin);
    twin->setTriggerProbabilityEnabled(triggerProbabilityEnabled());
    twin->setTriggerProbability(triggerProbability());
}

std::unique_ptr<RuntimeMarker> Marker::createRuntimeObject()
{
    return std::make_unique<RuntimeMarker>(id(), this);
}

Timeline* Marker::timeline() const
{
    return relationshipDestinations<Timeline>("timeline").value(0);
}

Event* Marker::event() const
{
    Timeline* line = timeline();
    return line ? line->event() : nullptr;
}

MarkerTrack* Marker::markerTrack() const
{
    return relationshipDestinations<MarkerTrack>("markerTrack").value(0);
}

void Marker::setMarkerTrack(MarkerTrack* track)
{
    addRelationshipDestination("markerTrack", track);
}

int Marker::markerTrackIndex() const
{
    MarkerTrack* track = markerTrack();
    Event* owner = track ? track->event() : nullptr;
    return owner ? owner->indexOfMarkerTrack(track) : -1;
}

QHash<QString, QVariant> Marker::extraAttributes() const
{
    QHash<QString, QVariant> attributes = AutomatableObject::extraAttributes();
    attributes.insert(QStringLiteral("markerTrackIndex"), markerTrackIndex());
    return attributes;
}

void Marker::deleteObject()
{
    Event* owner = event();
    AutomatableObject::deleteObject();
    if (owner)
        owner->removeEmptyMarkerTracks();
}

void Marker::propertyChanged(ManagedPropertyChangeEvent* event)
{
    if (propertyName(event) == "position") {
        const double value = event->value().toDouble();
        if (mRuntime)
            mRuntime->setPosition(value);
        emit positionChanged(value);
    }
}

void Marker::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    if (name == "timeline") {
        auto* line = qobject_cast<Timeline*>(event->destination());
        if (mRuntime)
            mRuntime->findLink("timeline")->setTarget(line ? line->runtimeObject() : nullptr);
    } else if (name == "markerTrack") {
        emit markerTrackChanged(qobject_cast<MarkerTrack*>(event->destination()));
    }
}

void Marker::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "timeline" && mRuntime)
        mRuntime->findLink("timeline")->setTarget(nullptr);
}

void Region::propertyChanged(ManagedPropertyChangeEvent* event)
{
    if (propertyName(event) == "length") {
        const double value = event->value().toDouble();
        if (markerRuntimeObject())
            markerRuntimeObject()->setLength(value);
        emit lengthChanged(value);
    }
    Marker::propertyChanged(event);
}

void NamedMarker::propertyChanged(ManagedPropertyChangeEvent* event)
{
    if (propertyName(event) == "name") {
        const QString value = event->value().toString();
        if (markerRuntimeObject())
            markerRuntimeObject()->setName(value);
        emit nameChanged(value);
    }
    Marker::propertyChanged(event);
}

QPair<int, int> TempoMarker::validTimeSignature(int numerator, int denominator)
{
    return qMakePair(clampBeatsPerBar(numerator), snapBeatUnit(denominator));
}

QPair<int, int> TempoMarker::timeSignature() const
{
    return validTimeSignature(intPropertyValue("timeSignatureNumerator"), intPropertyValue("timeSignatureDenominator"));
}

void TempoMarker::setTimeSignature(int numerator, int denominator)
{
    setPropertyValue("timeSignatureNumerator", numerator);
    setPropertyValue("timeSignatureDenominator", denominator);
}

QString TempoMarker::tempoAndTimeSignature() const
{
    const QPair<int, int> signature = timeSignature();
    PropertyDescriptor* tempoDescriptor = descriptor("tempo");
    const QString tempoText = tempoDescriptor ? tempoDescriptor->valueToString(tempo())
                                              : QString::number(double(tempo()));
    return QStringLiteral("%1 %2/%3").arg(tempoText).arg(signature.first).arg(signature.second);
}

void TempoMarker::setTempoAndTimeSignature(const QString& text)
{
    const std::optional<TempoAndTimeSignature> read = readTempoAndTimeSignature(text, nullptr);
    if (!read)
        return;
    setTempo(read->tempo);
    setTimeSignature(read->numerator, read->denominator);
}

std::optional<TempoMarker::TempoAndTimeSignature> TempoMarker::readTempoAndTimeSignature(
    const QString& text, QString* refusal) const
{
    const QString typed = text.trimmed();
    const auto refuse = [&](const QString& reason) -> std::optional<TempoAndTimeSignature> {
        if (refusal)
            *refusal = reason;
        return std::nullopt;
    };
    static const QRegularExpression form(QStringLiteral("^(.+) (\\S+)/(\\S+)$"));
    const QRegularExpressionMatch match = form.match(typedNumberNotation(typed).simplified());
    if (!match.hasMatch())
        return refuse(tr("\"%1\" is no tempo and time signature, such as 120 4/4.").arg(typed));
    PropertyDescriptor* tempoDescriptor = descriptor("tempo");
    bool parsed = tempoDescriptor != nullptr;
    const QVariant tempo = parsed ? tempoDescriptor->valueFromString(match.captured(1), &parsed) : QVariant();
    // Outside its range it is refused as a script's value is, not kept at the nearest end.
    const QString outside = parsed ? propertyValueRefusal(*this, "tempo", tempo) : QString();
    if (!parsed || !outside.isEmpty() || !std::isfinite(tempo.toDouble())
        || tempoDescriptor->clampValue(tempo).toFloat() != tempo.toFloat())
        return refuse(typedNumberAmbiguity(typed).isEmpty()
                ? tr("\"%1\" holds no tempo a marker can take: it runs from 20 to 999 bpm.").arg(typed)
                : tr("\"%1\" holds no tempo: %2").arg(typed, typedNumberAmbiguity(typed)));
    bool numeratorRead = false;
    bool denominatorRead = false;
    const int numerator = match.captured(2).toInt(&numeratorRead);
    const int denominator = match.captured(3).toInt(&denominatorRead);
    if (!numeratorRead || clampBeatsPerBar(numerator) != numerator)
        return refuse(tr("\"%1\": a bar holds 1 to 99 beats.").arg(typed));
    if (!denominatorRead || snapBeatUnit(denominator) != denominator)
        return refuse(tr("\"%1\": the beat unit is 1, 2, 4, 8 or 16.").arg(typed));
    return TempoAndTimeSignature { tempo.toFloat(), numerator, denominator };
}

void TempoMarker::initialized()
{
    Marker::initialized();
    tempoMarkerDescriptors().registerWith(this);
}

void NamedMarker::initialized()
{
    Marker::initialized();
    namedMarkerDescriptors().registerWith(this);
}

void LoopRegion::initialized()
{
    Region::initialized();
    loopRegionDescriptors().registerWith(this);
}

void LoopRegion::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    Region::destinationAdded(event);
    if (event->relationship()->name() == "triggerConditions")
        emit triggerConditionAdded(qobject_cast<ParameterCondition*>(event->destination()));
}

void LoopRegion::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    Region::destinationRemoved(event);
    if (event->relationship()->name() == "triggerConditions")
        emit triggerConditionRemoved(qobject_cast<ParameterCondition*>(event->destination()));
}

PropertyAccessor* LoopRegion::createPropertyAccessor(const QByteArray& name, QObject* parent)
{
    if (name == "triggerProbability")
        return new TriggerProbabilityPropertyAccessor(this, parent);
    return Region::createPropertyAccessor(name, parent);
}

void TempoMarker::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray name = propertyName(event);
    RuntimeMarker* twin = markerRuntimeObject();
    if (name == "tempo") {
        if (twin)
            twin->setTempo(event->value().toFloat());
        emit tempoAndTimeSignatureChanged();
    } else if (name == "timeSignatureNumerator" || name == "timeSignatureDenominator") {
        const QPair<int, int> signature = timeSignature();
        if (twin)
            twin->setTimeSignature(signature.first, signature.second);
        emit tempoAndTimeSignatureChanged();
    }
    Marker::propertyChanged(event);
}

std::unique_ptr<RuntimeMarker> SustainPoint::createRuntimeObject()
{
    // The runtime keeps sustain points as bare positions: the twin's id names nothing.
    return std::make_unique<RuntimeSustainPoint>(QUuid::createUuid(), this);
}

void LoopRegion::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray name = propertyName(event);
    RuntimeMarker* twin = markerRuntimeObject();
    if (name == "triggerProbabilityEnabled") {
        const bool enabled = event->value().toDouble() != 0.0;
        if (twin)
            twin->setTriggerProbabilityEnabled(enabled);
        emit triggerProbabilityEnabledChanged(enabled);
    } else if (name == "triggerProbability") {
        const float probability = event->value().toFloat();
        if (twin)
            twin->setTriggerProbability(probability);
        emit triggerProbabilityChanged(probability);
    }
    Region::propertyChanged(event);
}

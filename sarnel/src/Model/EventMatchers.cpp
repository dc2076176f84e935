/*
 * Picks out of a mixed list the objects that pair with a reference object, keeping the input
 * order. The automation and parameter matchers drop what does not fit and keep the rest. The tag,
 * panner and effect matchers are all-or-nothing: the first candidate that fails empties the
 * result, so a partial match is not reported.
 */
#include "EventMatchers.h"

#include "Model/AutomationTrack.h"
#include "Model/EffectChain.h"
#include "Model/Event.h"
#include "Model/GameParameter.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusPanner.h"
#include "Model/ParameterRange.h"

QList<Event*> filterEvents(const QList<ManagedObject*>& objects)
{
    QList<Event*> events;
    for (ManagedObject* object : objects) {
        if (auto* event = qobject_cast<Event*>(object))
            events.append(event);
    }
    return events;
}

QList<ManagedObject*> SameAutomatedPropertyMatcher::doMatch(const QList<ManagedObject*>& input) const
{
    QList<ManagedObject*> result;
    for (ManagedObject* object : input) {
        auto* track = qobject_cast<AutomationTrack*>(object);
        if (track && track->audioTrack()
            && track->nameOfPropertyBeingAutomated() == mReference->nameOfPropertyBeingAutomated())
            result.append(track);
    }
    return result;
}

namespace {

// The stored range: a change is seen by observers before the parameter's ruler follows it.
Parameter::Range storedRange(const Parameter* parameter)
{
    return { parameter->doublePropertyValue("minimum"), parameter->doublePropertyValue("maximum") };
}

} // namespace

QList<ManagedObject*> SameParameterMatcher::doMatch(const QList<ManagedObject*>& input) const
{
    QList<ManagedObject*> result;
    for (ManagedObject* object : input) {
        auto* parameter = qobject_cast<Parameter*>(object);
        // The entity is compared as well, because the cast accepts every kind of Parameter and two
        // kinds may share a name and range.
        if (parameter && parameter->entity() == mReference->entity() && parameter->name() == mReference->name()
            && rangeFuzzyEqual(storedRange(parameter), storedRange(mReference)))
            result.append(parameter);
    }
    return result;
}

QList<ManagedObject*> TaggedEventsMatcher::doMatch(const QList<ManagedObject*>& input) const
{
    const QList<ManagedObject*> tagged = mReference->relationshipDestinations("events");
    QList<ManagedObject*> result;
    // Objects that are not events are dropped here and do not count against the match; a single
    // event without the tag does.
    for (Event* event : filterEvents(input)) {
        if (!tagged.contains(event))
            return {};
        result.append(event);
    }
    return result;
}

QList<ManagedObject*> SameOutputFormatPannerMatcher::doMatch(const QList<ManagedObject*>& input) const
{
    QList<ManagedObject*> result;
    for (ManagedObject* object : input) {
        auto* bus = qobject_cast<MixerBus*>(object);
        // An object that is not a bus is treated like a bus without a panner, so it empties the
        // result instead of being skipped.
        MixerBusPanner* panner = bus ? bus->panner() : nullptr;
        if (!panner || panner->outputFormat() != mReference->outputFormat())
            return {};
        result.append(panner);
    }
    return result;
}

QList<ManagedObject*> SameIndexEffectMatcher::doMatch(const QList<ManagedObject*>& input) const
{
    const int index = mReference->indexInChain();
    QList<ManagedObject*> result;
    for (ManagedObject* object : input) {
        auto* chain = qobject_cast<EffectChain*>(object);
        if (!chain)
            continue;
        // value() gives null outside the list, so a chain that is too short fails the whole match:
        // with the reference at index 2, a chain of two effects returns an empty list. Objects
        // that are not chains were skipped above.
        MixerEffect* effect = chain->effects().value(index);
        if (!effect || !mReference->isEquivalentTo(effect))
            return {};
        result.append(effect);
    }
    return result;
}

QList<ManagedObject*> SameNamePluginParameterMatcher::doMatch(const QList<ManagedObject*>& input) const
{
    const QString name = mReference->stringPropertyValue("name");
    for (ManagedObject* object : input) {
        // Stops at the first hit, so when several parameters share the name the input order
        // decides which one is paired.
        if (object && object->stringPropertyValue("name") == name)
            return { object };
    }
    return {};
}

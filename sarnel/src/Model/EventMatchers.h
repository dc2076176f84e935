#pragma once

#include "Matcher.h"

class AutomationTrack;
class Event;
class GameParameter;
class MixerBusPanner;
class MixerEffect;
class Tag;

// The matchers by which the objects of several selected events pair with those of the
// current one. Each holds the current event's object (not owned) it finds equivalents for.

// The events among the objects, in order.
QList<Event*> filterEvents(const QList<ManagedObject*>& objects);

// Automation tracks shown on an audio track that automate the reference's property.
class SameAutomatedPropertyMatcher : public Matcher
{
    Q_OBJECT
public:
    explicit SameAutomatedPropertyMatcher(AutomationTrack* reference)
        : mReference(reference)
    {
    }

protected:
    QList<ManagedObject*> doMatch(const QList<ManagedObject*>& input) const override;

private:
    AutomationTrack* mReference;
};

// Parameters of the reference's kind, name and range.
class SameParameterMatcher : public Matcher
{
    Q_OBJECT
public:
    explicit SameParameterMatcher(GameParameter* reference)
        : mReference(reference)
    {
    }

protected:
    QList<ManagedObject*> doMatch(const QList<ManagedObject*>& input) const override;

private:
    GameParameter* mReference;
};

// The events of the input, provided every one of them carries the tag; else none.
class TaggedEventsMatcher : public Matcher
{
    Q_OBJECT
public:
    explicit TaggedEventsMatcher(ManagedObject* tag)
        : mReference(tag)
    {
    }

protected:
    QList<ManagedObject*> doMatch(const QList<ManagedObject*>& input) const override;

private:
    ManagedObject* mReference;
};

// The panners of the input buses, provided every bus has one with the reference's output
// format; else none.
class SameOutputFormatPannerMatcher : public Matcher
{
    Q_OBJECT
public:
    explicit SameOutputFormatPannerMatcher(MixerBusPanner* reference)
        : mReference(reference)
    {
    }

protected:
    QList<ManagedObject*> doMatch(const QList<ManagedObject*>& input) const override;

private:
    MixerBusPanner* mReference;
};

// The effect at the reference's index of each input chain, provided every one is of the
// reference's kind; else none.
class SameIndexEffectMatcher : public Matcher
{
    Q_OBJECT
public:
    explicit SameIndexEffectMatcher(MixerEffect* reference)
        : mReference(reference)
    {
    }

protected:
    QList<ManagedObject*> doMatch(const QList<ManagedObject*>& input) const override;

private:
    MixerEffect* mReference;
};

// The first input plug-in parameter named like the reference, alone; else none.
class SameNamePluginParameterMatcher : public Matcher
{
    Q_OBJECT
public:
    explicit SameNamePluginParameterMatcher(ManagedObject* reference)
        : mReference(reference)
    {
    }

protected:
    QList<ManagedObject*> doMatch(const QList<ManagedObject*>& input) const override;

private:
    ManagedObject* mReference;
};

/*
 * Keeps track of which candidate parameter currently bears the target's name and announces changes
 * through matchChanged. Adding a candidate, renaming one, or renaming or replacing the target
 * leads to evaluate(), which updates mMatch; removal of the matched candidate clears it. The
 * event-based class feeds such a matcher with an event's parameters and passes its signal on.
 */
#include "ParameterMatcher.h"

#include "Model/Event.h"
#include "Model/Parameter.h"

ParameterMatcher::ParameterMatcher(QObject* parent)
    : QObject(parent)
{
}

ParameterMatcher::~ParameterMatcher() = default;

Parameter* ParameterMatcher::targetParameter() const
{
    return qobject_cast<Parameter*>(mTarget.data());
}

Parameter* ParameterMatcher::match() const
{
    return qobject_cast<Parameter*>(mMatch.data());
}

void ParameterMatcher::clearMatch()
{
    mMatch = ManagedObjectPtr();
    emit matchChanged(nullptr);
}

void ParameterMatcher::evaluate(Parameter* candidate)
{
    Parameter* target = targetParameter();
    // Returning here leaves an earlier match untouched.
    if (!target || !candidate || candidate->isBuiltIn())
        return;
    if (candidate->name().compare(target->name(), Qt::CaseInsensitive) == 0) {
        mMatch = ManagedObjectPtr(candidate);
        // Emitted even when the candidate was the match already, for instance after a rename that
        // changes only letter case, so receivers must bear repeats.
        emit matchChanged(candidate);
    } else if (mMatch.data() == candidate) {
        clearMatch();
    }
}

void ParameterMatcher::evalPotentialMatchWithSender()
{
    // sender() is set only during a signal's delivery; here it is the candidate that was renamed.
    evaluate(qobject_cast<Parameter*>(sender()));
}

void ParameterMatcher::evalPotentialMatches()
{
    // Iterates over a copy, since receivers of matchChanged may add or remove candidates during
    // the loop.
    const QList<ManagedObjectPtr> candidates = mPotentialMatches;
    for (const ManagedObjectPtr& candidate : candidates)
        evaluate(qobject_cast<Parameter*>(candidate.data()));
}

void ParameterMatcher::addPotentialMatch(Parameter* parameter)
{
    if (!parameter)
        return;
    // Comes before the duplicate test, so adding a known candidate evaluates it again without
    // listing it twice.
    evaluate(parameter);
    connect(parameter, &Parameter::nameChanged, this, &ParameterMatcher::evalPotentialMatchWithSender,
        Qt::UniqueConnection);
    for (const ManagedObjectPtr& known : mPotentialMatches) {
        if (known.data() == parameter)
            return;
    }
    mPotentialMatches.append(ManagedObjectPtr(parameter));
}

void ParameterMatcher::removePotentialMatch(Parameter* parameter)
{
    if (!parameter)
        return;
    if (mMatch.data() == parameter)
        clearMatch();
    // The target may be a candidate too; its own connection stays.
    if (mTarget.data() != parameter)
        disconnect(parameter, nullptr, this, nullptr);
    else
        disconnect(parameter, &Parameter::nameChanged, this, &ParameterMatcher::evalPotentialMatchWithSender);
    for (int i = 0; i < mPotentialMatches.size(); ++i) {
        if (mPotentialMatches.at(i).data() == parameter) {
            mPotentialMatches.removeAt(i);
            break;
        }
    }
}

void ParameterMatcher::addPotentialMatches(const QList<Parameter*>& parameters)
{
    for (Parameter* parameter : parameters)
        addPotentialMatch(parameter);
}

void ParameterMatcher::removePotentialMatches(const QList<Parameter*>& parameters)
{
    for (Parameter* parameter : parameters)
        removePotentialMatch(parameter);
}

void ParameterMatcher::setTargetParameter(Parameter* target)
{
    // Names the one slot, because the old target may also be a candidate whose rename connection
    // has to survive.
    if (Parameter* old = targetParameter())
        disconnect(old, &Parameter::nameChanged, this, &ParameterMatcher::evalPotentialMatches);
    mTarget = ManagedObjectPtr(target);
    // Receivers hear null for the old match before the candidates are tried against the new
    // target.
    if (mMatch)
        clearMatch();
    if (!target)
        return;
    connect(target, &Parameter::nameChanged, this, &ParameterMatcher::evalPotentialMatches);
    evalPotentialMatches();
}

EventParameterMatcher::EventParameterMatcher(QObject* parent)
    : QObject(parent)
    , mMatcher(new ParameterMatcher(this))
{
    connect(mMatcher, &ParameterMatcher::matchChanged, this, &EventParameterMatcher::matchChanged);
}

EventParameterMatcher::~EventParameterMatcher() = default;

void EventParameterMatcher::setTargetParameter(Parameter* target)
{
    mMatcher->setTargetParameter(target);
}

void EventParameterMatcher::setEvent(Event* event)
{
    // The old event's parameters and signals are let go before the new ones are taken, so setting
    // the same event again does not double its connections.
    if (auto* old = qobject_cast<Event*>(mEvent.data())) {
        mMatcher->removePotentialMatches(old->parameters());
        disconnect(old, nullptr, mMatcher, nullptr);
    }
    mEvent = ManagedObjectPtr(event);
    if (!event)
        return;
    mMatcher->addPotentialMatches(event->parameters());
    connect(event, &Event::parameterAdded, mMatcher, &ParameterMatcher::addPotentialMatch);
    connect(event, &Event::parameterRemoved, mMatcher, &ParameterMatcher::removePotentialMatch);
}

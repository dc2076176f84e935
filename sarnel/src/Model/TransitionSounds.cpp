/*
 * Limits how far transition sounds can stretch, decides when they may crossfade with their track
 * neighbours, and builds their fades. A source sound gives way to the timeline's lead-out and a
 * destination sound to its lead-in, both read from the transition timeline. Fades are created by
 * entity name and then shaped here. Each fade makes its runtime twin in initialized(), after which
 * the relationship handlers keep the twin's owner link on the runtime object of the module it
 * fades.
 */
#include "TransitionSounds.h"

#include "AutomationPoint.h"
#include "CurveShape.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/AudioTrack.h"
#include "Model/NewObject.h"
#include "Model/TransitionTimeline.h"
#include "Runtime/RuntimeTransitionModule.h"

#include <algorithm>
#include <cmath>

namespace {

// Transitions overlap by more than this to crossfade.
constexpr double kShortestOverlap = 0.001;

// The shape whose plain exponential segment passes `middle` (0 to 1 of its rise) halfway.
float shapeThroughMiddle(double middle)
{
    return curveShapeForMidpoint(static_cast<float>(middle), false);
}

// The amplitude of -3 dB.
const double kHalfPower = std::pow(10.0, -0.15);

} // namespace

TransitionTimeline* TransitionSound::transitionTimeline() const
{
    // Null when the parameter is missing or of another class; the length limits below then fall
    // away.
    return qobject_cast<TransitionTimeline*>(parameter());
}

void TransitionSound::clampToRange(const Range&)
{
}

ManagedObjectPtr TransitionSound::createTransitionFade(const char* entity, float startValue, float endValue)
{
    ManagedObjectPtr made = createNewObject(this, QString::fromLatin1(entity));
    auto* fade = qobject_cast<FadeCurve*>(made.data());
    // Stays null if creation failed, the object is no FadeCurve or it has no start point. The
    // object is then returned as it was made, without levels or shape.
    AutomationPoint* start = fade ? fade->startPoint() : nullptr;
    if (!start)
        return made;
    fade->setLevels(startValue, endValue);
    // The rise from start to end passes the -3 dB level halfway in either direction.
    const double middle = endValue > startValue ? kHalfPower : 1.0 - kHalfPower;
    // The shape is given as the part of the change done halfway, not as a level. Fading in from 0
    // to 1, the middle is about 0.708, which is the level itself. Fading out from 1 to 0, it is
    // about 0.292, and 1 - 0.292 again leaves 0.708.
    start->setCurveShape(shapeThroughMiddle(middle));
    return made;
}

// Source.

std::unique_ptr<RuntimeModule> TransitionSourceSound::createRuntimeObject()
{
    return std::make_unique<RuntimeTransitionSourceModule>(id(), this);
}

void TransitionSourceSound::setLength(double length, bool update)
{
    const TransitionTimeline* timeline = transitionTimeline();
    // With a timeline of 4 and a lead-out of 1 the limit is 3, so a request for 3.5 gives 3.
    // Without a timeline the request is its own limit. The floor of 0 is applied last and so wins
    // even over a negative limit.
    const double limit = timeline ? timeline->timelineLength() - timeline->leadOutLength() : length;
    Module::setLength(std::max(0.0, std::min(length, limit)), update);
}

bool TransitionSourceSound::isOverlappedAtEndBy(const Module* other) const
{
    // The other module must reach across this end. For a sound from 0 to 2, a module from 1 to 3
    // counts, but one from 1 to 2 does not, as both comparisons are strict.
    return other->start() < end() && other->end() > end();
}

bool TransitionSourceSound::canCrossfadeOut(const Module* other) const
{
    // The cast is for the lookup among the neighbours and the call to fadeInCurve(); the module is
    // not changed.
    auto* neighbour = const_cast<Module*>(other);
    if (!neighbour || !trackNeighbours().contains(neighbour))
        return false;
    // A neighbour whose fade-in already belongs to a crossfade with another module is refused; one
    // without a fade, or with a fade tied to this sound, is accepted.
    const FadeCurve* fade = neighbour->fadeInCurve();
    if (fade && fade->relatedModule() != this)
        return false;
    // For a sound ending at 2, a neighbour starting at 1.5 passes, while one starting at 1.9995
    // overlaps by only 0.0005 and does not.
    return other->start() < end() && end() < other->end() && end() - other->start() > kShortestOverlap;
}

ManagedObjectPtr TransitionSourceSound::createFadeInCurve()
{
    // Source sounds use this one fade class in both directions; only the levels tell a fade-in
    // from a fade-out.
    return createTransitionFade("TransitionSourceFadeOutCurve", 0.0f, 1.0f);
}

ManagedObjectPtr TransitionSourceSound::createFadeOutCurve()
{
    return createTransitionFade("TransitionSourceFadeOutCurve", 1.0f, 0.0f);
}

// Destination.

std::unique_ptr<RuntimeModule> TransitionDestinationSound::createRuntimeObject()
{
    return std::make_unique<RuntimeTransitionDestinationModule>(id(), this);
}

void TransitionDestinationSound::trimStart(double delta, bool update)
{
    const TransitionTimeline* timeline = transitionTimeline();
    const double current = length();
    // A positive trim shortens the sound and a negative one lengthens it. With length 2, timeline
    // 4 and lead-in 1, the sound may grow to 3: a delta of -2 is raised to -1, and a delta of 5 is
    // cut to 2, which leaves length 0.
    double trim = std::min(delta, current);
    if (timeline)
        trim = std::max(trim, current - (timeline->timelineLength() - timeline->leadInLength()));
    Module::trimStart(trim, update);
}

bool TransitionDestinationSound::isOverlappedAtStartBy(const Module* other) const
{
    // A module that ends exactly where this one starts does not count.
    return other->start() < start() && start() < other->end();
}

bool TransitionDestinationSound::canCrossfadeIn(const Module* other) const
{
    auto* neighbour = const_cast<Module*>(other);
    if (!neighbour || !trackNeighbours().contains(neighbour))
        return false;
    // The mirror of canCrossfadeOut(): here the neighbour's fade-out has to be free or already
    // tied to this sound.
    const FadeCurve* fade = neighbour->fadeOutCurve();
    if (fade && fade->relatedModule() != this)
        return false;
    return other->start() < start() && start() < other->end() && other->end() - start() > kShortestOverlap;
}

ManagedObjectPtr TransitionDestinationSound::createFadeInCurve()
{
    return createTransitionFade("TransitionDestinationFadeInCurve", 0.0f, 1.0f);
}

ManagedObjectPtr TransitionDestinationSound::createFadeOutCurve()
{
    // Named after the destination's class, whichever direction it fades.
    return createTransitionFade("TransitionDestinationFadeInCurve", 1.0f, 0.0f);
}

// Fades.

TransitionFadeCurve::TransitionFadeCurve() = default;

// Defined here, as is the constructor, because the header only forward-declares the twin's class
// and unique_ptr needs the complete type to delete it.
TransitionFadeCurve::~TransitionFadeCurve() = default;

void TransitionSourceFadeOutCurve::initialized()
{
    // Until this has run mTwin is null, which is why the relationship handlers test it first.
    mTwin = std::make_unique<RuntimeTransitionSourceFadeOutCurve>(id(), this);
}

void TransitionDestinationFadeInCurve::initialized()
{
    mTwin = std::make_unique<RuntimeTransitionDestinationFadeInCurve>(id(), this);
}

void TransitionFadeCurve::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    if (mTwin && (name == "fadeInOwner" || name == "fadeOutOwner")) {
        auto* module = qobject_cast<Module*>(event->destination());
        // The link points at the module's runtime object, not at the module; a destination that is
        // no Module clears it.
        mTwin->findLink("owner")->setTarget(module ? module->runtimeObject() : nullptr);
    }
    FadeCurve::destinationAdded(event);
}

void TransitionFadeCurve::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    if (mTwin && (name == "fadeInOwner" || name == "fadeOutOwner"))
        mTwin->findLink("owner")->setTarget(nullptr);
    FadeCurve::destinationRemoved(event);
}

/*
 * Models a fade as two automation points, each held in its own relationship; the length comes from
 * the points and the driven property from the owning module. New fades get their points in
 * objectCreated, and the setters skip a point that is absent. Once initialized has made the
 * runtime twin, adding or removing an owner, or a change of the owner's parameter, retargets the
 * twin's "parameter" link.
 */
#include "FadeCurve.h"

#include "AutomationPoint.h"
#include "Entity.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/Module.h"
#include "Model/NewObject.h"
#include "Parameter.h"
#include "Runtime/RuntimeAutomationCurve.h"

FadeCurve::FadeCurve() = default;

FadeCurve::~FadeCurve() = default;

void FadeCurve::initialized()
{
    mRuntime = std::make_unique<RuntimeFadeCurve>(id(), this);
}

void FadeCurve::objectCreated()
{
    const auto attach = [this](const char* relationship) {
        ManagedObjectPtr point = createNewObject(this, QStringLiteral("AutomationPoint"),
            [this, relationship](ManagedObject* made) { addRelationshipDestination(relationship, made); });
        return point;
    };
    // Each point is made only if absent, so a fade that already has one does not get a second.
    if (!startPoint())
        attach("startPoint");
    if (!endPoint())
        attach("endPoint");
}

AutomationPoint* FadeCurve::startPoint() const
{
    return relationshipDestinations<AutomationPoint>("startPoint").value(0);
}

AutomationPoint* FadeCurve::endPoint() const
{
    return relationshipDestinations<AutomationPoint>("endPoint").value(0);
}

// The fade-in owner wins if both relationships are filled.
Module* FadeCurve::owner() const
{
    if (Module* in = relationshipDestinations<Module>("fadeInOwner").value(0))
        return in;
    return relationshipDestinations<Module>("fadeOutOwner").value(0);
}

Module* FadeCurve::relatedModule() const
{
    return relationshipDestinations<Module>("relatedModule").value(0);
}

void FadeCurve::setRelatedModule(Module* module)
{
    if (module)
        addRelationshipDestination("relatedModule", module);
    else
        removeRelationshipDestinations("relatedModule");
}

double FadeCurve::length() const
{
    AutomationPoint* first = startPoint();
    AutomationPoint* last = endPoint();
    // Points at 2.0 and 3.5 give 1.5; an end before the start gives a negative length, and a
    // missing point gives 0.
    return first && last ? last->position() - first->position() : 0.0;
}

void FadeCurve::translate(double delta)
{
    if (delta == 0.0)
        return;
    for (AutomationPoint* point : { startPoint(), endPoint() }) {
        if (point)
            point->setPosition(point->position() + delta);
    }
}

void FadeCurve::setPositions(double startPosition, double endPosition)
{
    // Unchanged positions are not written: going from 1.0 and 2.0 to 1.0 and 3.0 sets only the end
    // point.
    if (AutomationPoint* first = startPoint()) {
        if (first->position() != startPosition)
            first->setPosition(startPosition);
    }
    if (AutomationPoint* last = endPoint()) {
        if (last->position() != endPosition)
            last->setPosition(endPosition);
    }
}

void FadeCurve::setLevels(float startValue, float endValue)
{
    if (AutomationPoint* first = startPoint())
        first->setValue(startValue);
    if (AutomationPoint* last = endPoint())
        last->setValue(endValue);
}

QString FadeCurve::automatedPropertyName() const
{
    Module* module = owner();
    if (!module || !module->entity() || !module->entity()->isOfType(QStringLiteral("Sound"), true))
        return QString();
    // Reached only after the Sound test, so a SnapshotModule that failed it would give an empty
    // name.
    if (module->entity()->isOfType(QStringLiteral("SnapshotModule"), true))
        return QStringLiteral("intensity");
    return QStringLiteral("fadeLevel");
}

void FadeCurve::updateRuntimeParameter()
{
    Module* module = owner();
    Parameter* axis = module ? module->parameter() : nullptr;
    // An owner without a parameter clears the link; before initialized there is no twin and
    // nothing happens.
    if (mRuntime)
        mRuntime->findLink("parameter")->setTarget(axis ? axis->runtimeObject() : nullptr);
}

void FadeCurve::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    if (name == "fadeInOwner" || name == "fadeOutOwner") {
        // The connection makes the link follow when the owner later changes to another parameter.
        if (auto* module = qobject_cast<Module*>(event->destination()))
            connect(module, &Module::parameterChanged, this, &FadeCurve::updateRuntimeParameter);
        updateRuntimeParameter();
    }
}

void FadeCurve::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    if (name == "fadeInOwner" || name == "fadeOutOwner") {
        // Drops every connection from the module to this fade at once, so a former owner can no
        // longer retarget the twin.
        if (ManagedObject* module = event->destination())
            disconnect(module, nullptr, this, nullptr);
        if (mRuntime)
            mRuntime->findLink("parameter")->setTarget(nullptr);
    }
}

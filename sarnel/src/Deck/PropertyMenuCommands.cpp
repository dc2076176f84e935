/*
 * Edits a property's automation, modulators or parameter values through the accessor of its
 * control. canExecute() tests the accessor and the kind of object behind it, and doExecute()
 * relies on that having passed. Each doExecute() works inside one undo macro and spreads from the
 * accessor's object to its bulk-edit equivalents, so a single undo takes back the whole edit.
 * Commands that create something count what they made and succeed only above zero, while a removal
 * reports success once its deletions are done.
 */
#include "Deck/PropertyMenuCommands.h"

#include "AutomatablePropertyAccessor.h"
#include "CurveStrategy.h"
#include "Entity.h"
#include "ManagedObjectFactory.h"
#include "Model.h"
#include "ObjectGraphBatch.h"
#include "Model/ADSRModulator.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationPoint.h"
#include "Model/AutomationTrack.h"
#include "Model/AutopitchModulator.h"
#include "Model/EventAutomatableProperties.h"
#include "Model/Event.h"
#include "Model/GameParameter.h"
#include "Model/IntensityCurve.h"
#include "Model/NewObject.h"
#include "Model/RandomizerModulator.h"
#include "Model/SidechainModulator.h"
#include "Model/Snapshot.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"
#include "UndoMacroScope.h"

#include <QAction>

#include <algorithm>

// The entity is found by the class name, so a class without an entity in the factory's model gives
// null before anything is created. A null object or a factory without a model ends the same way.
Modulator* createModulator(const ManagedObjectFactory& factory, AutomatableObject* object,
    const QString& propertyName, const QUuid& id, const QMetaObject& modulatorClass)
{
    Model* model = factory.model();
    Entity* entity = model ? model->entity(QString::fromLatin1(modulatorClass.className())) : nullptr;
    if (!entity || !object)
        return nullptr;
    // The smart pointer holds the new object until attachTo() gives it a holder; an object that is
    // no modulator is let go on the early return.
    ManagedObjectPtr made(factory.create(*entity, id));
    auto* modulator = qobject_cast<Modulator*>(made.data());
    if (!modulator)
        return nullptr;
    // Both initialising steps come before attaching, so the object never holds a modulator that
    // still lacks its initial values.
    initializeNewObject(modulator);
    // The class's own initial values.
    modulator->objectCreated();
    // Attaching makes the object hold the new modulator.
    modulator->attachTo(object, propertyName);
    return modulator;
}

namespace {

// Deletes the automated property's track on each object that has one.
void deleteAutomationTracks(const QList<AutomatableObject*>& objects, const QString& propertyName)
{
    // The loop walks the owning objects, not the tracks, so deleting a track leaves the list being
    // walked as it is.
    for (AutomatableObject* object : objects) {
        if (AutomationTrack* track = object->automationTrackForProperty(propertyName))
            track->deleteObject();
    }
}

void deleteAll(const QList<ManagedObject*>& objects)
{
    // Callers hand over a finished list, so no search for equivalents runs between the deletions
    // of one call.
    for (ManagedObject* object : objects)
        object->deleteObject();
}

} // namespace

// The accessor is held by a QPointer, which turns null when the accessor is destroyed. A command
// that outlives its control then reports that it cannot run.
AutomatablePropertyAccessorCommand::AutomatablePropertyAccessorCommand(QObject* accessor, QObject* parent)
    : Command(nullptr, parent)
    , mAccessor(qobject_cast<AutomatablePropertyAccessor*>(accessor))
{
}

AutomatablePropertyAccessor* AutomatablePropertyAccessorCommand::accessor() const
{
    return mAccessor.data();
}

bool AutomatablePropertyAccessorCommand::canExecute() const
{
    return mAccessor && mAccessor->targetObject();
}

AutomatableObject* AutomatablePropertyAccessorCommand::target() const
{
    return mAccessor ? mAccessor->targetObject() : nullptr;
}

QString AutomatablePropertyAccessorCommand::automatedPropertyName() const
{
    // This is the effective name, which tracks and modulators are filed under, and not
    // propertyName(), which SetInitialParameterValueCommand compares. It is empty once the
    // accessor is gone.
    return mAccessor ? QString::fromLatin1(mAccessor->effectivePropertyName()) : QString();
}

QString ExposeAsParameterCommand::text() const
{
    return tr("Expose as Parameter");
}

bool ExposeAsParameterCommand::canExecute() const
{
    // The base check has to come first, because the operands after it dereference accessor().
    if (!AutomatablePropertyAccessorCommand::canExecute() || !accessor()->isAutomatable() || accessor()->automationTrack())
        return false;
    auto* properties = qobject_cast<EventAutomatableProperties*>(target());
    return properties && qobject_cast<Snapshot*>(properties->event())
        && automatedPropertyName() == QLatin1String("snapshotIntensity");
}

// Gives each equivalent without a track a track, a parameter in its event and a straight curve
// between the two. If the intensity strategy ran from 100 down to 0, low would be 0 and high 100,
// and the curve would get the points (0, 0) and (100, 100), so a parameter value of 40 stands for
// an intensity of 40.
void ExposeAsParameterCommand::doExecute()
{
    const QString name = automatedPropertyName();
    const QList<AutomatableObject*> objects = withBulkEditEquivalents<AutomatableObject>(target());
    UndoMacroScope scope(text());
    // Only a stale action gets here with a track already present: it takes the tracks away.
    if (accessor()->automationTrack()) {
        deleteAutomationTracks(objects, name);
        setSucceeded(true);
        return;
    }
    const CurveStrategyPointer scale = intensityCurveStrategy();
    // The strategy may start at its upper end, so the two ends are sorted before they serve as the
    // parameter's range.
    const double low = std::min(scale->startY(), scale->endY());
    const double high = std::max(scale->startY(), scale->endY());
    int exposed = 0;
    for (AutomatableObject* object : objects) {
        // An equivalent already exposed (or automated) keeps its one track as it is.
        if (object->automationTrackForProperty(name))
            continue;
        AutomationTrack* track = object->createAutomationTrack(name);
        Event* event = track ? object->event() : nullptr;
        if (!event)
            continue;
        // The parameter is asked of the event of the object in hand, not of the first target's
        // event, so each equivalent is driven from within its own event.
        Parameter* parameter = event->findOrCreateBuiltInParameter(
            &GameParameter::staticMetaObject, QStringLiteral("Intensity"), low, high);
        if (!parameter)
            continue;
        // On the one-to-one curve a cursor at the upper end stands for the highest intensity.
        parameter->setCursorPositionFromRuntime(high);
        const ManagedObjectPtr made = createNewObject(track, QStringLiteral("AutomationCurve"));
        auto* curve = qobject_cast<AutomationCurve*>(made.data());
        if (!curve)
            continue;
        curve->setParameterAndAutomationTrack(parameter, track);
        // The intensity follows the parameter one to one.
        for (const double at : { low, high }) {
            const ManagedObjectPtr point = createNewObject(curve, QStringLiteral("AutomationPoint"));
            if (auto* each = qobject_cast<AutomationPoint*>(point.data())) {
                each->setPosition(at);
                each->setValue(float(at));
                curve->addAutomationPoint(each);
            }
        }
        // Reached only with a curve in place; an object that dropped out at an earlier step is not
        // counted.
        ++exposed;
    }
    // Nothing exposed (no track could hold the automation) is no success.
    setSucceeded(exposed > 0);
}

QString ToggleAutomationTrackCommand::text() const
{
    return accessor() && accessor()->automationTrack() ? tr("Remove Automation") : tr("Add Automation");
}

bool ToggleAutomationTrackCommand::canExecute() const
{
    return AutomatablePropertyAccessorCommand::canExecute() && accessor()->isAutomatable();
}

void ToggleAutomationTrackCommand::doExecute()
{
    // The accessor's own object decides the direction once, before any edit, and the equivalents
    // follow it. If the target has no track and one of two equivalents has one, the target and the
    // other equivalent each get a track, made becomes 2 and the existing track stays.
    const bool removing = accessor()->automationTrack() != nullptr;
    const QString name = automatedPropertyName();
    const QList<AutomatableObject*> objects = withBulkEditEquivalents<AutomatableObject>(target());
    UndoMacroScope scope(text());
    if (removing) {
        deleteAutomationTracks(objects, name);
        setSucceeded(true);
        return;
    }
    int made = 0;
    for (AutomatableObject* object : objects) {
        if (!object->automationTrackForProperty(name) && object->createAutomationTrack(name))
            ++made;
    }
    // An object whose track cannot hold automation gets none, and that is no success.
    setSucceeded(made > 0);
}

QString RemoveAllModulatorsCommand::text() const
{
    return tr("Remove All Modulation");
}

bool RemoveAllModulatorsCommand::canExecute() const
{
    return AutomatablePropertyAccessorCommand::canExecute() && accessor()->isModulatable()
        && !accessor()->modulators().isEmpty();
}

void RemoveAllModulatorsCommand::doExecute()
{
    UndoMacroScope scope(QStringLiteral("Remove All Modulation"));
    // Equivalents are looked up for one modulator at a time, with Modulator as the class to match,
    // and deleted before the next modulator's turn.
    for (Modulator* modulator : accessor()->modulators())
        deleteAll(withBulkEditEquivalentsIn(bulkEditModel(), modulator, Modulator::staticMetaObject));
    setSucceeded(true);
}

QString RemoveRandomizerModulatorCommand::text() const
{
    return tr("Remove Modulator");
}

bool RemoveRandomizerModulatorCommand::canExecute() const
{
    // The base check is left out on purpose of the object looked at: the control edits a property
    // of the randomizer itself, so the randomizer is the accessor's object(), not its
    // targetObject().
    return accessor() && qobject_cast<RandomizerModulator*>(accessor()->object());
}

void RemoveRandomizerModulatorCommand::doExecute()
{
    UndoMacroScope scope(QStringLiteral("Remove Modulator"));
    auto* randomizer = qobject_cast<RandomizerModulator*>(accessor()->object());
    deleteAll(withBulkEditEquivalentsIn(bulkEditModel(), randomizer, Modulator::staticMetaObject));
    setSucceeded(true);
}

QString SetInitialParameterValueCommand::text() const
{
    return tr("Set as Initial Value");
}

bool SetInitialParameterValueCommand::canExecute() const
{
    if (!accessor())
        return false;
    // Here too object() counts, since the control edits the parameter's own cursor. Built-in
    // parameters are refused, and so is a control for another property of the parameter.
    auto* parameter = qobject_cast<GameParameter*>(accessor()->object());
    return parameter && !parameter->isBuiltIn() && accessor()->propertyName() == "cursorPosition";
}

void SetInitialParameterValueCommand::doExecute()
{
    UndoMacroScope scope(QStringLiteral("Set as Initial Value"));
    auto* parameter = qobject_cast<GameParameter*>(accessor()->object());
    for (GameParameter* each : withBulkEditEquivalents<GameParameter>(parameter)) {
        const Parameter::Range range = each->range();
        // A range may be stored upside down, and std::clamp needs its lower bound first. With a
        // range of (10, 0) and a cursor at 12, low is 0, high is 10 and the initial value becomes
        // 10. Each equivalent uses its own cursor and range, not those of the first parameter.
        const double low = std::min(range.first, range.second), high = std::max(range.first, range.second);
        each->setPropertyValue("initialValue", std::clamp(each->cursorPosition(), low, high));
    }
    setSucceeded(true);
}

// The meta object is kept as a plain pointer and must outlive the command; the subclasses below
// pass static ones, which last as long as the program.
CheckableAutomatablePropertyAccessorCommand::CheckableAutomatablePropertyAccessorCommand(
    QObject* accessor, const QString& name, const QMetaObject* modulatorClass, QObject* parent)
    : AutomatablePropertyAccessorCommand(accessor, parent)
    , mName(name)
    , mModulatorClass(modulatorClass)
{
}

bool CheckableAutomatablePropertyAccessorCommand::canExecute() const
{
    return AutomatablePropertyAccessorCommand::canExecute() && accessor()->isModulatable();
}

Modulator* CheckableAutomatablePropertyAccessorCommand::existingModulator() const
{
    AutomatableObject* object = target();
    if (!object)
        return nullptr;
    for (Modulator* modulator : object->modulatorsForProperty(automatedPropertyName())) {
        // inherits() is also true for the class itself, so an exact match and a subclass both
        // count. The first match is enough, as callers need to know of one.
        if (modulator->metaObject()->inherits(mModulatorClass))
            return modulator;
    }
    return nullptr;
}

QAction* CheckableAutomatablePropertyAccessorCommand::createAction(QObject* parent)
{
    QAction* action = AutomatablePropertyAccessorCommand::createAction(parent);
    action->setCheckable(true);
    // The check mark is set from the state at the moment the action is made.
    action->setChecked(existingModulator() != nullptr);
    return action;
}

void CheckableAutomatablePropertyAccessorCommand::doExecute()
{
    const QString name = automatedPropertyName();
    // The target alone decides between removing and adding. If it lacks the modulator while an
    // equivalent has one, the command adds, and that equivalent is passed over below.
    if (Modulator* existing = existingModulator()) {
        UndoMacroScope scope(QStringLiteral("Remove %1 Modulator").arg(mName));
        deleteAll(withBulkEditEquivalentsIn(bulkEditModel(), existing, *mModulatorClass));
        setSucceeded(true);
        return;
    }
    UndoMacroScope scope(QStringLiteral("Add %1 Modulator").arg(mName));
    int made = 0;
    for (AutomatableObject* object : withBulkEditEquivalents<AutomatableObject>(target())) {
        // The drawer opens on each object, including one that already has the modulator and gets
        // no new one.
        object->setUiModulationDrawerVisible(true);
        const QSet<Modulator*> present = object->modulatorsForProperty(name);
        const bool has = std::any_of(present.begin(), present.end(),
            [&](Modulator* modulator) { return modulator->metaObject()->inherits(mModulatorClass); });
        // The factory is built on the object's own model and each modulator gets a fresh id, so no
        // two equivalents share one.
        if (!has && createModulator(ManagedObjectFactory(object->model()), object, name, QUuid::createUuid(),
                        *mModulatorClass))
            ++made;
    }
    setSucceeded(made > 0);
}

ToggleRandomizerModulatorCommand::ToggleRandomizerModulatorCommand(QObject* accessor, const QString& name)
    : CheckableAutomatablePropertyAccessorCommand(accessor, name, &RandomizerModulator::staticMetaObject)
{
}

ToggleADSRModulatorCommand::ToggleADSRModulatorCommand(QObject* accessor, const QString& name)
    : CheckableAutomatablePropertyAccessorCommand(accessor, name, &ADSRModulator::staticMetaObject)
{
}

ToggleSidechainModulatorCommand::ToggleSidechainModulatorCommand(QObject* accessor, const QString& name)
    : CheckableAutomatablePropertyAccessorCommand(accessor, name, &SidechainModulator::staticMetaObject)
{
}

ToggleAutopitchModulatorCommand::ToggleAutopitchModulatorCommand(QObject* accessor)
    : CheckableAutomatablePropertyAccessorCommand(
        accessor, QStringLiteral("Autopitch"), &AutopitchModulator::staticMetaObject)
{
}

bool ToggleAutopitchModulatorCommand::canExecute() const
{
    if (!CheckableAutomatablePropertyAccessorCommand::canExecute())
        return false;
    auto* sound = qobject_cast<Sound*>(target());
    // qobject_cast gives null for a null pointer, so a sound without a parameter passes this test;
    // one whose parameter is a timeline does not.
    return sound && automatedPropertyName() == QLatin1String("pitch") && !qobject_cast<Timeline*>(sound->parameter());
}

#include "Deck/PropertyMenuCommands.h"

#include "AutomatablePropertyAccessor.h"
#include "BulkEditWatcher.h"
#include "Model/ADSRModulator.h"
#include "Model/AutomationTrack.h"
#include "Model/AutopitchModulator.h"
#include "Model/EventAutomatableProperties.h"
#include "Model/GameParameter.h"
#include "Model/NewObject.h"
#include "Model/RandomizerModulator.h"
#include "Model/SidechainModulator.h"
#include "Model/Snapshot.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"
#include "UndoMacroScope.h"

#include <QAction>

#include <algorithm>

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

QList<ManagedObject*> AutomatablePropertyAccessorCommand::withBulkEditEquivalents(
    ManagedObject* object, const QMetaObject* type) const
{
    QList<ManagedObject*> objects;
    if (!object)
        return objects;
    if (BulkEditModel* model = bulkEditModel()) {
        BulkEditWatcher watcher;
        watcher.setBulkEditModel(model);
        watcher.setTarget(object);
        for (ManagedObject* equivalent : watcher.equivalentObjects()) {
            if (equivalent != object && (!type || equivalent->metaObject()->inherits(type)))
                objects.append(equivalent);
        }
    }
    objects.append(object);
    return objects;
}

AutomatableObject* AutomatablePropertyAccessorCommand::target() const
{
    return mAccessor ? mAccessor->targetObject() : nullptr;
}

QString AutomatablePropertyAccessorCommand::automatedPropertyName() const
{
    return mAccessor ? QString::fromLatin1(mAccessor->effectivePropertyName()) : QString();
}

QString ExposeAsParameterCommand::text() const
{
    return tr("Expose as Parameter");
}

bool ExposeAsParameterCommand::canExecute() const
{
    if (!AutomatablePropertyAccessorCommand::canExecute() || !accessor()->isAutomatable() || accessor()->automationTrack())
        return false;
    auto* properties = qobject_cast<EventAutomatableProperties*>(target());
    return properties && qobject_cast<Snapshot*>(properties->event())
        && automatedPropertyName() == QLatin1String("snapshotIntensity");
}

void ExposeAsParameterCommand::doExecute()
{
    // The intensity parameter and its curve come with the snapshot editing commands.
    qWarning("Expose as Parameter is not available yet");
    setSucceeded(false);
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
    const bool removing = accessor()->automationTrack() != nullptr;
    const QString name = automatedPropertyName();
    UndoMacroScope scope(text());
    for (ManagedObject* object : withBulkEditEquivalents(target(), &AutomatableObject::staticMetaObject)) {
        auto* automatable = static_cast<AutomatableObject*>(object);
        AutomationTrack* track = automatable->automationTrackForProperty(name);
        if (removing && track)
            track->deleteObject();
        else if (!removing && !track)
            automatable->createAutomationTrack(name);
    }
    setSucceeded(true);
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
    for (Modulator* modulator : accessor()->modulators()) {
        for (ManagedObject* object : withBulkEditEquivalents(modulator, &Modulator::staticMetaObject))
            object->deleteObject();
    }
    setSucceeded(true);
}

QString RemoveRandomizerModulatorCommand::text() const
{
    return tr("Remove Modulator");
}

bool RemoveRandomizerModulatorCommand::canExecute() const
{
    return accessor() && qobject_cast<RandomizerModulator*>(accessor()->object());
}

void RemoveRandomizerModulatorCommand::doExecute()
{
    UndoMacroScope scope(QStringLiteral("Remove Modulator"));
    auto* randomizer = qobject_cast<RandomizerModulator*>(accessor()->object());
    for (ManagedObject* object : withBulkEditEquivalents(randomizer, &Modulator::staticMetaObject))
        object->deleteObject();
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
    auto* parameter = qobject_cast<GameParameter*>(accessor()->object());
    return parameter && !parameter->isBuiltIn() && accessor()->propertyName() == "cursorPosition";
}

void SetInitialParameterValueCommand::doExecute()
{
    UndoMacroScope scope(QStringLiteral("Set as Initial Value"));
    auto* parameter = qobject_cast<GameParameter*>(accessor()->object());
    for (ManagedObject* object : withBulkEditEquivalents(parameter, &GameParameter::staticMetaObject)) {
        auto* each = static_cast<GameParameter*>(object);
        const Parameter::Range range = each->range();
        const double low = std::min(range.first, range.second), high = std::max(range.first, range.second);
        each->setPropertyValue("initialValue", std::clamp(each->cursorPosition(), low, high));
    }
    setSucceeded(true);
}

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
        if (modulator->metaObject()->inherits(mModulatorClass))
            return modulator;
    }
    return nullptr;
}

QAction* CheckableAutomatablePropertyAccessorCommand::createAction(QObject* parent)
{
    QAction* action = AutomatablePropertyAccessorCommand::createAction(parent);
    action->setCheckable(true);
    action->setChecked(existingModulator() != nullptr);
    return action;
}

void CheckableAutomatablePropertyAccessorCommand::doExecute()
{
    const QString name = automatedPropertyName();
    if (Modulator* existing = existingModulator()) {
        UndoMacroScope scope(QStringLiteral("Remove %1 Modulator").arg(mName));
        for (ManagedObject* object : withBulkEditEquivalents(existing, mModulatorClass))
            object->deleteObject();
        setSucceeded(true);
        return;
    }
    UndoMacroScope scope(QStringLiteral("Add %1 Modulator").arg(mName));
    for (ManagedObject* object : withBulkEditEquivalents(target(), &AutomatableObject::staticMetaObject)) {
        auto* automatable = static_cast<AutomatableObject*>(object);
        automatable->setUiModulationDrawerVisible(true);
        const QSet<Modulator*> present = automatable->modulatorsForProperty(name);
        const bool has = std::any_of(present.begin(), present.end(),
            [&](Modulator* modulator) { return modulator->metaObject()->inherits(mModulatorClass); });
        if (has)
            continue;
        // Attaching makes the object hold the new modulator.
        const ManagedObjectPtr made = createNewObject(automatable, QString::fromLatin1(mModulatorClass->className()));
        if (auto* modulator = qobject_cast<Modulator*>(made.data()))
            modulator->attachTo(automatable, name);
    }
    setSucceeded(true);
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
    return sound && automatedPropertyName() == QLatin1String("pitch") && !qobject_cast<Timeline*>(sound->parameter());
}

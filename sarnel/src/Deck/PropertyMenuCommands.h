#pragma once

#include "Command.h"

#include <QPointer>

class AutomatableObject;
class AutomatablePropertyAccessor;
class ManagedObject;
class ManagedObjectFactory;
class Modulator;
class QUuid;

// A new modulator of the class with the id in the factory's model, attached to the object's
// property and given its class's initial values; null when the class is no modulator entity.
Modulator* createModulator(const ManagedObjectFactory& factory, AutomatableObject* object,
    const QString& propertyName, const QUuid& id, const QMetaObject& modulatorClass);

// The commands of a property control's context menu, each acting on the control's accessor:
// automation, modulators and game parameter values. They spread their edits over the
// bulk-edit equivalents of the objects they change.
class AutomatablePropertyAccessorCommand : public Command
{
    Q_OBJECT
public:
    // Acts on `accessor` when it is an automatable one; otherwise the command cannot run.
    explicit AutomatablePropertyAccessorCommand(QObject* accessor, QObject* parent = nullptr);

    AutomatablePropertyAccessor* accessor() const;
    bool canExecute() const override;

protected:
    // The accessor's target object and the property name its automation and modulators use.
    AutomatableObject* target() const;
    QString automatedPropertyName() const;

private:
    QPointer<AutomatablePropertyAccessor> mAccessor;
};

// Automates a snapshot's intensity by a new "Intensity" game parameter.
class ExposeAsParameterCommand : public AutomatablePropertyAccessorCommand
{
    Q_OBJECT
public:
    using AutomatablePropertyAccessorCommand::AutomatablePropertyAccessorCommand;
    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;
};

// "Add Automation" or "Remove Automation": an automation track of the property.
class ToggleAutomationTrackCommand : public AutomatablePropertyAccessorCommand
{
    Q_OBJECT
public:
    using AutomatablePropertyAccessorCommand::AutomatablePropertyAccessorCommand;
    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;
};

// Deletes every modulator of the property.
class RemoveAllModulatorsCommand : public AutomatablePropertyAccessorCommand
{
    Q_OBJECT
public:
    using AutomatablePropertyAccessorCommand::AutomatablePropertyAccessorCommand;
    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;
};

// Deletes the randomizer whose own property the control edits.
class RemoveRandomizerModulatorCommand : public AutomatablePropertyAccessorCommand
{
    Q_OBJECT
public:
    using AutomatablePropertyAccessorCommand::AutomatablePropertyAccessorCommand;
    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;
};

// Makes a game parameter's cursor position its initial value.
class SetInitialParameterValueCommand : public AutomatablePropertyAccessorCommand
{
    Q_OBJECT
public:
    using AutomatablePropertyAccessorCommand::AutomatablePropertyAccessorCommand;
    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;
};

// Adds a modulator of one class to the property or, when it has one, removes it; its action is
// checked while the property has one.
class CheckableAutomatablePropertyAccessorCommand : public AutomatablePropertyAccessorCommand
{
    Q_OBJECT
public:
    CheckableAutomatablePropertyAccessorCommand(
        QObject* accessor, const QString& name, const QMetaObject* modulatorClass, QObject* parent = nullptr);

    QString name() const { return mName; }
    QString text() const override { return mName; }
    bool canExecute() const override;
    QAction* createAction(QObject* parent) override;

protected:
    void doExecute() override;

private:
    Modulator* existingModulator() const;

    QString mName;
    const QMetaObject* mModulatorClass;
};

class ToggleRandomizerModulatorCommand : public CheckableAutomatablePropertyAccessorCommand
{
    Q_OBJECT
public:
    explicit ToggleRandomizerModulatorCommand(QObject* accessor, const QString& name = QStringLiteral("Random"));
};

class ToggleADSRModulatorCommand : public CheckableAutomatablePropertyAccessorCommand
{
    Q_OBJECT
public:
    explicit ToggleADSRModulatorCommand(QObject* accessor, const QString& name = QStringLiteral("AHDSR"));
};

class ToggleSidechainModulatorCommand : public CheckableAutomatablePropertyAccessorCommand
{
    Q_OBJECT
public:
    explicit ToggleSidechainModulatorCommand(QObject* accessor, const QString& name = QStringLiteral("Sidechain"));
};

// Only for the pitch of a sound that does not lie on the timeline.
class ToggleAutopitchModulatorCommand : public CheckableAutomatablePropertyAccessorCommand
{
    Q_OBJECT
public:
    explicit ToggleAutopitchModulatorCommand(QObject* accessor);
    bool canExecute() const override;
};

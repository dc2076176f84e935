#pragma once

#include "Command.h"

class Event;
class Tag;
class UserProperty;

// Adds the project's tag of a name to the event and its bulk-edit equivalents (an event that
// has it, letter case ignored, keeps its one).
class AddTagCommand : public Command
{
    Q_OBJECT
public:
    AddTagCommand(Event* event, const QString& tagName, QObject* parent = nullptr);
    QString text() const override;
    // Refused when the event already has a tag of the name.
    bool canExecute() const override;

protected:
    void doExecute() override;

private:
    Event* mEvent;
    QString mTagName;
};

// Puts the tag of a new name in the place of a tag of the event and its equivalents; an
// event without the old tag gets the new one appended. The old tag stays in the project.
class ReplaceTagCommand : public Command
{
    Q_OBJECT
public:
    ReplaceTagCommand(Event* event, ManagedObject* tag, const QString& newName, QObject* parent = nullptr);
    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;

private:
    Event* mEvent;
    ManagedObject* mTag;
    QString mNewName;
};

// Gives every equivalent event the tag that the edited event has.
class CopyTagToAllCommand : public Command
{
    Q_OBJECT
public:
    CopyTagToAllCommand(Event* event, ManagedObject* tag, QObject* parent = nullptr);
    QString text() const override;
    // Only while some equivalent event lacks the tag.
    bool canExecute() const override;

protected:
    void doExecute() override;

private:
    Event* mEvent;
    ManagedObject* mTag;
};

// Gives every equivalent event the user property's key with its value.
class CopyUserPropertyToAllCommand : public Command
{
    Q_OBJECT
public:
    CopyUserPropertyToAllCommand(Event* event, UserProperty* property, QObject* parent = nullptr);
    QString text() const override;
    // Only while an equivalent event lacks the key or holds another value.
    bool canExecute() const override;

protected:
    void doExecute() override;

private:
    Event* mEvent;
    UserProperty* mProperty;
};

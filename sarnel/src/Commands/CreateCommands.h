#pragma once

#include "Command.h"

#include <QPointer>

#include <functional>

class ManagedObjectBrowserController;
class QMenu;

// The create commands of the browser panes. Each places its new object where the pane's
// selected item points (or in the pane's root), names it uniquely, runs as one undo step named
// by its text and then has the pane reveal the new row for renaming.

// The base: holds the pane's controller and is enabled while it has one.
class BrowserCreateCommand : public Command
{
    Q_OBJECT
public:
    explicit BrowserCreateCommand(ManagedObjectBrowserController* controller, QObject* parent = nullptr);
    bool canExecute() const override;
    ManagedObjectBrowserController* controller() const;

protected:
    // From the selected current row up to the root, the first object `accepts` takes; else the
    // pane's root object.
    ManagedObject* target(const std::function<bool(const ManagedObject*)>& accepts) const;
    // Tells the pane about the new object's row.
    void reveal(ManagedObject* object);
    // Connects the action so that the pane's selection is cleared first when `clearFirst`,
    // then the command runs.
    void connectAction(QAction* action, bool clearFirst);

private:
    QPointer<ManagedObjectBrowserController> mController;
};

// "New Event": a 3D, a 2D or a copy of a default event at the end of the target event folder;
// shown as a submenu of those choices.
class NewEventCommand : public BrowserCreateCommand
{
    Q_OBJECT
public:
    NewEventCommand(
        ManagedObjectBrowserController* controller, bool clearSelectionFirst, QObject* parent = nullptr);
    QString text() const override;
    QAction* createAction(QObject* parent) override;
    // "New 3D Event", "New 2D Event", a separator and the "Defaults" submenu (disabled without
    // default events).
    void addMenuItems(QMenu* menu);
    bool clearSelectionFirst() const { return mClearSelectionFirst; }

protected:
    void doExecute() override;

private:
    bool mClearSelectionFirst;
};

// "New Bank": Bank A, Bank B ... at the end of the target bank folder.
class NewBankCommand : public BrowserCreateCommand
{
    Q_OBJECT
public:
    using BrowserCreateCommand::BrowserCreateCommand;
    QString text() const override;

protected:
    void doExecute() override;
};

// "New Group" and "New Return": a bus routed into the target group, group buses ahead of
// returns and returns ahead of event inputs.
class NewGroupCommand : public BrowserCreateCommand
{
    Q_OBJECT
public:
    using BrowserCreateCommand::BrowserCreateCommand;
    QString text() const override;

protected:
    void doExecute() override;
    virtual const char* entityName() const { return "MixerGroup"; }
};

class NewReturnCommand : public NewGroupCommand
{
    Q_OBJECT
public:
    using NewGroupCommand::NewGroupCommand;
    QString text() const override;

protected:
    const char* entityName() const override { return "MixerReturn"; }
};

// "New Session": a profiler session at the end of the target profiler folder.
class NewSessionCommand : public BrowserCreateCommand
{
    Q_OBJECT
public:
    using BrowserCreateCommand::BrowserCreateCommand;
    QString text() const override;

protected:
    void doExecute() override;
};

// "New Snapshot": an overriding or blending snapshot at the end of the target snapshot group;
// shown as a submenu of the two.
class NewSnapshotCommand : public BrowserCreateCommand
{
    Q_OBJECT
public:
    NewSnapshotCommand(
        ManagedObjectBrowserController* controller, bool clearSelectionFirst, QObject* parent = nullptr);
    QString text() const override;
    QAction* createAction(QObject* parent) override;
    void fillMenu(QMenu* menu);

protected:
    void doExecute() override;

private:
    bool mClearSelectionFirst;
};

// "New VCA": a VCA at the end of the project mixer's VCAs.
class NewVCACommand : public BrowserCreateCommand
{
    Q_OBJECT
public:
    using BrowserCreateCommand::BrowserCreateCommand;
    QString text() const override;

protected:
    void doExecute() override;
};

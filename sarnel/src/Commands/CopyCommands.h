#pragma once

#include "Commands/PasteCommand.h"
#include "SelectionCommand.h"

#include <QDialog>
#include <QMultiMap>

class PasteReport;
class QListWidget;

// "Remove" takes events out of the banks they were selected under; "Delete" deletes the
// selected banks and folders (never events, never the master bank).
class DeleteOrRemoveFromBankCommand : public SelectionCommand
{
    Q_OBJECT
public:
    DeleteOrRemoveFromBankCommand(
        const QList<ManagedObject*>& objects, const QMultiMap<ManagedObject*, ManagedObject*>& bankAssignments);

    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;

private:
    bool isRemoval() const;
    bool canDelete() const;

    const QMultiMap<ManagedObject*, ManagedObject*> mBankAssignments;
};

// What kind of copy an object makes; empty for an object that cannot be copied.
QString copyCategory(const ManagedObject* object);

// Puts the selected objects on the clipboard in the tool's copy form, with text and file forms.
class CopyCommand : public SelectionCommand
{
    Q_OBJECT
public:
    using SelectionCommand::SelectionCommand;

    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;
};

// Puts the id of one event, snapshot, bus, VCA or bank on the clipboard as plain text.
class CopyGuidCommand : public SelectionCommand
{
    Q_OBJECT
public:
    using SelectionCommand::SelectionCommand;

    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;
};

// Puts the path of one event, snapshot, bus, VCA or bank on the clipboard as plain text.
class CopyPathCommand : public SelectionCommand
{
    Q_OBJECT
public:
    using SelectionCommand::SelectionCommand;

    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;
};

// Copies one object and pastes the copy into the destination at once, without the clipboard,
// within its caller's undo step.
class CopyPasteCommand : public PasteCommand
{
    Q_OBJECT
public:
    CopyPasteCommand(ManagedObject* source, PasteDestination* destination, const QString& text, PasteReport* report);

    QString text() const override { return mText; }
    QList<ManagedObject*> sourceObjects() const override;

protected:
    void doExecute() override;

private:
    ManagedObject* mSource;
    QString mText;
    PasteReport* mReport;
};

// Asks which of the targets that already have what is copied to all are to be overwritten.
class CopyToAllDialog : public QDialog
{
    Q_OBJECT
public:
    CopyToAllDialog(const QStringList& names, const QString& targetNoun, const QString& title,
        const QString& conflictPhrase, const QString& conflictNoun, QWidget* parent = nullptr);

    // The ticked names, in list order.
    QStringList checkedNames() const;
    // The rows of the ticked names: a name listed twice stands for two targets.
    QList<int> checkedRows() const;
    QListWidget* listWidget() const { return mList; }

private:
    QStringList mNames;
    QListWidget* mList;
};

#pragma once

#include "Command.h"
#include "DataSetCopyDelegate.h"

#include <memory>

class PasteDestination;
class PasteReport;
struct ObjectCopyResult;

// The base of every paste: copied objects go to one destination, which filters them, resolves
// their references and attaches them. The menu text and undo step are the destination's text.
class PasteCommand : public Command
{
    Q_OBJECT
public:
    explicit PasteCommand(PasteDestination* destination, QObject* parent = nullptr);
    ~PasteCommand() override;

    PasteDestination* destination() const { return mDestination.get(); }
    QString text() const override;
    bool canExecute() const override;
    // The objects the command would paste (not retained).
    virtual QList<ManagedObject*> sourceObjects() const = 0;
    // Pastes the copied graph's roots into the destination within the caller's undo macro;
    // the report collects what happened and whether the caller must undo the paste.
    void paste(const ObjectCopyResult& graph, PasteReport* report);

private:
    std::unique_ptr<PasteDestination> mDestination;
};

// Pastes the clipboard's copied objects.
class PasteFromClipboardCommand : public PasteCommand
{
    Q_OBJECT
public:
    explicit PasteFromClipboardCommand(PasteDestination* destination);

    // The root copies on the clipboard, in copy order; empty without copied objects there.
    QList<ManagedObject*> sourceObjects() const override;

protected:
    void doExecute() override;
};

// Builds every pasted object anew in the destination's model and lets the destination decide,
// object by object and reference by reference, what is pasted and what it links to.
class PasteDestinationDelegate : public DataSetCopyDelegate
{
public:
    PasteDestinationDelegate(const ObjectCopyResult* graph, PasteDestination* destination, PasteReport* report);

    ManagedObjectPtr referenceObject(ManagedRelationship* relationship, ManagedObject* referenced) override;
    bool acceptsObject(ManagedObject* object) const override;
    // Shows the report's dialogs, merges the new objects and deletes those left unattached.
    void copyFinished(const ObjectCopyResult& result) override;

private:
    Model* mModel;
    const ObjectCopyResult* mGraph;
    PasteDestination* mDestination;
    PasteReport* mReport;
};

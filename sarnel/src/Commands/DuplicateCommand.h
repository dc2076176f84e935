#pragma once

#include "Commands/PasteReport.h"
#include "SelectionCommand.h"

#include <memory>

class PasteDestination;
struct PasteFolderNaming;

// Duplicates each selected browser item into the folder that holds it, as one undo step; the
// pastes share one report, so one cancelled prompt undoes the whole duplicate.
class DuplicateCommand : public MacroCommand
{
    Q_OBJECT
public:
    explicit DuplicateCommand(const QList<ManagedObject*>& objects, QObject* parent = nullptr);

    QString text() const override;
    const PasteReport& report() const { return mReport; }

    // The folder of a workspace item; a destination that takes nothing for anything else.
    static PasteDestination* pasteDestinationFor(ManagedObject* object);

protected:
    void doExecute() override;

private:
    PasteReport mReport;
    // Shared by the children's folder destinations for one run.
    std::shared_ptr<PasteFolderNaming> mFolderNaming;
};

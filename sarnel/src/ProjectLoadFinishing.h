#pragma once

class ManagedObjectDataSet;
class ProgressDialog;
class QString;

// The last steps of opening a project, after the registry has read its object files.

// After a migration (or kept unsaved work of an older version): every object file with a staged
// copy is loaded, brought up to date and written to its staged copy again, one undo macro each;
// then the valid sends offer their input formats again so that channel formats run through the
// mixer. Each step leaves an empty undo stack. The dialog, when given, advances by one step of
// (number of files + 1) per file and once more for the sends.
void finalizeProjectMigration(ManagedObjectDataSet* dataSet, const QString& timerName, ProgressDialog* progress);

// Marks every object file that the next save must write as changed for good (missing on disk,
// already changed, stored under a path its object no longer gives, a removed root, a staged
// copy) and settles all others as unchanged.
void settleObjectFiles(ManagedObjectDataSet* dataSet);

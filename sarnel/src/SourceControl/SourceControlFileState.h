#pragma once

struct SourceControlFileStat;

// The source-control state an object shows in the browsers.
enum SourceControlFileState : int
{
    FileUpToDate = 0,         // under source control, up to date, not opened
    FileOutOfDate = 1,        // not opened, a newer revision in the depot
    FileEditedOutOfDate = 2,  // opened for edit on an older revision
    FileEdited = 3,           // opened for edit and up to date, or the target of a move
    FileNotControlled = 4,    // unsaved project, no object file, missing on disk, or opened for add
    FileDeleted = 5,          // opened for delete
    FileLockedByUser = 6,     // locked here and listed as explicitly locked by the project
    FileNoProvider = 7,       // the project has no source-control provider
};

// The state of an existing object file of a project with a provider, from its cached status and
// whether the project lists the file as explicitly locked.
SourceControlFileState fileStateOfStat(const SourceControlFileStat& stat, bool explicitlyLocked);

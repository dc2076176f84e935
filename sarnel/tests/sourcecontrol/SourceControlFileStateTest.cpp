/*
 * Runs a table of file statuses through fileStateOfStat and checks the state that wins when
 * several could apply.
 */
#include "SourceControl/SourceControlFileState.h"

#include "SourceControl/SourceControlFileStat.h"

#include <gtest/gtest.h>

namespace {

using Stat = SourceControlFileStat;

TEST(SourceControlFileStateTest, EachStatusGivesItsState)
{
    struct Case
    {
        const char* what;
        int head;
        int have;
        int action;
        bool locked;
        bool explicitlyLocked;
        SourceControlFileState state;
    };
    // A lock shows only if the status is locked and the caller lists the file too; then it wins
    // even over an edit, while either flag alone changes nothing. Having 4 of 5 matters for an
    // unopened file and for Edit, which becomes FileEditedOutOfDate, but not for MovedTo or
    // MoveEdit, which stay FileEdited.
    const Case cases[] = {
        { "up to date", 4, 4, Stat::None, false, false, FileUpToDate },
        { "out of date", 5, 4, Stat::None, false, false, FileOutOfDate },
        { "edited on an old revision", 5, 4, Stat::Edit, false, false, FileEditedOutOfDate },
        { "edited on the head", 5, 5, Stat::Edit, false, false, FileEdited },
        { "target of a move", 5, 4, Stat::MovedTo, false, false, FileEdited },
        { "target of an edited move", 5, 4, Stat::MoveEdit, false, false, FileEdited },
        { "opened for add, not edit", 0, 0, Stat::Add, false, false, FileNotControlled },
        { "opened for delete", 4, 4, Stat::Delete, false, false, FileDeleted },
        { "locked and listed", 4, 4, Stat::Edit, true, true, FileLockedByUser },
        { "locked but not listed", 4, 4, Stat::Edit, true, false, FileEdited },
        { "listed but no longer locked", 5, 4, Stat::None, false, true, FileOutOfDate },
        { "moved away, up to date", 4, 4, Stat::MovedFrom, false, false, FileUpToDate },
    };
    for (const Case& c : cases) {
        // A fresh record for each row, so the fields not set here keep their defaults.
        Stat stat;
        stat.headRevision = c.head;
        stat.haveRevision = c.have;
        stat.action = c.action;
        stat.locked = c.locked;
        EXPECT_EQ(fileStateOfStat(stat, c.explicitlyLocked), c.state) << c.what;
    }
}

} // namespace

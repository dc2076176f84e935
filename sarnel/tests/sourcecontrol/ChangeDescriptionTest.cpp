// The change description of one object file: lines per changed object, then new or deleted.
#include "SourceControl/ChangeDescription.h"

#include "../persistence/PersistenceTestSupport.h"
#include "ObjectFileComparison.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fills ObjectFileComparison values by hand and checks the text describeChanges() makes of them.
// The project supplies the Event entity named in the heading line.
class ChangeDescriptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so the tests can use event
        // without a null check.
        ASSERT_TRUE(mDir.isValid());
        project = std::make_unique<persistence_test::Project>(mDir.path());
        event = project->entity(QStringLiteral("Event"));
        ASSERT_NE(event, nullptr);
    }

    ManagedObjectChange modified() const
    {
        // Starts with no property or destination changes; a test adds its own, or switches the
        // kind to Added.
        ManagedObjectChange change;
        change.kind = ManagedObjectChange::Modified;
        change.entity = event;
        return change;
    }

    QTemporaryDir mDir;
    // Declared after mDir and so destroyed before it: the project goes while its folder still
    // exists.
    std::unique_ptr<persistence_test::Project> project;
    Entity* event = nullptr;
};

TEST_F(ChangeDescriptionTest, ARenamedEventWithTwoNewParametersGivesThreeLines)
{
    ObjectFileComparison diff;
    // With both flags set the text goes line by line; one flag alone gives the new or deleted
    // wording.
    diff.oldExists = diff.newExists = true;
    ManagedObjectChange change = modified();
    change.propertyChanges.insert(QStringLiteral("name"), { QStringLiteral("Footsteps"), QStringLiteral("Steps") });
    // The text counts the ids instead of showing them, so random ones will do.
    change.addedDestinations.insert(QStringLiteral("parameters"), { QUuid::createUuid(), QUuid::createUuid() });
    diff.changes.insert(QUuid::createUuid(), change);
    EXPECT_EQ(describeChanges(diff),
        QStringLiteral("Object Type: Event\n  * Changed name from Footsteps to Steps\n  + Added 2 destination(s) to parameters"));
}

TEST_F(ChangeDescriptionTest, SetUnsetAndRemovedLinesAndObjectsOfOneVersionOnly)
{
    ObjectFileComparison diff;
    diff.oldExists = diff.newExists = true;
    ManagedObjectChange change = modified();
    // A pair holds the old value, then the new one. An invalid old value gives a Set line, an
    // invalid new value an Unset line.
    change.propertyChanges.insert(QStringLiteral("note"), { QVariant(), QStringLiteral("loud") });
    change.removedDestinations.insert(QStringLiteral("items"), { QUuid::createUuid() });
    diff.changes.insert(QUuid::createUuid(), change);
    ManagedObjectChange added = modified();
    // An added object in a file that both versions have leaves no line, not even for its name.
    added.kind = ManagedObjectChange::Added;
    added.propertyChanges.insert(QStringLiteral("name"), { QVariant(), QStringLiteral("x") });
    diff.changes.insert(QUuid::createUuid(), added);
    EXPECT_EQ(describeChanges(diff), QStringLiteral("Object Type: Event\n  + Set note to loud\n  - Removed 1 destination(s) from items"));

    ObjectFileComparison unset;
    unset.oldExists = unset.newExists = true;
    ManagedObjectChange removedValue = modified();
    removedValue.propertyChanges.insert(QStringLiteral("note"), { QStringLiteral("loud"), QVariant() });
    // Both values are invalid, so no line is expected for colour.
    removedValue.propertyChanges.insert(QStringLiteral("colour"), { QVariant(), QVariant() });
    unset.changes.insert(QUuid::createUuid(), removedValue);
    EXPECT_EQ(describeChanges(unset), QStringLiteral("Object Type: Event\n  - Unset note from loud"));
}

TEST_F(ChangeDescriptionTest, NewAndDeletedFilesAndEmptyDiffs)
{
    ObjectFileComparison created;
    created.newExists = true;
    ManagedObjectChange added = modified();
    added.kind = ManagedObjectChange::Added;
    // The added object changes nothing here: a new file gives its one line.
    created.changes.insert(QUuid::createUuid(), added);
    EXPECT_EQ(describeChanges(created), QStringLiteral("Newly added item"));
    ObjectFileComparison deleted;
    deleted.oldExists = true;
    EXPECT_EQ(describeChanges(deleted), QStringLiteral("Deleted item"));
    EXPECT_EQ(describeChanges(ObjectFileComparison()), QString());
}

} // namespace

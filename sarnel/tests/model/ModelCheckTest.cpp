// The open's check of the links read: those to an object of a class the relationship does not take go, the
// others stay in the order read, and a to-one relationship read with several keeps its last.
#include "ProjectModelTestSupport.h"

#include "ManagedRelationship.h"
#include "ModelCheck.h"
#include "Model/Bank.h"
#include "Model/Event.h"
#include "Model/EventFolder.h"

namespace {

// Wraps plain pointers in the form setStoredDestinations takes. stored() does the reverse, so each
// row of the test can list its links as plain objects and compare them by identity and order.
QList<ManagedObjectPtr> pointers(const QList<ManagedObject*>& objects)
{
    QList<ManagedObjectPtr> result;
    for (ManagedObject* object : objects)
        result.append(object);
    return result;
}

QList<ManagedObject*> stored(const ManagedRelationship* relationship)
{
    QList<ManagedObject*> result;
    for (const ManagedObjectPtr& each : relationship->storedDestinations())
        result.append(each.data());
    return result;
}

} // namespace

class ModelCheckTest : public ProjectModelTest
{
};

TEST_F(ModelCheckTest, LinksOfAnotherClassGoWhereverTheyStandAndTheOthersKeepTheirOrder)
{
    Event* event = createNew<Event>("Event");
    Event* other = createNew<Event>("Event");
    ASSERT_TRUE(event && other);
    QList<ManagedObject*> banks;
    for (int i = 0; i < 3; ++i)
        banks.append(createNew<ManagedObject>("Bank"));
    // createNew returns null when it fails, so this one check covers all three banks.
    ASSERT_FALSE(banks.contains(nullptr));
    EventFolder* first = createNew<EventFolder>("EventFolder");
    EventFolder* second = createNew<EventFolder>("EventFolder");
    ASSERT_TRUE(first && second);
    // Gives every object the same file name, which is why each expected line below begins with
    // "file: the Event".
    const auto fileOf = [](const ManagedObject*) { return QStringLiteral("file"); };

    ManagedObject* a = banks[0];
    ManagedObject* b = banks[1];
    ManagedObject* c = banks[2];
    // "lines" counts reports, which need not equal the links dropped. For a to-one read as first,
    // second, first, two links go but one line is written. The same object given twice is no
    // conflict: both links stay and nothing is reported.
    const struct
    {
        const char* what;
        const char* relationship;
        QList<ManagedObject*> read;
        QList<ManagedObject*> kept;
        int lines;
    } cases[] = {
        { "all of the class", "banks", { a, b, c }, { a, b, c }, 0 },
        { "none", "banks", {}, {}, 0 },
        { "another class first", "banks", { other, a, b }, { a, b }, 1 },
        { "another class between", "banks", { a, other, b, c }, { a, b, c }, 1 },
        { "another class last", "banks", { a, b, other }, { a, b }, 1 },
        { "two of another class", "banks", { a, other, b, other, c }, { a, b, c }, 2 },
        { "only another class", "banks", { other }, {}, 1 },
        { "to-one with one", "folder", { first }, { first }, 0 },
        { "to-one with two", "folder", { first, second }, { second }, 1 },
        { "to-one with one given twice", "folder", { first, first }, { first, first }, 0 },
        { "to-one with two, the first again last", "folder", { first, second, first }, { first }, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ManagedRelationship* relationship = event->relationship(c.relationship);
        ASSERT_NE(relationship, nullptr);
        // Writes the stored list directly, so it can hold an object of the wrong class or several
        // in a to-one relationship, as a file might.
        relationship->setStoredDestinations(pointers(c.read));
        const QStringList lines = model_check::removeWrongKinds({ event }, fileOf);
        EXPECT_EQ(lines.size(), c.lines) << lines.join(QLatin1Char('\n')).toStdString();
        for (const QString& line : lines)
            EXPECT_TRUE(line.startsWith(QStringLiteral("file: the Event"))) << line.toStdString();
        EXPECT_EQ(stored(relationship), c.kept);
        // All rows use the same event, so the links are cleared to keep them out of the next row's
        // check.
        relationship->setStoredDestinations({});
    }
}

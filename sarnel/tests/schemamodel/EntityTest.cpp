/*
 * Exercises entities on a small model parsed from text: type lookup, instance tables and their
 * change count, file name patterns, and creation through the factory. Creating an object runs from
 * the entity to a static instantiator hook; the one used here logs the call and enters registered
 * objects in the entity's table, which the lookups then read. The instantiator, releaser and
 * completer hooks are shared by all entities rather than held per model, so SetUp installs the
 * instantiator and TearDown clears all three. Test state that the hooks need is reached through
 * file-level pointers, which are valid only while the test that set them runs.
 */
#include "SchemaTestSupport.h"

#include "Entity.h"
#include "ManagedObjectFactory.h"
#include "PropertyDescription.h"

#include <QList>
#include <QPair>

#include <gtest/gtest.h>

#include <functional>

// The instance tables only list objects; these tests enter opaque tokens that are never
// dereferenced.
namespace {

// Gives the address of byte i of a static buffer, so the same number yields the same pointer each
// time and different numbers yield different ones. The index must stay within 0 to 63.
ManagedObject* token(int i)
{
    static char storage[64];
    return reinterpret_cast<ManagedObject*>(&storage[i]);
}

struct InstantiationLog
{
    QList<QPair<QString, int>> calls;
    // Number of the last token handed out. It is raised before use, so the first object created in
    // a test is token 1.
    int next = 0;
};
// The instantiator is a plain function without a context argument, so it finds the running test's
// log through this pointer.
InstantiationLog* sLog = nullptr;

// Stands in for the managed object model: registered objects enter the table.
ManagedObject* recordingInstantiator(Entity& entity, const QUuid& id, int kind)
{
    sLog->calls.append({ entity.name(), kind });
    ManagedObject* object = token(++sLog->next);
    // createGenericInstance arrives here with kind 0 and createInstance with kind 1, which is
    // Registered. Both are logged, but only the second enters the table.
    if (kind == Entity::Registered)
        entity.addInstance(id, object);
    return object;
}

class Entities : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Event has two super entities and SpecialEvent derives from Event, which gives lookups
        // two branches and two levels. Session and Plain hold transient members only, and
        // Workspace has none.
        model = loadModelText(R"(<model name="M" rootEntity="Workspace">
            <entity name="Workspace" isSingleton="true"/>
            <entity name="Folder" isAbstract="true"><property name="name" dataType="string"/></entity>
            <entity name="Selector" isAbstract="true"/>
            <entity name="Event" superEntity="Folder, Selector" filePath="Metadata/Event/{id}.xml"/>
            <entity name="SpecialEvent" superEntity="Event"
                    filePath="folder ? Events/{name} {id}.event : null"/>
            <entity name="Session" filePath=".user/Profiler/Session/{id}/{id}.xml">
                <property name="t" dataType="int" storageType="transient"/>
                <relationship name="r" destinationType="Session" storageType="transient"/></entity>
            <entity name="Plain"><property name="t" dataType="int" storageType="transient"/></entity>
            </model>)");
        ASSERT_TRUE(model);
        log = InstantiationLog();
        sLog = &log;
        Entity::setInstantiator(&recordingInstantiator);
    }
    void TearDown() override
    {
        // The releaser and the completer are set by single tests but cleared here, so a test that
        // stops early at a fatal assertion leaves no hook behind for the next.
        Entity::setInstantiator(nullptr);
        Entity::setInstanceReleaser(nullptr);
        ManagedObjectFactory::setNewObjectCompleter(nullptr);
        sLog = nullptr;
    }

    // The tests use the result unchecked, so the name must be one from the model text above.
    Entity* entity(const char* name) const { return model->entity(QString::fromLatin1(name)); }

    std::unique_ptr<Model> model;
    InstantiationLog log;
};

TEST_F(Entities, IsOfTypeSearchesSuperEntitiesOnlyWhenAsked)
{
    Entity* event = entity("Event");
    EXPECT_TRUE(event->isOfType(QStringLiteral("Event"), false));
    EXPECT_FALSE(event->isOfType(QStringLiteral("Folder"), false));
    // With true the search climbs through both super entities and any number of levels.
    // ManagedObject is found although the model text never names it; derived entities are not, and
    // case matters.
    EXPECT_TRUE(event->isOfType(QStringLiteral("Folder"), true));
    EXPECT_TRUE(event->isOfType(QStringLiteral("Selector"), true));
    EXPECT_TRUE(entity("SpecialEvent")->isOfType(QStringLiteral("Selector"), true));
    EXPECT_TRUE(event->isOfType(QStringLiteral("ManagedObject"), true));
    EXPECT_FALSE(event->isOfType(QStringLiteral("SpecialEvent"), true));
    EXPECT_FALSE(event->isOfType(QStringLiteral("event"), true));
}

TEST_F(Entities, AllDerivedEntitiesIncludesItselfAtAnyDepth)
{
    EXPECT_EQ(entity("Folder")->allDerivedEntities(),
        (QSet<Entity*> { entity("Folder"), entity("Event"), entity("SpecialEvent") }));
    EXPECT_EQ(entity("Plain")->allDerivedEntities(), QSet<Entity*> { entity("Plain") });
}

TEST_F(Entities, InstancesOfAbstractEntityComeFromDerivedEntities)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    ManagedObject* eventObject = entity("Event")->createInstance(a);
    ManagedObject* specialObject = entity("SpecialEvent")->createInstance(b);

    // With false only the entity's own table is read, and an abstract entity has nothing there.
    // With true, Folder finds the objects of Event and, one level further down, of SpecialEvent.
    EXPECT_TRUE(entity("Folder")->instances(false).isEmpty());
    EXPECT_EQ(entity("Folder")->instances(true), (QSet<ManagedObject*> { eventObject, specialObject }));
    EXPECT_EQ(entity("Event")->instances(false), QSet<ManagedObject*> { eventObject });

    EXPECT_EQ(entity("Folder")->instanceWithId(b, true), specialObject);
    EXPECT_EQ(entity("Folder")->instanceWithId(b, false), nullptr);
    EXPECT_EQ(entity("Event")->instanceWithId(QUuid::createUuid(), true), nullptr);
}

TEST_F(Entities, SingletonInstanceIgnoresDerivedEntities)
{
    EXPECT_EQ(entity("Event")->singletonInstance(), nullptr);
    // An object of a derived entity must not pass for the singleton, so the lookup still gives
    // null until Event has one of its own.
    entity("SpecialEvent")->createInstance(QUuid::createUuid());
    EXPECT_EQ(entity("Event")->singletonInstance(), nullptr);
    ManagedObject* own = entity("Event")->createInstance(QUuid::createUuid());
    EXPECT_EQ(entity("Event")->singletonInstance(), own);
}

TEST_F(Entities, CreationPassesTheKindAndOnlyRegisteredObjectsAreListed)
{
    Entity* event = entity("Event");
    ASSERT_NE(event->createGenericInstance(QUuid::createUuid()), nullptr);
    EXPECT_TRUE(event->instanceTable().isEmpty());
    ASSERT_NE(event->createInstance(QUuid::createUuid()), nullptr);
    EXPECT_EQ(event->instanceTable().size(), 1);
    EXPECT_EQ(log.calls, (QList<QPair<QString, int>> { { "Event", 0 }, { "Event", 1 } }));

    // Without an instantiator there is nothing to make the object, and the caller gets null.
    Entity::setInstantiator(nullptr);
    EXPECT_EQ(event->createInstance(QUuid::createUuid()), nullptr);
}

TEST_F(Entities, RemoveInstanceKeepsAnEntryReEnteredForAnotherObject)
{
    Entity* plain = entity("Plain");
    const QUuid id = QUuid::createUuid();
    plain->addInstance(id, token(1));
    // Entering an id again replaces the object listed under it. Removal therefore takes the object
    // as well as the id: token 1 no longer matches and removes nothing, so its late removal cannot
    // take out token 2. The result is the number of entries removed.
    plain->addInstance(id, token(2));
    EXPECT_EQ(plain->instanceWithId(id, false), token(2));
    EXPECT_EQ(plain->removeInstance(id, token(1)), 0);
    EXPECT_EQ(plain->instanceWithId(id, false), token(2));
    EXPECT_EQ(plain->removeInstance(id, token(2)), 1);
    EXPECT_EQ(plain->removeInstance(id, token(2)), 0);
    EXPECT_TRUE(plain->instanceTable().isEmpty());
}

// The releaser is a plain function too and reaches the test's data through these three pointers.
// They point to locals of the test below, which sets them before it installs the releaser.
QList<ManagedObject*>* sReleased = nullptr;
Entity* sReleasingEntity = nullptr;
QHash<ManagedObject*, QUuid>* sIds = nullptr;

// Detaching an object destroys it, which takes it out of the table.
void releaseAndForget(ManagedObject* object)
{
    sReleased->append(object);
    // This shrinks the table while releaseInstances is still at work, so that method must cope
    // with entries vanishing under it.
    sReleasingEntity->removeInstance(sIds->value(object), object);
}

TEST_F(Entities, ReleaseInstancesDetachesEveryListedObject)
{
    Entity* plain = entity("Plain");
    QHash<ManagedObject*, QUuid> ids;
    for (int i = 1; i <= 3; ++i) {
        const QUuid id = QUuid::createUuid();
        ids.insert(token(i), id);
        plain->addInstance(id, token(i));
    }
    QList<ManagedObject*> released;
    sReleased = &released;
    sReleasingEntity = plain;
    sIds = &ids;
    Entity::setInstanceReleaser(&releaseAndForget);
    plain->releaseInstances();
    EXPECT_EQ(QSet<ManagedObject*>(released.begin(), released.end()),
        (QSet<ManagedObject*> { token(1), token(2), token(3) }));
    // The set above shows that no object was missed; the size shows that none was released twice,
    // which a set would hide.
    EXPECT_EQ(released.size(), 3);
    EXPECT_TRUE(plain->instanceTable().isEmpty());
}

TEST_F(Entities, ReleaseInstancesWithoutReleaserEmptiesTheTable)
{
    Entity* plain = entity("Plain");
    plain->addInstance(QUuid::createUuid(), token(1));
    // No releaser is installed here: SetUp sets none and TearDown clears the one from other tests.
    plain->releaseInstances();
    EXPECT_TRUE(plain->instanceTable().isEmpty());
}

// A reader that keeps what it found with the change count (the bank build's looped sounds) looks again only
// when the count moved: every step that changes the listed instances, of the entity or of one derived at any
// depth, must move it, including one that leaves the table as large as before; a step that changes nothing
// leaves it.
TEST_F(Entities, InstanceChangesMoveWithEveryChangeOfTheListedInstances)
{
    Entity* folder = entity("Folder");
    Entity* event = entity("Event");
    Entity* special = entity("SpecialEvent");
    const QUuid first = QUuid::createUuid(), second = QUuid::createUuid(), third = QUuid::createUuid();
    // The steps build on each other, so their order matters. Seen from Folder, the number of
    // listed instances runs 0, then 1, 1, 1, 2, 1, 2, 2, 1, 1, 0.
    const struct
    {
        const char* step;
        std::function<void()> run;
        bool changes;
    } steps[] = {
        { "an instance added", [&] { event->addInstance(first, token(1)); }, true },
        { "its id entered again for another object", [&] { event->addInstance(first, token(2)); }, true },
        { "the object no longer listed removed", [&] { EXPECT_EQ(event->removeInstance(first, token(1)), 0); }, false },
        { "an instance of a derived entity's derived entity added", [&] { special->addInstance(second, token(3)); },
            true },
        { "the listed object removed", [&] { EXPECT_EQ(event->removeInstance(first, token(2)), 1); }, true },
        { "another added: as many listed as two steps before", [&] { event->addInstance(third, token(4)); }, true },
        { "an absent id removed", [&] { EXPECT_EQ(event->removeInstance(first, token(4)), 0); }, false },
        { "every instance released without a releaser", [&] { event->releaseInstances(); }, true },
        { "an empty table released", [&] { event->releaseInstances(); }, false },
        { "the derived entity's instances released", [&] { special->releaseInstances(); }, true },
    };
    // Holds each distinct count read so far. The count is read from Folder, which has no instances
    // itself, so all changes come from derived entities.
    QList<quint64> seen { folder->instanceChanges(true) };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        const quint64 before = folder->instanceChanges(true);
        s.run();
        const quint64 after = folder->instanceChanges(true);
        if (s.changes) {
            // Compared with all earlier counts, not just the last. A count that rose on adding and
            // fell on removing would return to an old value, and a reader that had kept that value
            // would miss the change.
            EXPECT_FALSE(seen.contains(after)) << "a count read before, for other instances";
            seen.append(after);
        } else {
            EXPECT_EQ(after, before);
        }
    }
    EXPECT_TRUE(event->instanceTable().isEmpty());
    EXPECT_TRUE(special->instanceTable().isEmpty());
}

TEST_F(Entities, FileNamePatterns)
{
    const QString wildcard = idWildcard();
    EXPECT_TRUE(entity("Plain")->fileNamePattern().isEmpty());
    // The id placeholder becomes the wildcard at each place it occurs, twice for Session, while
    // {name} stays as written. For the conditional path of SpecialEvent the pattern comes from the
    // branch that is not null. An entity without a path has an empty pattern.
    EXPECT_EQ(entity("Event")->fileNamePattern(),
        QStringLiteral("Metadata/Event/") + wildcard + QStringLiteral(".xml"));
    EXPECT_EQ(
        entity("SpecialEvent")->fileNamePattern(), QStringLiteral("Events/{name} ") + wildcard + ".event");
    EXPECT_EQ(entity("Session")->fileNamePattern(),
        QStringLiteral(".user/Profiler/Session/") + wildcard + "/" + wildcard + ".xml");
}

TEST_F(Entities, PersistentDataNeedsOneStoredMember)
{
    // Transient properties and relationships do not count, nor does an entity without members.
    // Folder qualifies through name, which gives no storage type.
    EXPECT_FALSE(entity("Plain")->hasPersistentData());
    EXPECT_FALSE(entity("Session")->hasPersistentData());
    EXPECT_TRUE(entity("Folder")->hasPersistentData());
    EXPECT_FALSE(entity("Workspace")->hasPersistentData());
}

TEST_F(Entities, PropertyLookupByName)
{
    // The property is declared on Folder, so finding it through Event shows that lookup covers
    // inherited members. Unknown names give null.
    ASSERT_TRUE(entity("Event")->propertyDescription("name"));
    EXPECT_EQ(entity("Event")->propertyDescription("name")->dataType, DataType::String);
    EXPECT_EQ(entity("Event")->propertyDescription("nothing"), nullptr);
    EXPECT_EQ(entity("Event")->relationshipDescription("nothing"), nullptr);
}

// Counts calls of the completer, which has no context argument either. It outlives a test, so the
// test sets it to 0 first.
int sCompletions = 0;
void countCompletion(ManagedObject*)
{
    ++sCompletions;
}

TEST_F(Entities, FactorySingletonIsCreatedOnceAndCompleted)
{
    sCompletions = 0;
    ManagedObjectFactory::setNewObjectCompleter(&countCompletion);
    const ManagedObjectFactory factory(model.get());
    Entity* workspace = entity("Workspace");
    ManagedObject* first = factory.singletonInstance(*workspace);
    ASSERT_NE(first, nullptr);
    // The second call finds the object entered in the table by the first. One completion and one
    // logged creation prove that nothing was made again.
    EXPECT_EQ(factory.singletonInstance(*workspace), first);
    EXPECT_EQ(sCompletions, 1);
    EXPECT_EQ(log.calls.size(), 1);
    EXPECT_EQ(log.calls.first().second, int(Entity::Registered));
}

TEST_F(Entities, FactoryWithoutCompletionCreatesNoSingleton)
{
    const ManagedObjectFactory factory(model.get());
    // With no completer installed the factory gives null without even calling the instantiator, as
    // the empty log shows.
    EXPECT_EQ(factory.singletonInstance(*entity("Workspace")), nullptr);
    EXPECT_TRUE(log.calls.isEmpty());
    // An existing instance is still found.
    ManagedObject* existing = entity("Workspace")->createInstance(QUuid::createUuid());
    EXPECT_EQ(factory.singletonInstance(*entity("Workspace")), existing);
}

TEST_F(Entities, FactoryCreateMakesRegisteredObjects)
{
    const ManagedObjectFactory factory(model.get());
    const QUuid id = QUuid::createUuid();
    ManagedObject* object = factory.create(*entity("Plain"), id);
    // The object is found under the id passed in, so create goes through the registered kind and
    // not the generic one.
    EXPECT_EQ(entity("Plain")->instanceWithId(id, false), object);
}

} // namespace

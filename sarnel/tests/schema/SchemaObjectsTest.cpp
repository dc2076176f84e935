// Every concrete entity of the current schema yields an object when asked for by name,
// with one value slot per property (holding the schema default) and one per relationship;
// abstract entities yield none.
#include "EditCommand.h"
#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectPtr.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "Model.h"
#include "ModelManager.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"
#include "SchemaResources.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <algorithm>
#include <memory>

namespace {

class SchemaObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initSchemaResources();
        mManager = std::make_unique<ModelManager>();
        mManager->load(QStringLiteral(":/ManagedObjectModel"));
        ASSERT_NE(mManager->currentModel(), nullptr);
        // A project works on a copy of the current model.
        mModel.reset(mManager->createCurrentModelCopy());
        ASSERT_NE(mModel, nullptr);
    }

    QList<Entity*> schemaEntities() const
    {
        QList<Entity*> result;
        for (Entity* entity : mModel->entities()) {
            if (entity->name() != QLatin1String("ManagedObject") && entity->name() != QLatin1String("ObsoleteObject"))
                result << entity;
        }
        std::sort(result.begin(), result.end(), [](Entity* a, Entity* b) { return a->name() < b->name(); });
        return result;
    }

    std::unique_ptr<ModelManager> mManager;
    std::unique_ptr<Model> mModel;
};

TEST_F(SchemaObjectsTest, EveryConcreteEntityCreatesAnObjectByName)
{
    int created = 0;
    for (Entity* listed : schemaEntities()) {
        const std::string name = listed->name().toStdString();
        Entity* entity = mModel->entity(listed->name());
        ASSERT_EQ(entity, listed) << name;
        ManagedObjectPtr object(entity->createInstance(QUuid::createUuid()));
        if (entity->isAbstract()) {
            EXPECT_EQ(object.get(), nullptr) << name << " is abstract";
            continue;
        }
        ASSERT_NE(object.get(), nullptr) << name;
        ++created;
        EXPECT_EQ(object->entity(), entity) << name;
        ASSERT_EQ(object->properties().size(), entity->properties().size()) << name;
        EXPECT_EQ(object->relationships().size(), entity->relationships().size()) << name;
        for (const ManagedProperty* property : object->properties()) {
            const PropertyDescription* description = property->description();
            ASSERT_NE(description, nullptr) << name;
            EXPECT_EQ(property->value(), description->defaultValue)
                << name << "." << description->name.constData();
        }
    }
    EXPECT_EQ(created, 133);
}

// For every relationship of every concrete entity some concrete entity can be its
// destination, and linking the two objects fills the inverse end as well.
TEST_F(SchemaObjectsTest, EveryRelationshipLinksBothEnds)
{
    const QList<Entity*> entities = schemaEntities();
    // Every concrete entity of a destination type: a class may narrow what its side of the inverse takes (an
    // event mixer's master bus is an event's), so the relationship links when one of them takes the owner.
    auto concreteOfType = [&](Entity* type) {
        QList<Entity*> concrete;
        for (Entity* candidate : entities) {
            if (!candidate->isAbstract() && candidate->isOfType(type->name(), true))
                concrete << candidate;
        }
        return concrete;
    };
    QStringList problems;
    int linked = 0;
    for (Entity* entity : entities) {
        if (entity->isAbstract())
            continue;
        for (const RelationshipDescription* r : entity->relationships()) {
            const QString where = entity->name() + QLatin1Char('.') + QString::fromLatin1(r->name);
            const QList<Entity*> destinationTypes = concreteOfType(r->destinationEntity);
            if (destinationTypes.isEmpty()) {
                problems << where + QStringLiteral(": no concrete destination");
                continue;
            }
            QStringList tried;
            bool linkedBoth = false;
            for (Entity* destinationType : destinationTypes) {
                ManagedObjectPtr owner(entity->createInstance(QUuid::createUuid()));
                ManagedObjectPtr destination(destinationType->createInstance(QUuid::createUuid()));
                ManagedRelationship* relationship = owner->relationship(r->name);
                ManagedRelationship* inverse = destination->relationship(r->inverseName);
                if (!relationship || !inverse) {
                    tried << destinationType->name() + QStringLiteral(": missing relationship slot");
                    continue;
                }
                relationship->addDestinationWithoutUndo(destination.get());
                if (!relationship->contains(destination.get()))
                    tried << destinationType->name() + QStringLiteral(": destination not added");
                else if (!inverse->contains(owner.get()))
                    tried << destinationType->name() + QStringLiteral(": inverse ") + destinationType->name()
                            + QLatin1Char('.') + QString::fromLatin1(r->inverseName) + QStringLiteral(" not filled");
                else
                    linkedBoth = true;
                // Unlink, so that the two objects do not keep each other alive.
                if (EditCommand* unlink = relationship->removeDestinationCommand(destination.get())) {
                    unlink->redo();
                    delete unlink;
                }
                EXPECT_FALSE(inverse->contains(owner.get())) << where.toStdString();
                if (linkedBoth)
                    break;
            }
            if (linkedBoth)
                ++linked;
            else
                problems << where + QStringLiteral(": ") + tried.join(QStringLiteral("; "));
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(linked, 0);
}

} // namespace

// Relationship descriptions after inheritance and resolution, on a small schema.
#include "ObjectModelTestSupport.h"

namespace {
// Takes only the static loader from ObjectModelTest and not its SetUp, so each test has a bare
// model without a data set or workspace. That is enough here, since the tests read descriptions
// and create no objects.
class ResolutionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model = ObjectModelTest::loadModel("resolution.model");
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, where
        // deleting a null model does nothing.
        ASSERT_NE(model, nullptr);
    }
    void TearDown() override { delete model; }

    // The entity is used without a check, so entityName has to exist in the loaded schema.
    const RelationshipDescription* relationship(const char* entityName, const char* name) const
    {
        return model->entity(QString::fromLatin1(entityName))->relationshipDescription(name);
    }

    Model* model = nullptr;
};
} // namespace

TEST_F(ResolutionTest, UnsetAttributesGetDefaultsAndLookUps)
{
    const RelationshipDescription* owner = relationship("Base", "owner");
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->nullifyBehavior, NullifyBehavior::Sever);
    EXPECT_EQ(owner->ordering, Ordering::None);
    EXPECT_EQ(owner->storageType, StorageType::Persistent);
    EXPECT_EQ(owner->encodingMethod, EncodingMethod::Reference);
    EXPECT_EQ(owner->copyBehavior, CopyBehavior::None);
    EXPECT_EQ(owner->loadingMethod, LoadingMethod::OnLoad);
    // Compared by address: resolution has to hand out the model's own Entity.
    EXPECT_EQ(owner->destinationEntity, model->entity(QStringLiteral("Root")));
    ASSERT_NE(owner->inverse, nullptr);
    EXPECT_EQ(owner->inverse->name, QByteArray("bases"));
    EXPECT_EQ(owner->index, model->entity(QStringLiteral("Base"))->relationshipIndex("owner"));
    // The condition is expected as its unevaluated text, operators included.
    EXPECT_EQ(owner->isRequired, QVariant(QStringLiteral("!parent && !other || !owner")));
}

TEST_F(ResolutionTest, OverridesChangeOnlyWhatTheyState)
{
    // The override changes loadingMethod from Base's OnLoad to PreCached, while encodingMethod
    // still matches what Base has.
    const RelationshipDescription* inherited = relationship("Derived", "owner");
    ASSERT_NE(inherited, nullptr);
    EXPECT_EQ(inherited->loadingMethod, LoadingMethod::PreCached);
    EXPECT_EQ(inherited->cardinality, Cardinality::ToOne);
    EXPECT_EQ(inherited->destinationType, QStringLiteral("Root"));
    EXPECT_EQ(inherited->inverseName, QByteArray("bases"));
    EXPECT_EQ(inherited->encodingMethod, EncodingMethod::Reference);
    // isRequired "false" makes it optional.
    EXPECT_EQ(inherited->isRequired, QVariant(false));

    const RelationshipDescription* parts = relationship("Derived", "parts");
    // Base still has its Part entity, which shows that the override in Derived does not write
    // through to the inherited description.
    EXPECT_EQ(relationship("Base", "parts")->autoGenerateEntity, model->entity(QStringLiteral("Part")));
    // An empty autoGenerate removes the inherited one.
    EXPECT_EQ(parts->autoGenerateEntity, nullptr);
    EXPECT_TRUE(parts->autoGeneratePath.isEmpty());
    // Without isRequired the override keeps it required.
    EXPECT_EQ(parts->isRequired, QVariant(true));
}

TEST_F(ResolutionTest, AutoGenerateRequiredAndTypeOrderingForms)
{
    const RelationshipDescription* root = relationship("Base", "root");
    EXPECT_EQ(root->autoGeneratePath, QByteArray("Root"));
    // Root is also the name of an entity, yet here the value stays a path and no entity is set.
    EXPECT_EQ(root->autoGenerateEntity, nullptr);
    EXPECT_EQ(relationship("Base", "deep")->autoGeneratePath, QByteArray("owner.bases(x)"));
    // The capitalised "True" stays a string, whereas the lower-case "false" on Derived's owner
    // becomes a bool.
    EXPECT_EQ(relationship("Base", "other")->isRequired, QVariant(QStringLiteral("True")));
    const RelationshipDescription* bases = relationship("Root", "bases");
    ASSERT_EQ(bases->typeOrderingEntities.size(), 3);
    EXPECT_EQ(bases->typeOrderingEntities.at(0), model->entity(QStringLiteral("Derived")));
    // A null entry keeps its place in the list, so Base stays at position 2 and does not move up
    // to 1.
    EXPECT_EQ(bases->typeOrderingEntities.at(1), nullptr);
    EXPECT_EQ(bases->typeOrderingEntities.at(2), model->entity(QStringLiteral("Base")));
}

// Checks the embedded legacy schema models as data, and the legacy migration models
// against them. The model reader takes unknown attributes and mistyped enumeration texts
// silently, and a relationship whose inverse is misnamed loses links only when a legacy
// project is converted, so these checks stand in for a whole class of late failures.

#include "ResourceXml.h"
#include "SchemaDocument.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <map>

namespace {

// Registers the embedded resources before the document is asked for, so a test can call this first
// without any set-up of its own. Callers keep the reference, and even pointers to elements inside
// it, after the call returns, so the document has to stay alive and in place between calls.
const SchemaDocument& legacySchema(const QString& fileName)
{
    ensureMigrationResources();
    return schemaDocument(fileName);
}

// File names, not model names. MorvikCommon.pmodel is left out because its entities are reached
// through the include of both models.
const char* const kLegacyModels[] = { "MorvikProject.model", "MorvikWorkspace.model" };

} // namespace

// Counts the elements of each file by itself, before any include is resolved, so a lost or doubled
// member shows up in the file that holds it.
TEST(LegacyModelFiles, OwnMembersMatchTheKnownTotals)
{
    struct Case
    {
        const char* file;
        Totals totals;
    };
    // The numbers follow the order in which Totals declares its fields, the entity count first.
    // The 2 entities of either model plus the 27 of the common file give the 29 that the next test
    // expects from a resolved document.
    const Case cases[] = {
        { "MorvikProject.model", { 2, 3, 7, 0 } },
        { "MorvikWorkspace.model", { 2, 3, 9, 0 } },
        { "MorvikCommon.pmodel", { 27, 194, 46, 1 } },
    };
    ensureMigrationResources();
    for (const Case& c : cases) {
        QString error;
        const XmlElement* root = loadDocument(QString::fromLatin1(kModelFolder) + "/" + c.file, error);
        ASSERT_NE(root, nullptr) << error.toStdString();
        std::vector<const XmlElement*> entities;
        root->collect("entity", entities);
        // The loop below adds to these fields, so it relies on a new Totals starting at zero in
        // each case.
        Totals totals;
        totals.entities = static_cast<int>(entities.size());
        for (const XmlElement* entity : entities) {
            totals.properties += static_cast<int>(entity->childrenNamed("property").size());
            totals.relationships += static_cast<int>(entity->childrenNamed("relationship").size());
            // Overrides have their own element name and their own total, so turning a relationship
            // into an override changes two numbers of the case.
            totals.overrides += static_cast<int>(entity->childrenNamed("relationship-override").size());
        }
        EXPECT_EQ(totals, c.totals) << c.file;
    }
}

TEST(LegacyModelFiles, RootsAndTheSharedInclude)
{
    struct Case
    {
        const char* file;
        const char* name;
        const char* root;
    };
    const Case cases[] = {
        { "MorvikProject.model", "MorvikProject", "Project" },
        { "MorvikWorkspace.model", "MorvikWorkspace", "Workspace" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const SchemaDocument& schema = legacySchema(c.file);
        // Problems are compared first and printed joined, since a problem met while reading
        // usually explains the mismatches that follow.
        EXPECT_TRUE(schema.problems.isEmpty()) << schema.problems.join("; ").toStdString();
        EXPECT_EQ(schema.name, c.name);
        EXPECT_EQ(schema.rootEntity, c.root);
        EXPECT_EQ(schema.includes, QStringList { ":/ManagedObjectModel/MorvikCommon.pmodel" });
        // An entity of an included file never becomes the root.
        const EntityDecl* root = schema.entity(c.root);
        ASSERT_NE(root, nullptr);
        // The file recorded with the declaration proves that the root is the model's own entity
        // and not one of the same name taken from the include.
        EXPECT_EQ(root->file, c.file);
        // 2 own entities and 27 included ones. The entities are keyed by name, so a model that
        // declared a name of the common file again would bring the number below 29.
        EXPECT_EQ(schema.entities.size(), 29u);
    }
}

// Texts are compared exactly and in lower case; anything else silently falls back to a default.
TEST(LegacyModelFiles, AttributesAndEnumerationTextsAreRecognised)
{
    const QSet<QString> entityAttributes = { "name", "superEntity", "isAbstract" };
    const QSet<QString> propertyAttributes = { "name", "dataType" };
    const QSet<QString> relationshipAttributes = { "name", "inverseName", "destinationType", "cardinality",
        "ordering", "encodingMethod", "nullifyBehavior", "autoGenerate" };
    // Keyed by attribute name, whichever element carries it. Attributes without an entry here,
    // such as inverseName, hold free text and only their names are checked. A new enumeration text
    // has to be added here as well as to the models.
    const std::map<QString, QSet<QString>> enumerations = {
        { "dataType", { "variant", "string", "float", "double", "bool", "int" } },
        { "cardinality", { "toone", "tomany" } },
        { "ordering", { "none", "ordered" } },
        { "encodingMethod", { "none", "reference", "embed" } },
        { "nullifyBehavior", { "sever", "cascade" } },
    };
    // Two checks for one attribute: its name must be allowed for this kind of element, and its
    // value must be a listed text if the attribute is an enumeration. With cardinality="ToMany"
    // the name passes and the value fails, because the set lookup respects letter case.
    auto checkAttributes
        = [&](const QString& where, const XmlElement& element, const QSet<QString>& allowed) {
              for (auto it = element.attributes.begin(); it != element.attributes.end(); ++it) {
                  EXPECT_TRUE(allowed.contains(it.key()))
                      << where.toStdString() << ": attribute " << it.key().toStdString();
                  const auto enumeration = enumerations.find(it.key());
                  if (enumeration != enumerations.end()) {
                      EXPECT_TRUE(enumeration->second.contains(it.value()))
                          << where.toStdString() << ": " << it.key().toStdString() << "="
                          << it.value().toStdString();
                  }
              }
          };
    for (const char* file : kLegacyModels) {
        const SchemaDocument& schema = legacySchema(file);
        for (const auto& [entityName, decl] : schema.entities) {
            for (const auto& [name, property] : decl.properties) {
                checkAttributes(entityName + "." + name, *property, propertyAttributes);
                EXPECT_TRUE(property->hasAttribute("dataType")) << (entityName + "." + name).toStdString();
            }
            for (const auto& [name, relationship] : decl.relationships) {
                // The relationships of a declaration hold plain ones and overrides together.
                // Neither has to state its cardinality here, as an override may inherit it; the
                // pairing test looks at the resolved value.
                EXPECT_TRUE(
                    relationship->name == "relationship" || relationship->name == "relationship-override");
                checkAttributes(entityName + "." + name, *relationship, relationshipAttributes);
            }
        }
    }
    // Entity attributes, from the elements themselves.
    std::vector<const XmlElement*> entities;
    // Only pointers are gathered here, and they are used after this loop has ended, so they depend
    // on the schema documents staying loaded.
    for (const char* file : kLegacyModels) {
        const auto& elements = legacySchema(file).entityElements;
        entities.insert(entities.end(), elements.begin(), elements.end());
    }
    // 29 elements for each of the two models. The 27 common entities are therefore checked twice,
    // once through either model.
    ASSERT_EQ(entities.size(), 58u);
    for (const XmlElement* entity : entities) {
        checkAttributes(entity->attribute("name"), *entity, entityAttributes);
        // A concrete entity leaves the attribute out. Writing isAbstract="false" would fail here
        // as well.
        if (entity->hasAttribute("isAbstract")) {
            EXPECT_EQ(entity->attribute("isAbstract"), "true");
        }
    }
}

// Starts from each declared relationship, finds the other end by destination and inverse name, and
// checks that this end leads back. For example, TimelineParameter.event names Event and
// "timeline", so Event.timeline has to exist, name "event" as its inverse and lead to a type that
// TimelineParameter is.
TEST(LegacyModelFiles, EveryRelationshipPairsWithItsInverse)
{
    for (const char* file : kLegacyModels) {
        SCOPED_TRACE(file);
        const SchemaDocument& schema = legacySchema(file);
        for (const auto& [entityName, decl] : schema.entities) {
            for (const QString& super : decl.supers)
                EXPECT_NE(schema.entity(super), nullptr)
                    << entityName.toStdString() << " derives from " << super.toStdString();
            for (const auto& entry : decl.relationships) {
                const QString& name = entry.first;
                const QString where = entityName + "." + name;
                // Taken from the schema and not from the element, because the element of an
                // override need not repeat what it inherits. An empty map means that the entity
                // has no such relationship.
                const QMap<QString, QString> relationship = schema.relationship(entityName, name);
                const bool isOverride = entry.second->name == "relationship-override";
                if (isOverride) {
                    // One super entity that knows the name is enough. An entity without super
                    // entities leaves this false, so an override in it is reported.
                    bool inherited = false;
                    for (const QString& super : decl.supers)
                        inherited = inherited || !schema.relationship(super, name).isEmpty();
                    EXPECT_TRUE(inherited) << where.toStdString() << " overrides nothing";
                }
                // Cardinality has no default: it must be given or inherited.
                EXPECT_TRUE(relationship.contains("cardinality")) << where.toStdString();
                const QString destination = relationship.value("destinationType");
                // Asserted because the inverse is looked up in this entity next. A failure ends
                // the whole test, so the relationships after it, and possibly the second model,
                // are not looked at in that run.
                ASSERT_NE(schema.entity(destination), nullptr)
                    << where.toStdString() << " -> " << destination.toStdString();

                const QString inverseName = relationship.value("inverseName");
                const QMap<QString, QString> inverse = schema.relationship(destination, inverseName);
                ASSERT_FALSE(inverse.isEmpty()) << where.toStdString() << ": no " << destination.toStdString()
                                                << "." << inverseName.toStdString();
                EXPECT_EQ(inverse.value("inverseName"), name)
                    << where.toStdString() << " and " << (destination + "." + inverseName).toStdString()
                    << " are not each other's inverse";
                // A type test and not a comparison of names, since the inverse may lead to a super
                // entity of the one that declares this end.
                EXPECT_TRUE(schema.isOfType(entityName, inverse.value("destinationType")))
                    << (destination + "." + inverseName).toStdString() << " leads to "
                    << inverse.value("destinationType").toStdString() << ", not to "
                    << entityName.toStdString();
                // An object is embedded in one owner only.
                EXPECT_FALSE(relationship.value("encodingMethod") == "embed"
                    && inverse.value("encodingMethod") == "embed")
                    << where.toStdString();
                // The named entity is the one to be created for the relationship, as EventLayer is
                // for Event.eventlayers, so it has to exist and be concrete.
                if (relationship.contains("autoGenerate")) {
                    const EntityDecl* generated = schema.entity(relationship.value("autoGenerate"));
                    ASSERT_NE(generated, nullptr) << where.toStdString();
                    EXPECT_FALSE(generated->isAbstract) << where.toStdString();
                }
            }
        }
    }
}

// Objects that no mapping takes produce nothing of their own in the legacy steps; only what
// the policies read through relationships may be left out.
TEST(LegacyModelFiles, MigrationMappingsNameWhatTheLegacyModelsHold)
{
    struct Case
    {
        const char* migrationFile;
        const char* modelFile;
        // The exact set of concrete entities without a mapping, not just an upper limit.
        QSet<QString> unmapped;
    };
    const QSet<QString> readThroughRelationships
        = { "SoundDefFolder", "SoundDef", "SoundDefWaveform", "SoundDefOscillator", "SoundDefNull",
              "SoundDefProgrammer", "SoundBankWaveform", "ProjectPlatformSettings" };
    // Both models declare Project and Workspace, but the project step maps only the former, so
    // Workspace is expected among its unmapped entities.
    const Case cases[] = {
        { "MorvikProjectToSarnel.01.03.01.mmodel", "MorvikProject.model",
            readThroughRelationships + QSet<QString> { "Workspace" } },
        { "MorvikWorkspaceToSarnel.01.03.01.mmodel", "MorvikWorkspace.model", readThroughRelationships },
    };
    // Mapped from names that the legacy parameters do not have; they carry nothing.
    const QSet<QString> knownAbsent = { "sustainpoint" };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.migrationFile);
        const SchemaDocument& schema = legacySchema(c.modelFile);
        XmlElement migration;
        QString error;
        ASSERT_TRUE(readXmlFile(QString::fromLatin1(kModelFolder) + "/" + c.migrationFile, migration, error))
            << error.toStdString();
        EXPECT_EQ(migration.attribute("source"), schema.name);

        QSet<QString> mapped;
        for (const XmlElement* mapping : migration.childrenNamed("mapping")) {
            const QString source = mapping->attribute("source");
            ASSERT_NE(schema.entity(source), nullptr) << "mapping of unknown entity " << source.toStdString();
            // The set below records the named source only. A mapping that also took derived types
            // would cover entities which this test would then report as unmapped.
            EXPECT_NE(mapping->attribute("includeDerivedTypes"), "true") << source.toStdString();
            mapped << source;

            std::vector<const XmlElement*> propertyMappings, relationshipMappings;
            // The mapping elements sit inside the policy element, one level below the mapping, so
            // they are collected from the whole subtree.
            mapping->collect("propertyMapping", propertyMappings);
            mapping->collect("relationshipMapping", relationshipMappings);
            for (const XmlElement* propertyMapping : propertyMappings) {
                const QString from = propertyMapping->attribute("from");
                if (knownAbsent.contains(from))
                    continue;
                // The last part is the property and the parts before it are relationships to
                // follow. "a.b.c" follows a and then b from the source entity and looks for
                // property c there; a plain "c" leaves an empty path, for which the owner has to
                // be the source itself.
                QStringList path = from.split('.');
                const QString property = path.takeLast();
                const QString owner = schema.followRelationships(source, path);
                EXPECT_TRUE(!owner.isEmpty() && schema.hasProperty(owner, property))
                    << source.toStdString() << ": property mapping from " << from.toStdString();
            }
            for (const XmlElement* relationshipMapping : relationshipMappings) {
                const QString from = relationshipMapping->attribute("from");
                // Here every part is a relationship, the last one included, so the whole path is
                // followed.
                EXPECT_FALSE(schema.followRelationships(source, from.split('.')).isEmpty())
                    << source.toStdString() << ": relationship mapping from " << from.toStdString();
            }
        }

        QSet<QString> unmapped;
        for (const auto& [entityName, decl] : schema.entities)
            if (!decl.isAbstract && !mapped.contains(entityName))
                unmapped << entityName;
        // Compared both ways: a concrete entity that loses its mapping fails, and so does one that
        // gains a mapping while it is still listed as unmapped.
        EXPECT_EQ(unmapped, c.unmapped) << QStringList(unmapped.values()).join(", ").toStdString();
    }
}

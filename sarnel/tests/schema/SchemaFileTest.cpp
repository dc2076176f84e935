// Checks the embedded current schema file as written: the totals the tool relies on, the
// flags of the named entity groups, the attribute texts and every cross-reference. The
// model reader resolves names silently (an unknown text becomes "not given"), so a typo in
// the file would otherwise only show as wrong behaviour far away.
#include "SchemaFile.h"
#include "SchemaResources.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <functional>

namespace {

const char* const MainModelPath = ":/ManagedObjectModel/main.model";

// Loads the model once for the whole suite and shares it through static members, since the tests
// only read it. SetUpTestSuite keeps the outcome instead of asserting, and SetUp then asserts it
// ahead of each test.
class SchemaFileTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        initSchemaResources();
        file = new SchemaFile;
        QString error;
        readOk = file->read(QString::fromLatin1(MainModelPath), &error);
        readError = error.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete file;
        file = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, so a failed read shows up in each
    // test with its message and no test works on a partly filled model.
    void SetUp() override { ASSERT_TRUE(readOk) << readError; }

    // Returns names, not entities, so a mismatch can be printed. The reader rejects a second
    // entity of the same name, so the set's size equals the number of matching entities, which
    // Totals counts on.
    static QSet<QString> namesWhere(const std::function<bool(const SchemaEntity&)>& test)
    {
        QSet<QString> result;
        for (const SchemaEntity& e : file->entities) {
            if (test(e))
                result.insert(e.name());
        }
        return result;
    }

    static SchemaFile* file;
    static bool readOk;
    static std::string readError;
};

SchemaFile* SchemaFileTest::file = nullptr;
bool SchemaFileTest::readOk = false;
std::string SchemaFileTest::readError;

QString joined(QSet<QString> names)
{
    QStringList list = names.values();
    // The order of a QSet is unspecified; sorting gives equal sets equal text, and a failed
    // comparison then prints both lists in a form that is easy to compare.
    list.sort();
    return list.join(QStringLiteral(", "));
}

TEST_F(SchemaFileTest, NamesTheCurrentModelAndItsRoot)
{
    EXPECT_EQ(file->modelName, QStringLiteral("Sarnel.01.09.00"));
    ASSERT_EQ(file->rootEntity, QStringLiteral("Workspace"));
    const SchemaEntity* root = file->entity(file->rootEntity);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->isSingleton());
    // isSingleton is also true for the text "optional", so this second check is what shows that
    // the root is a required singleton.
    EXPECT_FALSE(root->isOptionalSingleton());
    EXPECT_EQ(root->value(QStringLiteral("filePath")), QStringLiteral("Metadata/Workspace.xml"));
    // Every model builds these two in; a file entry would replace the built-in one.
    EXPECT_EQ(file->entity(QStringLiteral("ManagedObject")), nullptr);
    EXPECT_EQ(file->entity(QStringLiteral("ObsoleteObject")), nullptr);
}

TEST_F(SchemaFileTest, Totals)
{
    // Counts members written on the entities themselves. An inherited relationship adds nothing
    // for the entities that derive from its owner.
    auto sum = [](const QString& tag) {
        int n = 0;
        for (const SchemaEntity& e : file->entities)
            n += e.count(tag);
        return n;
    };
    QSet<QString> patterns;
    int withPath = 0;
    for (const SchemaEntity& e : file->entities) {
        if (e.attributes.contains(QStringLiteral("filePath"))) {
            ++withPath;
            patterns.insert(e.value(QStringLiteral("filePath")));
        }
    }
    // The rows tie in with each other and with the named groups in FlaggedEntityGroups: 165
    // entities less 133 concrete ones leaves 32 abstract ones, and the 12 global, 9 required, 7
    // optional, 7 lazy and 4 undo-less entities are the lengths of the lists there. Setting a flag
    // on a further entity means changing both tests.
    const struct
    {
        const char* what;
        int expected;
        int actual;
    } cases[] = {
        {"entities", 165, int(file->entities.size())},
        {"concrete entities", 133, int(namesWhere([](const SchemaEntity& e) { return !e.isAbstract(); }).size())},
        {"properties", 401, sum(QStringLiteral("property"))},
        {"relationships", 173, sum(QStringLiteral("relationship"))},
        {"relationship overrides", 48, sum(QStringLiteral("relationship-override"))},
        {"entities with a file path", 26, withPath},
        {"distinct file-path patterns", 19, int(patterns.size())},
        {"global entities", 12, int(namesWhere([](const SchemaEntity& e) { return e.isGlobal(); }).size())},
        {"required singletons", 9,
         int(namesWhere([](const SchemaEntity& e) { return e.isSingleton() && !e.isOptionalSingleton(); }).size())},
        {"optional singletons", 7, int(namesWhere([](const SchemaEntity& e) { return e.isOptionalSingleton(); }).size())},
        {"lazily loadable entities", 7,
         int(namesWhere([](const SchemaEntity& e) { return e.isLazyLoadSupported(); }).size())},
        {"entities without undo", 4, int(namesWhere([](const SchemaEntity& e) { return !e.isUndoSupported(); }).size())},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

// The flags decide where objects live (settings file, project, own file) and how they
// load; each group is named so a flag moved to the wrong entity shows at once.
TEST_F(SchemaFileTest, FlaggedEntityGroups)
{
    // The predicates read the flags written on the entity itself and follow no super entities, so
    // a deriving entity belongs in a list only when it carries the flag too. Groups can overlap:
    // EditorSettings, AudioSettings, MeteringSettings and PluginSettings are both global and
    // optional singletons.
    const struct
    {
        const char* what;
        std::function<bool(const SchemaEntity&)> test;
        QStringList expected;
    } cases[] = {
        {"global", [](const SchemaEntity& e) { return e.isGlobal(); },
         {"AudioSettings", "EditorSettings", "MeteringSettings", "PluginSettings", "ControlSurface",
          "MackieControlSurface", "MackieExtendedControlSurface", "SslNucleusControlSurface",
          "TouchOscControlSurface", "ControlSurfaceProtocol", "MidiControlSurfaceProtocol",
          "OscControlSurfaceProtocol"}},
        {"required singleton", [](const SchemaEntity& e) { return e.isSingleton() && !e.isOptionalSingleton(); },
         {"Workspace", "Mixer", "MixerMaster", "MasterEventFolder", "MasterBankFolder", "MasterTagFolder",
          "MasterBank", "SnapshotList", "MasterAssetFolder"}},
        {"optional singleton", [](const SchemaEntity& e) { return e.isOptionalSingleton(); },
         {"WorkspaceChangelist", "ProjectSettings", "ProfilerSessionFolder", "EditorSettings", "AudioSettings",
          "MeteringSettings", "PluginSettings"}},
        {"lazily loadable", [](const SchemaEntity& e) { return e.isLazyLoadSupported(); },
         {"Event", "Snapshot", "ProfilerSession", "ProfilerTrack", "ProfilerGraph", "MixerInput", "MixerSend"}},
        {"without undo", [](const SchemaEntity& e) { return !e.isUndoSupported(); },
         {"Asset", "EncodableAsset", "MasterAssetFolder", "AudioFile"}},
    };
    for (const auto& c : cases) {
        const QSet<QString> expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(joined(namesWhere(c.test)), joined(expected)) << c.what;
    }
}

// Only names and texts the model reader understands. A misspelt attribute or enumeration
// text would be read as "not given" and fall back to a default without any message.
TEST_F(SchemaFileTest, AttributeNamesAndTextsAreRecognised)
{
    const QSet<QString> entityAttributes{"name", "superEntity", "isAbstract", "isGlobal", "isSingleton",
                                         "isLazyLoadSupported", "filePath", "isUndoSupported"};
    const QSet<QString> propertyAttributes{"name", "dataType", "storageType", "propertyType", "defaultValue",
                                           "isSearchable"};
    const QSet<QString> relationshipAttributes{"name", "inverseName", "destinationType", "cardinality",
                                               "ordering", "encodingMethod", "nullifyBehavior", "copyBehavior",
                                               "storageType", "loadingMethod", "autoGenerate", "isRequired",
                                               "typeOrdering"};
    // Allowed texts by attribute name, shared by entities, properties and relationships. Matching
    // is exact, so "True" fails. The flags list only the texts that change something:
    // isAbstract="false" fails here although schemaFileTruth would read it as false, and
    // isUndoSupported accepts just "false".
    const QHash<QString, QSet<QString>> texts{
        {"dataType", {"variant", "string", "float", "double", "bool", "int", "uint", "enum", "flags", "color",
                      "guid", "stringlist", "bytearray"}},
        {"storageType", {"persistent", "transient"}},
        {"propertyType", {"value", "filereference"}},
        {"cardinality", {"toone", "tomany"}},
        {"ordering", {"none", "ordered"}},
        {"encodingMethod", {"none", "reference", "embed"}},
        {"loadingMethod", {"onload", "precached"}},
        {"nullifyBehavior", {"sever", "cascade"}},
        {"copyBehavior", {"none", "deep", "shallow"}},
        {"isAbstract", {"true"}},
        {"isGlobal", {"true"}},
        {"isSingleton", {"true", "optional"}},
        {"isLazyLoadSupported", {"true"}},
        {"isUndoSupported", {"false"}},
        {"isSearchable", {"true"}},
    };
    auto checkAttributes = [&](const QString& where, const QHash<QString, QString>& attributes,
                               const QSet<QString>& allowed) {
        for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it) {
            EXPECT_TRUE(allowed.contains(it.key())) << where.toStdString() << ": attribute " << it.key().toStdString();
            // Attributes without an entry, such as name, filePath or isRequired, are checked by
            // name only; DefaultValuesParseAsTheirDataType and the relationship tests look into
            // the texts of some of them.
            if (texts.contains(it.key())) {
                EXPECT_TRUE(texts[it.key()].contains(it.value()))
                    << where.toStdString() << ": " << it.key().toStdString() << "=\"" << it.value().toStdString()
                    << "\"";
            }
        }
    };
    for (const SchemaEntity& e : file->entities) {
        EXPECT_FALSE(e.name().isEmpty());
        // The reader collects children it does not know instead of failing, so a misspelt element
        // such as "propery" surfaces only through this list.
        EXPECT_TRUE(e.unknownChildren.isEmpty()) << e.name().toStdString() << ": "
                                                 << e.unknownChildren.join(QLatin1Char(' ')).toStdString();
        checkAttributes(e.name(), e.attributes, entityAttributes);
        for (const SchemaMember& m : e.members) {
            const QString where = e.name() + QLatin1Char('.') + m.name();
            EXPECT_FALSE(m.name().isEmpty()) << e.name().toStdString();
            if (m.tag == QLatin1String("property")) {
                checkAttributes(where, m.attributes, propertyAttributes);
                EXPECT_TRUE(m.has(QStringLiteral("dataType"))) << where.toStdString();
            } else {
                checkAttributes(where, m.attributes, relationshipAttributes);
            }
            // Overrides are exempt, because whatever they leave out stays as inherited when
            // effectiveRelationships merges them.
            if (m.tag == QLatin1String("relationship")) {
                EXPECT_TRUE(m.has(QStringLiteral("destinationType"))) << where.toStdString();
                EXPECT_TRUE(m.has(QStringLiteral("inverseName"))) << where.toStdString();
            }
        }
    }
}

TEST_F(SchemaFileTest, MemberNamesAreUniqueWithinAnEntity)
{
    for (const SchemaEntity& e : file->entities) {
        // One set serves all three kinds of member, so a property and a relationship of the same
        // name clash, as do a relationship and an override of it within one entity. A name that
        // repeats an inherited one is no clash here; effectiveRelationships reports a relationship
        // declared again.
        QSet<QString> seen;
        for (const SchemaMember& m : e.members) {
            EXPECT_FALSE(seen.contains(m.name())) << e.name().toStdString() << "." << m.name().toStdString();
            seen.insert(m.name());
        }
    }
}

TEST_F(SchemaFileTest, SuperEntitiesResolveWithoutCycles)
{
    for (const SchemaEntity& e : file->entities) {
        // isA and effectiveRelationships pass over an unknown super entity without a message, so
        // this is where a dangling name gets caught.
        for (const QString& super : e.superEntities())
            EXPECT_NE(file->entity(super), nullptr) << e.name().toStdString() << " names " << super.toStdString();
    }
    EXPECT_TRUE(file->inheritanceCycles().isEmpty()) << file->inheritanceCycles().join(QLatin1Char(' ')).toStdString();
}

// After inheritance every relationship has a known destination and a cardinality, and its
// inverse exists on the destination and points back at it, so linking one end can update
// the other for every entity that owns the relationship.
TEST_F(SchemaFileTest, RelationshipsResolveAndInversesPair)
{
    QStringList problems;
    for (const SchemaEntity& e : file->entities) {
        // Runs for derived entities too, so an inherited relationship is checked again from each
        // entity that has it. The same list takes the merge problems, and a problem in a super
        // entity therefore appears again for the entities below it.
        const auto relationships = file->effectiveRelationships(e.name(), &problems);
        for (auto it = relationships.constBegin(); it != relationships.constEnd(); ++it) {
            const QString where = e.name() + QLatin1Char('.') + it.key();
            const EffectiveRelationship& r = it.value();
            const QString destination = r.value(QStringLiteral("destinationType"));
            if (!file->entity(destination)) {
                problems << where + QStringLiteral(": unknown destination ") + destination;
                continue;
            }
            if (!r.attributes.contains(QStringLiteral("cardinality")))
                problems << where + QStringLiteral(": no cardinality");
            const QString inverseName = r.value(QStringLiteral("inverseName"));
            // Merge problems of the destination are dropped here, because the outer loop reports
            // them when it comes to that entity itself.
            QStringList ignored;
            const auto back = file->effectiveRelationships(destination, &ignored);
            const auto inverse = back.constFind(inverseName);
            if (inverse == back.constEnd()) {
                problems << where + QStringLiteral(": no inverse ") + destination + QLatin1Char('.') + inverseName;
                continue;
            }
            if (inverse->value(QStringLiteral("inverseName")) != it.key())
                problems << where + QStringLiteral(": inverse points back at ")
                                + inverse->value(QStringLiteral("inverseName"));
            const QString backDestination = inverse->value(QStringLiteral("destinationType"));
            // Either direction is accepted, since the two ends may be declared at different
            // levels. With Event deriving from Folder, an inverse leading to Folder fits Event,
            // and one leading to Event fits Folder; only types where neither derives from the
            // other are reported.
            if (!file->isA(e.name(), backDestination) && !file->isA(backDestination, e.name()))
                problems << where + QStringLiteral(": inverse leads to the unrelated ") + backDestination;

            const QString autoGenerate = r.value(QStringLiteral("autoGenerate"));
            // autoGenerate holds either an entity name or a Path(...) text. The name form has to
            // give a known, concrete entity that is or derives from the destination; the steps of
            // a path are followed in ExpressionsAndObjectPathsNameRelationships.
            if (!autoGenerate.isEmpty() && !autoGenerate.startsWith(QLatin1String("Path("))) {
                const SchemaEntity* generated = file->entity(autoGenerate);
                if (!generated || generated->isAbstract())
                    problems << where + QStringLiteral(": cannot generate ") + autoGenerate;
                else if (!file->isA(autoGenerate, destination))
                    problems << where + QStringLiteral(": generates ") + autoGenerate
                                    + QStringLiteral(", which is no ") + destination;
            }
            // The test that follows the paths cuts off the last character as the closing
            // parenthesis without looking at it, so the form is checked here.
            if (!autoGenerate.isEmpty() && autoGenerate.startsWith(QLatin1String("Path("))
                && !autoGenerate.endsWith(QLatin1Char(')')))
                problems << where + QStringLiteral(": malformed path ") + autoGenerate;
        }
        // Reads the members as written, not the merged relationships, so a bad typeOrdering is
        // reported for the entity that states it and not again for those inheriting it.
        for (const SchemaMember& m : e.members) {
            for (const QString& part : m.value(QStringLiteral("typeOrdering")).split(QLatin1Char(','))) {
                if (!part.trimmed().isEmpty() && !file->entity(part.trimmed()))
                    problems << e.name() + QLatin1Char('.') + m.name() + QStringLiteral(": typeOrdering names ")
                                    + part.trimmed();
            }
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// A default that does not parse would be converted to 0, false or an empty value at
// finalisation without any message.
TEST_F(SchemaFileTest, DefaultValuesParseAsTheirDataType)
{
    // Accepts a hash with exactly six hex digits or a word in lower-case letters: "#1A2b3C" and
    // "red" pass, "#fff" and "Red" do not. The word is not compared with a list of colour names.
    const QRegularExpression colorText(QStringLiteral("^(#[0-9a-fA-F]{6}|[a-z]+)$"));
    QStringList problems;
    for (const SchemaEntity& e : file->entities) {
        for (const SchemaMember& m : e.members) {
            if (m.tag != QLatin1String("property") || m.value(QStringLiteral("defaultValue")).isEmpty())
                continue;
            const QString type = m.value(QStringLiteral("dataType"));
            const QString text = m.value(QStringLiteral("defaultValue"));
            // Stays true for string and stringlist, where any text will do. The numeric branches
            // use the conversions just for the flag they set: "1.5" fails as int and "-1" fails as
            // uint. Defaults of enum and flags types have to be whole numbers, not the names of
            // their values. A guid fails when its text leaves QUuid null.
            bool ok = true;
            if (type == QLatin1String("float") || type == QLatin1String("double"))
                text.toDouble(&ok);
            else if (type == QLatin1String("int") || type == QLatin1String("enum") || type == QLatin1String("flags"))
                text.toInt(&ok);
            else if (type == QLatin1String("uint"))
                text.toUInt(&ok);
            else if (type == QLatin1String("bool"))
                ok = text == QLatin1String("true") || text == QLatin1String("false");
            else if (type == QLatin1String("color"))
                ok = colorText.match(text).hasMatch();
            else if (type == QLatin1String("guid"))
                ok = !QUuid(text).isNull();
            else if (type != QLatin1String("string") && type != QLatin1String("stringlist"))
                ok = false; // variant and byte-array defaults are not used by this schema
            if (!ok)
                problems << QStringLiteral("%1.%2: %3 default \"%4\"").arg(e.name(), m.name(), type, text);
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// Required-when expressions and generated object paths name relationships; a misspelt name
// makes the expression false or the path empty when an object is completed.
TEST_F(SchemaFileTest, ExpressionsAndObjectPathsNameRelationships)
{
    QStringList problems;
    // RelationshipsResolveAndInversesPair already reports the merge problems, so here they go to a
    // list that is not looked at.
    QStringList ignored;
    for (const SchemaEntity& e : file->entities) {
        const auto relationships = file->effectiveRelationships(e.name(), &ignored);
        for (auto it = relationships.constBegin(); it != relationships.constEnd(); ++it) {
            const QString where = e.name() + QLatin1Char('.') + it.key();
            const QString required = it->value(QStringLiteral("isRequired"));
            if (!required.isEmpty() && required != QLatin1String("true") && required != QLatin1String("false")) {
                // For an expression "!owner.kind and target" the terms are "!owner.kind" and
                // "target", and the names looked up are owner and target. Only the part before the
                // first dot has to be a relationship of this entity; what follows it is not
                // checked.
                for (QString term : required.split(QRegularExpression(QStringLiteral(" (and|or) ")))) {
                    term = term.trimmed();
                    if (term.startsWith(QLatin1Char('!')))
                        term.remove(0, 1);
                    const QString first = term.section(QLatin1Char('.'), 0, 0);
                    if (!relationships.contains(first))
                        problems << where + QStringLiteral(": isRequired names ") + first;
                }
            }

            const QString generate = it->value(QStringLiteral("autoGenerate"));
            if (!generate.startsWith(QLatin1String("Path(")))
                continue;
            // Drops the five characters of "Path(" and the closing parenthesis: "Path(A.b)" has
            // nine characters, so mid(5, 3) leaves "A.b" and the steps are A and b.
            const QStringList steps = generate.mid(5, generate.size() - 6).split(QLatin1Char('.'));
            QString current;
            int step = 0;
            // A first step that is an entity name anchors the path at that entity, which must be a
            // singleton so that the start is one definite object; the walk then begins at step 1.
            // Any other first step is taken as a relationship of the entity owning the path, from
            // step 0. An entity name wins over a relationship spelt the same.
            if (const SchemaEntity* root = file->entity(steps.first())) {
                if (!root->isSingleton())
                    problems << where + QStringLiteral(": path starts at the non-singleton ") + steps.first();
                current = steps.first();
                step = 1;
            } else {
                current = e.name();
            }
            for (; step < steps.size() && !current.isEmpty(); ++step) {
                // Follows the declared destination type, including what overrides change, so a
                // relationship that exists only on an entity derived from that type counts as
                // missing.
                const auto hops = file->effectiveRelationships(current, &ignored);
                const auto hop = hops.constFind(steps[step]);
                if (hop == hops.constEnd()) {
                    problems << where + QStringLiteral(": ") + current + QStringLiteral(" has no ") + steps[step];
                    // An empty name ends the walk and also skips the comparison with the
                    // destination, which leaves one message for the broken step.
                    current.clear();
                } else {
                    current = hop->value(QStringLiteral("destinationType"));
                }
            }
            const QString destination = it->value(QStringLiteral("destinationType"));
            // The end may be a derived entity but not a base: a path ending at Folder does not
            // suit a relationship that wants an Event.
            if (!current.isEmpty() && !file->isA(current, destination))
                problems << where + QStringLiteral(": path ends at ") + current + QStringLiteral(", not a ")
                                + destination;
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// The object writer emits members in declaration order, so these orders fix the bytes of
// stored files; some differ on purpose from the order the runtime uses.
TEST_F(SchemaFileTest, DeclarationOrderOfStoredMembers)
{
    // Returns an empty list for an unknown entity, which then fails against the non-empty lists in
    // the table. Only members of the given tag count, so a property moved past a relationship goes
    // unseen, and a relationship row leaves overrides out.
    auto ownMembers = [](const QString& entity, const QString& tag) {
        QStringList names;
        if (const SchemaEntity* e = file->entity(entity)) {
            for (const SchemaMember& m : e->members) {
                if (m.tag == tag)
                    names << m.name();
            }
        }
        return names;
    };
    QStringList channelMix{"outputGrouping"};
    // Width 2 with zero fill gives gain00 to gain31 after outputGrouping, 33 names in all.
    for (int i = 0; i < 32; ++i)
        channelMix << QStringLiteral("gain%1").arg(i, 2, 10, QLatin1Char('0'));
    const struct
    {
        const char* entity;
        const char* tag;
        QStringList expected;
    } cases[] = {
        {"ParamEqEffect", "property", {"centreFrequency", "gain", "bandwidth"}},
        {"ChannelMixEffect", "property", channelMix},
        {"Workspace", "relationship",
         {"projectSettings", "masterEventFolder", "masterTagFolder", "masterBankFolder", "masterAssetFolder",
          "sourceControlProvider", "changelist", "mixer", "profilerSessionFolder", "platforms", "customBindings"}},
        {"PerforceProvider", "property",
         {"p4Port", "p4Host", "p4Charset", "p4User", "p4Password", "workspaceName", "p4WorkspaceForm"}},
        {"Module", "property",
         {"isAsync", "isCutoff", "start", "length", "delayType", "minimumTimeDelay", "maximumTimeDelay",
          "quantizationInterval", "startOffset", "timelockedOffset", "voiceStealing", "maxVoices", "color",
          "name"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ownMembers(QString::fromLatin1(c.entity), QString::fromLatin1(c.tag)), c.expected)
            << c.entity << " " << c.tag;
    }
}

// Structural choices that look like mistakes but are what stored projects rely on.
TEST_F(SchemaFileTest, DeliberateSchemaChoices)
{
    // The placeholder tells a missing entity apart from one that has no super entities, which
    // would give an empty list.
    auto supers = [](const char* entity) {
        const SchemaEntity* e = file->entity(QString::fromLatin1(entity));
        return e ? e->superEntities() : QStringList{QStringLiteral("<missing>")};
    };
    // Master tag folder: a plain folder in the schema although its class is a tag folder.
    EXPECT_EQ(supers("MasterTagFolder"), QStringList{"Folder"});
    // Side-chain targets exist only in the schema; effects get "sidechains" through it.
    EXPECT_EQ(supers("MixerEffect"), (QStringList{"AutomatableObject", "SidechainTarget"}));
    EXPECT_EQ(supers("Event"), (QStringList{"Folder", "Selector"}));
    ASSERT_NE(file->entity(QStringLiteral("Folder")), nullptr);
    EXPECT_TRUE(file->entity(QStringLiteral("Folder"))->isAbstract());

    // Stored defaults that differ from what the property descriptors show.
    const struct
    {
        const char* entity;
        const char* property;
        const char* defaultValue;
    } defaults[] = {
        {"Module", "isCutoff", "false"},
        {"Triggerable", "triggerProbabilityEnabled", "false"},
        {"CompressorEffect", "linkChannels", "true"},
        {"EventAutomatableProperties", "dopplerEnabled", "false"},
        {"MixerBusPanner", "stereoToSurroundPanMode", "1"},
    };
    for (const auto& d : defaults) {
        const SchemaEntity* e = file->entity(QString::fromLatin1(d.entity));
        // ASSERT returns from the test at the first unknown entity, which keeps the loop below off
        // a null pointer; the rows after it are not looked at.
        ASSERT_NE(e, nullptr) << d.entity;
        // Stays in place when the entity itself declares no such property, as inherited ones are
        // not searched. A property without a default gives an empty text, which fails too, so even
        // a "false" has to be written out in the schema.
        QString found = QStringLiteral("<no property>");
        for (const SchemaMember& m : e->members) {
            if (m.tag == QLatin1String("property") && m.name() == QLatin1String(d.property))
                found = m.value(QStringLiteral("defaultValue"));
        }
        EXPECT_EQ(found, QString::fromLatin1(d.defaultValue)) << d.entity << "." << d.property;
    }
}

} // namespace

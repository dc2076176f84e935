// Reading the encodings of bank build settings of projects before 01.08.00, and comparing them.
#include "BuildEncoding.h"
#include "MigrationTestSupport.h"

#include "ManagedObjectWriteFilter.h"
#include "ManagedObjectXmlWriter.h"
#include "ModelReader.h"

#include <QBuffer>

using namespace migration_test;

namespace {

// The build and compression settings of the older schemas, as the encodings are read from them.
std::unique_ptr<Model> settingsModel()
{
    // The schema is parsed from memory, so the tests need no schema file on disk. Its default
    // values matter: a setting made without a value reads as 44100 for sampleRate or 80 for
    // quality, and the AT9 row without a value relies on that 80.
    QBuffer buffer;
    buffer.setData(R"(<model name="Test.Settings" rootEntity="Bank"><entities>
        <entity name="Bank" filePath="Metadata/Bank/{id}.xml">
            <relationship name="buildSettings" inverseName="bank" destinationType="BuildSetting" cardinality="tomany"
                          ordering="ordered" encodingMethod="embed" nullifyBehavior="cascade"/>
        </entity>
        <entity name="CompressionSetting"><property name="type" dataType="string"/>
            <relationship name="buildSetting" inverseName="compressionSettings" destinationType="BuildSetting" cardinality="toone"/>
        </entity>
        <entity name="PCMCompressionSetting" superEntity="CompressionSetting">
            <property name="sampleRate" dataType="float" defaultValue="44100"/></entity>
        <entity name="LossyCompressionSetting" superEntity="CompressionSetting">
            <property name="quality" dataType="float" defaultValue="80"/></entity>
        <entity name="BuildSetting" isAbstract="true">
            <relationship name="bank" inverseName="buildSettings" destinationType="Bank" cardinality="toone"/>
            <relationship name="compressionSettings" inverseName="buildSetting" destinationType="CompressionSetting"
                          cardinality="tomany" ordering="ordered" encodingMethod="embed" nullifyBehavior="cascade"/>
            <relationship name="activeCompressionSetting" destinationType="CompressionSetting" cardinality="toone"
                          encodingMethod="reference"/>
        </entity>
        <entity name="DesktopBuildSetting" superEntity="BuildSetting"/>
        <entity name="PlayStationBuildSetting" superEntity="BuildSetting"/>
        <entity name="PlayStation3BuildSetting" superEntity="BuildSetting"/>
        <entity name="CustomDesktopBuildSetting" superEntity="DesktopBuildSetting"/>
    </entities></model>)");
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<Model> model(ModelReader::read(&buffer));
    // A failed read leaves the pointer null and skips finalize(); the null is passed on, so each
    // test asserts the model before making objects from it.
    if (model)
        model->finalize();
    return model;
}

// Makes objects from the model and holds a pointer to each in mKept, so the raw pointers handed
// out stay usable until this helper is destroyed. The model is only borrowed and has to outlive
// the helper, which is why the tests declare the model first.
class Objects
{
public:
    explicit Objects(Model* model)
        : mModel(model)
    {
    }
    ~Objects()
    {
        // The objects point at one another through their relationships. All destinations are
        // emptied before mKept drops its pointers, so no object still lists another while they are
        // being released.
        for (const ManagedObjectPtr& object : qAsConst(mKept)) {
            for (ManagedRelationship* relationship : object->relationships())
                relationship->setStoredDestinations({});
        }
    }
    // Each object gets a fresh random id, so two objects of the same entity in one test never
    // share one.
    ManagedObject* make(const char* entity)
    {
        Entity* description = mModel->entity(QString::fromLatin1(entity));
        EXPECT_NE(description, nullptr) << entity;
        ManagedObjectPtr object(description->createGenericInstance(QUuid::createUuid()));
        mKept.append(object);
        return object.data();
    }
    // Without a valueName the numeric property is left untouched and keeps the schema default.
    // Otherwise the value is narrowed to float, the type the schema gives it; 59.5 and 44100.5 are
    // exact as floats, so the rows about rounding a half really test a half.
    ManagedObject* setting(const char* entity, const char* type, const char* valueName = nullptr, double value = 0)
    {
        ManagedObject* made = make(entity);
        made->property("type")->applyValue(QString::fromLatin1(type));
        if (valueName)
            made->property(valueName)->applyValue(float(value));
        return made;
    }
    // The same setting goes into both relationships: compressionSettings holds it as an embedded
    // part, activeCompressionSetting only refers to it as the chosen one.
    ManagedObject* buildSetting(const char* entity, ManagedObject* active)
    {
        ManagedObject* made = make(entity);
        made->relationship("compressionSettings")->addDestinationWithoutUndo(active);
        made->relationship("activeCompressionSetting")->addDestinationWithoutUndo(active);
        return made;
    }

private:
    // Borrowed from the test's unique_ptr and never deleted here.
    Model* mModel;
    QList<ManagedObjectPtr> mKept;
};

TEST(BuildEncoding, ACompressionSettingGivesItsFormatAndRoundedValue)
{
    std::unique_ptr<Model> model = settingsModel();
    ASSERT_TRUE(model);
    Objects objects(model.get());
    struct Row
    {
        const char* entity;
        const char* type;
        const char* valueName;
        double value;
        BuildEncoding expected;
    };
    // Quality is rounded and then kept within 1 to 100: 0.4 rounds to 0 and is raised to 1, 250 is
    // cut to 100, and 59.5 goes up to 60. Sample rates are rounded without that upper limit, so
    // 44100.5 gives 44101. Both AT9 spellings give format 4, both ADPCM spellings format 1, and a
    // PCM entity with the unlisted type "Opus" falls back to format 0. The base entity has neither
    // numeric property, so its value is 0.
    const Row rows[] = {
        { "LossyCompressionSetting", "Vorbis", "quality", 100.4, { 3, 100 } },
        { "LossyCompressionSetting", "Vorbis", "quality", 0.4, { 3, 1 } },
        { "LossyCompressionSetting", "Vorbis", "quality", 250, { 3, 100 } },
        { "LossyCompressionSetting", "XMA", "quality", 59.5, { 2, 60 } },
        { "LossyCompressionSetting", "AT9", nullptr, 0, { 4, 80 } },
        { "LossyCompressionSetting", "AT9 PS Vita", "quality", 70, { 4, 70 } },
        { "PCMCompressionSetting", "PCM", "sampleRate", 44100.5, { 0, 44101 } },
        { "PCMCompressionSetting", "ZADPCM", "sampleRate", 24000, { 1, 24000 } },
        { "PCMCompressionSetting", "ADPCM", "sampleRate", 22050, { 1, 22050 } },
        { "PCMCompressionSetting", "Opus", "sampleRate", 32000.4, { 0, 32000 } },
        { "CompressionSetting", "PCM", nullptr, 0, { 0, 0 } },
    };
    for (const Row& row : rows) {
        // Several rows share a type, so the value is added to tell them apart in a failure
        // message.
        SCOPED_TRACE(std::string(row.type) + " " + std::to_string(row.value));
        const BuildEncoding got = compressionSettingEncoding(objects.setting(row.entity, row.type, row.valueName, row.value));
        EXPECT_EQ(got.format, row.expected.format);
        EXPECT_EQ(got.value, row.expected.value);
    }
}

TEST(BuildEncoding, BuildSettingsGiveOneEncodingPerHardwareTypeOfTheirExactEntity)
{
    std::unique_ptr<Model> model = settingsModel();
    ASSERT_TRUE(model);
    Objects objects(model.get());
    // The list is deliberately not in hardware type order: desktop ends up under 0, PlayStation
    // under 5 and PlayStation3 under 4. The bank at the end is not a build setting and adds no
    // entry.
    const QList<ManagedObject*> read = {
        objects.buildSetting("DesktopBuildSetting", objects.setting("LossyCompressionSetting", "Vorbis", "quality", 60)),
        objects.buildSetting("PlayStationBuildSetting", objects.setting("LossyCompressionSetting", "AT9", "quality", 80)),
        objects.buildSetting("PlayStation3BuildSetting", objects.setting("PCMCompressionSetting", "PCM", "sampleRate", 48000)),
        // A derived entity is not one of the eight and is skipped.
        objects.buildSetting("CustomDesktopBuildSetting", objects.setting("PCMCompressionSetting", "PCM", "sampleRate", 8000)),
        objects.make("Bank"),
    };
    const BuildEncodingTable table = readBuildSettingEncodings(read);
    EXPECT_EQ(table, (BuildEncodingTable { { 0, { 3, 60 } }, { 4, { 0, 48000 } }, { 5, { 4, 80 } } }));
    // Without an active setting the build setting still keeps its platform, with the default.
    EXPECT_EQ(readBuildSettingEncodings({ objects.make("PlayStationBuildSetting") }),
        (BuildEncodingTable { { 5, { 0, 48000 } } }));
}

TEST(BuildEncoding, ABankFileIsReadWithItsActiveSettingsAndLeavesNothingBehind)
{
    std::unique_ptr<Model> model = settingsModel();
    ASSERT_TRUE(model);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("bank.xml"));
    {
        // This scope ends before the file is read back. Leaving it destroys the QFile, which
        // flushes and closes it, and then the objects, so the later read depends on what reached
        // the disk.
        Objects objects(model.get());
        ManagedObject* bank = objects.make("Bank");
        ManagedObject* desktop = objects.make("DesktopBuildSetting");
        ManagedObject* pcm = objects.setting("PCMCompressionSetting", "PCM", "sampleRate", 44100);
        ManagedObject* vorbis = objects.setting("LossyCompressionSetting", "Vorbis", "quality", 42);
        // The PCM setting is added first but is not the active one. A reader that took the first
        // entry of the list would return { 0, 44100 } instead of the expected { 3, 42 }.
        desktop->relationship("compressionSettings")->addDestinationWithoutUndo(pcm);
        desktop->relationship("compressionSettings")->addDestinationWithoutUndo(vorbis);
        desktop->relationship("activeCompressionSetting")->addDestinationWithoutUndo(vorbis);
        bank->relationship("buildSettings")->addDestinationWithoutUndo(desktop);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The writer is given the filter's address, so the filter is declared before it and is
        // destroyed after it.
        const ProjectFileFilter filter;
        ManagedObjectXmlWriter writer;
        writer.writeHeader(&file, QStringLiteral("Test.Settings"), &filter);
        // Only the bank is written. Its build settings, and their compression settings in turn,
        // are embedded relationships, so they travel inside the same file.
        writer.writeObject(bank);
        writer.finish();
    }
    EXPECT_EQ(readBankFileBuildSettingEncodings(path, model.get()), (BuildEncodingTable { { 0, { 3, 42 } } }));
    // A file that cannot be found gives an empty table, not a table filled with default encodings.
    EXPECT_TRUE(readBankFileBuildSettingEncodings(folder.filePath(QStringLiteral("missing.xml")), model.get()).isEmpty());
}

TEST(BuildEncoding, EncodingsCompareWithinTheirTolerance)
{
    struct Row
    {
        BuildEncoding a, b;
        bool same;
    };
    // The tolerance depends on the format and includes its limit. Formats 0 and 1 allow a
    // difference of 1000, so 48000 matches 47000 but not 46999; formats 3 and 4 allow 1, so 80
    // matches 81 but not 82. Different formats do not match even at equal values, and a value of
    // -1 marks a missing encoding that matches nothing, not even another -1.
    const Row rows[] = {
        { { 0, 48000 }, { 0, 47000 }, true },
        { { 0, 48000 }, { 0, 46999 }, false },
        { { 1, 24000 }, { 1, 25000 }, true },
        { { 3, 80 }, { 3, 81 }, true },
        { { 3, 80 }, { 3, 82 }, false },
        { { 3, 80 }, { 2, 80 }, false },
        { { 4, 80 }, { 4, 79 }, true },
        { { 3, -1 }, { 3, -1 }, false },
        { { 3, 80 }, { 3, -1 }, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.a.format) + "/" + std::to_string(row.a.value) + " vs "
            + std::to_string(row.b.format) + "/" + std::to_string(row.b.value));
        EXPECT_EQ(sameBuildEncoding(row.a, row.b), row.same);
    }
    // The comparison walks the types of the first table, so the order of the arguments matters.
    // Under type 0, 80 and 81 are within tolerance both ways, which leaves type 5 alone to decide
    // the results below.
    const BuildEncodingTable desktop = { { 0, { 3, 80 } } };
    const BuildEncodingTable both = { { 0, { 3, 81 } }, { 5, { 4, 80 } } };
    EXPECT_TRUE(sameBuildEncodings(desktop, both)) << "a type only the second has is not looked at";
    EXPECT_FALSE(sameBuildEncodings(both, desktop)) << "a type the second lacks reads as (3, -1)";
    // An empty first table has no type to compare, so the result is true whatever the second one
    // holds.
    EXPECT_TRUE(sameBuildEncodings({}, both));
}

TEST(BuildEncoding, TheEncodingKeptForAFileInTwoBanksIsTheOneItsPlatformPrefers)
{
    struct Row
    {
        const char* what;
        BuildEncoding a, b;
        int hardwareType;
        BuildEncoding expected;
    };
    // Values are compared only when the formats are equal. Otherwise the hardware type ranks the
    // formats and the value plays no part: on type 5, AT9 at 70 wins over Vorbis at 90. The AT9
    // and the missing-side cases appear in both argument orders, to show that the result does not
    // hang on which bank is read first.
    const Row rows[] = {
        { "same format: the larger value", { 3, 60 }, { 3, 80 }, 0, { 3, 80 } },
        { "AT9 before Vorbis on type 5", { 3, 90 }, { 4, 70 }, 5, { 4, 70 } },
        { "AT9 kept against Vorbis", { 4, 70 }, { 3, 90 }, 5, { 4, 70 } },
        { "ZADPCM before Vorbis on type 1", { 3, 90 }, { 1, 24000 }, 1, { 1, 24000 } },
        { "Vorbis before ZADPCM on type 0", { 1, 24000 }, { 3, 50 }, 0, { 3, 50 } },
        { "a missing side gives the other", { 3, -1 }, { 0, 44100 }, 0, { 0, 44100 } },
        { "the other way round", { 0, 44100 }, { 3, -1 }, 0, { 0, 44100 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(preferredBuildEncoding(row.a, row.b, row.hardwareType), row.expected);
    }
}

} // namespace

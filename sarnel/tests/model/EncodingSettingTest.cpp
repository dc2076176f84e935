// Encoding settings: the format a new setting gets per hardware type, the values the bank
// builder takes, and which setting applies to an encodable on a platform.
#include "ProjectModelTestSupport.h"

#include "Model/Encodable.h"
#include "Model/EncodingSetting.h"
#include "Model/NewObject.h"
#include "Model/Platform.h"
#include "Model/PropertyDescriptor.h"
#include "Workspace.h"

namespace {

class EncodingSettingTest : public ProjectModelTest
{
protected:
    void SetUp() override
    {
        ProjectModelTest::SetUp();
        workspace = createNew<Workspace>("Workspace");
        ASSERT_NE(workspace, nullptr);
        project->dataSet->setRootObject(workspace);
    }

    void TearDown() override
    {
        Encodable::setParentFolderFunction(nullptr);
        ProjectModelTest::TearDown();
    }

    Platform* addPlatform(int hardwareType)
    {
        ManagedObjectPtr made = createNewObject(workspace, QStringLiteral("Platform"));
        auto* platform = qobject_cast<Platform*>(made.data());
        platform->initializeForHardwareType(hardwareType);
        return platform;
    }

    EncodingSetting* addSetting(ManagedObject* encodable, Platform* platform)
    {
        ManagedObjectPtr made = createNewObject(workspace, QStringLiteral("EncodingSetting"));
        auto* setting = qobject_cast<EncodingSetting*>(made.data());
        setting->attach(encodable, platform);
        return setting;
    }

    Workspace* workspace = nullptr;
};

} // namespace

TEST_F(EncodingSettingTest, NewPlatformsGetUniqueNamesAndTheirFirstFormat)
{
    const struct
    {
        int type;
        QString name;
        int speakers;
        int format;
        int quality;
        int sampleRate;
    } cases[] = {
        { Platform::Desktop, QStringLiteral("Desktop 2"), SpeakerFormat::Surround5_1, EncodingSetting::Vorbis,
            37, 48000 },
        { Platform::Mobile, QStringLiteral("Mobile"), SpeakerFormat::Stereo, EncodingSetting::ZADPCM, 80,
            24000 },
        { Platform::PS4, QStringLiteral("PlayStation 4"), SpeakerFormat::Surround7_1, EncodingSetting::AT9,
            50, 48000 },
        { Platform::PSVita, QStringLiteral("PlayStation Vita"), SpeakerFormat::Stereo,
            EncodingSetting::ZADPCM, 80, 24000 },
        { Platform::XboxOne, QStringLiteral("Xbox One"), SpeakerFormat::Surround7_1, EncodingSetting::XMA, 60,
            48000 },
        { Platform::Desktop, QStringLiteral("Desktop 3"), SpeakerFormat::Surround5_1, EncodingSetting::Vorbis,
            37, 48000 },
        { 42, QString(), SpeakerFormat::None, EncodingSetting::PCM, 80, 48000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        Platform* platform = addPlatform(c.type);
        EXPECT_EQ(platform->name(), c.name);
        EXPECT_EQ(platform->speakerFormat(), c.speakers);
        EncodingSetting* setting = platform->defaultEncodingSetting();
        ASSERT_NE(setting, nullptr);
        EXPECT_EQ(setting->platform(), platform);
        EXPECT_EQ(setting->encodable(), platform);
        EXPECT_EQ(setting->encodingFormat(), c.format);
        EXPECT_EQ(setting->quality(), c.quality);
        EXPECT_EQ(setting->sampleRate(), c.sampleRate);
    }
    // Listed by name in ordinal order; the new project's own "Desktop" came first.
    QStringList names;
    for (ManagedObject* platform : workspace->platforms())
        names.append(platform->stringPropertyValue("name"));
    EXPECT_EQ(names,
        (QStringList { QString(), QStringLiteral("Desktop"), QStringLiteral("Desktop 2"),
            QStringLiteral("Desktop 3"), QStringLiteral("Mobile"), QStringLiteral("PlayStation 4"),
            QStringLiteral("PlayStation Vita"), QStringLiteral("Xbox One") }));
}

TEST_F(EncodingSettingTest, FormatChangesResetTheDependentValue)
{
    Platform* mobile = addPlatform(Platform::Mobile);
    EncodingSetting* setting = mobile->defaultEncodingSetting();
    setting->setEncodingFormat(EncodingSetting::Vorbis);
    EXPECT_EQ(setting->quality(), 37);
    setting->setSampleRate(11025);
    setting->setEncodingFormat(EncodingSetting::PCM);
    EXPECT_EQ(setting->sampleRate(), 24000);
    setting->setSampleRate(22050);
    setting->setEncodingFormat(EncodingSetting::Vorbis);
    EXPECT_EQ(setting->sampleRate(), 22050);
}

TEST_F(EncodingSettingTest, ValuesForTheBankBuilder)
{
    const struct
    {
        const char* what;
        int type;
        int format;
        int quality;
        int sampleRate;
        EncodingSetting::Values expected;
    } cases[] = {
        { "Vorbis quality below range", Platform::Desktop, EncodingSetting::Vorbis, 0, 22050,
            { 5, 1, 48000.0f, 0 } },
        { "Vorbis quality above range", Platform::Mobile, EncodingSetting::Vorbis, 250, 22050,
            { 5, 100, 24000.0f, 0 } },
        { "PCM keeps its sample rate", Platform::Desktop, EncodingSetting::PCM, 50, 22050,
            { 0, 0, 22050.0f, 0 } },
        { "ZADPCM keeps its sample rate", Platform::Desktop, EncodingSetting::ZADPCM, 50, 32000,
            { 6, 0, 32000.0f, 0 } },
        { "XMA", Platform::XboxOne, EncodingSetting::XMA, 60, 1, { 2, 60, 48000.0f, 0 } },
        { "AT9 on Xbox One", Platform::XboxOne, EncodingSetting::AT9, 50, 1, { 0, 50, 48000.0f, 0 } },
        { "AT9 on PlayStation 4", Platform::PS4, EncodingSetting::AT9, 50, 1, { 4, 50, 48000.0f, 0 } },
        { "AT9 on PlayStation Vita", Platform::PSVita, EncodingSetting::AT9, 50, 1, { 3, 50, 24000.0f, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EncodingSetting* setting = addPlatform(c.type)->defaultEncodingSetting();
        setting->setEncodingFormat(c.format);
        setting->setQuality(c.quality);
        setting->setSampleRate(c.sampleRate);
        const EncodingSetting::Values values = setting->values();
        EXPECT_EQ(values.format, c.expected.format);
        EXPECT_EQ(values.quality, c.expected.quality);
        EXPECT_EQ(values.sampleRate, c.expected.sampleRate);
        EXPECT_EQ(values.extra, 0);
        // The stored quality is not clamped.
        EXPECT_EQ(setting->quality(), c.quality);
    }
}

TEST_F(EncodingSettingTest, SettingsResolvePerPlatformThroughFoldersToThePlatformDefault)
{
    Platform* desktop = qobject_cast<Platform*>(workspace->platforms().value(0));
    ASSERT_NE(desktop, nullptr);
    Platform* mobile = addPlatform(Platform::Mobile);
    // Asset folders and a file in the innermost one; the asset model tells each one's folder.
    ManagedObjectPtr root = createNewObject(workspace, QStringLiteral("EncodableAsset"));
    ManagedObjectPtr outer = project->create(QStringLiteral("AudioFile"));
    ManagedObjectPtr inner = project->create(QStringLiteral("AudioFile"));
    ManagedObjectPtr file = project->create(QStringLiteral("AudioFile"));
    ASSERT_TRUE(outer && inner && file);
    QHash<const ManagedObject*, ManagedObject*> parents { { file.data(), inner.data() },
        { inner.data(), outer.data() } };
    Encodable::setParentFolderFunction(
        [&parents](const ManagedObject* asset) { return parents.value(asset); });

    EncodingSetting* outerMobile = addSetting(outer.data(), mobile);
    EncodingSetting* fileDesktop = addSetting(file.data(), desktop);
    ManagedObjectPtr table = project->create(QStringLiteral("AudioTable"));
    ASSERT_TRUE(table);
    // Two settings of one encodable for one platform: the lower id wins.
    EncodingSetting* tableA = addSetting(table.data(), mobile);
    EncodingSetting* tableB = addSetting(table.data(), mobile);
    EncodingSetting* tableFirst = tableA->id() < tableB->id() ? tableA : tableB;

    const struct
    {
        const char* what;
        ManagedObject* encodable;
        Platform* platform;
        EncodingSetting* expected;
    } cases[] = {
        { "own setting", file.data(), desktop, fileDesktop },
        { "inherited from an outer folder", file.data(), mobile, outerMobile },
        { "inner folder inherits too", inner.data(), mobile, outerMobile },
        { "folder without any falls back to the platform", inner.data(), desktop,
            desktop->defaultEncodingSetting() },
        { "audio table: own setting, lowest id", table.data(), mobile, tableFirst },
        { "audio table: no folder walk", table.data(), desktop, desktop->defaultEncodingSetting() },
        { "platform itself", mobile, mobile, mobile->defaultEncodingSetting() },
        { "no platform", file.data(), nullptr, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Encodable::resolvedEncodingSetting(c.encodable, c.platform), c.expected);
    }
    EXPECT_EQ(Encodable::encodingSettingForPlatform(file.data(), mobile), nullptr);
    (void)root;
}

TEST_F(EncodingSettingTest, DescriptorsFollowTheFormatAndThePlatform)
{
    Platform* desktop = addPlatform(Platform::Desktop);
    Platform* mobile = addPlatform(Platform::Mobile);
    ASSERT_TRUE(desktop && mobile);
    const auto defaultOf = [](const EncodingSetting* setting, const char* name) {
        const PropertyDescriptor* descriptor = setting->descriptor(name);
        return descriptor ? descriptor->defaultValue().toInt() : -1;
    };
    EncodingSetting* onDesktop = desktop->defaultEncodingSetting();
    EncodingSetting* onMobile = mobile->defaultEncodingSetting();
    ASSERT_TRUE(onDesktop && onMobile);
    ASSERT_NE(onDesktop->descriptor("encodingFormat"), nullptr);
    EXPECT_EQ(onDesktop->descriptor("encodingFormat")->displayName(), QStringLiteral("Encoding Format"));
    EXPECT_EQ(onDesktop->descriptor("loadingMode")->valueToString(int(EncodingSetting::StreamFromDisk)),
        QStringLiteral("Streaming"));
    EXPECT_EQ(defaultOf(onDesktop, "sampleRate"), 48000);
    EXPECT_EQ(defaultOf(onMobile, "sampleRate"), 24000);

    struct Case {
        int format;
        int qualityDefault;
        bool withoutQuality;
    };
    // A format without a quality shows XMA's scale.
    for (const Case& c : { Case { EncodingSetting::Vorbis, 37, false }, Case { EncodingSetting::XMA, 60, false },
             Case { EncodingSetting::AT9, 50, false }, Case { EncodingSetting::PCM, 60, true },
             Case { EncodingSetting::ZADPCM, 60, true } }) {
        SCOPED_TRACE(c.format);
        onDesktop->setEncodingFormat(c.format);
        EXPECT_EQ(defaultOf(onDesktop, "quality"), c.qualityDefault);
        EXPECT_EQ(encodingFormatLookup(c.format), c.withoutQuality);
    }
    // The sample-rate scale runs from 4 kHz to 48 kHz through the common rates.
    const CurveStrategyPointer rates = EncodingSetting::sampleRateCurveStrategy();
    EXPECT_FLOAT_EQ(rates->valueAt(0.0f), 4000.0f);
    EXPECT_FLOAT_EQ(rates->valueAt(30.0f), 44100.0f);
    EXPECT_FLOAT_EQ(rates->valueAt(34.0f), 48000.0f);
    EXPECT_FLOAT_EQ(EncodingSetting::qualityCurveStrategy()->valueAt(1.0f), 100.0f);
}

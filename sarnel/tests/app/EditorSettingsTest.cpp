// The editor preferences: recent files, toggles, strip width, the profiler graph cycle, the
// usage-statistics switch, which setters write the settings file, and the start folders.
#include "ToolSettingsTestSupport.h"

#include "Model/TimelineRuler.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>

namespace {

using EditorSettingsTest = ToolSettingsTest;

QStringList savedRecentFiles()
{
    auto manager = ToolSettingsTest::restartedManager();
    ManagedObject* saved = ToolSettingsTest::savedObject(*manager, "EditorSettings");
    return saved ? saved->stringListPropertyValue("recentFiles") : QStringList { "<no settings saved>" };
}

void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
}

} // namespace

TEST_F(EditorSettingsTest, RecentFilesKeepTenNewestFirstAndEachAdditionIsSaved)
{
    for (int i = 0; i < 11; ++i) {
        editor->addRecentFile(QStringLiteral("/p/%1.kavro").arg(i));
        EXPECT_EQ(savedRecentFiles(), editor->recentFiles()) << "after adding file " << i;
    }
    QStringList files = editor->recentFiles();
    ASSERT_EQ(files.size(), 10);
    EXPECT_EQ(files.first(), QStringLiteral("/p/10.kavro"));
    EXPECT_EQ(files.last(), QStringLiteral("/p/1.kavro")) << "the oldest was dropped";

    // A path already in the list moves to the front instead of doubling; case counts.
    QSignalSpy changes(editor, &EditorSettings::recentFilesChanged);
    editor->addRecentFile(QStringLiteral("/p/5.kavro"));
    editor->addRecentFile(QStringLiteral("/P/5.kavro"));
    files = editor->recentFiles();
    EXPECT_EQ(files.size(), 10);
    EXPECT_EQ(files.mid(0, 2), (QStringList { "/P/5.kavro", "/p/5.kavro" }));
    EXPECT_EQ(files.count(QStringLiteral("/p/5.kavro")), 1);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(savedRecentFiles(), files);
}

TEST_F(EditorSettingsTest, OnlySomeSettersSaveAtOnce)
{
    struct Case {
        const char* property;
        std::function<void(EditorSettings*)> set;
        QVariant value;
        bool saves;
    };
    const QList<Case> cases {
        { "analyticsEnabled", [](EditorSettings* s) { s->setAnalyticsEnabled(false); }, false, true },
        { "emailAddress", [](EditorSettings* s) { s->setEmailAddress("a@b.c"); }, "a@b.c", true },
        { "recentIpAddress", [](EditorSettings* s) { s->setRecentIpAddress("10.0.0.2"); }, "10.0.0.2", true },
        { "followCursor", [](EditorSettings* s) { s->setFollowCursor(false); }, false, false },
        { "sampleEditor", [](EditorSettings* s) { s->setSampleEditor("/bin/ed"); }, "/bin/ed", false },
        { "timeDisplayMode", [](EditorSettings* s) { s->setTimeDisplayMode(2); }, 2, false },
        { "recentImportFolder", [](EditorSettings* s) { s->setRecentImportFolder("/in"); }, "/in", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        // Start from a file that holds the object with its defaults.
        ModelManager::instance()->writeSettings();
        c.set(editor);
        EXPECT_EQ(editor->propertyValue<QVariant>(c.property), c.value);
        {
            auto manager = restartedManager();
            ManagedObject* saved = savedObject(*manager, "EditorSettings");
            ASSERT_NE(saved, nullptr);
            EXPECT_EQ(saved->propertyValue<QVariant>(c.property) == c.value, c.saves);
        }
        // Whatever was not saved at once is kept when the file is next written.
        ModelManager::instance()->writeSettings();
        auto manager = restartedManager();
        EXPECT_EQ(savedObject(*manager, "EditorSettings")->propertyValue<QVariant>(c.property), c.value);
        editor->property(c.property)->applyValue(QVariant());
    }
}

TEST_F(EditorSettingsTest, TimelineRulersShowTheTimeDisplayModeOfTheSettings)
{
    TimelineRuler ruler;
    QSignalSpy changes(editor, &EditorSettings::timeDisplayModeChanged);
    for (int mode : { 1, 0, 1, 2 }) {
        editor->setTimeDisplayMode(mode);
        EXPECT_EQ(TimelineRuler::timeDisplayMode(), mode);
        EXPECT_EQ(ruler.showsBarsAndBeats(), mode == 1) << mode;
        EXPECT_EQ(changes.last().first().toInt(), mode);
    }
    editor->setTimeDisplayMode(0);
    EXPECT_FALSE(ruler.showsBarsAndBeats());
}

TEST_F(EditorSettingsTest, ToggleSlotsFlipTheirSettingAndSignalTheNewValue)
{
    // Slot and signal by name, as menus and views connect them.
    struct Case {
        const char* property;
        const char* toggle;
        const char* changed;
        bool initial;
    };
    const Case cases[] = {
        { "followCursor", "toggleFollowCursor", SIGNAL(followCursorChanged(bool)), true },
        { "loopPlayback", "toggleLoopPlayback", SIGNAL(loopPlaybackChanged(bool)), false },
        { "loopAudioFilePlayback", "toggleLoopAudioFilePlayback", SIGNAL(loopAudioFilePlaybackChanged(bool)),
            false },
        { "compressedAudioFilePlayback", "toggleCompressedAudioFilePlayback",
            SIGNAL(compressedAudioFilePlaybackChanged(bool)), false },
        { "snapToItems", "toggleSnapToItems", SIGNAL(snapToItemsChanged(bool)), true },
        { "snapToRuler", "toggleSnapToRuler", SIGNAL(snapToRulerChanged(bool)), true },
        { "bulkEditEnabled", "toggleBulkEditEnabled", SIGNAL(bulkEditEnabledChanged(bool)), true },
        { "apiPlaybackEnabled", "toggleApiPlaybackEnabled", SIGNAL(apiPlaybackEnabledChanged(bool)), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        EXPECT_EQ(editor->boolPropertyValue(c.property), c.initial);
        QSignalSpy changes(editor, c.changed);
        ASSERT_TRUE(changes.isValid());
        ASSERT_TRUE(QMetaObject::invokeMethod(editor, c.toggle));
        ASSERT_TRUE(QMetaObject::invokeMethod(editor, c.toggle));
        EXPECT_EQ(editor->boolPropertyValue(c.property), c.initial);
        ASSERT_EQ(changes.count(), 2);
        EXPECT_EQ(changes.at(0).at(0).toBool(), !c.initial);
        EXPECT_EQ(changes.at(1).at(0).toBool(), c.initial);
    }
    // Settings without a toggle slot signal too.
    QSignalSpy markers(editor, &EditorSettings::showMarkerLinesChanged);
    editor->setPropertyValue("showMarkerLines", false);
    ASSERT_EQ(markers.count(), 1);
    EXPECT_FALSE(markers.at(0).at(0).toBool());
}

TEST_F(EditorSettingsTest, CompactStripsToggleBetweenTheTwoWidths)
{
    EXPECT_EQ(editor->mixerStripWidth(), 104) << "never set";
    EXPECT_FALSE(editor->isUsingCompactMixerStrips());
    QStringList order;
    QObject::connect(editor, &EditorSettings::isUsingCompactMixerStripsChanged, editor,
        [&](bool compact) { order << QStringLiteral("compact %1").arg(compact); });
    QObject::connect(editor, &EditorSettings::mixerStripWidthChanged, editor,
        [&](int width) { order << QStringLiteral("width %1").arg(width); });
    editor->toggleCompactMixerStrips();
    EXPECT_EQ(editor->mixerStripWidth(), 57);
    EXPECT_TRUE(editor->isUsingCompactMixerStrips());
    editor->toggleCompactMixerStrips();
    EXPECT_EQ(editor->mixerStripWidth(), 104);
    EXPECT_EQ(order, (QStringList { "compact 1", "width 57", "compact 0", "width 104" }));
    // A width that is neither goes to compact.
    editor->setPropertyValue("mixerStripWidth", 80);
    editor->toggleCompactMixerStrips();
    EXPECT_EQ(editor->mixerStripWidth(), 57);
    QObject::disconnect(editor, nullptr, editor, nullptr);
}

TEST_F(EditorSettingsTest, TheDefaultGraphTypeCyclesInTheProfilersOrder)
{
    // CPU 0, Memory 1, Levels 2, VoicesTotal 3, InstancesTotal 4, Lifespans 5, VoicesSelf 6,
    // InstancesSelf 7, FileIO 8, ParameterValue 100; the cycle runs 0 1 8 2 6 3 5 7 4.
    struct Case {
        QVariant start;
        int amount;
        int expected;
    };
    const Case cases[] = {
        { QVariant(), 1, 1 }, // unset reads as CPU
        { 0, 1, 1 },
        { 1, 1, 8 },
        { 8, 2, 6 },
        { 4, 1, 0 }, // from the last back to the first
        { 0, -1, 4 }, // and backwards
        { 6, -3, 1 },
        { 0, 9, 0 },
        { 3, -19, 6 },
        { 100, 1, 0 }, // not in the cycle
        { 100, -4, 0 },
        { -1, 3, 0 },
    };
    QSignalSpy changes(editor, &EditorSettings::defaultProfilerGraphTypeChanged);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.toString().toStdString() << " by " << c.amount);
        editor->property("defaultProfilerGraphType")->applyValue(c.start);
        changes.clear();
        editor->cycleDefaultProfilerGraphType(c.amount);
        EXPECT_EQ(editor->defaultProfilerGraphType(), c.expected);
        if (c.start.isValid() && c.start.toInt() != c.expected) {
            ASSERT_EQ(changes.count(), 1);
            EXPECT_EQ(changes.at(0).at(0).toInt(), c.expected);
        }
    }
}

TEST_F(EditorSettingsTest, UsageStatisticsFollowTheSwitch)
{
    Analytics* analytics = Analytics::instance();
    analytics->enabled = true;
    editor->setAnalyticsEnabled(false);
    EXPECT_TRUE(analytics->clientId.isNull());
    EXPECT_FALSE(analytics->isSessionOpen());

    editor->setAnalyticsEnabled(true);
    EXPECT_EQ(analytics->clientId, editor->id());
    EXPECT_FALSE(editor->id().isNull());
    EXPECT_TRUE(analytics->isSessionOpen());

    editor->setAnalyticsEnabled(false);
    EXPECT_TRUE(analytics->clientId.isNull());
    EXPECT_FALSE(analytics->isSessionOpen());
}

// The folders the open, save and import dialogs start in, with the documents location pointed
// at a temporary folder.
class EditorSettingsFolderTest : public EditorSettingsTest
{
protected:
    void SetUp() override
    {
        EditorSettingsTest::SetUp();
        ASSERT_TRUE(config.isValid());
        ASSERT_TRUE(QDir().mkpath(documents()));
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QFile dirs(QDir(config.path()).filePath(QStringLiteral("user-dirs.dirs")));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"" + documents().toUtf8() + "\"\n");
        dirs.close();
        ASSERT_EQ(QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0), documents());
    }
    void TearDown() override
    {
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
        EditorSettingsTest::TearDown();
    }

    QString documents() const { return QDir(config.path()).filePath(QStringLiteral("docs")); }
    QString path(const QString& relative) const { return QDir(documents()).filePath(relative); }

    QTemporaryDir config;
    QByteArray oldConfig;
};

TEST_F(EditorSettingsFolderTest, TheOpenFolderIsThatOfTheNewestExistingRecentFile)
{
    ASSERT_TRUE(QDir().mkpath(path("older/Game")));
    touch(path("older/Game/Game.kavro"));
    touch(path("B.kavro"));
    editor->addRecentFile(path("older/Game/Game.kavro"));
    editor->addRecentFile(path("Gone/Gone.kavro"));
    EXPECT_EQ(editor->openProjectFolder(), path("older/Game"));
    // The save dialog starts beside the project folder.
    EXPECT_EQ(editor->defaultProjectLocation(), path("older"));

    editor->addRecentFile(path("B.kavro"));
    EXPECT_EQ(editor->openProjectFolder(), documents());

    // No recent file exists: the examples project, then the documents location.
    editor->setRecentFiles({ path("Gone/Gone.kavro") });
    EXPECT_EQ(editor->openProjectFolder(), documents());
    EXPECT_EQ(EditorSettings::examplesProjectPath(), path("Zevo Sarnel/examples/Examples.kavro"));
    ASSERT_TRUE(QDir().mkpath(path("Zevo Sarnel/examples")));
    touch(EditorSettings::examplesProjectPath());
    EXPECT_EQ(editor->openProjectFolder(), path("Zevo Sarnel/examples"));
}

TEST_F(EditorSettingsFolderTest, TheNewProjectFolderPrefersTheToolsOwnDocumentsFolder)
{
    editor->setRecentFiles({ path("Gone/Gone.kavro") });
    EXPECT_EQ(editor->defaultProjectLocation(), documents());
    ASSERT_TRUE(QDir().mkpath(path("Zevo Sarnel")));
    EXPECT_EQ(editor->defaultProjectLocation(), path("Zevo Sarnel"));
}

TEST_F(EditorSettingsFolderTest, TheImportFolderMustStillBeAFolder)
{
    struct Case {
        const char* stored;
        bool kept;
    };
    ASSERT_TRUE(QDir().mkpath(path("imports")));
    touch(path("file.wav"));
    for (const Case& c : { Case { "imports", true }, Case { "missing", false }, Case { "file.wav", false } }) {
        SCOPED_TRACE(c.stored);
        editor->setRecentImportFolder(path(QString::fromLatin1(c.stored)));
        EXPECT_EQ(editor->recentImportFolder(), c.kept ? path(QString::fromLatin1(c.stored)) : documents());
    }
    editor->setRecentImportFolder(QString());
    EXPECT_EQ(editor->recentImportFolder(), documents());
}

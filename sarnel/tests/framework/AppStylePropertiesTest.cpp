#include "WindowedStartUp.h"
#include "AppStyleProperties.h"
#include "EmailSettings.h"

#include "EnvironmentScope.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AppStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initAppStyleResource();
        QSettings settings(QString::fromLatin1(AppStyleResourcePath), QSettings::IniFormat);
        ASSERT_EQ(settings.status(), QSettings::NoError);
        mTable = loadAppStyleProperties(settings);
        setAppStyleProperties(mTable);
    }
    void TearDown() override { loadAppStyleTable(); }

    AppStyleTable mTable;
};

} // namespace

TEST_F(AppStyleTest, FixedValuesAreReadAsText)
{
    const struct
    {
        const char* key;
        const char* value;
    } cases[] = {
        { "App.Background", "#414545" },
        { "App.Name", "Zevo Sarnel" },
        { "Email.Settings.Port", "465" },
        { "FileType.AudioExtensions", "*.wav *.mp3 *.ogg *.aif *.aiff *.wma *.flac *.raw" },
        { "FileType.ImportAudioTypes",
            "Audio (*.wav *.mp3 *.ogg *.aif *.aiff *.wma *.flac *.raw);;All Files (*.*)" },
        { "MimeType.EventsBrowser", "application/x-sarnel-workspacebrowser-internal-dragndrop" },
        { "MimeType.SnapshotsBrowser", "application/x-sarnel-snapshotsbrowser-internal-dragndrop" },
        { "EventEditor.ParameterBar.Height", "22" },
        { "EventEditor.MultiTrack.TrackHead.Width", "175" },
        { "EventEditor.MultiTrack.Cursor", "238, 238, 238, 204" },
        { "EventEditor.PropertiesEditor.NoteEntryWidget.MaxWidth", "182" },
        { "BrowserTree.Selection", "#cccc85" },
        { "Control.SilhouetteColor", "0, 0, 0, 25" },
        { "MixerDialSizeExtraLarge", "72" },
        { "MixerDialBezel.BackgroundColor", "0, 0, 0, 40" },
        { "Mixer.Meter.StandardMeter.LowThreshold", "-12" },
        { "Mixer.Meter.ClipColor", "#f2141f" },
        { "Mixer.MixerStrip.FadeAnimation.FillColor", "0, 0, 0, 178" },
        { "BirdsEyeView.Height", "40" },
        { "ControlSurfaces.ControlSurfaceSettings.OSC.DefaultOutgoingPort", "9000" },
        { "ControlSurfaces.ControlSurfaceSettings.OSC.DefaultIncomingPort", "8000" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(appStyleString(QLatin1String(c.key)), QLatin1String(c.value)) << c.key;
}

TEST_F(AppStyleTest, IconFamiliesAndStyleSheets)
{
    EXPECT_TRUE(appStyleString(QStringLiteral("Browser.Icon.Event"))
                    .startsWith(QStringLiteral(":/WorkspaceBrowser/")));
    for (const char* suffix : { "", ".On", ".Disabled" })
        EXPECT_FALSE(
            appStyleString(QStringLiteral("Mixer.MasterBus.MonitorButton") + QLatin1String(suffix)).isEmpty())
            << suffix;

    const QString sheet = appStyleString(QStringLiteral("App.StyleSheet"));
    EXPECT_GT(sheet.count(QLatin1Char('\n')), 5) << "one value, line breaks included";
    EXPECT_TRUE(sheet.contains(QStringLiteral("#3796f4")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("#f9d20e")));
}

TEST_F(AppStyleTest, CommentsAndDeploymentSecretsAreNotInTable)
{
    EXPECT_FALSE(mTable.contains(QStringLiteral("Debugging.AudioFilePathOverride")));
    EXPECT_FALSE(mTable.contains(QStringLiteral("Email.Settings.Key")));
    EXPECT_FALSE(mTable.contains(QStringLiteral("Email.Settings.Host")));
    EXPECT_EQ(appStyleString(QStringLiteral("No.Such.Key")), QString());
    EXPECT_EQ(appStyleStringOr(QStringLiteral("No.Such.Key"), QStringLiteral("fallback")),
        QStringLiteral("fallback"));
    EXPECT_EQ(appStyleStringOr(QStringLiteral("App.Name"), QStringLiteral("fallback")),
        QStringLiteral("Zevo Sarnel"));
}

TEST(AppStyleProperties, LaterKeyWinsAndQuotedValuesSpanLines)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/style.ini");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("; Comment.Key = \"x\"\n"
                   "A.Icon = \":/first.png\"\n"
                   "B.Sheet = \"QLabel { font: \\\"Mono\\\"; }\n"
                   "QWidget { color: #fff; }\"\n"
                   "  C.Color   =   \"1, 2, 3\"\n"
                   "A.Icon = \":/second.png\"\n");
    }
    QSettings settings(path, QSettings::IniFormat);
    const AppStyleTable table = loadAppStyleProperties(settings);
    EXPECT_EQ(table.size(), 3);
    setAppStyleProperties(table);
    EXPECT_EQ(appStyleString(QStringLiteral("A.Icon")), QStringLiteral(":/second.png"));
    EXPECT_EQ(appStyleString(QStringLiteral("B.Sheet")),
        QStringLiteral("QLabel { font: \"Mono\"; }\nQWidget { color: #fff; }"));
    EXPECT_EQ(appStyleString(QStringLiteral("C.Color")), QStringLiteral("1, 2, 3"));
    loadAppStyleTable();
    EXPECT_EQ(appStyleString(QStringLiteral("A.Icon")), QString());
}

TEST_F(AppStyleTest, EmailSettingsComeFromDeploymentFile)
{
    QTemporaryDir dir;
    EnvironmentScope env;
    env.set("LOCALAPPDATA", dir.path().toUtf8());

    EXPECT_TRUE(emailSettingsFilePath().startsWith(dir.path() + QStringLiteral("/Zevo Sarnel/Settings/")));
    EXPECT_EQ(emailSetting(QStringLiteral("Email.Settings.Port")), QStringLiteral("465"));
    EXPECT_EQ(emailSetting(QStringLiteral("Email.Settings.Key")), QString());

    // The secret never comes from the style table, even when one holds it.
    AppStyleTable withSecret = mTable;
    withSecret.insert(QStringLiteral("Email.Settings.Key"), QStringLiteral("built-in"));
    setAppStyleProperties(withSecret);
    EXPECT_EQ(emailSetting(QStringLiteral("Email.Settings.Key")), QString());

    {
        QSettings deployment(emailSettingsFilePath(), QSettings::IniFormat);
        deployment.setValue(QStringLiteral("Email.Settings.Key"), QStringLiteral("s3cret"));
        deployment.setValue(QStringLiteral("Email.Settings.Host"), QStringLiteral("smtp.example.test"));
        deployment.setValue(QStringLiteral("Email.Settings.Port"), QStringLiteral("587"));
    }
    EXPECT_EQ(emailSetting(QStringLiteral("Email.Settings.Key")), QStringLiteral("s3cret"));
    EXPECT_EQ(emailSetting(QStringLiteral("Email.Settings.Host")), QStringLiteral("smtp.example.test"));
    EXPECT_EQ(emailSetting(QStringLiteral("Email.Settings.Port")), QStringLiteral("587"));
}

// The shipped style table: the values the tool's design fixes for its keys, and a picture for
// every resource path the table names.
#include "AppStyleProperties.h"
#include "Browser/BrowserItemAdapter.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// Loads the shipped table from its resource for each test, so the tests check the file itself and
// not what other code has installed for the running application.
class StyleTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The two init calls come before anything is read: the table is opened by its resource
        // path just below, and the picture test opens the paths that the table names.
        initAppStyleResource();
        BrowserItemAdapter::initBrowserIcons();
        QSettings settings(QString::fromLatin1(AppStyleResourcePath), QSettings::IniFormat);
        // A table that cannot be read or parsed stops here. A fatal failure in SetUp() makes the
        // test body be skipped, so it shows as one failure instead of a long list of missing keys.
        ASSERT_EQ(settings.status(), QSettings::NoError);
        table = loadAppStyleProperties(settings);
    }

    AppStyleTable table;
};

TEST_F(StyleTableTest, KeysTakeTheValuesTheDesignQuotes)
{
    // One row for each fixed value. Both sides are compared as plain text, so "#9acd32" must be
    // written in the table with the same letter case, and the line breaks of a longer style sheet
    // count too.
    const struct
    {
        const char* key;
        const char* value;
    } cases[] = {
        { "Browser.StyleSheet", "" },
        { "SimpleBrowser.StyleSheet", "" },
        { "Editor.Scope.Color", "#9acd32" },
        { "BirdsEyeView.SceneNavigator.Color", "#808080" },
        { "BirdsEyeView.StyleSheet", "QAbstractScrollArea { border: none; background: transparent; }" },
        { "BrowserTree.Current", "#e5e543" },
        { "BrowserTree.InactiveCurrent", "#cccc85" },
        { "BrowserTree.InactiveSelection", "#b8b893" },
        { "ControlStrip.Selection", "#e5e543" },
        { "ControlStrip.InactiveSelection", "#cccc85" },
        { "Deck.StereoPanDial.Bezel.BackgroundColor", "#4d4d4d" },
        { "Deck.StereoPanDial.Pointer.Color", "#e0e0e0" },
        { "EventEditor.MultiTrack.AutomationTrack.Background", "#404040" },
        { "EventEditor.MultiTrack.AutomationTrack.Background.Highlighted", "#575757" },
        { "EventEditor.MultiTrack.AutomationTrack.CurveColor", "#ff0056" },
        { "EventEditor.MultiTrack.AutomationTrack.FontColor", "#eeeeee" },
        { "EventEditor.MultiTrack.AutomationTrackHead.Background", "#4d4d4d" },
        { "EventEditor.MultiTrack.AutomationTrackHead.Background.Highlighted", "#646464" },
        { "EventEditor.MultiTrack.LogicTracks.RevealButton", ":/MultiTrack/RevealDownSmallButtonOff.png" },
        { "EventEditor.MultiTrack.LogicTracks.RevealButton.On", ":/MultiTrack/RevealDownSmallButtonOn.png" },
        { "EventEditor.MultiTrack.NamedMarkerWidget.Color", "#c6c6c6" },
        { "EventEditor.MultiTrack.RegionWidget.ColorA", "#28a5e9" },
        { "EventEditor.MultiTrack.RegionWidget.ColorB", "#2390cc" },
        { "EventEditor.MultiTrack.TrackHead.Background", "#4f4f4f" },
        { "EventEditor.MultiTrack.TrackHead.Background.Highlighted", "#5e5e5e" },
        { "EventEditor.MultiTrack.TransitionMarkerWidget.ColorA", "#8cd92d" },
        { "EventEditor.MultiTrack.TransitionMarkerWidget.ColorB", "#7abf27" },
        { "EventEditor.MultiTrack.TransitionModule.Color", "#7cd423" },
        { "EventEditor.ParameterBar.Background.StartColor", "#6b6b6b" },
        { "EventEditor.ParameterBar.Background.StopColor", "#636363" },
        { "EventEditor.ParameterBar.StyleSheet", "QTabWidget:pane { border: none; }\n"
          "QTabBar::tab { font-size: 11px; border-top-left-radius: 4px; border-top-right-radius: 4px; padding: 6px; color: %1; background: %2; }\n"
          "QTabBar::tab:!selected { color: white; background: %3; }\n"
          "QToolButton { border: 4px solid #1a1a1a; }" },
        { "EventEditor.PropertiesEditor.EventPropertiesEditorPrivate.StyleSheet", "* { font-size: 10px; } QFrame { background: transparent; border: none; }" },
        { "EventEditor.PropertiesEditor.QLabel.Style", "QFrame { color: #d0d0d0; font-size: 10px; }" },
        { "EventEditor.PropertiesEditor.NoteEntryWidget.StyleSheet", "QWidget { color: #000000; background: #808080; }" },
        { "EventEditor.PropertiesEditor.NoteEntryWidget.QTextEdit.StyleSheet", "QFrame { color: #000000; background: transparent; border: none; }" },
        { "MacroControlsGraphicsWidget.Background.StartColor", "#4d4d4d" },
        { "MacroControlsGraphicsWidget.Background.EndColor", "#4b4b4b" },
        { "MacroControlsGraphicsWidget.Text.Color", "#c8c8c8" },
        { "Mixer.EffectsDeck.GainReductionMeter.Background", "#1a1a1a" },
        { "Mixer.EffectsDeck.GainReductionMeter.StartColor", "#e20a16" },
        { "Mixer.EffectsDeck.GainReductionMeter.EndColor", "#dc0068" },
        { "Mixer.MixingDesk.MonitorControls.Background", "#7b7b7b" },
        { "MixerDialBezel.DefaultNumberBoxColor", "#fac747" },
        { "MixerDialBezel.DefaultParameterColor", "#fad947" },
        { "MixerDialBezel.GainParameterColor", "#eb004b" },
        { "MixerDialBezel.TimeParameterColor", "#6da824" },
        { "MixerFaderGraphicsWidget.Background.StartColor", "#868686" },
        { "MixerFaderGraphicsWidget.Background.EndColor", "#7e7e7e" },
        { "MixerFaderGraphicsWidget.Text.Color", "#000000" },
    };
    for (const auto& c : cases) {
        // Checked apart from the value because a missing key would read as an empty string, and
        // the rows that expect "" would then pass without their key. A missing key ends the test,
        // while a wrong value below is reported and the loop goes on.
        ASSERT_TRUE(table.contains(QLatin1String(c.key))) << c.key;
        EXPECT_EQ(table.value(QLatin1String(c.key)).toString(), QString::fromUtf8(c.value)) << c.key;
    }
    // Absent is not the same as empty here: "Browser.StyleSheet" above has to be present with an
    // empty value, while this key must not be in the table at all.
    EXPECT_FALSE(table.contains(QStringLiteral("EventEditor.StyleSheet"))) << "absent, so the window's sheets apply";
}

TEST_F(StyleTableTest, EveryPictureTheTableNamesExists)
{
    // Anchored at both ends, so the whole value has to be a path:
    // ":/MultiTrack/RevealDownSmallButtonOn.png" counts as a picture, while a colour such as
    // "#4d4d4d" or a style sheet is passed over.
    static const QRegularExpression resource(QStringLiteral("^:/.+\\.png$"));
    int pictures = 0;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const QString value = it.value().toString();
        if (!resource.match(value).hasMatch())
            continue;
        ++pictures;
        // Two separate checks: the first fails when nothing is stored at the path, the second also
        // when something is there that cannot be decoded as an image.
        EXPECT_TRUE(QFile::exists(value)) << it.key().toStdString() << " " << value.toStdString();
        EXPECT_FALSE(QImage(value).isNull()) << value.toStdString();
    }
    // Keeps the loop from passing for want of work: if the table were empty or its paths no longer
    // matched the expression, no picture would be checked and nothing above would fail.
    EXPECT_GT(pictures, 60);
    // The tab widget's "+" pseudo-tab.
    for (const char* path : { ":/Mixer/TabPlusIcon.png", ":/Mixer/TabPlusIconInverse.png" })
        EXPECT_FALSE(QImage(QLatin1String(path)).isNull()) << path;
}

} // namespace

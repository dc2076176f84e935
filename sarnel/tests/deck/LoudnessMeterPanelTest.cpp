// The loudness meter's panel: its bar zones, readouts, colours against the target, scale and
// menus.
#include "DeckTestSupport.h"

#include "Deck/LoudnessMeterPanel.h"
#include "Model/LoudnessMeter.h"

namespace {

// Puts a loudness meter on a bus, shows its panel and feeds it made-up levels, so no sound has to
// be played. levels() hands the figures over and lets the event loop run, after which a test reads
// texts and colours from the displays or samples pixels from a grab of the view. Menu entries are
// triggered on the menus the displays build, and the choice is then checked on the meter. Changes
// of the target are made on the meter itself, and the panel has to follow them without new levels.
class LoudnessPanelTest : public DeckTest
{
protected:
    void SetUp() override
    {
        DeckTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The scope lasts until SetUp() returns, by a failed assertion too, so making the meter
        // and putting it into the chain fall into one step.
        UndoMacroScope edit(QStringLiteral("Add Effect"));
        meter = project->make<LoudnessMeter>("LoudnessMeter");
        ASSERT_NE(meter, nullptr);
        bus->effectChain()->insertEffect(0, meter);
    }
    LoudnessMeterPanel* showPanel()
    {
        // addItem() makes the scene the owner of the panel, so the tests do not delete it.
        auto* panel = new LoudnessMeterPanel(meter);
        scene->addItem(panel);
        panel->setContext(editorContext, ControlContext::SnapshotInDeck);
        panel->setPos(10, 10);
        // The width is the panel's own preferred one and the height is fixed. The event loop runs
        // afterwards so that the displays have their places before a test maps points on them.
        panel->resize(panel->effectiveSizeHint(Qt::PreferredSize).width(), 178);
        QCoreApplication::processEvents();
        return panel;
    }
    void levels(LoudnessMeterPanel* panel, float momentary, float integrated, float peak, float maxMomentary,
        const QMap<float, float>& histogram = {})
    {
        // The momentary level is passed twice, and the fourth and fifth figures lie 3 on either
        // side of the integrated one: for -23 they are -26 and -20.
        panel->updateLevels(momentary, momentary, integrated, integrated - 3, integrated + 3, histogram, peak, maxMomentary);
        QCoreApplication::processEvents();
    }
    // Triggers the entry of the menu a display builds, by its text.
    static void choose(QMenu* built, const QString& text)
    {
        // Takes over the menu and frees it at the end. A text that matches no entry triggers
        // nothing, so a renamed entry shows up as a failed check in the caller.
        const std::unique_ptr<QMenu> menu(built);
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                action->trigger();
        }
    }

    LoudnessMeter* meter = nullptr;
};

TEST_F(LoudnessPanelTest, TheDefaultsShowSilenceAgainstMinus23)
{
    LoudnessMeterPanel* panel = showPanel();
    LoudnessMeterDisplay* display = panel->meterDisplay();
    // The scale is relative to the target: with the target at -23, its ends of -18 and 9 stand for
    // levels of -41 and -14.
    EXPECT_EQ(display->barScale()->startY(), -18.0f);
    EXPECT_EQ(display->barScale()->endY(), 9.0f);
    EXPECT_EQ(meter->loudnessTarget(), -23);
    EXPECT_EQ(panel->integratedDisplay()->unit(), QStringLiteral("LUFS"));
    EXPECT_TRUE(panel->integratedDisplay()->valueText().isEmpty()) << "minus infinity";
    EXPECT_EQ(panel->rangeDisplay()->valueText(), QStringLiteral("0.0")) << "-80 minus -80";
    EXPECT_EQ(panel->rangeDisplay()->unit(), QStringLiteral("LU"));
    EXPECT_EQ(panel->maxPeakDisplay()->unit(), QStringLiteral("dBTP"));
    EXPECT_EQ(panel->maxPeakDisplay()->preferredSize(), QSizeF(100, 51));
}

TEST_F(LoudnessPanelTest, TheIntegratedColourFollowsTheTargetWithinOneLU)
{
    LoudnessMeterPanel* panel = showPanel();
    const QColor blue(17, 160, 217), green(211, 231, 24), orange(209, 114, 22);
    // With the target at -23 the green band runs from -24 to -22, both ends included. A tenth
    // beyond it gives orange at -21.9 and blue at -24.1.
    const struct
    {
        float integrated;
        QColor colour;
    } cases[] = {{-24.0f, green}, {-22.0f, green}, {-22.1f, green}, {-21.9f, orange}, {-24.1f, blue}, {-80.0f, blue}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.integrated);
        levels(panel, -30, c.integrated, -6, -20);
        EXPECT_EQ(panel->integratedDisplay()->valueColor(), c.colour);
    }
    // The limit of -1 itself still counts as good; red begins above it, as at -0.9.
    const struct
    {
        float peak;
        bool red;
    } peaks[] = {{-1.0f, false}, {-0.9f, true}, {-12.0f, false}};
    for (const auto& p : peaks) {
        SCOPED_TRACE(p.peak);
        levels(panel, -30, -23, p.peak, -20);
        EXPECT_EQ(panel->maxPeakDisplay()->valueColor(), p.red ? QColor(0xff, 0x29, 0x71) : loudnessNeutralColor());
    }
    // A new target recolours at once.
    levels(panel, -30, -20, -6, -20);
    EXPECT_EQ(panel->integratedDisplay()->valueColor(), orange);
    {
        UndoMacroScope edit(QStringLiteral("Target"));
        meter->setLoudnessTarget(-20);
    }
    // There is no levels() call after the edit, so the panel must keep the last level and judge it
    // again: -20 was 3 above the old target and is now exactly on the new one.
    EXPECT_EQ(panel->integratedDisplay()->valueColor(), green);
}

TEST_F(LoudnessPanelTest, TheRelativeScaleShowsTheDistanceToTheTarget)
{
    LoudnessMeterPanel* panel = showPanel();
    levels(panel, -30, -18.5f, -6, -20);
    EXPECT_EQ(panel->integratedDisplay()->valueText(), QStringLiteral("-18.5"));
    const int steps = undoStack()->count();
    choose(panel->integratedDisplay()->createContextMenu(), QStringLiteral("Relative Scale"));
    EXPECT_EQ(meter->loudnessScale(), LoudnessMeter::Relative);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(panel->integratedDisplay()->unit(), QStringLiteral("LU"));
    // The distance is level minus target: -18.5 + 23 = 4.5. With the target at -16 the same level
    // gives -18.5 + 16 = -2.5.
    EXPECT_EQ(panel->integratedDisplay()->valueText(), QStringLiteral("4.5"));
    {
        UndoMacroScope edit(QStringLiteral("Target"));
        meter->setLoudnessTarget(-16);
    }
    EXPECT_EQ(panel->integratedDisplay()->valueText(), QStringLiteral("-2.5")) << "shifted at once";
    // choose() has destroyed the menu it was given, so this is a new one, and its tick must come
    // from the scale now set on the meter.
    const std::unique_ptr<QMenu> menu(panel->integratedDisplay()->createContextMenu());
    EXPECT_TRUE(menu->actions().at(1)->isChecked());
    EXPECT_FALSE(menu->actions().at(0)->isChecked());
    // The first undo takes back the target and the second the scale, which brings the absolute
    // unit back.
    undoStack()->undo();
    undoStack()->undo();
    EXPECT_EQ(panel->integratedDisplay()->unit(), QStringLiteral("LUFS"));
}

TEST_F(LoudnessPanelTest, TheBarShowsItsZonesUpToTheLevelAndTheRangeFollowsTheMenu)
{
    LoudnessMeterPanel* panel = showPanel();
    LoudnessMeterDisplay* display = panel->meterDisplay();
    // Everything lit: the level at the top of the scale.
    levels(panel, -23 + 9, -23, -6, -23 + 9);
    // Grabs the view anew on each call, so the colour belongs to the levels given last. The point
    // lies inside the bar, at the height the display itself works out for the relative level.
    const auto pixel = [&](double relative) {
        const QPointF at = display->mapToScene(QPointF(11, display->yOfRelative(relative)));
        return grab().pixelColor(at.toPoint());
    };
    // Comparing hues leaves brightness and saturation out, so shading on the bar does not matter;
    // the tolerance of 6 allows for blending.
    const struct
    {
        double relative;
        int hue;
    } zones[] = {{-10, QColor(17, 160, 217).hue()}, {0, QColor(211, 231, 24).hue()}, {5, QColor(209, 114, 22).hue()}};
    for (const auto& z : zones) {
        SCOPED_TRACE(z.relative);
        EXPECT_NEAR(pixel(z.relative).hue(), z.hue, 6);
    }
    // A low level covers the zones above it.
    levels(panel, -23 - 12, -23, -6, -23 - 12);
    // The level is now -12 relative to the target, so the point at 5 lies above it and the one at
    // -16 below. Brightness is what tells covered from lit.
    EXPECT_LT(pixel(5).value(), 80) << "covered above the level";
    EXPECT_GT(pixel(-16).value(), 60) << "lit below it";

    choose(display->createContextMenu(), QStringLiteral("EBU +18"));
    EXPECT_EQ(meter->meterRange(), LoudnessMeter::EBUPlus18);
    EXPECT_EQ(display->barScale()->startY(), -36.0f);
    EXPECT_EQ(display->barScale()->endY(), 18.0f);
    choose(display->createContextMenu(), QStringLiteral("Short-term"));
    EXPECT_EQ(meter->meterMode(), LoudnessMeter::ShortTerm);
    levels(panel, -30, -23, -6, -10);
    // levels() still passes a highest momentary level of -10, so a line drawn from it would make
    // this value differ from -80.
    EXPECT_EQ(display->peakHold, -80.0f) << "no peak-hold line in short-term mode";
}

TEST_F(LoudnessPanelTest, DoubleClickingTheMaxPeakResetsIt)
{
    LoudnessMeterPanel* panel = showPanel();
    levels(panel, -30, -23, -3.5f, -20);
    EXPECT_EQ(panel->maxPeakDisplay()->valueText(), QStringLiteral("-3.5"));
    const QPointF at = panel->maxPeakDisplay()->mapToScene(panel->maxPeakDisplay()->rect().center());
    // Qt reports a double click as a press, a release and then the double-click event, so the
    // first click is sent as well.
    press(at);
    release(at);
    doubleClick(at);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->maxPeakDisplay()->valueText().isEmpty()) << "reset to minus infinity";
}

TEST_F(LoudnessPanelTest, AHistogramNeedsTwoVisibleBins)
{
    LoudnessMeterPanel* panel = showPanel();
    LoudnessMeterDisplay* display = panel->meterDisplay();
    const QPointF probe = display->mapToScene(QPointF(43, display->yOfRelative(0)));
    // Against -23 these bins lie at 0 and -37. The scale ends at -18, so one bin is in view, no
    // bars are drawn, and the probe gives the plain background.
    levels(panel, -30, -23, -6, -20, {{-23.0f, 10.0f}, {-60.0f, 5.0f}});
    const QColor background = grab().pixelColor(probe.toPoint());
    // These bins lie at -0.5, 0.5 and 1, all in view, and the two high ones sit on either side of
    // the probe at 0.
    levels(panel, -30, -23, -6, -20, {{-23.5f, 20.0f}, {-22.5f, 20.0f}, {-22.0f, 5.0f}});
    EXPECT_NE(grab().pixelColor(probe.toPoint()), background) << "two bins in view draw bars";
}

} // namespace

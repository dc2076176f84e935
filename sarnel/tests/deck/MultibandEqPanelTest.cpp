// The multiband equaliser's panel: its response curves against the engine's filter design, the
// band handles that a press takes and a drag moves, and the band selection.
#include "DeckTestSupport.h"

#include "Controls/DropdownGraphicsWidget.h"
#include "Deck/DeckControls.h"
#include "Deck/DeckPanelGroupWidget.h"
#include "Deck/DialControl.h"
#include "Deck/MultibandEqEffectPanel.h"
#include "Framework/SelectionTint.h"
#include "Model/MultibandEqEffect.h"

#include <QSignalSpy>

#include <algorithm>
#include <cmath>

namespace {

// Drives the equaliser panel through scene coordinates and synthetic mouse input, then compares
// what the graph, the controls and the effect's properties report. SetUp puts one effect with
// every band off on the bus, a test sets the properties it needs, and showPanel() builds the panel
// over that effect. The effect is the shared state: drags write to it and the tests read the
// result back from it and from the undo stack. The panel pointer stays null until showPanel()
// runs, so handle() and dragFrom(handle(...)) may only be used after it.
class MultibandEqPanelTest : public DeckTest
{
protected:
    void SetUp() override
    {
        DeckTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // checked here before project and bus are used.
        ASSERT_FALSE(HasFatalFailure());
        UndoMacroScope edit(QStringLiteral("Add Effect"));
        eq = project->make<MultibandEqEffect>("MultibandEqEffect");
        ASSERT_NE(eq, nullptr);
        bus->effectChain()->insertEffect(0, eq);
        // Type 0 is off. Clearing A to E gives every test the same start, so only the bands it
        // switches on have handles.
        for (char band = 'A'; band <= 'E'; ++band)
            eq->setPropertyValue(QByteArray("filterType") + band, 0);
    }
    MultibandEqEffectPanel* showPanel()
    {
        panel = new MultibandEqEffectPanel(eq);
        scene->addItem(panel);
        panel->setContext(editorContext, ControlContext::SnapshotInDeck);
        panel->setPos(40, 60);
        panel->resize(panel->effectiveSizeHint(Qt::PreferredSize).width(), 178);
        // Lets pending events run, so geometry read by the tests belongs to the resized panel.
        QCoreApplication::processEvents();
        return panel;
    }
    void set(const char* property, const QVariant& value)
    {
        UndoMacroScope edit(QStringLiteral("Set"));
        eq->setPropertyValue(property, value);
    }
    QPointF handle(int band) const
    {
        // The centre is read afresh on each call, so after a drag this gives the handle's new
        // place. Bands count from 0 for A to 4 for E.
        return panel->graph()->mapToScene(panel->graph()->bands().at(band).centre);
    }
    void dragFrom(const QPointF& from, const QPointF& to)
    {
        press(from);
        // The moves land at a quarter, half, three quarters and the whole of the way, so a drag
        // makes several property changes before its release.
        for (int step = 1; step <= 4; ++step)
            move(from + (to - from) * step / 4.0);
        release(to);
        QCoreApplication::processEvents();
    }

    MultibandEqEffect* eq = nullptr;
    MultibandEqEffectPanel* panel = nullptr;
};

TEST_F(MultibandEqPanelTest, WithAllBandsOffTheCurvesAreFlatAndNoHandleIsDrawn)
{
    showPanel();
    MultibandEqSpectrumGraph* graph = panel->graph();
    for (const SpectrumBand& band : graph->bands())
        EXPECT_FALSE(band.enabled);
    // Only y is used, so the 1000 Hz is arbitrary. Gain and phase have separate scales, hence a
    // zero line for each.
    const double zeroGain = graph->plotPoint(1000, 0, MultibandEqSpectrumGraph::GainScale).y();
    const double zeroPhase = graph->plotPoint(1000, 0, MultibandEqSpectrumGraph::PhaseScale).y();
    const QRectF magnitude = graph->magnitudePath().boundingRect();
    const QRectF phase = graph->phasePath().boundingRect();
    EXPECT_EQ(magnitude.height(), 0);
    EXPECT_EQ(magnitude.top(), zeroGain);
    EXPECT_EQ(phase.top(), zeroPhase);
    EXPECT_NEAR(magnitude.left(), graph->plotRect().left(), 1e-3);
    EXPECT_NEAR(magnitude.right(), graph->plotRect().right(), 0.01);
    EXPECT_EQ(graph->curveFrequencies().size(), 201 + 5) << "the five default frequencies lie in the range";
}

TEST_F(MultibandEqPanelTest, TheCurveFrequenciesHoldTheBandsInsideTheGrid)
{
    // A band exactly on a grid frequency comes after that grid point; one at the top is left out.
    const float grid100 = std::pow(10.0f, std::log10(20.0f) + 0.5f * (std::log10(22000.0f) - std::log10(20.0f)));
    set("frequencyA", grid100);
    set("frequencyB", 22000.0f);
    showPanel();
    const QList<float> frequencies = panel->graph()->curveFrequencies();
    // The lookup compares floats exactly, so grid100 must be computed just as the graph computes
    // its middle point: halfway in log10 between 20 and 22000, about 663.3 Hz.
    const int at = frequencies.indexOf(grid100);
    ASSERT_GE(at, 0);
    EXPECT_EQ(frequencies.at(at + 1), grid100) << "inserted after the equal grid point";
    // The grid point before the last is near 21243 Hz, so a second value above 21990 could only
    // come from band B.
    EXPECT_EQ(std::count_if(frequencies.begin(), frequencies.end(), [](float f) { return f > 21990.0f; }), 1)
        << "22 kHz only as the grid end";
    // A counts although it repeats a grid value; B does not, which leaves four of the five bands.
    EXPECT_EQ(frequencies.size(), 201 + 4);
    EXPECT_TRUE(std::is_sorted(frequencies.begin(), frequencies.end()));
}

TEST_F(MultibandEqPanelTest, APeakingBandMatchesTheEnginesResponseAndPutsItsHandleOnTheCurve)
{
    set("filterTypeC", int(MultibandEqEffect::Peaking));
    set("frequencyC", 1000.0f);
    set("gainC", 12.0f);
    set("qualityC", 1.0f);
    showPanel();
    MultibandEqSpectrumGraph* graph = panel->graph();
    const SpectrumBand& band = graph->bands().at(2);
    ASSERT_TRUE(band.enabled);
    EXPECT_EQ(band.verticalAccessor, band.gainAccessor);
    EXPECT_NEAR(band.centre.y(), graph->plotPoint(1000, 12, MultibandEqSpectrumGraph::GainScale).y(), 0.5);
    // The summed magnitude at the band's own frequency is the engine's 12 dB.
    int types[5] = {0, 0, int(MultibandEqEffect::Peaking), 0, 0};
    // Index 2 is band C with the values set above. The other entries are off, so the sum is C's
    // response alone.
    float frequencies[5] = {20, 20, 1000, 20, 20}, qualities[5] = {1, 1, 1, 1, 1}, gains[5] = {0, 0, 12, 0, 0};
    std::vector<float> magnitude, phase;
    computeMultibandEqResponse(types, frequencies, qualities, gains, {1000.0f}, magnitude, phase);
    EXPECT_NEAR(magnitude.at(0), 12.0f, 0.1f);
    // The curve passes through the handle; its pixels are the curve colour there.
    const QPointF peak = graph->mapToScene(graph->plotPoint(1000, magnitude.at(0), MultibandEqSpectrumGraph::GainScale));
    const QColor curve = styleColor(QStringLiteral("EventEditor.MultiTrack.AutomationTrack.CurveColor"));
    const QImage shot = grab();
    bool seen = false;
    for (int dy = -3; dy <= 3 && !seen; ++dy) {
        // Sampling 8 pixels to the right avoids the handle's centre, and the rows from -3 to 3
        // allow for the curve's slope and its blended edges.
        const QColor pixel = shot.pixelColor(peak.toPoint() + QPoint(8, dy));
        seen = std::abs(pixel.red() - curve.red()) < 40 && std::abs(pixel.green() - curve.green()) < 40;
    }
    EXPECT_TRUE(seen) << "the magnitude curve beside the handle";

    set("filterTypeC", int(MultibandEqEffect::Lowpass12dB));
    // The type changes while the panel is showing, so this also requires the graph to refresh its
    // bands from the property.
    EXPECT_EQ(graph->bands().at(2).verticalAccessor, graph->bands().at(2).qualityAccessor)
        << "a low-pass handle follows the quality";
}

TEST_F(MultibandEqPanelTest, APressTakesTheNearestHandleAndTheLaterOfEqualOnes)
{
    for (const char* band : {"B", "D"}) {
        set(QByteArray("filterType").append(band), int(MultibandEqEffect::Peaking));
        set(QByteArray("frequency").append(band), 500.0f);
        set(QByteArray("gain").append(band), 6.0f);
    }
    showPanel();
    QSignalSpy pressed(panel->graph(), &MultibandEqSpectrumGraph::filterPressed);
    // B and D share one centre, so this point is 6 from both and only their order can decide.
    const QPointF at = handle(1) + QPointF(3, 3);
    press(at);
    release(at);
    ASSERT_EQ(pressed.size(), 1);
    EXPECT_EQ(pressed.first().first().toInt(), 3) << "D rather than B";
    EXPECT_EQ(panel->graph()->pressedBand(), 3);

    // Farther than 12 (Manhattan) from every handle: nothing taken, and moves change nothing.
    const int steps = undoStack()->count();
    // An offset of (7, 7) is 14 by Manhattan distance but about 9.9 in a straight line, so a
    // Euclidean test against 12 would wrongly take the handle.
    dragFrom(handle(1) + QPointF(7, 7), handle(1) + QPointF(60, -30));
    EXPECT_EQ(pressed.size(), 1);
    // A missed press clears the index, whereas the release above left it at 3.
    EXPECT_EQ(panel->graph()->pressedBand(), -1);
    EXPECT_EQ(eq->floatPropertyValue("frequencyB"), 500.0f);
    EXPECT_EQ(eq->floatPropertyValue("frequencyD"), 500.0f);
    EXPECT_EQ(undoStack()->count(), steps);
}

TEST_F(MultibandEqPanelTest, DraggingAHandleIsOneStepAndClampsToThePlot)
{
    set("filterTypeA", int(MultibandEqEffect::Peaking));
    set("frequencyA", 1000.0f);
    set("gainA", 0.0f);
    showPanel();
    MultibandEqSpectrumGraph* graph = panel->graph();
    const int steps = undoStack()->count();
    dragFrom(handle(0), handle(0) + QPointF(40, -30));
    EXPECT_GT(eq->floatPropertyValue("frequencyA"), 1000.0f);
    EXPECT_GT(eq->floatPropertyValue("gainA"), 0.0f);
    EXPECT_EQ(undoStack()->count(), steps + 1) << "the whole drag is one step";
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Adjust Filter"));

    const QRectF plot = graph->plotRect();
    // The target overshoots the top right corner by 30 each way, so both values must stop at their
    // upper limits.
    dragFrom(handle(0), graph->mapToScene(QPointF(plot.right() + 30, plot.top() - 30)));
    EXPECT_NEAR(eq->floatPropertyValue("frequencyA"), 22000.0f, 1.0f);
    EXPECT_NEAR(eq->floatPropertyValue("gainA"), 30.0f, 0.1f);
    dragFrom(handle(0), graph->mapToScene(QPointF(plot.left() - 30, plot.bottom() + 30)));
    EXPECT_NEAR(eq->floatPropertyValue("frequencyA"), 20.0f, 0.1f);
    EXPECT_NEAR(eq->floatPropertyValue("gainA"), -30.0f, 0.1f);
    EXPECT_EQ(undoStack()->count(), steps + 3);
    undoStack()->undo();
    // Undo takes back only the last drag, so the frequency returns to the second drag's 22000
    // rather than to 1000.
    EXPECT_NEAR(eq->floatPropertyValue("frequencyA"), 22000.0f, 1.0f);
}

TEST_F(MultibandEqPanelTest, BandCIsSelectedAlikeByItsFrameItsDropDownAndItsHandle)
{
    set("filterTypeC", int(MultibandEqEffect::Peaking));
    showPanel();
    DeckPanelGroupWidget* groupC = panel->bandGroups().at(2);
    // The two boxes and the dial are shared by all bands, so the property name each is bound to
    // shows which band is selected.
    const auto check = [&](const char* how) {
        SCOPED_TRACE(how);
        EXPECT_EQ(panel->frequencyBox()->propertyAccessor()->propertyName(), QByteArray("frequencyC"));
        EXPECT_EQ(panel->qualityBox()->propertyAccessor()->propertyName(), QByteArray("qualityC"));
        EXPECT_EQ(panel->gainDial()->propertyAccessor()->propertyName(), QByteArray("gainC"));
        EXPECT_TRUE(panel->graph()->bands().at(2).selected);
        for (int band = 0; band < 5; ++band)
            EXPECT_EQ(panel->bandGroups().at(band)->highlighted, band == 2) << band;
    };
    const auto reset = [&] {
        // Moving to band A first keeps the next check from passing on a selection left by the
        // previous route.
        panel->selectBand(0);
        ASSERT_EQ(panel->frequencyBox()->propertyAccessor()->propertyName(), QByteArray("frequencyA"));
    };
    // The frame: a point of the group outside its drop-down.
    const QPointF frame = groupC->mapToScene(QPointF(1, 1));
    press(frame);
    release(frame);
    check("frame");
    reset();
    // value(0) yields null for a group without children, and the cast passes that on to the
    // assertion below.
    auto* dropdown = dynamic_cast<DropdownControl*>(groupC->childItems().value(0));
    ASSERT_NE(dropdown, nullptr);
    emit dropdown->dropdown()->pressed();
    check("drop-down");
    reset();
    press(handle(2));
    release(handle(2));
    check("handle");
    // There is no reset before this call: C is still selected from its handle and must remain so.
    panel->selectBand(7);
    check("an index above 4 is ignored");
}

} // namespace

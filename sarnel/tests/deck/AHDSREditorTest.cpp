// The AHDSR envelope editor: where its points sit for the modulator's values, how dragging each
// point and shape handle writes them as one step per gesture, and a screenshot of an
// instrument's unit with both drawers open.
#include "DeckTestSupport.h"

#include "Deck/ADSRModulatorPanel.h"
#include "Deck/DeckControls.h"
#include "Deck/DeckUnitGraphicsWidget.h"
#include "EventEditor/CurvePointGraphicsItem.h"
#include "Framework/SelectionTint.h"
#include "Model/ADSRModulator.h"
#include "Model/GroupTrack.h"
#include "Model/Module.h"
#include "Model/Runtime/RuntimeADSRModulator.h"

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

namespace {

// A panel that shows an instrument, as the instrument deck's panels do.
class InstrumentPanel : public DeckPanel
{
public:
    explicit InstrumentPanel(QObject* object)
        : DeckPanel(QStringLiteral("Sound"))
        , mObject(object)
    {
        setPreferredSize(120, 150);
    }
    QObject* targetObject() const override { return mObject; }

private:
    QObject* mObject;
};

class AHDSREditorTest : public DeckTest
{
protected:
    void SetUp() override
    {
        DeckTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        UndoMacroScope edit(QStringLiteral("Add"));
        sound = qobject_cast<Module*>(project->make<ManagedObject>("SingleSound"));
        ASSERT_NE(sound, nullptr);
        sound->addRelationshipDestination("audioTrack", event->masterTrack());
        sound->addRelationshipDestination("parameter", event->timeline());
        modulator = project->make<ADSRModulator>("ADSRModulator");
        ASSERT_NE(modulator, nullptr);
        modulator->objectCreated();
        modulator->setupForProperty(sound, QStringLiteral("volume"));
        modulator->setPropertyValue("peakValue", 0.0f);
        modulator->setPropertyValue("sustainValue", -12.0f);
        modulator->setPropertyValue("attackTime", 100.0f);
        modulator->setPropertyValue("holdTime", 200.0f);
        modulator->setPropertyValue("decayTime", 500.0f);
        modulator->setPropertyValue("releaseTime", 1000.0f);
    }

    // The panel at whole-pixel places, its graph 432 wide so that a segment is 100 pixels.
    ADSRWidget* showEditor()
    {
        panel = new ADSRModulatorPanel(modulator);
        scene->addItem(panel);
        panel->setContext(editorContext, ControlContext::SnapshotInDeck);
        panel->setPos(10, 10);
        panel->resize(438, 178);
        QCoreApplication::processEvents();
        ADSRWidget* graph = panel->envelope();
        EXPECT_EQ(graph->size().width(), 432);
        EXPECT_EQ(graph->scenePos(), QPointF(10, 16));
        return graph;
    }
    QPointF centreOf(ADSRWidget* graph, int index) const
    {
        return graph->mapToScene(graph->point(index)->centre());
    }
    void dragPoint(ADSRWidget* graph, int index, const QPointF& toLocal)
    {
        const QPointF from = centreOf(graph, index);
        const QPointF to = graph->mapToScene(toLocal);
        press(from);
        for (int step = 1; step <= 4; ++step)
            move(from + (to - from) * step / 4.0);
        release(to);
        QCoreApplication::processEvents();
    }
    float value(const char* property) const { return modulator->floatPropertyValue(property); }

    Module* sound = nullptr;
    ADSRModulator* modulator = nullptr;
    ADSRModulatorPanel* panel = nullptr;
};

TEST_F(AHDSREditorTest, ThePointsSitWhereTheValuesPutThem)
{
    ADSRWidget* graph = showEditor();
    EXPECT_EQ(panel->title(), QStringLiteral("AHDSR: Volume"));
    EXPECT_EQ(panel->modulator(), modulator);
    EXPECT_DOUBLE_EQ(graph->segmentWidth(), 100.0);
    EXPECT_NEAR(graph->distanceOfTime(1000), 40.0, 1e-3) << "1 s at 0.4 W";
    EXPECT_NEAR(graph->distanceOfTime(10000), 80.0, 1e-3) << "10 s at 0.8 W";
    EXPECT_NEAR(graph->distanceOfTime(60000), 100.0, 1e-3);
    const QList<QPointF> centres = graph->pointCentres();
    EXPECT_EQ(centres.at(0).x(), 6);
    EXPECT_EQ(centres.at(4).x(), 432 - 100 - 6) << "the release starts one segment from the right";
    EXPECT_EQ(centres.at(1).y(), centres.at(2).y()) << "attack end and hold end share the peak";
    EXPECT_EQ(centres.at(3).y(), centres.at(4).y()) << "decay end and release start share the sustain";
    EXPECT_EQ(centres.at(5).y(), graph->yOfLevel(modulator->restingValue()));
    EXPECT_EQ(centres.at(0).y(), 96) << "the initial -80 dB sits on the bottom line";
    for (int index = 0; index < 6; ++index)
        EXPECT_EQ(graph->point(index)->centre(), centres.at(index)) << index;

    // The envelope's pixels: the curve colour at the middle of the flat sustain stretch.
    const QPointF sustain = graph->mapToScene((centres.at(3) + centres.at(4)) / 2);
    const QColor curve = styleColor(QStringLiteral("EventEditor.MultiTrack.AutomationTrack.CurveColor"));
    const QColor seen = grab().pixelColor(sustain.toPoint());
    EXPECT_NEAR(seen.red(), curve.red(), 40);
    EXPECT_NEAR(seen.green(), curve.green(), 40);
}

TEST_F(AHDSREditorTest, DraggingTheAttackEndSetsTheTimeOnTheTimeCurve)
{
    ADSRWidget* graph = showEditor();
    const struct
    {
        const char* name;
        double x;
        float attack;
    } cases[] = {
        {"1 s at 0.4 W", 6 + 40, 1000.0f},
        {"past the segment clamps at 60 s", 6 + 100 + 30, 60000.0f},
        {"left of the start clamps at 0", 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int steps = undoStack()->count();
        dragPoint(graph, 1, QPointF(c.x, graph->point(1)->centre().y()));
        EXPECT_NEAR(value("attackTime"), c.attack, c.attack * 0.01f + 0.5f);
        EXPECT_EQ(undoStack()->count(), steps + 1) << "one gesture, one step";
        EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Change Attack Time and Peak Value"));
    }
    EXPECT_EQ(graph->point(1)->centre().x(), 6);
    // The runtime twin follows.
    ASSERT_NE(modulator->runtimeModulator(), nullptr);
    EXPECT_FLOAT_EQ(modulator->runtimeModulator()->value(RuntimeADSRModulator::Attack), value("attackTime"));
}

TEST_F(AHDSREditorTest, EachPointMovesOnlyWhereItMay)
{
    ADSRWidget* graph = showEditor();
    const QList<QPointF> before = graph->pointCentres();

    dragPoint(graph, 0, before.at(0) + QPointF(30, -40));
    EXPECT_EQ(graph->point(0)->centre().x(), 6) << "the initial point moves only vertically";
    EXPECT_GT(value("initialValue"), -80.0f);
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Change Initial Value"));

    const float sustain = value("sustainValue");
    dragPoint(graph, 5, before.at(5) + QPointF(20, -30));
    EXPECT_EQ(graph->point(5)->centre().y(), before.at(5).y()) << "the release end stays at the resting level";
    EXPECT_GT(value("releaseTime"), 1000.0f);

    const int steps = undoStack()->count();
    dragPoint(graph, 4, before.at(4) + QPointF(-20, -20));
    EXPECT_EQ(undoStack()->count(), steps) << "the release start cannot be dragged";
    EXPECT_EQ(value("sustainValue"), sustain);
    EXPECT_EQ(graph->point(4)->centre(), graph->pointCentres().at(4));

    // Dragging the decay end up moves the release start's height with it, never its x.
    dragPoint(graph, 3, graph->point(3)->centre() + QPointF(0, -20));
    EXPECT_GT(value("sustainValue"), sustain);
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Change Decay Time and Sustain Value"));
    EXPECT_EQ(graph->point(4)->centre().y(), graph->point(3)->centre().y());
    EXPECT_EQ(graph->point(4)->centre().x(), before.at(4).x());

    // Dragging the hold end up changes the peak, and the attack end follows to its height.
    dragPoint(graph, 2, graph->point(2)->centre() + QPointF(0, 15));
    EXPECT_LT(value("peakValue"), 0.0f);
    EXPECT_EQ(graph->point(1)->centre().y(), graph->point(2)->centre().y());
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Change Peak Value and Hold Time"));
}

TEST_F(AHDSREditorTest, ANumberBoxEditMovesTheLaterPointsButNotTheRelease)
{
    ADSRWidget* graph = showEditor();
    const QList<QPointF> before = graph->pointCentres();
    NumberBoxControl* attack = nullptr;
    for (QGraphicsItem* item : panel->childItems()) {
        auto* box = dynamic_cast<NumberBoxControl*>(item);
        if (box && box->propertyAccessor()->propertyName() == "attackTime")
            attack = box;
    }
    ASSERT_NE(attack, nullptr);
    {
        UndoMacroScope edit(QStringLiteral("Set Attack"));
        attack->propertyAccessor()->setValue(1000.0f);
    }
    const QList<QPointF> after = graph->pointCentres();
    const double shift = after.at(1).x() - before.at(1).x();
    EXPECT_GT(shift, 10);
    EXPECT_NEAR(after.at(2).x() - before.at(2).x(), shift, 1e-6);
    EXPECT_NEAR(after.at(3).x() - before.at(3).x(), shift, 1e-6);
    EXPECT_EQ(after.at(4), before.at(4));
    EXPECT_EQ(after.at(5), before.at(5));
    EXPECT_EQ(graph->point(2)->centre(), after.at(2)) << "the items follow";
}

TEST_F(AHDSREditorTest, DoubleClickingTheDecayHandleResetsItsShapeAsOneStep)
{
    {
        UndoMacroScope edit(QStringLiteral("Shape"));
        modulator->setPropertyValue("decayShape", 0.6f);
    }
    ADSRWidget* graph = showEditor();
    ControlPoint* handle = graph->point(2)->firstControlPoint();
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(handle->isVisible());
    EXPECT_EQ(graph->point(1)->firstControlPoint(), nullptr) << "the hold segment stays straight";
    const int steps = undoStack()->count();
    const QPointF at = handle->mapToScene(handle->boundingRect().center());
    press(at);
    release(at);
    doubleClick(at);
    release(at);
    QCoreApplication::processEvents();
    EXPECT_EQ(value("decayShape"), 0.0f);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Change Decay Shape"));
}

TEST_F(AHDSREditorTest, AnInstrumentUnitWithBothDrawersOpen)
{
    view->resize(1500, 230);
    scene->setSceneRect(0, 0, 1500, 230);
    auto* unit = new DeckUnitGraphicsWidget(new InstrumentPanel(sound), 0);
    scene->addItem(unit);
    unit->setContext(editorContext, ControlContext::SnapshotInDeck);
    unit->setPos(4, 4);
    QCoreApplication::processEvents();
    unit->triggerBehaviourTab()->setDrawerVisible(true);
    unit->modulationTab()->setDrawerVisible(true);
    unit->resize(unit->effectiveSizeHint(Qt::PreferredSize).width(), 211);
    QCoreApplication::processEvents();
    EXPECT_TRUE(unit->triggerBehaviourTab()->drawer()->isVisible());
    EXPECT_TRUE(unit->modulationTab()->drawer()->isVisible());
    QList<ADSRModulatorPanel*> envelopes;
    for (QGraphicsItem* item : scene->items()) {
        if (auto* found = dynamic_cast<ADSRModulatorPanel*>(item))
            envelopes << found;
    }
    ASSERT_EQ(envelopes.size(), 1);
    EXPECT_TRUE(envelopes.first()->isVisible());
    const QString path = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/deck_unit_drawers.png");
    EXPECT_TRUE(view->grab().save(path));
    delete unit;
}

} // namespace

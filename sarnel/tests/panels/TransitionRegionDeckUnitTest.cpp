// The timeline deck's object test and the transition region's unit.
#include "PannerTestSupport.h"

#include "Deck/DeckPanelsLayout.h"
#include "Deck/LogicDeckWidget.h"
#include "Deck/TriggerBehaviourPanels.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Model/GameParameter.h"
#include "Model/Marker.h"
#include "Model/MarkerTrack.h"
#include "Model/NewObject.h"
#include "Model/ParameterCondition.h"
#include "Model/Timeline.h"
#include "Panels/ListViewGraphicsWidget.h"
#include "Panels/MarkerDeckWidget.h"
#include "Controls/ExpandingSceneGraphicsViews.h"
#include "UndoStack.h"
#include "Model/TransitionMarker.h"
#include "Panels/TransitionRegionDeckUnit.h"

namespace {

class TransitionRegionDeckUnitTest : public PannerTest
{
};

TEST_F(TransitionRegionDeckUnitTest, OnlyTransitionsAndLoopRegionsPassTheDecksTest)
{
    struct Case {
        const char* className;
        bool shown;
    };
    const Case cases[] = { { "TransitionMarker", true }, { "TransitionRegion", true }, { "LoopRegion", true },
        { "NamedMarker", false }, { "TempoMarker", false } };
    for (const Case& test : cases) {
        // The objects are made by class name and not placed on a timeline, so the answer has to
        // come from what they are and not from where they stand.
        ManagedObject* object = project->make<ManagedObject>(test.className);
        ASSERT_NE(object, nullptr) << test.className;
        EXPECT_EQ(timelineDeckShowsObject(object), test.shown) << test.className;
    }
    // Null is a valid argument and counts as not shown, and so does an event, which is no marker
    // at all.
    EXPECT_FALSE(timelineDeckShowsObject(nullptr));
    EXPECT_FALSE(timelineDeckShowsObject(event));
}

TEST_F(TransitionRegionDeckUnitTest, TheConditionsStandBeforeTheQuantizationSixPixelsApart)
{
    auto* region = project->make<TransitionRegion>("TransitionRegion");
    ASSERT_NE(region, nullptr);
    auto* unit = new TransitionRegionDeckUnit(region);
    // The scene owns the unit from here on.
    scene->addItem(unit);
    unit->setContext(editorContext);
    // No outer layout sizes the unit here, so it gets its preferred size by hand; the panel
    // positions compared below depend on it.
    unit->setGeometry(QRectF(QPointF(0, 0), unit->effectiveSizeHint(Qt::PreferredSize)));
    QCoreApplication::processEvents();
    const QList<DeckPanel*> panels = unit->panelsLayout()->panels();
    // Asserted, not just expected, because the lines below index both panels.
    ASSERT_EQ(panels.size(), 2);
    EXPECT_NE(dynamic_cast<LogicDeckWidget*>(panels[0]), nullptr);
    EXPECT_NE(dynamic_cast<QuantizationDeckPanel*>(panels[1]), nullptr);
    EXPECT_EQ(panels[0]->targetObject(), region);
    EXPECT_EQ(panels[1]->title(), QStringLiteral("Quantization"));
    EXPECT_EQ(unit->panelsLayout()->spacing(), 6);
    // Both rectangles are mapped to the scene so that they can be compared whatever each panel's
    // own origin is.
    const QRectF first = panels[0]->mapRectToScene(panels[0]->rect());
    const QRectF second = panels[1]->mapRectToScene(panels[1]->rect());
    EXPECT_LT(first.right(), second.left());
    EXPECT_LE(panels[0]->maximumHeight(), DeckPanelsLayout::kHorizontalPanelHeight);
}

// The items under the root, depth first, that are of the kind.
template <typename Kind> QList<Kind*> itemsOfKind(QGraphicsItem* root)
{
    // The root itself is included if it matches, and a parent comes before its children. A
    // dynamic_cast is used because a graphics item need not be a QObject.
    QList<Kind*> found;
    if (auto* item = dynamic_cast<Kind*>(root))
        found.append(item);
    for (QGraphicsItem* child : root->childItems())
        found += itemsOfKind<Kind>(child);
    return found;
}

// A loop region's conditions in the marker deck follow the region: an added condition shows, and
// the list's "Clear" button empties the region and the list at once, in one undo step.
TEST_F(TransitionRegionDeckUnitTest, TheLoopRegionsConditionsInTheMarkerDeckFollowTheRegion)
{
    GameParameter* load = nullptr;
    LoopRegion* loop = nullptr;
    // The parameter and the region are both in the event before the deck is built, and the region
    // has its track and a span from 1.0 to 3.0.
    edit([&] {
        load = project->make<GameParameter>("GameParameter");
        load->setNameAndRange(QStringLiteral("Load"), 0, 1);
        event->insertParameter(event->parameters().size(), load);
        loop = project->make<LoopRegion>("LoopRegion");
        event->timeline()->addMarker(loop);
        loop->setMarkerTrack(event->markerTracks().first());
        loop->setPosition(1.0);
        loop->setLength(2.0);
    });
    ASSERT_NE(loop, nullptr);
    MarkerDeckWidget deck(Qt::Horizontal);
    deck.setObject(loop);
    deck.resize(700, MarkerDeckWidget::kDeckExtent);
    deck.show();
    // The click further down goes through the view's real coordinates, so the deck must be on
    // screen and laid out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&deck));
    QCoreApplication::processEvents();
    QList<LogicDeckWidget*> panels;
    // The scene lists its items flat, nested ones included, so the panel is found at whatever
    // depth it stands; there must be exactly one.
    for (QGraphicsItem* item : deck.view()->scene()->items()) {
        if (auto* found = dynamic_cast<LogicDeckWidget*>(item))
            panels.append(found);
    }
    ASSERT_EQ(panels.size(), 1);
    LogicDeckWidget* panel = panels.first();

    edit([&] {
        ManagedObjectPtr made = createNewObject(loop, QStringLiteral("ParameterCondition"));
        // The condition is created for the region first and then tied to the parameter and the
        // region, all inside one edit.
        qobject_cast<ParameterCondition*>(made.data())->setUp(load, loop);
    });
    ASSERT_EQ(loop->relationshipDestinations("triggerConditions").size(), 1);
    // Checked without processing events, so the list has to follow the region within the edit
    // itself.
    EXPECT_EQ(panel->conditionList()->items().size(), 1) << "the added condition shows";

    SimpleButtonGraphicsWidget* clear = nullptr;
    for (SimpleButtonGraphicsWidget* button : itemsOfKind<SimpleButtonGraphicsWidget>(panel)) {
        // The button is recognised by its tool tip, so changing that text also breaks this lookup.
        if (button->toolTip() == QStringLiteral("Clear Conditions"))
            clear = button;
    }
    ASSERT_NE(clear, nullptr);
    // Read after the condition was added, so the difference covers the Clear press alone.
    const int steps = project->dataSet->undoStack()->count();
    // The button's centre goes from item to scene to view coordinates, because the mouse event is
    // sent to the viewport.
    const QPoint at = deck.view()->mapFromScene(clear->mapToScene(clear->boundingRect().center()));
    QTest::mouseClick(deck.view()->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    EXPECT_TRUE(loop->relationshipDestinations("triggerConditions").isEmpty());
    EXPECT_EQ(project->dataSet->undoStack()->count(), steps + 1);
    EXPECT_TRUE(panel->conditionList()->items().isEmpty()) << "no row of a deleted condition";
    // Undo has to restore the region's condition and also reach the open panel, which is not
    // rebuilt by the test.
    project->dataSet->undoStack()->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->conditionList()->items().size(), 1) << "undo brings the row back";
}

} // namespace

// The timeline deck's object test and the transition region's unit.
#include "PannerTestSupport.h"

#include "Deck/DeckPanelsLayout.h"
#include "Deck/LogicDeckWidget.h"
#include "Deck/TriggerBehaviourPanels.h"
#include "Model/Marker.h"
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
        ManagedObject* object = project->make<ManagedObject>(test.className);
        ASSERT_NE(object, nullptr) << test.className;
        EXPECT_EQ(timelineDeckShowsObject(object), test.shown) << test.className;
    }
    EXPECT_FALSE(timelineDeckShowsObject(nullptr));
    EXPECT_FALSE(timelineDeckShowsObject(event));
}

TEST_F(TransitionRegionDeckUnitTest, TheConditionsStandBeforeTheQuantizationSixPixelsApart)
{
    auto* region = project->make<TransitionRegion>("TransitionRegion");
    ASSERT_NE(region, nullptr);
    auto* unit = new TransitionRegionDeckUnit(region);
    scene->addItem(unit);
    unit->setContext(editorContext);
    unit->setGeometry(QRectF(QPointF(0, 0), unit->effectiveSizeHint(Qt::PreferredSize)));
    QCoreApplication::processEvents();
    const QList<DeckPanel*> panels = unit->panelsLayout()->panels();
    ASSERT_EQ(panels.size(), 2);
    EXPECT_NE(dynamic_cast<LogicDeckWidget*>(panels[0]), nullptr);
    EXPECT_NE(dynamic_cast<QuantizationDeckPanel*>(panels[1]), nullptr);
    EXPECT_EQ(panels[0]->targetObject(), region);
    EXPECT_EQ(panels[1]->title(), QStringLiteral("Quantization"));
    EXPECT_EQ(unit->panelsLayout()->spacing(), 6);
    const QRectF first = panels[0]->mapRectToScene(panels[0]->rect());
    const QRectF second = panels[1]->mapRectToScene(panels[1]->rect());
    EXPECT_LT(first.right(), second.left());
    EXPECT_LE(panels[0]->maximumHeight(), DeckPanelsLayout::kHorizontalPanelHeight);
}

} // namespace

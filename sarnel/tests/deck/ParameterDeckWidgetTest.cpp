// The game parameter deck: a "Value" panel (with the hold switch for parameters the game sets)
// and a "Seek Speed" panel that swaps its dial for two boxes while the speeds are asymmetric.
#include "InstrumentDeckTestSupport.h"

#include "Controls/GraphicsLinearLayout.h"
#include "Controls/ExpandingSceneGraphicsViews.h"
#include "Deck/DeckControls.h"
#include "Deck/DeckPanelsLayout.h"
#include "Deck/DeckUnitGraphicsWidget.h"
#include "Deck/DialControl.h"
#include "Deck/ParameterDeckWidget.h"
#include "Model/BuiltInParameters.h"
#include "Model/GameParameter.h"

#include <QGraphicsLinearLayout>
#include <QSignalSpy>

namespace {

// Drives a real deck window and checks which panels it builds for an object, what clicks write to
// the model and which model changes come back to the tab. Each test gets its own deck, bound to
// the editor context of the base fixture. A test makes a parameter, hands it to setObject() and
// then reads the panels from the deck's first unit. Changes made by click, by undo and directly on
// the model are checked against the same panels.
class ParameterDeckWidgetTest : public InstrumentDeckTest
{
protected:
    void SetUp() override
    {
        InstrumentDeckTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        deck = std::make_unique<ParameterDeckWidget>(Qt::Horizontal);
        deck->setContext(editorContext, ControlContext::SnapshotInDeck);
        deck->resize(900, 211);
        deck->show();
        // The clicks are sent to the deck's viewport, so the window has to be on screen before a
        // test begins.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(deck.get()));
    }
    void TearDown() override
    {
        // The deck was given the base fixture's editor context, so it goes before the base tears
        // down.
        deck.reset();
        InstrumentDeckTest::TearDown();
    }

    // Appends a parameter with the range 0 to 10 to the event. The undo macro closes on return, so
    // steps counted after the call do not include this edit.
    GameParameter* gameParameter(const QString& name)
    {
        UndoMacroScope edit(QStringLiteral("Add Parameter"));
        auto* parameter = project->make<GameParameter>("GameParameter");
        parameter->setNameAndRange(name, 0.0, 10.0);
        owner->insertParameter(owner->parameters().size(), parameter);
        return parameter;
    }

    // Reads the layout afresh at each call, so call it again after setObject(). The list is empty
    // when the deck has no unit and also when its first item is of another type.
    QList<DeckPanel*> panels() const
    {
        if (deck->unitsLayout()->count() == 0)
            return {};
        auto* unit = dynamic_cast<DeckUnitGraphicsWidget*>(deck->unitsLayout()->itemAt(0));
        return unit ? unit->panelsLayout()->panels() : QList<DeckPanel*>();
    }
    QStringList titles() const
    {
        QStringList result;
        for (DeckPanel* panel : panels())
            result << panel->title();
        return result;
    }
    static QMarginsF margins(DeckPanel* panel)
    {
        // A panel without a layout reads as four zeros.
        qreal left = 0, top = 0, right = 0, bottom = 0;
        if (QGraphicsLayout* layout = panel->layout())
            layout->getContentsMargins(&left, &top, &right, &bottom);
        return QMarginsF(left, top, right, bottom);
    }
    // A click on the item through the deck's own view.
    void clickInDeck(QGraphicsItem* item)
    {
        // Pending layout work runs first, so that the centre mapped below is where the item now
        // stands. The click takes viewport coordinates, hence the way from item to scene to view.
        QCoreApplication::processEvents();
        QGraphicsView* port = deck->view();
        const QPoint at = port->mapFromScene(item->mapToScene(item->boundingRect().center()));
        QTest::mouseClick(port->viewport(), Qt::LeftButton, {}, at);
    }

    std::unique_ptr<ParameterDeckWidget> deck;
};

TEST_F(ParameterDeckWidgetTest, AGameParameterShowsValueAndSeekSpeed)
{
    GameParameter* speed = gameParameter(QStringLiteral("Speed"));
    ASSERT_TRUE(deck->canShowObject(speed));
    deck->setObject(speed);
    EXPECT_EQ(titles(), QStringList({"Value", "Seek Speed"}));
    EXPECT_EQ(deck->title(), QStringLiteral("Speed"));
    auto* value = static_cast<ParameterValuePanel*>(panels().at(0));
    EXPECT_EQ(value->targetObject(), speed);
    ASSERT_NE(value->holdButton(), nullptr);
    EXPECT_EQ(margins(value), QMarginsF(12, 22, 12, 0));
    ASSERT_NE(value->cursorDial()->propertyAccessor(), nullptr);
    EXPECT_EQ(value->cursorDial()->propertyAccessor()->object(), speed);
    // The seek speed panel names no target object, unlike the value panel, which names the
    // parameter.
    EXPECT_EQ(panels().at(1)->targetObject(), nullptr);

    // The hold switch writes "isHeld" as one step.
    const int steps = undoStack()->count();
    clickInDeck(value->holdButton()->button());
    EXPECT_TRUE(speed->boolPropertyValue("isHeld"));
    EXPECT_EQ(undoStack()->count(), steps + 1);

    // The tab renames the parameter; renames from elsewhere reach the tab.
    PropertyAccessor* name = deck->createTitleAccessor(deck.get());
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->object(), speed);
    // The spy starts after setObject(), so the title change of showing the parameter is not
    // counted: one rename gives one signal.
    QSignalSpy titleChanges(deck.get(), &DeckWidget::titleChanged);
    {
        // The block closes the macro before the signal and the title are checked.
        UndoMacroScope edit(QStringLiteral("Rename"));
        speed->setName(QStringLiteral("Velocity"));
    }
    EXPECT_EQ(titleChanges.count(), 1);
    EXPECT_EQ(deck->title(), QStringLiteral("Velocity"));
}

TEST_F(ParameterDeckWidgetTest, ABuiltInParameterHasNoHoldNoSeekSpeedAndNoRename)
{
    Parameter* distance = nullptr;
    {
        UndoMacroScope edit(QStringLiteral("Add Distance"));
        distance = owner->findOrCreateBuiltInParameter(&DistanceParameter::staticMetaObject, QString(), 0.0, 20.0);
    }
    ASSERT_NE(distance, nullptr);
    ASSERT_TRUE(distance->isBuiltIn());
    deck->setObject(distance);
    EXPECT_EQ(titles(), QStringList({"Value"}));
    auto* value = static_cast<ParameterValuePanel*>(panels().at(0));
    EXPECT_EQ(value->holdButton(), nullptr);
    // Without the hold switch the top margin is 0 instead of 22, and the other three stay as they
    // are.
    EXPECT_EQ(margins(value), QMarginsF(12, 0, 12, 0));
    // A null accessor is how the deck says that the title can't be edited, though it still shows
    // the name.
    EXPECT_EQ(deck->createTitleAccessor(deck.get()), nullptr);
    EXPECT_EQ(deck->title(), distance->name());
}

TEST_F(ParameterDeckWidgetTest, AsymmetricSpeedsSwapTheDialForTwoBoxes)
{
    GameParameter* speed = gameParameter(QStringLiteral("Speed"));
    deck->setObject(speed);
    // Stops the test here if the second panel is missing, since at(1) needs it.
    ASSERT_EQ(panels().size(), 2);
    auto* seek = static_cast<ParameterSeekSpeedPanel*>(panels().at(1));
    EXPECT_TRUE(seek->seekSpeedDial()->isVisible());
    EXPECT_FALSE(seek->seekSpeedBox()->isVisible());
    EXPECT_FALSE(seek->seekSpeedDescendingBox()->isVisible());

    clickInDeck(seek->asymmetricButton()->button());
    EXPECT_TRUE(speed->boolPropertyValue("seekSpeedAsymmetric"));
    EXPECT_FALSE(seek->seekSpeedDial()->isVisible());
    EXPECT_TRUE(seek->seekSpeedBox()->isVisible());
    EXPECT_TRUE(seek->seekSpeedDescendingBox()->isVisible());
    EXPECT_EQ(seek->seekSpeedDescendingBox()->propertyAccessor()->object(), speed);

    // The undo does not go through the button, so it shows that the panel follows the property and
    // not the click.
    undoStack()->undo();
    EXPECT_TRUE(seek->seekSpeedDial()->isVisible());
    EXPECT_FALSE(seek->seekSpeedBox()->isVisible());
}

TEST_F(ParameterDeckWidgetTest, AParameterThatIsNoGameParameterLeavesTheDeckEmpty)
{
    Timeline* timeline = owner->timeline();
    EXPECT_FALSE(deck->canShowObject(timeline));
    EXPECT_FALSE(deck->canShowObject(newSound()));
    // setObject() accepts an object that canShowObject() refuses: no panels are built, but the
    // title is still the object's name.
    deck->setObject(timeline);
    EXPECT_TRUE(panels().isEmpty());
    EXPECT_EQ(deck->title(), timeline->name());

    // A parameter is shown first, so that setting null has panels, a title and a followed object
    // to let go of.
    GameParameter* speed = gameParameter(QStringLiteral("Speed"));
    deck->setObject(speed);
    deck->setObject(nullptr);
    EXPECT_TRUE(panels().isEmpty());
    EXPECT_TRUE(deck->title().isEmpty());
    QSignalSpy titleChanges(deck.get(), &DeckWidget::titleChanged);
    {
        UndoMacroScope edit(QStringLiteral("Rename"));
        speed->setName(QStringLiteral("Later"));
    }
    EXPECT_EQ(titleChanges.count(), 0) << "a parameter no longer shown is not followed";
}

} // namespace

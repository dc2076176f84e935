// The instrument deck's plain panels: the scatterer's stealing buttons and the nested event's
// parameter dials, which follow the nested event's parameters.
#include "InstrumentDeckTestSupport.h"

#include "Controls/ButtonGroupGraphicsWidget.h"
#include "Deck/DialControl.h"
#include "Deck/InstrumentPanels.h"
#include "Model/GameParameter.h"
#include "Model/ParameterProperty.h"

#include <QGraphicsGridLayout>

namespace {

class InstrumentPanelsTest : public InstrumentDeckTest
{
};

TEST_F(InstrumentPanelsTest, TheScattererOffersOldestAndNoneStealing)
{
    auto* scatterer = instrument<SoundScatterer>("SoundScatterer");
    ASSERT_NE(scatterer, nullptr);
    auto* panel = show(new SoundScattererDeckPanel(scatterer), QSizeF(600, 178));
    EXPECT_EQ(panel->title(), QStringLiteral("Scatterer"));
    EXPECT_EQ(panel->targetObject(), scatterer);
    QGraphicsGridLayout* grid = panel->stealingControl()->buttonGroup()->grid();
    ASSERT_NE(grid->itemAt(0, 0), nullptr);
    ASSERT_NE(grid->itemAt(1, 0), nullptr);
    const auto clickCell = [&](int row) {
        auto* button = dynamic_cast<QGraphicsWidget*>(grid->itemAt(row, 0));
        const QPointF at = button->mapToScene(button->boundingRect().center());
        click(at);
    };
    clickCell(1);
    EXPECT_EQ(scatterer->soundStealing(), 3) << "\"None\"";
    clickCell(0);
    EXPECT_EQ(scatterer->soundStealing(), 0) << "\"Oldest\"";
}

TEST_F(InstrumentPanelsTest, ParameterDialsFollowTheNestedEventsParameters)
{
    Event* inner = project->addEvent(QString(), QStringLiteral("Inner"));
    ASSERT_NE(inner, nullptr);
    auto* nested = instrument<EventSound>("EventSound");
    {
        UndoMacroScope edit(QStringLiteral("Nest"));
        nested->setEvent(inner);
    }
    auto* panel = show(new EventSoundParametersDeckPanel(nested), QSizeF(300, 178));
    EXPECT_EQ(panel->title(), QStringLiteral("Parameters"));
    EXPECT_EQ(panel->targetObject(), nested);
    EXPECT_TRUE(panel->dials().isEmpty());
    EXPECT_FALSE(panel->isVisible()) << "no parameters, no panel";

    {
        UndoMacroScope edit(QStringLiteral("Add Parameter"));
        auto* speed = project->make<GameParameter>("GameParameter");
        speed->setNameAndRange(QStringLiteral("Speed"), 0.0, 10.0);
        inner->insertParameter(inner->parameters().size(), speed);
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(panel->dials().size(), 1);
    EXPECT_TRUE(panel->isVisible());
    PropertyAccessor* accessor = panel->dials().first()->propertyAccessor();
    ASSERT_NE(accessor, nullptr);
    EXPECT_EQ(accessor->propertyName(), QByteArray("position"));
    EXPECT_EQ(accessor->object(), static_cast<QObject*>(nested->parameters().first()));

    undoStack()->undo();
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->dials().isEmpty());
    EXPECT_FALSE(panel->isVisible());
}

} // namespace

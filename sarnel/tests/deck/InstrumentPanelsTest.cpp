// The instrument deck's plain panels: the scatterer's stealing buttons and the nested event's
// parameter dials, which follow the nested event's parameters.
#include "InstrumentDeckTestSupport.h"

#include "Controls/ButtonGroupGraphicsWidget.h"
#include "Deck/DialControl.h"
#include "Deck/InstrumentPanels.h"
#include "Controls/DialGraphicsWidget.h"
#include "Model/GameParameter.h"
#include "Model/ParameterProperty.h"
#include "Model/SnapshotModule.h"

#include <QGraphicsGridLayout>

#include <algorithm>

namespace {

// Builds panels on real instruments, works their controls by drags and clicks in the scene, and
// reads the outcome from the model and the undo stack. dialsOf() finds the dials in a panel's item
// tree, and dragDial() moves one and answers what its accessor then reads, so the control can be
// compared with the model. The other direction is tested too: an edit made straight on the model
// has to turn a dial, or add and remove dials. After such an edit processEvents() runs before the
// panel is read, so that queued updates arrive.
class InstrumentPanelsTest : public InstrumentDeckTest
{
protected:
    // The panel's dials by the name of the property each one edits, in layout order.
    static QList<QPair<QByteArray, DeckDialControl*>> dialsOf(QGraphicsItem* panel)
    {
        QList<QPair<QByteArray, DeckDialControl*>> dials;
        QList<QGraphicsItem*> pending{ panel };
        // Breadth first: the children of the item just taken go to the back of the list, so a dial
        // is found however deep it is nested.
        while (!pending.isEmpty()) {
            QGraphicsItem* item = pending.takeFirst();
            auto* dial = dynamic_cast<DeckDialControl*>(item);
            // A dial without an accessor edits nothing and has no property name to be listed
            // under, so it is left out.
            if (dial && dial->propertyAccessor())
                dials.append({ dial->propertyAccessor()->propertyName(), dial });
            pending << item->childItems();
        }
        // The walk finds dials in tree order, which says nothing about where they are, so they are
        // sorted by scene height from top to bottom. Dials at the same height would come in no
        // fixed order.
        std::sort(dials.begin(), dials.end(), [](const auto& a, const auto& b) {
            return a.second->scenePos().y() < b.second->scenePos().y();
        });
        return dials;
    }
    // Drags the dial up by the pixels as the user would, and answers the value it then edits.
    float dragDial(DeckDialControl* dial, int pixels)
    {
        // A negative count drags down, as the tests do with -40 and -30 to lower a value.
        drag(centreOf(dial->dialGraphicsWidget()), pixels);
        QCoreApplication::processEvents();
        return dial->propertyAccessor()->value().toFloat();
    }
};

TEST_F(InstrumentPanelsTest, TheMasterDialsEditTheInstrumentsVolumeAndPitchOneStepPerDrag)
{
    auto* sound = instrument<SingleSound>("SingleSound");
    ASSERT_NE(sound, nullptr);
    auto* panel = show(new SoundMasterDeckPanel(sound), QSizeF(120, 211));
    EXPECT_EQ(panel->title(), QStringLiteral("Master"));
    const auto dials = dialsOf(panel);
    // Fatal, because both dials are taken by index below.
    ASSERT_EQ(dials.size(), 2);
    EXPECT_EQ(dials.at(0).first, QByteArray("volume")) << "volume above pitch";
    EXPECT_EQ(dials.at(1).first, QByteArray("pitch"));
    EXPECT_EQ(dials.at(0).second->propertyAccessor()->object(), static_cast<QObject*>(sound));

    for (const auto& [name, dial] : dials) {
        const float before = sound->floatPropertyValue(name);
        // index() is used because count() would miss the second dial's step. From n steps the
        // first drag makes both n + 1, and the undo takes index() back to n but leaves count() at
        // n + 1. The next drag replaces the undone step, so count() stays at n + 1 while index()
        // grows.
        const int steps = undoStack()->index();
        const float shown = dragDial(dial, -40);
        EXPECT_LT(sound->floatPropertyValue(name), before) << name.constData() << ": dragged down";
        EXPECT_FLOAT_EQ(shown, sound->floatPropertyValue(name)) << name.constData();
        EXPECT_EQ(undoStack()->index(), steps + 1) << name.constData() << ": one step for the drag";
        // One undo must bring the old value back, which shows that the many mouse moves of a drag
        // were merged. It also leaves the sound as it was for the next dial.
        undoStack()->undo();
        EXPECT_FLOAT_EQ(sound->floatPropertyValue(name), before) << name.constData();
    }
    // An edit elsewhere turns the dial.
    const float turnedBefore = dials.at(1).second->dialGraphicsWidget()->value();
    {
        UndoMacroScope edit(QStringLiteral("Set Pitch"));
        sound->setPropertyValue("pitch", 12.0f);
    }
    QCoreApplication::processEvents();
    // The dial's scale need not be the property's, so the check is that its value moved and not
    // that it reads 12.
    EXPECT_NE(dials.at(1).second->dialGraphicsWidget()->value(), turnedBefore);
}

TEST_F(InstrumentPanelsTest, TheSnapshotMasterDialEditsOnlyTheIntensity)
{
    auto* snapshot = instrument<SnapshotModule>("SnapshotModule");
    ASSERT_NE(snapshot, nullptr);
    auto* panel = show(new SnapshotMasterDeckPanel(snapshot), QSizeF(120, 211));
    EXPECT_EQ(panel->targetObject(), snapshot);
    const auto dials = dialsOf(panel);
    ASSERT_EQ(dials.size(), 1);
    EXPECT_EQ(dials.first().first, QByteArray("intensity"));
    const float before = snapshot->intensity();
    // A snapshot has a "volume" property as well, so its value is kept to show that the drag
    // leaves it alone.
    const float volume = snapshot->floatPropertyValue("volume");
    const int steps = undoStack()->index();
    dragDial(dials.first().second, -30);
    EXPECT_LT(snapshot->intensity(), before);
    EXPECT_FLOAT_EQ(snapshot->floatPropertyValue("volume"), volume);
    EXPECT_EQ(undoStack()->index(), steps + 1);
}

TEST_F(InstrumentPanelsTest, TheScattererOffersOldestAndNoneStealing)
{
    auto* scatterer = instrument<SoundScatterer>("SoundScatterer");
    ASSERT_NE(scatterer, nullptr);
    auto* panel = show(new SoundScattererDeckPanel(scatterer), QSizeF(600, 178));
    EXPECT_EQ(panel->title(), QStringLiteral("Scatterer"));
    EXPECT_EQ(panel->targetObject(), scatterer);
    QGraphicsGridLayout* grid = panel->stealingControl()->buttonGroup()->grid();
    // clickCell() uses what it finds in these two cells without a check, so both must be filled
    // before it is called.
    ASSERT_NE(grid->itemAt(0, 0), nullptr);
    ASSERT_NE(grid->itemAt(1, 0), nullptr);
    const auto clickCell = [&](int row) {
        auto* button = dynamic_cast<QGraphicsWidget*>(grid->itemAt(row, 0));
        const QPointF at = button->mapToScene(button->boundingRect().center());
        click(at);
    };
    // The stored value is not the row number: row 1 stores 3 and row 0 stores 0. Row 1 is clicked
    // first, so the 0 that follows must come from a click and cannot be left from the start.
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
    // show() has just put the panel up, so it must hide itself when it finds no parameters.
    EXPECT_FALSE(panel->isVisible()) << "no parameters, no panel";

    {
        UndoMacroScope edit(QStringLiteral("Add Parameter"));
        auto* speed = project->make<GameParameter>("GameParameter");
        speed->setNameAndRange(QStringLiteral("Speed"), 0.0, 10.0);
        // The index equals the number of parameters, so the new one is added at the end.
        inner->insertParameter(inner->parameters().size(), speed);
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(panel->dials().size(), 1);
    EXPECT_TRUE(panel->isVisible());
    PropertyAccessor* accessor = panel->dials().first()->propertyAccessor();
    ASSERT_NE(accessor, nullptr);
    EXPECT_EQ(accessor->propertyName(), QByteArray("position"));
    // The dial is bound to the nested instrument's own entry in parameters() and edits that
    // entry's "position".
    EXPECT_EQ(accessor->object(), static_cast<QObject*>(nested->parameters().first()));

    // Undo takes the parameter out again, and the same panel must drop its dial and hide without
    // being built anew.
    undoStack()->undo();
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->dials().isEmpty());
    EXPECT_FALSE(panel->isVisible());
}

} // namespace

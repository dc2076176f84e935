// The deck of a selected VCA: one "VCA" unit with the volume dial, titled by the VCA's name.
#include "PannerTestSupport.h"

#include "Controls/DialGraphicsWidget.h"
#include "Controls/ExpandingSceneGraphicsViews.h"
#include "Controls/GraphicsLinearLayout.h"
#include "Deck/DeckItemHelpers.h"
#include "Deck/DeckPanelsLayout.h"
#include "Deck/DeckUnitGraphicsWidget.h"
#include "Deck/DialControl.h"
#include "Model/MixerVCA.h"
#include "Model/SnapshotTrack.h"
#include "Panels/VCADeckWidget.h"
#include "PropertyAccessor.h"

#include <QSignalSpy>

namespace {

// Puts a real, visible deck on top of the panner fixture's project. Tests change the model through
// edit() and read the outcome from the deck's units, dials and title.
class VCADeckTest : public PannerTest
{
protected:
    void SetUp() override
    {
        PannerTest::SetUp();
        // A fatal failure in the base only leaves the base's SetUp(), so it is checked here before
        // the deck uses what the base prepared.
        ASSERT_FALSE(HasFatalFailure());
        deck = std::make_unique<VCADeckWidget>();
        deck->setContext(editorContext);
        deck->resize(600, DeckWidget::kDeckExtent);
        deck->show();
        // The dial test sends mouse input to the deck's native window, which must be on screen
        // first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(deck.get()));
    }

    void TearDown() override
    {
        // The deck goes first, while the context and the objects it shows still exist.
        deck.reset();
        PannerTest::TearDown();
    }

    // Stays null when the edit creates nothing, so callers assert on the result.
    MixerVCA* newVca(const QString& name)
    {
        MixerVCA* made = nullptr;
        edit([&] { made = mixer->createVca(name); });
        return made;
    }

    // As the deck stack does for the current object.
    void showInDeck(QObject* object)
    {
        // A refused object clears the deck instead of leaving the previous one shown.
        const bool accepted = deck->canShowObject(object);
        deck->setCurrentObject(accepted ? object : nullptr);
        deck->setObject(accepted ? object : nullptr);
        // Delivers posted events, so the tests do not read the deck before its pending updates
        // ran.
        QCoreApplication::processEvents();
    }

    QList<DeckUnitGraphicsWidget*> units() const
    {
        QList<DeckUnitGraphicsWidget*> list;
        // The cast is unchecked: it relies on the units layout holding nothing but deck units.
        for (int i = 0; i < deck->unitsLayout()->count(); ++i)
            list << static_cast<DeckUnitGraphicsWidget*>(deck->unitsLayout()->itemAt(i)->graphicsItem());
        return list;
    }

    QList<DeckDialControl*> dials() const
    {
        QList<DeckDialControl*> list;
        for (DeckUnitGraphicsWidget* unit : units())
            list << itemsBelow<DeckDialControl>(unit);
        return list;
    }

    std::unique_ptr<VCADeckWidget> deck;
};

TEST_F(VCADeckTest, AVcaShowsOneVcaPanelWhoseDialTurnsItsVolumeInOneUndoStep)
{
    MixerVCA* vca = newVca(QStringLiteral("Ambience"));
    ASSERT_NE(vca, nullptr);
    showInDeck(vca);
    EXPECT_EQ(deck->title(), QStringLiteral("Ambience"));
    // The size checks are fatal because first() needs a non-empty list.
    ASSERT_EQ(units().size(), 1);
    const QList<DeckPanel*> panels = units().first()->panelsLayout()->panels();
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels.first()->title(), QStringLiteral("VCA"));
    ASSERT_EQ(dials().size(), 1);
    DeckDialControl* dial = dials().first();
    EXPECT_EQ(dial->propertyAccessor()->object(), vca);
    EXPECT_EQ(dial->propertyAccessor()->propertyName(), QByteArray("volume"));
    EXPECT_EQ(dial->dialGraphicsWidget()->value(), 0.0f);

    // Turning the dial down through the deck's own view.
    QGraphicsView* shown = deck->view();
    DialGraphicsWidget* knob = dial->dialGraphicsWidget();
    // The centre of the knob goes from item to scene to viewport coordinates, then below to deck
    // coordinates for the press and release, and to global ones for the cursor.
    const QPoint at = shown->mapFromScene(knob->mapToScene(knob->rect().center()));
    QWindow* window = deck->windowHandle();
    const QPoint inWindow = shown->viewport()->mapTo(deck.get(), at);
    const int steps = undoStack()->count();
    QCursor::setPos(shown->viewport()->mapToGlobal(at));
    QCoreApplication::processEvents();
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow);
    // Four moves of 10 pixels down; the dial holds the pointer at the press point.
    for (int move = 0; move < 4; ++move) {
        // The target is the same in each round because the pointer is back at the press point by
        // then: four rounds add up to 40 pixels, not 10.
        QCursor::setPos(shown->viewport()->mapToGlobal(at + QPoint(0, 10)));
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow);
    // Only the direction is checked, so the test does not depend on how far the dial turns per
    // pixel.
    EXPECT_LT(vca->floatPropertyValue("volume"), 0.0f);
    EXPECT_EQ(knob->value(), vca->floatPropertyValue("volume"));
    // The whole drag, from press to release, counts as one step, so a single undo returns to 0.
    EXPECT_EQ(undoStack()->count(), steps + 1);
    undoStack()->undo();
    EXPECT_EQ(vca->floatPropertyValue("volume"), 0.0f);
}

TEST_F(VCADeckTest, TheTitleFollowsRenamesOfTheShownVcaOnly)
{
    MixerVCA* first = newVca(QStringLiteral("Ambience"));
    MixerVCA* second = newVca(QStringLiteral("Dialogue"));
    showInDeck(first);
    // Created after the deck shows the VCA, so that the first title is not counted.
    QSignalSpy titles(deck.get(), &DeckWidget::titleChanged);
    edit([&] { first->setName(QStringLiteral("Wind")); });
    EXPECT_EQ(titles.count(), 1);
    EXPECT_EQ(deck->title(), QStringLiteral("Wind"));

    // The tab renames through the accessor the deck hands out.
    std::unique_ptr<PropertyAccessor> accessor(deck->createTitleAccessor(nullptr));
    ASSERT_NE(accessor, nullptr);
    EXPECT_EQ(accessor->object(), first);
    EXPECT_EQ(accessor->propertyName(), QByteArray("name"));

    showInDeck(second);
    ASSERT_EQ(units().size(), 1) << "only the second VCA's unit";
    ASSERT_EQ(dials().size(), 1);
    EXPECT_EQ(dials().first()->propertyAccessor()->object(), second);
    // Drops what the switch to the second VCA emitted; only the rename that follows is to be
    // counted.
    titles.clear();
    edit([&] { first->setName(QStringLiteral("Rain")); });
    // The first VCA is no longer shown, so its new name must not reach the deck.
    EXPECT_EQ(titles.count(), 0);
    EXPECT_EQ(deck->title(), QStringLiteral("Dialogue"));
}

TEST_F(VCADeckTest, ATrackShowsItsVcaAndATrackOfAnotherStripShowsNothing)
{
    MixerVCA* vca = newVca(QStringLiteral("Ambience"));
    Snapshot* snapshot = newSnapshot();
    ASSERT_NE(snapshot, nullptr);
    auto* vcaTrack = project->make<SnapshotTrack>("SnapshotTrack");
    auto* busTrack = project->make<SnapshotTrack>("SnapshotTrack");
    ASSERT_NE(vcaTrack, nullptr);
    ASSERT_NE(busTrack, nullptr);
    // Two tracks of the same class differ only in their strip, one a VCA and the other the
    // fixture's group. The checks below thus show that the strip decides, not the track.
    edit([&] {
        vcaTrack->setMixerStrip(vca);
        busTrack->setMixerStrip(group);
    });
    // Which objects the deck takes.
    EXPECT_TRUE(deck->canShowObject(vca));
    EXPECT_TRUE(deck->canShowObject(vcaTrack));
    EXPECT_FALSE(deck->canShowObject(busTrack));
    EXPECT_FALSE(deck->canShowObject(group));
    EXPECT_FALSE(deck->canShowObject(nullptr));

    showInDeck(vcaTrack);
    // The deck resolves the track to its strip, so the title is the VCA's name.
    EXPECT_EQ(deck->vca(), vca);
    EXPECT_EQ(units().size(), 1);
    EXPECT_EQ(deck->title(), QStringLiteral("Ambience"));

    // Shown without the stack's filter, a track of a bus leaves the deck empty.
    deck->setObject(busTrack);
    // The deck still showed the VCA track until now, so this also checks that the old unit, title
    // and accessor go away.
    EXPECT_TRUE(units().isEmpty());
    EXPECT_EQ(deck->vca(), nullptr);
    EXPECT_TRUE(deck->title().isEmpty());
    EXPECT_EQ(deck->createTitleAccessor(nullptr), nullptr);
}

} // namespace

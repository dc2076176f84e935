// The spatialiser popup's background while several spatialisers are edited together.
#include "PanelsTestSupport.h"

#include "Deck/DeckPanel.h"
#include "Framework/SelectionTint.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/SpatialEffects.h"
#include "Panels/SpatialiserEffectControlsWidget.h"

namespace {

class SpatialiserPopupTintTest : public PanelsTest
{
protected:
    // A spatialiser on the master bus of each event.
    QList<SpatialiserEffect*> addSpatialisers()
    {
        QList<SpatialiserEffect*> made;
        edit([&] {
            for (Event* each : events) {
                if (auto* spatialiser = project->make<SpatialiserEffect>("SpatialiserEffect")) {
                    each->mixer()->masterBus()->effectChain()->addEffect(spatialiser);
                    made << spatialiser;
                }
            }
        });
        return made;
    }
};

TEST_F(SpatialiserPopupTintTest, SeveralSelectedSpatialisersTintThePopup)
{
    const QList<SpatialiserEffect*> spatialisers = addSpatialisers();
    ASSERT_EQ(spatialisers.size(), events.size());
    const QColor plain = styleColor(QStringLiteral("App.Background"));
    ASSERT_NE(selectionTint(plain, true), plain);
    // As the deck does on each selection change: a panel and popup made for what is selected.
    auto shownColour = [&] {
        DeckPanel panel(QStringLiteral("Spatialiser"));
        SpatialiserPopup popup(spatialisers.first(), &panel);
        panel.setContext(editorContext);
        popup.setContext(editorContext);
        QCoreApplication::processEvents();
        return popup.palette().color(QPalette::Window);
    };
    EXPECT_EQ(shownColour(), plain);
    bulkEditAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownColour() == selectionTint(plain, true); }, 5000));
    editorView->editorSelectionModel()->setSelection({ events.first() });
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownColour() == plain; }, 5000));
}

TEST_F(SpatialiserPopupTintTest, AnOpenPopupRetintsAsTheSelectionChanges)
{
    const QList<SpatialiserEffect*> spatialisers = addSpatialisers();
    ASSERT_EQ(spatialisers.size(), events.size());
    const QColor plain = styleColor(QStringLiteral("App.Background"));
    const QColor tinted = selectionTint(plain, true);
    // The deck is rebuilt when the current object changes, not when the selection grows or
    // shrinks around it: one panel and popup stay open meanwhile.
    ManagedObjectSelectionModel* selection = editorView->editorSelectionModel();
    selection->setCurrentAndSelection(events.first());
    DeckPanel panel(QStringLiteral("Spatialiser"));
    SpatialiserPopup popup(spatialisers.first(), &panel);
    panel.setContext(editorContext);
    popup.setContext(editorContext);
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    const auto shown = [&] { return popup.palette().color(QPalette::Window); };
    EXPECT_EQ(shown(), plain);
    QList<ManagedObject*> all;
    for (Event* each : events)
        all << each;
    selection->setSelection(all);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == tinted; }, 5000));
    selection->setSelection({ events.first() });
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == plain; }, 5000));
    selection->setSelection(all);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == tinted; }, 5000));
}

} // namespace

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
};

TEST_F(SpatialiserPopupTintTest, SeveralSelectedSpatialisersTintThePopup)
{
    QList<SpatialiserEffect*> spatialisers;
    edit([&] {
        for (Event* each : events) {
            auto* spatialiser = project->make<SpatialiserEffect>("SpatialiserEffect");
            ASSERT_NE(spatialiser, nullptr);
            each->mixer()->masterBus()->effectChain()->addEffect(spatialiser);
            spatialisers << spatialiser;
        }
    });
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

} // namespace

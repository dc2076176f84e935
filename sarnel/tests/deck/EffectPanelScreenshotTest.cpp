// A screenshot of several effect panels side by side in a deck unit, as the effects deck shows
// them, written to the build folder.
#include "DeckTestSupport.h"

#include "Deck/BuiltInEffectPanels.h"
#include "Deck/ConvolutionReverbEffectPanel.h"
#include "Deck/DeckPanelsLayout.h"
#include "Deck/DeckUnitGraphicsWidget.h"
#include "Deck/LoudnessMeterPanel.h"
#include "Deck/MultibandEqEffectPanel.h"
#include "Model/ConvolutionReverbEffect.h"
#include "Model/LevelEffects.h"
#include "Model/LoudnessMeter.h"
#include "Model/MultibandEqEffect.h"

namespace zevo_test_paths {
// The explicit extern gives the array external linkage; a const array at namespace scope would
// otherwise be local to this translation unit.
extern const char SCREENSHOT_FOLDER[];
}

namespace {

TEST_F(DeckTest, EffectPanelsInAUnit)
{
    view->resize(1900, 230);
    scene->setSceneRect(0, 0, 1900, 230);
    UndoMacroScope edit(QStringLiteral("Add Effects"));
    auto* compressor = project->make<CompressorEffect>("CompressorEffect");
    auto* eq = project->make<MultibandEqEffect>("MultibandEqEffect");
    auto* loudness = project->make<LoudnessMeter>("LoudnessMeter");
    auto* reverb = project->make<ConvolutionReverbEffect>("ConvolutionReverbEffect");
    ASSERT_TRUE(compressor && eq && loudness && reverb);
    // Each insertion goes to index 0, so the chain ends up reversed, with the reverb first and the
    // compressor last. The panels below are added in creation order instead, so the picture does
    // not show the chain's order.
    for (MixerEffect* effect : QList<MixerEffect*>{compressor, eq, loudness, reverb})
        bus->effectChain()->insertEffect(0, effect);
    eq->setPropertyValue("filterTypeB", int(MultibandEqEffect::Peaking));
    eq->setPropertyValue("gainB", 9.0f);
    eq->setPropertyValue("filterTypeD", int(MultibandEqEffect::Highshelf));
    eq->setPropertyValue("gainD", -6.0f);
    auto* unit = new DeckUnitGraphicsWidget(0);
    unit->panelsLayout()->addPanel(new CompressorEffectPanel(compressor));
    unit->panelsLayout()->addPanel(new MultibandEqEffectPanel(eq));
    auto* meter = new LoudnessMeterPanel(loudness);
    unit->panelsLayout()->addPanel(meter);
    unit->panelsLayout()->addPanel(new ConvolutionReverbEffectPanel(reverb));
    scene->addItem(unit);
    unit->setContext(editorContext, ControlContext::SnapshotInDeck);
    unit->setPos(4, 4);
    // The preferred width depends on the panels, so it is asked for after the four have been
    // added. With the offset of 4, the height of 211 ends at 215, inside the scene's 230.
    unit->resize(unit->effectiveSizeHint(Qt::PreferredSize).width(), 211);
    // The values are given by hand, as nothing is playing. The five pairs step by 1 from -25.5 to
    // -21.5, and their second numbers peak at 50.
    meter->updateLevels(-20, -21, -22.5f, -27, -18, {{-25.5f, 20}, {-24.5f, 35}, {-23.5f, 50}, {-22.5f, 42}, {-21.5f, 18}},
        -2.5f, -14);
    // Posted layout and update events have to be delivered before the view is grabbed.
    QCoreApplication::processEvents();
    EXPECT_EQ(unit->panelsLayout()->panels().size(), 4);
    const QString path = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/deck_effect_panels.png");
    EXPECT_TRUE(view->grab().save(path));
    delete unit;
}

} // namespace

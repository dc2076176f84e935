// The panel bases of effects and modulators, and the meters placed on panels: bus meters that
// follow the bus's format and the meter ordering, effect meters and the gain-reduction scale.
#include "DeckTestSupport.h"

#include "Controls/BusMeters.h"
#include "Controls/EffectMeters.h"
#include "Controls/MeterDelegate.h"
#include "Deck/BusMeterPanel.h"
#include "Deck/EffectMeterGraphicsWidget.h"
#include "Deck/EffectsUnitPanel.h"
#include "Deck/ModulationDeckWidget.h"
#include "MeteringSettings.h"
#include "Model/LevelEffects.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerMaster.h"
#include "Model/RandomizerModulator.h"
#include "SoundSystem.h"

#include <QMenu>
#include <QPointer>

#include <cmath>

namespace {

// An effect panel without signals of its own.
class PlainEffectPanel : public EffectsUnitPanel
{
public:
    using EffectsUnitPanel::EffectsUnitPanel;
};

// A minimal concrete panel whose modulator is chosen by the test. Null stands for a panel of
// several modulators, which has no single one to remove.
class RandomPanel : public ModulationDeckWidget
{
public:
    RandomPanel(ManagedObject* modulator)
        : ModulationDeckWidget(QStringLiteral("Random"))
        , mModulator(modulator)
    {
    }
    ManagedObject* modulator() const override { return mModulator; }

private:
    // A QPointer turns null when the modulator is destroyed, so modulator() then returns null
    // instead of a dangling pointer.
    QPointer<ManagedObject> mModulator;
};

class EffectPanelsTest : public DeckTest
{
protected:
    // The macro closes when the function returns, so the insertion is an undo step of its own and
    // later steps do not merge into it.
    CompressorEffect* addCompressor(MixerBus* to)
    {
        UndoMacroScope edit(QStringLiteral("Add Compressor"));
        auto* compressor = project->make<CompressorEffect>("CompressorEffect");
        to->effectChain()->insertEffect(0, compressor);
        return compressor;
    }
    // Zero when there is no meter, so a missing one fails the comparison instead of crashing the
    // test.
    int channelsOf(BusMeterPanel& panel) const { return panel.meter() ? panel.meter()->layout().channelCount : 0; }
};

TEST_F(EffectPanelsTest, AnEffectPanelIsTitledByItsEffectAndKeepsItAlive)
{
    CompressorEffect* compressor = addCompressor(bus);
    ASSERT_NE(compressor, nullptr);
    // Counted after the insertion, so the chain's own hold on the compressor is already in the
    // baseline and the difference is the panel's alone.
    const int references = compressor->referenceCount();
    auto* panel = new PlainEffectPanel(compressor);
    EXPECT_EQ(panel->title(), QStringLiteral("Compressor"));
    EXPECT_EQ(panel->targetObject(), compressor);
    EXPECT_EQ(compressor->referenceCount(), references + 1);
    EXPECT_TRUE(panel->isEffectUsable());
    // The cast goes through the base type because qobject_cast relies on the meta-object.
    // PlainEffectPanel declares none of its own, so it has to be recognised by its base's.
    QGraphicsWidget* asWidget = panel;
    EXPECT_EQ(qobject_cast<EffectsUnitPanel*>(asWidget), panel) << "found by the deck's cast";
    QMenu menu;
    panel->addContextMenuActions(&menu);
    EXPECT_TRUE(menu.actions().isEmpty());
    delete panel;
    EXPECT_EQ(compressor->referenceCount(), references);
}

TEST_F(EffectPanelsTest, AModulatorPanelOffersToRemoveItsModulatorAsOneStep)
{
    // Declared outside the block because the macro has to close before the removal, which is
    // checked as a separate step.
    RandomizerModulator* randomizer = nullptr;
    {
        UndoMacroScope edit(QStringLiteral("Add Modulator"));
        randomizer = project->make<RandomizerModulator>("RandomizerModulator");
        randomizer->attachTo(bus, QStringLiteral("volume"));
    }
    auto* panel = new RandomPanel(randomizer);
    scene->addItem(panel);
    panel->setGeometry(QRectF(40, 40, 120, 100));
    // The point is the centre of the panel: 40 + 120 / 2 = 100 and 40 + 100 / 2 = 90.
    EXPECT_EQ(rightClickMenu(QPointF(100, 90)), QStringList{QStringLiteral("Remove Modulator")});
    panel->removeModulator();
    EXPECT_TRUE(bus->modulatorsForProperty(QStringLiteral("volume")).isEmpty());
    // The stack's index is that of the next command to redo, so the one just done is at index - 1.
    EXPECT_EQ(undoStack()->text(undoStack()->index() - 1), QStringLiteral("Remove Modulator"));
    undoStack()->undo();
    EXPECT_EQ(bus->modulatorsForProperty(QStringLiteral("volume")).size(), 1);

    // A panel of several modulators offers nothing of its own.
    auto* several = new RandomPanel(nullptr);
    scene->addItem(several);
    several->setGeometry(QRectF(200, 40, 120, 100));
    EXPECT_EQ(rightClickMenu(QPointF(260, 90)), QStringList{QStringLiteral("<none>")});
}

TEST_F(EffectPanelsTest, BusMetersFollowTheFormatAndTheOrdering)
{
    MixerBus* master = mixer->masterBus();
    SoundSystem* system = soundSystemForObject(master);
    ASSERT_NE(system, nullptr);
    BusMeterPanel in(false);
    BusMeterPanel out(true);
    EXPECT_EQ(in.title(), QStringLiteral("In"));
    EXPECT_EQ(out.title(), QStringLiteral("Out"));
    // Taken after both panels exist but before they have a bus, so the rise of 4 is two panels
    // with two references each.
    const int unshown = master->referenceCount();
    in.setBus(master);
    out.setBus(master);
    ASSERT_NE(in.meter(), nullptr);
    EXPECT_EQ(master->referenceCount(), unshown + 4) << "each panel and its meter retain the bus";

    // Format numbers against the channels they must give. The surround row takes its count from
    // the sound system, since it depends on the output, and the unknown format -1 falls back to
    // one channel. As that row is last, the stereo override below has to change the meter from 1
    // channel to 2.
    const struct
    {
        const char* name;
        int format;
        int channels;
    } cases[] = {
        {"stereo", 1, 2},
        {"surround: the output's own mode", 2, SoundSystem::channelCountForSpeakerMode(system->speakerMode())},
        {"mono", 0, 1},
        {"5.1", 5, 6},
        {"7.1", 6, 8},
        {"unknown", -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        in.createMeter(c.format);
        EXPECT_EQ(channelsOf(in), c.channels);
    }
    // An override of the input format rebuilds the "In" meter.
    {
        UndoMacroScope edit(QStringLiteral("Override"));
        master->setInputFormatOverridden(true);
        master->setOverridingInputFormat(1);
    }
    EXPECT_EQ(channelsOf(in), 2);
    {
        UndoMacroScope edit(QStringLiteral("Override"));
        // The override flag stays on and just the value changes, so the value by itself must be
        // enough to rebuild the meter.
        master->setOverridingInputFormat(0);
    }
    EXPECT_EQ(channelsOf(in), 1);

    // The meter ordering of the preferences rebuilds both.
    QPointer<MultichannelMeter> before(in.meter());
    // QPointers show that the old meters were destroyed. Comparing raw addresses could mislead,
    // because a new meter may be allocated where the old one was.
    QPointer<MultichannelMeter> outBefore(out.meter());
    MeteringSettings* settings = MeteringSettings::instance();
    const int ordering = settings->meterChannelOrdering();
    // Picks an ordering that differs from the current one, 2 for 0 and 0 for anything else, so
    // that the setting really changes.
    settings->setMeterChannelOrdering(ordering == 0 ? 2 : 0);
    EXPECT_TRUE(before.isNull());
    EXPECT_TRUE(outBefore.isNull());
    EXPECT_NE(in.meter(), nullptr);
    // The settings are a shared instance that outlives this test, so the ordering is put back for
    // the tests that follow.
    settings->setMeterChannelOrdering(ordering);

    // Counted afresh, because the meters have been rebuilt several times since the first count.
    const int shown = master->referenceCount();
    in.setBus(nullptr);
    out.setBus(nullptr);
    EXPECT_EQ(master->referenceCount(), shown - 2);
}

TEST_F(EffectPanelsTest, EffectMetersAndTheGainReductionScale)
{
    CompressorEffect* compressor = addCompressor(bus);
    // The flag chooses the meter class: true gives the multichannel meter, false the compact one
    // checked further down.
    GRMGraphicsWidget grm(compressor, true);
    ASSERT_NE(grm.meter(), nullptr);
    EXPECT_NE(qobject_cast<MultichannelEffectGRM*>(grm.meter()), nullptr);
    grm.resize(40, 150);
    // The last label, 0x221E, is the infinity sign.
    EXPECT_EQ(grm.scaleLabels(), (QStringList{"0", "12", "24", "48", QString(QChar(0x221E))}));
    EXPECT_EQ(gainReductionCurve(), grm.scaleCurve()) << "one curve for every meter";
    EXPECT_EQ(grm.preferredWidth(), grm.meter()->meterWidth() + 20);

    // The make-up gain reaches the meter, also one made later.
    grm.setGainForCompensation(6.0f);
    auto* grmMeter = qobject_cast<EffectGainReductionMeterDelegate*>(grm.meter());
    // The factor is the inverse of the make-up gain as an amplitude: 6 gives 10^(-6/20), about
    // 0.501.
    EXPECT_NEAR(grmMeter->compensationFactor(), std::pow(10.0f, -6.0f / 20.0f), 1e-5);
    // Chooses a format other than the current one to force a rebuild. The delegate is fetched
    // again afterwards, since the old pointer belongs to the replaced meter.
    grm.updateMetersForFormatChange(grm.channelFormat() == 1 ? 0 : 1);
    grmMeter = qobject_cast<EffectGainReductionMeterDelegate*>(grm.meter());
    EXPECT_NEAR(grmMeter->compensationFactor(), std::pow(10.0f, -6.0f / 20.0f), 1e-5);

    // A repeated format does not rebuild.
    QPointer<QObject> same(grm.meter());
    grm.updateMetersForFormatChange(grm.channelFormat());
    EXPECT_EQ(same.data(), grm.meter());

    GRMGraphicsWidget compact(compressor, false);
    EXPECT_NE(qobject_cast<CompactEffectGRM*>(compact.meter()), nullptr);
    EffectOutputMeterGraphicsWidget output(compressor);
    EXPECT_NE(qobject_cast<MultichannelEffectMeter*>(output.meter()), nullptr);

    // An effect in no chain has no meter until a change rebuilds it.
    CompressorEffect* loose = nullptr;
    {
        UndoMacroScope edit(QStringLiteral("Make"));
        loose = project->make<CompressorEffect>("CompressorEffect");
    }
    GRMGraphicsWidget waiting(loose, true);
    // There is no meter to receive the gain yet, so the widget has to remember it. The meter made
    // by the format change then starts with 10^(-12/20), about 0.251.
    waiting.setGainForCompensation(12.0f);
    EXPECT_EQ(waiting.meter(), nullptr);
    waiting.updateMetersForFormatChange(1);
    ASSERT_NE(waiting.meter(), nullptr);
    EXPECT_NEAR(qobject_cast<EffectGainReductionMeterDelegate*>(waiting.meter())->compensationFactor(),
        std::pow(10.0f, -12.0f / 20.0f), 1e-5);
}

} // namespace

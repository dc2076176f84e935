// The generic panel of plug-in effects and sounds and of built-in effects without a panel of
// their own: one control per parameter by type, grouped into columns, and the output meter of
// a processing DSP.
#include "EffectsDeckTestSupport.h"

#include "Controls/DialGraphicsWidget.h"
#include "Deck/DataDropControl.h"
#include "Deck/DeckControls.h"
#include "Deck/DeckGridLayout.h"
#include "Deck/DialControl.h"
#include "Deck/EffectMeterGraphicsWidget.h"
#include "Deck/PluginEffectPanel.h"
#include "Deck/PluginPanelSelection.h"
#include "Deck/PluginSoundPanel.h"
#include "Model/BuiltInEffect.h"
#include "Model/LevelEffects.h"
#include "Model/Runtime/RuntimeBuiltInEffect.h"

#include <QGraphicsLinearLayout>

#include <memory>

namespace {

using namespace effects_deck_test;

// The controls of each column, left to right: "dial:<name>:small|large", "button:<name>",
// "sidechain:<name>", "data:<name>"; columns joined by " | ".
QString describeColumns(DeckPanel* panel)
{
    // Goes down through the first item at each level: the panel's layout holds the row of columns,
    // and each column holds its grid. A missing level gives a marker text, so a failed comparison
    // tells where the structure differs.
    auto* outer = dynamic_cast<QGraphicsLinearLayout*>(panel->layout());
    auto* inner = outer ? dynamic_cast<QGraphicsLinearLayout*>(outer->itemAt(0)) : nullptr;
    if (!inner)
        return QStringLiteral("<no layout>");
    // A row without columns gives an empty text, which is what the case without parameters
    // expects.
    QStringList columns;
    for (int i = 0; i < inner->count(); ++i) {
        auto* column = dynamic_cast<QGraphicsLinearLayout*>(inner->itemAt(i));
        // The stretches either side of the grid are no items of the column.
        auto* grid = column ? dynamic_cast<DeckGridLayout*>(column->itemAt(0)) : nullptr;
        if (!grid)
            return QStringLiteral("<no grid>");
        QStringList controls;
        for (QGraphicsLayoutItem* item : grid->arrangedItems()) {
            // The name comes from the plug-in parameter behind the control's accessor. It stays
            // empty for an item that is no property control or whose accessor belongs to another
            // kind of object.
            auto* control = dynamic_cast<SinglePropertyControlGraphicsWidget*>(item);
            auto* parameter = control && control->propertyAccessor()
                ? qobject_cast<PluginParameter*>(control->propertyAccessor()->object())
                : nullptr;
            const QString name = parameter ? parameter->name() : QString();
            if (auto* dial = dynamic_cast<DeckDialControl*>(item)) {
                // The size is judged by the dial's preferred width, cut to a whole number. A width
                // other than the large diameter counts as small.
                const bool large = int(dial->dialGraphicsWidget()->preferredWidth())
                    == DeckDialControl::dialDiameter(DeckDialControl::Large);
                controls << QStringLiteral("dial:%1:%2").arg(name, large ? QStringLiteral("large") : QStringLiteral("small"));
            } else if (dynamic_cast<SidechainButtonControl*>(item)) {
                // Asked before the plain button, so a control that is both is described as a
                // sidechain.
                controls << QStringLiteral("sidechain:") + name;
            } else if (dynamic_cast<ButtonControl*>(item)) {
                controls << QStringLiteral("button:") + name;
            } else if (dynamic_cast<DataDropControl*>(item)) {
                controls << QStringLiteral("data:") + name;
            } else {
                // An unknown item leaves a mark instead of vanishing, so it makes the comparison
                // fail.
                controls << QStringLiteral("?");
            }
        }
        columns << controls.join(QLatin1Char(' '));
    }
    return columns.join(QStringLiteral(" | "));
}

using PluginEffectPanelTest = PluginPanelTest;

TEST_F(PluginEffectPanelTest, ParametersGoIntoColumnsByTypeWithSmallDialsForMoreThanOne)
{
    // Each row pairs the parameters, as name and type, with the expected columns. Dials come
    // before buttons and sidechains whatever the order given: "On:b, Drive:f" gives the dial
    // first. Data controls get a column before the dials, and buttons fill it up while it has
    // room, as in "data:Table button:On". With "A:d0, B:d0" that column is taken, so the button
    // joins the dial. The size goes by parameters and not by controls: "Keys:d-2, Drive:f" shows a
    // single control, yet its dial is small.
    const struct
    {
        const char* parameters;
        const char* columns;
    } cases[] = {
        { "Drive:f", "dial:Drive:large" },
        { "On:b, Drive:f", "dial:Drive:small button:On" },
        { "Key:d-3, Drive:f", "dial:Drive:small sidechain:Key" },
        { "Table:d0, On:b, Drive:f, Tone:f", "data:Table button:On | dial:Drive:small dial:Tone:small" },
        { "Table:d0, Keys:d-1, Drive:f", "data:Table | dial:Drive:small" },
        { "Keys:d-2, Drive:f", "dial:Drive:small" },
        { "A:d0, B:d0, On:b, Drive:f", "data:A data:B | dial:Drive:small button:On" },
        { "On:b, Off:b, Drive:f, Steps:i4", "button:On button:Off | dial:Drive:small dial:Steps:small" },
        { "", "" },
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since all rows share the same checks.
        SCOPED_TRACE(c.parameters);
        PluginEffect* effect = pluginEffect(descriptions.dsp("Zevo Crusher", 1, QLatin1String(c.parameters)));
        ASSERT_NE(effect, nullptr);
        std::unique_ptr<DeckPanel> panel(createPanelForPluginEffect(effect));
        show(panel.get());
        EXPECT_EQ(describeColumns(panel.get()), QLatin1String(c.columns));
        EXPECT_EQ(panel->title(), effect->uiName()) << "the display name of its plug-in";
        EXPECT_EQ(panel->targetObject(), effect);
        // A removed item belongs to its caller again, so the unique_ptr deletes the panel, and the
        // next row starts without it in the scene.
        scene->removeItem(panel.get());
    }
}

TEST_F(PluginEffectPanelTest, TheOutputMeterComesOnlyWithALoadedProcessingPlugin)
{
    // The two descriptions differ just in the last argument, so the meter can come from nothing
    // else.
    PluginEffect* processing = pluginEffect(descriptions.dsp("Zevo Crusher", 1, QStringLiteral("Drive:f"), true));
    PluginEffect* reading = pluginEffect(descriptions.dsp("Zevo Crusher", 1, QStringLiteral("Drive:f"), false));
    std::unique_ptr<DeckPanel> withMeter(new PluginEffectPanel(processing));
    std::unique_ptr<DeckPanel> withoutMeter(new PluginEffectPanel(reading));
    // The meter is made along with the panel, so it can be counted before the panel is shown.
    EXPECT_EQ(itemsBelow<EffectOutputMeterGraphicsWidget>(withMeter.get()).size(), 1);
    EXPECT_TRUE(itemsBelow<EffectOutputMeterGraphicsWidget>(withoutMeter.get()).isEmpty());

    // In a chain of a project that loads no plug-in: the stored parameters, no meter.
    edit([&] { bus->effectChain()->insertEffect(0, processing); });
    // Confirms the precondition of this part: once in the chain, the effect has no loaded
    // description.
    ASSERT_TRUE(processing->plugin()->description().isNull());
    // The panel is built anew for the changed state. Drive is still found, and as a lone parameter
    // it keeps the large dial.
    std::unique_ptr<DeckPanel> unloaded(new PluginEffectPanel(processing));
    show(unloaded.get());
    EXPECT_EQ(describeColumns(unloaded.get()), QStringLiteral("dial:Drive:large"));
    EXPECT_TRUE(itemsBelow<EffectOutputMeterGraphicsWidget>(unloaded.get()).isEmpty());
}

TEST_F(PluginEffectPanelTest, ABuiltInEffectShowsItsDspParametersOnItsOwnProperties)
{
    auto* distortion = project->make<BuiltInEffect>("DistortionEffect");
    ASSERT_NE(distortion, nullptr);
    // The runtime twin supplies the DSP description and the property name for each parameter
    // index, while the controls have to be bound to the model effect itself.
    RuntimeBuiltInEffect* twin = distortion->runtimeBuiltInEffect();
    ASSERT_NE(twin, nullptr);
    const ZEVO_DSP_DESCRIPTION* dsp = twin->dspDescription();
    ASSERT_NE(dsp, nullptr);
    std::unique_ptr<DeckPanel> panel(new PluginEffectPanel(distortion));
    QStringList expected;
    for (int i = 0; i < dsp->numparameters; ++i)
        expected << twin->propertyName(i);
    QStringList bound;
    for (SinglePropertyControlGraphicsWidget* control : itemsBelow<SinglePropertyControlGraphicsWidget>(panel.get())) {
        ASSERT_NE(control->propertyAccessor(), nullptr);
        EXPECT_EQ(control->propertyAccessor()->object(), distortion);
        bound << QString::fromLatin1(control->propertyAccessor()->propertyName());
    }
    // The panel arranges its controls by type and not by index, so both lists are sorted. Equal
    // lists also show that no property is left out or bound twice.
    std::sort(expected.begin(), expected.end());
    std::sort(bound.begin(), bound.end());
    EXPECT_EQ(bound, expected);
    // The expected count is read from the description: one meter if it has a process callback,
    // none if it has not.
    EXPECT_EQ(itemsBelow<EffectOutputMeterGraphicsWidget>(panel.get()).size(), dsp->process ? 1 : 0);

    // A built-in unit the deck does not build from its description: an empty panel.
    auto* compressor = project->make<CompressorEffect>("CompressorEffect");
    ASSERT_NE(compressor, nullptr);
    // Covers both ways of having no description: no runtime effect at all, or one that returns
    // null.
    ASSERT_EQ(compressor->runtimeBuiltInEffect() ? compressor->runtimeBuiltInEffect()->dspDescription() : nullptr, nullptr);
    std::unique_ptr<DeckPanel> empty(new PluginEffectPanel(compressor));
    EXPECT_TRUE(itemsBelow<SinglePropertyControlGraphicsWidget>(empty.get()).isEmpty());
    EXPECT_TRUE(itemsBelow<EffectOutputMeterGraphicsWidget>(empty.get()).isEmpty());
}

TEST_F(PluginEffectPanelTest, APluginSoundPanelIsTitledByItsPluginAndKeepsItsSound)
{
    PluginSound* sound = pluginSound(descriptions.dsp("Zevo Hum", 0, QStringLiteral("Pitch:f, On:b")));
    ASSERT_NE(sound, nullptr);
    // Taken before the panel exists, so the one extra reference below is the panel's.
    const int before = sound->referenceCount();
    std::unique_ptr<DeckPanel> panel(createPanelForPluginSound(sound));
    EXPECT_NE(dynamic_cast<PluginSoundPanel*>(panel.get()), nullptr);
    EXPECT_EQ(panel->title(), sound->plugin()->displayName());
    EXPECT_EQ(panel->targetObject(), sound);
    EXPECT_EQ(sound->referenceCount(), before + 1) << "the panel keeps its sound";
    show(panel.get());
    EXPECT_EQ(describeColumns(panel.get()), QStringLiteral("dial:Pitch:small button:On"));
    EXPECT_TRUE(itemsBelow<EffectOutputMeterGraphicsWidget>(panel.get()).isEmpty());
    scene->removeItem(panel.get());
    // Destroying the panel has to give its reference back, or the sound would stay referenced
    // after the deck has moved on.
    panel.reset();
    EXPECT_EQ(sound->referenceCount(), before);
}

} // namespace

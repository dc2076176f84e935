// The panels of the simple built-in effects: which controls each shows with which bezel and
// size, the dynamics meters' make-up gain, and the channel mix's faders, which follow the
// grouping and the input format.
#include "DeckTestSupport.h"

#include "Controls/DialGraphicsWidget.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Deck/BuiltInEffectPanels.h"
#include "Deck/DeckControls.h"
#include "Deck/DeckItemHelpers.h"
#include "Deck/DeckFaderControl.h"
#include "Deck/DialControl.h"
#include "Deck/EffectMeterGraphicsWidget.h"
#include "Model/ChannelMixEffect.h"
#include "Model/DelayEffects.h"
#include "Model/FilterEffects.h"
#include "Model/LevelEffects.h"
#include "Model/ModulationEffects.h"
#include "SoundSystem.h"

#include <functional>

namespace {

// A colour that matches none of the three comes back as its "#rrggbb" name, so a failed comparison
// prints the bezel that was really there.
QString bezelName(const QColor& color)
{
    if (color == defaultBezelColor())
        return QStringLiteral("Default");
    if (color == timeBezelColor())
        return QStringLiteral("Time");
    if (color == gainBezelColor())
        return QStringLiteral("Gain");
    return color.name();
}

// "property size bezel" for every dial, and "property" for every button, left to right and
// top to bottom as laid out.
QStringList describeControls(QGraphicsWidget* panel)
{
    struct Placed
    {
        QPointF at;
        QString text;
    };
    QList<Placed> placed;
    for (DeckDialControl* dial : itemsBelow<DeckDialControl>(panel)) {
        // A dial of any size other than Large is reported as small.
        const int diameter = int(dial->dialGraphicsWidget()->preferredWidth());
        const QString size = diameter == DeckDialControl::dialDiameter(DeckDialControl::Large) ? QStringLiteral("large")
                                                                                                 : QStringLiteral("small");
        placed.append({dial->mapToItem(panel, QPointF()),
            QStringLiteral("%1 %2 %3")
                .arg(QString::fromLatin1(dial->propertyAccessor()->propertyName()), size,
                    bezelName(dial->dialGraphicsWidget()->bezelColor()))});
    }
    for (ButtonControl* button : itemsBelow<ButtonControl>(panel))
        placed.append({button->mapToItem(panel, QPointF()), QString::fromLatin1(button->propertyAccessor()->propertyName())});
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        // Rows are bands of 40 units, so controls that differ slightly in height still read left
        // to right. With y at 10 and 35 both fall in band 0 and x decides; with y at 35 and 45 the
        // bands are 0 and 1 and y decides. Moving a control across a multiple of 40 can therefore
        // change the order the tables expect.
        return qRound(a.at.y()) / 40 != qRound(b.at.y()) / 40 ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
    });
    QStringList texts;
    for (const Placed& item : placed)
        texts << item.text;
    return texts;
}

class BuiltInEffectPanelsTest : public DeckTest
{
protected:
    // Effect may be a base class, as the panel table uses MixerEffect for its rows. A null from
    // make() is passed on with nothing inserted, so callers have to check the result before use.
    template<typename Effect>
    Effect* addEffect(const char* entity)
    {
        UndoMacroScope edit(QStringLiteral("Add Effect"));
        auto* effect = project->make<Effect>(entity);
        if (effect)
            bus->effectChain()->insertEffect(0, effect);
        return effect;
    }

    // Shows the panel in the scene at its preferred size, following the editor.
    void show(DeckPanel* panel)
    {
        // The scene takes ownership here, yet a caller may still delete the panel, because a
        // graphics item takes itself out of its scene when destroyed.
        scene->addItem(panel);
        panel->setContext(editorContext, ControlContext::SnapshotInDeck);
        panel->resize(panel->effectiveSizeHint(Qt::PreferredSize).width(), 178);
        // Layout requests are posted events, so they have to run before positions are read;
        // describeControls() could otherwise sort controls that have not been placed yet.
        QCoreApplication::processEvents();
    }
};

TEST_F(BuiltInEffectPanelsTest, EachPanelShowsItsPropertiesWithTheirBezelsAndSizes)
{
    const struct
    {
        const char* entity;
        // Takes a plain QObject so that one signature serves every row; the compressor and limiter
        // panels want their own effect type, hence the casts in their rows.
        std::function<DeckPanel*(QObject*)> make;
        // Given in the order describeControls() returns, so a row fixes the layout as well as the
        // set of controls.
        QStringList controls;
        // Zero leaves the width unchecked.
        double preferredWidth;
    } cases[] = {
        {"ChorusEffect", [](QObject* e) { return new ChorusEffectPanel(e); },
            {"rate large Time", "depth large Default", "mix small Default"}, 0},
        {"FlangerEffect", [](QObject* e) { return new FlangerEffectPanel(e); },
            {"rate large Time", "delay large Time", "mix small Default"}, 0},
        {"ParamEqEffect", [](QObject* e) { return new ParamEqEffectPanel(e); },
            {"centreFrequency large Time", "gain large Gain", "bandwidth small Default"}, 0},
        {"HighpassEffect", [](QObject* e) { return new HighpassEffectPanel(e); },
            {"cutoff large Time", "resonance small Default"}, 80},
        {"LowpassEffect", [](QObject* e) { return new LowpassEffectPanel(e); },
            {"cutoff large Time", "resonance small Default"}, 80},
        {"DelayEffect", [](QObject* e) { return new DelayEffectPanel(e); },
            {"delay large Time", "level large Gain", "feedback large Default", "dryLevel large Gain"}, 0},
        {"CompressorEffect", [](QObject* e) { return new CompressorEffectPanel(qobject_cast<CompressorEffect*>(e)); },
            {"threshold large Default", "ratio small Default", "attackTime small Time", "releaseTime small Time",
                "gain large Gain", "linkChannels", "sidechainEnabled"},
            0},
        {"LimiterEffect", [](QObject* e) { return new LimiterEffectPanel(qobject_cast<LimiterEffect*>(e)); },
            {"boost small Gain", "ceiling large Default", "release small Time", "linkChannels"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entity);
        auto* effect = addEffect<MixerEffect>(c.entity);
        ASSERT_NE(effect, nullptr);
        std::unique_ptr<DeckPanel> panel(c.make(effect));
        show(panel.get());
        EXPECT_EQ(panel->title(), effect->uiName());
        EXPECT_EQ(describeControls(panel.get()), c.controls);
        if (c.preferredWidth > 0) {
            EXPECT_EQ(panel->preferredWidth(), c.preferredWidth);
        }
        // Effects of earlier rows stay in the chain, and some share property names, such as rate
        // or gain, so the names alone would not show a dial bound to the wrong effect.
        for (DeckDialControl* dial : itemsBelow<DeckDialControl>(panel.get()))
            EXPECT_EQ(dial->propertyAccessor()->object(), effect) << "bound to the panel's effect";
    }
}

TEST_F(BuiltInEffectPanelsTest, TheDynamicsMetersFollowTheMakeUpGainNotTheCeiling)
{
    auto* compressor = addEffect<CompressorEffect>("CompressorEffect");
    auto* limiter = addEffect<LimiterEffect>("LimiterEffect");
    ASSERT_TRUE(compressor && limiter);
    // Both gains are set before the panels exist, so the first expectations test the value taken
    // at construction and the later ones test the updates. The numbers used are exact in binary
    // floating point, so plain equality holds.
    compressor->setPropertyValue("gain", 6.0f);
    limiter->setPropertyValue("boost", 3.0f);
    CompressorEffectPanel compressorPanel(compressor);
    LimiterEffectPanel limiterPanel(limiter);
    // value(0) gives null for an empty list, which the assertion below turns into a failure
    // instead of a crash.
    GRMGraphicsWidget* compressorMeter = itemsBelow<GRMGraphicsWidget>(&compressorPanel).value(0);
    GRMGraphicsWidget* limiterMeter = itemsBelow<GRMGraphicsWidget>(&limiterPanel).value(0);
    ASSERT_TRUE(compressorMeter && limiterMeter);
    EXPECT_EQ(compressorMeter->compensationGain(), 6.0f) << "given at once";
    EXPECT_EQ(limiterMeter->compensationGain(), 3.0f);

    compressor->setPropertyValue("gain", 9.5f);
    EXPECT_EQ(compressorMeter->compensationGain(), 9.5f);
    limiter->setPropertyValue("ceiling", -6.0f);
    EXPECT_EQ(limiterMeter->compensationGain(), 3.0f) << "the ceiling is not make-up gain";
    limiter->setPropertyValue("boost", 4.5f);
    EXPECT_EQ(limiterMeter->compensationGain(), 4.5f);
    EXPECT_EQ(compressorPanel.targetObject(), compressor);
}

TEST_F(BuiltInEffectPanelsTest, ChannelLabelsRepeatByTheGroupingsSize)
{
    // Groupings 2 to 5 repeat after 2, 4, 6 and 8 channels: index 3 in grouping 2 is 3 % 2 = 1, so
    // R, and index 15 in grouping 5 is 15 % 8 = 7, so BR. Groupings 0, 1 and 6 give the plain
    // index.
    const struct
    {
        int grouping;
        int index;
        const char* label;
    } cases[] = {
        {0, 0, "0"}, {0, 31, "31"}, {1, 5, "5"}, {2, 0, "L"}, {2, 3, "R"}, {3, 2, "SL"}, {3, 5, "FR"},
        {4, 3, "LFE"}, {4, 6, "FL"}, {4, 7, "FR"}, {5, 6, "BL"}, {5, 15, "BR"}, {6, 4, "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grouping * 100 + c.index);
        EXPECT_EQ(ChannelMixEffectPanel::channelLabel(c.grouping, c.index), QString::fromLatin1(c.label));
    }
}

TEST_F(BuiltInEffectPanelsTest, TheChannelMixShowsAFaderPerInputChannelCaptionedByTheGrouping)
{
    auto* mix = addEffect<ChannelMixEffect>("ChannelMixEffect");
    ASSERT_NE(mix, nullptr);
    mix->setInputFormat(MixerEffect::Stereo);
    // Once shown, the panel belongs to the scene, which cleans it up if an assertion returns
    // early. The delete at the end removes it while the effect and the editor are still there.
    auto* panel = new ChannelMixEffectPanel(mix);
    show(panel);
    const auto shown = [&] {
        QStringList captions;
        for (DeckFaderControl* fader : panel->faders()) {
            if (fader->isVisible())
                captions << fader->captionLabel()->text();
        }
        return captions;
    };
    // All 32 faders exist whatever the input format and are only shown or hidden, so an index into
    // faders() is a channel index.
    ASSERT_EQ(panel->faders().size(), 32);
    EXPECT_EQ(shown(), (QStringList{"0", "1"})) << "grouping None numbers the channels";

    // The grouping is chosen through the drop-down's accessor, as a pick in its list writes it.
    panel->groupingControl()->propertyAccessor()->setValue(2);
    EXPECT_EQ(shown(), (QStringList{"L", "R"}));
    panel->groupingControl()->propertyAccessor()->setValue(3);
    EXPECT_EQ(shown(), (QStringList{"FL", "FR"})) << "relabelled, as many as before";

    mix->setInputFormat(MixerEffect::SevenPointOne);
    panel->groupingControl()->propertyAccessor()->setValue(4);
    // The 7.1 input has eight channels but the grouping has six labels, so indexes 6 and 7 wrap to
    // 0 and 1.
    EXPECT_EQ(shown(), (QStringList{"FL", "FR", "C", "LFE", "SL", "SR", "FL", "FR"}))
        << "5.1 over a 7.1 input repeats FL and FR";
    EXPECT_EQ(panel->faders().at(8)->preferredWidth(), 0) << "a hidden fader closes up";

    SoundSystem* system = soundSystemForObject(mix);
    ASSERT_NE(system, nullptr);
    const int before = shown().size();
    const int mode = system->speakerMode();
    // Picks a mode that differs from the current one, since without a real change the next
    // expectation would prove nothing.
    system->setSpeakerMode(mode == 7 ? 6 : 7);
    EXPECT_EQ(shown().size(), before) << "a 7.1 input does not follow the speakers";
    mix->setInputFormat(MixerEffect::Surround);
    EXPECT_EQ(shown().size(), SoundSystem::channelCountForSpeakerMode(system->speakerMode()));
    // Puts the mode back as it was found; as the format is now Surround, this change is also what
    // the last expectation tests.
    system->setSpeakerMode(mode);
    EXPECT_EQ(shown().size(), SoundSystem::channelCountForSpeakerMode(mode)) << "surround follows the speakers";
    delete panel;
}

} // namespace

// Which plug-ins get a panel drawn for them: a parameter key's name, the identifier and names
// compared exactly, the missing-parameter warning and the generic panel in its place.
#include "EffectsDeckTestSupport.h"

#include "Deck/CustomPluginPanelBinding.h"
#include "Deck/McDSPLimiterEffectPanel.h"
#include "Deck/PluginEffectPanel.h"
#include "Deck/PluginPanelSelection.h"
#include "Deck/SpatialiserPluginPanels.h"
#include "Model/LinkedPluginDescriptions.h"

#include <memory>

namespace {

using namespace effects_deck_test;

// Gives plug-in effects made from parameter lists to the panel code and checks which panel comes
// back. A test either lets createPanelForPluginEffect choose, or asks a panel class for its
// binding through createBinding, which needs no panel. A binding that can display leads to the
// custom class, one that can't to PluginEffectPanel. The result is read from the class name, the
// bound parameters and the warnings caught by two spies on the logging history. SetUp makes the
// spies, so counts start at zero for a test and grow through it.
const char* const kLimiterParameters = "Ceiling:f, Threshold:f, Knee:f, Release:f, Character:i2";

class CustomPluginPanelBindingTest : public PluginPanelTest
{
protected:
    void SetUp() override
    {
        PluginPanelTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so this one has to stop by
        // itself before it uses a half-built fixture.
        ASSERT_FALSE(HasFatalFailure());
        // The spies keep signal arguments as QVariants, so the message type is registered before
        // they are made.
        qRegisterMetaType<LoggingHistory::Message>();
        added = std::make_unique<QSignalSpy>(LoggingHistory::instance(), &LoggingHistory::messageAdded);
        repeated = std::make_unique<QSignalSpy>(LoggingHistory::instance(), &LoggingHistory::occurrenceAdded);
    }

    // Both spies are passed on, so a repeated warning counts whichever of the two signals
    // announces it.
    int warnings(const QString& text) const { return countLogged(*added, *repeated, text); }
    // Every missing-parameter warning since the start, whichever panel wrote it.
    int customPanelWarnings() const
    {
        int count = 0;
        for (const QSignalSpy* spy : { added.get(), repeated.get() }) {
            for (const QList<QVariant>& call : *spy) {
                // QList::value gives an invalid QVariant for a call without arguments, and that
                // becomes a default Message instead of an access out of range.
                if (call.value(0).value<LoggingHistory::Message>().text.startsWith(
                        QLatin1String("Unable to display custom effect UI")))
                    ++count;
            }
        }
        return count;
    }

    std::unique_ptr<QSignalSpy> added;
    std::unique_ptr<QSignalSpy> repeated;
};

TEST_F(CustomPluginPanelBindingTest, AKeyNamesItsParameterByTheDotAndBlankRule)
{
    // "_dot_" becomes a full stop and another underscore a blank: "Atten_dot__Mode" is "Atten",
    // ".", the blank from the remaining underscore, then "Mode". The underscore in front of "3D"
    // leaves no blank, as a C++ identifier can't begin with a digit. Names cut short, as in
    // "Doppler_Intensi", stay cut.
    const struct
    {
        const char* key;
        const char* name;
    } cases[] = {
        { "Reverb_LP", "Reverb LP" },
        { "Atten_dot__Mode", "Atten. Mode" },
        { "_3D_Min_Distance", "3D Min Distance" },
        { "Doppler_Intensi", "Doppler Intensi" },
        { "Gain", "Gain" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CustomPluginPanelBinding::parameterNameForKey(QLatin1String(c.key)), QLatin1String(c.name)) << c.key;
}

TEST_F(CustomPluginPanelBindingTest, TheLinkedLimiterGetsItsOwnPanelAndUnknownPluginsTheGenericOne)
{
    const ZEVO_DSP_DESCRIPTION* limiter = nullptr;
    for (const ZEVO_DSP_DESCRIPTION* linked : linkedPluginDescriptions()) {
        if (QLatin1String(linked->name) == QLatin1String("McDSP ML1 Limiter"))
            limiter = linked;
    }
    ASSERT_NE(limiter, nullptr);
    std::unique_ptr<DeckPanel> own(createPanelForPluginEffect(pluginEffect(limiter)));
    EXPECT_STREQ(own->metaObject()->className(), "McDSPLimiterEffectPanel");

    std::unique_ptr<DeckPanel> generic(
        createPanelForPluginEffect(pluginEffect(descriptions.dsp("Zevo Crusher", 1, QStringLiteral("Bits:f")))));
    // The generic panel is recognised by a cast, because its meta-object reports the name of a
    // base class.
    EXPECT_NE(dynamic_cast<PluginEffectPanel*>(generic.get()), nullptr);
    EXPECT_EQ(customPanelWarnings(), 0) << "an unknown plug-in is no fault";
}

TEST_F(CustomPluginPanelBindingTest, AMissingParameterIsWarnedOnEachBuildByItsKeyAndGivesTheGenericPanel)
{
    // Release alone is left out; the identifier and the other four names are right, so the warning
    // can have one cause.
    PluginEffect* effect = pluginEffect(
        descriptions.dsp("McDSP ML1 Limiter", 1, QStringLiteral("Ceiling:f, Threshold:f, Knee:f, Character:i2")));
    const QString warning
        = QStringLiteral("Unable to display custom effect UI 'McDSPLimiterEffectPanel' due to missing parameter \"Release\"");
    // The same effect is built twice, and the count has to be 1 after the first pass and 2 after
    // the second: the warning isn't held back once it has been given.
    for (int build = 1; build <= 2; ++build) {
        std::unique_ptr<DeckPanel> panel(createPanelForPluginEffect(effect));
        EXPECT_NE(dynamic_cast<PluginEffectPanel*>(panel.get()), nullptr);
        EXPECT_STREQ(panel->metaObject()->className(), "EffectsUnitPanel") << "the generic panel has no class of its own";
        EXPECT_EQ(warnings(warning), build);
    }
    EXPECT_EQ(customPanelWarnings(), 2) << "no other line";
}

TEST_F(CustomPluginPanelBindingTest, TheWarningNamesTheKeyAsDeclaredAndStopsAtTheFirstMissingOne)
{
    // Atten. Mode without its full stop, and every later parameter missing as well.
    PluginEffect* effect = pluginEffect(descriptions.dsp("3Dception Source", 1, QStringLiteral("Min Dist:f, Max Dist:f, Atten Mode:i2")));
    // No panel is built here, so the warning comes from matching the parameters and not from
    // drawing.
    const CustomPluginPanelBinding binding = TwoBigEars3DceptionPanel::createBinding(effect->plugin());
    EXPECT_FALSE(binding.canDisplay());
    ASSERT_EQ(customPanelWarnings(), 1);
    EXPECT_EQ(warnings(QStringLiteral(
                  "Unable to display custom effect UI 'TwoBigEars3DceptionPanel' due to missing parameter \"Atten_dot__Mode\"")),
        1);
    // A binding that fails still holds what it found before the gap: Min Dist is bound, while the
    // key that stopped the search gives null.
    EXPECT_EQ(binding.parameter(TwoBigEars3DceptionPanel::Min_Dist), parameterNamed(effect, QStringLiteral("Min Dist")));
    EXPECT_EQ(binding.parameter(TwoBigEars3DceptionPanel::Atten_dot__Mode), nullptr);
}

TEST_F(CustomPluginPanelBindingTest, IdentifiersAndNamesMatchOnlyWithTheirLetterCase)
{
    // With all parameters present, the letter case of the identifier is the one reason left for
    // the refusal.
    PluginEffect* wrongCase = pluginEffect(descriptions.dsp("mcdsp ml1 limiter", 1, QLatin1String(kLimiterParameters)));
    EXPECT_FALSE(McDSPLimiterEffectPanel::createBinding(wrongCase->plugin()).canDisplay());
    EXPECT_EQ(customPanelWarnings(), 0) << "another identifier is another plug-in: no warning";

    // Here the identifier fits and "release" doesn't equal "Release", so the plug-in is known and
    // the gap is worth a warning.
    PluginEffect* lowerName = pluginEffect(
        descriptions.dsp("McDSP ML1 Limiter", 1, QStringLiteral("Ceiling:f, Threshold:f, Knee:f, release:f, Character:i2")));
    EXPECT_FALSE(McDSPLimiterEffectPanel::createBinding(lowerName->plugin()).canDisplay());
    EXPECT_EQ(warnings(QStringLiteral(
                  "Unable to display custom effect UI 'McDSPLimiterEffectPanel' due to missing parameter \"Release\"")),
        1);
}

TEST_F(CustomPluginPanelBindingTest, ExtraParametersAreLeftOutAndTheFirstOfTwoEqualNamesIsBound)
{
    PluginEffect* effect = pluginEffect(descriptions.dsp(
        "McDSP ML1 Limiter", 1, QStringLiteral("Ceiling:f, Threshold:f, Knee:f, Release:f, Character:i2, Release:f, Mojo:f")));
    const CustomPluginPanelBinding binding = McDSPLimiterEffectPanel::createBinding(effect->plugin());
    ASSERT_TRUE(binding.canDisplay());
    const QList<PluginParameter*> parameters = effect->plugin()->pluginParameters();
    // The indexes used below rest on this size: Release is at 3 and again at 5, Mojo at 6.
    ASSERT_EQ(parameters.size(), 7);
    EXPECT_EQ(binding.parameter(McDSPLimiterEffectPanel::Release), parameters.at(3));
    std::unique_ptr<DeckPanel> panel(createPanelForPluginEffect(effect));
    ASSERT_STREQ(panel->metaObject()->className(), "McDSPLimiterEffectPanel");
    QSet<QObject*> bound;
    for (SinglePropertyControlGraphicsWidget* control : itemsBelow<SinglePropertyControlGraphicsWidget>(panel.get())) {
        // Controls without an accessor are passed over; the others give the parameter they edit.
        if (control->propertyAccessor())
            bound.insert(control->propertyAccessor()->object());
    }
    EXPECT_FALSE(bound.contains(parameters.at(5)));
    EXPECT_FALSE(bound.contains(parameters.at(6)));
    // Without this check the two above would also pass for a panel that bound nothing.
    EXPECT_TRUE(bound.contains(parameters.at(3)));
}

TEST_F(CustomPluginPanelBindingTest, APluginWithoutItsLibraryGetsTheGenericPanelSilently)
{
    PluginEffect* effect = pluginEffect(descriptions.dsp("McDSP ML1 Limiter", 1, QLatin1String(kLimiterParameters)));
    // Placed in a chain of a project whose sound system loads no plug-in, the record finds none.
    edit([&] { bus->effectChain()->insertEffect(0, effect); });
    // The test rests on this: the identifier and parameters given above would be enough for the
    // limiter's panel, but after the insertion the plug-in has no description to match.
    ASSERT_TRUE(effect->plugin()->description().isNull());
    std::unique_ptr<DeckPanel> panel(createPanelForPluginEffect(effect));
    EXPECT_NE(dynamic_cast<PluginEffectPanel*>(panel.get()), nullptr);
    EXPECT_EQ(customPanelWarnings(), 0);
}

} // namespace

// The panels drawn for known plug-ins of other firms: each plug-in gets its own class, and the
// panels' own behaviour: the car-data drop zone's file type, choice texts, the voice type
// buttons and the mode sections of the advanced voice changer.
#include "EffectsDeckTestSupport.h"

#include "Controls/ButtonGroup.h"
#include "Controls/ButtonGroupGraphicsWidget.h"
#include "Controls/DropdownGraphicsWidget.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Deck/AudioGamingPanels.h"
#include "Deck/DataDropControl.h"
#include "Deck/DeckControls.h"
#include "Deck/DehumaniserPanels.h"
#include "Deck/GoogleVRPanels.h"
#include "Deck/PluginPanelSelection.h"
#include "Model/LinkedPluginDescriptions.h"

#include <QTemporaryDir>

#include <memory>

namespace {

using namespace effects_deck_test;

// Builds the panels of known plug-ins and works the controls inside them. A test gets an effect or
// a sound from knownEffect or from a linked description, hands it to createPanelForPluginEffect or
// createPanelForPluginSound, and finds the controls in the result with itemsBelow. It then
// compares what they show or write with the plug-in's parameters. A panel has to be shown in the
// scene before a control in it can be clicked. The lookup by name gives null when no linked
// plug-in has that name.
const ZEVO_DSP_DESCRIPTION* linked(const char* name)
{
    for (const ZEVO_DSP_DESCRIPTION* description : linkedPluginDescriptions()) {
        if (QLatin1String(description->name) == QLatin1String(name))
            return description;
    }
    return nullptr;
}

class CustomPluginPanelsTest : public PluginPanelTest
{
protected:
    void SetUp() override
    {
        PluginPanelTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        widenView();
    }

    // Presses and releases at the item's centre in scene coordinates, so the item must already be
    // in the scene and have its final size.
    void clickItem(QGraphicsWidget* item)
    {
        const QPointF at = item->mapToScene(item->rect().center());
        press(at);
        release(at);
    }

    // The drop-down bound to the named parameter.
    static DropdownControl* dropdownOf(QGraphicsWidget* panel, const QString& parameter)
    {
        for (DropdownControl* control : itemsBelow<DropdownControl>(panel)) {
            // An accessor on something other than a plug-in parameter gives null here, just as a
            // missing accessor does, and the drop-down is skipped.
            auto* bound = control->propertyAccessor()
                ? qobject_cast<PluginParameter*>(control->propertyAccessor()->object())
                : nullptr;
            if (bound && bound->name() == parameter)
                return control;
        }
        // Null tells the caller that no drop-down edits this parameter, so it has to be checked
        // before use.
        return nullptr;
    }
};

TEST_F(CustomPluginPanelsTest, EachKnownPluginGetsThePanelOfItsOwnClass)
{
    const struct
    {
        const char* identifier;
        const char* panelClass;
    } cases[] = {
        { "Google GVR Source", "GoogleVRSourcePanel" },
        { "Google GVR Listener", "GoogleVRListenerPanel" },
        { "Google GVR Soundfield", "GoogleVRSoundfieldPanel" },
        { "RealSpace eXHQ 3D Audio", "VisiSonicsSpatialiserPanel" },
        { "KROTOS Dehumaniser Live Simple", "DehumaniserPanel" },
        { "KROTOS Dehumaniser Live Adv", "DehumaniserAdvancedPanel" },
        { "dear reality dearVR Reverb", "DearVRReverbPanel" },
        { "dear reality dearVR Source", "DearVRSpatializerPanel" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        PluginEffect* effect = knownEffect(c.identifier);
        ASSERT_NE(effect, nullptr);
        std::unique_ptr<DeckPanel> panel(createPanelForPluginEffect(effect));
        // The meta-object names the most derived class that has one of its own, so a generic panel
        // in place of the expected one shows up here.
        EXPECT_STREQ(panel->metaObject()->className(), c.panelClass);
        EXPECT_EQ(panel->targetObject(), effect);
        show(panel.get());
        // Every control is bound to a parameter of the effect's own plug-in.
        for (SinglePropertyControlGraphicsWidget* control : itemsBelow<SinglePropertyControlGraphicsWidget>(panel.get())) {
            // Controls with no accessor, or with one on another kind of object, come out as null
            // and are not compared.
            auto* parameter = control->propertyAccessor()
                ? qobject_cast<PluginParameter*>(control->propertyAccessor()->object())
                : nullptr;
            if (parameter) {
                // Comparing the owner catches a control bound to a parameter of the same name on
                // another plug-in.
                EXPECT_EQ(parameter->plugin(), effect->plugin());
            }
        }
        // The scene owns its items; removeItem gives the panel back, so the unique_ptr is its
        // owner again when the pass ends and the next panel is shown alone.
        scene->removeItem(panel.get());
    }
    // The flag tells effects from sounds, which go through different functions: the limiter and
    // 3Dception are effects, AudioWeather and AudioMotors are sounds.
    const struct
    {
        const char* name;
        const char* panelClass;
        bool effect;
    } linkedCases[] = {
        { "McDSP ML1 Limiter", "McDSPLimiterEffectPanel", true },
        { "3Dception Source", "TwoBigEars3DceptionPanel", true },
        { "AudioGaming AudioWeather", "AudioGamingAudioWeatherPanel", false },
        { "AudioGaming AudioMotors", "AudioGamingAudioMotorsPanel", false },
    };
    for (const auto& c : linkedCases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(linked(c.name), nullptr);
        // The conditional runs one branch only, so a sound's description never reaches
        // pluginEffect, nor an effect's pluginSound.
        std::unique_ptr<DeckPanel> panel(c.effect ? createPanelForPluginEffect(pluginEffect(linked(c.name)))
                                                  : createPanelForPluginSound(pluginSound(linked(c.name))));
        EXPECT_STREQ(panel->metaObject()->className(), c.panelClass);
        show(panel.get());
        // An image that isn't null shows that the panel can be painted with the linked plug-in's
        // own parameters.
        EXPECT_FALSE(grab().isNull());
        scene->removeItem(panel.get());
    }
}

TEST_F(CustomPluginPanelsTest, TheCarDataZoneTakesOnlyItsFileTypeIntoTheParameter)
{
    PluginSound* sound = pluginSound(linked("AudioGaming AudioMotors"));
    ASSERT_NE(sound, nullptr);
    std::unique_ptr<DeckPanel> panel(createPanelForPluginSound(sound));
    ASSERT_STREQ(panel->metaObject()->className(), "AudioGamingAudioMotorsPanel");
    QList<DataDropControl*> zones = itemsBelow<DataDropControl>(panel.get());
    // The size is asserted because first() on an empty list is not allowed.
    ASSERT_EQ(zones.size(), 1);
    DataDropZone* zone = zones.first()->dropZone();
    EXPECT_EQ(zone->filePatterns(), QStringList{ QStringLiteral("*.agp") });
    // The folder and its contents are deleted when this object goes out of scope, so it has to
    // outlive the reading of the file.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString car = folder.filePath(QStringLiteral("sports.agp"));
    QFile file(car);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("engine table");
    // Closing writes out the buffered bytes; the zone reads the file by its path afterwards.
    file.close();
    EXPECT_TRUE(zone->acceptsFile(car));
    EXPECT_FALSE(zone->acceptsFile(folder.filePath(QStringLiteral("sports.wav"))));
    EXPECT_FALSE(zone->acceptsFile(folder.filePath(QStringLiteral("sports.AGP"))));
    {
        // The inner braces end the undo macro before the parameter is looked at.
        UndoMacroScope drop(QStringLiteral("Set Data"));
        zone->setDataFromFile(car);
    }
    auto* carData = qobject_cast<DataPluginParameter*>(parameterNamed(sound, QStringLiteral("Car Data")));
    ASSERT_NE(carData, nullptr);
    // The parameter keeps two things: the full path the data came from and the bytes themselves,
    // here the twelve of "engine table" without a closing zero.
    EXPECT_EQ(carData->sourceFileName(), car);
    EXPECT_EQ(carData->value().toByteArray(), QByteArrayLiteral("engine table"));
}

TEST_F(CustomPluginPanelsTest, TheSpatialiserChoicesShowTheirOwnTexts)
{
    PluginEffect* effect = knownEffect("RealSpace eXHQ 3D Audio");
    ASSERT_NE(effect, nullptr);
    // The values are set before the panel exists, so the drop-downs have to pick them up while
    // they are being built. Reverb Amount isn't set here and shows the text for the value it
    // already has.
    edit([&] {
        parameterNamed(effect, QStringLiteral("Attenuation"))->setValue(7);
        parameterNamed(effect, QStringLiteral("Room Scale"))->setValue(0);
    });
    std::unique_ptr<DeckPanel> panel(createPanelForPluginEffect(effect));
    // The texts belong to this class, so nothing below would mean much for another panel.
    ASSERT_STREQ(panel->metaObject()->className(), "VisiSonicsSpatialiserPanel");
    show(panel.get());
    const struct
    {
        const char* parameter;
        const char* shown;
        int count;
    } cases[] = { { "Attenuation", "Off", 8 }, { "Room Scale", "XS", 6 }, { "Reverb Amount", "Extra Dry", 8 } };
    // Attenuation has eight texts, indexes 0 to 7, and the value 7 shows "Off"; Room Scale has
    // six, and 0 shows "XS".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        DropdownControl* control = dropdownOf(panel.get(), QLatin1String(c.parameter));
        ASSERT_NE(control, nullptr);
        DropdownGraphicsWidget* dropdown = control->dropdown();
        EXPECT_EQ(dropdown->count(), c.count);
        EXPECT_EQ(dropdown->itemText(dropdown->currentIndex()), QLatin1String(c.shown));
    }
    // The caption differs from the parameter's name: it is found as "Reverb Amount" and displayed
    // as "Reverb".
    EXPECT_EQ(parameterNamed(effect, QStringLiteral("Reverb Amount"))->descriptor("value")->displayName(),
        QStringLiteral("Reverb"));
}

TEST_F(CustomPluginPanelsTest, TheVoiceTypeButtonsSetTheType)
{
    PluginEffect* effect = knownEffect("KROTOS Dehumaniser Live Simple");
    std::unique_ptr<DeckPanel> panel(createPanelForPluginEffect(effect));
    ASSERT_STREQ(panel->metaObject()->className(), "DehumaniserPanel");
    show(panel.get());
    QList<ButtonGroupControl*> groups = itemsBelow<ButtonGroupControl>(panel.get());
    ASSERT_EQ(groups.size(), 1);
    ButtonGroup* group = groups.first()->buttonGroup()->group();
    PluginParameter* type = parameterNamed(effect, QStringLiteral("Type"));
    // Going down to 0 makes the last click change the type back from 1. Had 0 come first, it could
    // have passed without a write if the type started there.
    for (int value : { 2, 1, 0 }) {
        SimpleButtonGraphicsWidget* button = nullptr;
        // The button is looked up by its id, the value it stands for, so its place in the group
        // doesn't matter.
        for (SimpleButtonGraphicsWidget* each : group->buttons()) {
            if (group->id(each) == value)
                button = each;
        }
        ASSERT_NE(button, nullptr) << value;
        clickItem(button);
        EXPECT_EQ(type->value().toInt(), value);
    }
}

TEST_F(CustomPluginPanelsTest, TheModeSelectorShowsOneSectionAndEveryNewPanelStartsAtTheFirst)
{
    PluginEffect* effect = knownEffect("KROTOS Dehumaniser Live Adv");
    // Makes a new panel for the same effect and passes it on as its own class, which is needed to
    // reach the selector and the sections. A panel of another class gives null, and the caller
    // asserts against that.
    auto makePanel = [&] {
        std::unique_ptr<DeckPanel> made(createPanelForPluginEffect(effect));
        return std::unique_ptr<DehumaniserAdvancedPanel>(dynamic_cast<DehumaniserAdvancedPanel*>(made.release()));
    };
    std::unique_ptr<DehumaniserAdvancedPanel> panel = makePanel();
    ASSERT_NE(panel, nullptr);
    show(panel.get());
    // Returns the indexes of the visible sections and, on the way, checks that a hidden one asks
    // for no room, as it would otherwise leave a gap in the panel. EXPECT is used since an ASSERT
    // can't stand in a lambda that returns a value.
    auto shown = [](DehumaniserAdvancedPanel* p) {
        QList<int> visible;
        for (int i = 0; i < p->modeSections().size(); ++i) {
            QGraphicsWidget* section = p->modeSections().at(i);
            if (section->isVisible())
                visible << i;
            else
                EXPECT_EQ(section->effectiveSizeHint(Qt::PreferredSize), QSizeF(0, 0)) << i;
        }
        return visible;
    };
    ASSERT_EQ(panel->modeSections().size(), 5);
    EXPECT_EQ(panel->modeSelector()->itemText(3), QStringLiteral("Flanger / Chorus"));
    EXPECT_EQ(panel->modeSelector()->currentIndex(), 0);
    EXPECT_EQ(shown(panel.get()), QList<int>{ 0 });
    // Selector and sections share their numbering: index 3, "Flanger / Chorus", must leave section
    // 3 visible and hide the other four.
    panel->modeSelector()->setCurrentIndex(3);
    EXPECT_EQ(shown(panel.get()), QList<int>{ 3 });
    // The counterpart to the zero size of hidden sections: once shown, a section has to get its
    // width back.
    EXPECT_GT(panel->modeSections().at(3)->effectiveSizeHint(Qt::PreferredSize).width(), 0);
    // The flanger's section: its switch, its waveform choice and seven dials.
    EXPECT_EQ(itemsBelow<DeckDialControl>(panel->modeSections().at(3)).size(), 7);
    EXPECT_EQ(itemsBelow<DropdownControl>(panel->modeSections().at(3)).size(), 1);
    // The first panel, left at index 3, is taken out of the scene and destroyed before the second
    // is made, so nothing of it can be reused.
    scene->removeItem(panel.get());
    panel.reset();
    std::unique_ptr<DehumaniserAdvancedPanel> rebuilt = makePanel();
    // The effect is the same one as before, so a start at 0 shows that the chosen mode belongs to
    // the panel and isn't kept in the effect. The new panel isn't put into the scene; visibility
    // and size hints can be read without one.
    EXPECT_EQ(rebuilt->modeSelector()->currentIndex(), 0);
    EXPECT_EQ(shown(rebuilt.get()), QList<int>{ 0 });
}

} // namespace

// The effects deck: the rack mirrors the shown bus's chain through edits and undo, with the
// placeholders either side of the fader; a placeholder's press opens the menu that inserts on
// its side; the same bus again keeps selection and units; bypassed units dim; every effect
// class gets its panel; a screenshot of a generated bus.
#include "EffectsDeckTestSupport.h"

#include "Commands/SendCommands.h"
#include "Controls/ExpandingGraphicsViewWithLinearLayout.h"
#include "Framework/SelectionTint.h"
#include "Model/MixerInput.h"
#include "Deck/BuiltInEffectPanels.h"
#include "Deck/BusMeterPanel.h"
#include "Deck/ConvolutionReverbEffectPanel.h"
#include "Deck/MultibandEqEffectPanel.h"
#include "Panels/ThreeEQEffectPanel.h"
#include "Deck/DeckPanelsLayout.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Deck/DeckUnitGraphicsWidget.h"
#include "Deck/EffectsUnitPanel.h"
#include "Deck/PluginEffectPanel.h"
#include "Model/EventMixer.h"
#include "Model/LevelEffects.h"
#include "Model/MixerBusFader.h"
#include "Model/MixerSend.h"
#include "Model/MultibandEqEffect.h"
#include "Model/RandomizerModulator.h"
#include "Panels/MixerFaderPanel.h"
#include "Panels/PannerPanels.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>

#include <functional>

namespace zevo_test_paths {
// A const object at namespace scope has internal linkage by default, so `extern` is what ties this
// name to the one array defined in another translation unit.
extern const char SCREENSHOT_FOLDER[];
}

namespace {

// Walks one bus through four edits (two inserts, a move and a delete) and compares the rack with
// the chain after each one. The undo and redo loops then retrace the same four steps, so every
// intermediate state is checked in both directions, not only the end states.
TEST_F(EffectsDeckTest, TheRackFollowsTheChainThroughEditsAndUndo)
{
    MixerGroup* music = projectGroup(QStringLiteral("Music"));
    ASSERT_NE(music, nullptr);
    deck->setObject(music);
    EXPECT_EQ(deck->title(), QStringLiteral("Music"));
    EffectChain* chain = music->effectChain();
    // Compares whole lists, so the rack has to hold the same effect objects in the same order. A
    // reorder that the rack missed fails here even though the number of units still matches.
    auto mirrors = [&] { return rackEffects() == chain->effects(); };
    ASSERT_EQ(chain->effects().size(), 1) << "a new bus holds its fader";
    EXPECT_TRUE(mirrors());
    EXPECT_EQ(row(), (QStringList{ "pre", "rack", "post" }));
    EXPECT_NE(dynamic_cast<MixerFaderPanel*>(deck->units().first()->effectPanel()), nullptr);

    auto* compressor = insert<CompressorEffect>("CompressorEffect", music, 0);
    EXPECT_TRUE(mirrors());
    // The compressor went in at index 0 and pushed the fader to index 1. The side before the fader
    // is now occupied, so its placeholder goes, while the empty side after the fader keeps its
    // own.
    EXPECT_EQ(row(), (QStringList{ "rack", "post" }));
    auto* eq = insert("MultibandEqEffect", music, 2);
    EXPECT_TRUE(mirrors());
    // With the compressor before the fader and the equaliser after it, neither side is empty and
    // neither placeholder is left.
    EXPECT_EQ(row(), (QStringList{ "rack" }));
    // Taking the compressor off the front leaves the fader first with both effects behind it, so
    // only the placeholder before the fader comes back.
    edit([&] { chain->moveEffect(0, 2); });
    EXPECT_TRUE(mirrors());
    EXPECT_EQ(chain->effects().first()->metaObject()->className(), QStringLiteral("MixerBusFader"));
    EXPECT_EQ(row(), (QStringList{ "pre", "rack" }));
    // Deletes the effect through the object itself and not through a call on the chain; the rack
    // has to notice the removal all the same, leaving the fader and the compressor.
    edit([&] { eq->deleteObject(); });
    EXPECT_TRUE(mirrors());
    EXPECT_EQ(rackEffects().size(), 2);
    // One pass for each of the four edits above, which ends at the bus holding only its fader,
    // with both placeholders shown again.
    for (int step = 0; step < 4; ++step) {
        undoStack()->undo();
        EXPECT_TRUE(mirrors()) << "undo " << step;
    }
    EXPECT_EQ(rackEffects().size(), 1);
    EXPECT_EQ(row(), (QStringList{ "pre", "rack", "post" }));
    for (int step = 0; step < 4; ++step) {
        undoStack()->redo();
        EXPECT_TRUE(mirrors()) << "redo " << step;
    }
    Q_UNUSED(compressor);
}

// Checks which objects the deck accepts, then shows a project bus, an event's master bus and
// nothing in turn, since the title accessor, the bus's event and the visibility of the views
// depend on which of these is shown.
TEST_F(EffectsDeckTest, WhatTheDeckShowsForBusesTracksAndAnythingElse)
{
    MixerGroup* music = projectGroup(QStringLiteral("Music"));
    EXPECT_TRUE(deck->canShowObject(music));
    EXPECT_TRUE(deck->canShowObject(bus)) << "an event's master bus";
    EXPECT_FALSE(deck->canShowObject(event->mixerInput()));
    EXPECT_FALSE(deck->canShowObject(event));
    EXPECT_FALSE(deck->canShowObject(nullptr));

    deck->setObject(music);
    EXPECT_EQ(deck->busEvent(), nullptr);
    // The accessor is created with no parent, so the test takes ownership and the unique_ptr
    // deletes it.
    std::unique_ptr<PropertyAccessor> rename(deck->createTitleAccessor(nullptr));
    ASSERT_NE(rename, nullptr);
    EXPECT_EQ(rename->value().toString(), QStringLiteral("Music"));
    EXPECT_EQ(deck->pannerUnit()->panelsLayout()->panels().size(), 2);
    // `value()` yields null for an index past the end, and a dynamic_cast of null is null, so a
    // panel list that is too short fails this expectation instead of reading out of bounds.
    EXPECT_NE(dynamic_cast<StereoPannerPanel*>(deck->pannerUnit()->panelsLayout()->panels().value(0)), nullptr);
    EXPECT_NE(dynamic_cast<SurroundPannerPanel*>(deck->pannerUnit()->panelsLayout()->panels().value(1)), nullptr);
    EXPECT_EQ(deck->inputMeterPanel()->bus(), music);
    EXPECT_TRUE(deck->view()->isVisible());

    deck->setObject(bus);
    EXPECT_EQ(deck->busEvent(), event);
    EXPECT_EQ(deck->createTitleAccessor(nullptr), nullptr) << "a master bus keeps its name";

    // Null is a valid object to show: it empties the bus, the title and the units, and hides both
    // the main view and the input side view.
    deck->setObject(nullptr);
    EXPECT_EQ(deck->bus(), nullptr);
    EXPECT_EQ(deck->title(), QString());
    EXPECT_TRUE(deck->units().isEmpty());
    EXPECT_FALSE(deck->view()->isVisible());
    EXPECT_FALSE(deck->inputSideView()->isVisible());
}

TEST_F(EffectsDeckTest, AMusicBusRenamedRenamesTheDeckTitle)
{
    MixerGroup* music = projectGroup(QStringLiteral("Music"));
    deck->setObject(music);
    // The spy is created after the bus is shown, so a title change caused by showing it is not
    // counted. The check below asks for at least one signal, because repeated announcements of the
    // same rename do no harm.
    QSignalSpy retitled(deck.get(), &DeckWidget::titleChanged);
    edit([&] { music->setPropertyValue("name", QStringLiteral("Score")); });
    EXPECT_GE(retitled.size(), 1);
    EXPECT_EQ(deck->title(), QStringLiteral("Score"));
}

// Each pass uses the placeholder whose position matches and picks the same menu entry. Position 0
// turns the lone fader into compressor, fader; position 1 then gives compressor, fader,
// compressor. Both sides are then filled, which is why the row ends as the rack alone.
TEST_F(EffectsDeckTest, APlaceholderPressInsertsOnItsSideOfTheFader)
{
    MixerGroup* music = projectGroup(QStringLiteral("Music"));
    deck->setObject(music);
    EffectChain* chain = music->effectChain();
    for (int position : { 0, 1 }) {
        SCOPED_TRACE(position);
        EffectsDummyPlaceHolder* placeholder = nullptr;
        // The placeholder is looked up afresh in each pass because the insert of the pass before
        // changed the row.
        for (QGraphicsItem* item : deck->view()->scene()->items()) {
            // The scene also returns items that are not graphics objects; for those
            // toGraphicsObject() gives null, which qobject_cast passes on as null.
            auto* candidate = qobject_cast<EffectsDummyPlaceHolder*>(item->toGraphicsObject());
            if (candidate && candidate->position() == position)
                placeholder = candidate;
        }
        ASSERT_NE(placeholder, nullptr);
        QStringList entries;
        bool chose = false;
        // The menu opens from the event loop after the press; the timer waits for it.
        QTimer watcher;
        watcher.setInterval(10);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!popup)
                return;
            // Stopping the timer is also the signal that the wait below looks for. It comes before
            // the entry is triggered, so that events handled during the insert cannot run this
            // handler a second time.
            watcher.stop();
            for (QAction* action : popup->actions()) {
                entries << action->text();
                if (action->text() == QLatin1String("Add Effect") && action->menu()) {
                    for (QAction* effect : action->menu()->actions()) {
                        if (effect->text() == QLatin1String("Zevo Compressor")) {
                            effect->trigger();
                            chose = true;
                        }
                    }
                }
            }
            // Closes the menu whether or not the entry was found. A missing entry then shows up as
            // a failed `chose`, with the texts that were seen, and not as a popup left open over
            // the rest of the test.
            popup->close();
        });
        // Started before the click, so the polling is already under way if the menu runs an event
        // loop of its own.
        watcher.start();
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, pointOf(placeholder));
        // The limit of five seconds turns a menu that never opens into a failure instead of a
        // hang.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !watcher.isActive(); }, 5000));
        settle();
        EXPECT_TRUE(chose) << entries.join(QLatin1Char(',')).toStdString();
        // The fader counts as one and every pass adds one effect: 2 + 0 = 2 after the first pass
        // and 2 + 1 = 3 after the second. The new effect is at the front for position 0 and at the
        // back for position 1.
        ASSERT_EQ(chain->effects().size(), 2 + position);
        MixerEffect* added = position == 0 ? chain->effects().first() : chain->effects().last();
        EXPECT_NE(qobject_cast<CompressorEffect*>(added), nullptr);
        EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Add Effect"));
    }
    EXPECT_EQ(row(), (QStringList{ "rack" }));
}

TEST_F(EffectsDeckTest, ShowingTheSameBusAgainKeepsItsUnitsAndSelection)
{
    MixerGroup* music = projectGroup(QStringLiteral("Music"));
    insert("CompressorEffect", music, 0);
    deck->setObject(music);
    ASSERT_EQ(deck->units().size(), 2);
    EffectsUnitGraphicsWidget* first = deck->units().first();
    // The press lands 70 pixels below the point that pointOf() gives, to hit the unit's frame; the
    // assertion after it confirms the selection that the rest of the test builds on.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, pointOf(first) + QPoint(0, 70));
    settle();
    ASSERT_TRUE(first->isSelected()) << "a click on the unit's frame selects it";
    deck->setObject(music);
    // Compares pointers: the very same unit has to survive, as a rebuilt one showing the same
    // effect would have lost its selection.
    EXPECT_EQ(deck->units().first(), first);
    EXPECT_TRUE(first->isSelected());
    EXPECT_EQ(deck->selectedEffects(), QList<MixerEffect*>{ first->effect() });
    deck->setObject(projectGroup(QStringLiteral("Other")));
    deck->setObject(music);
    // Asks the deck and not `first`, because that unit belonged to the rack that was replaced when
    // the other bus was shown.
    EXPECT_TRUE(deck->selectedEffects().isEmpty()) << "another bus in between rebuilds the rack";
}

// Follows the drawer's state through two kinds of re-selection: the same bus, where the unit
// itself is kept, and a different bus in between, where a new unit has to restore the state. Both
// the open and the closed state are taken through a rebuild.
TEST_F(EffectsDeckTest, AnOpenDrawerStaysOpenWhenTheBusIsSelectedAgain)
{
    MixerGroup* music = projectGroup(QStringLiteral("Music"));
    ASSERT_NE(music, nullptr);
    edit([&] {
        auto* volume = project->make<RandomizerModulator>("RandomizerModulator");
        ASSERT_NE(volume, nullptr);
        volume->objectCreated();
        volume->attachTo(music, QStringLiteral("volume"));
    });
    deck->setObject(music);
    // A lambda and not a stored pointer, since showing another bus replaces the units and each use
    // needs the current one.
    const auto faderUnit = [&] { return unitOf(music->effectChain()->fader()); };
    ASSERT_NE(faderUnit(), nullptr);
    DeckUnitTab* tab = faderUnit()->modulationTab();
    ASSERT_TRUE(tab->isVisible()) << "the bus has a modulator of its volume";
    ASSERT_FALSE(tab->isDrawerVisible());
    // Taken just before the click, so that the comparison afterwards isolates what opening the
    // drawer puts on the undo stack: nothing.
    const int steps = undoStack()->count();
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, pointOf(tab->button()));
    settle();
    ASSERT_TRUE(tab->isDrawerVisible()) << "a click on the tab opens the drawer";
    EXPECT_TRUE(tab->drawer()->isVisible());
    EXPECT_EQ(undoStack()->count(), steps) << "the drawer's state is no edit";

    // The same bus again keeps the unit with its drawer open.
    deck->setObject(music);
    EXPECT_EQ(faderUnit()->modulationTab(), tab);
    EXPECT_TRUE(tab->drawer()->isVisible());
    // Another bus in between rebuilds the rack; the new unit opens the drawer the bus left open.
    deck->setObject(projectGroup(QStringLiteral("Other")));
    deck->setObject(music);
    settle();
    // Fetched again because `tab` belonged to a unit of the rack that has since been rebuilt.
    DeckUnitTab* rebuilt = faderUnit()->modulationTab();
    EXPECT_TRUE(rebuilt->isDrawerVisible());
    EXPECT_TRUE(rebuilt->drawer()->isVisible());
    // Closed by its tab, it stays closed through the next re-selection.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, pointOf(rebuilt->button()));
    settle();
    EXPECT_FALSE(rebuilt->drawer()->isVisible());
    // Closing has to be remembered just as opening was; a state that could only be switched on
    // would bring the drawer back here.
    deck->setObject(projectGroup(QStringLiteral("Third")));
    deck->setObject(music);
    settle();
    EXPECT_FALSE(faderUnit()->modulationTab()->drawer()->isVisible());
}

TEST_F(EffectsDeckTest, ABypassedUnitDimsOverFourHundredMillisecondsAndClearsAgain)
{
    MixerGroup* music = projectGroup(QStringLiteral("Music"));
    auto* compressor = insert<CompressorEffect>("CompressorEffect", music, 0);
    deck->setObject(music);
    FadingGraphicsItem* overlay = unitOf(compressor)->fadeOverlay();
    EXPECT_DOUBLE_EQ(overlay->currentValue(), 0.0);
    EXPECT_EQ(overlay->rect(), unitOf(compressor)->boundingRect());
    // Started before the edit, so the measured time covers the whole fade.
    QElapsedTimer clock;
    clock.start();
    edit([&] { compressor->setBypass(true); });
    EXPECT_TRUE(overlay->isAnimating());
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->currentValue() >= 1.0; }, 3000));
    // Pins the style's duration, because the lower bound on the elapsed time only makes sense for
    // 400 ms. That bound of 250 leaves 150 ms of slack, a little over four steps of the 35 ms
    // timer.
    EXPECT_EQ(appStyleString(QStringLiteral("Mixer.MixerStrip.FadeAnimation.Duration")), QStringLiteral("400"));
    // The overlays step on a shared 35 ms timer, so the fade may end a step or two early.
    EXPECT_GE(clock.elapsed(), 250) << "the fade takes the style's 400 ms";
    EXPECT_EQ(overlay->fadedColor(Qt::white).alpha(), 255);
    edit([&] { compressor->setBypass(false); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->currentValue() <= 0.0; }, 3000));

    // A unit made for a bypassed effect fades its overlay in at once.
    edit([&] { compressor->setBypass(true); });
    // Showing null first drops the units. Setting the same bus directly would keep the existing
    // unit, and no new overlay would be made.
    deck->setObject(nullptr);
    deck->setObject(music);
    FadingGraphicsItem* fresh = unitOf(compressor)->fadeOverlay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh->currentValue() >= 1.0; }, 3000));
}

TEST_F(EffectsDeckTest, EveryEffectClassGetsItsPanel)
{
    // This table compares meta-object class names, which report the nearest class that has a
    // meta-object of its own. The chorus and delay panels therefore appear as EffectsUnitPanel
    // here, and the second table tells them apart by dynamic_cast.
    const struct
    {
        const char* entity;
        const char* panelClass;
    } cases[] = {
        { "MixerSend", "SendEffectPanel" },
        { "ChorusEffect", "EffectsUnitPanel" },
        { "CompressorEffect", "CompressorEffectPanel" },
        { "DelayEffect", "EffectsUnitPanel" },
        { "LimiterEffect", "LimiterEffectPanel" },
        { "SFXReverbEffect", "SFXReverbEffectPanel" },
        { "SpatialiserEffect", "SpatialiserEffectPanel" },
        { "ObjectSpatialiserEffect", "ObjectSpatialiserEffectPanel" },
        { "Sidechain", "SidechainPanel" },
        { "LoudnessMeter", "LoudnessMeterPanel" },
        { "TransceiverEffect", "TransceiverPanel" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entity);
        auto* effect = insert(c.entity, bus, 0);
        ASSERT_NE(effect, nullptr);
        // The caller owns the panel; the unique_ptr deletes it at the end of each pass, while the
        // effect stays in the bus's chain.
        std::unique_ptr<DeckPanel> panel(EffectsDeckWidget::createPanelForEffect(effect));
        // STREQ compares the characters; a plain comparison of two `const char*` would compare
        // addresses.
        EXPECT_STREQ(panel->metaObject()->className(), c.panelClass);
        EXPECT_EQ(panel->targetObject(), effect);
    }
    // Panels without a class of their own, told apart by their C++ class.
    const struct
    {
        const char* entity;
        // The check is a function for each row because the type in a dynamic_cast is fixed at
        // compile time. The last five rows expect the same PluginEffectPanel, the panel shared by
        // effects without a more specific one.
        std::function<bool(DeckPanel*)> isExpected;
    } plainCases[] = {
        { "ThreeEQEffect", [](DeckPanel* p) { return dynamic_cast<ThreeEQEffectPanel*>(p) != nullptr; } },
        { "ChannelMixEffect", [](DeckPanel* p) { return dynamic_cast<ChannelMixEffectPanel*>(p) != nullptr; } },
        { "MultibandEqEffect", [](DeckPanel* p) { return dynamic_cast<MultibandEqEffectPanel*>(p) != nullptr; } },
        { "ConvolutionReverbEffect", [](DeckPanel* p) { return dynamic_cast<ConvolutionReverbEffectPanel*>(p) != nullptr; } },
        { "ChorusEffect", [](DeckPanel* p) { return dynamic_cast<ChorusEffectPanel*>(p) != nullptr; } },
        { "DelayEffect", [](DeckPanel* p) { return dynamic_cast<DelayEffectPanel*>(p) != nullptr; } },
        { "FlangerEffect", [](DeckPanel* p) { return dynamic_cast<FlangerEffectPanel*>(p) != nullptr; } },
        { "HighpassEffect", [](DeckPanel* p) { return dynamic_cast<HighpassEffectPanel*>(p) != nullptr; } },
        { "LowpassEffect", [](DeckPanel* p) { return dynamic_cast<LowpassEffectPanel*>(p) != nullptr; } },
        { "ParamEqEffect", [](DeckPanel* p) { return dynamic_cast<ParamEqEffectPanel*>(p) != nullptr; } },
        { "DistortionEffect", [](DeckPanel* p) { return dynamic_cast<PluginEffectPanel*>(p) != nullptr; } },
        { "HighpassSimpleEffect", [](DeckPanel* p) { return dynamic_cast<PluginEffectPanel*>(p) != nullptr; } },
        { "LowpassSimpleEffect", [](DeckPanel* p) { return dynamic_cast<PluginEffectPanel*>(p) != nullptr; } },
        { "PitchShifterEffect", [](DeckPanel* p) { return dynamic_cast<PluginEffectPanel*>(p) != nullptr; } },
        { "TremoloEffect", [](DeckPanel* p) { return dynamic_cast<PluginEffectPanel*>(p) != nullptr; } },
    };
    for (const auto& c : plainCases) {
        SCOPED_TRACE(c.entity);
        auto* effect = insert(c.entity, bus, 0);
        ASSERT_NE(effect, nullptr);
        std::unique_ptr<DeckPanel> panel(EffectsDeckWidget::createPanelForEffect(effect));
        EXPECT_TRUE(c.isExpected(panel.get()));
    }
    auto* fader = qobject_cast<MixerBusEffectChain*>(bus->effectChain())->fader();
    std::unique_ptr<DeckPanel> faderPanel(EffectsDeckWidget::createPanelForEffect(fader));
    auto* faderShown = dynamic_cast<MixerFaderPanel*>(faderPanel.get());
    ASSERT_NE(faderShown, nullptr);
    EXPECT_FALSE(faderShown->isEffectUsable());
    EXPECT_EQ(faderShown->kindColor(), styleColor(QStringLiteral("MixerMasterColor"))) << "an event's master bus";
    ASSERT_NE(faderShown->volumeDial(), nullptr);
    // The dial edits the volume of the bus, not a property of the fader effect, although the panel
    // was created from the fader.
    EXPECT_EQ(faderShown->volumeDial()->propertyAccessor()->object(), bus);
    EXPECT_EQ(faderShown->volumeDial()->propertyAccessor()->propertyName(), QByteArrayLiteral("volume"));
    MixerReturn* reverb = projectReturn(QStringLiteral("Reverb"));
    std::unique_ptr<DeckPanel> returnFader(EffectsDeckWidget::createPanelForEffect(reverb->effectChain()->fader()));
    // The colour follows the kind of bus that holds the fader: the same panel class has the master
    // colour above and the return colour here.
    EXPECT_EQ(dynamic_cast<MixerFaderPanel*>(returnFader.get())->kindColor(), styleColor(QStringLiteral("MixerReturnColor")));
}

TEST_F(EffectsDeckTest, ScreenshotOfAGeneratedBus)
{
    MixerGroup* music = projectGroup(QStringLiteral("Music"));
    MixerReturn* reverb = projectReturn(QStringLiteral("Reverb"));
    insert("CompressorEffect", music, 0);
    insert("MultibandEqEffect", music, 1);
    edit([&] {
        // `send` holds the new object until the chain has it. Index 2 puts it after the compressor
        // and the equaliser and before the fader, giving compressor, equaliser, send, fader: the
        // four units expected below, with only the side after the fader empty.
        const ManagedObjectPtr send = createMixerSend(music->effectChain(), reverb);
        music->effectChain()->insertEffect(2, qobject_cast<MixerEffect*>(send.data()));
    });
    deck->setObject(music);
    settle();
    ASSERT_EQ(deck->units().size(), 4);
    EXPECT_EQ(row(), (QStringList{ "rack", "post" }));
    const QImage shot = deck->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString path = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/effects_deck_bus.png");
    EXPECT_TRUE(shot.save(path));
}

} // namespace

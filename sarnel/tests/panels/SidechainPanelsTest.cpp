// The side-chain effect's panel and the side-chain modulator's widget: the menus that connect
// taps to effects and modulators, and the side-chain input switch that follows them.
#include "PannerTestSupport.h"

#include "Model/Event.h"
#include "Model/GameParameter.h"
#include "Model/EventSound.h"
#include "Model/GroupTrack.h"
#include "Model/LevelEffects.h"
#include "Model/ParameterProperty.h"
#include "Model/Plugin.h"
#include "Model/PluginEffect.h"
#include "Model/PluginParameters.h"
#include "Model/SFXReverbEffect.h"
#include "Model/Sidechain.h"
#include "Model/SidechainModulator.h"
#include "Model/Timeline.h"
#include "Panels/SidechainModulationDeckWidget.h"

namespace {

// The fixture sets up a Kick bus carrying a side-chain tap, and a compressor and a reverb on
// another group as possible targets. The tests build a panel or widget on the stack, have it fill
// a menu, look entries up by their text and trigger them. They then check the model on both ends:
// the tap's targets and the compressor's side-chain switch, along with the number and text of the
// undo steps. Ticks are read from a newly built menu, and the later tests put taps, modulators and
// a nested event inside an event to see which labels are offered.
class SidechainPanelsTest : public PannerTest
{
protected:
    void SetUp() override
    {
        PannerTest::SetUp();
        // The base SetUp can fail without stopping this one, and mixer is used right below.
        ASSERT_FALSE(HasFatalFailure());
        {
            UndoMacroScope add(QStringLiteral("Add Bus"));
            kick = mixer->createGroupBus(QStringLiteral("Kick"));
        }
        ASSERT_NE(kick, nullptr);
        // The two effects differ in what matters here: the compressor has a side-chain input and
        // must be offered, the reverb has none and must not.
        compressor = addEffect<CompressorEffect>("CompressorEffect", group);
        reverb = addEffect<SFXReverbEffect>("SFXReverbEffect", group);
        tap = addEffect<Sidechain>("Sidechain", kick);
        ASSERT_NE(compressor, nullptr);
        ASSERT_NE(reverb, nullptr);
        ASSERT_NE(tap, nullptr);
    }

    static QMenu* submenu(QMenu* menu, const QString& title)
    {
        for (QAction* action : menu->actions()) {
            // An entry counts only if it opens a submenu, so callers can read a null result as the
            // submenu being absent.
            if (action->menu() && action->text() == title)
                return action->menu();
        }
        return nullptr;
    }

    static QStringList texts(QMenu* menu)
    {
        QStringList all;
        for (QAction* action : menu->actions()) {
            // Separators carry no label of interest and would spoil the exact list and size
            // comparisons in the tests.
            if (!action->isSeparator())
                all << action->text();
        }
        return all;
    }

    static QAction* entry(QMenu* menu, const QString& text)
    {
        // The first match wins. Where two entries share a text, as two taps on one bus do, callers
        // pick from actions() instead.
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    // The unit's context menu entries of a side-chain's panel.
    std::unique_ptr<QMenu> panelMenu(SidechainPanel& panel)
    {
        auto menu = std::make_unique<QMenu>();
        panel.addContextMenuActions(menu.get());
        // The caller owns the menu and must keep it while it uses submenus or actions found in it.
        // The tests declare the panel first, so the menu is destroyed before the panel that filled
        // it.
        return menu;
    }

    MixerGroup* kick = nullptr;
    CompressorEffect* compressor = nullptr;
    SFXReverbEffect* reverb = nullptr;
    Sidechain* tap = nullptr;
};

TEST_F(SidechainPanelsTest, ConnectToEffectListsEffectsWithASidechainInputOnly)
{
    SidechainPanel panel(tap);
    auto menu = panelMenu(panel);
    QMenu* effects = submenu(menu.get(), QStringLiteral("Connect To Effect"));
    ASSERT_NE(effects, nullptr);
    const QStringList listed = texts(effects);
    // The label is the effect's name followed by the name of the bus it sits on.
    EXPECT_TRUE(listed.contains(compressor->uiName() + QStringLiteral(" on Bus"))) << listed.join(", ").toStdString();
    // Compared by prefix, so the reverb would be noticed whatever bus name followed it.
    for (const QString& text : listed)
        EXPECT_FALSE(text.startsWith(reverb->uiName())) << text.toStdString();
    EXPECT_TRUE(effects->isEnabled());
    // A project bus's side-chain has no container: nothing to offer for modulators.
    QMenu* modulators = submenu(menu.get(), QStringLiteral("Connect To Modulator"));
    ASSERT_NE(modulators, nullptr);
    EXPECT_TRUE(modulators->actions().isEmpty());
    EXPECT_FALSE(modulators->isEnabled());
}

TEST_F(SidechainPanelsTest, TheFirstSidechainSwitchesTheInputOnAndTheLastOneOff)
{
    // A second tap on the same bus, so that the compressor can have two sources and lose them one
    // at a time.
    auto* second = addEffect<Sidechain>("Sidechain", kick);
    ASSERT_NE(second, nullptr);
    // The switch must start off, or the first connection could not be seen to turn it on.
    ASSERT_FALSE(compressor->sidechainEnabled());
    const QString text = compressor->uiName() + QStringLiteral(" on Bus");
    // Panel and menu are built anew for each click, so every toggle starts from the connections as
    // they are at that moment.
    auto toggle = [&](Sidechain* which) {
        SidechainPanel panel(which);
        auto menu = panelMenu(panel);
        QAction* action = entry(submenu(menu.get(), QStringLiteral("Connect To Effect")), text);
        // This assertion leaves the lambda only; the test body goes on and the checks after the
        // call show the missing change.
        ASSERT_NE(action, nullptr);
        action->trigger();
    };
    const int steps = undoStack()->count();
    toggle(tap);
    EXPECT_TRUE(tap->targets().contains(compressor));
    EXPECT_TRUE(compressor->sidechainEnabled());
    // Connection and switch together are one step. It must be an assertion, since the text at
    // index steps is read next.
    ASSERT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->text(steps), QStringLiteral("Set Sidechain Connections"));
    // One undo takes back the connection and the switch.
    undoStack()->undo();
    EXPECT_FALSE(tap->targets().contains(compressor));
    EXPECT_FALSE(compressor->sidechainEnabled());
    // Redo has to bring the switch back as well, not just the connection.
    undoStack()->redo();
    EXPECT_TRUE(compressor->sidechainEnabled());

    // Two taps now feed the compressor; the switch was on already and stays on.
    toggle(second);
    EXPECT_TRUE(compressor->sidechainEnabled());
    {
        SidechainPanel panel(tap);
        auto menu = panelMenu(panel);
        // The tap's own entry is ticked while it is connected, which is why triggering it again
        // below disconnects.
        EXPECT_TRUE(entry(submenu(menu.get(), QStringLiteral("Connect To Effect")), text)->isChecked());
    }
    toggle(tap); // one of two leaves
    EXPECT_FALSE(tap->targets().contains(compressor));
    // The switch depends on whether any tap is left: going from two to one keeps it on, going from
    // one to none turns it off.
    EXPECT_TRUE(compressor->sidechainEnabled());
    toggle(second); // the last one leaves
    EXPECT_FALSE(compressor->sidechainEnabled());
}

TEST_F(SidechainPanelsTest, AModulatorsSidechainInputsAreTheMixersTapsByBus)
{
    auto* other = addEffect<Sidechain>("Sidechain", kick);
    ASSERT_NE(other, nullptr);
    auto* modulator = project->make<SidechainModulator>("SidechainModulator");
    ASSERT_NE(modulator, nullptr);
    {
        UndoMacroScope attach(QStringLiteral("Add Modulator"));
        // Attaching to a property of the compressor gives the modulator a place in the mixer, and
        // from there its widget can find the taps on Kick.
        modulator->attachTo(compressor, QStringLiteral("threshold"));
    }
    ASSERT_EQ(modulator->objectBeingModulated(), compressor);
    SidechainModulationDeckWidget widget(modulator);
    EXPECT_TRUE(widget.title().startsWith(QStringLiteral("Sidechain: ")));
    EXPECT_EQ(widget.modulator(), modulator);
    // The caller owns the menu that is returned, hence the unique_ptr.
    const std::unique_ptr<QMenu> menu(widget.createSidechainMenu());
    QMenu* inputs = submenu(menu.get(), QStringLiteral("Sidechain Inputs"));
    ASSERT_NE(inputs, nullptr);
    // Two taps on one bus: two entries of the same text.
    EXPECT_EQ(texts(inputs), (QStringList { "Kick", "Kick" }));
    EXPECT_TRUE(texts(menu.get()).contains(QStringLiteral("Remove Modulator")));
    const int steps = undoStack()->count();
    inputs->actions().first()->trigger();
    // Compared with the count taken after the modulator was attached, so only the click is
    // measured.
    ASSERT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->text(steps), QStringLiteral("Set Sidechains"));
    // The two entries read the same, so the test does not assume which tap the first one stands
    // for; it only requires that exactly one of them gained a target.
    EXPECT_EQ(tap->targets().size() + other->targets().size(), 1);
    // The menu is built again to see the ticks as they follow from the model, apart from any state
    // the clicked action keeps itself.
    const std::unique_ptr<QMenu> again(widget.createSidechainMenu());
    QMenu* checked = submenu(again.get(), QStringLiteral("Sidechain Inputs"));
    int ticks = 0;
    for (QAction* action : checked->actions())
        ticks += action->isChecked() ? 1 : 0;
    // One connection must give one tick although both entries have the same text, so the tick
    // cannot be decided by label.
    EXPECT_EQ(ticks, 1);
}

TEST_F(SidechainPanelsTest, WithoutCandidatesTheSubmenusAreDisabledButRemoveStays)
{
    // Left unattached on purpose. A tap does exist on Kick from SetUp, yet a modulator that
    // modulates nothing has no mixer to take taps from.
    auto* modulator = project->make<SidechainModulator>("SidechainModulator");
    ASSERT_NE(modulator, nullptr);
    SidechainModulationDeckWidget widget(modulator);
    const std::unique_ptr<QMenu> menu(widget.createSidechainMenu());
    QMenu* inputs = submenu(menu.get(), QStringLiteral("Sidechain Inputs"));
    ASSERT_NE(inputs, nullptr);
    EXPECT_FALSE(inputs->isEnabled());
    // Removing must stay possible even when there is nothing to connect.
    EXPECT_TRUE(entry(menu.get(), QStringLiteral("Remove Modulator"))->isEnabled());

    // A side-chain on a bus without output leads to no master bus.
    SidechainPanel panel(addEffect<Sidechain>("Sidechain", bus));
    auto panelEntries = panelMenu(panel);
    QMenu* effects = submenu(panelEntries.get(), QStringLiteral("Connect To Effect"));
    ASSERT_NE(effects, nullptr);
    // The rule tested is that the submenu is enabled exactly when it has entries; how many there
    // are is left open.
    EXPECT_EQ(effects->isEnabled(), !effects->actions().isEmpty());
}

TEST_F(SidechainPanelsTest, InsideAnEventTheTapOffersTheEventsModulatorsByLabel)
{
    MixerBus* master = bus; // the event's master bus
    auto* inner = addEffect<Sidechain>("Sidechain", master);
    ASSERT_NE(inner, nullptr);
    auto* eventCompressor = addEffect<CompressorEffect>("CompressorEffect", master);
    ASSERT_NE(eventCompressor, nullptr);
    auto* first = project->make<SidechainModulator>("SidechainModulator");
    auto* second = project->make<SidechainModulator>("SidechainModulator");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    {
        UndoMacroScope attach(QStringLiteral("Add Modulators"));
        // Both modulators sit on the same effect but on different properties, so their labels
        // share the effect's name and differ after the colon.
        first->attachTo(eventCompressor, QStringLiteral("threshold"));
        second->attachTo(eventCompressor, QStringLiteral("ratio"));
    }
    SidechainPanel panel(inner);
    auto menu = panelMenu(panel);
    QMenu* modulators = submenu(menu.get(), QStringLiteral("Connect To Modulator"));
    ASSERT_NE(modulators, nullptr);
    const QStringList labels = texts(modulators);
    // Exactly two also shows that nothing outside the event is listed; the size must hold before
    // first() is used.
    ASSERT_EQ(labels.size(), 2) << labels.join(", ").toStdString();
    for (const QString& label : labels)
        EXPECT_TRUE(label.startsWith(eventCompressor->uiName() + QLatin1Char(':'))) << label.toStdString();
    QStringList sorted = labels;
    std::sort(sorted.begin(), sorted.end());
    // The entries must come in sorted order, whatever order the modulators were attached in.
    EXPECT_EQ(labels, sorted);
    modulators->actions().first()->trigger();
    EXPECT_EQ(inner->targets().size(), 1);
    EXPECT_EQ(undoStack()->text(undoStack()->count() - 1), QStringLiteral("Set Sidechain Connections"));
}

TEST_F(SidechainPanelsTest, InsideAnEventPlugInAndNestedEventParametersOfferTheirModulators)
{
    MixerBus* master = bus; // the event's master bus
    auto* inner = addEffect<Sidechain>("Sidechain", master);
    auto* plugin = addEffect<PluginEffect>("PluginEffect", master);
    auto* record = project->make<Plugin>("Plugin");
    auto* parameter = project->make<FloatPluginParameter>("FloatPluginParameter");
    auto* onPlugin = project->make<SidechainModulator>("SidechainModulator");
    auto* nested = project->make<EventSound>("EventSound");
    auto* onNested = project->make<SidechainModulator>("SidechainModulator");
    // Everything is checked before the build block, where these pointers are used without further
    // tests.
    for (QObject* made : std::initializer_list<QObject*> { inner, plugin, record, parameter, onPlugin, nested, onNested })
        ASSERT_NE(made, nullptr);
    // Declared outside the block because the checks after the build still need it.
    GroupTrack* track = nullptr;
    {
        UndoMacroScope build(QStringLiteral("Build"));
        // A plug-in effect on the master bus whose parameter is modulated.
        plugin->addRelationshipDestination("plugin", record);
        record->addRelationshipDestination("pluginParameters", parameter);
        // The modulator hangs on the plug-in's parameter, not on the effect itself, so the search
        // for modulators has to go down into the parameters.
        onPlugin->attachTo(parameter, QStringLiteral("value"));
        // A nested event on a track of its own whose parameter property is modulated.
        track = event->addGroupTrack(QStringLiteral("Layer"));
        ASSERT_NE(track, nullptr);
        // The nested event has one game parameter, which the instrument holds as a property.
        Event* footsteps = project->addEvent(QString(), QStringLiteral("Footsteps Inner"));
        ASSERT_NE(footsteps, nullptr);
        // Created before setEvent below, so the inner event already has its parameter when the
        // instrument takes it on.
        ASSERT_NE(footsteps->findOrCreateBuiltInParameter(&GameParameter::staticMetaObject, QStringLiteral("Surface"), 0, 1),
            nullptr);
        nested->setName(QStringLiteral("Footsteps"));
        // The instrument needs both ends: the track it sounds on and the parameter, here the
        // timeline, whose sheet it lies on.
        nested->addRelationshipDestination("audioTrack", track);
        nested->addRelationshipDestination("parameter", event->timeline());
        nested->setEvent(footsteps);
        // One game parameter in the inner event gives one property on the instrument; the check
        // also guards first() on the next line.
        ASSERT_EQ(nested->parameters().size(), 1);
        onNested->attachTo(nested->parameters().first(), QStringLiteral("position"));
    }
    // These checks confirm the relationships made above. If one had not taken hold, a missing menu
    // entry further down would be hard to explain.
    ASSERT_EQ(plugin->plugin()->pluginParameters(), QList<PluginParameter*> { parameter });
    ASSERT_TRUE(track->modules().contains(nested));
    // The track's own bus name ends the nested event's label, which is how the two entries are
    // told apart.
    auto* trackBus = qobject_cast<MixerBus*>(track->bus());
    ASSERT_NE(trackBus, nullptr);

    SidechainPanel panel(inner);
    auto menu = panelMenu(panel);
    QMenu* modulators = submenu(menu.get(), QStringLiteral("Connect To Modulator"));
    ASSERT_NE(modulators, nullptr);
    const QStringList labels = texts(modulators);
    ASSERT_EQ(labels.size(), 2) << labels.join(", ").toStdString();
    // The nested event's entry carries the instrument's name, the plug-in's the master bus.
    QString nestedLabel;
    QString pluginLabel;
    // Both parts are needed for the nested label, for instance "Footsteps:" at the start and " on
    // " with the track bus's name at the end. An entry that fits neither form leaves a label empty
    // and fails below.
    for (const QString& label : labels) {
        if (label.startsWith(QStringLiteral("Footsteps:")) && label.endsWith(QStringLiteral(" on ") + trackBus->name()))
            nestedLabel = label;
        else if (label.endsWith(QStringLiteral(" on ") + master->name()))
            pluginLabel = label;
    }
    ASSERT_FALSE(nestedLabel.isEmpty()) << labels.join(", ").toStdString();
    ASSERT_FALSE(pluginLabel.isEmpty()) << labels.join(", ").toStdString();
    entry(modulators, nestedLabel)->trigger();
    EXPECT_TRUE(inner->targets().contains(onNested));
    // The first click must connect the chosen modulator alone.
    EXPECT_FALSE(inner->targets().contains(onPlugin));
    // The same menu serves a second click, so its entries must stay usable after the first
    // connection has changed the model.
    entry(modulators, pluginLabel)->trigger();
    EXPECT_TRUE(inner->targets().contains(onPlugin));
}

} // namespace

// Deck units with their drawers: which objects a unit shows and with which modulator filter,
// the sections' panels, the tabs whose open state the shown objects hold, the bulk-edit tint,
// the trigger-condition panel, and the plug-in issue overlay.
#include "DeckTestSupport.h"

#include "Controls/DropdownGraphicsWidget.h"
#include "Controls/MinMaxFaderControl.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Deck/ADSRModulatorPanel.h"
#include "Deck/DeckDrawerSections.h"
#include "Deck/DeckPanelsLayout.h"
#include "Deck/DeckUnitGraphicsWidget.h"
#include "Deck/DialControl.h"
#include "Controls/DialGraphicsWidget.h"
#include "Deck/EffectsUnitPanel.h"
#include "Deck/LogicDeckWidget.h"
#include "Deck/PluginIssueOverlay.h"
#include "Deck/TriggerBehaviourPanels.h"
#include "ExtendedMessageBox.h"
#include "Framework/SelectionTint.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/EventBulkEditEvaluator.h"
#include "Model/NewObject.h"
#include "MessageBoxInterceptor.h"
#include "Model/ADSRModulator.h"
#include "Model/AutopitchModulator.h"
#include "Model/EventAutomatableProperties.h"
#include "Model/GameParameter.h"
#include "Model/GroupTrack.h"
#include "Model/LevelEffects.h"
#include "Model/Module.h"
#include "Model/ParameterCondition.h"
#include "Model/Plugin.h"
#include "Model/PluginEffect.h"
#include "Model/RandomizerModulator.h"
#include "Panels/ListViewGraphicsWidget.h"
#include "Panels/RandomModulationDeckWidget.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <functional>

namespace {

// A panel of any object, as the decks make them for effects and properties.
class ObjectPanel : public DeckPanel
{
public:
    // The title "Object" is fixed here; a collapsible unit takes it as the title of its fold tab,
    // as the last test checks.
    explicit ObjectPanel(QObject* object)
        : DeckPanel(QStringLiteral("Object"))
        , mObject(object)
    {
        // The panel lays out no content of its own, so this preferred size is what gives a unit
        // holding it a width: showUnit() sizes the unit from its preferred size hint.
        setPreferredSize(80, 120);
    }
    // The link between panel and unit: from this object the unit works out what it shows, which
    // need not be the same object. A bus fader given here makes the unit show its bus.
    QObject* targetObject() const override { return mObject; }

private:
    // Borrowed, not owned. The object has to outlive the panel, which the tests ensure by deleting
    // units before the project is torn down.
    QObject* mObject;
};

// Answers the next message box with the button whose text is given, and keeps what it showed.
class AnsweringInterceptor : public MessageBoxInterceptor
{
public:
    // There is no separate install call: the tests create an interceptor on the stack just before
    // the click that opens the box. Where several are alive in one test, that test relies on the
    // newest one answering.
    explicit AnsweringInterceptor(QString answer)
        : mAnswer(std::move(answer))
    {
    }
    // Runs in place of the user. It copies the texts out of the box, because the tests read them
    // after the click, when the box may no longer exist.
    int answerMessageBox(QMessageBox* box) override
    {
        title = box->windowTitle();
        text = box->text();
        informative = box->informativeText();
        // Fallback when no button carries the wanted text. A wrong answer text then acts like
        // Cancel, and shows up in the test as a missing undo step and not as a hanging dialog.
        int answer = QMessageBox::Cancel;
        for (QAbstractButton* button : box->buttons()) {
            buttons << button->text();
            // The match is by visible text, but the result is the enum value, so it works for
            // standard buttons whose text was changed. For a button that is not a standard one,
            // standardButton() gives NoButton.
            if (button->text() == mAnswer)
                answer = box->standardButton(button);
        }
        return answer;
    }
    // Stays empty until a box is answered, so an empty title proves that no box opened.
    QString title;
    QString text;
    QString informative;
    QStringList buttons;

private:
    QString mAnswer;
};

// Builds model objects inside undo macros, puts units into the fixture's scene and clicks their
// tabs. A unit keeps working with the editor context, which dies with the editor view in
// TearDown(), so tests delete the units they show before they end.
class DeckUnitsTest : public DeckTest
{
protected:
    // Makes a module of the named kind and links it to a track and to an axis inside one undo
    // macro. Returns null when the kind is not a Module, so callers assert on the result before
    // using it.
    Module* instrument(const char* kind, Parameter* axis = nullptr)
    {
        UndoMacroScope edit(QStringLiteral("Add"));
        auto* module = qobject_cast<Module*>(project->make<ManagedObject>(kind));
        if (!module)
            return nullptr;
        // The first group track is preferred and the master track stands in when the event has
        // none. The cast gives both branches the common type AudioTrack*, without which the
        // conditional would not compile.
        AudioTrack* track = event->groupTracks().isEmpty() ? static_cast<AudioTrack*>(event->masterTrack())
                                                           : event->groupTracks().first();
        module->addRelationshipDestination("audioTrack", track);
        // Without an axis the module sits on the event's timeline. Passing a game parameter places
        // it on that parameter, which the conditions test uses to have one parameter that must not
        // be offered.
        module->addRelationshipDestination("parameter", axis ? axis : event->timeline());
        return module;
    }
    // Appends at the end of the event's parameter list, so the model order is the order of the
    // calls. Expected lists such as {load, gear} rest on that. The made object is used unchecked,
    // so a failed make would crash here.
    GameParameter* gameParameter(const QString& name, float minimum, float maximum)
    {
        UndoMacroScope edit(QStringLiteral("Add Parameter"));
        auto* game = project->make<GameParameter>("GameParameter");
        game->setNameAndRange(name, minimum, maximum);
        event->insertParameter(event->parameters().size(), game);
        return game;
    }
    // The kind is given twice, as the C++ type and as the entity name, and the two must agree. As
    // in newSound(), objectCreated() comes before the object is linked to anything. Returns null
    // when nothing could be made.
    template<typename Kind>
    Kind* modulate(AutomatableObject* object, const QString& property, const char* entity)
    {
        UndoMacroScope edit(QStringLiteral("Add Modulator"));
        auto* modulator = project->make<Kind>(entity);
        if (!modulator)
            return nullptr;
        modulator->objectCreated();
        modulator->attachTo(object, property);
        return modulator;
    }
    // Puts the unit into the scene, gives it its context, and then sizes it, so the width follows
    // from the panels it holds. It returns its argument so that a unit can be created and shown in
    // one expression. The scene owns the unit from here on, but deleting it directly is fine,
    // since a graphics item removes itself from its scene.
    DeckUnitGraphicsWidget* showUnit(DeckUnitGraphicsWidget* unit, const QPointF& at = QPointF(0, 0))
    {
        scene->addItem(unit);
        unit->setContext(editorContext, ControlContext::SnapshotInDeck);
        unit->setPos(at);
        unit->resize(unit->effectiveSizeHint(Qt::PreferredSize).width(), 211);
        // Graphics layouts are activated through posted events; without this, geometry, painting
        // and click positions would be read before the layout has run.
        QCoreApplication::processEvents();
        return unit;
    }
    static QStringList titles(DeckPanelsLayout* layout)
    {
        QStringList found;
        for (DeckPanel* panel : layout->panels())
            found << panel->title();
        return found;
    }
    // Gives one entry for each item in the modulation drawer, in layout order. An item of another
    // type would appear as null and still count, so check the size before using the entries.
    static QList<ModulationSection*> modulationSections(DeckUnitGraphicsWidget* unit)
    {
        QList<ModulationSection*> sections;
        for (int index = 0; index < unit->modulationDrawerLayout()->count(); ++index)
            sections << dynamic_cast<ModulationSection*>(unit->modulationDrawerLayout()->itemAt(index));
        return sections;
    }
    // Clicks through the scene at the centre of the tab's button, so the real mouse handling runs
    // and not just a slot. The tab must be shown and laid out first. Pending events are then
    // processed so that the drawer's new state and size can be read.
    void clickTab(DeckUnitTab* tab)
    {
        const QPointF at = tab->button()->mapToScene(tab->button()->rect().center());
        press(at);
        release(at);
        QCoreApplication::processEvents();
    }
};

TEST_F(DeckUnitsTest, ABusFaderPanelShowsTheBusWithOnlyItsVolumeModulators)
{
    auto* volume = modulate<RandomizerModulator>(bus, QStringLiteral("volume"), "RandomizerModulator");
    // This modulator is there to be filtered out: it sits on the same bus, but a fader panel
    // should list volume modulators alone.
    auto* pitch = modulate<RandomizerModulator>(bus, QStringLiteral("pitch"), "RandomizerModulator");
    ASSERT_TRUE(volume && pitch);
    MixerEffect* fader = bus->effectChain()->fader();
    ASSERT_NE(fader, nullptr);
    auto* unit = showUnit(new DeckUnitGraphicsWidget(new ObjectPanel(fader), 0));
    // The panel's target is the fader effect, yet the unit resolves it to the bus that the fader
    // belongs to.
    EXPECT_EQ(unit->shownObjects(), QList<ManagedObject*>{bus});
    QList<ModulationSection*> sections = modulationSections(unit);
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(sections.first()->modulatorsToShow(), QList<Modulator*>{volume});
    EXPECT_TRUE(unit->modulationTab()->isVisible()) << "the bus has a modulator of its volume";
    EXPECT_FALSE(unit->triggerBehaviourTab()->isVisible()) << "a bus has no trigger behaviour";
    delete unit;
}

TEST_F(DeckUnitsTest, EventPropertiesAddTheMasterBusWithPitchModulatorsFirst)
{
    EventAutomatableProperties* properties = event->automatableProperties();
    ASSERT_NE(properties, nullptr);
    auto* pitch = modulate<RandomizerModulator>(bus, QStringLiteral("pitch"), "RandomizerModulator");
    // The counterpart to the fader test: here the volume modulator must be left out of the bus
    // section and the pitch one kept.
    modulate<RandomizerModulator>(bus, QStringLiteral("volume"), "RandomizerModulator");
    auto* unit = showUnit(new DeckUnitGraphicsWidget(new ObjectPanel(properties), 0));
    QList<ModulationSection*> sections = modulationSections(unit);
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections.at(0)->object(), bus) << "placed before the properties";
    EXPECT_EQ(sections.at(1)->object(), properties);
    EXPECT_EQ(sections.at(0)->modulatorsToShow(), QList<Modulator*>{pitch});
    delete unit;
}

// Five modulators give three panels: the three randomizers collapse into one that comes first,
// while the AHDSR and the autopitch modulator get one each.
TEST_F(DeckUnitsTest, RandomModulatorsShareOnePanelBeforeTheOthers)
{
    Module* sound = instrument("SingleSound");
    ASSERT_NE(sound, nullptr);
    modulate<RandomizerModulator>(sound, QStringLiteral("volume"), "RandomizerModulator");
    modulate<ADSRModulator>(sound, QStringLiteral("pitch"), "ADSRModulator");
    modulate<RandomizerModulator>(sound, QStringLiteral("pitch"), "RandomizerModulator");
    modulate<RandomizerModulator>(sound, QStringLiteral("startOffset"), "RandomizerModulator");
    modulate<AutopitchModulator>(sound, QStringLiteral("pitch"), "AutopitchModulator");
    // An empty property filter lets modulators of any property through, unlike the volume and
    // pitch filters of the bus sections above.
    ModulationSection section(sound, {});
    const QList<DeckPanel*> panels = section.panelsLayout()->panels();
    ASSERT_EQ(panels.size(), 3);
    auto* random = dynamic_cast<RandomModulationDeckWidget*>(panels.first());
    ASSERT_NE(random, nullptr);
    EXPECT_EQ(random->modulators().size(), 3);
    QStringList rest{panels.at(1)->title(), panels.at(2)->title()};
    // Sorted because the order among the panels after the random one is not part of what is
    // checked.
    rest.sort();
    EXPECT_EQ(rest, (QStringList{QStringLiteral("AHDSR: Pitch"), QStringLiteral("Autopitch")}));
    for (DeckPanel* panel : panels)
        EXPECT_LE(panel->maximumHeight(), 178);
}

TEST_F(DeckUnitsTest, InstrumentsGetTheirTriggerPanelsInOrder)
{
    // One row for each kind with its expected panel titles in order. Of the three, the single
    // sound alone has a "Seek" panel.
    const struct
    {
        const char* kind;
        QStringList titles;
    } cases[] = {
        {"SingleSound", {"Conditions", "Delay & Quantization", "Seek", "Polyphony"}},
        {"PluginSound", {"Conditions", "Delay & Quantization", "Polyphony"}},
        {"SoundScatterer", {"Conditions", "Delay & Quantization", "Polyphony"}},
    };
    for (const auto& c : cases) {
        // Names the kind in a failure message, since the same assertions run for each row.
        SCOPED_TRACE(c.kind);
        Module* module = instrument(c.kind);
        ASSERT_NE(module, nullptr);
        TriggerBehaviourSection section(module);
        EXPECT_EQ(titles(section.panelsLayout()), c.titles);
    }
    // A bus is not an instrument; the section must cope with it and stay empty.
    TriggerBehaviourSection none(bus);
    EXPECT_TRUE(none.panelsLayout()->panels().isEmpty());
}

TEST_F(DeckUnitsTest, OpeningADrawerWritesEveryShownObjectWithoutAnUndoStep)
{
    Module* first = instrument("SingleSound");
    Module* second = instrument("SingleSound");
    // A different kind of module, so the shared drawer state is shown to work across kinds.
    Module* third = instrument("MultiSound");
    ASSERT_TRUE(first && second && third);
    auto* unit = new DeckUnitGraphicsWidget(0);
    for (Module* module : {first, second, third})
        unit->panelsLayout()->addPanel(new ObjectPanel(module));
    showUnit(unit);
    DeckUnitTab* tab = unit->triggerBehaviourTab();
    ASSERT_TRUE(tab->isVisible());
    EXPECT_FALSE(tab->isDrawerVisible()) << "drawers start closed";
    EXPECT_FALSE(tab->drawer()->isVisible());
    EXPECT_FALSE(unit->modulationTab()->isVisible()) << "no modulators: no modulation tab";

    // The count taken before the click is the baseline for checking that writing the three
    // properties pushes nothing onto the undo stack.
    const int steps = undoStack()->count();
    clickTab(tab);
    for (Module* module : {first, second, third})
        EXPECT_TRUE(module->boolPropertyValue("uiTriggerBehaviorDrawerVisible"));
    EXPECT_TRUE(tab->drawer()->isVisible());
    EXPECT_TRUE(tab->button()->isChecked());
    EXPECT_EQ(undoStack()->count(), steps) << "drawer state is transient";

    // Closes two of the three behind the tab's back. updateVisibility() makes the tab read the
    // objects again, and the first one is still enough to keep it open.
    second->setPropertyValue("uiTriggerBehaviorDrawerVisible", false);
    third->setPropertyValue("uiTriggerBehaviorDrawerVisible", false);
    tab->updateVisibility();
    EXPECT_TRUE(tab->isDrawerVisible()) << "open while any one shown object has it open";
    // In the mixed state one true and two false count as open, so the click closes: it has to
    // reset the first object, the only one still set.
    clickTab(tab);
    EXPECT_FALSE(first->boolPropertyValue("uiTriggerBehaviorDrawerVisible"));
    EXPECT_FALSE(tab->drawer()->isVisible());

    // A modulator added later shows the modulation tab.
    modulate<ADSRModulator>(first, QStringLiteral("volume"), "ADSRModulator");
    EXPECT_TRUE(unit->modulationTab()->isVisible());
    // A panel taken away takes its object's sections with it.
    unit->panelsLayout()->removePanel(unit->panelsLayout()->panels().last());
    // Three panels gave three sections; with the last one removed, two remain.
    EXPECT_EQ(unit->triggerBehaviourDrawerLayout()->count(), 2);
    delete unit;
}

TEST_F(DeckUnitsTest, TheTwoTabsUseTheRevealImagesInOppositeOrder)
{
    auto* unit = new DeckUnitGraphicsWidget(0);
    // Renders a tab's icon for one checked state into a fixed size and pixel format, so that
    // comparing the images compares nothing but the picture.
    const auto face = [](DeckUnitTab* tab, QIcon::State state) {
        return tab->button()->icon().pixmap(QSize(12, 12), QIcon::Normal, state).toImage().convertToFormat(
            QImage::Format_ARGB32);
    };
    const QImage modulationOff = face(unit->modulationTab(), QIcon::Off);
    ASSERT_FALSE(modulationOff.isNull());
    EXPECT_NE(modulationOff, face(unit->modulationTab(), QIcon::On));
    // The modulation tab's closed image equals the other tab's open image, and the next line
    // checks the reverse pair.
    EXPECT_EQ(face(unit->triggerBehaviourTab(), QIcon::On), modulationOff);
    EXPECT_EQ(face(unit->triggerBehaviourTab(), QIcon::Off), face(unit->modulationTab(), QIcon::On));
    delete unit;
}

TEST_F(DeckUnitsTest, TheBackgroundIsTintedWhileAnEditReachesEquivalentObjects)
{
    Event* other = project->addEvent(QString(), QStringLiteral("Engine Stop"));
    ASSERT_NE(other, nullptr);
    // Fills the view's bulk-edit model from the selection; the unit's tint depends on that result.
    // It uses objects of the editor view, so it is deleted before TearDown() resets the view.
    auto* evaluator = new EventBulkEditEvaluator(editorView->bulkEditModel());
    evaluator->setSelectionModel(editorView->editorSelectionModel());
    auto* unit = showUnit(new DeckUnitGraphicsWidget(new ObjectPanel(event), 0), QPointF(10, 10));
    EXPECT_FALSE(unit->hasEquivalentObjects());
    // The scene point is used directly as a pixel position in the grabbed picture, which holds as
    // long as the view shows the scene unscrolled and unscaled.
    const QPoint inside = unit->mapToScene(unit->panelsRect().center() + QPointF(0, 30)).toPoint();
    const QColor plain = grab().pixelColor(inside);

    ManagedObjectSelectionModel* selection = editorView->editorSelectionModel();
    selection->setCurrentAndSelection(event);
    selection->setSelection(QList<ManagedObject*>{event, other});
    // The evaluation may finish after the selection call returns, so the test polls for up to five
    // seconds while events run, and does not expect the result at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return unit->hasEquivalentObjects(); }, 5000));
    QCoreApplication::processEvents();
    const QColor tinted = grab().pixelColor(inside);
    EXPECT_NE(tinted, plain);
    // The expected tint is computed from the colour sampled before, so the test does not depend on
    // the theme. Hue alone is compared, within 12 degrees, which leaves room for blending and
    // rounding.
    const QColor expected = selectionTint(plain, true);
    EXPECT_NEAR(tinted.hue(), expected.hue(), 12) << "the selection tint of the plain colour";

    selection->setSelection(QList<ManagedObject*>{event});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !unit->hasEquivalentObjects(); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(grab().pixelColor(inside), plain);
    delete unit;
    delete evaluator;
}

TEST_F(DeckUnitsTest, ConditionsOfferOnlyUntestedParametersOffTheInstrumentsAxis)
{
    GameParameter* speed = gameParameter(QStringLiteral("Speed"), 0, 10);
    GameParameter* load = gameParameter(QStringLiteral("Load"), -5, 5);
    GameParameter* gear = gameParameter(QStringLiteral("Gear"), 1, 6);
    // Placed on "Speed" and not on the timeline, so "Speed" is the axis that must be missing from
    // the offer.
    Module* sound = instrument("SingleSound", speed);
    ASSERT_NE(sound, nullptr);
    auto* panel = new LogicDeckWidget(sound);
    scene->addItem(panel);
    panel->resize(400, 178);
    EXPECT_EQ(panel->offeredParameters(), (QList<GameParameter*>{load, gear})) << "never its own axis";

    // Through the menu the "Add Condition" button pops up, as the user picks "Load".
    QTimer::singleShot(0, [] {
        // The menu blocks in its own event loop, so this callback is queued before the menu opens
        // and runs inside that loop. The first entry of the popup holds the submenu that lists the
        // parameters.
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QMenu* sub = popup ? popup->actions().first()->menu() : nullptr;
        if (sub) {
            for (QAction* action : sub->actions()) {
                if (action->text() == QStringLiteral("Load"))
                    action->trigger();
            }
        }
        // trigger() does not close the menu. Without this close the menu's loop would go on and
        // the call that opened it would not return.
        if (popup)
            popup->close();
    });
    const int steps = undoStack()->count();
    // Called by name through the meta-object system. Within one thread this is a direct call, so
    // it returns after the callback above has picked an entry and closed the menu.
    QMetaObject::invokeMethod(panel, "addConditionFromMenu");
    QCoreApplication::processEvents();
    ASSERT_EQ(sound->triggerConditions().size(), 1);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Add Parameter Condition"));
    ParameterCondition* condition = sound->triggerConditions().first();
    EXPECT_EQ(condition->minimum(), -5.0) << "spans the whole range";
    EXPECT_EQ(condition->maximum(), 5.0);
    ASSERT_EQ(panel->conditionList()->items().size(), 1);
    // Of the three parameters "Speed" is the axis and "Load" now has a condition, which leaves
    // "Gear".
    EXPECT_EQ(panel->offeredParameters(), QList<GameParameter*>{gear}) << "a tested parameter is not offered again";

    auto* row = qobject_cast<ParameterConditionWidget*>(panel->conditionList()->items().first());
    ASSERT_NE(row, nullptr);
    // Both ends of the range -5 to 5 are inclusive, and 0 stands for a position in between.
    for (double position : {-5.0, 5.0, 0.0}) {
        row->updateForPlayheadPositionChanged(position);
        EXPECT_TRUE(row->holds()) << position << " counts as inside";
    }
    condition->setMinimum(1);
    // The row is evaluated for a given position, so it is updated again after the limit changes:
    // 0.5 now lies below the minimum of 1.
    row->updateForPlayheadPositionChanged(0.5);
    EXPECT_FALSE(row->holds());

    undoStack()->undo();
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->conditionList()->items().isEmpty()) << "undo takes the row away";
    delete panel;
}

TEST_F(DeckUnitsTest, ClearingConditionsIsOneStepAndNothingWithoutAny)
{
    GameParameter* load = gameParameter(QStringLiteral("Load"), 0, 1);
    GameParameter* gear = gameParameter(QStringLiteral("Gear"), 1, 6);
    Module* sound = instrument("SingleSound");
    ASSERT_NE(sound, nullptr);
    auto* panel = new LogicDeckWidget(sound);
    scene->addItem(panel);
    panel->resize(400, 178);
    // Lets the layout run, so that the list has its real size when the click position is taken
    // from its centre.
    QCoreApplication::processEvents();
    // The list's own menu, read from what a right click on it opens.
    const QPointF inList = panel->conditionList()->mapToScene(panel->conditionList()->rect().center());
    EXPECT_EQ(rightClickMenu(inList),
        (QStringList{QStringLiteral("Add Parameter Condition"), QStringLiteral("Clear Conditions")}));
    const int before = undoStack()->count();
    panel->clearConditions();
    EXPECT_EQ(undoStack()->count(), before) << "no conditions, no step";
    // Each condition is added in its own macro and therefore its own step, which makes the single
    // step for clearing both meaningful.
    for (GameParameter* parameter : {load, gear}) {
        UndoMacroScope edit(QStringLiteral("Add Parameter Condition"));
        ManagedObjectPtr made = createNewObject(sound, QStringLiteral("ParameterCondition"));
        qobject_cast<ParameterCondition*>(made.data())->setUp(parameter, sound);
    }
    ASSERT_EQ(panel->conditionList()->items().size(), 2);
    const int steps = undoStack()->count();
    panel->clearConditions();
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_TRUE(panel->conditionList()->items().isEmpty());
    undoStack()->undo();
    ASSERT_EQ(panel->conditionList()->items().size(), 2);
    // Fetched after the undo, because the rows from before the clearing were taken out of the
    // list.
    auto* firstRow = qobject_cast<ParameterConditionWidget*>(panel->conditionList()->items().first());
    EXPECT_EQ(firstRow->condition()->parameter(), load) << "restored in model order";

    {
        UndoMacroScope edit(QStringLiteral("Delete"));
        // Deleting a parameter must reach the conditions that test it: of the two rows, the one
        // for "Gear" goes and the one for "Load" stays.
        gear->deleteObject();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->conditionList()->items().size(), 1) << "deleting the parameter removes its row";
    delete panel;
}

TEST_F(DeckUnitsTest, AMissingPlugInCoversItsUnitAndOffersRemoval)
{
    auto* effect = project->make<PluginEffect>("PluginEffect");
    auto* record = project->make<Plugin>("Plugin");
    ASSERT_TRUE(effect && record);
    {
        UndoMacroScope edit(QStringLiteral("Add Plug-in"));
        record->setIdentifier(QStringLiteral("Nowhere Reverb"));
        effect->addRelationshipDestination("plugin", record);
        bus->effectChain()->insertEffect(0, effect);
    }
    // Precondition of the test: no installed plug-in matches the identifier, so the record has no
    // description and the unit has an issue to show.
    ASSERT_TRUE(record->description().isNull());
    auto* unit = showUnit(new DeckUnitGraphicsWidget(new EffectsUnitPanel(effect), 4), QPointF(20, 20));
    QList<PluginIssueOverlay*> overlays;
    for (QGraphicsItem* child : unit->childItems()) {
        if (auto* overlay = dynamic_cast<PluginIssueOverlay*>(child))
            overlays << overlay;
    }
    ASSERT_EQ(overlays.size(), 1);
    PluginIssueOverlay* overlay = overlays.first();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->zValue(), 75);
    EXPECT_EQ(overlay->size().width(), unit->size().width()) << "covers the unit";
    // Taken once and used for all three clicks, since the overlay must stay in place after Cancel
    // and after a right click.
    const QPointF at = overlay->mapToScene(overlay->rect().center());

    AnsweringInterceptor cancel(QStringLiteral("Cancel"));
    const int steps = undoStack()->count();
    press(at);
    release(at);
    EXPECT_EQ(cancel.title, QStringLiteral("Repair Plug-in"));
    // Compared as sets, because the order of a message box's buttons depends on the platform's
    // style.
    EXPECT_EQ(QSet<QString>(cancel.buttons.begin(), cancel.buttons.end()),
        (QSet<QString>{QStringLiteral("Cancel"), QStringLiteral("Remove All"), QStringLiteral("Remove Selected")}));
    EXPECT_TRUE(cancel.text.contains(QStringLiteral("\"Nowhere Reverb\""))) << cancel.text.toStdString();
    EXPECT_EQ(cancel.informative, QStringLiteral("'Remove All' will remove all instances of the plug-in in this project."));
    EXPECT_EQ(undoStack()->count(), steps) << "Cancel changes nothing";
    EXPECT_TRUE(bus->effectChain()->effects().contains(effect));

    // Set to an answer that would remove the effect, so a box opened by mistake would also upset
    // the step count checked at the end.
    AnsweringInterceptor right(QStringLiteral("Remove Selected"));
    press(at, {}, Qt::RightButton);
    release(at, {}, Qt::RightButton);
    EXPECT_TRUE(right.title.isEmpty()) << "a right click opens no box";

    AnsweringInterceptor remove(QStringLiteral("Remove Selected"));
    press(at);
    release(at);
    // Still measured from the count before the first click: Cancel, the right click and the
    // removal add up to one step.
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Remove Plug-ins"));
    EXPECT_FALSE(bus->effectChain()->effects().contains(effect));
    delete unit;
}

TEST_F(DeckUnitsTest, RepairAllTreatsOnlyUndescribedRecordsOfTheIdentifier)
{
    // The limiter is linked into every sound system; records without its parameters do not bind.
    const auto addRecord = [&](const QString& identifier) {
        auto* effect = project->make<PluginEffect>("PluginEffect");
        auto* record = project->make<Plugin>("Plugin");
        UndoMacroScope edit(QStringLiteral("Add Plug-in"));
        record->setIdentifier(identifier);
        effect->addRelationshipDestination("plugin", record);
        bus->effectChain()->insertEffect(0, effect);
        return qMakePair(effect, record);
    };
    // Two records share an identifier and the third has its own, so the effect of "Repair All" can
    // be told apart from both a single repair and a repair of everything.
    const auto first = addRecord(QStringLiteral("McDSP ML1 Limiter"));
    const auto second = addRecord(QStringLiteral("McDSP ML1 Limiter"));
    const auto other = addRecord(QStringLiteral("Nowhere Reverb"));
    ASSERT_TRUE(first.second->description().isNull()) << "a record without the limiter's parameters is not bound";
    auto* unit = showUnit(new DeckUnitGraphicsWidget(new EffectsUnitPanel(first.first), 4), QPointF(20, 20));
    PluginIssueOverlay* overlay = nullptr;
    for (QGraphicsItem* child : unit->childItems()) {
        if (auto* found = dynamic_cast<PluginIssueOverlay*>(child))
            overlay = found;
    }
    ASSERT_NE(overlay, nullptr);
    const QPointF at = overlay->mapToScene(overlay->rect().center());
    AnsweringInterceptor repair(QStringLiteral("Repair All"));
    const int steps = undoStack()->count();
    press(at);
    release(at);
    // The wording depends on the problem: here a plug-in with the identifier exists, so the box
    // offers repair where the previous test's box offered removal.
    EXPECT_EQ(QSet<QString>(repair.buttons.begin(), repair.buttons.end()),
        (QSet<QString>{QStringLiteral("Cancel"), QStringLiteral("Repair All"), QStringLiteral("Repair Selected")}));
    EXPECT_TRUE(repair.text.contains(QStringLiteral("incompatible"))) << repair.text.toStdString();
    // Both records are rebuilt in a single step, so one undo takes the whole repair back.
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Repair Plug-ins"));
    EXPECT_FALSE(first.second->pluginParameters().isEmpty()) << "rebuilt against the limiter";
    EXPECT_FALSE(second.second->pluginParameters().isEmpty()) << "every instance of the identifier";
    EXPECT_TRUE(other.second->pluginParameters().isEmpty()) << "another identifier is left alone";
    delete unit;
}

TEST_F(DeckUnitsTest, AUnitWithoutBackgroundRestylesItsControlsForTheDarkBackdrop)
{
    auto* compressor = project->make<CompressorEffect>("CompressorEffect");
    ASSERT_NE(compressor, nullptr);
    {
        UndoMacroScope edit(QStringLiteral("Add Effect"));
        bus->effectChain()->insertEffect(0, compressor);
    }
    auto* panel = new EffectsUnitPanel(compressor);
    DeckDialControl* dial = panel->addDialControl(compressor, "threshold", Qt::yellow, DeckDialControl::Large);
    auto* layout = new QGraphicsLinearLayout(panel);
    layout->addItem(dial);
    // Checked before the panel is in a unit: the knob style is the starting point, so the change
    // seen below comes from the unit without background.
    ASSERT_TRUE(dial->dialGraphicsWidget()->isKnobStyle());
    auto* dark = showUnit(new DeckUnitGraphicsWidget(panel, NoBackground), QPointF(10, 10));
    EXPECT_FALSE(dial->dialGraphicsWidget()->isKnobStyle()) << "the deck's bezel";
    EXPECT_EQ(dial->captionLabel()->color(), QColor(175, 175, 175));
    // Two pixels inside the corner of the panels' area, where a unit with a background would have
    // painted it. The view's base colour must show through.
    const QPoint outside = dark->mapToScene(dark->panelsRect().topLeft() + QPointF(2, 2)).toPoint();
    EXPECT_EQ(grab().pixelColor(outside), view->palette().color(QPalette::Base)) << "no background painted";

    // The counter-check: another panel on the same effect in a unit with a background, placed to
    // the side so that the two do not overlap.
    auto* lightPanel = new EffectsUnitPanel(compressor);
    DeckDialControl* lightDial = lightPanel->addDialControl(compressor, "ratio", Qt::yellow, DeckDialControl::Small);
    (new QGraphicsLinearLayout(lightPanel))->addItem(lightDial);
    auto* light = showUnit(new DeckUnitGraphicsWidget(lightPanel, 0), QPointF(240, 10));
    EXPECT_TRUE(lightDial->dialGraphicsWidget()->isKnobStyle()) << "a unit with a background keeps the mixer bezel";
    delete dark;
    delete light;
}

TEST_F(DeckUnitsTest, OnTheDarkBackdropDropDownsTurnDarkAndRangeFadersTakeTheConditionHandles)
{
    // A panel with a drop-down and a range fader, in a unit with or without background.
    struct Shown
    {
        DropdownGraphicsWidget* dropdown;
        MinMaxFaderControl* range;
        DeckUnitGraphicsWidget* unit;
    };
    // Builds the same panel for both cases, so the options are the one difference besides the
    // position. The controls are placed by hand because the panel has no layout.
    const auto show = [&](int options, const QPointF& at) {
        auto* panel = new ObjectPanel(bus);
        auto* dropdown = new DropdownGraphicsWidget(panel);
        dropdown->addItem(QStringLiteral("Linear"));
        dropdown->addItem(QStringLiteral("Inverse"));
        dropdown->setCurrentIndex(0);
        dropdown->setGeometry(QRectF(4, 10, 72, 20));
        auto* range = new MinMaxFaderControl(panel);
        range->setGeometry(QRectF(0, 40, 80, 40));
        return Shown { dropdown, range, showUnit(new DeckUnitGraphicsWidget(panel, options), at) };
    };
    const Shown dark = show(NoBackground, QPointF(10, 10));
    const Shown light = show(0, QPointF(240, 10));
    EXPECT_EQ(dark.dropdown->backgroundColor(), QColor(73, 73, 73));
    EXPECT_EQ(dark.dropdown->color(), QColor(240, 240, 240));
    EXPECT_EQ(dark.range->look(), MinMaxFaderControl::ConditionLook);
    // Compared as images because QPixmap has no equality operator.
    EXPECT_EQ(dark.range->minimumHandle()->picture().toImage(),
        QPixmap(QStringLiteral(":/TriggerBehavior/ParameterConditionMinHandle.png")).toImage());
    // An invalid colour means that no override was set on the drop-down.
    EXPECT_FALSE(light.dropdown->backgroundColor().isValid()) << "the style's colour on a background";
    EXPECT_EQ(light.range->look(), MinMaxFaderControl::DistanceLook);

    // As painted: the dark box is dark inside, the themed one light.
    const QImage shot = grab();
    const auto inside = [&](DropdownGraphicsWidget* dropdown) {
        // Right of the text, left of the arrow, above the text line.
        return shot.pixelColor(view->mapFromScene(dropdown->mapToScene(QPointF(52, 4))));
    };
    // Lightness runs from 0 to 255, and the dark fill of (73, 73, 73) has lightness 73. The gap
    // between the limits 100 and 150 leaves room for the style's shading.
    EXPECT_LT(inside(dark.dropdown).lightness(), 100);
    EXPECT_GT(inside(light.dropdown).lightness(), 150);
    // Restyling again on a geometry change changes nothing further.
    dark.unit->resize(dark.unit->size() + QSizeF(10, 0));
    EXPECT_EQ(dark.range->look(), MinMaxFaderControl::ConditionLook);
    EXPECT_EQ(dark.dropdown->color(), QColor(240, 240, 240));
    delete dark.unit;
    delete light.unit;
}

TEST_F(DeckUnitsTest, ACollapsibleUnitFoldsBehindATabTitledByItsPanel)
{
    // The options are flags and can be combined: this unit has no background and can also be
    // folded.
    auto* unit = showUnit(new DeckUnitGraphicsWidget(new ObjectPanel(bus), NoBackground | CollapsibleUnit));
    DeckUnitTab* fold = unit->collapseTab();
    ASSERT_NE(fold, nullptr);
    EXPECT_EQ(fold->title(), QStringLiteral("Object"));
    EXPECT_TRUE(fold->isVisible());
    EXPECT_TRUE(fold->drawer()->isVisible()) << "open at first";
    const int steps = undoStack()->count();
    clickTab(fold);
    EXPECT_FALSE(fold->drawer()->isVisible());
    EXPECT_FALSE(fold->button()->isChecked());
    // Folding differs from the drawer tabs tested earlier: it writes nothing to the shown object,
    // so its state does not outlive the unit.
    EXPECT_FALSE(bus->boolPropertyValue("uiModulationDrawerVisible")) << "kept in the button only";
    EXPECT_EQ(undoStack()->count(), steps);
    clickTab(fold);
    EXPECT_TRUE(fold->drawer()->isVisible());
    EXPECT_EQ(unit->collapseTab()->preferredWidth(), 24);
    delete unit;
}

} // namespace

// The instrument deck: one unit with the panels of the instrument's kind, the tab named after
// the instrument and renaming it, and the window's Paste going into the playlist shown.
#include "InstrumentDeckTestSupport.h"

#include "Commands/PasteCommand.h"
#include "Commands/PasteDestination.h"
#include "Controls/GraphicsLinearLayout.h"
#include "Controls/PropertyAccessorPopupLineEdit.h"
#include "Deck/DeckPanelsLayout.h"
#include "Deck/DeckStackWidget.h"
#include "Deck/DeckUnitGraphicsWidget.h"
#include "Deck/EffectsDeckTab.h"
#include "Deck/InstrumentDeckWidget.h"
#include "Deck/MultiSoundDeckPanel.h"
#include "Deck/SoundWaveformPanels.h"
#include "Model/PluginSound.h"
#include "Model/SnapshotModule.h"
#include "WorkspaceWindowEventMap.h"

namespace {

// Checks which panels, title and paste target an InstrumentDeckWidget takes from the object it is
// given. SetUp() puts a deck on screen, a test hands it objects one after another through
// setObject(), and the helpers read the result back from the deck's live layout. Reusing one deck
// matters, because whatever the previous object left behind would show up in the next count. The
// rename test builds a tab and a stack of its own, as there the object has to reach the deck
// through the selection.
class InstrumentDeckWidgetTest : public InstrumentDeckTest
{
protected:
    void SetUp() override
    {
        InstrumentDeckTest::SetUp();
        // A fatal assertion in the base SetUp() returns from that function alone, so the failure
        // is looked for here before a deck is built on a half-made fixture.
        ASSERT_FALSE(HasFatalFailure());
        deck = std::make_unique<InstrumentDeckWidget>(Qt::Horizontal);
        deck->setContext(editorContext, ControlContext::SnapshotInDeck);
        deck->resize(1600, 211);
        deck->show();
        // show() returns before the window system has put the window up, so the wait keeps the
        // test bodies from starting on a deck that is not on screen yet.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(deck.get()));
    }
    void TearDown() override
    {
        // The deck was given the fixture's editorContext, so it goes before the base class takes
        // its own state down.
        deck.reset();
        InstrumentDeckTest::TearDown();
    }

    // Walks the layout in order and passes over items that are not deck units. A layout item is no
    // QObject, hence dynamic_cast and not qobject_cast.
    QList<DeckUnitGraphicsWidget*> units() const
    {
        QList<DeckUnitGraphicsWidget*> found;
        for (int i = 0; i < deck->unitsLayout()->count(); ++i) {
            QGraphicsLayoutItem* item = deck->unitsLayout()->itemAt(i);
            if (auto* unit = dynamic_cast<DeckUnitGraphicsWidget*>(item))
                found << unit;
        }
        return found;
    }

    // Goes unit by unit and then panel by panel, so comparing with a list checks the order as well
    // as the titles. Visibility is not looked at: a hidden panel is listed too.
    QStringList panelTitles() const
    {
        QStringList titles;
        for (DeckUnitGraphicsWidget* unit : units()) {
            for (DeckPanel* panel : unit->panelsLayout()->panels())
                titles << panel->title();
        }
        return titles;
    }

    // Answers the first panel that is a T or derived from it, and null when the deck has none,
    // which is how a test shows that a panel is absent.
    template <typename T> T* panelOf() const
    {
        for (DeckUnitGraphicsWidget* unit : units()) {
            for (DeckPanel* panel : unit->panelsLayout()->panels()) {
                if (auto* found = qobject_cast<T*>(panel))
                    return found;
            }
        }
        return nullptr;
    }

    std::unique_ptr<InstrumentDeckWidget> deck;
};

// One deck goes through every row of the table, so setObject() must also take away the unit of the
// row before; a leftover would make the count two.
TEST_F(InstrumentDeckWidgetTest, EachKindOfInstrumentGetsOneUnitWithItsPanels)
{
    Event* nestedEvent = project->addEvent(QString(), QStringLiteral("Nested"));
    ASSERT_NE(nestedEvent, nullptr);
    const struct
    {
        const char* entity;
        QStringList titles;
    } cases[] = {
        {"SingleSound", {"Master", "Sound"}},
        {"MultiSound", {"Master", "Playlist", "Sound"}},
        {"SoundScatterer", {"Master", "Scatterer", "Playlist", "Sound"}},
        {"ProgrammerSound", {"Master", "Placeholder"}},
        {"SnapshotModule", {"Master", "Parameters"}},
        {"EventSound", {"Master", "Parameters", "Sound"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entity);
        auto* module = instrument<Module>(c.entity);
        ASSERT_NE(module, nullptr);
        // The second cast keeps the snapshot out of this branch, so the nested event goes to the
        // "EventSound" row alone. No parameter is added to that event, yet "Parameters" is
        // expected, since panelTitles() counts hidden panels.
        if (auto* nested = qobject_cast<EventSound*>(module); nested && !qobject_cast<SnapshotModule*>(module)) {
            UndoMacroScope edit(QStringLiteral("Nest"));
            nested->setEvent(nestedEvent);
        }
        ASSERT_TRUE(deck->canShowObject(module));
        deck->setObject(module);
        EXPECT_EQ(units().size(), 1);
        EXPECT_EQ(panelTitles(), c.titles);
        EXPECT_EQ(deck->module(), module);
        for (DeckUnitGraphicsWidget* unit : units())
            EXPECT_EQ(unit->options(), int(NoPanelSeparators));
    }

    // The snapshot's "Master" is its intensity, and there is no sound panel.
    auto* snapshot = instrument<SnapshotModule>("SnapshotModule");
    deck->setObject(snapshot);
    EXPECT_EQ(panelOf<WaveformDeckPanel>(), nullptr);

    // A scatterer's playlist shows its own multi sound, with the margins of the unit.
    auto* scatterer = instrument<SoundScatterer>("SoundScatterer");
    deck->setObject(scatterer);
    auto* playlist = panelOf<SoundScattererMultiSoundDeckPanel>();
    ASSERT_NE(playlist, nullptr);
    EXPECT_EQ(playlist->multiSound(), scatterer->sound());
    qreal left = 0, top = 0, right = 0, bottom = 0;
    playlist->getContentsMargins(&left, &top, &right, &bottom);
    // The variables start at 0, so the 9 on the left is what proves that the panel's margins were
    // really read.
    EXPECT_EQ(QMarginsF(left, top, right, bottom), QMarginsF(9, 0, 0, 0));
    EXPECT_EQ(playlist->targetObject(), nullptr);

    // A plug-in instrument: one unit around the one panel of its plug-in.
    auto* plugin = instrument<PluginSound>("PluginSound");
    ASSERT_NE(plugin, nullptr);
    deck->setObject(plugin);
    ASSERT_EQ(units().size(), 1);
    // This has to be fatal, because first() below needs a panel in the list.
    ASSERT_EQ(units().first()->panelsLayout()->panels().size(), 1);
    EXPECT_EQ(units().first()->panelsLayout()->panels().first()->targetObject(), plugin);
    EXPECT_EQ(units().first()->options(), 0);

    // Clearing leaves no unit and no module.
    deck->setObject(nullptr);
    EXPECT_TRUE(units().isEmpty());
    EXPECT_EQ(deck->module(), nullptr);
    EXPECT_TRUE(deck->title().isEmpty());
    // With no instrument there is no name to edit, so the tab gets no accessor.
    EXPECT_EQ(deck->createTitleAccessor(deck.get()), nullptr);
}

TEST_F(InstrumentDeckWidgetTest, OnlyInstrumentsAreShown)
{
    EXPECT_FALSE(deck->canShowObject(event));
    EXPECT_FALSE(deck->canShowObject(event->timeline()));
    EXPECT_FALSE(deck->canShowObject(bus));
    // Null is refused as an object to show, although setObject(nullptr) is how the deck is
    // cleared.
    EXPECT_FALSE(deck->canShowObject(nullptr));
    EXPECT_TRUE(deck->canShowObject(newSound()));
}

TEST_F(InstrumentDeckWidgetTest, TheTabIsNamedAfterTheInstrumentAndRenamesIt)
{
    auto* selection = new ManagedObjectSelectionModel(editorWidget);
    // The tab stands alone, shown, as the event editor window places it apart from the stack.
    EffectsDeckTab shownTab;
    EffectsDeckTab* tab = &shownTab;
    // Locals are destroyed in reverse order, so the stack goes before the tab it was given.
    DeckStackWidget stack(selection, Qt::Horizontal);
    stack.setDeckTab(tab);
    auto* instruments = new InstrumentDeckWidget(Qt::Horizontal);
    stack.addDeck(instruments);
    stack.setEditorContext(editorContext);
    tab->resize(208, 37);
    tab->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tab));

    SingleSound* sound = instrument<SingleSound>("SingleSound");
    // Nothing calls setObject() here: making the sound current must be enough for the stack to
    // pick the instrument deck.
    selection->setCurrentAndSelection(sound);
    EXPECT_EQ(stack.shownDeck(), instruments);
    EXPECT_EQ(tab->title(), sound->displayName());

    const int steps = undoStack()->count();
    QTest::mouseDClick(tab, Qt::LeftButton, {}, QPoint(100, 18));
    PropertyAccessorPopupLineEdit* popup = nullptr;
    // The editor is a window of its own and no child of the tab, so it is looked for among the
    // application's top-level widgets, and a hidden one does not count.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<PropertyAccessorPopupLineEdit*>(widget); found && found->isVisible())
            popup = found;
    }
    ASSERT_NE(popup, nullptr);
    // Selecting the old name first makes the typed text replace it and not add to it.
    popup->selectAll();
    QTest::keyClicks(popup, QStringLiteral("Footstep"));
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(sound->name(), QStringLiteral("Footstep"));
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(tab->title(), sound->displayName());
    EXPECT_TRUE(tab->title().startsWith(QStringLiteral("Footstep")));

    // A rename from elsewhere reaches the tab too, undo included.
    undoStack()->undo();
    EXPECT_EQ(tab->title(), sound->displayName());
    // The comparison with displayName() would also hold if the undo had changed nothing, so the
    // typed name must be seen to be gone.
    EXPECT_FALSE(tab->title().startsWith(QStringLiteral("Footstep")));

    // Another deck takes an event: the tab follows the instrument no more.
    selection->setCurrentAndSelection(static_cast<ManagedObject*>(nullptr));
    EXPECT_NE(stack.shownDeck(), instruments);
    {
        UndoMacroScope edit(QStringLiteral("Rename"));
        // The sound is renamed after the deck has let go of it, so a connection still alive would
        // write "Later" on the tab.
        sound->setName(QStringLiteral("Later"));
    }
    EXPECT_FALSE(tab->title().contains(QStringLiteral("Later")));
}

TEST_F(InstrumentDeckWidgetTest, PasteGoesIntoThePlaylistShownOrNowhere)
{
    MultiSound* multi = playlist({QStringLiteral("A")});
    ASSERT_NE(multi, nullptr);
    deck->setObject(multi);
    EXPECT_EQ(deck->pasteTarget(), multi);
    EXPECT_EQ(WorkspaceWindowEventMap::instance()->mappingCount(deck.get()), 1);

    auto* scatterer = instrument<SoundScatterer>("SoundScatterer");
    deck->setObject(scatterer);
    // The target is the multi sound inside the scatterer and not the scatterer that the deck was
    // given.
    EXPECT_EQ(deck->pasteTarget(), scatterer->sound());
    EXPECT_EQ(WorkspaceWindowEventMap::instance()->mappingCount(deck.get()), 1) << "the binding is replaced";

    deck->setObject(newSound());
    EXPECT_EQ(deck->pasteTarget(), nullptr);
    deck->setObject(nullptr);
    EXPECT_EQ(deck->pasteTarget(), nullptr);
    // The binding stays with the deck even when nothing is shown; it is the null pasteTarget()
    // that makes a paste go nowhere.
    EXPECT_EQ(WorkspaceWindowEventMap::instance()->mappingCount(deck.get()), 1);
}

} // namespace

// The bundled example project's event editor window with its decks: an event chosen in the
// events tree, then its master track (the bus's effects deck) and an instrument (the
// instrument deck) selected in the editor, each shown in the window and shot into the build folder.
#include "WorkspaceTestSupport.h"

#include "TypedNumberForms.h"

#include "Browser/BrowserWidget.h"
#include "Deck/DeckStackWidget.h"
#include "Deck/EffectsDeckTab.h"
#include "Deck/EffectsDeckWidget.h"
#include "Deck/EffectsUnitGraphicsWidget.h"
#include "Deck/InstrumentDeckWidget.h"
#include "Editor/EventsView.h"
#include "ManagedObjectSelectionModel.h"
#include "SourceControl/SourceControlWidgets.h"
#include "Model/AudioTrack.h"
#include "Model/Event.h"
#include "Model/GroupTrack.h"
#include "Model/Module.h"
#include "Model/SpatialEffects.h"

#include <QTreeView>

namespace zevo_test_paths {
// The tests only copy from this folder and open the copy, so the bundled project stays as it is.
extern const char EXAMPLE_PROJECT_PATH[];
extern const char SCREENSHOT_FOLDER[];
}

namespace {

class EventEditorDecksWindowTest : public WorkspaceWindowTest
{
protected:
    // Clicks the row of the events tree that shows the name.
    static void clickEventRow(EventsView* view, const QString& name)
    {
        // The tree has to be on the current tab before the click, as a hidden view has no
        // dependable row geometry and would not be where the user clicks.
        view->tabWidget()->setCurrentWidget(view->eventsTree());
        QTreeView* tree = view->eventsTree()->treeView();
        QAbstractItemModel* model = tree->model();
        QModelIndexList found;
        // Retries while the rows may still be loading. The search goes through all levels for the
        // exact name and stops at the first hit, so the result has one entry or none. On a timeout
        // the macro returns from this helper only, which is why the callers check the current
        // event themselves.
        QTRY_VERIFY((found = model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchRecursive | Qt::MatchExactly))
                        .size()
            == 1);
        // Scrolling first also expands collapsed parents and brings the row into the viewport;
        // without that visualRect() could be empty or lie outside the area that receives the
        // click.
        tree->scrollTo(found.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(found.first()).center());
    }

    static void shoot(QWidget* window, const QString& name)
    {
        const QString path = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(name);
        EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
    }
};

// Selects first the master track and then an instrument through the editor's selection model, and
// waits for the deck stack to switch to the matching deck type each time.
TEST_F(EventEditorDecksWindowTest, TheExampleEventShowsItsBusEffectsAndItsInstrumentInTheDeck)
{
    const QString projectFolder = QDir(folder.path()).filePath(QStringLiteral("Example"));
    ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), projectFolder));
    WorkspaceWindowController* example
        = adopt(new WorkspaceDataSet(QDir(projectFolder).filePath(QStringLiteral("Example.kavro")), nullptr));
    ASSERT_NE(example->workspace(), nullptr);
    WorkspaceWindow* window = example->windows().first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // A fixed size gives the decks room and keeps the screenshots the same size from run to run.
    window->resize(1600, 900);
    auto* view = qobject_cast<EventsView*>(window->centralWidget());
    ASSERT_NE(view, nullptr);

    clickEventRow(view, QStringLiteral("Fountain"));
    auto* fountain = qobject_cast<Event*>(view->browserSelectionModel()->current());
    ASSERT_NE(fountain, nullptr);
    ASSERT_EQ(fountain->name(), QStringLiteral("Fountain"));
    ManagedObjectSelectionModel* editorSelection = view->editorSelectionModel();
    DeckStackWidget* stack = view->deckStack();

    // The master track: its bus's chain, with the spatialiser, in the effects deck.
    MasterTrack* master = fountain->masterTrack();
    ASSERT_NE(master, nullptr);
    editorSelection->setCurrentAndSelection(master);
    // The deck may follow the selection only after events have been handled, so this polls instead
    // of checking once. The pointer is fetched again below, once the right type is known to be
    // shown.
    QTRY_VERIFY(qobject_cast<EffectsDeckWidget*>(stack->shownDeck()) != nullptr);
    auto* effects = qobject_cast<EffectsDeckWidget*>(stack->shownDeck());
    EXPECT_TRUE(effects->isVisible());
    bool spatialiser = false;
    for (EffectsUnitGraphicsWidget* unit : effects->units())
        spatialiser = spatialiser || qobject_cast<SpatialiserEffect*>(unit->effect());
    EXPECT_TRUE(spatialiser) << "the example's fountain spatialises its sound";
    QCoreApplication::processEvents();
    shoot(window, QStringLiteral("event_editor_effects_deck.png"));

    // Its instrument: the instrument deck.
    Module* instrument = nullptr;
    // Keeps the first module found: once `instrument` is set, later modules leave it unchanged. It
    // stays null when no group track holds a module, which the assertion after the loops catches.
    for (AudioTrack* track : fountain->groupTracks()) {
        for (Module* module : track->modules())
            instrument = instrument ? instrument : module;
    }
    ASSERT_NE(instrument, nullptr);
    editorSelection->setCurrentAndSelection(instrument);
    QTRY_VERIFY(qobject_cast<InstrumentDeckWidget*>(stack->shownDeck()) != nullptr);
    EXPECT_TRUE(stack->shownDeck()->isVisible());
    QCoreApplication::processEvents();
    shoot(window, QStringLiteral("event_editor_instrument_deck.png"));
    // Showing decks edits nothing.
    EXPECT_FALSE(example->dataSet()->hasUnsavedChanges());
}

// The master track's deck (the event's macros and its bus's effects) and an instrument's deck:
// every number typed in a designer's notation, under each locale, is read or refused visibly.
TEST_F(EventEditorDecksWindowTest, EveryDeckNumberTypedInADesignersNotationIsReadOrRefused)
{
    const QString projectFolder = QDir(folder.path()).filePath(QStringLiteral("Example"));
    ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), projectFolder));
    WorkspaceWindowController* example
        = adopt(new WorkspaceDataSet(QDir(projectFolder).filePath(QStringLiteral("Example.kavro")), nullptr));
    ASSERT_NE(example->workspace(), nullptr);
    WorkspaceWindow* window = example->windows().first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->resize(1600, 900);
    auto* view = qobject_cast<EventsView*>(window->centralWidget());
    ASSERT_NE(view, nullptr);
    clickEventRow(view, QStringLiteral("Fountain"));
    auto* fountain = qobject_cast<Event*>(view->browserSelectionModel()->current());
    ASSERT_NE(fountain, nullptr);
    DeckStackWidget* stack = view->deckStack();

    Module* instrument = nullptr;
    for (AudioTrack* track : fountain->groupTracks()) {
        for (Module* module : track->modules())
            instrument = instrument ? instrument : module;
    }
    ASSERT_NE(instrument, nullptr);
    // Counts the labels that were tried; the minimum checked after the loops keeps the test from
    // passing when the decks offer hardly any numbers.
    int checked = 0;
    // The casts give both elements the common base type, which the braced list needs to deduce a
    // single element type.
    for (ManagedObject* selected : { static_cast<ManagedObject*>(fountain->masterTrack()), static_cast<ManagedObject*>(instrument) }) {
        view->editorSelectionModel()->setCurrentAndSelection(selected);
        // The order of the conditions matters: the null check comes first, so the later ones never
        // go through a missing deck.
        QTRY_VERIFY(stack->shownDeck() && stack->shownDeck()->isVisible() && !typed_numbers::numberLabelsIn(stack->shownDeck()).isEmpty());
        for (EditableSimpleLabelGraphicsItem* label : typed_numbers::numberLabelsIn(stack->shownDeck())) {
            typed_numbers::expectTypedFormsReadOrRefused(label);
            ++checked;
        }
    }
    EXPECT_GE(checked, 4);

    // How a refusal looks: the field kept open, framed, with its reason beside it.
    EditableSimpleLabelGraphicsItem* label = typed_numbers::numberLabelsIn(stack->shownDeck()).first();
    QGraphicsView* shown = label->scene()->views().constFirst();
    QWidget* top = shown->window();
    // The event goes to the native window, so the label's centre is converted step by step: from
    // the item to the scene, to the view's viewport and then to the top-level window.
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
        shown->viewport()->mapTo(top, shown->mapFromScene(label->mapToScene(label->contentsRect().center()))));
    // A QPointer because the keys sent below may close and delete the editor; it then turns null,
    // and the assertion after Return fails cleanly instead of using a dangling pointer.
    QPointer<PropertyAccessorPopupLineEdit> editor = label->editor();
    ASSERT_NE(editor, nullptr);
    // Selects the existing text so that the typed characters replace it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    // "nan" is a telling input because common parsers, such as C's strtod, accept it as a number;
    // the field has to refuse it all the same.
    QTest::keyClicks(editor, QStringLiteral("nan"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_EQ(editor->toolTip(), QStringLiteral("\"nan\" is not a value for %1.").arg(label->propertyAccessor()->displayName()));
    shoot(editor, QStringLiteral("typed_number_refused.png"));
    // Leaves the field by Escape, since Return has just been refused and would keep it open.
    QTest::keyClick(editor, Qt::Key_Escape);
}

} // namespace

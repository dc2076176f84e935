/*
 * Opens a project for each test and offers shortcuts to grow its mixer, show a desk over it and
 * click or drag its strips. SetUp() walks from the controller down to the master bus and the
 * Reverb return, and the maker helpers then change that model inside edit(). openDesk() has to
 * come before strip(), groupingNames(), viewPoint() and click(), which all dereference desk. The
 * desk is built on raw pointers to context and selection, so TearDown() takes these apart in a
 * fixed order.
 */
#pragma once

#include "WindowedStartUp.h"
#include "WorkspaceTestSupport.h"

#include "AppStyleProperties.h"

#include "Editor/EditorContext.h"
#include "ManagedObjectSelectionModel.h"
#include "Mixer/MixerDeskLayoutWidgets.h"
#include "Mixer/MixerStripGraphicsWidget.h"
#include "Mixer/MixingDeskViewController.h"
#include "Model/Event.h"
#include "Model/Mixer.h"
#include "Model/MixerGroup.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerVCA.h"
#include "Model/NewObject.h"
#include "UndoStack.h"

#include "Controls/ExpandingSceneGraphicsViews.h"

#include <QCursor>
#include <QGraphicsView>
#include <QWindow>
#include <QSignalSpy>
#include <QTabWidget>

#include <memory>

namespace zevo_test_paths {
extern const char EXAMPLE_PROJECT_PATH[];
extern const char SCREENSHOT_FOLDER[];
}

// The tab labels in order.
inline QStringList tabTexts(const QTabWidget* tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

// The menu's action with exactly that text, or null.
inline QAction* actionNamed(const QMenu* menu, const QString& text)
{
    // Only the menu's own actions are compared, so an entry inside a submenu is not found; get the
    // submenu first and search that.
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// A new project with its mixer, and a desk over the project mixer shown in a window of its own.
class MixerDeskTest : public WorkspaceWindowTest
{
protected:
    // Each pointer is derived from the one before it. A failed assertion leaves the later ones
    // null, and GoogleTest then skips the test body but still runs TearDown().
    void SetUp() override
    {
        WorkspaceWindowTest::SetUp();
        controller = openProject();
        dataSet = controller->dataSet();
        workspace = dataSet->workspace();
        mixer = qobject_cast<Mixer*>(workspace->mixer());
        ASSERT_NE(mixer, nullptr);
        master = mixer->masterBus();
        ASSERT_NE(master, nullptr);
        // A new project comes with this return.
        reverb = qobject_cast<MixerReturn*>(master->inputNamed(QStringLiteral("Reverb")));
        ASSERT_NE(reverb, nullptr);
    }

    void TearDown() override
    {
        // The desk goes first because it was given context.get() and the address of selection;
        // resetting the context before it would leave the desk with a dangling pointer.
        desk.reset();
        context.reset();
        selection.clearCurrentAndSelection();
        held.clear();
        loadAppStyleTable();
        WorkspaceWindowTest::TearDown();
    }

    // The scope object lives until change() has returned, so whatever the callable edits falls
    // within one undo macro.
    template <typename Edit> void edit(Edit&& change)
    {
        UndoMacroScope scope(QStringLiteral("Edit"));
        change();
    }

    MixerGroup* group(const QString& name, MixerGroup* parent = nullptr)
    {
        MixerGroup* made = nullptr;
        edit([&] { made = mixer->createGroupBus(name, parent); });
        // A non-fatal check, because GoogleTest's ASSERT macros return without a value and cannot
        // be used in a function that returns one. Callers may therefore receive null.
        EXPECT_NE(made, nullptr);
        return made;
    }

    MixerReturn* returnBus(const QString& name, MixerGroup* parent = nullptr)
    {
        MixerReturn* made = nullptr;
        edit([&] { made = mixer->createReturnBus(name, parent); });
        EXPECT_NE(made, nullptr);
        return made;
    }

    MixerVCA* vca(const QString& name)
    {
        MixerVCA* made = nullptr;
        edit([&] { made = mixer->createVca(name); });
        EXPECT_NE(made, nullptr);
        return made;
    }

    // A new event of the project; its input bus feeds the master bus.
    Event* event(const QString& name)
    {
        Event* made = nullptr;
        edit([&] {
            ManagedObjectPtr object = createNewObject(workspace, QStringLiteral("Event"), [&](ManagedObject* created) {
                // The folder is set in the creation callback, so the event already has its place
                // when setUpNewEvent() runs below.
                created->addRelationshipDestination("folder", workspace->masterEventFolder());
            });
            held.append(object);
            made = qobject_cast<Event*>(object.data());
            if (made) {
                made->setUpNewEvent(workspace, false);
                made->setName(name);
            }
        });
        EXPECT_NE(made, nullptr);
        return made;
    }

    // A desk over the project mixer, shown and laid out.
    MixingDeskViewController* openDesk(int width = 1400, int height = 600)
    {
        context = std::make_unique<EditorContext>(mixer, nullptr);
        context->setEditorTypeInView(EditorContext::MixingDeskEditor);
        desk = std::make_unique<MixingDeskViewController>(context.get(), &selection);
        desk->resize(width, height);
        desk->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(desk.get()));
        settle();
        return desk.get();
    }

    // Runs the deferred deletions and layouts.
    static void settle()
    {
        // processEvents() alone does not deliver DeferredDelete events, so they are sent
        // explicitly. The rounds repeat because a deletion or a layout can post further events.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    MixerStripGraphicsWidget* strip(const ManagedObject* object) const { return desk->stripWidgetFor(object); }

    // The names of the shown strips of a grouping, left to right.
    static QStringList names(const QList<MixerStripGraphicsWidget*>& strips)
    {
        QStringList list;
        for (MixerStripGraphicsWidget* shown : strips)
            list << shown->object()->name();
        return list;
    }

    QStringList groupingNames() const
    {
        QStringList list;
        // The master's grouping is reported as "master" whatever the bus is called, so expected
        // lists do not depend on its name.
        for (MixerBusGroupingGraphicsWidget* grouping : desk->hierarchy()->groupings())
            list << (grouping->group() == master ? QStringLiteral("master") : grouping->group()->name());
        return list;
    }

    // A negative x in local stands for the centre of the item, so a point left of the item's
    // origin cannot be asked for.
    QPoint viewPoint(QGraphicsItem* item, const QPointF& local = QPointF(-1, -1)) const
    {
        const QPointF at = local.x() < 0 ? item->boundingRect().center() : local;
        return desk->view()->mapFromScene(item->mapToScene(at));
    }

    void click(QGraphicsItem* item, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(desk->view()->viewport(), button, modifiers, viewPoint(item));
    }

    // Drags with the platform's pointer, as the fader tests do: the press in the view's window,
    // moves of the cursor (the buttons held), the release at the start.
    void drag(QGraphicsView* view, QGraphicsItem* item, int pixelsDown, Qt::KeyboardModifiers modifiers = {})
    {
        // Taken once, before the press: the later moves are offsets from this point even if the
        // item itself travels with the drag.
        const QPoint at = view->mapFromScene(item->sceneBoundingRect().center());
        QWindow* window = view->window()->windowHandle();
        const QPoint inWindow = view->viewport()->mapTo(view->window(), at);
        QCursor::setPos(view->viewport()->mapToGlobal(at));
        QCoreApplication::processEvents();
        // Far enough in time from any earlier press that it is no double click.
        QTest::mousePress(window, Qt::LeftButton, modifiers, inWindow, 1000);
        // Steps of 10 pixels: 35 gives moves to 10, 20 and 30, and a value below 10 gives a press
        // and release with no move.
        for (int moved = 10; moved <= pixelsDown; moved += 10) {
            QCursor::setPos(view->viewport()->mapToGlobal(at + QPoint(0, moved)));
            for (int turn = 0; turn < 3; ++turn)
                QCoreApplication::processEvents();
        }
        QTest::mouseRelease(window, Qt::LeftButton, modifiers, inWindow);
    }

    int undoCount() const { return dataSet->undoStack()->count(); }

    WorkspaceWindowController* controller = nullptr;
    WorkspaceDataSet* dataSet = nullptr;
    Workspace* workspace = nullptr;
    Mixer* mixer = nullptr;
    MixerMaster* master = nullptr;
    MixerReturn* reverb = nullptr;
    ManagedObjectSelectionModel selection;
    std::unique_ptr<EditorContext> context;
    std::unique_ptr<MixingDeskViewController> desk;
    // Pointers to the objects made by event() and by derived fixtures, dropped in TearDown() once
    // the desk, context and selection are done with them.
    QList<ManagedObjectPtr> held;
};

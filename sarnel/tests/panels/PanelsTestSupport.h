#pragma once

#include "QtTestPrinters.h"

#include "ControlsTestSupport.h"

#include "BulkEditModel.h"
#include "Command.h"
#include "Controls/ControlContext.h"
#include "Editor/EditorContext.h"
#include "Editor/EditorWidget.h"
#include "EditorView.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/Event.h"
#include "Model/EventBulkEditEvaluator.h"
#include "Model/Mixer.h"
#include "Model/NewObject.h"
#include "Model/Tag.h"
#include "Model/UserProperty.h"
#include "Panels/EventPropertiesEditor.h"
#include "Panels/PropertyEntryWidget.h"
#include "UndoMacroScope.h"

#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>

#include <functional>
#include <memory>
#include <ostream>

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

inline QStringList tagNamesOf(const Event* event)
{
    QStringList names;
    for (ManagedObject* tag : event->tags())
        names << tag->stringPropertyValue("name");
    return names;
}

inline QStringList userPropertiesOf(const Event* event)
{
    QStringList entries;
    for (UserProperty* property : event->userProperties())
        entries << property->key() + QLatin1Char('=') + property->value();
    return entries;
}

// A project with three events in a folder and an editor window around a pane under test:
// the window's central widget is the editor view (so commands find its bulk-edit model),
// the pane sits in a dock, and the editor context shows the first event.
class PanelsTest : public BuildTestProjectTest
{
protected:
    void SetUp() override
    {
        registerMigrationServices();
        BuildTestProjectTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        for (const char* name : { "Engine Loop", "Engine Start", "Engine Stop" }) {
            Event* made = project->addEvent(QStringLiteral("Vehicles"), QString::fromLatin1(name));
            ASSERT_NE(made, nullptr);
            events << made;
        }
        window = std::make_unique<QMainWindow>();
        editorView = new EditorView(project->dataSet.get());
        window->setCentralWidget(editorView);
        evaluator = new EventBulkEditEvaluator(editorView->bulkEditModel());
        evaluator->setSelectionModel(editorView->editorSelectionModel());
        editorWidget = new EditorWidget(editorView, editorView);
        editorContext = new EditorContext(qobject_cast<Mixer*>(project->workspace->mixer()), editorWidget);
        dock = new QDockWidget(window.get());
        window->addDockWidget(Qt::RightDockWidgetArea, dock);
        window->resize(640, 560);
    }

    void TearDown() override
    {
        window.reset();
    }

    // Puts the pane into the dock, shows the window active (keys go to it) and gives the
    // pane the editor context.
    void showPane(QWidget* pane, ControlContext* client)
    {
        dock->setWidget(pane);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        if (client)
            client->setContext(editorContext);
    }

    void showEvent(Event* shown) { editorContext->setEvent(shown); }

    // The three events edited together, the first one shown; waits until the bulk-edit model
    // gives the object `count` equivalents of the class.
    void bulkEditAll()
    {
        ManagedObjectSelectionModel* selection = editorView->editorSelectionModel();
        selection->setCurrentAndSelection(events.first());
        QList<ManagedObject*> objects;
        for (Event* each : events)
            objects << each;
        selection->setSelection(objects);
        ASSERT_TRUE(equivalentsReady(events.first(), Event::staticMetaObject, 2));
    }

    bool equivalentsReady(ManagedObject* object, const QMetaObject& ofClass, int count)
    {
        return QTest::qWaitFor(
            [&] {
                return bulkEditEquivalentsIn(editorView->bulkEditModel(), object, ofClass).size() == count;
            },
            5000);
    }

    void edit(const std::function<void()>& change)
    {
        UndoMacroScope macro(QStringLiteral("Test Edit"));
        change();
    }

    UserProperty* addProperty(Event* owner, const QString& key, const QString& value)
    {
        UserProperty* property = nullptr;
        edit([&] {
            ManagedObjectPtr made = createNewObject(owner, QStringLiteral("UserProperty"));
            project->held.append(made);
            property = qobject_cast<UserProperty*>(made.data());
            if (!property)
                return;
            property->setKey(key);
            property->setValue(value);
            owner->insertUserProperty(owner->userProperties().size(), property);
        });
        return property;
    }

    QUndoStack* undoStack() const { return project->dataSet->undoStack(); }

    // Types the text into the widget with the focus, one key at a time.
    static void type(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    // Lets deferred deletions and layout passes run.
    static void settle()
    {
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // Starts editing the entry with a left click.
    static void click(PropertyEntryWidget* entry)
    {
        ASSERT_NE(entry, nullptr);
        QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(4, 4));
        ASSERT_TRUE(entry->isEditing());
    }
    // Replaces the entry's text (empty clears it) and leaves it with the key.
    static void retype(PropertyEntryWidget* entry, const QString& text, Qt::Key leave = Qt::Key_Return)
    {
        click(entry);
        entry->lineEdit()->selectAll();
        key(Qt::Key_Delete);
        type(text);
        key(leave);
        settle();
    }
    // The texts of the visible entries of the menu that opens while `open` runs (and is
    // closed again); "<none>" when no menu opens.
    static QStringList menuOpenedBy(const std::function<void()>& open)
    {
        QStringList seen { QStringLiteral("<none>") };
        QTimer::singleShot(0, [&] {
            if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                seen.clear();
                for (QAction* action : popup->actions()) {
                    if (action->isVisible() && !action->isSeparator())
                        seen << action->text();
                }
                popup->close();
            }
        });
        open();
        QCoreApplication::processEvents();
        return seen;
    }

    QList<Event*> events;
    std::unique_ptr<QMainWindow> window;
    EditorView* editorView = nullptr;
    EventBulkEditEvaluator* evaluator = nullptr;
    EditorWidget* editorWidget = nullptr;
    EditorContext* editorContext = nullptr;
    QDockWidget* dock = nullptr;
};

// The event properties pane in the dock, showing the first event.
class PropertiesPaneTest : public PanelsTest
{
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        pane = new EventPropertiesEditor;
        showPane(pane, pane);
        showEvent(events.first());
        settle();
    }

    EventPropertiesEditor* pane = nullptr;
};

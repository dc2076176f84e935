// The editor stack: contexts and editors per opened object, the pages and the transport bar,
// the announcements of a new root, and the selection and parameter each event remembers.
#include "EditorTestSupport.h"

#include "Editor/AudioTableSourceEditor.h"
#include "Editor/EditorContext.h"
#include "Editor/EditorWidget.h"
#include "EditorView.h"
#include "EventEditor/MultiTrackEditor.h"
#include "ManagedObjectSelectionModel.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Mixer/MixerBreadcrumbsWidget.h"
#include "Mixer/MixingDeskViewController.h"
#include "Model/AudioTable.h"
#include "Model/GameParameter.h"
#include "Model/GroupTrack.h"
#include "Model/MarkerTrack.h"
#include "Model/Snapshot.h"
#include "Profiler/ProfilerCommandDataWidget.h"
#include "ProfilerSession.h"
#include "Transport/TransportBar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QStackedWidget>

#include <functional>

namespace {

// Counts the relationship changes delivered to one object while it lives.
class RelationshipChanges : public QObject
{
public:
    explicit RelationshipChanges(QObject* watched)
        : mWatched(watched)
    {
        qApp->installEventFilter(this);
    }
    ~RelationshipChanges() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object == mWatched && ManagedRelationshipChangeEvent::isRelationshipEventType(event->type()))
            ++count;
        return false;
    }
    int count = 0;

private:
    QObject* mWatched;
};

class EditorStackTest : public EditorFrameTest
{
protected:
    void SetUp() override
    {
        EditorFrameTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        view = std::make_unique<EditorView>(nullptr);
        stack = new EditorWidget(view.get(), view.get());
        view->show();
    }

    void TearDown() override
    {
        view.reset();
        EditorFrameTest::TearDown();
    }

    Snapshot* newSnapshot()
    {
        Snapshot* made = nullptr;
        edit([&] {
            made = make<Snapshot>("Snapshot");
            if (made)
                made->initializeNewSnapshot(mixer);
        });
        return made;
    }

    // An audio table of a bank, so that it is part of the project.
    AudioTable* newAudioTable()
    {
        AudioTable* table = nullptr;
        edit([&] {
            ManagedObjectPtr bank = createNewObject(workspace->masterBankFolder(), QStringLiteral("Bank"));
            held.append(bank);
            table = make<AudioTable>("AudioTable");
            if (bank && table)
                bank->addRelationshipDestination("audioTable", table);
        });
        return table;
    }

    template <typename T> int editorsOf(int page) const
    {
        QStackedWidget* pageStack = stack->page(page);
        int count = 0;
        for (int i = 0; i < pageStack->count(); ++i)
            count += qobject_cast<T*>(pageStack->widget(i)) ? 1 : 0;
        return count;
    }
    QWidget* shownEditor(int page) const { return stack->page(page)->currentWidget(); }
    ManagedObjectSelectionModel* selection() const { return view->editorSelectionModel(); }
    // Lets the queued saves run.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    static QList<ManagedObject*> selectablesOf(Event* event) { return event->relationshipDestinations("selectables"); }

    std::unique_ptr<EditorView> view;
    EditorWidget* stack = nullptr;
};

TEST_F(EditorStackTest, OpenedObjectsGetTheirEditorsContextsPagesAndTransport)
{
    const struct
    {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        { "contexts: an event and a nested event",
            [&] {
                Event* outer = newEvent();
                Event* nested = newEvent();
                stack->setRootObject(outer);
                stack->pushObject(nested);
                ASSERT_EQ(stack->contexts().size(), 2);
                EXPECT_EQ(stack->currentEvent(), nested);
                EXPECT_EQ(editorsOf<MultiTrackEditor>(0), 2);
                EXPECT_EQ(editorsOf<MixingDeskViewController>(1), 2);
                EXPECT_EQ(qobject_cast<MultiTrackEditor*>(shownEditor(0))->editorContext(), stack->currentContext());
                EXPECT_EQ(qobject_cast<MixingDeskViewController*>(shownEditor(1))->editorContext(), stack->currentContext());
                EXPECT_EQ(stack->pageStack()->currentIndex(), 0);
            } },
        { "pages: popping the nested event",
            [&] {
                Event* outer = newEvent();
                Event* nested = newEvent();
                stack->setRootObject(outer);
                stack->pushObject(nested);
                QPointer<EditorContext> nestedContext = stack->currentContext();
                QPointer<QWidget> nestedEditor = shownEditor(0);
                QObject guard;
                QList<EditorContext*> announced;
                QObject::connect(stack, &EditorWidget::editorContextChanged, &guard, [&](EditorContext* c) { announced.append(c); });
                stack->breadcrumbs()->popObject(nested);
                EXPECT_TRUE(nestedEditor.isNull()) << "the editor is deleted";
                EXPECT_EQ(editorsOf<MultiTrackEditor>(0), 1);
                EXPECT_EQ(editorsOf<MixingDeskViewController>(1), 1);
                ASSERT_EQ(stack->contexts().size(), 1);
                EXPECT_FALSE(nestedContext.isNull()) << "deleted later, not at once";
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_TRUE(nestedContext.isNull());
                ASSERT_FALSE(announced.isEmpty());
                EXPECT_EQ(announced.last(), stack->contextForEvent(outer));
            } },
        { "snapshot: pushed above the mixer and popped",
            [&] {
                Snapshot* snapshot = newSnapshot();
                ASSERT_NE(snapshot, nullptr);
                stack->setRootObject(mixer);
                EditorContext* context = stack->currentContext();
                ASSERT_NE(context, nullptr);
                stack->pushObject(snapshot);
                EXPECT_EQ(stack->contexts().size(), 1) << "no new context";
                EXPECT_EQ(context->snapshotInView(), snapshot);
                EXPECT_EQ(context->snapshotInDeck(), snapshot);
                EXPECT_EQ(context->event(), snapshot);
                EXPECT_EQ(context->editorTypeInView(), EditorContext::MixingDeskEditor) << "type unchanged";
                EXPECT_EQ(editorsOf<MultiTrackEditor>(0), 1);
                context->setEditorTypeInView(EditorContext::MultiTrackEditor);
                stack->breadcrumbs()->popObject(snapshot);
                EXPECT_EQ(context->editorTypeInView(), EditorContext::MixingDeskEditor);
                EXPECT_EQ(context->snapshotInView(), nullptr);
                EXPECT_EQ(context->snapshotInDeck(), nullptr);
                EXPECT_EQ(context->event(), nullptr);
                EXPECT_EQ(editorsOf<MultiTrackEditor>(0), 0);
            } },
        { "profiler page: a recorded session",
            [&] {
                auto* session = make<ProfilerSession>("ProfilerSession");
                ASSERT_NE(session, nullptr);
                stack->setRootObject(session);
                ASSERT_EQ(stack->contexts().size(), 1);
                EXPECT_EQ(editorsOf<ProfilerCommandDataWidget>(1), 1);
                EXPECT_EQ(editorsOf<MixingDeskViewController>(1), 0);
                EXPECT_EQ(stack->currentContext()->editorTypeInView(), EditorContext::MultiTrackEditor);
                EXPECT_EQ(stack->profilerSessionForContext(stack->currentContext()), session);
            } },
        { "transport visibility: audio table, mixer, event",
            [&] {
                AudioTable* table = newAudioTable();
                ASSERT_NE(table, nullptr);
                ASSERT_TRUE(table->isInGraph());
                stack->setRootObject(mixer);
                EXPECT_FALSE(stack->transportBar()->isVisible()) << "mixer";
                stack->pushObject(table);
                EXPECT_EQ(stack->pageStack()->currentIndex(), 2);
                EXPECT_EQ(editorsOf<AudioTableSourceEditor>(2), 1);
                EXPECT_FALSE(stack->transportBar()->isVisible()) << "audio table";
                stack->setRootObject(newEvent());
                EXPECT_TRUE(stack->transportBar()->isVisible()) << "event";
                EXPECT_EQ(editorsOf<AudioTableSourceEditor>(2), 0);
            } },
        { "one announcement per root, after the old selection is cleared",
            [&] {
                Event* first = newEvent();
                Event* second = newEvent();
                stack->setRootObject(first);
                selection()->setCurrentAndSelection(first->masterTrack());
                QStringList order;
                QObject guard;
                QObject::connect(selection(), &ManagedObjectSelectionModel::selectionChanged, &guard, [&] {
                    if (selection()->selection().isEmpty())
                        order.append(QStringLiteral("cleared"));
                });
                QObject::connect(stack, &EditorWidget::editorContextChanged, &guard, [&](EditorContext* c) {
                    order.append(c && c->event() == second ? QStringLiteral("second") : QStringLiteral("other"));
                });
                stack->setRootObject(second);
                ASSERT_FALSE(order.isEmpty());
                EXPECT_EQ(order.first(), QStringLiteral("cleared"));
                EXPECT_EQ(order.count(QStringLiteral("second")) + order.count(QStringLiteral("other")), 1);
                EXPECT_EQ(order.last(), QStringLiteral("second"));
            } },
        { "selectables saved and restored",
            [&] {
                Event* first = newEvent();
                Event* other = newEvent();
                stack->setRootObject(first);
                QList<ManagedObject*> chosen { first->markerTracks().value(0), first->masterTrack() };
                ASSERT_FALSE(chosen.contains(nullptr));
                selection()->setSelection(chosen);
                settle();
                EXPECT_EQ(selectablesOf(first), chosen);
                stack->setRootObject(other);
                settle();
                EXPECT_TRUE(selection()->selection().isEmpty());
                stack->setRootObject(first);
                settle();
                EXPECT_EQ(selection()->selection(), chosen);
                EXPECT_EQ(selection()->current(), chosen.first());
                EXPECT_EQ(selectablesOf(first), chosen) << "showing it again saved nothing new";
            } },
        { "changing flag: selections made by pushing are not saved",
            [&] {
                Event* outer = newEvent();
                Event* nested = newEvent();
                edit([&] { nested->addRelationshipDestination("selectables", nested->masterTrack()); });
                stack->setRootObject(outer);
                const QList<ManagedObject*> outerChoice { outer->masterTrack() };
                selection()->setSelection(outerChoice);
                settle();
                ASSERT_EQ(selectablesOf(outer), outerChoice);
                RelationshipChanges outerChanges(outer);
                RelationshipChanges nestedChanges(nested);
                stack->pushObject(nested);
                // Pushing made the nested event's saved selection current: that is no selection of the user's,
                // and neither event's saved selection is written again.
                settle();
                EXPECT_EQ(selection()->selection(), (QList<ManagedObject*> { nested->masterTrack() }));
                EXPECT_EQ(selectablesOf(outer), outerChoice);
                EXPECT_EQ(selectablesOf(nested), (QList<ManagedObject*> { nested->masterTrack() }));
                EXPECT_EQ(outerChanges.count, 0);
                EXPECT_EQ(nestedChanges.count, 0) << "showing the event changed nothing of it";
            } },
        { "other context: its parameter change is not saved",
            [&] {
                Event* outer = newEvent();
                Event* nested = newEvent();
                Parameter* outerParameter = gameParameter(outer, QStringLiteral("Speed"));
                Parameter* nestedParameter = gameParameter(nested, QStringLiteral("Wind"));
                stack->setRootObject(outer);
                EditorContext* outerContext = stack->currentContext();
                stack->pushObject(nested);
                outerContext->setParameterInView(outerParameter);
                settle();
                EXPECT_TRUE(outer->relationshipDestinations("uiLastParameterSelection").isEmpty());
                stack->currentContext()->setParameterInView(nestedParameter);
                settle();
                EXPECT_EQ(nested->relationshipDestinations("uiLastParameterSelection"),
                          (QList<ManagedObject*> { nestedParameter }));
                stack->setRootObject(nested);
                EXPECT_EQ(stack->currentContext()->parameterInView(), nestedParameter) << "restored";
            } },
        { "snapshot: selecting while a snapshot is shown saves nothing",
            [&] {
                Snapshot* snapshot = newSnapshot();
                Event* event = newEvent();
                stack->setRootObject(mixer);
                stack->pushObject(snapshot);
                ASSERT_EQ(stack->currentEvent(), snapshot);
                selection()->setSelection({ event->masterTrack() });
                settle();
                EXPECT_TRUE(selectablesOf(snapshot).isEmpty());
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stack->setRootObject(nullptr);
        settle();
        c.run();
        stack->setRootObject(nullptr);
        settle();
    }
}

} // namespace

// The editor context on events of an open project: which signals each setter emits and in
// which order, the uses of an event's audition instance that contexts hold, the guards against
// nested sets and the graphics view that goes away.
#include "EventModelTestSupport.h"

#include "Editor/EditorContext.h"
#include "Editor/EditorWidget.h"
#include "Editor/MixerStripFilter.h"
#include "Editor/MixerStripPropertyFlipLogic.h"
#include "EditorView.h"
#include "Model/EventMixer.h"
#include "Model/MixerInput.h"
#include "Model/Runtime/RuntimeEvent.h"
#include "Model/Snapshot.h"
#include "Model/Timeline.h"
#include "Model/UiMixerView.h"

#include <QGraphicsView>
#include <QStackedWidget>
#include <QSignalSpy>

namespace {

class EditorContextTest : public EventModelTest
{
protected:
    void SetUp() override
    {
        EventModelTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        view = std::make_unique<EditorView>(nullptr);
        widget = new EditorWidget(view.get(), view.get());
        first = newEvent();
        second = newEvent();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        ASSERT_NE(first->runtimeEvent(), nullptr);
    }

    void TearDown() override
    {
        view.reset();
        EventModelTest::TearDown();
    }

    EditorContext* newContext() { return new EditorContext(mixer, widget); }
    static int uses(Event* event) { return event->runtimeEvent()->instanceUseCount(); }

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

    // A mixer view of the project mixer.
    UiMixerView* newMixerView()
    {
        UiMixerView* made = nullptr;
        edit([&] {
            made = make<UiMixerView>(
                "UiMixerView", [&](ManagedObject* object) { object->addRelationshipDestination("mixer", mixer); });
        });
        return made;
    }

    // The names of the context's signals that a test follows, in the order they arrive.
    struct SignalOrder
    {
        explicit SignalOrder(EditorContext* context)
        {
            follow(context, &EditorContext::eventChanged, "eventChanged");
            follow(context, &EditorContext::snapshotInViewChanged, "snapshotInViewChanged");
            follow(context, &EditorContext::uiMixerViewChanged, "uiMixerViewChanged");
            follow(context, &EditorContext::filterChanged, "filterChanged");
        }
        template <typename Signal> void follow(EditorContext* context, Signal signal, const char* name)
        {
            // Connected through the receiver, so that the order stops listening when it goes.
            QObject::connect(context, signal, &receiver, [this, name] { names.append(name); });
        }
        QObject receiver;
        QList<QByteArray> names;
    };

    std::unique_ptr<EditorView> view;
    EditorWidget* widget = nullptr;
    Event* first = nullptr;
    Event* second = nullptr;
};

TEST_F(EditorContextTest, ANewContextShowsTheMixingDeskAndNothingElse)
{
    EditorContext* context = newContext();
    EXPECT_EQ(context->editorTypeInView(), EditorContext::MixingDeskEditor);
    EXPECT_EQ(int(context->editorTypeInView()), 1);
    EXPECT_EQ(context->event(), nullptr);
    EXPECT_EQ(context->graphicsViewInView(), nullptr);
    EXPECT_EQ(context->editorWidget(), widget);
    EXPECT_EQ(context->editorView(), view.get());
    EXPECT_EQ(context->parent(), widget);
    EXPECT_EQ(context->mixer(), mixer);
    EXPECT_EQ(context->mixerStripFilter()->parent(), context);
    EXPECT_EQ(context->propertyFlipLogic()->parent(), context);
    EXPECT_EQ(context->propertyFlipLogic()->bulkEditModel(), view->bulkEditModel());
    EXPECT_EQ(QMetaType::type("EditorContext*"), qMetaTypeId<EditorContext*>());
}

TEST_F(EditorContextTest, TheContextRetainsWhatItHolds)
{
    const int before = first->referenceCount();
    const int mixerBefore = mixer->referenceCount();
    EditorContext* context = newContext();
    EXPECT_EQ(mixer->referenceCount(), mixerBefore + 1);
    context->setEvent(first);
    EXPECT_EQ(first->referenceCount(), before + 1);
    context->setEvent(second);
    EXPECT_EQ(first->referenceCount(), before);
    delete context;
    EXPECT_EQ(mixer->referenceCount(), mixerBefore);
}

TEST_F(EditorContextTest, SettingTheShownEventAgainEmitsNothingAndTakesNoSecondUse)
{
    EditorContext* context = newContext();
    context->setEvent(first);
    EXPECT_EQ(uses(first), 1);
    QSignalSpy changed(context, &EditorContext::eventChanged);
    context->setEvent(first);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(uses(first), 1);
}

TEST_F(EditorContextTest, EachContextShowingAnEventHoldsOneUseOfItsAuditionInstance)
{
    EditorContext* one = newContext();
    EditorContext* two = newContext();
    one->setEvent(first);
    two->setEvent(first);
    EXPECT_EQ(uses(first), 2);
    one->setEvent(second);
    EXPECT_EQ(uses(first), 1) << "still shown by the second context";
    EXPECT_EQ(uses(second), 1);
    two->setEvent(nullptr);
    EXPECT_EQ(uses(first), 0);
    delete one;
    EXPECT_EQ(uses(second), 0) << "a destroyed context gives its use back";
}

TEST_F(EditorContextTest, OnlyTheFirstContextShowingAnEventFitsItsTimeline)
{
    QSignalSpy fitted(first->timeline(), &Timeline::contentsChanged);
    EditorContext* one = newContext();
    one->setEvent(first);
    EXPECT_EQ(fitted.count(), 1);
    EditorContext* two = newContext();
    two->setEvent(first);
    EXPECT_EQ(fitted.count(), 1);
}

TEST_F(EditorContextTest, TheSnapshotInViewIsAlsoTheEventAndIsAnnouncedFirst)
{
    Snapshot* snapshot = newSnapshot();
    ASSERT_NE(snapshot, nullptr);
    EditorContext* context = newContext();
    SignalOrder order(context);
    context->setSnapshotInView(snapshot);
    EXPECT_EQ(order.names, (QList<QByteArray>{ "snapshotInViewChanged", "eventChanged" }));
    EXPECT_EQ(context->event(), snapshot);
    EXPECT_EQ(context->snapshotInView(), snapshot);
    EXPECT_EQ(context->snapshotInDeck(), nullptr) << "the deck's snapshot is its own item";

    order.names.clear();
    context->setSnapshotInView(nullptr);
    EXPECT_EQ(order.names, (QList<QByteArray>{ "snapshotInViewChanged", "eventChanged" }));
    EXPECT_EQ(context->event(), nullptr);
}

TEST_F(EditorContextTest, TheSnapshotInDeckLeavesTheEventAlone)
{
    Snapshot* snapshot = newSnapshot();
    ASSERT_NE(snapshot, nullptr);
    EditorContext* context = newContext();
    context->setEvent(first);
    QSignalSpy deck(context, &EditorContext::snapshotInDeckChanged);
    context->setSnapshotInDeck(snapshot);
    context->setSnapshotInDeck(snapshot);
    EXPECT_EQ(deck.count(), 1);
    EXPECT_EQ(context->event(), first);
    EXPECT_EQ(context->snapshotInView(), nullptr);
}

TEST_F(EditorContextTest, ANestedParameterSetOnTheSameContextIsIgnored)
{
    Parameter* timeline = first->timeline();
    Parameter* speed = gameParameter(first, QStringLiteral("Speed"));
    ASSERT_NE(speed, nullptr);
    EditorContext* context = newContext();
    EditorContext* other = newContext();
    const QMetaObject::Connection nested = QObject::connect(context, &EditorContext::parameterInViewChanged, [&](Parameter* parameter) {
        context->setParameterInView(parameter == timeline ? speed : timeline);
        // Another context is not guarded by this one's set.
        other->setParameterInView(parameter);
    });
    QSignalSpy changed(context, &EditorContext::parameterInViewChanged);
    context->setParameterInView(timeline);
    EXPECT_EQ(context->parameterInView(), timeline);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(other->parameterInView(), timeline);
    // The guard is left when the set ends: the next set goes through.
    context->setParameterInView(speed);
    EXPECT_EQ(context->parameterInView(), speed);
    QObject::disconnect(nested);
}

TEST_F(EditorContextTest, EditorTypeAndGraphicsViewAreAnnouncedEvenWhenUnchanged)
{
    qRegisterMetaType<QGraphicsView*>();
    EditorContext* context = newContext();
    QSignalSpy type(context, &EditorContext::editorTypeInViewChanged);
    context->setEditorTypeInView(EditorContext::MixingDeskEditor);
    context->setEditorTypeInView(EditorContext::MixingDeskEditor);
    EXPECT_EQ(type.count(), 2);

    auto* graphics = new QGraphicsView;
    QSignalSpy shown(context, &EditorContext::graphicsViewInViewChanged);
    context->setGraphicsViewInView(graphics);
    context->setGraphicsViewInView(graphics);
    EXPECT_EQ(shown.count(), 2);

    // The view going away leaves the context without one, announced.
    delete graphics;
    ASSERT_EQ(shown.count(), 3);
    EXPECT_EQ(shown.last().at(0).value<QGraphicsView*>(), nullptr);
    EXPECT_EQ(context->graphicsViewInView(), nullptr);
}

TEST_F(EditorContextTest, ReplacingTheGraphicsViewStopsFollowingTheOldOne)
{
    EditorContext* context = newContext();
    auto* old = new QGraphicsView;
    QGraphicsView current;
    context->setGraphicsViewInView(old);
    context->setGraphicsViewInView(&current);
    QSignalSpy shown(context, &EditorContext::graphicsViewInViewChanged);
    delete old;
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(context->graphicsViewInView(), &current);
}

TEST_F(EditorContextTest, ClearingTheSnapStillAnnouncesItWhenNothingWasSnapped)
{
    EditorContext* context = newContext();
    QSignalSpy snapped(context, &EditorContext::snappedChanged);
    context->clearSnapped();
    EXPECT_EQ(snapped.count(), 1);
    context->setSnapped(first->timeline(), 2.5);
    context->setSnapped(first->timeline(), 2.5);
    EXPECT_EQ(snapped.count(), 3) << "no same-value test";
    EXPECT_EQ(context->snappedObject(), first->timeline());
    EXPECT_DOUBLE_EQ(context->snappedPosition(), 2.5);
    context->clearSnapped();
    EXPECT_EQ(context->snappedObject(), nullptr);
    EXPECT_DOUBLE_EQ(context->snappedPosition(), 0.0);
}

TEST_F(EditorContextTest, AMixerViewIsAnnouncedBeforeTheFilterChange)
{
    auto* mixerView = newMixerView();
    ASSERT_NE(mixerView, nullptr);
    EditorContext* context = newContext();
    SignalOrder order(context);
    context->setUiMixerView(mixerView);
    EXPECT_EQ(order.names, (QList<QByteArray>{ "uiMixerViewChanged", "filterChanged" }));
    EXPECT_EQ(context->uiMixerView(), mixerView);
    order.names.clear();
    context->setUiMixerView(mixerView);
    EXPECT_TRUE(order.names.isEmpty());
}

TEST_F(EditorContextTest, TheFilterHidesStripsOutsideItsViewElseEventInputs)
{
    MixerStrip* group = mixer->createGroupBus(QStringLiteral("Music"));
    ASSERT_NE(group, nullptr);
    MixerStrip* input = first->mixerInput();
    ASSERT_NE(input, nullptr);
    EditorContext* context = newContext();
    EXPECT_FALSE(context->isFilteredOut(group));
    EXPECT_TRUE(context->isFilteredOut(input));

    auto* mixerView = newMixerView();
    ASSERT_NE(mixerView, nullptr);
    context->setUiMixerView(mixerView);
    EXPECT_TRUE(context->isFilteredOut(group));
    QSignalSpy filter(context, &EditorContext::filterChanged);
    edit([&] { mixerView->addAssignedStrip(group); });
    EXPECT_GE(filter.count(), 1) << "a strip joining the view changes the filter";
    EXPECT_FALSE(context->isFilteredOut(group));
}

TEST_F(EditorContextTest, DestructionGivesEverythingBackAndAnnouncesIt)
{
    EditorContext* context = newContext();
    context->setEvent(first);
    context->setParameterInView(first->timeline());
    QSignalSpy event(context, &EditorContext::eventChanged);
    QSignalSpy parameter(context, &EditorContext::parameterInViewChanged);
    QSignalSpy graphics(context, &EditorContext::graphicsViewInViewChanged);
    delete context;
    EXPECT_EQ(event.count(), 1);
    EXPECT_EQ(parameter.count(), 1);
    EXPECT_EQ(graphics.count(), 1) << "always, also without a view";
    EXPECT_EQ(uses(first), 0);
}

TEST_F(EditorContextTest, TheEditorWidgetMakesOneContextPerOpenedEventAndMixer)
{
    QList<EditorContext*> announced;
    QObject::connect(widget, &EditorWidget::editorContextChanged,
                     [&](EditorContext* context) { announced.append(context); });
    widget->setRootObject(mixer);
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.last()->mixer(), mixer);
    EXPECT_EQ(announced.last()->editorTypeInView(), EditorContext::MixingDeskEditor);

    widget->pushObject(first);
    ASSERT_EQ(announced.size(), 2);
    EditorContext* eventContext = announced.last();
    EXPECT_EQ(eventContext->event(), first);
    EXPECT_EQ(eventContext->mixer(), first->mixer());
    EXPECT_EQ(eventContext->editorTypeInView(), EditorContext::MultiTrackEditor);
    EXPECT_EQ(widget->currentEvent(), first);
    EXPECT_EQ(widget->contextForEvent(first), eventContext);
    EXPECT_EQ(widget->contextForMixer(mixer), announced.first());
    EXPECT_EQ(widget->pageStack()->currentIndex(), 0);

    widget->setRootObject(second);
    EXPECT_EQ(widget->currentEvent(), second);
    EXPECT_EQ(widget->contextForEvent(first), nullptr);
}

} // namespace

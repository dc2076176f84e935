// The control context of deck clients: what each hook receives for no context, a view and an
// editor context under each snapshot source, in which order, how a tree of clients follows its
// root, and what the editor context's signals reach.
#include "DeckTestSupport.h"

#include "Controls/ControlContext.h"
#include "Controls/ControlGraphicsWidget.h"
#include "Editor/MixerStripPropertyFlipLogic.h"

#include <QPointer>

namespace {

// A client that writes down every hook call: its name and the value it received.
class Recorder : public ControlContext
{
public:
    // The value is kept as a bare address and never dereferenced, so one type serves all hooks and
    // a record may outlive its object. Names are compared with strcmp because equal string
    // literals need not share an address.
    struct Call
    {
        const char* hook;
        const void* value;
        bool operator==(const Call& other) const { return strcmp(hook, other.hook) == 0 && value == other.value; }
    };

    void updateEditorContext(EditorContext* context) override { calls.push_back({"editorContext", context}); }
    void updateBulkEditModel(BulkEditModel* model) override { calls.push_back({"bulkEditModel", model}); }
    void updateEditorSelectionModel(ManagedObjectSelectionModel* model) override
    {
        calls.push_back({"selectionModel", model});
    }
    void updateEvent(Event* event) override { calls.push_back({"event", event}); }
    void updateSnapshot(Snapshot* snapshot) override { calls.push_back({"snapshot", snapshot}); }
    void updatePropertyFlipLogic(MixerStripPropertyFlipLogic* logic) override
    {
        calls.push_back({"flipLogic", logic});
    }

    int count(const char* hook) const
    {
        return int(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return strcmp(c.hook, hook) == 0; }));
    }

    // In order of arrival. Tests clear it after the setup calls so that a comparison covers just
    // the step under test.
    std::vector<Call> calls;
};

// Lets GoogleTest print a failed comparison as hook=address. It has to stay in the namespace of
// Recorder to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Recorder::Call& call)
{
    return out << call.hook << "=" << call.value;
}

// A property control of the smallest kind, to see the cast name its meta-object answers.
class BareControl : public ControlGraphicsWidget
{
public:
    QList<PropertyAccessor*> propertyAccessors() const override { return {}; }
};

class ControlContextTest : public DeckTest
{
protected:
    void SetUp() override
    {
        DeckTest::SetUp();
        // A fatal assertion in the base SetUp() only returns from that function, so the failure
        // has to be checked here before its members are used.
        ASSERT_FALSE(HasFatalFailure());
        inView = newSnapshot();
        inDeck = newSnapshot();
        ASSERT_NE(inView, nullptr);
        ASSERT_NE(inDeck, nullptr);
        editorContext->setSnapshotInView(inView);
        editorContext->setSnapshotInDeck(inDeck);
        // Has to come after setSnapshotInView(), which also makes that snapshot the current event
        // and would replace this one.
        editorContext->setEvent(event);
        // Clients receive the flip logic only while this editor type is in view, so the tests that
        // expect it rely on this line.
        editorContext->setEditorTypeInView(EditorContext::MixingDeskEditor);
        ASSERT_NE(editorContext->propertyFlipLogic(), nullptr);
    }

    // Two different snapshots, so that a client reading the wrong source is noticed.
    Snapshot* inView = nullptr;
    Snapshot* inDeck = nullptr;
};

// What is handed to setContext(): null, the editor view or the editor context.
enum class Kind { None, View, Context };

struct ContextCase
{
    const char* name;
    Kind kind;
    ControlContext::SnapshotSource source;
};

TEST_F(ControlContextTest, HooksReceiveWhatTheContextShowsInOrderForEachKindAndSource)
{
    // Each kind is paired with each named source. The last row casts 7, which is none of the named
    // sources, and expects the same null snapshot as NoSnapshot.
    const ContextCase cases[] = {
        {"none, in view", Kind::None, ControlContext::SnapshotInView},
        {"none, in deck", Kind::None, ControlContext::SnapshotInDeck},
        {"none, no snapshot", Kind::None, ControlContext::NoSnapshot},
        {"view, in view", Kind::View, ControlContext::SnapshotInView},
        {"view, in deck", Kind::View, ControlContext::SnapshotInDeck},
        {"view, no snapshot", Kind::View, ControlContext::NoSnapshot},
        {"context, in view", Kind::Context, ControlContext::SnapshotInView},
        {"context, in deck", Kind::Context, ControlContext::SnapshotInDeck},
        {"context, no snapshot", Kind::Context, ControlContext::NoSnapshot},
        {"context, unknown source", Kind::Context, ControlContext::SnapshotSource(7)},
    };
    for (const ContextCase& c : cases) {
        SCOPED_TRACE(c.name);
        QObject* context = c.kind == Kind::None ? nullptr
            : c.kind == Kind::View              ? static_cast<QObject*>(editorView.get())
                                                : static_cast<QObject*>(editorContext);
        // A view is enough for the two models, while the event, the snapshot and the flip logic
        // need an editor context. The row "view, in deck" therefore expects both models and null
        // for the rest.
        const bool hasView = c.kind != Kind::None;
        const bool hasContext = c.kind == Kind::Context;
        Snapshot* snapshot = !hasContext                              ? nullptr
            : c.source == ControlContext::SnapshotInView ? inView
            : c.source == ControlContext::SnapshotInDeck ? inDeck
                                                         : nullptr;
        // A new client for each row, so its calls start empty.
        Recorder client;
        client.setContext(context, c.source);
        // The vectors are compared element by element, so this fixes the order of the hooks as
        // well as their values. All six run even for a null context, which is how a client learns
        // that it has to let go of earlier values.
        const std::vector<Recorder::Call> expected = {
            {"editorContext", hasContext ? editorContext : nullptr},
            {"bulkEditModel", hasView ? editorView->bulkEditModel() : nullptr},
            {"selectionModel", hasView ? editorView->editorSelectionModel() : nullptr},
            {"event", hasContext ? event : nullptr},
            {"snapshot", snapshot},
            {"flipLogic", hasContext ? editorContext->propertyFlipLogic() : nullptr},
        };
        EXPECT_EQ(client.calls, expected);
        // The getters read the same values.
        EXPECT_EQ(client.editorContext(), hasContext ? editorContext : nullptr);
        EXPECT_EQ(client.bulkEditModel(), hasView ? editorView->bulkEditModel() : nullptr);
        EXPECT_EQ(client.editorSelectionModel(), hasView ? editorView->editorSelectionModel() : nullptr);
        EXPECT_EQ(client.event(), hasContext ? event : nullptr);
        EXPECT_EQ(client.snapshot(), snapshot);
    }
    // The view and its models are distinct, so the table above tells them apart.
    ASSERT_NE(editorView->bulkEditModel(), nullptr);
    // Were the models null, the rows with a view could not be told from the rows without one.
    ASSERT_NE(editorView->editorSelectionModel(), nullptr);
    EXPECT_NE(editorView->editorSelectionModel(), editorView->browserSelectionModel());
}

TEST_F(ControlContextTest, FlipLogicOnlyInTheMixerEditor)
{
    Recorder client;
    // Replaces the type chosen in SetUp() before the client is attached, so the first set already
    // sees an editor without flip logic.
    editorContext->setEditorTypeInView(EditorContext::MultiTrackEditor);
    client.setContext(editorContext);
    // back() is the flip logic call because that hook runs last in a set.
    EXPECT_EQ(client.calls.back(), (Recorder::Call{"flipLogic", nullptr}));
    EXPECT_EQ(client.mixerStripPropertyFlipLogic(), nullptr);
    // The type is read anew by the getter, and pushed by the next set.
    editorContext->setEditorTypeInView(EditorContext::MixingDeskEditor);
    // No set has run since the type changed, so the getter is ahead of the last value the hook
    // received.
    EXPECT_EQ(client.mixerStripPropertyFlipLogic(), editorContext->propertyFlipLogic());
    client.setContext(editorContext);
    EXPECT_EQ(client.calls.back(), (Recorder::Call{"flipLogic", editorContext->propertyFlipLogic()}));
}

TEST_F(ControlContextTest, EventAndSnapshotSignalsReachEachClientPerItsSource)
{
    Recorder viewFollower, deckFollower, noSnapshot, unknown;
    viewFollower.setContext(editorContext, ControlContext::SnapshotInView);
    deckFollower.setContext(editorContext, ControlContext::SnapshotInDeck);
    noSnapshot.setContext(editorContext, ControlContext::NoSnapshot);
    unknown.setContext(editorContext, ControlContext::SnapshotSource(5));
    Recorder* all[] = {&viewFollower, &deckFollower, &noSnapshot, &unknown};
    // Each setContext() above has already recorded six calls, which would hide the ones made by
    // the signals.
    for (Recorder* client : all)
        client->calls.clear();

    Snapshot* other = newSnapshot();
    editorContext->setSnapshotInDeck(other);
    editorContext->setEvent(nullptr);
    EXPECT_EQ(viewFollower.calls, (std::vector<Recorder::Call>{{"event", nullptr}}));
    // A change of the deck snapshot does not touch the event, so the two calls come from the two
    // separate setters, in the order they were called.
    EXPECT_EQ(deckFollower.calls, (std::vector<Recorder::Call>{{"snapshot", other}, {"event", nullptr}}));
    EXPECT_EQ(noSnapshot.calls, (std::vector<Recorder::Call>{{"event", nullptr}}));
    EXPECT_EQ(unknown.calls, (std::vector<Recorder::Call>{{"event", nullptr}}));

    for (Recorder* client : all)
        client->calls.clear();
    // The snapshot in view is an event too: the context shows it as its event right after.
    editorContext->setSnapshotInView(other);
    EXPECT_EQ(viewFollower.calls, (std::vector<Recorder::Call>{{"snapshot", other}, {"event", other}}));
    // This client already has the same snapshot from the deck, and the change in view reaches it
    // only as an event.
    EXPECT_EQ(deckFollower.calls, (std::vector<Recorder::Call>{{"event", other}}));
    EXPECT_EQ(noSnapshot.calls, (std::vector<Recorder::Call>{{"event", other}}));
    EXPECT_EQ(unknown.calls, (std::vector<Recorder::Call>{{"event", other}}));
}

TEST_F(ControlContextTest, ViewContextFollowsNoSignal)
{
    Recorder client;
    client.setContext(editorView.get());
    client.calls.clear();
    // SetUp() left a non-null event, so this is a real change. The context works on the same view
    // the client was given, yet the client must not hear of it.
    editorContext->setEvent(nullptr);
    editorContext->setSnapshotInView(newSnapshot());
    EXPECT_TRUE(client.calls.empty());
}

TEST_F(ControlContextTest, SettingTheSameContextTwiceRunsTheHooksTwiceAndConnectsOnce)
{
    Recorder client;
    client.setContext(editorContext, ControlContext::SnapshotInDeck);
    client.setContext(editorContext, ControlContext::SnapshotInDeck);
    // Two sets of six hooks each; an unchanged context is not skipped.
    EXPECT_EQ(client.calls.size(), 12u);
    client.calls.clear();
    editorContext->setEvent(nullptr);
    editorContext->setSnapshotInDeck(nullptr);
    // One call for each signal. If the second set had connected again, each would appear twice.
    EXPECT_EQ(client.calls, (std::vector<Recorder::Call>{{"event", nullptr}, {"snapshot", nullptr}}));

    // Moving to another context drops the old one's signals.
    EditorContext second(mixer, editorWidget);
    // The new context is declared after the client and so is destroyed first, while the client is
    // still attached to it.
    client.setContext(&second);
    client.calls.clear();
    // The event was null until here, so the old context does have a change to announce, and
    // silence means that the client is disconnected.
    editorContext->setEvent(event);
    EXPECT_TRUE(client.calls.empty());
    second.setEvent(event);
    EXPECT_EQ(client.calls, (std::vector<Recorder::Call>{{"event", event}}));
    second.setEvent(nullptr);
}

TEST_F(ControlContextTest, ATreeFollowsItsRoot)
{
    Recorder root, child, grandChild, late;
    root.addChild(&child);
    child.addChild(&grandChild);
    // Adding a child runs hooks on the child only, never on the parent.
    EXPECT_TRUE(root.calls.empty());
    for (Recorder* client : {&child, &grandChild})
        EXPECT_EQ(client->calls.size(), 6u) << "the null context of the parent, handed on at adding";
    for (Recorder* client : {&root, &child, &grandChild})
        client->calls.clear();

    root.setContext(editorContext, ControlContext::SnapshotInDeck);
    for (Recorder* client : {&root, &child, &grandChild}) {
        // Guards the index below: in the order of the hooks, the snapshot is call 4, after the
        // context, the two models and the event.
        ASSERT_EQ(client->calls.size(), 6u);
        EXPECT_EQ(client->calls[4], (Recorder::Call{"snapshot", inDeck}));
        EXPECT_EQ(client->snapshotSource(), ControlContext::SnapshotInDeck);
    }

    // A late child gets the parent's context and source at once, all six hooks.
    root.addChild(&late);
    const std::vector<Recorder::Call> expected = {
        {"editorContext", editorContext},
        {"bulkEditModel", editorView->bulkEditModel()},
        {"selectionModel", editorView->editorSelectionModel()},
        {"event", event},
        {"snapshot", inDeck},
        {"flipLogic", editorContext->propertyFlipLogic()},
    };
    EXPECT_EQ(late.calls, expected);

    // A child whose own host chose no snapshot follows the parent's source again on its next set.
    child.setContext(editorContext, ControlContext::NoSnapshot);
    // The set on the child went on to its own child, though the root still shows the deck
    // snapshot.
    EXPECT_EQ(grandChild.snapshot(), nullptr);
    root.setContext(editorContext, ControlContext::SnapshotInDeck);
    // A set on the root overwrites the source the child was given directly, and the child passes
    // the new one down.
    EXPECT_EQ(child.snapshotSource(), ControlContext::SnapshotInDeck);
    EXPECT_EQ(grandChild.snapshot(), inDeck);

    // A removed child keeps its context and hears no more of the parent.
    root.removeChild(&late);
    late.calls.clear();
    root.setContext(nullptr);
    EXPECT_TRUE(late.calls.empty());
    // Removal only cuts the link. The getters go on reading the context that was handed down
    // before.
    EXPECT_EQ(late.editorContext(), editorContext);
    // The null travelled from the root through the child, so both levels have let go of the
    // context.
    EXPECT_EQ(grandChild.editorContext(), nullptr);
}

TEST_F(ControlContextTest, ADestroyedChildLeavesTheTree)
{
    Recorder root, kept;
    // Held by pointer so that the child can be destroyed while its parent lives on.
    auto gone = std::make_unique<Recorder>();
    root.addChild(gone.get());
    // Added twice on purpose: no second entry may be left behind when the child is destroyed.
    root.addChild(gone.get());
    root.addChild(&kept);
    gone.reset();
    // Reaching the freed child here would be a use after free (the sanitizer build shows it).
    kept.calls.clear();
    root.setContext(editorContext);
    EXPECT_EQ(kept.calls.size(), 6u);
    // A client destroyed before its parent leaves it nothing to tell.
    auto parent = std::make_unique<Recorder>();
    // The client now has two parents at once, and adding it has run its hooks again, hence the
    // clear below.
    parent->addChild(&kept);
    parent.reset();
    kept.calls.clear();
    root.setContext(nullptr);
    // The link to the root survives the end of the other parent, and one set still reaches the
    // client exactly once.
    EXPECT_EQ(kept.calls.size(), 6u);
}

TEST_F(ControlContextTest, ADestroyedContextLeavesNullGetters)
{
    Recorder client;
    auto* doomed = new EditorContext(mixer, editorWidget);
    doomed->setEvent(event);
    // Gives the context a snapshot to lose. It also becomes the event, in place of the one set
    // just before.
    doomed->setSnapshotInView(inView);
    client.setContext(doomed);
    ASSERT_EQ(client.editorContext(), doomed);
    delete doomed;
    // The getters have to notice that the context is gone; a plain stored pointer would dangle
    // here.
    EXPECT_EQ(client.context(), nullptr);
    EXPECT_EQ(client.editorContext(), nullptr);
    EXPECT_EQ(client.event(), nullptr);
    EXPECT_EQ(client.snapshot(), nullptr);
    EXPECT_EQ(client.bulkEditModel(), nullptr);
    EXPECT_EQ(client.editorSelectionModel(), nullptr);
    EXPECT_EQ(client.mixerStripPropertyFlipLogic(), nullptr);
    // And a later set starts clean.
    client.setContext(editorContext);
    EXPECT_EQ(client.editorContext(), editorContext);

    Recorder viewClient;
    auto view = std::make_unique<EditorView>(project->dataSet.get());
    viewClient.setContext(view.get());
    // Makes sure there was a model before the view goes, so that the null afterwards means
    // something.
    ASSERT_NE(viewClient.bulkEditModel(), nullptr);
    view.reset();
    EXPECT_EQ(viewClient.bulkEditModel(), nullptr);
    EXPECT_EQ(viewClient.editorSelectionModel(), nullptr);
}

TEST_F(ControlContextTest, ControlsAnswerTheCastName)
{
    BareControl control;
    QObject* object = &control;
    ControlContext* part = qobject_cast<ControlContext*>(object);
    // With several base classes the ControlContext part can lie at another address than the
    // QObject, so the cast has to return the adjusted pointer that static_cast gives.
    EXPECT_EQ(part, static_cast<ControlContext*>(&control));
    // qt_metacast() returns a void pointer, which the caller cannot adjust any more, so it must
    // already point to the ControlContext part.
    EXPECT_EQ(control.qt_metacast("ControlContext"), static_cast<void*>(part));
    QObject plain;
    EXPECT_EQ(qobject_cast<ControlContext*>(&plain), nullptr);
}

} // namespace

/*
 * Runs a stack of editors that follows the breadcrumbs: a pushed object adds its editors to the
 * inner stacks of three pages, and a popped one removes them. Events, profiler sessions and mixers
 * bring their own context, the last of which is the current one; a snapshot borrows its mixer's,
 * and an audio table has none. After a push, pop or new root, updateCurrentEditor() restores the
 * event's stored selection, picks the page and announces the context. Selection changes made by
 * the user travel the other way, through queued calls that store them in the event and its
 * bulk-edit equivalents. mChanging keeps the two directions apart.
 */
#include "Editor/EditorWidget.h"

#include "AppStyleProperties.h"
#include "BulkEditModel.h"
#include "BulkEditResult.h"
#include "Editor/AudioTableSourceEditor.h"
#include "Editor/EditorContext.h"
#include "Editor/EditorWidgetEventFilter.h"
#include "EditorView.h"
#include "EventEditor/MultiTrackEditor.h"
#include "ManagedObjectSelectionModel.h"
#include "Mixer/MixerBreadcrumbsWidget.h"
#include "Mixer/MixingDeskViewController.h"
#include "Model/AudioTable.h"
#include "Model/AudioTrack.h"
#include "Model/AutomatableObject.h"
#include "Model/AutomationTrack.h"
#include "Model/Event.h"
#include "Model/Mixer.h"
#include "Model/Parameter.h"
#include "Model/Snapshot.h"
#include "Profiler/ProfilerCommandDataWidget.h"
#include "ProfilerSession.h"
#include "Transport/TransportBar.h"

#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QStackedWidget>
#include <QStyleOption>
#include <QVBoxLayout>

#include <algorithm>

namespace {

Mixer* mixerOf(ManagedObject* object)
{
    // value(0) gives null for an empty relationship, so an object without a mixer yields null, as
    // does a first destination of another type. The object itself must not be null.
    return qobject_cast<Mixer*>(object->relationshipDestinations("mixer").value(0));
}

// Sets a flag for a scope and gives it back its previous value, also when the scope throws.
class FlagScope
{
public:
    explicit FlagScope(bool& flag)
        : mFlag(flag)
        , mPrevious(flag)
    {
        mFlag = true;
    }
    // Going back to the previous value instead of false keeps nested scopes intact:
    // addEditorsForObject() runs inside setRootObject() and must leave mChanging set.
    ~FlagScope() { mFlag = mPrevious; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& mFlag;
    bool mPrevious;
};

// Makes the event's selectables the objects, in their order. When the objects are the selectables
// less some and more after them, as a marquee move leaves them, only those change: rewriting the
// whole relationship for every change of a large selection cost two changes an object.
void replaceSelectables(Event* event, const QList<ManagedObject*>& objects)
{
    const QList<ManagedObject*> current = event->relationshipDestinations("selectables");
    if (current == objects)
        return;
    const QSet<ManagedObject*> wanted(objects.begin(), objects.end());
    const QSet<ManagedObject*> present(current.begin(), current.end());
    QList<ManagedObject*> kept;
    for (ManagedObject* object : current) {
        if (wanted.contains(object))
            kept.append(object);
    }
    // The survivors, in stored order, must be the start of the wanted list. From a, b, c to a, c,
    // d they are a, c, so b is removed and d added. From a, b, c to c, a they are a, c again,
    // which does not match, and everything is rewritten. Duplicates in the stored list also force
    // the rewrite. The size test keeps std::equal from reading past the end of the objects.
    const bool fewerAndMore = present.size() == current.size() && kept.size() <= objects.size()
        && std::equal(kept.begin(), kept.end(), objects.begin());
    if (fewerAndMore) {
        for (ManagedObject* object : current) {
            if (!wanted.contains(object))
                event->removeRelationshipDestination("selectables", object);
        }
        for (int i = int(kept.size()); i < objects.size(); ++i)
            event->addRelationshipDestination("selectables", objects.at(i));
        // Reads the result back; if the additions did not end up in the wanted order, the full
        // rewrite below settles it.
        if (event->relationshipDestinations("selectables") == objects)
            return;
    }
    event->removeRelationshipDestinations("selectables");
    for (ManagedObject* object : objects)
        event->addRelationshipDestination("selectables", object);
}

} // namespace

EditorWidget::EditorWidget(EditorView* editorView, QWidget* parent)
    : QWidget(parent)
    , mEditorView(editorView)
    , mTransportBar(new TransportBar(this))
    , mBreadcrumbs(new MixerBreadcrumbsWidget(this))
    , mPages(new QStackedWidget(this))
{
    setStyleSheet(appStyleString(QStringLiteral("EventEditor.StyleSheet")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mTransportBar);
    layout->addWidget(mBreadcrumbs);
    layout->addWidget(mPages);
    // Each page is a stack of its own, so an outer object's editors stay alive beneath those of an
    // inner one. The context's editor type is used directly as the page index, so its values 0 and
    // 1 must keep matching the tracks and strips pages.
    for (int i = 0; i < 3; ++i)
        mPages->addWidget(new QStackedWidget);

    connect(this, &EditorWidget::editorContextChanged, mTransportBar, &TransportBar::setEditorContext);
    connect(mBreadcrumbs, &MixerBreadcrumbsWidget::objectPushed, this, &EditorWidget::addEditorsForObject);
    connect(mBreadcrumbs, &MixerBreadcrumbsWidget::objectPopped, this, &EditorWidget::removeEditorsForObject);
    if (ManagedObjectSelectionModel* selection = editorView ? editorView->editorSelectionModel() : nullptr) {
        // Emptying the breadcrumbs, as setRootObject() does first, empties the editor selection
        // too.
        connect(mBreadcrumbs, &BreadcrumbsWidget::crumbsCleared, selection,
                &ManagedObjectSelectionModel::clearCurrentAndSelection);
        // Saved once the change that caused it has finished; changes made while objects are
        // pushed or popped are the stack's own and are not saved.
        connect(selection, &ManagedObjectSelectionModel::selectionChanged, this, [this] {
            // The flag is tested now, for the change itself, and again when the queued call runs.
            if (!mChanging)
                QMetaObject::invokeMethod(this, &EditorWidget::saveLastEditorSelection, Qt::QueuedConnection);
        });
    }
    mEventFilter = new EditorWidgetEventFilter(this, mPages);
}

EditorWidget::~EditorWidget()
{
    // The editors go with the pages; nothing is announced or saved any more.
    disconnect(mBreadcrumbs, nullptr, this, nullptr);
}

QStackedWidget* EditorWidget::page(int index) const
{
    return qobject_cast<QStackedWidget*>(mPages->widget(index));
}

// Contexts are kept in the order their objects were opened. Since snapshots and audio tables add
// none, the last context may belong to a crumb below the top one.
EditorContext* EditorWidget::currentContext() const
{
    return mContexts.isEmpty() ? nullptr : mContexts.last();
}

Event* EditorWidget::currentEvent() const
{
    EditorContext* context = currentContext();
    return context ? context->event() : nullptr;
}

// Searches from the outermost context inward, so the first match wins when several contexts share
// a mixer.
EditorContext* EditorWidget::contextForMixer(Mixer* mixer) const
{
    for (EditorContext* context : mContexts) {
        if (context->mixer() == mixer)
            return context;
    }
    return nullptr;
}

EditorContext* EditorWidget::contextForEvent(Event* event) const
{
    for (EditorContext* context : mContexts) {
        if (context->event() == event)
            return context;
    }
    return nullptr;
}

ProfilerSession* EditorWidget::profilerSessionForContext(EditorContext* context) const
{
    for (const auto& entry : mSessions) {
        if (entry.first == context)
            return entry.second;
    }
    return nullptr;
}

void EditorWidget::setRootObject(ManagedObject* object)
{
    FlagScope changing(mChanging);
    {
        // Until this inner scope ends, updateCurrentEditor() returns at once, so clearing and
        // pushing do not announce states in between. mChanging outlasts it and still covers the
        // update below.
        FlagScope resetting(mResetting);
        mBreadcrumbs->clear();
        // A null object leaves the stack empty, and the context announced below is then null.
        if (object)
            mBreadcrumbs->pushCrumbForManagedObject(object);
    }
    updateCurrentEditor();
}

void EditorWidget::pushObject(ManagedObject* object)
{
    // The editors are not added here but by addEditorsForObject(), which answers the breadcrumbs'
    // objectPushed signal.
    if (object)
        mBreadcrumbs->pushCrumbForManagedObject(object);
}

// Does nothing here. createContext() calls it before the context joins mContexts, so
// currentContext() does not return the new context yet.
void EditorWidget::initializeContext(EditorContext*)
{
}

void EditorWidget::paintEvent(QPaintEvent*)
{
    // A QWidget subclass has to draw PE_Widget itself for a style sheet's background and border to
    // appear.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

EditorContext* EditorWidget::createContext(Mixer* mixer)
{
    auto* context = new EditorContext(mixer, this);
    connect(context, &EditorContext::editorTypeInViewChanged, this, &EditorWidget::updateEditorType);
    connect(context, &EditorContext::parameterInViewChanged, this, [this, context] {
        // The context may be deleted before the queued call runs. The pointer is then null,
        // matches no current context, and nothing is saved.
        QPointer<EditorContext> sender(context);
        if (!mChanging)
            QMetaObject::invokeMethod(this, [this, sender] { saveLastParameterSelection(sender); }, Qt::QueuedConnection);
    });
    initializeContext(context);
    mContexts.append(context);
    return context;
}

void EditorWidget::addEditor(int index, QWidget* editor)
{
    QStackedWidget* stack = page(index);
    // The stack takes ownership of the editor; removeTopEditor() later deletes it.
    stack->addWidget(editor);
    stack->setCurrentWidget(editor);
}

void EditorWidget::removeTopEditor(int index)
{
    QStackedWidget* stack = page(index);
    if (stack->count() == 0)
        return;
    QWidget* top = stack->widget(stack->count() - 1);
    // removeWidget() only takes the widget out of the stack without deleting it, so it is deleted
    // here. This happens at once, while the context it was built on still exists.
    stack->removeWidget(top);
    delete top;
    if (stack->count() > 0)
        stack->setCurrentIndex(stack->count() - 1);
}

void EditorWidget::removeContext(EditorContext* context)
{
    if (!context)
        return;
    mContexts.removeOne(context);
    // Runs backwards, so that removing an entry does not shift the ones still to be visited.
    for (int i = mSessions.size() - 1; i >= 0; --i) {
        if (mSessions.at(i).first == context)
            mSessions.removeAt(i);
    }
    // The context's destructor still emits changes, such as a null parameter in view; once
    // disconnected, they no longer reach this widget. Deletion waits for the event loop, which
    // lets a signal the context is sending finish first.
    disconnect(context, nullptr, this, nullptr);
    context->deleteLater();
}

// Snapshots and sessions are events too, so they must be tested before Event or its branch would
// take them. An object of none of these types gets no editor.
void EditorWidget::addEditorsForObject(ManagedObject* object)
{
    FlagScope changing(mChanging);
    // A snapshot is an event too: it opens in the context of its mixer.
    if (auto* snapshot = qobject_cast<Snapshot*>(object)) {
        if (EditorContext* context = contextForMixer(mixerOf(snapshot))) {
            // This also makes the snapshot the context's event, by which removeEditorsForObject()
            // finds the context again. If no open context has the snapshot's mixer, no editor is
            // added.
            context->setSnapshotInView(snapshot);
            context->setSnapshotInDeck(snapshot);
            addEditor(TracksPage, new MultiTrackEditor(context));
        }
    } else if (auto* session = qobject_cast<ProfilerSession*>(object)) {
        // A session is an event: its tracks editor shows the session's rows.
        EditorContext* context = createContext(mixerOf(session));
        // Set before the event, so that receivers of eventChanged already find the session.
        context->setProfilerSession(session);
        context->setEvent(session);
        mSessions.append({ context, session });
        addEditor(StripsPage, new ProfilerCommandDataWidget(session));
        addEditor(TracksPage, new MultiTrackEditor(context));
        // Comes after the editors are added, because the signal turns the page at once.
        context->setEditorTypeInView(EditorContext::MultiTrackEditor);
    } else if (auto* event = qobject_cast<Event*>(object)) {
        EditorContext* context = createContext(mixerOf(event));
        context->setEvent(event);
        addEditor(StripsPage, new MixingDeskViewController(context, mEditorView ? mEditorView->editorSelectionModel() : nullptr));
        addEditor(TracksPage, new MultiTrackEditor(context));
        context->setEditorTypeInView(EditorContext::MultiTrackEditor);
    } else if (auto* mixer = qobject_cast<Mixer*>(object)) {
        // This context is given no event. That is how the mixer's own context is recognised when
        // the mixer is closed, and why the transport bar is hidden for it.
        EditorContext* context = createContext(mixer);
        addEditor(StripsPage, new MixingDeskViewController(context, mEditorView ? mEditorView->editorSelectionModel() : nullptr));
        context->setEditorTypeInView(EditorContext::MixingDeskEditor);
    } else if (auto* table = qobject_cast<AudioTable*>(object)) {
        addEditor(AudioTablePage, new AudioTableSourceEditor(table));
        // With no context of its own whose type could choose the page, the table turns it
        // directly.
        mPages->setCurrentIndex(AudioTablePage);
    }
    updateCurrentEditor();
}

// Undoes addEditorsForObject() by taking the top editor off the same pages. It does not check
// whose editor that is, so objects must be closed in the reverse order of opening.
void EditorWidget::removeEditorsForObject(ManagedObject* object)
{
    FlagScope changing(mChanging);
    if (auto* snapshot = qobject_cast<Snapshot*>(object)) {
        if (EditorContext* context = contextForEvent(snapshot)) {
            removeTopEditor(TracksPage);
            context->setEditorTypeInView(EditorContext::MixingDeskEditor);
            context->setSnapshotInDeck(nullptr);
            // Clears the context's event as well, which makes it the mixer's own context again, to
            // be found when the mixer is closed.
            context->setSnapshotInView(nullptr);
        }
    } else if (auto* session = qobject_cast<ProfilerSession*>(object)) {
        removeTopEditor(TracksPage);
        removeTopEditor(StripsPage);
        for (const auto& entry : mSessions) {
            if (entry.second == session) {
                removeContext(entry.first);
                // removeContext() has just changed the list being walked, so the loop must not go
                // on.
                break;
            }
        }
    } else if (auto* event = qobject_cast<Event*>(object)) {
        removeTopEditor(TracksPage);
        removeTopEditor(StripsPage);
        removeContext(contextForEvent(event));
    } else if (auto* mixer = qobject_cast<Mixer*>(object)) {
        removeTopEditor(StripsPage);
        // The mixer's own context: the one that shows no event.
        for (EditorContext* context : mContexts) {
            if (context->mixer() == mixer && !context->event() && !profilerSessionForContext(context)) {
                removeContext(context);
                break;
            }
        }
    } else if (qobject_cast<AudioTable*>(object)) {
        removeTopEditor(AudioTablePage);
    }
    updateCurrentEditor();
}

void EditorWidget::updateCurrentEditor()
{
    if (mResetting)
        return;
    EditorContext* context = currentContext();
    Event* event = currentEvent();
    // Brings back what was stored for the event. Snapshots are left out here as they are in
    // saveLastEditorSelection(). setRootObject() and the methods that add and remove editors hold
    // mChanging during this call, so what is restored is not saved again.
    if (event && !qobject_cast<Snapshot*>(event) && mEditorView) {
        const QList<ManagedObject*> selectables = event->relationshipDestinations("selectables");
        ManagedObjectSelectionModel* selection = mEditorView->editorSelectionModel();
        selection->setCurrent(selectables.value(0));
        selection->setSelection(selectables);
        if (auto* parameter = qobject_cast<Parameter*>(event->relationshipDestinations("uiLastParameterSelection").value(0)))
            context->setParameterInView(parameter);
    }
    const QList<ManagedObject*> opened = mBreadcrumbs->objects();
    const bool tableShown = !opened.isEmpty() && qobject_cast<AudioTable*>(opened.last());
    // A mixer with a snapshot open has an event, so it does not count as a mixer here and the
    // transport bar stays visible.
    const bool mixerShown = context && !context->event() && !profilerSessionForContext(context);
    mTransportBar->setVisible(!tableShown && !mixerShown);
    // An audio table opened inside an event or mixer stays shown: it has no context of its own.
    if (context && !tableShown)
        mPages->setCurrentIndex(context->editorTypeInView());
    // Sent last, when the selection and page are already set; the context is null when none is
    // open.
    emit editorContextChanged(context);
}

void EditorWidget::updateEditorType()
{
    // Uses the current context, whichever one sent the signal. A change in an outer context shows
    // once that context is current again, through updateCurrentEditor().
    if (EditorContext* context = currentContext())
        mPages->setCurrentIndex(context->editorTypeInView());
}

void EditorWidget::saveLastEditorSelection()
{
    Event* event = currentEvent();
    // Checked afresh, because the stack may have changed since the call was queued.
    if (mChanging || !event || qobject_cast<Snapshot*>(event) || !mEditorView)
        return;
    const QList<ManagedObject*> selected = mEditorView->editorSelectionModel()->selection();
    // Several changes in a row queue several calls, each reading the selection as it is by then;
    // once it is stored, replaceSelectables() finds equal lists and returns early.
    replaceSelectables(event, selected);

    BulkEditModel* model = mEditorView->bulkEditModel();
    if (!model)
        return;
    // Each equivalent of a selected object is filed under the event it belongs to.
    QHash<Event*, QList<ManagedObject*>> filed;
    for (ManagedObject* object : selected) {
        const BulkEditResultPointer result = model->resultForObject(object);
        if (!result)
            continue;
        for (ManagedObject* equivalent : result->equivalentObjects()) {
            Event* owner = nullptr;
            if (auto* automatable = qobject_cast<AutomatableObject*>(equivalent))
                owner = automatable->event();
            else if (auto* track = qobject_cast<AudioTrack*>(equivalent))
                owner = track->event();
            else if (auto* automationTrack = qobject_cast<AutomationTrack*>(equivalent))
                owner = automationTrack->audioTrack() ? automationTrack->audioTrack()->event() : nullptr;
            // An equivalent that leads to no event is dropped, having no place to be stored.
            if (owner)
                filed[owner].append(equivalent);
        }
    }
    const BulkEditResultPointer eventResult = model->resultForObject(event);
    if (!eventResult)
        return;
    for (ManagedObject* equivalent : eventResult->equivalentObjects()) {
        auto* other = qobject_cast<Event*>(equivalent);
        // An event with nothing filed gets an empty list, which clears its old selectables. If t1
        // and t2 are selected and only t1 has an equivalent, u1, in the other event, that event
        // ends up with u1 alone.
        if (other && other != event)
            replaceSelectables(other, filed.value(other));
    }
}

void EditorWidget::saveLastParameterSelection(EditorContext* sender)
{
    EditorContext* context = currentContext();
    Event* event = currentEvent();
    // A late call from a context that is no longer current, or is already gone, must not write its
    // parameter into the event shown now.
    if (mChanging || !context || sender != context || !event)
        return;
    Parameter* parameter = context->parameterInView();
    // The old entry goes first, so at most one parameter stays stored. With none in view the entry
    // is just removed, and the equivalent events keep theirs.
    event->removeRelationshipDestinations("uiLastParameterSelection");
    if (parameter)
        event->addRelationshipDestination("uiLastParameterSelection", parameter);
    BulkEditModel* model = mEditorView ? mEditorView->bulkEditModel() : nullptr;
    if (!parameter || !model)
        return;
    if (const BulkEditResultPointer result = model->resultForObject(parameter)) {
        for (ManagedObject* equivalent : result->equivalentObjects()) {
            auto* other = qobject_cast<Parameter*>(equivalent);
            // Skips the parameter stored above and equivalents without an event to store them in.
            if (!other || other == parameter || !other->event())
                continue;
            other->event()->removeRelationshipDestinations("uiLastParameterSelection");
            other->event()->addRelationshipDestination("uiLastParameterSelection", other);
        }
    }
}

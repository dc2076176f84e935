/*
 * Builds the profiler window's panes and links two views of one choice: the current track in the
 * editor and the selected event instance. A new track is traced back to its event, and a new event
 * is looked up in the current session to find its track. Both routes end in eventSelectionChanged,
 * which also runs updateTrackSelection, and mUpdatingTrackSelection keeps that from starting the
 * cycle again.
 */
#include "Editor/ProfilerView.h"

#include "AppStyleProperties.h"
#include "Browser/BrowserWidget.h"
#include "Browser/EditorPaneLayout.h"
#include "Deck/DeckStackWidget.h"
#include "Deck/EffectsDeckTab.h"
#include "Editor/BirdsEyeGraphicsView.h"
#include "Editor/EditorContext.h"
#include "Editor/EditorViewsTabWidget.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/AutomationTrack.h"
#include "Model/MixerInput.h"
#include "Panels/PropertiesOverviewWidget.h"
#include "Profiler/ProfilerBrowserController.h"
#include "Profiler/ProfilerDeckWidget.h"
#include "Profiler/ProfilerGraph.h"
#include "Profiler/ProfilerTrack.h"
#include "ProfilerSession.h"
#include "Workspace/WorkspaceWindowArea.h"

#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QMainWindow>

EventInstanceSelection::EventInstanceSelection(ManagedObject* event, int instance)
    : mEvent(event)
    , mInstance(instance)
{
}

ProfilerView::ProfilerView(ManagedObjectDataSet* dataSet, QWidget* parent)
    : EditorView(dataSet, parent)
    , mPaneLayout(new EditorPaneLayout(this))
{
    // Queued connections can carry a custom type only once it is registered.
    qRegisterMetaType<EventInstanceSelection>();

    auto* browserPane = new QWidget(this);
    auto* browserLayout = new QHBoxLayout(browserPane);
    browserLayout->setContentsMargins(0, 0, 0, 0);
    browserLayout->setSpacing(0);
    browserLayout->addWidget(tabWidget());
    browserPane->setFocusPolicy(Qt::StrongFocus);
    new WorkspaceWindowArea(WorkspaceWindowArea::BrowserArea, browserPane);
    BrowserWidget* sessions = addTab(tr("Sessions"));
    // Without a data set the Sessions page is shown but gets no controller.
    if (dataSet) {
        mBrowserController = new ProfilerBrowserController(sessions, dataSet, this);
        mBrowserController->setSelectionModel(browserSelectionModel());
    }
    mPaneLayout->setBrowserWidget(browserPane);

    mEditorTabs = new EditorViewsTabWidget(browserSelectionModel(), this);
    mPaneLayout->setEditorWidget(mEditorTabs);
    new WorkspaceWindowArea(WorkspaceWindowArea::EditorArea, mEditorTabs);

    mBirdsEye = new EditorBirdsEyeWidget(this);
    mBirdsEye->setStyleSheet(appStyleString(QStringLiteral("BirdsEyeView.StyleSheet")));
    // The fallback of 0 collapses the overview strip when the style gives no height.
    mBirdsEye->setFixedHeight(
        appStyleStringOr(QStringLiteral("BirdsEyeView.Height"), QStringLiteral("0")).toInt());
    mBirdsEye->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    mPaneLayout->setBirdsEyeWidget(mBirdsEye);

    mOverview = new PropertiesOverviewWidget(1, this);
    mPaneLayout->setOverviewWidget(mOverview);
    new WorkspaceWindowArea(WorkspaceWindowArea::DeckArea, mOverview);

    mDeckTab = new EffectsDeckTab(this);
    mDeckTab->setFixedWidth(appStyleString(QStringLiteral("EventEditor.PropertiesEditor.Width")).toInt());
    mDeckTab->setFocusPolicy(Qt::StrongFocus);
    new WorkspaceWindowArea(WorkspaceWindowArea::DeckArea, mDeckTab);
    mPaneLayout->setDeckTabWidget(mDeckTab);

    mDeckStack = new DeckStackWidget(editorSelectionModel(), Qt::Horizontal, this);
    mDeckStack->setFocusPolicy(Qt::StrongFocus);
    mDeckStack->setPlaceholderText(tr("Select a track or module to view its properties"));
    mDeckStack->setDeckTab(mDeckTab);
    mDeckStack->addDeck(new ProfilerDeckWidget);
    new WorkspaceWindowArea(WorkspaceWindowArea::DeckArea, mDeckStack);
    mPaneLayout->setDeckWidget(mDeckStack);

    connect(mEditorTabs, &EditorViewsTabWidget::editorContextChanged, mBirdsEye,
        &EditorBirdsEyeWidget::setEditorContext);
    connect(mEditorTabs, &EditorViewsTabWidget::editorContextChanged, mOverview,
        &PropertiesOverviewWidget::setEditorContext);
    connect(mEditorTabs, &EditorViewsTabWidget::editorContextChanged, mDeckStack,
        &DeckStackWidget::setEditorContext);

    // The view listens to its own signal, so the track follows whether the event came from
    // setEventSelection or from a click on a track.
    connect(this, &ProfilerView::eventSelectionChanged, this, &ProfilerView::updateTrackSelection);
    connect(editorSelectionModel(), &ManagedObjectSelectionModel::currentChanged, this,
        &ProfilerView::updateEventSelection);
    // A change of session also ends up here, though the event is still read from the editor's
    // current object.
    connect(browserSelectionModel(), &ManagedObjectSelectionModel::currentChanged, this,
        &ProfilerView::updateEventSelection);
}

ProfilerView::~ProfilerView() = default;

EditorWidget* ProfilerView::editorWidget() const
{
    return mEditorTabs->editorWidget();
}

void ProfilerView::setEventSelection(EventInstanceSelection selection)
{
    // An equal selection is dropped, so setting it again from a listener does not signal
    // endlessly.
    if (selection == mSelection)
        return;
    mSelection = selection;
    emit eventSelectionChanged(mSelection);
}

void ProfilerView::updateEventSelection()
{
    if (mUpdatingTrackSelection)
        return;
    ManagedObject* current = editorSelectionModel()->current();
    // A graph stands for its audio track, so selecting either one leads to the same event.
    if (auto* graph = qobject_cast<ProfilerGraph*>(current))
        current = graph->audioTrack();
    auto* track = qobject_cast<ProfilerTrack*>(current);
    // Each step passes null on: an object that is no track, or a track whose strip is not a
    // MixerInput, gives a null event and clears the selection.
    auto* input = qobject_cast<MixerInput*>(track ? track->mixerStrip() : nullptr);
    ManagedObject* event = input ? input->eventObject() : nullptr;
    // Only the event is compared, so a chosen instance survives: with instance 2 of an event
    // selected, picking a track of that event keeps 2 and does not reset it to -1.
    if (event == mSelection.event())
        return;
    mSelection = EventInstanceSelection(event, -1);
    emit eventSelectionChanged(mSelection);
}

void ProfilerView::updateTrackSelection()
{
    // The old value is put back at the end instead of false, so a nested call cannot lift the
    // guard of the call around it.
    const bool wasUpdating = mUpdatingTrackSelection;
    mUpdatingTrackSelection = true;
    auto* session = qobject_cast<ProfilerSession*>(browserSelectionModel()->current());
    ManagedObject* event = mSelection.event();
    // An event without a mixer input gives null here, since value(0) on an empty list returns a
    // default value.
    ManagedObject* input = event ? event->relationshipDestinations("mixerInput").value(0) : nullptr;
    ProfilerTrack* track = session && input ? session->trackForStrip(input) : nullptr;
    // Cleared first so that earlier tracks do not stay selected beside the new one. If no track
    // was found, the current object becomes null as well.
    editorSelectionModel()->setSelection({});
    editorSelectionModel()->setCurrent(track);
    mUpdatingTrackSelection = wasUpdating;
}

ProfilerView* profilerViewFor(const QObject* object)
{
    const QWidget* widget = nullptr;
    if (auto* item = qobject_cast<const QGraphicsObject*>(object)) {
        QGraphicsScene* scene = item->scene();
        // A scene can be shown by several views; the first one decides the window. An item outside
        // a scene, or in a scene without views, leads to null.
        if (scene && !scene->views().isEmpty())
            widget = scene->views().first();
    } else {
        widget = qobject_cast<const QWidget*>(object);
    }
    if (!widget)
        return nullptr;
    auto* window = qobject_cast<QMainWindow*>(widget->window());
    // Found only when the view is the central widget of its main window; placed anywhere else, the
    // result is null.
    return window ? qobject_cast<ProfilerView*>(window->centralWidget()) : nullptr;
}

/*
 * Builds the mixer window's panes and keeps two selection models in step: the one behind the
 * Routing browser and the editor's own, which the desks, master strip and deck work on. Two slots
 * copy between them, with mSyncing stopping the echo. The tab widget announces its editor context
 * to the master strip, overview, deck and control surfaces, so these are connected before the
 * first context is sent. Requests from outside enter through the routing model and reach the desks
 * by the same path as a click in the browser.
 */
#include "MixerView.h"

#include "AppStyleProperties.h"
#include "Browser/BrowserWidget.h"
#include "Browser/BusesBrowserController.h"
#include "Browser/EditorPaneLayout.h"
#include "Browser/SnapshotsBrowserController.h"
#include "ControlSurfaces/ControlSurfaceBindingView.h"
#include "ControlSurfaces/ControlSurfaceViewDelegate.h"
#include "Controls/ExpandingSceneGraphicsViews.h"
#include "Deck/DeckStackWidget.h"
#include "Deck/EffectsDeckTab.h"
#include "Deck/EffectsDeckWidget.h"
#include "Deck/ParameterDeckWidget.h"
#include "Editor/BirdsEyeGraphicsView.h"
#include "Editor/EditorWidget.h"
#include "ManagedObjectSelectionModel.h"
#include "Mixer/MixerMasterGraphicsWidget.h"
#include "Mixer/MixerViewsTabWidget.h"
#include "Model/EventBulkEditEvaluator.h"
#include "Model/Mixer.h"
#include "Model/Folder.h"
#include "Model/SnapshotGroup.h"
#include "Panels/VCADeckWidget.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceWindowEvent.h"

#include <QGraphicsScene>
#include <QSplitter>

MixerView::MixerView(ManagedObjectDataSet* dataSet, QWidget* parent)
    : EditorView(dataSet, parent)
    , mRoutingSelectionModel(new ManagedObjectSelectionModel(this))
    , mPaneLayout(new EditorPaneLayout(this))
{
    // The flag is added to those the model already has, so its defaults stay in force.
    mRoutingSelectionModel->setFlags(mRoutingSelectionModel->flags() | ManagedObjectSelectionModel::CurrentMustBeSelected);
    connect(mRoutingSelectionModel, &ManagedObjectSelectionModel::currentChanged, this,
        &MixerView::udpateEditorSelectionFromBrowser);
    // The browser follows the desks' current bus as well as their selection (a control surface
    // may move the current bus alone).
    connect(editorSelectionModel(), &ManagedObjectSelectionModel::selectionChanged, this,
        &MixerView::updateBrowserSelectionFromEditor);
    connect(editorSelectionModel(), &ManagedObjectSelectionModel::currentChanged, this,
        &MixerView::updateBrowserSelectionFromEditor);
    (new EventBulkEditEvaluator(bulkEditModel()))->setSelectionModel(editorSelectionModel());

    mRoutingPage = addTab(tr("Routing"));
    mSnapshotsPage = addTab(tr("Snapshots"));
    mPaneLayout->setBrowserWidget(tabWidget());
    Workspace* project = workspace();
    // Without a workspace the mixer is null; the panes are still built, but there is no snapshot
    // list to browse.
    auto* mixer = qobject_cast<Mixer*>(project ? project->mixer() : nullptr);
    // Without a data set the Routing page is still there but gets no controller, and mBuses stays
    // null.
    if (dataSet) {
        mBuses = new BusesBrowserController(mRoutingPage, dataSet, this);
        mBuses->setSelectionModel(mRoutingSelectionModel);
    }
    // Only the first snapshot list is shown. With none, mSnapshots stays null and the page stays
    // without a controller.
    QList<Folder*> lists = mixer ? mixer->relationshipDestinations<Folder>(QByteArrayLiteral("snapshotList")) : QList<Folder*>();
    if (!lists.isEmpty()) {
        mSnapshots = new SnapshotsBrowserController(mSnapshotsPage, lists.first(), this);
        mSnapshots->setSelectionModel(browserSelectionModel());
    }

    mTabs = new MixerViewsTabWidget(this, this);
    mTabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mTabs->setFocusPolicy(Qt::StrongFocus);
    mPaneLayout->setEditorWidget(mTabs);

    mMasterView = new GraphicsViewWithExpandingScene(2, this);
    mMasterView->setStyleSheet(appStyleString(QStringLiteral("Mixer.MasterBus.StyleSheet")));
    // The style value is text, and toInt gives 0 for text that is no whole number, which would
    // make the strip zero pixels wide.
    mMasterView->setFixedWidth(appStyleString(QStringLiteral("Mixer.MasterBus.Width")).toInt());
    mMasterView->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    mMasterView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mMasterView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* masterScene = new QGraphicsScene(this);
    mMasterView->setScene(masterScene);
    // Created without a parent because addItem hands it to the scene, which then deletes it.
    mMaster = new MixerMasterGraphicsWidget(editorSelectionModel());
    masterScene->addItem(mMaster);
    connect(mTabs, &MixerViewsTabWidget::editorContextChanged, mMaster, &MixerMasterGraphicsWidget::setEditorContext);
    mPaneLayout->setOverviewWidget(mMasterView);
    mPaneLayout->setPropertiesSpanWhenDeckHidden(false);

    mBirdsEye = new EditorBirdsEyeWidget(this);
    mBirdsEye->setStyleSheet(appStyleString(QStringLiteral("BirdsEyeView.StyleSheet")));
    mBirdsEye->setFixedHeight(appStyleString(QStringLiteral("BirdsEyeView.Height")).toInt());
    mBirdsEye->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(mTabs, &MixerViewsTabWidget::editorContextChanged, mBirdsEye, &EditorBirdsEyeWidget::setEditorContext);
    mPaneLayout->setBirdsEyeWidget(mBirdsEye);

    auto* deckTab = new EffectsDeckTab(this);
    deckTab->setFixedHeight(37);
    deckTab->setFocusPolicy(Qt::StrongFocus);
    mPaneLayout->setDeckTabWidget(deckTab);
    mDeckStack = new DeckStackWidget(editorSelectionModel(), Qt::Horizontal, this);
    mDeckStack->setFocusPolicy(Qt::StrongFocus);
    mDeckStack->setPlaceholderText(tr("Select a bus above to view its effects chain"));
    mDeckStack->setDeckTab(deckTab);
    mDeckStack->addDeck(new VCADeckWidget);
    mDeckStack->addDeck(new EffectsDeckWidget(mDeckStack));
    connect(mTabs, &MixerViewsTabWidget::editorContextChanged, mDeckStack, &DeckStackWidget::setEditorContext);
    mDeckStack->addDeck(new ParameterDeckWidget(Qt::Horizontal));
    mPaneLayout->setDeckWidget(mDeckStack);

    // Snapshots use the browser's selection model and strips the routing model, so choosing a
    // snapshot does not change which strips the desks filter by.
    mTabs->setSnapshotSelectionModel(browserSelectionModel());
    mTabs->setStripsSelectionFilter(mRoutingSelectionModel);

    new WorkspaceWindowArea(WorkspaceWindowArea::EditorArea, mTabs);
    new WorkspaceWindowArea(WorkspaceWindowArea::EditorArea, mMasterView);
    new WorkspaceWindowArea(WorkspaceWindowArea::DeckArea, deckTab);
    new WorkspaceWindowArea(WorkspaceWindowArea::DeckArea, mDeckStack);

    auto* controlSurfaces = new ControlSurfaceViewDelegate(editorSelectionModel(), this);
    connect(mTabs, &MixerViewsTabWidget::editorContextChanged, controlSurfaces, &ControlSurfaceViewDelegate::setEditorContext);

    mTabs->setMixer(mixer);
    // Sent last, once each receiver above is connected; sent any earlier, the master strip,
    // overview, deck stack or control surfaces would miss the first context.
    mTabs->emitEditorContextChanged();
}

MixerView::~MixerView()
{
    // The tabs go first, so that no desk reports to the selection models being torn down.
    delete mTabs;
}

EditorWidget* MixerView::editorWidget() const
{
    // Null when there is no current tab or its page is not an EditorWidget, so callers have to
    // check.
    return qobject_cast<EditorWidget*>(mTabs->currentWidget());
}

void MixerView::editBindings()
{
    ControlSurfaceBindingViewManager::instance()->showBindingView(window());
}

void MixerView::udpateEditorSelectionFromBrowser()
{
    // A change made here signals back through updateBrowserSelectionFromEditor, which sees the
    // flag and returns. The same holds the other way round.
    if (mSyncing)
        return;
    mSyncing = true;
    ManagedObject* current = mRoutingSelectionModel->current();
    ManagedObjectSelectionModel* editor = editorSelectionModel();
    // Moving inside the desks' selection keeps it whole: with buses A, B and C selected, making B
    // current in the browser leaves all three selected. Making D current instead replaces them
    // with D alone. A null current takes the second path too.
    if (current && editor->selection().contains(current))
        editor->setCurrent(current);
    else
        editor->setCurrentAndSelection(current);
    mSyncing = false;
}

void MixerView::updateBrowserSelectionFromEditor()
{
    if (mSyncing)
        return;
    mSyncing = true;
    ManagedObjectSelectionModel* editor = editorSelectionModel();
    mRoutingSelectionModel->setCurrent(editor->current());
    ManagedObject* current = editor->current();
    // Checked after the current object is set, since that may already have selected it. The desks'
    // selection is copied only if there is no current object or the browser has not selected it;
    // otherwise the browser keeps the selection it has.
    if (!current || !mRoutingSelectionModel->selection().contains(current))
        mRoutingSelectionModel->setSelection(editor->selection());
    mSyncing = false;
}

void MixerView::initializeFromRequest(const WorkspaceWindowEventRequest& request)
{
    const QVariant filter = request.value(QStringLiteral("mixerViewsFilter"));
    // A request without a filter leaves the tabs and the browser pane as they are.
    if (filter.canConvert<MixerViewsFilter>()) {
        mTabs->setFilter(filter.value<MixerViewsFilter>());
        mPaneLayout->collapseBrowser();
    }
    // The model travels as a QObject pointer; a missing or different object casts to null and the
    // routing selection stays untouched.
    if (auto* strips = qobject_cast<ManagedObjectSelectionModel*>(
            request.value(QStringLiteral("stripsSelectionFilter")).value<QObject*>())) {
        // The contents are copied instead of adopting the model, so later changes to the request's
        // model do not reach this view. Setting the current object also runs the browser-to-editor
        // slot.
        mRoutingSelectionModel->setCurrent(strips->current());
        mRoutingSelectionModel->setSelection(strips->selection());
    }
    // Comes last, so a setEventSelection in the same request overrides the strips copied above.
    handleRequest(request);
}

bool MixerView::handleRequest(const WorkspaceWindowEventRequest& request)
{
    if (auto* events = qobject_cast<ManagedObjectSelectionModel*>(
            request.value(QStringLiteral("setEventSelection")).value<QObject*>())) {
        mRoutingSelectionModel->setCurrent(events->current());
        mRoutingSelectionModel->setSelection(events->selection());
    }
    // The result is the base class's alone, even when a selection was applied here.
    return EditorView::handleRequest(request);
}

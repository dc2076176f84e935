/*
 * Assembles the event editing window: browser tabs, editor tabs, bird's-eye view, properties
 * overview and decks, each handed to the pane layout. The Events and Banks browsers share the
 * browser selection, which the editor tabs are also built on. When the tabs announce a new editor
 * context, the bird's-eye view, overview, deck stack and control surface delegate all receive it
 * by signal. Assets stay apart with a selection of their own, which drives the encoding and
 * audition widgets.
 */
#include "Editor/EventsView.h"

#include "AppStyleProperties.h"
#include "AssetBrowser/AssetBrowserController.h"
#include "AssetBulkEditEvaluator.h"
#include "AudioBin/MasterAssetFolder.h"
#include "AudioFileAuditionWidget.h"
#include "Browser/BanksBrowserController.h"
#include "Browser/BrowserWidget.h"
#include "Browser/EditorPaneLayout.h"
#include "Browser/EventsBrowserController.h"
#include "ControlSurfaces/ControlSurfaceViewDelegate.h"
#include "Deck/DeckStackWidget.h"
#include "Deck/EffectsDeckTab.h"
#include "Deck/EffectsDeckWidget.h"
#include "Deck/InstrumentDeckWidget.h"
#include "Deck/ParameterDeckWidget.h"
#include "Editor/BirdsEyeGraphicsView.h"
#include "Editor/EditorViewsTabWidget.h"
#include "Editor/EditorContext.h"
#include "Editor/EditorWidget.h"
#include "EncodingSettingWidget.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/EventBulkEditEvaluator.h"
#include "Panels/PropertiesOverviewWidget.h"
#include "Panels/MarkerDeckWidget.h"
#include "Workspace/WorkspaceWindowArea.h"

EventsView::EventsView(ManagedObjectDataSet* dataSet, QWidget* parent)
    : EditorView(dataSet, parent)
    , mPaneLayout(new EditorPaneLayout(this))
{
    mEventsTree = addTab(tr("Events"));
    mBanksTree = addTab(tr("Banks"));
    mAssetsTree = addTab(tr("Assets"));
    mPaneLayout->setBrowserWidget(tabWidget());

    auto* events = new EventsBrowserController(mEventsTree, dataSet, this);
    events->setSelectionModel(browserSelectionModel());
    auto* banks = new BanksBrowserController(mBanksTree, dataSet, this);
    banks->setSelectionModel(browserSelectionModel());
    (new EventBulkEditEvaluator(bulkEditModel()))->setSelectionModel(browserSelectionModel());

    // A separate model keeps a click on an asset from replacing the event or bank selected in the
    // other tabs.
    mAssetSelectionModel = new ManagedObjectSelectionModel(this);
    // The OR is applied first and the mask second: the flags already set are kept,
    // CurrentMustBeSelected is added and OnlyObjectsInGraph is taken out.
    mAssetSelectionModel->setFlags((mAssetSelectionModel->flags() | ManagedObjectSelectionModel::CurrentMustBeSelected)
                                   & ~ManagedObjectSelectionModel::OnlyObjectsInGraph);
    // Without a data set, or when no master folder is found, the Assets tab gets no controller;
    // the selection model still exists, so the widgets connected to it below need no special case.
    if (MasterAssetFolder* master = dataSet ? MasterAssetFolder::existingInstance(dataSet->model()) : nullptr) {
        auto* assets = new AssetBrowserController(mAssetsTree, master, dataSet, this);
        assets->setSelectionModel(mAssetSelectionModel);
    }
    // Eliding in the middle keeps both the start and the end of a long name readable, including a
    // file extension.
    mAssetsTree->treeView()->setTextElideMode(Qt::ElideMiddle);
    (new AssetBulkEditEvaluator(bulkEditModel()))->setSelectionModel(mAssetSelectionModel);

    mEncodingWidget = new EncodingSettingWidget(this);
    mEncodingWidget->setEditorView(this);
    // The encoding widget is the context object of the connection, so Qt drops the lambda when
    // that widget is destroyed.
    connect(mAssetSelectionModel, &ManagedObjectSelectionModel::currentChanged, mEncodingWidget,
            [this](ManagedObject* current) { mEncodingWidget->setEncodable(current); });
    mAssetsTree->addHeaderWidget(mEncodingWidget);
    mAssetsTree->addHeaderWidget(new AudioFileAuditionWidget(mAssetSelectionModel, this));

    // Created before the panes that follow, since they connect to its editorContextChanged signal.
    mEditorTabs = new EditorViewsTabWidget(browserSelectionModel(), this);
    mPaneLayout->setEditorWidget(mEditorTabs);

    mBirdsEye = new EditorBirdsEyeWidget(this);
    connect(mEditorTabs, &EditorViewsTabWidget::editorContextChanged, mBirdsEye, &EditorBirdsEyeWidget::setEditorContext);
    mBirdsEye->setStyleSheet(appStyleString(QStringLiteral("BirdsEyeView.StyleSheet")));
    // The style value has to be a bare integer: "80" gives a height of 80, but toInt turns "80px"
    // into 0 and the view would collapse. The deck tab's width below is read the same way.
    mBirdsEye->setFixedHeight(appStyleString(QStringLiteral("BirdsEyeView.Height")).toInt());
    mBirdsEye->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    mPaneLayout->setBirdsEyeWidget(mBirdsEye);

    mOverview = new PropertiesOverviewWidget(this);
    connect(mEditorTabs, &EditorViewsTabWidget::editorContextChanged, mOverview, &PropertiesOverviewWidget::setEditorContext);
    mPaneLayout->setOverviewWidget(mOverview);

    mDeckTab = new EffectsDeckTab(this);
    mDeckTab->setFixedWidth(appStyleString(QStringLiteral("EventEditor.PropertiesEditor.Width")).toInt());
    mDeckTab->setFocusPolicy(Qt::StrongFocus);
    mPaneLayout->setDeckTabWidget(mDeckTab);

    // The decks follow the selection made inside the editor, not the one in the browsers.
    mDeckStack = new DeckStackWidget(editorSelectionModel(), Qt::Horizontal, this);
    connect(mEditorTabs, &EditorViewsTabWidget::editorContextChanged, mDeckStack, &DeckStackWidget::setEditorContext);
    mDeckStack->setFocusPolicy(Qt::StrongFocus);
    mDeckStack->setPlaceholderText(tr("Select a track or module to view its properties"));
    mDeckStack->setDeckTab(mDeckTab);
    mDeckStack->addDeck(new EffectsDeckWidget(mDeckStack));
    mDeckStack->addDeck(new InstrumentDeckWidget(Qt::Horizontal));
    mDeckStack->addDeck(new MarkerDeckWidget(Qt::Horizontal));
    mDeckStack->addDeck(new ParameterDeckWidget(Qt::Horizontal));
    mPaneLayout->setDeckWidget(mDeckStack);

    new WorkspaceWindowArea(WorkspaceWindowArea::BrowserArea, tabWidget());
    // This is the area that EditorWidgetEventFilter asks about before Left and Right step a
    // parameter's cursor.
    new WorkspaceWindowArea(WorkspaceWindowArea::EditorArea, mEditorTabs);
    // The Properties pane (tags, user properties, notes) is a pane of its own for the keyboard.
    new WorkspaceWindowArea(WorkspaceWindowArea::DeckArea, mOverview);
    new WorkspaceWindowArea(WorkspaceWindowArea::DeckArea, mDeckTab);
    new WorkspaceWindowArea(WorkspaceWindowArea::DeckArea, mDeckStack);

    auto* delegate = new ControlSurfaceViewDelegate(editorSelectionModel(), this);
    connect(mEditorTabs, &EditorViewsTabWidget::editorContextChanged, delegate, &ControlSurfaceViewDelegate::setEditorContext);
}

EventsView::~EventsView() = default;

EditorWidget* EventsView::editorWidget() const
{
    return mEditorTabs->editorWidget();
}

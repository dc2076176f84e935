#pragma once

#include "EditorView.h"

class BrowserWidget;
class BusesBrowserController;
class DeckStackWidget;
class EditorBirdsEyeWidget;
class EditorPaneLayout;
class EditorWidget;
class GraphicsViewWithExpandingScene;
class MixerMasterGraphicsWidget;
class MixerViewsTabWidget;
class SnapshotsBrowserController;

// The central view of the "Mixer" window: the Routing and Snapshots browsers, the mixing desks
// in tabs of mixer views, the master strip, the overview and the deck. The buses browser and
// the desks' selection follow each other.
class MixerView : public EditorView
{
    Q_OBJECT
public:
    explicit MixerView(ManagedObjectDataSet* dataSet, QWidget* parent = nullptr);
    ~MixerView() override;

    void initializeFromRequest(const WorkspaceWindowEventRequest& request) override;
    bool handleRequest(const WorkspaceWindowEventRequest& request) override;

    ManagedObjectSelectionModel* routingSelectionModel() const { return mRoutingSelectionModel; }
    ManagedObjectSelectionModel* snapshotSelectionModel() const { return browserSelectionModel(); }
    MixerViewsTabWidget* tabs() const { return mTabs; }
    // The editor stack of the current tab.
    EditorWidget* editorWidget() const;
    MixerMasterGraphicsWidget* masterStrip() const { return mMaster; }
    GraphicsViewWithExpandingScene* masterView() const { return mMasterView; }
    EditorPaneLayout* paneLayout() const { return mPaneLayout; }
    BrowserWidget* routingPage() const { return mRoutingPage; }
    BrowserWidget* snapshotsPage() const { return mSnapshotsPage; }
    DeckStackWidget* deckStack() const { return mDeckStack; }

public slots:
    // Opens the binding overlay over the view's window.
    void editBindings();
    void udpateEditorSelectionFromBrowser();
    void updateBrowserSelectionFromEditor();

private:
    ManagedObjectSelectionModel* mRoutingSelectionModel;
    EditorPaneLayout* mPaneLayout;
    BrowserWidget* mRoutingPage;
    BrowserWidget* mSnapshotsPage;
    BusesBrowserController* mBuses = nullptr;
    SnapshotsBrowserController* mSnapshots = nullptr;
    MixerViewsTabWidget* mTabs;
    GraphicsViewWithExpandingScene* mMasterView;
    MixerMasterGraphicsWidget* mMaster;
    EditorBirdsEyeWidget* mBirdsEye;
    DeckStackWidget* mDeckStack;
    bool mSyncing = false;
};

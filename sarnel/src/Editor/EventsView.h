#pragma once

#include "EditorView.h"

class BrowserWidget;
class DeckStackWidget;
class EditorBirdsEyeWidget;
class EditorPaneLayout;
class EditorViewsTabWidget;
class EditorWidget;
class EffectsDeckTab;
class EncodingSettingWidget;
class ManagedObjectSelectionModel;
class PropertiesOverviewWidget;

// The central view of the event editor window: the Events, Banks and Assets browsers, the
// editor tab with its editor stack, the overview strip below it, the properties overview, and
// the deck with its title tab. The panes follow the editor stack's current context.
class EventsView : public EditorView
{
    Q_OBJECT
public:
    explicit EventsView(ManagedObjectDataSet* dataSet, QWidget* parent = nullptr);
    ~EventsView() override;

    EditorPaneLayout* paneLayout() const { return mPaneLayout; }
    BrowserWidget* eventsTree() const { return mEventsTree; }
    BrowserWidget* banksTree() const { return mBanksTree; }
    BrowserWidget* assetsTree() const { return mAssetsTree; }
    ManagedObjectSelectionModel* assetSelectionModel() const { return mAssetSelectionModel; }
    EditorViewsTabWidget* editorTabWidget() const { return mEditorTabs; }
    EditorWidget* editorWidget() const;
    EditorBirdsEyeWidget* birdsEyeWidget() const { return mBirdsEye; }
    PropertiesOverviewWidget* propertiesOverview() const { return mOverview; }
    EffectsDeckTab* deckTab() const { return mDeckTab; }
    DeckStackWidget* deckStack() const { return mDeckStack; }
    EncodingSettingWidget* encodingWidget() const { return mEncodingWidget; }

private:
    EditorPaneLayout* mPaneLayout;
    BrowserWidget* mEventsTree;
    BrowserWidget* mBanksTree;
    BrowserWidget* mAssetsTree;
    ManagedObjectSelectionModel* mAssetSelectionModel;
    EncodingSettingWidget* mEncodingWidget;
    EditorViewsTabWidget* mEditorTabs;
    EditorBirdsEyeWidget* mBirdsEye;
    PropertiesOverviewWidget* mOverview;
    EffectsDeckTab* mDeckTab;
    DeckStackWidget* mDeckStack;
};

#pragma once

#include "Editor/EditorWidget.h"
#include "ManagedObjectPtr.h"
#include "SourceControl/SourceControlWidgets.h"

#include <QMetaType>
#include <QPoint>
#include <QPointer>
#include <QSet>

class EditorContext;
class ManagedObjectSelectionModel;
class Mixer;
class MixerView;
class QMenu;
class UiMixerView;

// Which tabs a mixer window shows: "Mixing Desk" (0) and "Selected Buses" (1) by number, and
// mixer views by object. Both sets empty accept every tab.
struct MixerViewsFilter
{
    QSet<int> standardTabs;
    QSet<UiMixerView*> mixerViews;

    bool isEmpty() const { return standardTabs.isEmpty() && mixerViews.isEmpty(); }
    bool acceptsStandardTab(int tab) const { return isEmpty() || standardTabs.contains(tab); }
    bool acceptsMixerView(UiMixerView* view) const { return isEmpty() || mixerViews.contains(view); }
};
Q_DECLARE_METATYPE(MixerViewsFilter)

// The editor stack of one mixer-window tab: the project mixer's desk, filtered to the tab's
// mixer view or to the strips selected in the buses browser.
class MixerViewEditorWidget : public EditorWidget
{
    Q_OBJECT
public:
    MixerViewEditorWidget(ManagedObjectSelectionModel* snapshotSelectionModel, EditorView* owner, QWidget* parent = nullptr);

    UiMixerView* uiMixerView() const;
    void setUiMixerView(UiMixerView* view);
    ManagedObjectSelectionModel* stripsSelectionFilter() const;
    void setStripsSelectionFilter(ManagedObjectSelectionModel* filter);

public slots:
    void pushBreadcrumbFromCurrent(ManagedObject* current, ManagedObject* previous);

protected:
    void initializeContext(EditorContext* context) override;

private:
    void deselectPoppedObject(ManagedObject* object);

    ManagedObjectPtr mView;
    QPointer<ManagedObjectSelectionModel> mStripsSelectionFilter;
    QPointer<ManagedObjectSelectionModel> mSnapshotSelectionModel;
    // Set while the bar follows the snapshot list's current snapshot.
    bool mFollowingCurrent = false;
};

// One mixing desk per tab: "Mixing Desk", "Selected Buses", then one tab per mixer view of the
// project mixer. Adds, renames, reorders, clears and deletes mixer views and opens a tab in a
// window of its own.
class MixerViewsTabWidget : public TabWidget
{
    Q_OBJECT
public:
    MixerViewsTabWidget(MixerView* owner, QWidget* parent = nullptr);
    ~MixerViewsTabWidget() override;

    void setMixer(Mixer* mixer);
    Mixer* mixer() const;
    void setFilter(const MixerViewsFilter& filter);
    const MixerViewsFilter& filter() const { return mFilter; }
    void setSnapshotSelectionModel(ManagedObjectSelectionModel* model);
    void setStripsSelectionFilter(ManagedObjectSelectionModel* model);
    MixerViewEditorWidget* page(int index) const;
    // The first tab whose page shows the view; -1 without one.
    int indexOfView(const UiMixerView* view) const;

    bool isTabMovable(int index) const override;
    bool isTabRenamable(int index) const override;
    bool hasAddTabButton() const override;
    void renameTab(int index, const QString& text) override;

    // The menu for a context-menu request at the position (built, not shown); null without a mixer.
    QMenu* createContextMenu(const QPoint& position);

signals:
    void editorContextChanged(EditorContext* context);

public slots:
    void emitEditorContextChanged();
    void addEditorForView(UiMixerView* view);
    void removeEditorForView(UiMixerView* view);
    void moveMixerView(int from, int to);
    void updateNameForView(const QString& text);
    void openWindowForMixerViewAtContextMenuPos();
    void insertMixerViewAtContextMenuPos();
    // The view named so, placed as a context menu at the last position would place it.
    void insertMixerViewNamed(const QString& name);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    MixerViewEditorWidget* createPage(UiMixerView* view, ManagedObjectSelectionModel* stripsFilter);
    int standardTabCount() const;
    int tabAtContextMenuPos() const;

    MixerView* mOwner;
    ManagedObjectPtr mMixer;
    QPointer<ManagedObjectSelectionModel> mStripsSelectionFilter;
    QPointer<ManagedObjectSelectionModel> mSnapshotSelectionModel;
    MixerViewsFilter mFilter;
    QPoint mContextMenuPos;
};

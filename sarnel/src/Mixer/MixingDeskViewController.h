#pragma once

#include "Controls/ControlContext.h"
#include "ManagedObjectPtr.h"

#include <QMenu>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>

class BlankViewHintMessage;
class EditorContext;
class GraphicsViewWithExpandingScene;
class ManagedObject;
class ManagedObjectSelectionModel;
class Mixer;
class MixerBus;
class MixerHierarchyGraphicsWidget;
class MixerReturn;
class MixerStripGraphicsWidget;
class MixerVCAsGraphicsWidget;
class QGraphicsScene;
class QTimer;
struct MixerStripShapeHints;

// The source-control submenu of a mixer's project for the objects, or for `anchor` alone when
// there are none; null unless source control is ready for the anchor's project.
QMenu* createMixerSourceControlMenu(ManagedObject* anchor, QList<ManagedObject*> objects, QWidget* parent);

// The desk's context menu. Built while the left button is down (a press on the desk that opened
// it), it hands the first left-button release to the desk's viewport, so that the press ends
// where it started, and then behaves as any menu.
class MixingDeskContextMenu : public QMenu
{
    Q_OBJECT
public:
    MixingDeskContextMenu(QWidget* viewport, bool leftButtonDown, QWidget* parent = nullptr);

    QWidget* viewport() const { return mViewport; }
    bool forwardsNextRelease() const { return mForwardRelease; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<QWidget> mViewport;
    bool mForwardRelease;
};

// The mixing desk of an editor context's mixer: the bus hierarchy and the VCA row as strips in one
// scene, the strips its context's filter lets through, the scene selection kept in step with the
// window's selection model, and the context menu that adds sends, returns and 3-EQs.
//
// A shown desk builds the parts of the strips in and near its view at once and the others as
// they are scrolled to, or a few at a time while the event loop is idle; until then a strip is its
// outline at its full size. Every strip is in the lists, and a part asked for is always built.
class MixingDeskViewController : public QWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    MixingDeskViewController(EditorContext* context, ManagedObjectSelectionModel* selectionModel, QWidget* parent = nullptr);
    ~MixingDeskViewController() override;

    EditorContext* editorContext() const { return mContext; }
    ManagedObjectSelectionModel* selectionModel() const;
    Mixer* mixer() const;
    bool isSyncing() const { return mSyncing; }
    GraphicsViewWithExpandingScene* view() const { return mView; }
    QGraphicsScene* scene() const { return mScene; }
    MixerHierarchyGraphicsWidget* hierarchy() const { return mHierarchy; }
    MixerVCAsGraphicsWidget* vcaRow() const { return mVcaRow; }
    BlankViewHintMessage* hint() const { return mHint; }

    MixerStripGraphicsWidget* createStripWidget(ManagedObject* object);
    MixerStripGraphicsWidget* stripWidgetFor(const ManagedObject* object) const;
    MixerStripGraphicsWidget* stripWidgetForCurrent() const;
    // Opens the name of the strip (the current one when none is given) for editing, as a double
    // click on it does; false when it has no name that can be edited.
    bool renameStrip(MixerStripGraphicsWidget* strip = nullptr);
    QList<MixerStripGraphicsWidget*> allStripWidgets() const;
    // Strips made from now on, on every desk: built at once (false) or on demand (true, the default).
    static void setBuildsStripsOnDemand(bool onDemand);
    static bool buildsStripsOnDemand();
    // Whether strips out of view are built a few at a time while the event loop is idle (the default).
    void setBuildsStripsWhileIdle(bool building) { mBuildsWhileIdle = building; }

    // The menu for the strips the menu acts on (built, not shown); null when there are none.
    QMenu* createContextMenu(const QSet<MixerStripGraphicsWidget*>& strips);
    QSet<MixerStripGraphicsWidget*> stripsForContextMenuAt(const QPoint& viewPosition) const;

public slots:
    void reapplyMixerViewFiltering();
    void addThreeEQ();
    void addPreFaderSend();
    void addPostFaderSend();
    void addPreFaderSendForNewReturn();
    void addPostFaderSendForNewReturn();
    void adjustSceneForItemsGeometryChange();
    void setCurrentFromSelectionModel();
    void setSelectionFromSelectionModel();
    void updateSelectionModel();
    // Builds the strips that stand in the view or within half its width of it.
    void completeStripsNearView();
    void completeAllStrips();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QList<MixerBus*> contextBuses() const;
    QList<ManagedObject*> contextObjects() const;
    void addSends(MixerReturn* target, bool preFader, bool skipExisting);
    MixerReturn* returnForAction(const QObject* action) const;
    void scheduleNearViewBuild();
    void completeStripsWhileIdle();

    BlankViewHintMessage* mHint = nullptr;
    MixerHierarchyGraphicsWidget* mHierarchy = nullptr;
    MixerVCAsGraphicsWidget* mVcaRow = nullptr;
    GraphicsViewWithExpandingScene* mView = nullptr;
    QGraphicsScene* mScene = nullptr;
    ManagedObjectPtr mMixer;
    QPointer<EditorContext> mContext;
    QPointF mAnchor;
    QSet<MixerStripGraphicsWidget*> mContextStrips;
    QPointer<ManagedObjectSelectionModel> mSelectionModel;
    bool mSyncing = false;
    bool mNearViewBuildPending = false;
    bool mBuildsWhileIdle = true;
    std::shared_ptr<MixerStripShapeHints> mShapeHints;
    QTimer* mIdleBuild = nullptr;
};

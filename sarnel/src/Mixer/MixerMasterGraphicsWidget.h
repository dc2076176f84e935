#pragma once

#include "Controls/ExpandingGraphicsViewWithLinearLayout.h"
#include "Controls/SimpleButtonGraphicsWidget.h"

#include "Editor/EditorContext.h"
#include "Editor/MixerStripPropertyFlipLogic.h"
#include "ManagedObjectSelectionModel.h"

#include <QPointer>

class EditorContext;
class ManagedObjectSelectionModel;
class MixerFaderGraphicsWidget;
class MixerMaster;
class MixerStripPropertyFlipLogic;
class MultichannelMeter;
class QMenu;
class SelectionGraphicsItem;

// A button that shows its disabled picture while inactive and still takes clicks.
class MixerMasterButton : public SimpleButtonGraphicsWidget
{
    Q_OBJECT
public:
    using SimpleButtonGraphicsWidget::SimpleButtonGraphicsWidget;

    bool isActive() const { return mActive; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void setActive(bool active);

private:
    bool mActive = true;
};

// The master strip's monitor button, which turns listening monitoring on and off, and its flip
// button, which returns flipped faders to their volume.
class MixerMasterMonitorControlsGraphicsWidget : public QGraphicsWidget
{
    Q_OBJECT
public:
    explicit MixerMasterMonitorControlsGraphicsWidget(QGraphicsItem* parent = nullptr);

    MixerMasterButton* monitorButton() const { return mMonitor; }
    MixerMasterButton* flipButton() const { return mFlip; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void flipToggled(bool checked);

private:
    MixerMasterButton* mMonitor;
    MixerMasterButton* mFlip;
};

// The strip of the master bus: header, monitor controls, fader and the multichannel meter laid
// out by the speaker mode and the meter channel order. Selecting it makes the master bus the
// only selected and the current object.
class MixerMasterGraphicsWidget : public ExpandingGraphicsWidget
{
    Q_OBJECT
public:
    explicit MixerMasterGraphicsWidget(ManagedObjectSelectionModel* selectionModel, QGraphicsItem* parent = nullptr);
    ~MixerMasterGraphicsWidget() override;

    MixerMaster* masterBus() const;
    void setMasterBus(MixerMaster* master);
    EditorContext* editorContext() const;
    MixerMasterMonitorControlsGraphicsWidget* monitorControls() const { return mMonitorControls; }
    MixerFaderGraphicsWidget* fader() const { return mFader; }
    MultichannelMeter* meter() const { return mMeter; }
    SelectionGraphicsItem* selectionOutline() const { return mSelectionOutline; }
    QPainterPath shape() const override;
    // The menu a right click shows (source control when ready, copy path and id), owned by the
    // caller; null without a master bus.
    QMenu* createContextMenu(QWidget* parent = nullptr);

public slots:
    void setEditorContext(EditorContext* context);
    void resizeSelectionRect();
    void setCurrentFromSelectionModel();
    void setSelectionFromSelectionModel();
    void setPropertyFlipLogic(MixerStripPropertyFlipLogic* flipLogic);
    void updateFlippedState();
    void setFlipped(bool checked);
    void recreateMeter();

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    bool sceneEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    class Frame;

    QPointer<MixerMaster> mMaster;
    Frame* mFrame;
    SelectionGraphicsItem* mSelectionOutline;
    MixerMasterMonitorControlsGraphicsWidget* mMonitorControls;
    MixerFaderGraphicsWidget* mFader;
    MultichannelMeter* mMeter = nullptr;
    QPointer<EditorContext> mContext;
    QPointer<ManagedObjectSelectionModel> mSelectionModel;
    QPointer<MixerStripPropertyFlipLogic> mFlipLogic;
    QList<QMetaObject::Connection> mMasterConnections;
    bool mGuard = false;
};

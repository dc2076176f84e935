#pragma once

#include "Controls/ControlContext.h"
#include "Controls/PopupWidget.h"
#include "Deck/EffectsUnitPanel.h"

#include <QGraphicsWidget>

class BulkEditWatcher;
class ButtonGroupControl;
class DeckDialControl;
class DeckPanel;
class DistanceAttenuationGraph;
class GraphicsViewWithExpandingScene;
class LFEControl;
class MinMaxFaderControl;
class ObjectSpatialiserEffect;
class QGraphicsLinearLayout;
class QGraphicsWidget;
class SimpleButtonGraphicsWidget;
class SpatialEffect;
class SpatialiserEffect;
class SurroundPanControl;

// The pan override of a 3D spatialiser in a speech bubble: the blend between automatic and user
// panning, and the user pan on a surround pan control. Several spatialisers edited together tint
// its background.
class SpatialiserPopup : public PopupWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    SpatialiserPopup(SpatialiserEffect* spatialiser, DeckPanel* controlPanel);

    SurroundPanControl* panControl() const { return mPanControl; }
    DeckDialControl* blendDial() const { return mBlendDial; }
    GraphicsViewWithExpandingScene* view() const { return mView; }
    void updateBulkEditModel(BulkEditModel* model) override;

public slots:
    void adjustSceneForGeometryChange();
    void updatePalette();

private:
    GraphicsViewWithExpandingScene* mView;
    QGraphicsLinearLayout* mRootLayout = nullptr;
    QGraphicsWidget* mRoot = nullptr;
    SpatialiserEffect* mSpatialiser;
    BulkEditWatcher* mWatcher;
    SurroundPanControl* mPanControl = nullptr;
    DeckDialControl* mBlendDial = nullptr;
};

// The controls every spatial effect shares: the roll-off graph and buttons, the minimum and
// maximum distance, the envelopment with sound size and minimum extent; for a 3D spatialiser also
// the button that opens its pan override popup.
class SpatialEffectGraphicsWidget : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    SpatialEffectGraphicsWidget(SpatialEffect* effect, DeckPanel* controlPanel, QGraphicsItem* parent = nullptr);
    ~SpatialEffectGraphicsWidget() override;

    DistanceAttenuationGraph* graph() const { return mGraph; }
    SimpleButtonGraphicsWidget* popupButton() const { return mPopupButton; }
    SpatialiserPopup* popup() const { return mPopup; }
    ButtonGroupControl* rolloffButtons() const { return mRolloff; }
    ButtonGroupControl* envelopmentButtons() const { return mEnvelopment; }
    MinMaxFaderControl* rangeFader() const { return mRange; }
    // The point the popup's arrow goes on: 5 pixels above the button's top edge, at its
    // horizontal centre, in global coordinates.
    QPoint popupAnchor() const;

public slots:
    void showPopup();
    void resetPopupButton();

private:
    DistanceAttenuationGraph* mGraph;
    SimpleButtonGraphicsWidget* mPopupButton = nullptr;
    SpatialiserPopup* mPopup = nullptr;
    ButtonGroupControl* mRolloff = nullptr;
    ButtonGroupControl* mEnvelopment = nullptr;
    MinMaxFaderControl* mRange = nullptr;
};

// The spatial controls of a 3D spatialiser beside an LFE column.
class SpatialiserEffectControlsWidget : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    SpatialiserEffectControlsWidget(
        SpatialiserEffect* effect, DeckPanel* controlPanel, QGraphicsItem* parent = nullptr);

    SpatialEffectGraphicsWidget* spatialControls() const { return mSpatial; }
    LFEControl* lfeControl() const { return mLFEControl; }

private:
    SpatialEffectGraphicsWidget* mSpatial;
    LFEControl* mLFEControl;
};

// The deck panel of a 3D spatialiser: its controls and its output meter. A spatialiser is
// never reported unusable.
class SpatialiserEffectPanel : public EffectsUnitPanel
{
    Q_OBJECT
public:
    explicit SpatialiserEffectPanel(SpatialiserEffect* effect, QGraphicsItem* parent = nullptr);

    SpatialiserEffectControlsWidget* controls() const { return mControls; }
    bool isEffectUsable() const override { return false; }

private:
    SpatialiserEffectControlsWidget* mControls;
};

// The deck panel of the object spatialiser: the shared spatial controls without a popup.
class ObjectSpatialiserEffectPanel : public EffectsUnitPanel
{
    Q_OBJECT
public:
    explicit ObjectSpatialiserEffectPanel(ObjectSpatialiserEffect* effect, QGraphicsItem* parent = nullptr);

    SpatialEffectGraphicsWidget* spatialControls() const { return mSpatial; }
    // The object spatialiser runs outside the chain's own mix.
    bool isEffectUsable() const override { return false; }

private:
    SpatialEffectGraphicsWidget* mSpatial;
};

/*
 * Builds the deck controls of the spatial effects from nested linear layouts. Dials, button groups
 * and the range fader are created through the owning deck panel, each from an effect and a
 * property name. The two effect panels pass themselves down as that panel, and the distance graph
 * is fed from the effect's change signals. For a spatialiser, the popup button shows a separate
 * window with the pan override, and closing that window unchecks the button. A null effect leaves
 * most controls uncreated, so the popup code tests its pointers before use.
 */
#include "Panels/SpatialiserEffectControlsWidget.h"

#include "AppStyleProperties.h"
#include "BulkEditWatcher.h"
#include "Controls/ButtonGroupGraphicsWidget.h"
#include "Controls/ExpandingGraphicsViewWithLinearLayout.h"
#include "Controls/ExpandingSceneGraphicsViews.h"
#include "Controls/FaderBase.h"
#include "Controls/MinMaxFaderControl.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Deck/DeckControls.h"
#include "Deck/DeckPanel.h"
#include "Deck/DialControl.h"
#include "Deck/EffectMeterGraphicsWidget.h"
#include "Framework/PaintedIcon.h"
#include "Framework/SelectionTint.h"
#include "Model/PropertyDescriptor.h"
#include "Model/SpatialEffects.h"
#include "Panels/DistanceAttenuationGraph.h"
#include "Panels/LFEControl.h"
#include "Panels/PanelLayouts.h"
#include "Panels/SurroundPanControl.h"

#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QVBoxLayout>

namespace {

QColor defaultDialColour()
{
    return styleColor(QStringLiteral("MixerDialBezel.DefaultParameterColor"));
}

} // namespace

// The popup has no parent widget, so whoever creates it must delete it;
// ~SpatialEffectGraphicsWidget() does so. Either argument may be null, and what depends on it is
// then left out.
SpatialiserPopup::SpatialiserPopup(SpatialiserEffect* spatialiser, DeckPanel* controlPanel)
    : PopupWidget(nullptr)
    , mView(new GraphicsViewWithExpandingScene(2))
    , mSpatialiser(spatialiser)
    , mWatcher(new BulkEditWatcher(this))
{
    setFixedHeight(195);
    // The first tint comes from the direct updatePalette() call; after that the watcher's signal
    // keeps it current.
    mWatcher->setTarget(spatialiser);
    connect(mWatcher, &BulkEditWatcher::equivalentObjectsChanged, this, &SpatialiserPopup::updatePalette);
    updatePalette();
    mView->setStyleSheet(appStyleString(QStringLiteral("Mixer.MasterBus.StyleSheet")));
    mView->setFrameShape(QFrame::NoFrame);
    contentLayout()->addWidget(mView);
    auto* scene = new QGraphicsScene(this);
    mRoot = new ExpandingGraphicsWidget(2);
    scene->addItem(mRoot);
    mView->setScene(scene);
    // The slot reads mRootLayout without a test, so the layout must be assigned before anything
    // changes the root's geometry. The connection is made before setLayout(), so that the size
    // change this brings is not missed.
    connect(mRoot, &QGraphicsWidget::geometryChanged, this, &SpatialiserPopup::adjustSceneForGeometryChange);
    mRootLayout = newLinearLayout(Qt::Horizontal, 12, QMarginsF(12, 3, 12, 3));
    auto* column = newLinearLayout(Qt::Vertical, 0, QMarginsF(0, 9, 0, 0));
    column->addItem(newSmallLabel(tr("Pan Override")));
    column->addStretch();
    auto* row = newLinearLayout(Qt::Horizontal, 0);
    auto* blend = newLinearLayout(Qt::Vertical, 0, QMarginsF(0, 0, 15, 0));
    blend->addStretch();
    // The dial needs both the panel that creates it and the effect it edits. Without either,
    // blendDial() stays null and the column holds only its stretches.
    if (controlPanel && spatialiser) {
        mBlendDial = controlPanel->addDialControl(spatialiser, "panBlend", defaultDialColour(), 0);
        blend->addItem(mBlendDial);
    }
    blend->addStretch();
    row->addItem(blend);
    // The pan control is made even without a spatialiser. It then shows its default pan and
    // ignores mouse presses, as it has no object to write to.
    mPanControl = new SurroundPanControl;
    mPanControl->setSpatialiser(spatialiser);
    mPanControl->setCircleFillColor(styleColor(QStringLiteral("Mixer.EffectsDeck.GainReductionMeter.Background")));
    mPanControl->setCircleRingColor(Qt::black);
    if (controlPanel)
        controlPanel->addChild(mPanControl);
    row->addItem(mPanControl);
    column->addItem(row);
    column->addStretch();
    mRootLayout->addItem(column);
    mRoot->setLayout(mRootLayout);
}

// The model is only handed to the watcher; the background changes when the watcher reports a new
// set of equivalent objects.
void SpatialiserPopup::updateBulkEditModel(BulkEditModel* model)
{
    mWatcher->setBulkEditModel(model);
}

void SpatialiserPopup::adjustSceneForGeometryChange()
{
    // The width follows what the layout asks for, while the height is kept as it is, so content
    // that grows widens the scene without changing it vertically.
    if (QGraphicsScene* scene = mView->scene())
        scene->setSceneRect(0, 0, mRootLayout->preferredWidth(), scene->sceneRect().height());
}

void SpatialiserPopup::updatePalette()
{
    QPalette shade = palette();
    // Starts from the current palette and replaces only the window colour. The tint is on as soon
    // as the watcher lists at least one equivalent object.
    shade.setColor(QPalette::Window,
        selectionTint(styleColor(QStringLiteral("App.Background")), !mWatcher->equivalentObjects().isEmpty()));
    setPalette(shade);
}

SpatialEffectGraphicsWidget::SpatialEffectGraphicsWidget(
    SpatialEffect* effect, DeckPanel* controlPanel, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mGraph(new DistanceAttenuationGraph)
{
    auto* root = newLinearLayout(Qt::Horizontal, 6);
    setLayout(root);
    // Without an effect or a panel the widget stays empty: the button, popup, button groups and
    // range fader keep their null defaults, and callers of the getters must expect that.
    if (!effect || !controlPanel)
        return;

    auto* distance = newLinearLayout(Qt::Vertical, 6);
    distance->addItem(newSmallLabel(tr("Distance Attenuation")));
    auto* graphRow = newLinearLayout(Qt::Horizontal, 6);
    graphRow->addItem(mGraph);
    mRolloff = controlPanel->addButtonGroupControl(effect, "distanceRolloffType");
    // The position in this table is the property value the button stands for, so the order must
    // match the values of distanceRolloffType. The names also form the icon paths.
    const char* rolloffs[] = { "LinearSquared", "Linear", "Inverse", "InverseTapered", "Off" };
    for (int value = 0; value < 5; ++value) {
        // The last two arguments spread the five buttons over pairs: value 3 gives 1 and 1, value
        // 4 gives 2 and 0.
        const QString base = QStringLiteral(":/3DPanner/DistanceAttn%1Button").arg(QLatin1String(rolloffs[value]));
        mRolloff->buttonGroup()->addButton(
            base + QStringLiteral("Off.png"), base + QStringLiteral("On.png"), value, value / 2, value % 2);
    }
    graphRow->addItem(mRolloff);
    distance->addItem(graphRow);
    auto* rangeBlock = newLinearLayout(Qt::Vertical, 0, QMarginsF(0, 6, 0, 0));
    rangeBlock->addItem(newSmallLabel(tr("Min & Max Distance")));
    mRange = controlPanel->addRangeFaderControl(effect, "distanceRange");
    // The handles' value labels take the scale's label row under the track; the scale keeps its
    // ticks, and the numbers shown are the two distances themselves.
    mRange->fader()->setShowScaleLabels(false);
    rangeBlock->addItem(mRange);
    distance->addItem(rangeBlock);
    root->addItem(distance);

    // Other spatial effects fail this cast, so their mPopupButton and mPopup stay null and the
    // popup slots do nothing.
    if (auto* spatialiser = qobject_cast<SpatialiserEffect*>(effect)) {
        auto* popupColumn = newLinearLayout(Qt::Vertical, 6);
        mPopupButton = new SimpleButtonGraphicsWidget(
            styleIcon(QStringLiteral("EventEditor.MultiTrack.Deck.SpatialiserEffectWidget.PopupButton")));
        popupColumn->addItem(mPopupButton);
        root->addItem(popupColumn);
        mPopup = new SpatialiserPopup(spatialiser, controlPanel);
        // The popup joins this widget's control context but not its layout, as it is a window of
        // its own.
        addChild(mPopup);
        connect(mPopupButton, &SimpleButtonGraphicsWidget::pressed, this, &SpatialEffectGraphicsWidget::showPopup);
        connect(mPopup, &PopupWidget::closed, this, &SpatialEffectGraphicsWidget::resetPopupButton);
        mPopupButton->setChecked(false);
    }

    auto* envelopment = newLinearLayout(Qt::Vertical, 6);
    envelopment->addItem(newSmallLabel(tr("Envelopment")));
    auto* envelopmentBlock = newLinearLayout(Qt::Vertical, 0);
    mEnvelopment = controlPanel->addButtonGroupControl(effect, "extentMode");
    // As with the roll-off table, the index is the stored extentMode value; here the buttons share
    // one line, with value as the position.
    const char* modes[] = { "Auto", "User", "Off" };
    for (int value = 0; value < 3; ++value) {
        const QString base = QStringLiteral(":/3DPanner/Envelopment%1Button").arg(QLatin1String(modes[value]));
        mEnvelopment->buttonGroup()->addButton(
            base + QStringLiteral("Off.png"), base + QStringLiteral("On.png"), value, 0, value);
    }
    envelopmentBlock->addItem(mEnvelopment);
    envelopmentBlock->addStretch();
    auto* dials = newLinearLayout(Qt::Horizontal, 12, QMarginsF(6, 0, 6, 0));
    dials->addItem(controlPanel->addDialControl(effect, "soundSize", defaultDialColour(), 0));
    dials->addItem(controlPanel->addDialControl(effect, "minimumExtent", defaultDialColour(), 0));
    envelopmentBlock->addItem(dials);
    envelopmentBlock->addStretch();
    envelopment->addItem(envelopmentBlock);
    root->addItem(envelopment);

    // A stored type outside the table shows as the descriptor clamps it.
    PropertyAccessor* rolloff = mRolloff->propertyAccessor();
    // With no accessor or descriptor the type goes to the graph unchanged.
    auto showRolloff = [this, rolloff](int type) {
        PropertyDescriptor* descriptor = rolloff ? rolloff->descriptor() : nullptr;
        mGraph->setRolloffType(descriptor ? descriptor->clampValue(type).toInt() : type);
    };
    // The graph is the context object, so the connection ends with it and the lambda can't run on
    // a deleted graph.
    connect(effect, &SpatialEffect::distanceRolloffTypeChanged, mGraph, showRolloff);
    connect(effect, &SpatialEffect::minimumDistanceChanged, mGraph, &DistanceAttenuationGraph::setMinimumDistance);
    connect(effect, &SpatialEffect::maximumDistanceChanged, mGraph, &DistanceAttenuationGraph::setMaximumDistance);
    // The signals report only later changes, so the current values are pushed once by hand;
    // without this the graph would show its own defaults until the first edit.
    mGraph->setMinimumDistance(effect->minimumDistance());
    mGraph->setMaximumDistance(effect->maximumDistance());
    showRolloff(effect->distanceRolloffType());
}

SpatialEffectGraphicsWidget::~SpatialEffectGraphicsWidget()
{
    // The popup is a top-level widget without a parent, so nothing else deletes it with this item.
    // Deleting null is harmless when there was no popup.
    delete mPopup;
}

QPoint SpatialEffectGraphicsWidget::popupAnchor() const
{
    // A button that is not yet in a scene, or whose scene has no view, has no place on the screen;
    // the result is then the null point. With several views the first one counts.
    if (!mPopupButton || !mPopupButton->scene() || mPopupButton->scene()->views().isEmpty())
        return QPoint();
    QGraphicsView* view = mPopupButton->scene()->views().first();
    const QPointF anchor = mPopupButton->scenePos() + QPointF(mPopupButton->size().width() / 2, -5);
    return view->viewport()->mapToGlobal(view->mapFromScene(anchor));
}

void SpatialEffectGraphicsWidget::showPopup()
{
    // The press signal alone is not enough: a press that leaves the button unchecked must not open
    // the popup again.
    if (!mPopupButton || !mPopup || !mPopupButton->isChecked())
        return;
    mPopup->popUp();
    mPopup->showAt(popupAnchor());
}

// Runs when the popup closes by whatever means, so that the next press checks the button again and
// showPopup() gets past its test.
void SpatialEffectGraphicsWidget::resetPopupButton()
{
    if (mPopupButton)
        mPopupButton->setChecked(false);
}

// A null effect still gives the LFE column, beside empty spatial controls.
SpatialiserEffectControlsWidget::SpatialiserEffectControlsWidget(
    SpatialiserEffect* effect, DeckPanel* controlPanel, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mSpatial(new SpatialEffectGraphicsWidget(effect, controlPanel))
    , mLFEControl(new LFEControl)
{
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);
    auto* layout = newLinearLayout(Qt::Horizontal, 6);
    addChild(mSpatial);
    layout->addItem(mSpatial);
    auto* lfe = newLinearLayout(Qt::Vertical, 4, QMarginsF(2, 0, 8, 0));
    lfe->addItem(newSmallLabel(tr("LFE")));
    mLFEControl->setSpatialiser(effect);
    mLFEControl->setFaderColor(Qt::black);
    // A factor of 400 divides the brightness by four, which turns white into a dark grey.
    mLFEControl->setHandleColor(QColor(Qt::white).darker(400));
    lfe->addItem(mLFEControl);
    lfe->setAlignment(mLFEControl, Qt::AlignBottom | Qt::AlignHCenter);
    if (controlPanel)
        controlPanel->addChild(mLFEControl);
    layout->addItem(lfe);
    setLayout(layout);
}

// The panel passes itself on while its own members are still being set, so the controls'
// constructors may use only what EffectsUnitPanel has already built, not controls().
SpatialiserEffectPanel::SpatialiserEffectPanel(SpatialiserEffect* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
    , mControls(new SpatialiserEffectControlsWidget(effect, this))
{
    auto* layout = newLinearLayout(Qt::Horizontal, 0, QMarginsF(12, 6, 12, 6));
    addChild(mControls);
    layout->addItem(mControls);
    // The meter needs an effect to read from; without one the panel shows just the controls.
    if (effect)
        layout->addItem(new EffectOutputMeterGraphicsWidget(effect));
    setLayout(layout);
}

// Shares the spatial controls with the 3D spatialiser and, like that panel, hands itself over from
// the initialiser list. There is no LFE column here.
ObjectSpatialiserEffectPanel::ObjectSpatialiserEffectPanel(ObjectSpatialiserEffect* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
    , mSpatial(new SpatialEffectGraphicsWidget(effect, this))
{
    auto* layout = newLinearLayout(Qt::Horizontal, 6, QMarginsF(12, 6, 12, 6));
    addChild(mSpatial);
    layout->addItem(mSpatial);
    if (effect) {
        // The effect's output level at the right, labelled as the send it is.
        auto* send = newLinearLayout(Qt::Vertical, 6);
        send->addItem(newSmallLabel(tr("Send")));
        send->addItem(new EffectOutputMeterGraphicsWidget(effect));
        layout->addItem(send);
    }
    setLayout(layout);
}

/*
 * Shows an event's parameters as a sideways scrolling strip of dials, with a key-off button beside
 * it. The strip is a graphics scene whose linear layout keeps one dial per added parameter, in the
 * order of the indexes it is given. Adding, removing, moving or clearing dials changes the layout
 * at once and then signals a queued update that measures the scene again. The key-off widget
 * follows its event's timeline and is visible while that has sustain points.
 */
#include "Transport/TransportBarParameters.h"

#include "AppStyleProperties.h"
#include "Analytics.h"
#include "Controls/DialGraphicsWidget.h"
#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Framework/PaintedIcon.h"
#include "Framework/SelectionTint.h"
#include "Framework/SimpleButton.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/Event.h"
#include "Model/Parameter.h"
#include "Model/Marker.h"
#include "Model/Timeline.h"
#include "PropertyAccessor.h"

#include <QCoreApplication>
#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Text that is missing or not a number gives 0.
int styleInt(const QString& key)
{
    return appStyleString(key).toInt();
}

QFont smallFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(10);
    return font;
}

// Hands the wheel to the horizontal scroll bar: the strip scrolls sideways.
class SidewaysScrollingView : public QGraphicsView
{
public:
    SidewaysScrollingView(QGraphicsScene* scene, QWidget* parent)
        : QGraphicsView(scene, parent)
    {
    }

protected:
    // A scroll bar moves with the wheel whatever its orientation, so an ordinary vertical wheel
    // scrolls the strip. The base class is not called, so the dials under the pointer do not
    // receive the event.
    void wheelEvent(QWheelEvent* event) override { QCoreApplication::sendEvent(horizontalScrollBar(), event); }
};

} // namespace

// One dial.

TransportBarDialControl::TransportBarDialControl(PropertyAccessor* accessor, Parameter* parameter, QGraphicsItem* parent)
    : DialControl(parent)
    , mParameter(parameter)
    , mDial(new DialGraphicsWidget(styleColor(QStringLiteral("MixerDialBezel.GainParameterColor"))))
    , mCaption(new DeckCaptionLabel)
    , mValueLabel(new EditableSimpleLabelGraphicsItem)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal);
    layout->setSpacing(2);
    layout->setContentsMargins(4, 0, 5, 0);
    auto* texts = new QGraphicsLinearLayout(Qt::Vertical);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    // This stretch and the one after the value share the spare height, which centres the two
    // texts.
    texts->addStretch();
    mCaption->setLabelFont(smallFont(mCaption->labelFont()));
    mCaption->setColor(styleColor(QStringLiteral("Deck.Caption.Color")));
    // Preferred and maximum width are equal, so a long name does not widen the dial. It is cut in
    // the middle, keeping its start and end readable.
    mCaption->setPreferredWidth(62);
    mCaption->setMaximumWidth(62);
    mCaption->alignment = Qt::AlignRight | Qt::AlignVCenter;
    mCaption->elideMode = Qt::ElideMiddle;
    texts->addItem(mCaption);
    mValueLabel->setLabelFont(smallFont(mValueLabel->labelFont()));
    mValueLabel->setColor(mCaption->color());
    mValueLabel->alignment = Qt::AlignRight | Qt::AlignVCenter;
    texts->addItem(mValueLabel);
    texts->addStretch();
    layout->addItem(texts);

    auto* spacer = new QGraphicsWidget;
    spacer->setPreferredWidth(4);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addItem(spacer);

    mDial->setTrackWidth(styleInt(QStringLiteral("MixerDialBezelTiny")));
    const int size = styleInt(QStringLiteral("MixerDialSizeTiny"));
    mDial->setPreferredSize(size, size);
    mDial->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    layout->addItem(mDial);
    // Installing the layout makes the items in it children of this control, which is why they were
    // created without a parent.
    setLayout(layout);

    connect(parameter, &Parameter::nameChanged, this, &TransportBarDialControl::updateCaptionText);
    connect(mCaption, &SimpleLabelGraphicsItem::hyperlinkClicked, this, &TransportBarDialControl::setAsEditorSelection);
    // The signal reports later renames alone, so the first name is set by hand.
    mCaption->setText(parameter->name());
    connectDialGraphics();
    // The value text and the dial get the same accessor, so both work on one property.
    mValueLabel->setPropertyAccessor(accessor);
    setPropertyAccessor(accessor);
}

TransportBarDialControl::~TransportBarDialControl() = default;

Parameter* TransportBarDialControl::parameter() const
{
    return qobject_cast<Parameter*>(mParameter.data());
}

// The caption is a link just while there is a selection model to receive the click.
void TransportBarDialControl::updateEditorContext(EditorContext* context)
{
    Q_UNUSED(context);
    mCaption->setHyperlink(editorSelectionModel() != nullptr);
}

void TransportBarDialControl::updateCaptionText(const QString& name)
{
    mCaption->setText(name);
}

void TransportBarDialControl::setAsEditorSelection()
{
    ManagedObjectSelectionModel* selection = editorSelectionModel();
    // Checked before the analytics call, so a click that selects nothing is not reported.
    if (!selection || !mParameter)
        return;
    Analytics::sendEvent(
        QStringLiteral("editorSelection"), QStringLiteral("parameterDeckSelectionMethod"), QStringLiteral("clickLabel"));
    selection->setCurrentAndSelection(mParameter.data());
}

// The strip.

TransportBarParametersWidget::TransportBarParametersWidget(QWidget* parent)
    : QWidget(parent)
    , mScene(new QGraphicsScene(this))
    , mContainer(new QGraphicsWidget)
    , mLayout(new QGraphicsLinearLayout(Qt::Horizontal))
{
    setAttribute(Qt::WA_TranslucentBackground);
    mView = new SidewaysScrollingView(mScene, this);
    // Keeps a strip shorter than the view at the left; a graphics view would centre it by default.
    mView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mView->setFrameShape(QFrame::NoFrame);
    mView->setStyleSheet(appStyleString(QStringLiteral("TransportBar.ParameterDials.StyleSheet")));
    mLayout->setContentsMargins(0, 0, 0, 0);
    mLayout->setSpacing(1);
    mContainer->setLayout(mLayout);
    mScene->addItem(mContainer);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mView);
    // Queued, so the measuring runs from the event loop after the current change to the dials has
    // finished.
    connect(this, &TransportBarParametersWidget::sceneRectNeedsUpdate, this,
        &TransportBarParametersWidget::updateSceneRect, Qt::QueuedConnection);
    updateSceneRect();
}

TransportBarParametersWidget::~TransportBarParametersWidget()
{
    // Runs while the scene and layout still exist. The update it queues is discarded by Qt when
    // this widget is destroyed.
    clearParameterDials();
}

int TransportBarParametersWidget::dialCount() const
{
    return mLayout->count();
}

TransportBarDialControl* TransportBarParametersWidget::dialAt(int index) const
{
    if (index < 0 || index >= mLayout->count())
        return nullptr;
    // Layout items are not QObjects, so qobject_cast cannot be used here.
    return dynamic_cast<TransportBarDialControl*>(mLayout->itemAt(index));
}

// Binds a dial to the parameter's cursor position. The parameter must not be null;
// addDialForParameter checks that first.
PropertyAccessor* TransportBarParametersWidget::dialAccessor(Parameter* parameter)
{
    return parameter->createPropertyAccessor("cursorPosition", nullptr);
}

void TransportBarParametersWidget::addDialForParameter(int index, Parameter* parameter)
{
    if (!parameter)
        return;
    auto* dial = new TransportBarDialControl(dialAccessor(parameter), parameter);
    addChild(dial);
    dial->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    mLayout->insertItem(index, dial);
    mLayout->activate();
    emit sceneRectNeedsUpdate();
}

// The signal carries no index, so the dial is found by its parameter. It leaves the layout before
// it is deleted, and the loop ends there because the indexes have shifted. An unknown parameter
// changes nothing.
void TransportBarParametersWidget::removeDialForParameter(Parameter* parameter)
{
    for (int index = 0; index < mLayout->count(); ++index) {
        TransportBarDialControl* dial = dialAt(index);
        if (dial && dial->parameter() == parameter) {
            mLayout->removeAt(index);
            delete dial;
            emit sceneRectNeedsUpdate();
            return;
        }
    }
}

void TransportBarParametersWidget::moveDialForParameter(int from, int to)
{
    if (from < 0 || from >= mLayout->count())
        return;
    QGraphicsLayoutItem* dial = mLayout->itemAt(from);
    mLayout->removeAt(from);
    // The target index counts after the removal. Moving 0 to 2 in A B C D first leaves B C D and
    // then gives B C A D, so A ends at index 2.
    mLayout->insertItem(to, dial);
    emit sceneRectNeedsUpdate();
}

void TransportBarParametersWidget::clearParameterDials()
{
    while (mLayout->count() > 0) {
        QGraphicsLayoutItem* item = mLayout->itemAt(0);
        mLayout->removeAt(0);
        // removeAt hands the item to the caller without deleting it, so it is destroyed here
        // through its graphics item.
        delete item->graphicsItem();
    }
    emit sceneRectNeedsUpdate();
}

void TransportBarParametersWidget::updateSceneRect()
{
    // Pending layout changes are applied first, or the bounding rectangle would describe the old
    // arrangement.
    mLayout->activate();
    QRectF rect = mLayout->count() > 0 ? mScene->itemsBoundingRect() : QRectF();
    // The scroll bar's height is taken off so the content fits above it: a strip 47 high with a
    // bar of 8 gives 39.
    if (mLayout->count() > 0)
        rect.setHeight(height() - mView->horizontalScrollBar()->height());
    mScene->setSceneRect(rect);
    // An empty rectangle is not valid, so a strip without dials can shrink to nothing, while one
    // with dials keeps at least 112 pixels.
    mView->setMinimumWidth(rect.isValid() ? 112 : 0);
}

// Key-off.

TransportBarKeyOffWidget::TransportBarKeyOffWidget(QWidget* parent)
    : QWidget(parent)
    , mButton(new SimpleButton(styleIcon(QStringLiteral("EventEditor.MultiTrack.TransportBar.KeyOffButton")), this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* cues = new QLabel(tr("Cues"), this);
    cues->setStyleSheet(QStringLiteral("QLabel { color: black; font-size: 10px }"));
    cues->setFixedWidth(34);
    layout->addWidget(cues);
    mButton->setToolTip(tr("Keyoff"));
    mButton->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(mButton);
    // Passes the press on as this widget's own signal, which the transport bar connects to the
    // event's key-off.
    connect(mButton, &QAbstractButton::pressed, this, &TransportBarKeyOffWidget::keyOffPressed);
    hide();
}

TransportBarKeyOffWidget::~TransportBarKeyOffWidget() = default;

// The previous timeline is disconnected before it is replaced, so its markers no longer affect the
// button. A null event hides the widget.
void TransportBarKeyOffWidget::setEvent(Event* event)
{
    if (mTimeline)
        disconnect(mTimeline.data(), nullptr, this, nullptr);
    Timeline* timeline = event ? event->timeline() : nullptr;
    mTimeline = timeline;
    if (timeline) {
        connect(timeline, &Timeline::markerAdded, this, &TransportBarKeyOffWidget::showHideKeyOffButton);
        connect(timeline, &Timeline::markerRemoved, this, &TransportBarKeyOffWidget::showHideKeyOffButton);
    }
    showHideKeyOffButton();
}

// Runs again when a marker is added or removed, as either may bring the first sustain point or
// take the last one away.
void TransportBarKeyOffWidget::showHideKeyOffButton()
{
    auto* timeline = qobject_cast<Timeline*>(mTimeline.data());
    setVisible(timeline && timeline->hasSustainPoints());
}

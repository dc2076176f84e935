/*
 * Edits the two ends of a range on one horizontal fader and keeps their value texts readable
 * beneath its scale. The constructor builds the fader, handles, bar and labels once; setLook()
 * then changes only pictures and colours, and setPropertyAccessor() only the values they are bound
 * to. Changes of geometry, handle position and descriptor all lead to placeLabels(), which works
 * out the label row afresh from the bound values and keeps no state between calls. Accessors form
 * a tree under the control, so the controls must let go of them before the range is deleted.
 */
#include "Controls/MinMaxFaderControl.h"

#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Controls/FaderBase.h"
#include "Controls/StylePainting.h"
#include "PropertyAccessor.h"
#include "RangePropertyAccessor.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsLinearLayout>
#include <QHash>
#include <QPainter>

#include <algorithm>

namespace {

// Loaded once per resource path.
QPixmap lookPicture(const QString& path)
{
    static QHash<QString, QPixmap> pictures;
    // Must come before the first QPixmap is made from a resource path. A picture that fails to
    // load is cached as a null pixmap and not tried again.
    initControlsResources();
    auto found = pictures.find(path);
    if (found == pictures.end())
        found = pictures.insert(path, QPixmap(path));
    return found.value();
}

// One look of the control: resource paths of its three pictures and its colours.
struct LookPictures
{
    const char* minimum;
    const char* maximum;
    const char* bar;
    QColor text;
    QColor scale;
    QColor track;
    // When false, `track` is not applied and may stay an invalid colour.
    bool recolourTrack;
};

const LookPictures& lookOf(int look)
{
    static const LookPictures looks[] = {
        { ":/3DPanner/MinDistanceHandle.png", ":/3DPanner/MaxDistanceHandle.png", ":/3DPanner/DistanceMidHandle.png",
            Qt::white, QColor(39, 39, 39), QColor(), false },
        { ":/TriggerBehavior/ParameterConditionMinHandle.png", ":/TriggerBehavior/ParameterConditionMaxHandle.png",
            ":/TriggerBehavior/ParameterConditionMidHandle.png", QColor(139, 216, 45), QColor(82, 82, 82),
            QColor(82, 82, 82), true },
    };
    // Any value but ConditionLook gets the distance pictures.
    return looks[look == MinMaxFaderControl::ConditionLook ? 1 : 0];
}

QFont smallFont()
{
    QFont font;
    font.setPixelSize(8);
    return font;
}

EditableSimpleLabelGraphicsItem* valueLabel(QGraphicsItem* parent)
{
    auto* label = new EditableSimpleLabelGraphicsItem(parent);
    label->setLabelFont(smallFont());
    // Six wide letters keep the label from being narrower than a usual value, so the item is often
    // wider than its text; placeLabels() allows for that.
    label->setMinimumWidth(QFontMetricsF(smallFont()).horizontalAdvance(QStringLiteral("XXXXXX")));
    return label;
}

double textWidth(const SimpleLabelGraphicsItem* label)
{
    // Measures the text shown, not the label item, which has a minimum width.
    return QFontMetricsF(label->labelFont()).horizontalAdvance(label->shownText());
}

} // namespace

void PictureHandle::setPicture(const QPixmap& picture)
{
    mPicture = picture;
    pictureChanged();
}

void PictureFillBetween::setPicture(const QPixmap& picture)
{
    mPicture = picture;
    update();
}

void PictureFillBetween::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Leaves one pixel free at each end. When the handles are so close that less than one pixel
    // remains, nothing is drawn: a width of 2.5 leaves 0.5.
    const QRectF target = rect().adjusted(1, 0, -1, 0);
    if (target.width() < 1 || mPicture.isNull())
        return;
    const bool severalTargets = propertyAccessor() && !propertyAccessor()->analogousAccessors().isEmpty();
    painter->drawPixmap(target, tintedPixmap(mPicture, severalTargets), QRectF(mPicture.rect()));
}

// Members are initialised in the order the header declares them. The bar takes both handles, so
// its declaration must stay below theirs.
MinMaxFaderControl::MinMaxFaderControl(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mFader(new FaderBase(FaderBase::Horizontal, 1))
    , mMinimumHandle(new PictureHandle)
    , mMaximumHandle(new PictureHandle)
    , mBar(new PictureFillBetween(mMinimumHandle, mMaximumHandle))
    , mMinimumLabel(valueLabel(this))
    , mMaximumLabel(valueLabel(this))
    , mDashLabel(new SimpleLabelGraphicsItem(QStringLiteral("-"), this))
{
    mFader->setScaleFontSize(8);
    // The values are written in a row of their own under the scale, which writes its numbers
    // down to its bottom: the bottom margin holds that row.
    mFader->setMargins(12, 6, 12, std::max(9.0, QFontMetricsF(mMinimumLabel->labelFont()).height() + 3));
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addItem(mFader);
    mDashLabel->setLabelFont(smallFont());
    mDashLabel->hide();
    mFader->addHandle(mMinimumHandle);
    mFader->addHandle(mMaximumHandle);
    mFader->addHandle(mBar);
    for (ControlContext* child : { static_cast<ControlContext*>(mMinimumHandle),
             static_cast<ControlContext*>(mMaximumHandle), static_cast<ControlContext*>(mBar) })
        addChild(child);
    // The dash is not watched: placeLabels() resizes it itself, and the resize event would call
    // placeLabels() again from within.
    for (QObject* watched : { static_cast<QObject*>(mFader), static_cast<QObject*>(mMinimumHandle),
             static_cast<QObject*>(mMaximumHandle), static_cast<QObject*>(mMinimumLabel),
             static_cast<QObject*>(mMaximumLabel) })
        watched->installEventFilter(this);
    connect(mMinimumHandle, &QGraphicsObject::xChanged, this, &MinMaxFaderControl::placeLabels);
    connect(mMaximumHandle, &QGraphicsObject::xChanged, this, &MinMaxFaderControl::placeLabels);
    // Comes last because it uses the handles, the bar, the labels and the fader.
    setLook(DistanceLook);
}

void MinMaxFaderControl::setLook(int look)
{
    mLook = look;
    const LookPictures& chosen = lookOf(look);
    mMinimumHandle->setPicture(lookPicture(QString::fromLatin1(chosen.minimum)));
    mMaximumHandle->setPicture(lookPicture(QString::fromLatin1(chosen.maximum)));
    mBar->setPicture(lookPicture(QString::fromLatin1(chosen.bar)));
    // The pictures sit outside the range they mark.
    const QSize minimum = mMinimumHandle->picture().size();
    const QSize maximum = mMaximumHandle->picture().size();
    // The hot spot is the point of the picture that sits on the value. For pictures of 10 by 20 it
    // is (9, 10) on the minimum handle, which extends to the left, and (1, 10) on the maximum
    // handle, which extends to the right.
    mMinimumHandle->setHotSpot(QPointF(minimum.width() - 1, minimum.height() / 2.0));
    mMaximumHandle->setHotSpot(QPointF(1, maximum.height() / 2.0));
    for (SimpleLabelGraphicsItem* label : { static_cast<SimpleLabelGraphicsItem*>(mMinimumLabel),
             static_cast<SimpleLabelGraphicsItem*>(mMaximumLabel), mDashLabel }) {
        if (label->color() != chosen.text)
            label->setColor(chosen.text);
    }
    mFader->setScaleColor(chosen.scale);
    if (chosen.recolourTrack)
        mFader->setTrackColor(chosen.track);
    // Again, so that the fader takes the new hot spots into its handle extent.
    mFader->addHandle(mMinimumHandle);
    mFader->addHandle(mMaximumHandle);
    mFader->addHandle(mBar);
}

void MinMaxFaderControl::setPropertyAccessor(PropertyAccessor* accessor)
{
    // Keeps a former minimum that outlives the rebinding from still changing the fader's scale.
    if (mMinimumPart)
        disconnect(mMinimumPart, nullptr, this, nullptr);
    auto* range = qobject_cast<RangePropertyAccessor*>(accessor);
    // Without a range both ends are null, and the code below unbinds the labels, handles and bar.
    PropertyAccessor* minimum = range ? range->minimumAccessor() : nullptr;
    PropertyAccessor* maximum = range ? range->maximumAccessor() : nullptr;
    // Everything is unbound before the old range is deleted below, since its two ends are its
    // children and go with it.
    mMinimumLabel->setPropertyAccessor(nullptr);
    mMaximumLabel->setPropertyAccessor(nullptr);
    mMinimumHandle->setPropertyAccessor(nullptr);
    mMaximumHandle->setPropertyAccessor(nullptr);
    mBar->setPropertyAccessor(nullptr);
    // Setting the same accessor again must not delete it, and one that has since been given
    // another parent is left to that parent.
    if (mAccessor && mAccessor != accessor && mAccessor->parent() == this)
        delete mAccessor;
    mAccessor = accessor;
    if (accessor)
        accessor->setParent(this);
    mMinimumPart = minimum;
    mMinimumLabel->setPropertyAccessor(minimum);
    mMaximumLabel->setPropertyAccessor(maximum);
    // The minimum's descriptor alone sets the scale for both ends, which is why only its changes
    // are connected below.
    mFader->setDescriptor(minimum ? minimum->descriptor() : nullptr);
    mMinimumHandle->setPropertyAccessor(minimum);
    mMaximumHandle->setPropertyAccessor(maximum);
    mBar->setPropertyAccessor(range);
    // Binding makes each control the parent of its accessor; the range keeps its two ends, and
    // the control keeps the range, so that rebinding deletes all three once.
    if (range) {
        minimum->setParent(range);
        maximum->setParent(range);
        range->setParent(this);
        connect(minimum, &PropertyAccessor::descriptorChanged, this, &MinMaxFaderControl::updateFaderBaseDescriptor);
    }
    placeLabels();
}

void MinMaxFaderControl::updateFaderBaseDescriptor()
{
    // Called directly rather than by a signal, there is no sender, and only the labels are placed
    // again.
    if (auto* sender = qobject_cast<PropertyAccessor*>(this->sender()))
        mFader->setDescriptor(sender->descriptor());
    placeLabels();
}

// Centres each text under its value, then separates texts that come too close. Positions here are
// those of the text; the label items are fitted around them at the end.
void MinMaxFaderControl::placeLabels()
{
    if (!mMinimumLabel->propertyAccessor() || !mMaximumLabel->propertyAccessor())
        return;
    const QRectF scale = mFader->mapRectToItem(this, mFader->scaleRect());
    const double y = scale.bottom() + 2;
    const double wMin = textWidth(mMinimumLabel);
    const double wMax = textWidth(mMaximumLabel);
    const double xa = mFader->mapToItem(this, mFader->positionOfValue(mMinimumLabel->propertyAccessor()->value().toFloat())).x();
    const double xb = mFader->mapToItem(this, mFader->positionOfValue(mMaximumLabel->propertyAccessor()->value().toFloat())).x();
    double lMin = std::max(scale.left(), xa - wMin / 2);
    double lMax = std::min(scale.right() - wMax, xb - wMax / 2);
    // The texts need 9 pixels between them, room for the dash. On a scale from 0 to 100 with texts
    // 20 wide and values at 50 and 60, they start at 40 and 50; the overlap is 40 + 20 + 9 - 50 =
    // 19, so they move to 30.5 and 59.5.
    const double overlap = lMin + wMin + 9 - lMax;
    const double maxEndBefore = lMax + wMax;
    if (overlap > 0) {
        lMax += overlap / 2;
        lMin -= overlap / 2;
    }
    // Both texts shift together, which keeps their gap. With both values at 0 on that scale, the
    // spread gives -19.5 and 9.5, and the shift makes it 0 and 29.
    if (lMin < scale.left()) {
        const double d = scale.left() - lMin;
        lMin += d;
        lMax += d;
    }
    if (maxEndBefore > scale.right()) {
        const double e = maxEndBefore - scale.right();
        lMin -= e;
        lMax -= e;
    }
    // Half the spare width goes on each side: an item 40 wide around a text of 20 starts 10 pixels
    // before the text.
    mMinimumLabel->setPos(lMin - (mMinimumLabel->size().width() - wMin) / 2, y);
    mMaximumLabel->setPos(lMax - (mMaximumLabel->size().width() - wMax) / 2, y);
    mDashLabel->setVisible(overlap > 0);
    if (overlap > 0) {
        const double dashWidth = textWidth(mDashLabel);
        const double middle = (lMin + wMin + lMax) / 2;
        // Resized first, because the centring below uses the new width.
        mDashLabel->resize(dashWidth + 2, mDashLabel->size().height());
        mDashLabel->setPos(middle - mDashLabel->size().width() / 2, y);
    }
}

bool MinMaxFaderControl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::GraphicsSceneResize)
        placeLabels();
    // The event is only observed here; the watched item still receives it.
    return QGraphicsWidget::eventFilter(watched, event);
}

void MinMaxFaderControl::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    QGraphicsWidget::resizeEvent(event);
    // The event filter sits on the child items, so the control's own resize has to be handled
    // here.
    placeLabels();
}

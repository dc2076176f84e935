/*
 * Builds a vertical fader from a track with scale, a value handle, a second handle for the other
 * end of a range, and a hatched band between them. Binding an accessor hands it to the value
 * handle, and if it is one end of a range, the opposite end and the range itself go to the other
 * two parts. The value handle is the reference for the rest: the context menu, the control surface
 * binding and the highlighted area are all taken from it. The background is a gradient picture
 * shared between faders of the same size.
 */
#include "Mixer/MixerFaderGraphicsWidget.h"

#include "Controls/FaderBase.h"
#include "Controls/FaderHandles.h"
#include "ControlSurfaces/ControlSurfaceLink.h"
#include "ControlSurfaces/PropertyBindingDelegate.h"
#include "Framework/SelectionTint.h"
#include "PropertyAccessor.h"
#include "RangePropertyAccessor.h"

#include <QCache>
#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

// The other end of a range: no picture of its own, its centre on the track.
class MixerFaderGraphicsWidget::RangeEndHandle : public SimpleHandle
{
public:
    explicit RangeEndHandle(QGraphicsItem* parent)
        : SimpleHandle(parent)
    {
        setHotSpot(QPointF(0, 0));
    }
    QPixmap picture() const override { return QPixmap(); }
};

// The hatched band between the value handle and the range handle; it takes no clicks.
class MixerFaderGraphicsWidget::RangeFill : public FillBetween
{
public:
    RangeFill(SimpleHandle* first, SimpleHandle* second, QGraphicsItem* parent)
        : FillBetween(first, second, parent)
    {
        setAcceptedMouseButtons(Qt::NoButton);
    }

    // Works in the track's coordinates, into which both hot spots are mapped so they can be
    // compared. The band is 8 wide and centred on the track, so a track at x 20 gives 16 to 24.
    // Either handle may be the upper one, hence the minimum and maximum for y.
    void reposition() override
    {
        FaderBase* base = fader();
        SimpleHandle* first = firstHandle();
        SimpleHandle* second = secondHandle();
        if (!base || !first || !second)
            return;
        const QPointF a = base->mapFromItem(first, first->hotSpot());
        const QPointF b = base->mapFromItem(second, second->hotSpot());
        const QLineF track = base->trackLine();
        const double left = qMin(track.x1(), track.x2()) - 4;
        const QRectF band(QPointF(left, qMin(a.y(), b.y())), QPointF(left + 8, qMax(a.y(), b.y())));
        // setGeometry() expects the parent's coordinates, so the band goes from the track to this
        // item and from there to the parent.
        setGeometry(mapRectToParent(mapRectFromItem(base, band)));
        base->update();
    }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->fillRect(rect(), QBrush(styleColor(QStringLiteral("MixerFaderGraphicsWidget.Text.Color")), Qt::FDiagPattern));
    }
};

MixerFaderGraphicsWidget::MixerFaderGraphicsWidget(int handleKind, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mFaderBase(new FaderBase(FaderBase::Vertical, 0))
    , mValueHandle(new KindHandle(handleKind, this))
    , mRangeHandle(new RangeEndHandle(this))
    , mRangeFill(new RangeFill(mValueHandle, mRangeHandle, this))
{
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(0, 0, 0, 0);
    addChild(mValueHandle);
    addChild(mRangeHandle);
    addChild(mRangeFill);
    // The filter turns a press on the handle into handlePressed.
    mValueHandle->installEventFilter(this);
    // Hidden until setPropertyAccessor() binds one end of a range.
    mRangeFill->hide();
    mFaderBase->setScaleColor(styleColor(QStringLiteral("MixerFaderGraphicsWidget.Text.Color")));
    mFaderBase->setTrackColor(QColor(82, 82, 82, 255));
    mFaderBase->addHandle(mRangeHandle);
    mFaderBase->addHandle(mRangeFill);
    mFaderBase->addHandle(mValueHandle);
    mFaderBase->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    layout->addItem(mFaderBase);
    // Before the layout: a widget outside any layout works out its whole size on each change.
    setPreferredHeight(330);
    setLayout(layout);
}

MixerFaderGraphicsWidget::~MixerFaderGraphicsWidget()
{
    // Out of the registry while the whole fader still exists for those who hear of it.
    ControlSurfaceBindableRegistry::instance()->removeSource(this);
}

SimpleHandle* MixerFaderGraphicsWidget::rangeHandle() const
{
    return mRangeHandle;
}

FillBetween* MixerFaderGraphicsWidget::rangeFill() const
{
    return mRangeFill;
}

PropertyAccessor* MixerFaderGraphicsWidget::propertyAccessor() const
{
    return mValueHandle->propertyAccessor();
}

CurveStrategyPointer MixerFaderGraphicsWidget::valueCurve() const
{
    return mFaderBase->curve();
}

void MixerFaderGraphicsWidget::setPropertyAccessor(PropertyAccessor* accessor)
{
    mFaderBase->setDescriptor(accessor ? accessor->descriptor() : nullptr);
    // The value handle deletes the accessor it owned, so the range parts are released first.
    mRangeFill->setPropertyAccessor(nullptr);
    mRangeHandle->setPropertyAccessor(nullptr);
    mValueHandle->setPropertyAccessor(accessor);
    // Null for an ordinary property, and then the range parts stay without an accessor and the
    // band is hidden.
    auto* component = qobject_cast<RangeComponentPropertyAccessor*>(accessor);
    RangePropertyAccessor* range = component ? component->range() : nullptr;
    if (range) {
        // Bound to the minimum, the second handle shows the maximum; bound to the maximum, it
        // shows the minimum.
        PropertyAccessor* other = qobject_cast<RangeMinPropertyAccessor*>(accessor)
            ? static_cast<PropertyAccessor*>(range->maximumAccessor())
            : static_cast<PropertyAccessor*>(range->minimumAccessor());
        // The range and its other end stay owned by the bound end's accessor.
        QObject* rangeOwner = range->parent();
        QObject* otherOwner = other->parent();
        mRangeHandle->setPropertyAccessor(other);
        mRangeFill->setPropertyAccessor(range);
        other->setParent(otherOwner);
        range->setParent(rangeOwner);
    }
    mRangeFill->setVisible(range != nullptr);
    // The handles take their positions first, because the band is computed from them.
    mFaderBase->updateHandles();
    mRangeFill->reposition();
}

bool MixerFaderGraphicsWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The press is merely reported here; the handle still gets it, since the result comes from the
    // base class.
    if (watched == mValueHandle && event->type() == QEvent::GraphicsSceneMousePress)
        emit handlePressed();
    return QGraphicsWidget::eventFilter(watched, event);
}

bool MixerFaderGraphicsWidget::sceneEventFilter(QGraphicsItem* watched, QEvent* event)
{
    return QGraphicsWidget::sceneEventFilter(watched, event);
}

void MixerFaderGraphicsWidget::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    // A right click anywhere on the fader opens the value handle's property menu.
    if (scene() && mValueHandle->propertyAccessor()) {
        // A new event is needed because its position is relative to the receiving item. The scene
        // and screen positions stay the same, while the item position is mapped to the value
        // handle.
        QGraphicsSceneContextMenuEvent forwarded(QEvent::GraphicsSceneContextMenu);
        forwarded.setScenePos(event->scenePos());
        forwarded.setScreenPos(event->screenPos());
        forwarded.setPos(mValueHandle->mapFromScene(event->scenePos()));
        forwarded.setModifiers(event->modifiers());
        forwarded.setReason(event->reason());
        scene()->sendEvent(mValueHandle, &forwarded);
        // Carries the handle's answer back, so that a menu event it ignored counts as ignored by
        // the fader too.
        event->setAccepted(forwarded.isAccepted());
        return;
    }
    QGraphicsWidget::contextMenuEvent(event);
}

// Returns the gradient for a size, drawn on first use and then kept. The cache holds three sizes,
// since each picture costs 1, and drops the least recently used one beyond that.
QPixmap MixerFaderGraphicsWidget::backgroundPicture(const QSize& size)
{
    static QCache<quint64, QPixmap> cache(3);
    // Width in the upper 32 bits, height in the lower, so 40 by 330 and 330 by 40 get different
    // keys.
    const quint64 key = (quint64(quint32(size.width())) << 32) | quint32(size.height());
    if (const QPixmap* cached = cache.object(key))
        return *cached;
    QPixmap picture(size);
    // A picture without area cannot be painted on.
    if (!size.isEmpty()) {
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 0, size.height());
        gradient.setColorAt(0, styleColor(QStringLiteral("MixerFaderGraphicsWidget.Background.StartColor")));
        gradient.setColorAt(1, styleColor(QStringLiteral("MixerFaderGraphicsWidget.Background.EndColor")));
        painter.fillRect(QRect(QPoint(), size), gradient);
    }
    // The cache owns the object it is given and may delete it later, so the caller gets the local
    // picture, which shares the same pixels.
    cache.insert(key, new QPixmap(picture));
    return picture;
}

void MixerFaderGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const QRectF bounds = boundingRect();
    const QSize size = bounds.size().toSize();
    if (size.isEmpty())
        return;
    painter->setClipRect(option->exposedRect);
    painter->drawPixmap(bounds.topLeft(), backgroundPicture(size));
}

ControlSurfaceBindableRenderer* MixerFaderGraphicsWidget::renderer() const
{
    // The fader is its own renderer; the cast is there because the method is const and the
    // returned pointer is not.
    return const_cast<MixerFaderGraphicsWidget*>(this);
}

QObject* MixerFaderGraphicsWidget::createBindingDelegate()
{
    return createPropertyBindingDelegate(mValueHandle->propertyAccessor());
}

bool MixerFaderGraphicsWidget::isBoundTo(QObject* binding) const
{
    // Compares with the same accessor that createBindingDelegate() uses, so a delegate made there
    // is recognised here as long as the fader keeps its property.
    return isPropertyBindingFor(binding, mValueHandle->propertyAccessor());
}

QRectF MixerFaderGraphicsWidget::controlRect() const
{
    // The handle centred on each end of the track: one gives the top left, the other the bottom
    // right corner.
    const QLineF track = mFaderBase->trackLine();
    // Just the size of this rectangle matters, as its centre is moved twice. With a handle of 30
    // by 20 and a track from (20, 10) to (20, 310), the corners are (5, 0) and (35, 320), and the
    // extra 1 on both sides gives x 4 to 36.
    QRectF handle = mValueHandle->boundingRect();
    handle.moveCenter(mapFromItem(mFaderBase, track.p1()));
    const QPointF topLeft = handle.topLeft();
    handle.moveCenter(mapFromItem(mFaderBase, track.p2()));
    return QRectF(topLeft, handle.bottomRight()).normalized().adjusted(-1, 0, 1, 0);
}

QPainterPath MixerFaderGraphicsWidget::highlightShape() const
{
    QPainterPath path;
    path.addRoundedRect(controlRect(), 4, 4);
    return path;
}

void MixerFaderGraphicsWidget::paintHighlight(QPainter& painter)
{
    // Same rectangle and corner radius as highlightShape(), so the drawn outline and the reported
    // shape agree; change them together.
    painter.drawRoundedRect(controlRect(), 4, 4);
}

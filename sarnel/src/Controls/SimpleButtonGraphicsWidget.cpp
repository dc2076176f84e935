/*
 * Implements a scene button drawn entirely from an icon, whose mode and state follow the button's
 * flags. The setters and the mouse handlers change those flags and ask for a repaint; paint then
 * takes the matching pixmap, tints it for analogous values and centres it. The highlight is drawn
 * by a separate call with its own shape and icon.
 */
#include "Controls/SimpleButtonGraphicsWidget.h"

#include "Controls/StylePainting.h"
#include "Framework/SelectionTint.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>

SimpleButtonGraphicsWidget::SimpleButtonGraphicsWidget(const QIcon& icon, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mIcon(icon)
{
}

void SimpleButtonGraphicsWidget::setChecked(bool checked)
{
    // Returning on an unchanged state also ends the loop when a slot on toggled calls setChecked
    // with the same value.
    if (checked == mChecked)
        return;
    mChecked = checked;
    emit toggled(checked);
    update();
}

void SimpleButtonGraphicsWidget::setReadOnly(bool readOnly)
{
    if (readOnly == mReadOnly)
        return;
    mReadOnly = readOnly;
    update();
}

void SimpleButtonGraphicsWidget::setInScope(bool inScope)
{
    if (inScope == mInScope)
        return;
    mInScope = inScope;
    update();
}

void SimpleButtonGraphicsWidget::setHasAnalogousValues(bool hasAnalogousValues)
{
    if (hasAnalogousValues == mHasAnalogousValues)
        return;
    mHasAnalogousValues = hasAnalogousValues;
    update();
}

void SimpleButtonGraphicsWidget::setIcon(const QIcon& icon)
{
    mIcon = icon;
    // The size hint comes from the icon's sizes, so the layout has to ask for it again.
    updateGeometry();
}

QPixmap SimpleButtonGraphicsWidget::currentPixmap() const
{
    const QSize size = this->size().toSize();
    if (mInScope) {
        // Read-only wins over pressed and checked: such a button shows the disabled, off pixmap
        // even while it is checked.
        if (mReadOnly)
            return mIcon.pixmap(size, QIcon::Disabled, QIcon::Off);
        return mIcon.pixmap(size, QIcon::Normal, mDown || mChecked ? QIcon::On : QIcon::Off);
    }
    const QPixmap source = mIcon.pixmap(size, QIcon::Normal, QIcon::Off);
    if (source.isNull())
        return source;
    QPixmap silhouette(source.size());
    silhouette.fill(styleColor(QStringLiteral("Control.SilhouetteColor")));
    QPainter painter(&silhouette);
    painter.setRenderHint(QPainter::Antialiasing);
    // Keeps the fill colour only as far as the icon is opaque, which leaves the icon's shape in a
    // single colour. A half-transparent icon pixel gives a half-transparent silhouette pixel.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawPixmap(0, 0, source);
    return silhouette;
}

void SimpleButtonGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QPixmap pixmap = tintedPixmap(currentPixmap(), mHasAnalogousValues);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The pixmap can be smaller than the button, as QIcon does not scale up bitmaps: 16 pixels in
    // a 24-pixel button are drawn at offset 4. Whole-pixel offsets and the hints switched off
    // above keep the icon sharp.
    const QSize spare = size().toSize() - pixmap.size();
    painter->drawPixmap(spare.width() / 2, spare.height() / 2, pixmap);
}

QPainterPath SimpleButtonGraphicsWidget::highlightShape() const
{
    QPainterPath path;
    path.addRoundedRect(boundingRect(), 4, 4);
    return path;
}

void SimpleButtonGraphicsWidget::paintHighlight(QPainter& painter)
{
    painter.drawPath(highlightShape());
    if (bindingIcon.isNull())
        return;
    const QPixmap pixmap = bindingIcon.pixmap(size().toSize(), QIcon::Normal, QIcon::Off);
    painter.drawPixmap(static_cast<int>((size().width() - pixmap.width()) * 0.5),
        static_cast<int>((size().height() - pixmap.height()) * 0.5), pixmap);
}

QSizeF SimpleButtonGraphicsWidget::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const
{
    const QList<QSize> sizes = mIcon.availableSizes(QIcon::Normal, QIcon::Off);
    // An icon with one size answers every kind of hint with it, minimum and maximum included,
    // which fixes the button's size. With several sizes only the preferred hint comes from the
    // icon.
    if (sizes.size() == 1)
        return sizes.constFirst();
    if (sizes.size() > 1 && which == Qt::PreferredSize)
        return sizes.constFirst();
    return QGraphicsWidget::sizeHint(which, constraint);
}

void SimpleButtonGraphicsWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Every press is taken, so that the items underneath never see one.
    event->accept();
    if (event->button() != Qt::LeftButton || mReadOnly)
        return;
    mDown = true;
    if (mCheckable) {
        mChecked = !mChecked;
        // The state flips on the press, not on the release, and toggled comes before pressed, so
        // slots on pressed already get the new state.
        emit toggled(mChecked);
        update();
    }
    emit pressed(mChecked);
    update();
}

void SimpleButtonGraphicsWidget::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || mReadOnly)
        return;
    // The checked flag is left alone, so a button that was just checked keeps its "on" pixmap
    // after the release.
    mDown = false;
    emit released();
    update();
}

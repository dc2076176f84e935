/*
 * Paints a title tab and opens a popup editor over it on a double-click. The tab owns the accessor
 * that the popup edits, while the title is set separately through setTitle, which also renews the
 * tooltip.
 */
#include "Deck/EffectsDeckTab.h"

#include "Controls/PropertyAccessorPopupLineEdit.h"
#include "PropertyAccessor.h"

#include <QMouseEvent>
#include <QPainter>

EffectsDeckTab::EffectsDeckTab(QWidget* parent)
    : QFrame(parent)
{
    setFixedHeight(37);
    setToolTip(displayedTitle());
}

EffectsDeckTab::~EffectsDeckTab()
{
    delete mAccessor.data();
}

QString EffectsDeckTab::displayedTitle() const
{
    return mTitle.isEmpty() ? tr("Deck") : mTitle;
}

void EffectsDeckTab::setTitle(const QString& text)
{
    mTitle = text;
    setToolTip(displayedTitle());
    update();
}

void EffectsDeckTab::setPropertyAccessor(PropertyAccessor* accessor)
{
    // Without this test, setting the same accessor again would delete the very object being passed
    // in.
    if (mAccessor == accessor)
        return;
    delete mAccessor.data();
    mAccessor = accessor;
    if (accessor)
        accessor->setParent(this);
}

// At width 100 the path starts at (0, 38), rounds the corners in boxes spanning 0 to 16 and 85 to
// 101, and ends at (101, 38). arcTo draws the joining lines.
QPainterPath EffectsDeckTab::shape() const
{
    const QRectF r = rect();
    QPainterPath path(r.bottomLeft() + QPointF(0, 1));
    path.arcTo(QRectF(r.topLeft(), QSizeF(16, 16)), 180, -90);
    path.arcTo(QRectF(r.topRight() - QPointF(15, 0), QSizeF(16, 16)), 90, -90);
    path.lineTo(r.bottomRight() + QPointF(1, 1));
    return path;
}

void EffectsDeckTab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = shape();
    painter.setPen(Qt::NoPen);
    painter.fillPath(path, Qt::black);
    const QRectF bounds = path.boundingRect();
    painter.setPen(Qt::white);
    // Elided to 16 pixels less than the tab's width, the same width the editor gets.
    painter.drawText(bounds, Qt::AlignCenter,
                     fontMetrics().elidedText(displayedTitle(), Qt::ElideMiddle, int(bounds.width()) - 16));
}

void EffectsDeckTab::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (!mAccessor)
        return;
    auto* editor = new PropertyAccessorPopupLineEdit(mAccessor, this);
    editor->setAlignment(Qt::AlignCenter);
    const QRectF bounds = shape().boundingRect();
    editor->resize(int(bounds.width()) - 16, fontMetrics().height() + 8);
    const QPoint centre = mapToGlobal(bounds.center().toPoint());
    // A popup is placed in global coordinates.
    editor->move(centre - editor->rect().center());
    editor->show();
    editor->setFocus();
}

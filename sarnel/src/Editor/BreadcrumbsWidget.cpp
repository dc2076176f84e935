/*
 * Draws a bar of arrow-shaped crumbs and lets a click go back to an earlier one. The bar keeps its
 * crumbs in a list that grows and shrinks only at the end, and a crumb asks that list for its own
 * place when it measures, paints or takes a click. Pushing and popping emit signals that let
 * others follow the stack, and both recheck whether the bar is shown. A crumb must be in the list
 * before its text or icon is set, since its width depends on whether it is first.
 */
#include "Editor/BreadcrumbsWidget.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

CrumbWidget::CrumbWidget(BreadcrumbsWidget* bar)
    : QWidget(bar)
    , mBar(bar)
{
}

bool CrumbWidget::isFirst() const
{
    return !mBar->crumbs().isEmpty() && mBar->crumbs().first() == this;
}

bool CrumbWidget::isLast() const
{
    return !mBar->crumbs().isEmpty() && mBar->crumbs().last() == this;
}

bool CrumbWidget::isSecondToLast() const
{
    const QList<CrumbWidget*>& crumbs = mBar->crumbs();
    return crumbs.size() > 1 && crumbs.at(crumbs.size() - 2) == this;
}

QRect CrumbWidget::iconRect() const
{
    if (mIcon.isNull())
        return QRect();
    // The first listed size gives the width; an icon that lists no sizes takes none.
    const QList<QSize> sizes = mIcon.availableSizes();
    const int width = sizes.isEmpty() ? 0 : sizes.first().width();
    return QRect(firstInset(), 0, width, height());
}

QRect CrumbWidget::textRect() const
{
    return QRect(iconSpacing() + iconRect().width() + firstInset(), 1, fontMetrics().horizontalAdvance(mText), height());
}

QPainterPath CrumbWidget::arrowShape() const
{
    const QRect r = rect();
    QPolygonF polygon;
    // QRect::bottom() is height - 1, so the + 1 reaches the real lower edge. In a crumb of 100 by
    // 21 pixels the body ends at x 89 and the point lies at (99, 11).
    polygon << QPointF(r.right() - 10, r.bottom() + 1) << QPointF(r.left(), r.bottom() + 1) << QPointF(r.left(), r.top())
            << QPointF(r.right() - 10, r.top()) << QPointF(r.right(), r.height() / 2 + 1);
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

void CrumbWidget::setText(const QString& text)
{
    mText = text;
    updateWidth();
    update();
}

void CrumbWidget::setIcon(const QIcon& icon)
{
    mIcon = icon;
    updateWidth();
    update();
}

void CrumbWidget::updateWidth()
{
    // Either sum leaves 18 pixels right of the text: 31 less the first crumb's inset of 13, or 26
    // less 8. The arrow's point takes up 10 of them.
    setFixedWidth((isFirst() ? 31 : 26) + iconSpacing() + fontMetrics().horizontalAdvance(mText) + iconRect().width());
}

void CrumbWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    const QRect r = rect();
    if (!isLast()) {
        const bool pointing = isSecondToLast();
        const QPainterPath arrow = arrowShape();
        painter.setPen(Qt::NoPen);
        // Only the crumb before the last shows its arrow against the bar. Those further left fill
        // their corners too, because the crumb after them is shaded the same.
        if (pointing)
            painter.fillPath(arrow, QColor(0, 0, 0, 45));
        else
            painter.fillRect(r, QColor(0, 0, 0, 45));
        QLinearGradient shadow(0, r.top(), 0, 6);
        shadow.setColorAt(0, QColor(0, 0, 0, 41));
        shadow.setColorAt(1, QColor(0, 0, 0, 0));
        painter.save();
        if (pointing)
            painter.setClipPath(arrow);
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 6 - r.top()), shadow);
        painter.restore();
        painter.setPen(QColor(22, 22, 22));
        painter.setBrush(Qt::NoBrush);
        const QPointF separator[] = { QPointF(r.right() - 10, r.bottom() + 1), QPointF(r.right() - 1, r.height() / 2 + 1),
            QPointF(r.right() - 10, r.top()) };
        painter.drawPolyline(separator, 3);
    }
    const QRect icon = iconRect();
    if (!icon.isNull())
        mIcon.paint(&painter, icon, Qt::AlignVCenter | Qt::AlignHCenter, QIcon::Normal, QIcon::Off);
    painter.setPen(Qt::black);
    painter.drawText(textRect(), Qt::AlignVCenter | Qt::AlignLeft, mText);
}

void CrumbWidget::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (isLast())
        return;
    // Inside the arrow the crumb itself becomes current; in the corners beside its point the
    // next crumb, which those corners show, does.
    const bool inArrow = arrowShape().contains(event->localPos());
    // With crumbs A, B, C and D, a press in B's arrow pops D and C, and one in its corner pops
    // only D. The loop stops before this crumb itself could be popped, which would delete it
    // inside its own event handler.
    while (mBar->crumbs().size() > 1) {
        const QList<CrumbWidget*>& crumbs = mBar->crumbs();
        if (inArrow ? crumbs.last() == this : crumbs.at(crumbs.size() - 2) == this)
            break;
        mBar->popCrumb();
    }
}

BreadcrumbsWidget::BreadcrumbsWidget(QWidget* parent)
    : QWidget(parent)
    , mLayout(new QHBoxLayout(this))
{
    mLayout->setContentsMargins(0, 1, 0, 0);
    mLayout->setSpacing(0);
    mLayout->addStretch();
    setFixedHeight(22);
    // In the constructor this calls the class's own shouldBeVisible(), not an override. With no
    // crumbs yet, the bar starts hidden.
    updateVisibility();
}

BreadcrumbsWidget::~BreadcrumbsWidget() = default;

CrumbWidget* BreadcrumbsWidget::pushCrumb(const QString& text, const QIcon& icon)
{
    auto* crumb = new CrumbWidget(this);
    // The crumb that pointed into the old last one now points into the new one.
    if (!mCrumbs.isEmpty())
        mCrumbs.last()->update();
    mCrumbs.append(crumb);
    crumb->setText(text);
    crumb->setIcon(icon);
    // Inserted before the stretch, which stays the last layout item and keeps the crumbs to the
    // left.
    mLayout->insertWidget(mLayout->count() - 1, crumb);
    emit crumbPushed(crumb);
    updateVisibility();
    return crumb;
}

void BreadcrumbsWidget::popCrumb()
{
    if (mCrumbs.isEmpty())
        return;
    // Taken off the list first, so receivers of crumbPopped no longer find it in crumbs() but can
    // still read it; it is deleted after the signal returns.
    CrumbWidget* crumb = mCrumbs.takeLast();
    emit crumbPopped(crumb);
    mLayout->removeWidget(crumb);
    delete crumb;
    for (CrumbWidget* remaining : mCrumbs)
        remaining->update();
    updateVisibility();
    if (mCrumbs.isEmpty())
        emit crumbsCleared();
}

void BreadcrumbsWidget::clear()
{
    while (!mCrumbs.isEmpty())
        popCrumb();
}

void BreadcrumbsWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), QColor(87, 87, 87));
    painter.setPen(QColor(35, 35, 35));
    painter.drawLine(rect().topLeft(), rect().topRight());
}

void BreadcrumbsWidget::updateVisibility()
{
    setVisible(shouldBeVisible());
}

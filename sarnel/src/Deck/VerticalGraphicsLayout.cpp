#include "Deck/VerticalGraphicsLayout.h"

#include <QGraphicsItem>
#include <QGraphicsObject>

VerticalGraphicsLayout::VerticalGraphicsLayout(QGraphicsLayoutItem* parent)
    : QGraphicsLayout(parent)
{
}

VerticalGraphicsLayout::~VerticalGraphicsLayout()
{
    for (int i = mItems.size() - 1; i >= 0; --i) {
        QGraphicsLayoutItem* item = mItems.at(i);
        item->setParentLayoutItem(nullptr);
        if (item->ownedByLayout())
            delete item;
    }
}

void VerticalGraphicsLayout::insertItem(int index, QGraphicsLayoutItem* item)
{
    addChildLayoutItem(item);
    mItems.insert(qBound(0, index, mItems.size()), item);
    if (auto* object = item->graphicsItem() ? item->graphicsItem()->toGraphicsObject() : nullptr)
        connect(object, &QGraphicsObject::visibleChanged, this, &VerticalGraphicsLayout::doLayout);
    doLayout();
}

void VerticalGraphicsLayout::removeAt(int index)
{
    if (index < 0 || index >= mItems.size())
        return;
    QGraphicsLayoutItem* item = mItems.takeAt(index);
    if (auto* object = item->graphicsItem() ? item->graphicsItem()->toGraphicsObject() : nullptr)
        disconnect(object, nullptr, this, nullptr);
    item->setParentLayoutItem(nullptr);
    doLayout();
}

void VerticalGraphicsLayout::setSpacing(qreal spacing)
{
    mSpacing = spacing;
    doLayout();
}

void VerticalGraphicsLayout::doLayout()
{
    updateGeometry();
    activate();
}

bool VerticalGraphicsLayout::takesRoom(QGraphicsLayoutItem* item)
{
    if (item->effectiveSizeHint(Qt::PreferredSize).height() <= 0)
        return false;
    return !item->graphicsItem() || item->graphicsItem()->isVisible();
}

QSizeF VerticalGraphicsLayout::contentSize() const
{
    if (mItems.isEmpty())
        return QSizeF();
    qreal height = 0;
    qreal width = 0;
    int n = 0;
    for (QGraphicsLayoutItem* item : mItems) {
        if (!takesRoom(item))
            continue;
        const QSizeF preferred = item->effectiveSizeHint(Qt::PreferredSize);
        height += preferred.height();
        width = std::max(width, preferred.width());
        ++n;
    }
    return QSizeF(width, height + std::max(0, n - 1) * mSpacing);
}

QSizeF VerticalGraphicsLayout::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const
{
    Q_UNUSED(which);
    // Inside another layout the height is the one offered, else the width is; an unset
    // constraint leaves that extent free.
    const QSizeF content = contentSize();
    if (parentLayoutItem() && parentLayoutItem()->isLayout())
        return QSizeF(content.width(), constraint.height());
    return QSizeF(constraint.width(), content.height());
}

void VerticalGraphicsLayout::setGeometry(const QRectF& rect)
{
    QGraphicsLayout::setGeometry(rect);
    if (mItems.isEmpty())
        return;
    const QRectF contents = contentsRect();
    int expanding = 0;
    for (QGraphicsLayoutItem* item : mItems) {
        if (item->sizePolicy().verticalPolicy() == QSizePolicy::Expanding)
            ++expanding;
    }
    const qreal leftOver = contents.height() - contentSize().height();
    QPointF point = geometry().topLeft() + contents.topLeft();
    for (QGraphicsLayoutItem* item : mItems) {
        const qreal height = item->sizePolicy().verticalPolicy() == QSizePolicy::Expanding
            ? leftOver / expanding
            : item->effectiveSizeHint(Qt::PreferredSize).height();
        item->setGeometry(QRectF(point, QSizeF(contents.width(), height)));
        point.ry() += item->geometry().height() + mSpacing;
    }
}

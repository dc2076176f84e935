#include "Editor/SelectionGraphicsItem.h"

#include "Framework/SelectionTint.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowEvent.h"
#include "WorkspaceWindowEventMap.h"

#include <QPainter>

SelectionGraphicsItem::SelectionGraphicsItem(int area, QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , mArea(area)
{
    setFlag(ItemUsesExtendedStyleOption);
    connect(WorkspaceWindowContext::instance(), &WorkspaceWindowContext::activeAreaChanged, this,
            &SelectionGraphicsItem::updateForAreaChanged);
}

void SelectionGraphicsItem::setPath(const QPainterPath& path)
{
    prepareGeometryChange();
    mPath = path;
    emit boundingRectChanged();
}

QRectF SelectionGraphicsItem::boundingRect() const
{
    return mPath.boundingRect().adjusted(-1, -1, 1, 1);
}

QPainterPath SelectionGraphicsItem::shape() const
{
    return QPainterPath();
}

void SelectionGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const bool active = isGraphicsItemInActiveWindowArea(this, mArea);
    painter->setPen(QPen(selectionColour(active), 2));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(mPath);
}

QColor SelectionGraphicsItem::selectionColour(bool active)
{
    return styleColor(active ? QStringLiteral("ControlStrip.Selection") : QStringLiteral("ControlStrip.InactiveSelection"));
}

QPainterPath SelectionGraphicsItem::selectionOutlinePath(const QRectF& rect)
{
    QPainterPath path;
    path.addRoundedRect(rect.adjusted(1, 1, -1, -1), 4, 4);
    return path;
}

void SelectionGraphicsItem::updateForAreaChanged()
{
    update();
}

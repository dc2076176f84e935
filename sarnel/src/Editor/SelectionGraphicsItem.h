#pragma once

#include <QGraphicsObject>
#include <QPainterPath>

// The outline around a selected strip, deck unit or effect: bright while its window area has the
// focus, muted otherwise, so the user sees where keyboard commands go. It takes no mouse input.
class SelectionGraphicsItem : public QGraphicsObject
{
    Q_OBJECT
public:
    // The window area is a WorkspaceWindowArea::Area; 8 means any area.
    explicit SelectionGraphicsItem(int area, QGraphicsItem* parent = nullptr);

    QPainterPath path() const { return mPath; }
    void setPath(const QPainterPath& path);
    int area() const { return mArea; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // "ControlStrip.Selection" while the area is active, "ControlStrip.InactiveSelection" otherwise.
    static QColor selectionColour(bool active);
    // The rectangle shrunk by 1 on every side, rounded with radius 4.
    static QPainterPath selectionOutlinePath(const QRectF& rect);

signals:
    void boundingRectChanged();

public slots:
    void updateForAreaChanged();

private:
    QPainterPath mPath;
    int mArea;
};

#pragma once

#include "ListGraphicsLayout.h"

#include <QObject>

// One row or one column of items at their preferred length. An item counts (takes room and a
// geometry) while its graphics item is visible and its preferred length along the orientation is
// not 0; others take neither room nor spacing and stay where they are. Graphics objects report
// their visibility changes at once; other items count at the next invalidation. `aboutToResize`
// comes once after every outermost geometry update.
class GraphicsLinearLayout : public QObject, public ListGraphicsLayout
{
    Q_OBJECT
public:
    // 1 a row, 2 a column.
    explicit GraphicsLinearLayout(int orientation, QGraphicsLayoutItem* parent = nullptr);
    ~GraphicsLinearLayout() override;

    int orientation() const { return mOrientation; }
    void insertItem(int index, QGraphicsLayoutItem* item);
    void addItem(QGraphicsLayoutItem* item);
    void moveItem(int from, int to);
    void removeAt(int index) override;
    void setGeometry(const QRectF& rect) override;
    void updateGeometry() override;

signals:
    void aboutToResize();

public slots:
    void updateForVisiblityChange();

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;

private:
    qreal preferredLength(const QGraphicsLayoutItem* item) const;

    int mOrientation;
    bool mUpdating = false;
};

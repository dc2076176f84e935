#pragma once

#include <QGraphicsLayout>
#include <QList>
#include <QObject>

// One row or one column of items at their preferred length. An item counts (takes room and a
// geometry) while its graphics item is visible and its preferred length along the orientation is
// not 0; others take neither room nor spacing and stay where they are. Graphics objects report
// their visibility changes at once; other items count at the next invalidation. `aboutToResize`
// comes once after every outermost geometry update.
class GraphicsLinearLayout : public QObject, public QGraphicsLayout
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
    qreal spacing() const { return mSpacing; }
    void setSpacing(qreal spacing);

    int count() const override;
    QGraphicsLayoutItem* itemAt(int index) const override;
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

    QList<QGraphicsLayoutItem*> mItems;
    qreal mSpacing = 0.0;
    int mOrientation;
    bool mUpdating = false;
};

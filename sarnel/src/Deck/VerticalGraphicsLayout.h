#pragma once

#include <QGraphicsLayout>
#include <QObject>

// Items stacked top to bottom at their preferred heights; Expanding items share what is left.
// Hidden items take no room but are placed too. The spacing starts at 0.
class VerticalGraphicsLayout : public QObject, public QGraphicsLayout
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsLayout)
public:
    explicit VerticalGraphicsLayout(QGraphicsLayoutItem* parent = nullptr);
    ~VerticalGraphicsLayout() override;

    void insertItem(int index, QGraphicsLayoutItem* item);
    void addItem(QGraphicsLayoutItem* item) { insertItem(count(), item); }
    void removeAt(int index) override;
    void setSpacing(qreal spacing);
    qreal spacing() const { return mSpacing; }

    int count() const override { return mItems.size(); }
    QGraphicsLayoutItem* itemAt(int index) const override { return mItems.value(index); }
    void setGeometry(const QRectF& rect) override;

public slots:
    void doLayout();

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;

private:
    QSizeF contentSize() const;
    static bool takesRoom(QGraphicsLayoutItem* item);

    qreal mSpacing = 0;
    QList<QGraphicsLayoutItem*> mItems;
};

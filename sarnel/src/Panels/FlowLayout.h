#pragma once

#include <QLayout>
#include <QList>

// Places its items left to right at their size hints and wraps them into further rows, like
// words in a paragraph; its height follows from its width.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;

    // Adds the widget at the index when 0 <= index <= count; any other index adds nothing.
    void insertWidget(int index, QWidget* widget);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return int(mItems.size()); }
    QSize sizeHint() const override { return QSize(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    // Drops the remembered height: items added, taken or resized change it.
    void invalidate() override;

private:
    // Fills rows over the rectangle; with `place` set, gives each item its rectangle. Returns
    // the bottom of the last row, measured from the rectangle's top without the margins.
    int fillRows(const QRect& rect, bool place) const;

    QList<QLayoutItem*> mItems;
    mutable QSize mCachedSize = QSize(-1, -1);
};

#pragma once

#include "SimpleLabelGraphicsItem.h"

#include <QStringList>

class QMenu;

// The compact selector of the decks and panels: a label-sized box showing the current item's
// text with a small downward arrow; a click pops up a menu of all items with the current one
// checked. Adding items never selects one: the owner sets the current index.
class DropdownGraphicsWidget : public SimpleLabelGraphicsItem
{
    Q_OBJECT
public:
    explicit DropdownGraphicsWidget(QGraphicsItem* parent = nullptr);

    void addItem(const QString& text);
    void clear();
    int count() const { return mItems.size(); }
    int currentIndex() const { return mCurrentIndex; }
    QString currentText() const { return itemText(mCurrentIndex); }
    // Empty for an index outside the list.
    QString itemText(int index) const;
    // The first item with the text; -1 when none.
    int indexOf(const QString& text) const;
    // The box's colour; invalid (the default) takes the style's.
    QColor backgroundColor() const { return mBackgroundColor; }
    void setBackgroundColor(const QColor& color);
    QColor outlineColor() const { return mOutlineColor; }
    // A valid colour draws the box as an outline of it instead of the filled box.
    void setOutlineColor(const QColor& color);

    // The menu of the items, as a release of the left button opens it.
    QMenu* createMenu(QWidget* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    // An index outside the list becomes -1.
    void setCurrentIndex(int index);
    // Chooses the item that the sending menu entry names.
    void selectItem();

signals:
    void pressed();
    void currentIndexChanged(int index);
    void itemClicked(int index);

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QStringList mItems;
    int mCurrentIndex = -1;
    QColor mOutlineColor;
    QColor mBackgroundColor;
};

/*
 * Shows the current entry of a text list as a label with an arrow and opens a menu of all entries
 * when the left button is released. The entries and the current index are the shared state, with
 * -1 and an empty text standing for no selection. A menu choice passes through selectItem to
 * setCurrentIndex, so currentIndexChanged is sent before itemClicked. Code that sets the index
 * directly causes only the first of these signals.
 */
#include "DropdownGraphicsWidget.h"

#include "Framework/SelectionTint.h"

#include <QAction>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>

DropdownGraphicsWidget::DropdownGraphicsWidget(QGraphicsItem* parent)
    : SimpleLabelGraphicsItem(parent)
{
    QFont font = labelFont();
    font.setPixelSize(10);
    font.setWeight(75);
    setLabelFont(font);
}

QSizeF DropdownGraphicsWidget::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const
{
    QSizeF hint = SimpleLabelGraphicsItem::sizeHint(which, constraint);
    // 20 high, also where the label's own maximum is one line.
    if (which == Qt::PreferredSize || (which == Qt::MaximumSize && hint.height() < 20))
        hint.setHeight(20);
    return hint;
}

void DropdownGraphicsWidget::addItem(const QString& text)
{
    // The first entry added to an empty list drops a selection other than 0. The signal goes out
    // before the entry is appended, so a slot still sees an empty list.
    if (mItems.isEmpty() && mCurrentIndex != 0) {
        mCurrentIndex = -1;
        setText(QString());
        emit currentIndexChanged(-1);
    }
    mItems.append(text);
}

void DropdownGraphicsWidget::clear()
{
    // Emptied before the signal, so that slots already find no entries.
    mItems.clear();
    if (mCurrentIndex != -1) {
        mCurrentIndex = -1;
        setText(QString());
        emit currentIndexChanged(-1);
    }
}

QString DropdownGraphicsWidget::itemText(int index) const
{
    return index >= 0 && index < mItems.size() ? mItems.at(index) : QString();
}

int DropdownGraphicsWidget::indexOf(const QString& text) const
{
    // Gives the first match, or -1 if there is none; entries with equal text therefore resolve to
    // the first of them.
    return mItems.indexOf(text);
}

void DropdownGraphicsWidget::setBackgroundColor(const QColor& color)
{
    if (color == mBackgroundColor)
        return;
    // An invalid colour brings back the themed look.
    mBackgroundColor = color;
    update();
}

void DropdownGraphicsWidget::setOutlineColor(const QColor& color)
{
    // A valid outline replaces the filled box altogether; an invalid colour brings the box back.
    mOutlineColor = color;
    update();
}

void DropdownGraphicsWidget::setCurrentIndex(int index)
{
    if (index == mCurrentIndex)
        return;
    // An index outside the list clears the selection: 5 in a list of 3 entries becomes -1 with an
    // empty text.
    if (index < 0 || index >= mItems.size())
        index = -1;
    mCurrentIndex = index;
    setText(itemText(index));
    emit currentIndexChanged(index);
}

void DropdownGraphicsWidget::selectItem()
{
    // sender() is set only while a signal is being delivered, so a direct call of this slot does
    // nothing.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    // The entry's own text may carry a mnemonic "&" that a platform theme put in; its data does not.
    const int index = indexOf(action->data().toString());
    // Picking the entry that is already current sends neither signal.
    if (index == mCurrentIndex)
        return;
    setCurrentIndex(index);
    emit itemClicked(index);
}

QMenu* DropdownGraphicsWidget::createMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const QString current = currentText();
    for (const QString& item : qAsConst(mItems)) {
        QAction* action = menu->addAction(item);
        // selectItem looks the entry up by this string, so it must be the unchanged list text.
        action->setData(item);
        // Must come before setChecked, which has no effect on an action that is not checkable.
        action->setCheckable(true);
        action->setEnabled(true);
        action->setChecked(item == current && mCurrentIndex >= 0);
        connect(action, &QAction::triggered, this, &DropdownGraphicsWidget::selectItem);
    }
    return menu;
}

void DropdownGraphicsWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        SimpleLabelGraphicsItem::mousePressEvent(event);
        return;
    }
    // Accepting the press makes this item the mouse grabber; without that the release that opens
    // the menu would not arrive. The entries are read only on release, so a slot of pressed() can
    // still fill the list.
    event->accept();
    emit pressed();
}

void DropdownGraphicsWidget::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        SimpleLabelGraphicsItem::mouseReleaseEvent(event);
        return;
    }
    // The event's widget is the view's viewport, so its parent is the view.
    QWidget* view = event->widget() ? event->widget()->parentWidget() : nullptr;
    QMenu* menu = createMenu(view);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's top right corner at the widget's bottom right corner.
    QPoint at = event->widget() ? event->widget()->mapToGlobal(QPoint()) : QPoint();
    if (auto* graphicsView = qobject_cast<QGraphicsView*>(view))
        at = graphicsView->viewport()->mapToGlobal(
            graphicsView->mapFromScene(mapToScene(rect().bottomRight())));
    // Moves left by the menu's width to align the right edges: a corner at x 500 and a menu 120
    // wide give 380.
    at.rx() -= menu->sizeHint().width();
    menu->exec(at);
    delete menu;
}

void DropdownGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    if (mOutlineColor.isValid()) {
        painter->setPen(QPen(mOutlineColor, 2));
        painter->setBrush(Qt::NoBrush);
        // The inset of 1 is half the pen width and keeps the whole stroke inside the box.
        painter->drawRoundedRect(box.adjusted(1, 1, -1, -1), 3, 3);
    } else {
        painter->setPen(Qt::NoPen);
        const bool themed = !mBackgroundColor.isValid();
        const QColor frame
            = themed ? styleColor(QStringLiteral("Mixer.EffectsDeck.GainReductionMeter.Background")) : mBackgroundColor;
        painter->setBrush(frame);
        painter->drawRoundedRect(box, 3, 3);
        const QRectF inner = box.adjusted(2, 2, -2, -2);
        // A colour of the owner's fills the whole box, a little lighter at the top.
        QLinearGradient gradient(inner.topLeft(), inner.bottomLeft());
        gradient.setColorAt(0, themed ? QColor(180, 180, 180) : frame.lighter(115));
        gradient.setColorAt(1, themed ? QColor(170, 170, 170) : frame);
        painter->setBrush(gradient);
        painter->drawRoundedRect(inner, 2, 2);
    }
    const QRectF inner = box.adjusted(2, 2, -2, -2);
    // The arrow is 7 wide and 6 high and centred vertically: in a box 20 high it spans y 7 to 13.
    const qreal x = inner.right() - 10;
    const qreal y = (box.height() - 6) / 2;
    painter->setPen(Qt::NoPen);
    painter->setBrush(color());
    painter->drawPolygon(QPolygonF({ QPointF(x, y), QPointF(x + 7, y), QPointF(x + 3.5, y + 6) }));
    // The clip ends where the arrow begins, so long text cannot run over it. It has to be set
    // after the arrow is drawn, and restore() removes it again.
    painter->setClipRect(inner.adjusted(0, 0, -10, 0), Qt::IntersectClip);
    SimpleLabelGraphicsItem::paint(painter, option, widget);
    painter->restore();
}

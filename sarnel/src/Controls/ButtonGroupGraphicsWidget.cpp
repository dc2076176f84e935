/*
 * Lays buttons out in a grid kept centred between two stretches and paints rounded silhouettes
 * behind them. A button goes both to the ButtonGroup, which handles its id and checked state, and
 * to the grid, which places it; the group's click signal is passed on as the widget's own. One
 * spacing value serves as gap, as margin and as the silhouettes' reach around the buttons.
 */
#include "Controls/ButtonGroupGraphicsWidget.h"

#include "Controls/ButtonGroup.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Framework/SelectionTint.h"

#include <QGraphicsGridLayout>
#include <QGraphicsLinearLayout>
#include <QPainter>

#include <cmath>

ButtonGroupGraphicsWidget::ButtonGroupGraphicsWidget(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mGrid(new QGraphicsGridLayout)
    , mGroup(new ButtonGroup(this))
    , mBackgroundColor(styleColor(QStringLiteral("Mixer.EffectsDeck.GainReductionMeter.Background")))
{
    auto* outer = new QGraphicsLinearLayout(Qt::Horizontal, this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addStretch(1);
    outer->addItem(mGrid);
    outer->addStretch(1);
    // Gap and margins must match the starting value of mSpacing, as paint() widens the silhouettes
    // by mSpacing; setSpacing() changes all of them together.
    mGrid->setSpacing(2);
    mGrid->setContentsMargins(2, 2, 2, 2);
    connect(mGroup, &ButtonGroup::buttonClicked, this, &ButtonGroupGraphicsWidget::buttonClicked);
}

SimpleButtonGraphicsWidget* ButtonGroupGraphicsWidget::addIconButton(const QIcon& icon, int id, int row, int column)
{
    auto* button = new SimpleButtonGraphicsWidget(icon);
    mGroup->addButton(button, id);
    mGrid->addItem(button, row, column);
    return button;
}

SimpleButtonGraphicsWidget* ButtonGroupGraphicsWidget::addButton(
    const QString& offImage, const QString& onImage, int id, int row, int column)
{
    SimpleButtonGraphicsWidget* button = mGroup->addButton(offImage, onImage, id);
    mGrid->addItem(button, row, column);
    return button;
}

void ButtonGroupGraphicsWidget::setHasAnalogousValues(bool hasAnalogousValues)
{
    for (SimpleButtonGraphicsWidget* button : mGroup->buttons())
        button->setHasAnalogousValues(hasAnalogousValues);
}

void ButtonGroupGraphicsWidget::setInScope(bool inScope)
{
    for (SimpleButtonGraphicsWidget* button : mGroup->buttons())
        button->setInScope(inScope);
    mInScope = inScope;
    update();
}

void ButtonGroupGraphicsWidget::setSpacing(double spacing)
{
    mSpacing = spacing;
    mGrid->setSpacing(spacing);
    mGrid->setContentsMargins(spacing, spacing, spacing, spacing);
}

void ButtonGroupGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const double s = mSpacing;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(mInScope ? mBackgroundColor : styleColor(QStringLiteral("Control.SilhouetteColor")));
    // An empty grid has no rows or columns, so it goes on to the loop below, which then draws
    // nothing.
    if (mGrid->columnCount() == 1 || mGrid->rowCount() == 1) {
        // contentsRect() leaves the margins out, and growing it by s takes them in again, less
        // 0.25 on the left. With s = 2, contents from 2 to 42 give an area from 0.25 to 44, which
        // is 43.75 wide.
        QRectF area = mGrid->contentsRect().adjusted(0.25 - s, -s, s, s);
        QPointF centre = contentsRect().center();
        // The width is cut to a whole number first, so 43.75 counts as 43, which is odd, and the
        // centre moves to a whole x. Around 30 the edges then fall at 8.125 and 51.875, equally
        // close to whole pixels on both sides.
        if (static_cast<int>(area.width()) % 2 == 1)
            centre.setX(std::round(centre.x()));
        area.moveCenter(centre);
        painter->drawRoundedRect(area, 3, 3);
        return;
    }
    for (SimpleButtonGraphicsWidget* button : mGroup->buttons()) {
        // The button's rect is in its own coordinates and has to be mapped to this widget's, in
        // which the painter draws.
        const QRectF area = button->mapRectToItem(this, button->contentsRect()).adjusted(-s, -s, s, s);
        painter->drawRoundedRect(area, 3, 3);
    }
}

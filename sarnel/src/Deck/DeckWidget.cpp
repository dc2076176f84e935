/*
 * Lays out a fixed-size deck around a scrolling graphics scene in which the units sit in one row
 * or column. Units live in mUnitsLayout, which belongs to mContent in the scene. Each geometry
 * change of mContent runs adjustSceneForGeometryChange, which fits the scene's length to what the
 * units ask for. Side widgets and the scroll bar are placed in mGrid around the view.
 */
#include "Deck/DeckWidget.h"

#include "AppStyleProperties.h"
#include "Controls/ExpandingGraphicsViewWithLinearLayout.h"
#include "Controls/ExpandingSceneGraphicsViews.h"
#include "Controls/GraphicsLinearLayout.h"
#include "Deck/AutoHideScrollBar.h"
#include "Framework/SelectionTint.h"

#include <QGraphicsScene>
#include <QGridLayout>
#include <QLinearGradient>
#include <QPainter>

namespace {

// The deck's view: a vertical deck casts a shadow along its left edge.
class DeckView : public GraphicsViewWithExpandingScene
{
public:
    using GraphicsViewWithExpandingScene::GraphicsViewWithExpandingScene;

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override
    {
        // The view gets 1 for a vertical deck and 2 for a horizontal one, the reverse of the
        // numbers the content and units layout get.
        if (orientation() != 1)
            return;
        painter->save();
        painter->setClipRect(rect);
        // The band is taken in viewport pixels and mapped to the scene, so the shadow stays at the
        // visible edge while the units scroll under it.
        const QRectF band = mapToScene(QRect(0, 0, 15, viewport()->height())).boundingRect();
        QLinearGradient shadow(band.left(), 0, band.left() + 15, 0);
        shadow.setColorAt(0, QColor(0, 0, 0, 76));
        shadow.setColorAt(1, QColor(0, 0, 0, 0));
        painter->fillRect(band, shadow);
        painter->restore();
    }
};

} // namespace

DeckWidget::DeckWidget(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , mOrientation(orientation)
    , mGrid(new QGridLayout(this))
    , mView(new DeckView(orientation == Qt::Horizontal ? 2 : 1, this))
    , mScene(new QGraphicsScene(this))
    , mContent(new ExpandingGraphicsWidget(orientation == Qt::Horizontal ? 1 : 2))
    , mUnitsLayout(new GraphicsLinearLayout(orientation == Qt::Horizontal ? 1 : 2))
    , mScrollBar(new AutoHideScrollBar(orientation, this))
{
    mGrid->setContentsMargins(3, 3, 3, 3);
    mGrid->setSpacing(0);
    mView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mView->setScene(mScene);
    mUnitsLayout->setContentsMargins(0, 0, 0, 0);
    mUnitsLayout->setSpacing(3);
    mContent->setLayout(mUnitsLayout);
    mScene->addItem(mContent);
    connect(mContent, &QGraphicsWidget::geometryChanged, this, &DeckWidget::adjustSceneForGeometryChange);
    mScrollBar->setStyleSheet(appStyleString(QStringLiteral("Mixer.EffectsDeck.ScrollBar.StyleSheet")));
    // A style text that is not a number becomes 0, which reserves no space for the bar.
    const int barExtent = appStyleStringOr(QStringLiteral("Mixer.EffectsDeck.ScrollBar.Height"), QStringLiteral("0")).toInt();
    if (orientation == Qt::Horizontal) {
        setFixedHeight(kDeckExtent);
        // The minimum holds the row open while the bar is hidden, so the view does not change
        // height when the bar comes and goes.
        mGrid->setRowMinimumHeight(1, barExtent);
        // The view takes the bar into its own scroll area, so the grid must add it afterwards to
        // bring it back under the deck.
        mView->setHorizontalScrollBar(mScrollBar);
        mGrid->addWidget(mView, 0, 1);
        mGrid->addWidget(mScrollBar, 1, 1);
    } else {
        setFixedWidth(kDeckExtent);
        mGrid->setColumnMinimumWidth(1, barExtent);
        mView->setVerticalScrollBar(mScrollBar);
        mGrid->addWidget(mView, 1, 0);
        mGrid->addWidget(mScrollBar, 1, 1);
    }
}

DeckWidget::~DeckWidget()
{
    // The units go before the control-context part they are children of.
    removeAllUnits();
}

PropertyAccessor* DeckWidget::createTitleAccessor(QObject*)
{
    return nullptr;
}

void DeckWidget::removeAllUnits()
{
    // Going backwards keeps the remaining indices valid, and each item leaves the layout before it
    // is deleted. An entry without a graphics item, such as a nested layout, is deleted directly.
    for (int i = mUnitsLayout->count() - 1; i >= 0; --i) {
        QGraphicsLayoutItem* item = mUnitsLayout->itemAt(i);
        mUnitsLayout->removeAt(i);
        if (QGraphicsItem* graphics = item->graphicsItem())
            delete graphics;
        else
            delete item;
    }
}

// In a horizontal deck cell (0, 0) is left of the view; in a vertical one, whose view is in row 1,
// it is above it.
void DeckWidget::addLeftWidget(QWidget* widget)
{
    mGrid->addWidget(widget, 0, 0);
}

void DeckWidget::addRightWidget(QWidget* widget)
{
    mGrid->addWidget(widget, 0, 2);
}

// Only the scrolling axis follows the units. Units preferring 900 in a horizontal scene 205 high
// give a scene of 900 by 205.
void DeckWidget::adjustSceneForGeometryChange()
{
    QGraphicsScene* scene = mView->scene();
    if (!scene)
        return;
    const QSizeF preferred = mUnitsLayout->effectiveSizeHint(Qt::PreferredSize);
    const QRectF current = scene->sceneRect();
    if (mOrientation == Qt::Horizontal)
        scene->setSceneRect(0, 0, preferred.width(), current.height());
    else
        scene->setSceneRect(0, 0, current.width(), preferred.height());
}

void PlaceholderDeckWidget::paintEvent(QPaintEvent* event)
{
    DeckWidget::paintEvent(event);
    QPainter painter(this);
    QFont font(QStringLiteral("Droid Serif"));
    font.setPixelSize(12);
    font.setWeight(QFont::Light);
    font.setItalic(true);
    painter.setFont(font);
    painter.setPen(styleColor(QStringLiteral("HintText.Color")));
    painter.drawText(rect(), Qt::AlignCenter, placeholderText);
}

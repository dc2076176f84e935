/*
 * Hosts a graphics layout inside a widget layout by keeping three sizes in step: the content
 * widget's, the scene rectangle's and the view's maximum. resizeToFit is the hub: it runs when the
 * viewport is resized or shown, when the content's geometry changes and when the layout is about
 * to resize. It takes the preferred length along the orientation and the viewport's size across
 * it. The content also follows the scene rectangle by itself, through the connection it makes on
 * entering a scene.
 */
#include "ExpandingGraphicsViewWithLinearLayout.h"

#include "GraphicsLinearLayout.h"

#include <QEvent>
#include <QGraphicsScene>
#include <QLayout>
#include <QtMath>

ExpandingGraphicsWidget::ExpandingGraphicsWidget(int orientation, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mOrientation(orientation)
{
}

void ExpandingGraphicsWidget::expandTo(const QRectF& rect)
{
    if (mOrientation == Qt::Horizontal)
        resize(size().width(), rect.height());
    else
        resize(rect.width(), size().height());
}

QVariant ExpandingGraphicsWidget::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // This notice comes before the move: scene() is still the old scene and the value holds the
    // new one, so the old connection can be cut here. Either may be null, when the item enters its
    // first scene or leaves its last.
    if (change == ItemSceneChange) {
        if (QGraphicsScene* old = scene())
            disconnect(old, nullptr, this, nullptr);
        if (auto* next = value.value<QGraphicsScene*>())
            connect(next, &QGraphicsScene::sceneRectChanged, this, &ExpandingGraphicsWidget::expandTo);
    } else if (change == ItemSceneHasChanged) {
        // sceneRectChanged reports later changes only, so the rectangle the new scene already has
        // is taken over here.
        if (QGraphicsScene* now = scene())
            expandTo(now->sceneRect());
    }
    return QGraphicsWidget::itemChange(change, value);
}

// Members are initialised in the order of their declaration, and the layout is built on the
// content, so mContent must stay declared before mLayout.
ExpandingGraphicsViewWithLinearLayout::ExpandingGraphicsViewWithLinearLayout(int orientation, QWidget* parent)
    : QGraphicsView(parent)
    , mOrientation(orientation)
    , mContent(new ExpandingGraphicsWidget(orientation))
    , mLayout(new GraphicsLinearLayout(orientation, mContent))
    , mScene(new QGraphicsScene)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->installEventFilter(this);
    mContent->setLayout(mLayout);
    if (orientation == Qt::Horizontal)
        mContent->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
    else
        mContent->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    setScene(mScene);
    mScene->addItem(mContent);
    connect(mScene, &QGraphicsScene::changed, this, &QGraphicsView::updateScene);
    connect(mScene, &QGraphicsScene::sceneRectChanged, viewport(), qOverload<>(&QWidget::update));
    connect(mContent, &QGraphicsWidget::geometryChanged, this,
        &ExpandingGraphicsViewWithLinearLayout::resizeToFit);
    connect(mLayout, &GraphicsLinearLayout::aboutToResize, this,
        &ExpandingGraphicsViewWithLinearLayout::resizeToFit);
}

ExpandingGraphicsViewWithLinearLayout::~ExpandingGraphicsViewWithLinearLayout()
{
    // The scene has no parent: it goes with the view, and the content with it.
    setScene(nullptr);
    delete mScene;
}

QSize ExpandingGraphicsViewWithLinearLayout::sizeHint() const
{
    const QSizeF preferred = mContent->effectiveSizeHint(Qt::PreferredSize);
    const int frame = 2 * frameWidth();
    // Rounded up before the frame is added on both sides: a width of 120.2 with a frame of 1 gives
    // 121 + 2 = 123.
    return QSize(qCeil(preferred.width()) + frame, qCeil(preferred.height()) + frame);
}

void ExpandingGraphicsViewWithLinearLayout::resizeToFit()
{
    // A row preferring 300 by 20 in a viewport of 500 by 40 becomes 300 by 40, and the view's
    // maximum width becomes 300.
    const QSizeF preferred = mContent->effectiveSizeHint(Qt::PreferredSize);
    const QSize port = viewport()->size();
    const QSizeF size = mOrientation == Qt::Horizontal ? QSizeF(preferred.width(), port.height())
                                                       : QSizeF(port.width(), preferred.height());
    // A change of size emits geometryChanged, which runs this slot again; the nested run finds the
    // size already set, so the resizing stops there.
    mContent->resize(size);
    // Has the parent's layout do its pending work now instead of at a later turn of the event
    // loop.
    if (parentWidget() && parentWidget()->layout())
        parentWidget()->layout()->activate();
    if (mOrientation == Qt::Horizontal)
        setMaximumWidth(qCeil(size.width()));
    else
        setMaximumHeight(qCeil(size.height()));
    mScene->setSceneRect(QRectF(QPointF(0, 0), size));
}

bool ExpandingGraphicsViewWithLinearLayout::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only listens: the event still goes on to the base class.
    if (watched == viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        resizeToFit();
    return QGraphicsView::eventFilter(watched, event);
}

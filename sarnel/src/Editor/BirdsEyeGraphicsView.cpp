#include "Editor/BirdsEyeGraphicsView.h"

#include "Editor/EditorContext.h"
#include "EventEditor/MultiTrackBirdsEyeGraphicsView.h"
#include "Framework/SelectionTint.h"
#include "Framework/WidgetUtilities.h"
#include "Mixer/MixerBirdsEyeGraphicsView.h"

#include <QAbstractSlider>
#include <QGraphicsObject>
#include <QPainter>
#include <QScrollBar>

BirdsEyeGraphicsView::BirdsEyeGraphicsView(QWidget* parent)
    : QGraphicsView(parent)
{
    setViewportUpdateMode(NoViewportUpdate);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setInteractive(false);
}

BirdsEyeGraphicsView::~BirdsEyeGraphicsView() = default;

void BirdsEyeGraphicsView::setNavigatorColor(const QColor& color)
{
    mNavigatorColor = color;
    viewport()->update();
}

void BirdsEyeGraphicsView::setBirdsEyeScene(QGraphicsScene* scene)
{
    if (mScene)
        disconnect(mScene, nullptr, this, nullptr);
    mScene = scene;
    setScene(scene);
    updateViewportTransform();
    if (!scene)
        return;
    connect(scene, &QGraphicsScene::changed, this, [this] { viewport()->update(); });
    connect(scene, &QGraphicsScene::changed, this, &QGraphicsView::updateScene);
    connect(scene, &QGraphicsScene::sceneRectChanged, this, [this] { viewport()->update(); });
    connect(scene, &QGraphicsScene::sceneRectChanged, this, &BirdsEyeGraphicsView::updateViewportTransform);
}

bool BirdsEyeGraphicsView::acceptsItem(QGraphicsObject* object) const
{
    return object && qobject_cast<BirdsEyePainter*>(object);
}

void BirdsEyeGraphicsView::paintItem(QGraphicsObject* object, QPainter* painter)
{
    if (auto* painterItem = qobject_cast<BirdsEyePainter*>(object))
        painterItem->paintBirdsEye(painter);
}

void BirdsEyeGraphicsView::updateViewportTransform()
{
    if (QGraphicsScene* shown = scene()) {
        const QRectF sceneRect = shown->sceneRect();
        QTransform transform;
        transform.translate(0, 0);
        if (sceneRect.width() > 0 && sceneRect.height() > 0)
            transform.scale(viewport()->width() / sceneRect.width(), viewport()->height() / sceneRect.height());
        setTransform(transform);
    }
    viewport()->update();
}

void BirdsEyeGraphicsView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    updateViewportTransform();
}

void BirdsEyeGraphicsView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(viewport()->rect()), 6, 6);
    painter.setClipPath(rounded);
    painter.fillRect(viewport()->rect(), Qt::black);
    if (!scene())
        return;
    paintCachedItems(painter);
    paintDirectItems(painter);
    paintNavigator(painter);
}

void BirdsEyeGraphicsView::applyItemTransform(QPainter& painter, QGraphicsItem* item)
{
    painter.translate(item->scenePos());
    if (!item->isClipped())
        return;
    if (item->flags() & QGraphicsItem::ItemClipsToShape) {
        painter.setClipPath(item->clipPath(), Qt::IntersectClip);
        return;
    }
    for (QGraphicsItem* ancestor = item->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        if (ancestor->flags() & QGraphicsItem::ItemClipsChildrenToShape) {
            const QPainterPath clip = ancestor->clipPath();
            if (!clip.isEmpty())
                painter.setClipPath(item->mapFromItem(ancestor, clip), Qt::IntersectClip);
            return;
        }
    }
}

void BirdsEyeGraphicsView::paintCachedItems(QPainter& painter)
{
    const QList<QGraphicsItem*> items = scene()->items(Qt::AscendingOrder);
    QList<QGraphicsObject*> cached;
    bool dirty = false;
    for (QGraphicsItem* item : items) {
        QGraphicsObject* object = item->toGraphicsObject();
        if (auto* cachedPainter = object ? qobject_cast<BirdsEyeCachedPainter*>(object) : nullptr) {
            cached.append(object);
            dirty = dirty || cachedPainter->isBirdsEyeDirty();
        }
    }
    if (mCache.size() != viewport()->size() || dirty) {
        if (mCache.size() != viewport()->size())
            mCache = QPixmap(viewport()->size());
        ++mCacheBuilds;
        mCache.fill(Qt::transparent);
        QPainter cachePainter(&mCache);
        cachePainter.setTransform(transform());
        for (QGraphicsObject* object : cached) {
            auto* cachedPainter = qobject_cast<BirdsEyeCachedPainter*>(object);
            cachedPainter->setBirdsEyeDirty(false);
            cachePainter.save();
            applyItemTransform(cachePainter, object);
            cachedPainter->paintBirdsEyeCached(&cachePainter);
            cachePainter.restore();
        }
    }
    painter.drawPixmap(0, 0, mCache);
}

void BirdsEyeGraphicsView::paintDirectItems(QPainter& painter)
{
    painter.save();
    painter.setTransform(transform());
    const QPainterPath clip = painter.clipPath();
    for (QGraphicsItem* item : scene()->items(Qt::AscendingOrder)) {
        QGraphicsObject* object = item->toGraphicsObject();
        if (!acceptsItem(object) || !object->isVisible() || object->boundingRect().isEmpty())
            continue;
        painter.save();
        painter.setClipPath(clip);
        applyItemTransform(painter, object);
        paintItem(object, &painter);
        painter.restore();
    }
    painter.restore();
}

void BirdsEyeGraphicsView::paintNavigator(QPainter& painter)
{
    QColor fill = mNavigatorColor;
    fill.setAlphaF(0.25);
    painter.setPen(QPen(mNavigatorColor, 2));
    painter.setBrush(fill);
    painter.setOpacity(0.7);
    painter.setClipping(false);
    const QRectF bounds = QRectF(viewport()->rect()).adjusted(1, 1, -1, -1);
    const QRectF navigator = constrainRectInto(visibleArea().adjusted(-1, -1, 1, 1), bounds);
    painter.drawRoundedRect(navigator, 4, 4);
}

void centreScrollBarOn(QAbstractSlider* scrollBar, double fraction)
{
    if (!scrollBar)
        return;
    const double total = scrollBar->pageStep() + scrollBar->maximum();
    scrollBar->setValue(int(fraction * total - scrollBar->pageStep() / 2.0));
}

EditorBirdsEyeWidget::EditorBirdsEyeWidget(QWidget* parent)
    : QStackedWidget(parent)
    , mMultiTrack(new MultiTrackBirdsEyeGraphicsView(this))
    , mMixer(new MixerBirdsEyeGraphicsView(this))
{
    const QColor navigator = styleColor(QStringLiteral("BirdsEyeView.SceneNavigator.Color"));
    mMultiTrack->setNavigatorColor(navigator);
    mMixer->setNavigatorColor(navigator);
    addWidget(mMultiTrack);
    addWidget(mMixer);
}

void EditorBirdsEyeWidget::setEditorContext(EditorContext* context)
{
    if (mContext)
        disconnect(mContext, nullptr, this, nullptr);
    mContext = context;
    if (context) {
        connect(context, &EditorContext::graphicsViewInViewChanged, this, &EditorBirdsEyeWidget::updateView);
        connect(context, &EditorContext::editorTypeInViewChanged, this, &EditorBirdsEyeWidget::updateView);
    }
    updateView();
}

void EditorBirdsEyeWidget::updateView()
{
    if (!mContext) {
        mMultiTrack->setView(nullptr);
        mMixer->setView(nullptr);
        return;
    }
    if (mContext->editorTypeInView() == EditorContext::MultiTrackEditor) {
        setCurrentIndex(0);
        mMixer->setView(nullptr);
        mMultiTrack->setView(mContext->graphicsViewInView());
    } else if (mContext->editorTypeInView() == EditorContext::MixingDeskEditor) {
        setCurrentIndex(1);
        mMultiTrack->setView(nullptr);
        mMixer->setView(mContext->graphicsViewInView());
    }
}

EditorContext* EditorBirdsEyeWidget::editorContext() const
{
    return mContext;
}

#include "Sandbox/SandboxGraphicsView.h"

#include "ExtendedMessageBox.h"
#include "ManagedObjectDragDropMimeData.h"
#include "Model/Event.h"
#include "Model/Snapshot.h"
#include "Sandbox/SandboxNodes.h"
#include "Sandbox/SandboxWidget.h"
#include "Workspace.h"
#include "ZevoErrors.h"

#include "zevo_sarnel.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr double SceneHalfWidth = 1000.0 / Node::MetresPerUnit;

// Lines every `spacing` scene units across the rectangle: vertical ones, then horizontal.
void drawGridLines(QPainter* painter, const QRectF& rect, double spacing)
{
    for (double x = std::round(rect.left() / spacing) * spacing; x <= rect.right(); x += spacing)
        painter->drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()));
    for (double y = std::round(rect.top() / spacing) * spacing; y <= rect.bottom(); y += spacing)
        painter->drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
}

// The project objects a drag carries, when it carries any.
ManagedObjectDragDropMimeData* projectDrag(const QMimeData* data, QObject* view)
{
    SandboxWidget* sandbox = SandboxWidget::instanceFor(view);
    return sandbox ? ManagedObjectDragDropMimeData::castForTarget(data, sandbox->workspace(), true) : nullptr;
}

} // namespace

SandboxGraphicsView::SandboxGraphicsView(QWidget* parent)
    : QGraphicsView(parent)
{
    setStyleSheet(QStringLiteral("QGraphicsView { border: 2px solid black; }"));
    setScene(new QGraphicsScene(this));
    setSceneRect(-SceneHalfWidth, -SceneHalfWidth, 2 * SceneHalfWidth, 2 * SceneHalfWidth);
    setAcceptDrops(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragMode(ScrollHandDrag);
    zoom(2.0);
    mMenuPoint = QPointF(0, 0);
    addListener();
}

QMap<int, ListenerNode*> SandboxGraphicsView::listenerNodes() const
{
    QMap<int, ListenerNode*> listeners;
    for (QGraphicsItem* item : scene()->items()) {
        auto* listener = dynamic_cast<ListenerNode*>(item);
        if (listener && listener->listenerIndex() >= 0)
            listeners.insert(listener->listenerIndex(), listener);
    }
    return listeners;
}

void SandboxGraphicsView::zoom(double factor)
{
    const QRectF unit = transform().scale(factor, factor).mapRect(QRectF(0, 0, 1, 1));
    if (unit.width() < 0.2 || unit.width() > 50.0)
        return;
    scale(factor, factor);
}

void SandboxGraphicsView::addListener()
{
    const int count = listenerNodes().size();
    SandboxWidget* sandbox = SandboxWidget::instanceFor(this);
    if (sandbox && sandbox->system())
        LOG_ZEVO_ERROR(sandbox->system()->setNumListeners(count + 1));
    auto* listener = new ListenerNode(count);
    listener->setZValue(1);
    scene()->addItem(listener);
    listener->setPos(mMenuPoint);
    listener->updateAttributes();
}

void SandboxGraphicsView::addEvent(Event* event, const QPointF& scenePosition)
{
    SandboxWidget* sandbox = SandboxWidget::instanceFor(this);
    EventNode* node = createEventNode(event, sandbox ? sandbox->system() : nullptr);
    if (!node) {
        ExtendedMessageBox box;
        box.setWindowTitle(tr("Error Adding Event Instance"));
        box.setText(tr("An error occurred while trying to create an event instance for %1.")
                        .arg(event ? event->objectPath() : QString()));
        box.setInformativeText(tr("Check that this event has been built to a bank."));
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return;
    }
    event->ensureLoaded();
    scene()->addItem(node);
    node->setPos(scenePosition);
    node->play();
    sandbox->setSelectedNode(node);
}

void SandboxGraphicsView::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, QColor(50, 50, 50));
    QPen pen(QColor(0, 0, 0, 153), 1);
    pen.setCosmetic(true);
    painter->setPen(pen);
    drawGridLines(painter, rect, 10.0 / Node::MetresPerUnit);
    pen.setColor(QColor(0, 0, 0, 25));
    painter->setPen(pen);
    drawGridLines(painter, rect, 1.0 / Node::MetresPerUnit);

    SandboxWidget* sandbox = SandboxWidget::instanceFor(this);
    auto* node = sandbox ? qobject_cast<EventNode*>(sandbox->selectedNode()) : nullptr;
    if (node && Zevo::Sarnel::isValidHandle(node->eventInstance())) {
        Zevo::Sarnel::EventDescription* description = nullptr;
        LOG_ZEVO_ERROR(node->eventInstance()->getDescription(&description));
        float minimum = 0.0f;
        float maximum = 0.0f;
        if (description) {
            LOG_ZEVO_ERROR(description->getMinimumDistance(&minimum));
            LOG_ZEVO_ERROR(description->getMaximumDistance(&maximum));
        }
        const double inner = minimum / Node::MetresPerUnit;
        const double outer = maximum / Node::MetresPerUnit;
        if (outer > 0.0) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            const QColor shade(255, 255, 255, 10);
            painter->setPen(shade);
            painter->setBrush(shade);
            painter->drawEllipse(node->pos(), outer, outer);
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(node->pos(), inner, inner);
            painter->restore();
        }
    }
    QGraphicsView::drawBackground(painter, rect);
}

void SandboxGraphicsView::contextMenuEvent(QContextMenuEvent* event)
{
    event->ignore();
    QGraphicsView::contextMenuEvent(event);
    if (event->isAccepted())
        return;
    mMenuPoint = mapToScene(event->pos());
    QMenu menu(this);
    if (listenerNodes().size() < MaximumListeners)
        connect(menu.addAction(tr("Add Listener")), &QAction::triggered, this, &SandboxGraphicsView::addListener);
    menu.exec(event->globalPos());
    event->accept();
}

void SandboxGraphicsView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptProjectDrag(event))
        QGraphicsView::dragEnterEvent(event);
}

void SandboxGraphicsView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptProjectDrag(event))
        QGraphicsView::dragMoveEvent(event);
}

bool SandboxGraphicsView::acceptProjectDrag(QDragMoveEvent* event)
{
    if (!projectDrag(event->mimeData(), this))
        return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void SandboxGraphicsView::dropEvent(QDropEvent* event)
{
    ManagedObjectDragDropMimeData* drag = projectDrag(event->mimeData(), this);
    if (!drag) {
        QGraphicsView::dropEvent(event);
        return;
    }
    const QPointF position = mapToScene(event->pos());
    for (ManagedObject* object : drag->objects()) {
        const QMetaObject* type = object->metaObject();
        if (type == &Event::staticMetaObject || type == &Snapshot::staticMetaObject)
            addEvent(static_cast<Event*>(object), position);
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void SandboxGraphicsView::keyPressEvent(QKeyEvent* event)
{
    SandboxWidget* sandbox = SandboxWidget::instanceFor(this);
    if (sandbox && event->key() == Qt::Key_Escape)
        sandbox->setSelectedNode(nullptr);
    if (sandbox && (event->key() == Qt::Key_Delete)) {
        if (auto* node = qobject_cast<EventNode*>(sandbox->selectedNode()))
            node->remove();
    }
    QGraphicsView::keyPressEvent(event);
}

void SandboxGraphicsView::wheelEvent(QWheelEvent* event)
{
    zoom(std::pow(2.0, event->angleDelta().y() / 240.0));
    event->accept();
}

void SandboxGraphicsView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    centerOn(0, 0);
}

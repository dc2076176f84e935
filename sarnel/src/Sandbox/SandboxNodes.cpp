/*
 * Keeps the movable discs of the sandbox scene in step with the sandbox runtime. A move or turn
 * reaches itemChange, which calls the subclass's updateAttributes to send the new place to an
 * event instance or a listener slot. Reports travel the other way: the runtime's update thread
 * calls eventNodeCallback, which queues the work to the GUI thread, where the node is looked up in
 * a shared table by its instance. Selection is not held here but in the SandboxWidget found
 * through the scene. An event node should go through remove(), which releases the instance; its
 * destructor only clears the table entry.
 */
#include "Sandbox/SandboxNodes.h"

#include "Model/Event.h"
#include "Sandbox/SandboxGraphicsView.h"
#include "Sandbox/SandboxWidget.h"
#include "ZevoErrors.h"

#include "zevo_sarnel.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

constexpr double DegreesToRadians = 0.017453292519943295;

// The nodes by their instances. Read and written on the GUI thread only: the runtime's
// callbacks find their node here after they reach that thread, so a node removed in the
// meantime is simply not found.
QHash<Zevo::Sarnel::EventInstance*, QPointer<EventNode>>& nodesByInstance()
{
    static QHash<Zevo::Sarnel::EventInstance*, QPointer<EventNode>> nodes;
    return nodes;
}

// Called by the sandbox runtime on its update thread: only hands the report to the GUI thread.
ZEVO_RESULT eventNodeCallback(uint32_t type, Zevo::Sarnel::EventInstance* instance, void*)
{
    // The callback is registered for all report types, so the ones that do not change a node's
    // state are dropped here, before anything is queued.
    if (type != ZEVO_SARNEL_EVENT_CALLBACK_STOPPED && type != ZEVO_SARNEL_EVENT_CALLBACK_START_FAILED)
        return ZEVO_OK;
    if (QCoreApplication* application = QCoreApplication::instance()) {
        // The application object serves as the context, so the lambda runs on its thread. The
        // instance is captured only as a lookup key and is not dereferenced before a node has been
        // found for it.
        QMetaObject::invokeMethod(
            application, [instance, type] { EventNode::handleCallback(instance, type); }, Qt::QueuedConnection);
    }
    return ZEVO_OK;
}

} // namespace

Node::Node(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
{
    setFlag(ItemIsMovable);
    // Qt sends position and rotation changes to itemChange only with this flag; without it the
    // runtime would not follow the node.
    setFlag(ItemSendsGeometryChanges);
    // Queued, so the repaint runs from the event loop, after the method that emitted the signal
    // has finished.
    connect(this, &Node::needsUpdate, this, &Node::doUpdate, Qt::QueuedConnection);
}

// Scene y grows downwards while z grows upwards on the screen, hence the minus sign. A node at
// (20, -40) lies at x = 1 m, z = 2 m. Rotation 0 faces +z, and 90 degrees gives the forward vector
// (1, 0, 0).
ZEVO_3D_ATTRIBUTES Node::attributesFor(const QPointF& position, double rotation)
{
    const double radians = rotation * DegreesToRadians;
    ZEVO_3D_ATTRIBUTES attributes {};
    attributes.position = { float(MetresPerUnit * position.x()), 0.0f, float(-MetresPerUnit * position.y()) };
    attributes.velocity = { 0.0f, 0.0f, 0.0f };
    attributes.forward = { float(std::sin(radians)), 0.0f, float(std::cos(radians)) };
    attributes.up = { 0.0f, 1.0f, 0.0f };
    return attributes;
}

ZEVO_3D_ATTRIBUTES Node::attributes() const
{
    return attributesFor(pos(), rotation());
}

bool Node::isSelectedNode() const
{
    // instanceFor takes a non-const object to walk up from; the cast changes nothing on the node.
    SandboxWidget* sandbox = SandboxWidget::instanceFor(const_cast<Node*>(this));
    return sandbox && sandbox->selectedNode() == this;
}

QRectF Node::boundingRect() const
{
    return QRectF(-Radius, -Radius, 2 * Radius, 2 * Radius);
}

// Hit testing uses the circle, so a click in a corner of the 24 by 24 bounding square misses the
// node.
QPainterPath Node::shape() const
{
    QPainterPath path;
    path.addEllipse(QPointF(0, 0), Radius, Radius);
    return path;
}

QVariant Node::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // The base class goes first, as QGraphicsWidget updates its own geometry from the same
    // notification.
    const QVariant result = QGraphicsWidget::itemChange(change, value);
    if (change == ItemPositionHasChanged || change == ItemRotationHasChanged)
        updateAttributes();
    return result;
}

void Node::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsWidget::mousePressEvent(event);
    if (SandboxWidget* sandbox = SandboxWidget::instanceFor(this))
        sandbox->setSelectedNode(this);
}

void Node::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QGraphicsWidget::mouseMoveEvent(event);
        return;
    }
    // A plain drag moves and turns the node, Alt only turns it, Shift only moves it, and both
    // together do nothing.
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (!(modifiers & Qt::AltModifier))
        QGraphicsWidget::mouseMoveEvent(event);
    if (modifiers & Qt::ShiftModifier)
        return;
    // Turn towards the movement, the more the faster the mouse moves.
    const QPointF delta = event->screenPos() - event->lastScreenPos();
    // Screen y is flipped so that d and the facing f share the same axes, with up positive.
    const QPointF d(delta.x(), -delta.y());
    const double r = rotation() * DegreesToRadians;
    const QPointF f(std::sin(r), std::cos(r));
    // The weight grows with the pixels moved since the last event and reaches 1 at 20, where the
    // node faces straight along the movement. From facing up, 1 pixel to the right turns it by
    // about 3 degrees and 10 pixels by about 84, as d is not normalised.
    const double w = std::min(std::hypot(d.x(), d.y()) / 20.0, 1.0);
    const QPointF facing = f + (d - f) * w;
    // The blend can cancel out: facing up and dragged 4 pixels straight down, w is 0.2 and 1 + (-4
    // - 1) * 0.2 is 0. There is no direction to take then, and atan2(0, 0) would snap the node to
    // 0 degrees.
    if (facing.isNull())
        return;
    setRotation(std::atan2(facing.x(), facing.y()) / DegreesToRadians);
}

QColor Node::colour() const
{
    return isSelectedNode() ? QColor(216, 216, 63, 255) : QColor(255, 255, 255, 200);
}

// Null while the node is in no sandbox scene, or when the sandbox has no runtime system.
Zevo::Sarnel::System* Node::system() const
{
    SandboxWidget* sandbox = SandboxWidget::instanceFor(const_cast<Node*>(this));
    return sandbox ? sandbox->system() : nullptr;
}

EventNode::EventNode(Event* event, Zevo::Sarnel::EventInstance* instance)
    : mEvent(event)
    , mEventInstance(instance)
{
    // Registered here, before createEventNode sets the callback, so that the first report already
    // finds the node.
    nodesByInstance().insert(instance, this);
    updateToolTip();
    connect(event, &WorkspaceItem::nameChanged, this, &EventNode::updateToolTip);
    connect(event, &WorkspaceItem::pathChanged, this, &EventNode::updateToolTip);
}

EventNode::~EventNode()
{
    forgetInstance();
}

// Runs twice for a removed node, from remove() and again from the destructor; the second call
// finds no entry. An entry is erased only if it points to this node.
void EventNode::forgetInstance()
{
    auto found = nodesByInstance().find(mEventInstance);
    if (found != nodesByInstance().end() && found.value() == this)
        nodesByInstance().erase(found);
    mEventInstance = nullptr;
}

Event* EventNode::event() const
{
    return qobject_cast<Event*>(mEvent.data());
}

void EventNode::handleCallback(Zevo::Sarnel::EventInstance* instance, unsigned int type)
{
    EventNode* node = nodesByInstance().value(instance);
    if (!node)
        return;
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_STOPPED) {
        // A looping node that ended by itself starts again and keeps mPlaying set; one the user
        // stopped stays stopped. mStopping is not cleared below but by the next play(), so readers
        // test mPlaying first.
        if (!node->mStopping && node->mLooping) {
            // Started again with the sandbox's next update.
            node->play();
            return;
        }
        node->mPlaying = false;
        // A failed start, handled below, ends in the stopped state even with looping on, so it is
        // not retried over and over.
        emit node->needsUpdate();
    } else if (type == ZEVO_SARNEL_EVENT_CALLBACK_START_FAILED) {
        node->mPlaying = false;
        emit node->needsUpdate();
    }
}

void EventNode::play()
{
    if (!Zevo::Sarnel::isValidHandle(mEventInstance))
        return;
    mPlaying = true;
    mStopping = false;
    emit needsUpdate();
    LOG_ZEVO_ERROR(mEventInstance->start());
}

// The first call lets the event fade out; a second one before the next play() cuts it off at once.
void EventNode::stop()
{
    if (!Zevo::Sarnel::isValidHandle(mEventInstance))
        return;
    if (mStopping) {
        LOG_ZEVO_ERROR(mEventInstance->stop(ZEVO_SARNEL_STOP_IMMEDIATE));
        return;
    }
    mStopping = true;
    emit needsUpdate();
    LOG_ZEVO_ERROR(mEventInstance->stop(ZEVO_SARNEL_STOP_ALLOWFADEOUT));
}

void EventNode::keyOff()
{
    if (Zevo::Sarnel::isValidHandle(mEventInstance))
        LOG_ZEVO_ERROR(mEventInstance->triggerCue());
}

// Takes effect at the next STOPPED report: a playing event is not interrupted, and a stopped one
// does not start.
void EventNode::toggleLooping()
{
    mLooping = !mLooping;
    emit needsUpdate();
}

void EventNode::remove()
{
    // Deselecting comes first, so that the transport bar drops the node and clears its dials,
    // which hold parameters of the instance, before the instance is released.
    SandboxWidget* sandbox = SandboxWidget::instanceFor(this);
    if (sandbox && sandbox->selectedNode() == this)
        sandbox->setSelectedNode(nullptr);
    if (Zevo::Sarnel::isValidHandle(mEventInstance)) {
        // Without the callback, the immediate stop below reports nothing for this node. Reports
        // already queued find no node after forgetInstance.
        LOG_ZEVO_ERROR(mEventInstance->setCallback(nullptr, 0));
        LOG_ZEVO_ERROR(mEventInstance->stop(ZEVO_SARNEL_STOP_IMMEDIATE));
        LOG_ZEVO_ERROR(mEventInstance->release());
    }
    forgetInstance();
    // Deferred because the context menu calls this slot from within the node's own
    // contextMenuEvent, which still has to return.
    deleteLater();
}

void EventNode::updateToolTip()
{
    if (Event* owner = event())
        setToolTip(owner->objectPath());
}

void EventNode::updateAttributes()
{
    if (!Zevo::Sarnel::isValidHandle(mEventInstance))
        return;
    const ZEVO_3D_ATTRIBUTES current = attributes();
    LOG_ZEVO_ERROR(mEventInstance->set3DAttributes(&current));
}

void EventNode::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(colour(), 2);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // One arc means stopped, two fading out, three playing. mPlaying decides first, as mStopping
    // may still be set after the stop has finished.
    const int arcs = !mPlaying ? 1 : (mStopping ? 2 : 3);
    const double radii[] = { 2.0, 5.0, 8.0 };
    for (int i = 0; i < arcs; ++i) {
        const double r = radii[i];
        // Qt counts arc angles in sixteenths of a degree: from 30 degrees over 120 degrees, which
        // centres the arc on the node's front.
        painter->drawArc(QRectF(-r, -r, 2 * r, 2 * r), 30 * 16, 120 * 16);
    }
    painter->drawEllipse(QPointF(0, 0), Radius, Radius);
}

void EventNode::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*)
{
    play();
}

void EventNode::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    QMenu menu;
    connect(menu.addAction(tr("Play")), &QAction::triggered, this, &EventNode::play);
    connect(menu.addAction(tr("Stop")), &QAction::triggered, this, &EventNode::stop);
    QAction* looping = menu.addAction(tr("Looping"));
    looping->setCheckable(true);
    looping->setChecked(mLooping);
    connect(looping, &QAction::triggered, this, &EventNode::toggleLooping);
    connect(menu.addAction(tr("Remove")), &QAction::triggered, this, &EventNode::remove);
    menu.exec(event->screenPos());
    event->accept();
}

ListenerNode::ListenerNode(int index)
    : mListenerIndex(index)
{
    setToolTip(tr("Listener"));
}

void ListenerNode::updateAttributes()
{
    // Nothing is sent before the node is in a sandbox scene, nor after remove() has set the index
    // to -1.
    Zevo::Sarnel::System* sandbox = system();
    if (!sandbox || mListenerIndex < 0)
        return;
    const ZEVO_3D_ATTRIBUTES current = attributes();
    LOG_ZEVO_ERROR(sandbox->setListenerAttributes(mListenerIndex, &current));
}

void ListenerNode::remove()
{
    SandboxWidget* sandbox = SandboxWidget::instanceFor(this);
    if (!sandbox)
        return;
    if (sandbox->selectedNode() == this)
        sandbox->setSelectedNode(nullptr);
    // Works on a local copy and closes the gap in the numbering. With listeners 0, 1 and 2,
    // removing 1 sets the count to 2, keeps 0, and turns 2 into 1, which then sends its attributes
    // to that slot.
    QMap<int, ListenerNode*> listeners = sandbox->view()->listenerNodes();
    listeners.remove(mListenerIndex);
    if (sandbox->system())
        LOG_ZEVO_ERROR(sandbox->system()->setNumListeners(listeners.size()));
    int index = 0;
    for (ListenerNode* listener : qAsConst(listeners)) {
        listener->setListenerIndex(index++);
        listener->updateAttributes();
    }
    // The node lives on until the event loop deletes it; with the old index, a late move would
    // overwrite the listener that took its slot.
    mListenerIndex = -1;
    deleteLater();
}

void ListenerNode::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor shade = colour();
    // The radar's listener icon: a disc of radius 4.5 with a point towards the front.
    QPainterPath icon;
    icon.addEllipse(QPointF(0, 0), 4.5, 4.5);
    QPainterPath point;
    point.moveTo(-2.875, -3.46);
    point.lineTo(0.0, -5.85);
    point.lineTo(2.875, -3.46);
    point.closeSubpath();
    // United, as the default odd-even fill would leave a hole where the point overlaps the disc.
    icon = icon.united(point);
    painter->setPen(Qt::NoPen);
    painter->setBrush(shade);
    painter->drawPath(icon);
    QPen pen(shade, 2);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(QPointF(0, 0), Radius, Radius);
}

void ListenerNode::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    QMenu menu;
    SandboxWidget* sandbox = SandboxWidget::instanceFor(this);
    // The last listener gets no Remove entry. remove() does not check this itself, so other
    // callers have to.
    if (sandbox && sandbox->view()->listenerNodes().size() > 1)
        connect(menu.addAction(tr("Remove")), &QAction::triggered, this, &ListenerNode::remove);
    menu.exec(event->screenPos());
    event->accept();
}

// Each step's error is only logged; the pointers it leaves null decide whether a node comes back.
// The new node has no parent or scene yet, so the caller must place it.
EventNode* createEventNode(Event* event, Zevo::Sarnel::System* system)
{
    if (!event || !system)
        return nullptr;
    ZEVO_GUID id {};
    const QByteArray text = event->id().toString(QUuid::WithBraces).toLatin1();
    LOG_ZEVO_ERROR(Zevo::Sarnel::parseID(text.constData(), &id));
    Zevo::Sarnel::EventDescription* description = nullptr;
    LOG_ZEVO_ERROR(system->getEventByID(&id, &description));
    Zevo::Sarnel::EventInstance* instance = nullptr;
    if (description)
        LOG_ZEVO_ERROR(description->createInstance(&instance));
    if (!Zevo::Sarnel::isValidHandle(instance))
        return nullptr;
    auto* node = new EventNode(event, instance);
    LOG_ZEVO_ERROR(instance->setUserData(node));
    LOG_ZEVO_ERROR(instance->setCallback(&eventNodeCallback, ZEVO_SARNEL_EVENT_CALLBACK_ALL));
    return node;
}

#pragma once

#include "ManagedObjectPtr.h"

#include <QGraphicsWidget>

class Event;

namespace Zevo::Sarnel {
class EventInstance;
class System;
}
struct ZEVO_3D_ATTRIBUTES;

// An item of the sandbox scene seen from above: 20 scene units to the metre, scene up is +z.
// It pushes its position and facing to the sandbox runtime whenever they change.
class Node : public QGraphicsWidget
{
    Q_OBJECT
public:
    static constexpr double MetresPerUnit = 0.05;
    static constexpr double Radius = 12.0;

    explicit Node(QGraphicsItem* parent = nullptr);

    // The 3D attributes of a node at the scene position with the rotation (degrees, clockwise).
    static ZEVO_3D_ATTRIBUTES attributesFor(const QPointF& position, double rotation);
    ZEVO_3D_ATTRIBUTES attributes() const;
    virtual void updateAttributes() = 0;
    bool isSelectedNode() const;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;

signals:
    void needsUpdate();

public slots:
    void doUpdate() { update(); }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    QColor colour() const;
    Zevo::Sarnel::System* system() const;
};

// A playing instance of an event or snapshot of the project in the sandbox.
class EventNode : public Node
{
    Q_OBJECT
public:
    EventNode(Event* event, Zevo::Sarnel::EventInstance* instance);
    ~EventNode() override;

    Event* event() const;
    Zevo::Sarnel::EventInstance* eventInstance() const { return mEventInstance; }
    bool isPlaying() const { return mPlaying; }
    bool isStopping() const { return mStopping; }
    bool isLooping() const { return mLooping; }
    void updateAttributes() override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // What the runtime reports of an instance, on the GUI thread; nothing once its node is gone.
    static void handleCallback(Zevo::Sarnel::EventInstance* instance, unsigned int type);

public slots:
    void play();
    void stop();
    void keyOff();
    void remove();
    void toggleLooping();
    void updateToolTip();

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    void forgetInstance();

    ManagedObjectPtr mEvent;
    Zevo::Sarnel::EventInstance* mEventInstance = nullptr;
    bool mPlaying = false;
    bool mStopping = false;
    bool mLooping = false;
};

// One listener of the sandbox runtime.
class ListenerNode : public Node
{
    Q_OBJECT
public:
    explicit ListenerNode(int index);

    int listenerIndex() const { return mListenerIndex; }
    void setListenerIndex(int index) { mListenerIndex = index; }
    void updateAttributes() override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void remove();

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    int mListenerIndex;
};

// The node of a new instance of the event in the sandbox system; null when the system's banks
// do not hold the event.
EventNode* createEventNode(Event* event, Zevo::Sarnel::System* system);

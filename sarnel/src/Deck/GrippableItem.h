#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSet>

class GrippableItemOwner;
class QPainter;

// A node of the tree of grips of a curve: the handles on its points and segments. Each node
// caches its hit rectangle, position and enabled state, owns its children, and finds the grip
// under a point (deeper grips first) or the grip of another tree that stands for it.
class GrippableItem
{
public:
    struct Geometry
    {
        QRectF rect;
        QPointF position;
        bool enabled = true;
    };

    explicit GrippableItem(GrippableItem* parent = nullptr);
    virtual ~GrippableItem();
    GrippableItem(const GrippableItem&) = delete;
    GrippableItem& operator=(const GrippableItem&) = delete;

    virtual Geometry computeGeometry() const = 0;
    virtual void paint(QPainter* painter) = 0;
    // The grip's double-click action.
    virtual void remove() = 0;
    virtual QObject* object() const { return nullptr; }
    virtual GrippableItemOwner* owner() const { return nullptr; }

    GrippableItem* parentGrip() const { return mParent; }
    const QSet<GrippableItem*>& childGrips() const { return mChildren; }
    QRectF rect() const { return mRect; }
    QPointF position() const { return mPosition; }
    bool isEnabled() const { return mEnabled; }

    void updateGeometry();
    // Stores this grip's geometry only, for callers that order the updates themselves.
    void updateOwnGeometry();
    // Stores a geometry its owner computed from values it already holds.
    void setGeometry(const Geometry& geometry);
    void paintAll(QPainter* painter);
    GrippableItem* gripAt(const QPointF& point) const;
    GrippableItem* findEquivalent(const GrippableItem* other) const;
    GrippableItem* currentGripOfOwner() const;

private:
    QSet<GrippableItem*> mChildren;
    GrippableItem* mParent = nullptr;
    QRectF mRect;
    QPointF mPosition;
    bool mEnabled = true;
};

// The root of a grip tree, embedded in its curve widget: it holds the current grip, the one
// under the mouse or being dragged, and is told when it changes.
class GrippableItemOwner : public GrippableItem
{
public:
    GrippableItemOwner() = default;

    Geometry computeGeometry() const override { return { QRectF(), QPointF(), false }; }
    void paint(QPainter*) override { }
    void remove() override { }
    GrippableItemOwner* owner() const override { return const_cast<GrippableItemOwner*>(this); }

    GrippableItem* currentGrip() const { return mCurrentGrip; }
    void setCurrentGrip(GrippableItem* grip);
    virtual void currentGripChanged(GrippableItem* grip) { Q_UNUSED(grip); }

private:
    friend class GrippableItem;
    GrippableItem* mCurrentGrip = nullptr;
};

// The QObject side of a grip: its object is itself, so equivalent grips match by class.
class GrippableObject : public QObject, public GrippableItem
{
    Q_OBJECT
public:
    explicit GrippableObject(GrippableItem* parent = nullptr)
        : GrippableItem(parent)
    {
    }
    QObject* object() const override { return const_cast<GrippableObject*>(this); }

public slots:
    void updateGrippableState() { updateGeometry(); }
};

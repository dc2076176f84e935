#pragma once

#include <QFont>
#include <QGraphicsObject>
#include <QPointer>

class BindableItemBubble;
class ControlSurfaceBindable;
class ControlSurfaceBindableSelection;
class ControlSurfaceBindingView;
class ControlSurfaceNonBindableRenderer;
class QScrollBar;

// The outline of a bindable control in the overlay: clicking selects the control for
// learning, hovering shows its bindings, and "Unbind", Delete or a double click removes them.
// A surface message on one of its bindings flashes it.
class BindableItem : public QGraphicsObject
{
    Q_OBJECT
public:
    static constexpr int flashHold = 200;
    static constexpr float flashFade = 150.0f;

    BindableItem(ControlSurfaceBindable* bindable, ControlSurfaceBindingView* view,
                 ControlSurfaceBindableSelection* selection, QGraphicsItem* parent = nullptr);
    ~BindableItem() override;

    ControlSurfaceBindable* bindable() const { return mBindable; }
    BindableItemBubble* bubble() const;
    float flash() const { return mFlash; }
    QColor itemColor() const;
    // Selects the item's control (none for null), repainting the item that lost it.
    static void focusItem(QGraphicsScene* scene, BindableItem* item, ControlSurfaceBindableSelection* selection);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void updateForAssignmentChange();
    void clearMapping();
    void beginFadeOut();
    void updateFadeOut();
    void handleBinableLoss();

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void showBubble();
    void deleteBubble();

    ControlSurfaceBindable* mBindable;
    QPointer<ControlSurfaceBindingView> mView;
    QPointer<ControlSurfaceBindableSelection> mSelection;
    QPointer<BindableItemBubble> mBubble;
    float mFlash = 0.0f;
    int mHold = 0;
};

// The bindings of the hovered control, in a speech bubble below it (above it near the
// window's bottom edge).
class BindableItemBubble : public QGraphicsObject
{
    Q_OBJECT
public:
    BindableItemBubble(const QPointF& anchor, ControlSurfaceBindable* bindable, QGraphicsItem* parent = nullptr);

    QString text() const { return mText; }
    // Placed above its anchor, pointing down, for want of room below.
    bool isFlipped() const;
    QPointF anchor() const { return mAnchor; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void updateText();
    void setOverlayFocus(bool focus);

private:
    QRectF placement(bool* flipped) const;

    QPointer<ControlSurfaceBindable> mBindable;
    QString mText;
    QFont mFont;
    QColor mTextColor;
    QPointF mAnchor;
    bool mOverlayFocus = false;
};

// The outline of an item that cannot be bound.
class NonBindableItem : public QGraphicsObject
{
    Q_OBJECT
public:
    NonBindableItem(ControlSurfaceNonBindableRenderer* renderer, ControlSurfaceBindingView* view,
                    QGraphicsItem* parent = nullptr);

    ControlSurfaceNonBindableRenderer* renderer() const { return mRenderer; }
    bool standsFor(const ControlSurfaceNonBindableRenderer* renderer) const { return renderer && renderer == mRenderer; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void handleRendererLoss();

private:
    ControlSurfaceNonBindableRenderer* mRenderer;
    QPointer<ControlSurfaceBindingView> mView;
};

// Stands in for a registered scroll bar that the overlay covers: dragging its handle or
// clicking beside it scrolls.
class ScrollBarItem : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit ScrollBarItem(QScrollBar* scrollBar, QGraphicsItem* parent = nullptr);

    QScrollBar* scrollBar() const;
    bool standsFor(const QScrollBar* scrollBar) const;
    // In scroll-bar coordinates; along the bar's orientation.
    QRectF handleRect() const;
    void setValueFromPosition(const QPointF& p);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void handleScrollBarLoss();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    bool isShown() const;
    QPointF positionInWindow() const;

    QPointer<QScrollBar> mScrollBar;
    bool mDragging = false;
    QPointF mGrabOffset;
};

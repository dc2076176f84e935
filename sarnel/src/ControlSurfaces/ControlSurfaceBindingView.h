#pragma once

#include <QGraphicsObject>
#include <QGraphicsView>
#include <QMap>
#include <QPointer>

class BindingViewBackground;
class ControlSurfaceBindableSelection;
class ControlSurfaceBindableSource;
class ControlSurfaceBindingView;
class ControlSurfaceNonBindableRenderer;
class QScrollBar;
class TimerWithTimeElapsed;

// Opens the binding-edit overlay over top-level windows, at most one per window, and keeps
// the control selected in them. While any overlay is open the surfaces' bindings are off.
class ControlSurfaceBindingViewManager : public QObject
{
    Q_OBJECT
public:
    static ControlSurfaceBindingViewManager* instance();

    void showBindingView(QWidget* window);
    int openViewCount() const { return mBindingViews.size(); }
    ControlSurfaceBindingView* bindingView(QWidget* window) const { return mBindingViews.value(window); }
    ControlSurfaceBindableSelection* selection() const { return mSelection; }

signals:
    void bindingViewActiveChanged();

public slots:
    void bindingViewDestroyed(QObject* object);

private:
    ControlSurfaceBindingViewManager();

    QMap<QWidget*, ControlSurfaceBindingView*> mBindingViews;
    ControlSurfaceBindableSelection* mSelection;
};

// The overlay over one window: a transparent view whose scene holds the fading shade and,
// on it, an item for every bindable control, non-bindable item and registered scroll bar
// shown in that window. Escape, the shade's menu or a double click on it fades it out.
class ControlSurfaceBindingView : public QGraphicsView
{
    Q_OBJECT
public:
    ControlSurfaceBindingView(ControlSurfaceBindableSelection* selection, QWidget* window);

    BindingViewBackground* background() const { return mBackground; }
    ControlSurfaceBindableSelection* selection() const { return mSelection; }
    // The process-wide 20 ms timer that drives every fade of the overlays.
    static TimerWithTimeElapsed* fadeTimer();

public slots:
    void addBindableSource(ControlSurfaceBindableSource* source);
    void addNonBindableRenderer(ControlSurfaceNonBindableRenderer* renderer);
    void addScrollBarDelegate(QScrollBar* scrollBar);
    void exitOverlay();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> mWindow;
    BindingViewBackground* mBackground;
    ControlSurfaceBindableSelection* mSelection;
};

// The shade over the covered window; every other overlay item is its child. It fades in over
// 400 ms when made and out over 400 ms when asked, then reports it.
class BindingViewBackground : public QGraphicsObject
{
    Q_OBJECT
public:
    static constexpr float fadeDuration = 400.0f;

    explicit BindingViewBackground(QGraphicsItem* parent = nullptr);

    QRectF rect() const { return mRect; }
    void setRect(const QRectF& rect);
    float fadeOpacity() const { return mOpacity; }

    QRectF boundingRect() const override { return mRect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void fadeOutComplete();

public slots:
    void beginFadeOut();
    void updateFadeIn();
    void updateFadeOut();

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QRectF mRect;
    float mOpacity = 0.0f;
};

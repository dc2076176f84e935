#pragma once

#include "Controls/ControlSurfaceRenderer.h"

#include <QList>
#include <QObject>
#include <QSet>

class ControlSurfaceBindableRenderer;
class ControlSurfaceBindableSource;
class ControlSurfaceNonBindableRenderer;
class QScrollBar;

// The items a control surface can be bound to, those drawn under the binding overlay without
// being bindable, and the scroll bars the overlay lets the user operate. Sources and renderers
// announce themselves from their constructors; they are registered on the next event-loop turn,
// once the control that inherits them is complete, and leave at once when destroyed.
class ControlSurfaceBindableRegistry : public QObject
{
    Q_OBJECT
public:
    static ControlSurfaceBindableRegistry* instance();

    void unregisterBindableSource(ControlSurfaceBindableSource* source);
    void removeSource(ControlSurfaceBindableSource* source) { unregisterBindableSource(source); }
    // Registered, or announced and waiting for the next event-loop turn.
    bool containsSource(const ControlSurfaceBindableSource* source) const;
    bool isPending(const ControlSurfaceBindableSource* source) const;
    QList<ControlSurfaceBindableSource*> sources() const { return mSources; }

    void unregisterNonBindableRenderer(ControlSurfaceNonBindableRenderer* renderer);
    QList<ControlSurfaceNonBindableRenderer*> nonBindableRenderers() const { return mNonBindable; }

    void registerScrollBar(QScrollBar* scrollBar);
    QList<QScrollBar*> scrollBars() const { return mScrollBars; }

signals:
    void bindableSourceAdded(ControlSurfaceBindableSource* source);
    void bindableSourceRemoved(ControlSurfaceBindableSource* source);
    void nonBindableRendererAdded(ControlSurfaceNonBindableRenderer* renderer);
    void nonBindableRendererRemoved(ControlSurfaceNonBindableRenderer* renderer);
    void scrollBarAdded(QScrollBar* scrollBar);
    void scrollBarRemoved(QScrollBar* scrollBar);
    void bindableSourceAddedPending(ControlSurfaceBindableSource* source);
    void nonBindableRendererAddedPending(ControlSurfaceNonBindableRenderer* renderer);

public slots:
    void registerBindableSourceDelayed(ControlSurfaceBindableSource* bindable);
    void registerNonBindableRendererDelayed(ControlSurfaceNonBindableRenderer* renderer);
    void removeDestroyedScrollBar();

private:
    ControlSurfaceBindableRegistry();
    friend class ControlSurfaceBindableSource;
    friend class ControlSurfaceNonBindableRenderer;
    void announce(ControlSurfaceBindableSource* source);
    void announce(ControlSurfaceNonBindableRenderer* renderer);

    QList<ControlSurfaceBindableSource*> mSources;
    QList<ControlSurfaceNonBindableRenderer*> mNonBindable;
    QList<QScrollBar*> mScrollBars;
    // Announced but not yet delivered; a part destroyed meanwhile is taken out, so the
    // delayed delivery never registers a dangling pointer.
    QSet<const void*> mPendingSources;
    QSet<const void*> mPendingRenderers;
};

// The part of a control that a control-surface binding can drive.
class ControlSurfaceBindableSource
{
public:
    ControlSurfaceBindableSource();
    virtual ~ControlSurfaceBindableSource();

    // The item the overlay highlights; null when there is none.
    virtual ControlSurfaceBindableRenderer* renderer() const = 0;
    // A new delegate that drives what the control edits (owned by the caller); null when unbound.
    virtual QObject* createBindingDelegate() = 0;
    // Whether the binding object drives what the control edits.
    virtual bool isBoundTo(QObject* binding) const = 0;
};

Q_DECLARE_INTERFACE(ControlSurfaceBindableSource, "ControlSurfaceBindableSource")

// The part of an item drawn under the binding overlay that cannot be bound itself.
// An item that gives no geometry is not drawn.
class ControlSurfaceNonBindableRenderer : public ControlSurfaceBindableRenderer
{
public:
    ControlSurfaceNonBindableRenderer();
    virtual ~ControlSurfaceNonBindableRenderer();

    QRectF controlRect() const override { return QRectF(); }
    QPainterPath highlightShape() const override { return QPainterPath(); }
    void paintHighlight(QPainter&) override {}
    QGraphicsItem* controlItem() override { return nullptr; }
};

Q_DECLARE_METATYPE(ControlSurfaceBindableSource*)
Q_DECLARE_METATYPE(ControlSurfaceNonBindableRenderer*)

/*
 * Lets a test put something bindable on screen without a real control: one object is the source
 * that makes delegates, the renderer that outlines it and the painted item itself. A delegate made
 * here carries the control in its "control" property, and isBoundTo() later reads that same
 * property to recognise the delegate as its own.
 */
#pragma once

#include "Controls/ControlSurfaceBindableSource.h"
#include "SurfaceTestSupport.h"

#include <QGraphicsWidget>
#include <QPainter>

// A control on screen that a surface can drive: a plain rectangle whose delegates are fake
// delegates made for it (they name it as their "control" property).
class TestBindableControl : public QGraphicsWidget,
                            public ControlSurfaceBindableSource,
                            public ControlSurfaceBindableRenderer
{
    Q_OBJECT
    Q_INTERFACES(ControlSurfaceBindableSource)
public:
    explicit TestBindableControl(const QSizeF& size = QSizeF(60, 40), QGraphicsItem* parent = nullptr)
        : QGraphicsWidget(parent)
    {
        resize(size);
    }

    ControlSurfaceBindableRenderer* renderer() const override
    {
        return const_cast<TestBindableControl*>(this);
    }
    QObject* createBindingDelegate() override
    {
        // Null stands for a control that cannot be bound, and delegatesMade does not count the
        // attempt.
        if (!bindable)
            return nullptr;
        auto* delegate = new FakeDelegate;
        delegate->setProperty("control", QVariant::fromValue<QObject*>(this));
        ++delegatesMade;
        return delegate;
    }
    bool isBoundTo(QObject* binding) const override
    {
        // Compares addresses, so a null binding or one without the property does not match.
        return binding && binding->property("control").value<QObject*>() == this;
    }

    QRectF controlRect() const override { return rect(); }
    QPainterPath highlightShape() const override
    {
        QPainterPath path;
        path.addRect(rect());
        return path;
    }
    void paintHighlight(QPainter& painter) override { painter.drawPath(highlightShape()); }
    QGraphicsItem* controlItem() override { return this; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->fillRect(rect(), QColor(70, 70, 70));
    }

    bool bindable = true;
    int delegatesMade = 0;
};

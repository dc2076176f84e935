#pragma once

#include "Controls/ControlSurfaceRenderer.h"

#include <QGraphicsWidget>
#include <QIcon>

// The pixmap button of the graphics-view editors: one state image of its icon, toggling when
// checkable, with the looks property controls need: read-only (the disabled image, no mouse
// input), out of scope (a flat silhouette of the icon) and differing values (the selection tint).
class SimpleButtonGraphicsWidget : public QGraphicsWidget, public ControlSurfaceBindableRenderer
{
    Q_OBJECT
    Q_PROPERTY(bool isChecked READ isChecked WRITE setChecked)
public:
    explicit SimpleButtonGraphicsWidget(const QIcon& icon, QGraphicsItem* parent = nullptr);

    bool isDown() const { return mDown; }
    bool isChecked() const { return mChecked; }
    bool isReadOnly() const { return mReadOnly; }
    void setReadOnly(bool readOnly);
    bool isInScope() const { return mInScope; }
    void setInScope(bool inScope);
    bool isCheckable() const { return mCheckable; }
    // Push buttons clear it and act on `released`.
    void setCheckable(bool checkable) { mCheckable = checkable; }
    bool hasAnalogousValues() const { return mHasAnalogousValues; }
    void setHasAnalogousValues(bool hasAnalogousValues);
    QIcon icon() const { return mIcon; }
    void setIcon(const QIcon& icon);
    // Drawn over the button in the control-surface mapping view.
    QIcon bindingIcon;

    // The image of the present state, at the widget's size.
    QPixmap currentPixmap() const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    QRectF controlRect() const override { return boundingRect(); }
    QPainterPath highlightShape() const override;
    void paintHighlight(QPainter& painter) override;
    QGraphicsItem* controlItem() override { return this; }

public slots:
    void setChecked(bool checked);

signals:
    void pressed(bool checked);
    void released();
    void toggled(bool checked);

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    bool mDown = false;
    bool mChecked = false;
    bool mReadOnly = false;
    bool mInScope = true;
    bool mCheckable = true;
    bool mHasAnalogousValues = false;
    QIcon mIcon;
};

#pragma once

#include "Controls/ControlContext.h"
#include "Controls/FaderHandles.h"

#include <QGraphicsWidget>
#include <QPointer>

class EditableSimpleLabelGraphicsItem;
class FaderBase;
class SimpleLabelGraphicsItem;

// A handle that draws a picture given to it.
class PictureHandle : public SimpleHandle
{
    Q_OBJECT
public:
    using SimpleHandle::SimpleHandle;

    QPixmap picture() const override { return mPicture; }
    void setPicture(const QPixmap& picture);

private:
    QPixmap mPicture;
};

// The bar between two handles, drawn as a stretched picture.
class PictureFillBetween : public FillBetween
{
    Q_OBJECT
public:
    using FillBetween::FillBetween;

    void setPicture(const QPixmap& picture);
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPixmap mPicture;
};

// A range such as the minimum and maximum distance edited on one horizontal fader: a handle for
// each end, a bar between them that drags both, and a value label under each handle.
class MinMaxFaderControl : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    enum Look { DistanceLook = 0, ConditionLook = 1 };

    explicit MinMaxFaderControl(QGraphicsItem* parent = nullptr);

    void setLook(int look);
    int look() const { return mLook; }
    // A RangePropertyAccessor's two ends drive the handles and labels; any other accessor
    // leaves them unbound. The control owns the accessor.
    void setPropertyAccessor(PropertyAccessor* accessor);

    FaderBase* fader() const { return mFader; }
    PictureHandle* minimumHandle() const { return mMinimumHandle; }
    PictureHandle* maximumHandle() const { return mMaximumHandle; }
    PictureFillBetween* bar() const { return mBar; }
    EditableSimpleLabelGraphicsItem* minimumLabel() const { return mMinimumLabel; }
    EditableSimpleLabelGraphicsItem* maximumLabel() const { return mMaximumLabel; }
    SimpleLabelGraphicsItem* dashLabel() const { return mDashLabel; }

public slots:
    void updateFaderBaseDescriptor();
    void placeLabels();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    FaderBase* mFader;
    PictureHandle* mMinimumHandle;
    PictureHandle* mMaximumHandle;
    PictureFillBetween* mBar;
    EditableSimpleLabelGraphicsItem* mMinimumLabel;
    EditableSimpleLabelGraphicsItem* mMaximumLabel;
    SimpleLabelGraphicsItem* mDashLabel;
    QPointer<PropertyAccessor> mAccessor;
    QPointer<PropertyAccessor> mMinimumPart;
    int mLook = DistanceLook;
};

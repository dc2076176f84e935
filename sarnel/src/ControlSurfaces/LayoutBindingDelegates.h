#pragma once

#include "ControlSurfaces/ControlSurfaceBinding.h"

#include <QPointer>

class EditStateObjectOffset;
class GraphicsViewLink;

// Keeps the surface's edits in one undo step while a fader is touched. Remembers its own
// hold, so a touch released while its binding was disconnected is ended when it unbinds.
class ActionCounterBindingDelegate : public ControlSurfaceBindingDelegate
{
    Q_OBJECT
public:
    using ControlSurfaceBindingDelegate::ControlSurfaceBindingDelegate;
    ~ActionCounterBindingDelegate() override;

    bool isHolding() const { return mHolding; }

public slots:
    void bind() override { }
    void unbind() override;
    void setValueFromControl(const QVariant& value) override;

private:
    bool mHolding = false;
};

// A mode button: its light shows whether its group is selected; a press moves through the
// cycle of groups, and a hold group is shown while the button is held.
class BindingGroupBindingDelegate : public ControlSurfaceBindingDelegate
{
    Q_OBJECT
public:
    BindingGroupBindingDelegate(ControlSurfaceBindingGroup* group,
        const QList<ControlSurfaceBindingGroup*>& cycleList, ControlSurfaceBindingGroup* holdGroup = nullptr,
        QObject* parent = nullptr);

public slots:
    void bind() override;
    void unbind() override;
    void setValueFromControl(const QVariant& value) override;
    void handleGroupActivatedChanged();

private:
    ControlSurfaceBindingGroup* cycleMember() const;

    int mIndex = 0;
    QPointer<ControlSurfaceBindingGroup> mGroup;
    QList<QPointer<ControlSurfaceBindingGroup>> mCycleList;
    QPointer<ControlSurfaceBindingGroup> mHoldGroup;
};

// Moves an edit-state offset by a step per press, and per whole turn of a relative control.
class EditStateOffsetBindingDelegate : public ControlSurfaceBindingDelegate
{
    Q_OBJECT
public:
    EditStateOffsetBindingDelegate(
        EditStateObjectOffset* offset, int step, bool stepsDirectly = false, QObject* parent = nullptr);

public slots:
    void bind() override { }
    void setValueFromControl(const QVariant& value) override;
    void setValueFromDeltaControl(const QVariant& value) override;

private:
    QPointer<EditStateObjectOffset> mOffset;
    int mStep;
    bool mStepsDirectly;
    float mAccumulator = 0.0f;
};

// Makes the linked object's position the offset (the strip's effect becomes the current one).
class EditStateOffsetIndexBindingDelegate : public ControlSurfaceBindingDelegate
{
    Q_OBJECT
public:
    EditStateOffsetIndexBindingDelegate(
        ObjectLink* objectLink, EditStateObjectOffset* offset, QObject* parent = nullptr);

public slots:
    void bind() override { }
    void setValueFromControl(const QVariant& value) override;

private:
    QPointer<ObjectLink> mObjectLink;
    QPointer<EditStateObjectOffset> mOffset;
};

// Scrolls or zooms the current graphics view.
class GraphicsViewBindingDelegate : public ControlSurfaceBindingDelegate
{
    Q_OBJECT
public:
    GraphicsViewBindingDelegate(GraphicsViewLink* graphicsViewLink, int action, QObject* parent = nullptr);

public slots:
    void bind() override { }
    void setValueFromControl(const QVariant& value) override;
    void setValueFromDeltaControl(const QVariant& value) override;

private:
    QPointer<GraphicsViewLink> mGraphicsViewLink;
    int mAction;
};

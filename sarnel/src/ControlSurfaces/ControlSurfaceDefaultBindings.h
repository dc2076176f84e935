#pragma once

#include <QList>
#include <QObject>

class ControlSurfaceBinding;
class ControlSurfaceBindingGroup;

// The built-in bindings of one surface: a tree of modes under the group "root".
class ControlSurfaceDefaultBindings : public QObject
{
    Q_OBJECT
public:
    ControlSurfaceDefaultBindings(QObject* surface, QObject* device, QObject* parent = nullptr);

    QObject* surface() const { return mSurface; }
    QObject* device() const { return mDevice; }
    ControlSurfaceBindingGroup* rootGroup() const { return mRootGroup; }
    QList<ControlSurfaceBinding*> allBindings() const;

private:
    // The groups and bindings below the root; the root alone for now.
    void buildLayout();

    QObject* mSurface;
    QObject* mDevice;
    ControlSurfaceBindingGroup* mRootGroup;
};

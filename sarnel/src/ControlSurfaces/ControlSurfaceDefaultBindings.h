#pragma once

#include <QHash>
#include <QList>
#include <QObject>

class ControlSurfaceBinding;
class ControlSurfaceBindingDelegate;
class ControlSurfaceBindingGroup;
class ControlSurfaceDevice;
class LinkGroup;
class LinkGroupObjectsList;
class LinkGroupOffset;

// The built-in bindings of one surface: a tree of modes under the group "root" (track, pan,
// effects, parameters, sends and EQ, navigation, scrubbing and metering), whose links follow
// the current view's objects through link groups. The same for every device kind.
class ControlSurfaceDefaultBindings : public QObject
{
    Q_OBJECT
public:
    ControlSurfaceDefaultBindings(QObject* surface, QObject* device, QObject* parent = nullptr);

    QObject* surface() const { return mSurface; }
    QObject* device() const { return mDevice; }
    ControlSurfaceBindingGroup* rootGroup() const { return mRootGroup; }
    QList<ControlSurfaceBinding*> allBindings() const;
    // A group by its names below the root, "/"-separated ("rootValid/strip/track"); null when
    // there is none.
    ControlSurfaceBindingGroup* group(const QString& path) const;
    // The layout's link groups and object lists by their labels ("stripLinks", "stripsList").
    LinkGroup* linkGroup(const QString& label) const { return mLinkGroups.value(label); }
    LinkGroupObjectsList* objectsList(const QString& label) const { return mObjectLists.value(label); }

private:
    void buildLayout();
    void buildGroups(ControlSurfaceDevice* device);
    void buildStrip(ControlSurfaceDevice* device, int strip);
    void buildDeviceWide(ControlSurfaceDevice* device);

    void addBinding(ControlSurfaceBindingGroup* group, int id, ControlSurfaceBindingDelegate* delegate);
    void bindStripControl(ControlSurfaceBindingGroup* group, int id, int strip, ControlSurfaceBindingDelegate* delegate);
    void addBindingTo(ControlSurfaceBindingGroup* group, QObject* assignment, ControlSurfaceBindingDelegate* delegate);

    QObject* mSurface;
    QObject* mDevice;
    ControlSurfaceBindingGroup* mRootGroup;
    LinkGroupOffset* mZero = nullptr;
    QHash<QString, LinkGroup*> mLinkGroups;
    QHash<QString, LinkGroupObjectsList*> mObjectLists;
};

#pragma once

#include "ControlSurfaces/ControlSurfaceAssignment.h"
#include "WorkspaceWindowEvent.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>

class ControlSurfaceAssignment;
class ControlSurfaceEditState;
class ObjectLink;

// Whether a value from a surface may edit the project now: a workspace window is open, the
// first one shows a project, and that project is neither inside an undoable change nor
// running an operation behind a progress dialog.
bool canApplySurfaceInput();

// What a surface control drives in the tool: a property, a parameter, a selection, a command.
class ControlSurfaceBindingDelegate : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    ControlSurfaceEditState* editState() const { return mEditState; }
    virtual void setEditState(ControlSurfaceEditState* state);

signals:
    void controlValueChanged(const QVariant& value);

public slots:
    // Called when the binding connects; shows the current value on the surface.
    virtual void bind() = 0;
    virtual void unbind();
    virtual void setValueFromControl(const QVariant& value) = 0;
    virtual void setValueFromDeltaControl(const QVariant& value);

protected:
    int valueTextLength() const;
    int coarseStepCount() const;
    int fineStepCount() const;
    int ticksPerStep() const;
    bool isModifierPressed(int modifier) const;
    // Delegates of exactly this class, among all bindings of the surface, whose button is held.
    QList<ControlSurfaceBindingDelegate*> pressedSiblings() const;

private:
    ControlSurfaceEditState* mEditState = nullptr;
};

// Blanks the surface control.
class NullBindingDelegate : public ControlSurfaceBindingDelegate
{
    Q_OBJECT
public:
    using ControlSurfaceBindingDelegate::ControlSurfaceBindingDelegate;
    void bind() override;
    void setValueFromControl(const QVariant&) override {}
};

// Reports a held modifier key to the edit state.
class ModifierBindingDelegate : public ControlSurfaceBindingDelegate
{
    Q_OBJECT
public:
    ModifierBindingDelegate(int modifier, QObject* parent = nullptr);
    int modifier() const { return mModifier; }
    void bind() override {}
    void setValueFromControl(const QVariant& value) override;

private:
    int mModifier;
};

// Sends a workspace-window request (a window command) to the project of the linked object
// when pressed.
class WorkspaceWindowEventBindingDelegate : public ControlSurfaceBindingDelegate
{
    Q_OBJECT
public:
    WorkspaceWindowEventBindingDelegate(ObjectLink* objectLink, const WorkspaceWindowEventRequest& request,
                                        QObject* parent = nullptr);
    ObjectLink* objectLink() const;
    const WorkspaceWindowEventRequest& request() const { return mRequest; }
    void bind() override {}
    void setValueFromControl(const QVariant& value) override;

private:
    QPointer<ObjectLink> mObjectLink;
    WorkspaceWindowEventRequest mRequest;
};

// Joins one surface control to one delegate. Connected exactly while installed (its group is
// active, or it is a custom binding of a surface's collection) and enabled by the controller.
class ControlSurfaceBinding : public QObject
{
    Q_OBJECT
public:
    ControlSurfaceBinding(ControlSurfaceAssignment* assignment, ControlSurfaceBindingDelegate* delegate,
                          QObject* parent = nullptr);
    ~ControlSurfaceBinding() override;

    ControlSurfaceAssignment* assignment() const { return mAssignment; }
    ControlSurfaceBindingDelegate* delegate() const { return mDelegate; }
    bool isConnected() const { return mConnected; }
    bool isEnabled() const { return mEnabled; }
    bool isInstalled() const { return mInstalled; }

    void install();
    void uninstall();
    void setEnabled(bool on);
    void setAssignment(ControlSurfaceAssignment* assignment);

public slots:
    bool setValueFromControl(const QVariant& value);
    bool setValueFromDeltaControl(const QVariant& value);

private:
    void attachAssignment();
    void detachAssignment();

    QPointer<ControlSurfaceAssignment> mAssignment;
    QPointer<ControlSurfaceBindingDelegate> mDelegate;
    QMetaObject::Connection mConnections[3];
    bool mConnected = false;
    bool mEnabled = false;
    bool mInstalled = false;
};

// A node of the tree of modes. Only an active group's bindings are installed; a parent with a
// current child has only that child active, one without has all children active.
class ControlSurfaceBindingGroup : public QObject
{
    Q_OBJECT
public:
    explicit ControlSurfaceBindingGroup(const QString& name, QObject* parent = nullptr);

    QString name() const { return objectName(); }
    bool isActive() const { return mActive; }
    bool isSwitching() const { return mSwitching; }
    ControlSurfaceBindingGroup* currentChild() const { return mCurrentChild; }
    const QList<ControlSurfaceBinding*>& bindings() const { return mBindings; }
    const QList<ControlSurfaceBindingGroup*>& childGroups() const { return mChildGroups; }
    ControlSurfaceBindingGroup* parentGroup() const;

    void addBinding(ControlSurfaceBinding* binding);
    ControlSurfaceBindingGroup* addGroup(const QString& name);
    void selectChild(ControlSurfaceBindingGroup* child);
    void activateTree();
    void deactivateTree();
    QList<ControlSurfaceBindingGroup*> activeChildren() const;
    QList<ControlSurfaceBinding*> allBindings() const;
    bool isSelected() const;
    bool isActiveInTree() const;
    void selectWithAncestors();

signals:
    void activated();
    void deactivated();

public slots:
    // Selects this group in its parent.
    void activate();

private:
    QList<ControlSurfaceBinding*> mBindings;
    QList<ControlSurfaceBindingGroup*> mChildGroups;
    QPointer<ControlSurfaceBindingGroup> mCurrentChild;
    bool mActive = false;
    bool mSwitching = false;
};

// Keeps the target group selected while any dependant group is active: whenever a sibling of
// the target takes over, or a dependant group activates, the target is selected again.
class ControlSurfaceBindingGroupDependency : public QObject
{
    Q_OBJECT
public:
    ControlSurfaceBindingGroupDependency(ControlSurfaceBindingGroup* target,
                                         const QSet<ControlSurfaceBindingGroup*>& dependantGroups,
                                         QObject* parent = nullptr);

public slots:
    void activateGroupIfDependantGroupIsActive();

private:
    QPointer<ControlSurfaceBindingGroup> mTarget;
    QSet<ControlSurfaceBindingGroup*> mDependants;
    bool mRunning = false;
};

/*
 * Declares the lists through which link groups reach the current view. The common base follows the
 * view and holds the connectors; a subclass adds its signals to them in its constructor and says
 * which objects it stands for. Lists of one object derive from SingleObjectList and implement just
 * object(), from which objects() is built.
 */
#pragma once

#include "ControlSurfaces/LinkGroup.h"

class ControlSurfaceViewDelegate;
class EditorContext;
class ManagedObjectSelectionModel;
class Mixer;
class ObjectConnectorHelper;

// The objects of the current view for link groups: it follows the current view delegate,
// that delegate's selection model and editor context, and the context's mixer.
class ControlSurfaceViewDelegateObjectList : public LinkGroupObjectsList
{
    Q_OBJECT
public:
    explicit ControlSurfaceViewDelegateObjectList(QObject* parent = nullptr);

    // Ignores the object and returns the model of the context's editor view, or null.
    BulkEditModel* bulkEditModel(QObject* object) const override;

    ControlSurfaceViewDelegate* viewDelegate() const;
    ManagedObjectSelectionModel* selectionModel() const;
    EditorContext* editorContext() const;
    Mixer* mixer() const;

public slots:
    // Takes over the delegate that is current already, as the switcher signals only later changes.
    void initViewDelegate();
    void setViewDelegate(ControlSurfaceViewDelegate* delegate);
    // Runs when the followed delegate is given a context, also if it is the same one again.
    void setEditorContext(EditorContext* context);

protected:
    // Protected so that subclass constructors can add connections; the senders are set by the base
    // class alone.
    ObjectConnectorHelper* mDelegateConnector;
    ObjectConnectorHelper* mSelectionConnector;
    ObjectConnectorHelper* mContextConnector;
    ObjectConnectorHelper* mMixerConnector;
};

// A list of at most one object.
class SingleObjectList : public ControlSurfaceViewDelegateObjectList
{
    Q_OBJECT
public:
    using ControlSurfaceViewDelegateObjectList::ControlSurfaceViewDelegateObjectList;
    QList<QObject*> objects() const override;
    // Null means that the list is empty.
    virtual QObject* object() const = 0;
};

// The strips the current view shows.
class StripsObjectList : public ControlSurfaceViewDelegateObjectList
{
    Q_OBJECT
public:
    explicit StripsObjectList(QObject* parent = nullptr);
    QList<QObject*> objects() const override;
    // Null for the master bus, otherwise the context's snapshot in view.
    ManagedObject* snapshot(QObject* object) const override;
};

// The current object of the selection model, paired with the snapshot in the deck.
class CurrentObjectList : public SingleObjectList
{
    Q_OBJECT
public:
    explicit CurrentObjectList(QObject* parent = nullptr);
    QObject* object() const override;
    ManagedObject* snapshot(QObject* object) const override;
};

// The parameter the editor context has in view.
class CurrentParameterObjectList : public SingleObjectList
{
    Q_OBJECT
public:
    explicit CurrentParameterObjectList(QObject* parent = nullptr);
    QObject* object() const override;
};

// The graphics view the editor context has in view.
class GraphicsViewObjectList : public SingleObjectList
{
    Q_OBJECT
public:
    explicit GraphicsViewObjectList(QObject* parent = nullptr);
    QObject* object() const override;
};

// The master bus of the context's mixer.
class MasterBusObjectList : public SingleObjectList
{
    Q_OBJECT
public:
    using SingleObjectList::SingleObjectList;
    QObject* object() const override;
};

// The workspace of the context's mixer.
class WorkspaceObjectList : public SingleObjectList
{
    Q_OBJECT
public:
    using SingleObjectList::SingleObjectList;
    QObject* object() const override;
};

class SelectionModelObjectList : public SingleObjectList
{
    Q_OBJECT
public:
    using SingleObjectList::SingleObjectList;
    QObject* object() const override;
};

class EditorContextObjectList : public SingleObjectList
{
    Q_OBJECT
public:
    using SingleObjectList::SingleObjectList;
    QObject* object() const override;
};

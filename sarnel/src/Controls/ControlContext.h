#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>

class BulkEditModel;
class EditorContext;
class EditorView;
class Event;
class ManagedObjectSelectionModel;
class MixerStripPropertyFlipLogic;
class Snapshot;
class ControlContextUpdater;

// What a control's editor currently shows: the event, the snapshot edits go into, the bulk-edit
// model, the selection model and the mixer's flip logic. Panels and controls carry it as a
// further base; a host registers the clients it creates as children, and setting the context on
// the root of a tree sets it on the whole tree. Each client also follows the editor context's
// event and snapshot changes on its own.
class ControlContext
{
public:
    // A fixed underlying type: a source outside the three (from a caller or a script) is a valid
    // value that means no snapshot, not undefined behaviour.
    enum SnapshotSource : int
    {
        SnapshotInView = 0,
        SnapshotInDeck = 1,
        NoSnapshot = 2,
    };

    ControlContext();
    virtual ~ControlContext();

    ControlContext(const ControlContext&) = delete;
    ControlContext& operator=(const ControlContext&) = delete;

    // An EditorContext or an EditorView (or null); runs every hook, then sets the children.
    void setContext(QObject* context, SnapshotSource source = SnapshotInView);
    // Registers a child and hands it this client's context and source at once; a destroyed
    // child drops out by itself.
    void addChild(ControlContext* child);
    void removeChild(ControlContext* child);

    QObject* context() const { return mContext; }
    SnapshotSource snapshotSource() const { return mSource; }
    EditorContext* editorContext() const;
    EditorView* editorView() const;
    Event* event() const;
    Snapshot* snapshot() const;
    BulkEditModel* bulkEditModel() const;
    ManagedObjectSelectionModel* editorSelectionModel() const;
    MixerStripPropertyFlipLogic* mixerStripPropertyFlipLogic() const;

    virtual void updateEditorContext(EditorContext* context) { Q_UNUSED(context); }
    virtual void updateBulkEditModel(BulkEditModel* model) { Q_UNUSED(model); }
    virtual void updateEditorSelectionModel(ManagedObjectSelectionModel* model) { Q_UNUSED(model); }
    virtual void updateEvent(Event* event) { Q_UNUSED(event); }
    virtual void updateSnapshot(Snapshot* snapshot) { Q_UNUSED(snapshot); }
    virtual void updatePropertyFlipLogic(MixerStripPropertyFlipLogic* logic) { Q_UNUSED(logic); }

private:
    friend class ControlContextUpdater;

    QPointer<QObject> mContext;
    SnapshotSource mSource = SnapshotInView;
    ControlContextUpdater* mUpdater;
    QSet<ControlContext*> mChildren;
};

// Every client's meta-object answers this cast name with its ControlContext part, so that
// qobject_cast finds the context of any QObject client.
Q_DECLARE_INTERFACE(ControlContext, "ControlContext")

// Receives the editor context's signals for its client, which is no QObject.
class ControlContextUpdater : public QObject
{
    Q_OBJECT
public:
    explicit ControlContextUpdater(ControlContext* owner);

public slots:
    void updateEvent(Event* event);
    void updateSnapshotInView(Snapshot* snapshot);
    void updateSnapshotInDeck(Snapshot* snapshot);
    void removeChildForSender();

private:
    friend class ControlContext;
    ControlContext* mOwner;
};

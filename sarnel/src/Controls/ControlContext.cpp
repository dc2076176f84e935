/*
 * Resolves what a client shows from one stored QObject pointer, which may be an editor context, a
 * bare view or null. setContext() moves the signal connections, stores the pointer and source,
 * runs the hooks and then recurses into the children. After that, the updater turns editor signals
 * into calls of its owner's hooks. The getters cache nothing and ask the context on each call.
 */
#include "Controls/ControlContext.h"

#include "Editor/EditorContext.h"
#include "EditorView.h"
#include "Model/Snapshot.h"

ControlContext::ControlContext()
    : mUpdater(new ControlContextUpdater(this))
{
}

ControlContext::~ControlContext()
{
    // Deleting the updater emits destroyed(), which makes a parent drop this child from its set.
    delete mUpdater;
}

EditorContext* ControlContext::editorContext() const
{
    return qobject_cast<EditorContext*>(mContext.data());
}

EditorView* ControlContext::editorView() const
{
    // With an editor context the view comes from it; otherwise the stored object may itself be the
    // view, which then gives models but no event or snapshot.
    if (EditorContext* context = editorContext())
        return context->editorView();
    return qobject_cast<EditorView*>(mContext.data());
}

Event* ControlContext::event() const
{
    EditorContext* context = editorContext();
    return context ? context->event() : nullptr;
}

Snapshot* ControlContext::snapshot() const
{
    EditorContext* context = editorContext();
    if (!context)
        return nullptr;
    switch (mSource) {
    case SnapshotInView:
        return context->snapshotInView();
    case SnapshotInDeck:
        return context->snapshotInDeck();
    default:
        return nullptr;
    }
}

BulkEditModel* ControlContext::bulkEditModel() const
{
    EditorView* view = editorView();
    return view ? view->bulkEditModel() : nullptr;
}

ManagedObjectSelectionModel* ControlContext::editorSelectionModel() const
{
    EditorView* view = editorView();
    return view ? view->editorSelectionModel() : nullptr;
}

MixerStripPropertyFlipLogic* ControlContext::mixerStripPropertyFlipLogic() const
{
    EditorContext* context = editorContext();
    if (!context || context->editorTypeInView() != EditorContext::MixingDeskEditor)
        return nullptr;
    return context->propertyFlipLogic();
}

void ControlContext::setContext(QObject* context, SnapshotSource source)
{
    // This must run before mContext is replaced, as the old context can't be found afterwards. It
    // also keeps setting the same context twice from doubling the connections.
    if (EditorContext* old = editorContext())
        QObject::disconnect(old, nullptr, mUpdater, nullptr);
    mContext = context;
    mSource = source;
    if (EditorContext* current = editorContext()) {
        QObject::connect(current, &EditorContext::eventChanged, mUpdater, &ControlContextUpdater::updateEvent);
        QObject::connect(
            current, &EditorContext::snapshotInViewChanged, mUpdater, &ControlContextUpdater::updateSnapshotInView);
        QObject::connect(
            current, &EditorContext::snapshotInDeckChanged, mUpdater, &ControlContextUpdater::updateSnapshotInDeck);
    }
    updateEditorContext(editorContext());
    updateBulkEditModel(bulkEditModel());
    updateEditorSelectionModel(editorSelectionModel());
    updateEvent(event());
    updateSnapshot(snapshot());
    updatePropertyFlipLogic(mixerStripPropertyFlipLogic());
    // The loop runs over a copy, so a hook that adds or removes children here doesn't disturb the
    // iteration.
    const QSet<ControlContext*> children = mChildren;
    for (ControlContext* child : children)
        child->setContext(context, source);
}

void ControlContext::addChild(ControlContext* child)
{
    mChildren.insert(child);
    // The child need not be a QObject, so its updater signals its end; the unique connection keeps
    // a repeated addChild() from connecting twice.
    QObject::connect(child->mUpdater, &QObject::destroyed, mUpdater, &ControlContextUpdater::removeChildForSender,
        Qt::UniqueConnection);
    child->setContext(mContext, mSource);
}

void ControlContext::removeChild(ControlContext* child)
{
    mChildren.remove(child);
    QObject::disconnect(child->mUpdater, nullptr, mUpdater, nullptr);
}

ControlContextUpdater::ControlContextUpdater(ControlContext* owner)
    : mOwner(owner)
{
}

void ControlContextUpdater::updateEvent(Event* event)
{
    mOwner->updateEvent(event);
}

void ControlContextUpdater::updateSnapshotInView(Snapshot* snapshot)
{
    // Both snapshot signals are connected whatever the source, so the one that mSource doesn't
    // select is dropped here.
    if (mOwner->mSource == ControlContext::SnapshotInView)
        mOwner->updateSnapshot(snapshot);
}

void ControlContextUpdater::updateSnapshotInDeck(Snapshot* snapshot)
{
    if (mOwner->mSource == ControlContext::SnapshotInDeck)
        mOwner->updateSnapshot(snapshot);
}

void ControlContextUpdater::removeChildForSender()
{
    // The sender is being destroyed: only its address is still good.
    QObject* sender = this->sender();
    for (auto it = mOwner->mChildren.begin(); it != mOwner->mChildren.end();) {
        // The child's destructor is still running at this point, so its mUpdater can be read and
        // still holds the sender's address.
        if (static_cast<QObject*>((*it)->mUpdater) == sender)
            it = mOwner->mChildren.erase(it);
        else
            ++it;
    }
}

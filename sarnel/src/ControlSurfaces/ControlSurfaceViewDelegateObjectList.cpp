/*
 * Supplies link groups with objects taken from whichever view is current. The switcher's signal
 * leads to setViewDelegate, which points four connectors at the delegate, its selection model, its
 * editor context and the context's mixer, and then emits objectsChanged. The connectors are also
 * the only store of these objects, since the getters read the sender back. Subclasses register on
 * the connectors the signals that alter their result, and compute that result afresh on each call
 * to objects(), so announcing a change is enough and no cache needs clearing.
 */
#include "ControlSurfaces/ControlSurfaceViewDelegateObjectList.h"

#include "ControlSurfaces/ControlSurfaceViewDelegate.h"
#include "Editor/EditorContext.h"
#include "EditorView.h"
#include "Framework/ObjectConnectorHelper.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/AudioTrack.h"
#include "Model/Event.h"
#include "Model/EventMixer.h"
#include "Model/Mixer.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerStrip.h"
#include "Model/Parameter.h"
#include "Model/Snapshot.h"

#include <QGraphicsView>
#include <QTimer>

ControlSurfaceViewDelegateObjectList::ControlSurfaceViewDelegateObjectList(QObject* parent)
    : LinkGroupObjectsList(parent)
    , mDelegateConnector(new ObjectConnectorHelper(this))
    , mSelectionConnector(new ObjectConnectorHelper(this))
    , mContextConnector(new ObjectConnectorHelper(this))
    , mMixerConnector(new ObjectConnectorHelper(this))
{
    connect(ControlSurfaceViewDelegateSwitcher::instance(),
        &ControlSurfaceViewDelegateSwitcher::currentViewDelegateChanaged, this,
        &ControlSurfaceViewDelegateObjectList::setViewDelegate);
    // Deferred to the event loop, because the subclass constructors have yet to register their
    // connections and the first objectsChanged should come from a fully built list.
    QTimer::singleShot(0, this, &ControlSurfaceViewDelegateObjectList::initViewDelegate);
    // These signatures are plain strings, so renaming the signal or the slot still compiles but
    // leaves the two unconnected.
    mDelegateConnector->addConnection(
        SIGNAL(editorContextChanged(EditorContext*)), this, SLOT(setEditorContext(EditorContext*)));
}

ControlSurfaceViewDelegate* ControlSurfaceViewDelegateObjectList::viewDelegate() const
{
    return qobject_cast<ControlSurfaceViewDelegate*>(mDelegateConnector->sender());
}

ManagedObjectSelectionModel* ControlSurfaceViewDelegateObjectList::selectionModel() const
{
    return qobject_cast<ManagedObjectSelectionModel*>(mSelectionConnector->sender());
}

EditorContext* ControlSurfaceViewDelegateObjectList::editorContext() const
{
    return qobject_cast<EditorContext*>(mContextConnector->sender());
}

Mixer* ControlSurfaceViewDelegateObjectList::mixer() const
{
    return qobject_cast<Mixer*>(mMixerConnector->sender());
}

BulkEditModel* ControlSurfaceViewDelegateObjectList::bulkEditModel(QObject* object) const
{
    Q_UNUSED(object);
    EditorContext* context = editorContext();
    // The same model serves every object of the list. It is null while there is no context or the
    // context has no editor view.
    return context && context->editorView() ? context->editorView()->bulkEditModel() : nullptr;
}

void ControlSurfaceViewDelegateObjectList::initViewDelegate()
{
    setViewDelegate(ControlSurfaceViewDelegateSwitcher::instance()->currentDelegate());
}

void ControlSurfaceViewDelegateObjectList::setViewDelegate(ControlSurfaceViewDelegate* delegate)
{
    // All four senders are replaced before the signal goes out, so that a listener calling
    // objects() does not see the new delegate paired with the old mixer.
    mDelegateConnector->setSender(delegate);
    mSelectionConnector->setSender(delegate ? delegate->selectionModel() : nullptr);
    EditorContext* context = delegate ? delegate->editorContext() : nullptr;
    mContextConnector->setSender(context);
    mMixerConnector->setSender(context ? context->mixer() : nullptr);
    emit objectsChanged();
}

void ControlSurfaceViewDelegateObjectList::setEditorContext(EditorContext* context)
{
    // The delegate stays the same here, so its selection model is left alone and only the context
    // and what hangs from it are replaced.
    mContextConnector->setSender(context);
    mMixerConnector->setSender(context ? context->mixer() : nullptr);
    emit objectsChanged();
}

QList<QObject*> SingleObjectList::objects() const
{
    QObject* one = object();
    // A missing object gives an empty list, not a list holding a null pointer.
    return one ? QList<QObject*> { one } : QList<QObject*>();
}

// The lists

StripsObjectList::StripsObjectList(QObject* parent)
    : ControlSurfaceViewDelegateObjectList(parent)
{
    mContextConnector->addConnection(SIGNAL(filterChanged()), this, SIGNAL(objectsChanged()));
    // The strips stay the same when the snapshot in view changes, but the result of snapshot()
    // does not, so the list has to be announced as changed too.
    mContextConnector->addConnection(
        SIGNAL(snapshotInViewChanged(Snapshot*)), this, SIGNAL(objectsChanged()));
    mMixerConnector->addConnection(SIGNAL(routingChangedCompressed()), this, SIGNAL(objectsChanged()));
}

QList<QObject*> StripsObjectList::objects() const
{
    QList<QObject*> strips;
    Mixer* shown = mixer();
    EditorContext* context = editorContext();
    if (!shown || !context)
        return strips;
    // An event mixer shows the audio tracks of an event in place of its strips, and the context's
    // filter is not applied to them. The event comes from the master bus if there is one,
    // otherwise from the mixer itself; with no event the list is empty.
    if (auto* eventMixer = qobject_cast<EventMixer*>(shown)) {
        MixerMaster* master = eventMixer->masterBus();
        Event* event = master ? master->event() : eventMixer->event();
        for (AudioTrack* track : event ? event->audioTracks() : QList<AudioTrack*>())
            strips.append(track);
        return strips;
    }
    for (MixerStrip* strip : shown->mixerStrips()) {
        // Inputs are left out whatever the filter says. Of an input, a filtered-out strip and a
        // third strip that is neither, only the third is listed.
        if (!qobject_cast<MixerInput*>(strip) && !context->isFilteredOut(strip))
            strips.append(strip);
    }
    return strips;
}

ManagedObject* StripsObjectList::snapshot(QObject* object) const
{
    EditorContext* context = editorContext();
    Mixer* shown = mixer();
    // The master bus has no snapshot here, and neither has any object while no context is set.
    if (!context || (shown && object == shown->masterBus()))
        return nullptr;
    return context->snapshotInView();
}

CurrentObjectList::CurrentObjectList(QObject* parent)
    : SingleObjectList(parent)
{
    mSelectionConnector->addConnection(
        SIGNAL(currentChanged(ManagedObject*, ManagedObject*)), this, SIGNAL(objectsChanged()));
    // Needed for snapshot(), which answers with the snapshot in the deck; the current object
    // itself does not depend on it.
    mContextConnector->addConnection(
        SIGNAL(snapshotInDeckChanged(Snapshot*)), this, SIGNAL(objectsChanged()));
}

QObject* CurrentObjectList::object() const
{
    ManagedObjectSelectionModel* model = selectionModel();
    return model ? model->current() : nullptr;
}

ManagedObject* CurrentObjectList::snapshot(QObject* object) const
{
    Q_UNUSED(object);
    EditorContext* context = editorContext();
    // The deck's snapshot, unlike the strips, which use the snapshot in view.
    return context ? context->snapshotInDeck() : nullptr;
}

CurrentParameterObjectList::CurrentParameterObjectList(QObject* parent)
    : SingleObjectList(parent)
{
    mContextConnector->addConnection(
        SIGNAL(parameterInViewChanged(Parameter*)), this, SIGNAL(objectsChanged()));
}

QObject* CurrentParameterObjectList::object() const
{
    EditorContext* context = editorContext();
    return context ? static_cast<QObject*>(context->parameterInView()) : nullptr;
}

GraphicsViewObjectList::GraphicsViewObjectList(QObject* parent)
    : SingleObjectList(parent)
{
    mContextConnector->addConnection(
        SIGNAL(graphicsViewInViewChanged(QGraphicsView*)), this, SIGNAL(objectsChanged()));
}

QObject* GraphicsViewObjectList::object() const
{
    EditorContext* context = editorContext();
    return context ? context->graphicsViewInView() : nullptr;
}

QObject* MasterBusObjectList::object() const
{
    // No connection is registered for the master bus itself: the list is announced again when the
    // delegate or its context is set.
    Mixer* shown = mixer();
    return shown ? shown->masterBus() : nullptr;
}

QObject* WorkspaceObjectList::object() const
{
    Mixer* shown = mixer();
    return shown ? shown->workspace() : nullptr;
}

QObject* SelectionModelObjectList::object() const
{
    // The model itself is the listed object, not what is selected in it.
    return selectionModel();
}

QObject* EditorContextObjectList::object() const
{
    return editorContext();
}

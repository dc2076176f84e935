/*
 * Holds what one editor shows and announces changes, so that panes can follow it by signal.
 * Several setters return early when the value is unchanged, and otherwise store it and then emit;
 * putting a snapshot in view also makes it the context's event. Showing an event takes a use of
 * its runtime twin's instance, which is given back when the event is replaced or the context is
 * destroyed. The setters of the parameter and the snapshot in view are guarded against receivers
 * that set the same item again.
 */
#include "EditorContext.h"

#include "EditorView.h"
#include "Editor/EditorWidget.h"
#include "Editor/MixerStripFilter.h"
#include "Editor/MixerStripPropertyFlipLogic.h"
#include "Model/Event.h"
#include "Model/Mixer.h"
#include "Model/Parameter.h"
#include "Model/Runtime/RuntimeEvent.h"
#include "Model/Snapshot.h"
#include "Model/Timeline.h"
#include "Model/UiMixerView.h"

#include <QGraphicsView>
#include <QSet>

namespace {

// Both travel through queued connections between the panes.
const int sEditorContextType = qRegisterMetaType<EditorContext*>("EditorContext*");
const int sEditorTypeType = qRegisterMetaType<EditorContext::EditorType>("EditorContext::EditorType");

// Contexts whose setter of one item is running: a receiver that sets the same item of the same
// context again is ignored. Process-wide and GUI-thread only, guarding nested calls.
class ReentryGuard
{
public:
    ReentryGuard(QSet<const EditorContext*>& running, const EditorContext* context)
        : mRunning(running)
        , mContext(context)
        , mEntered(!running.contains(context))
    {
        if (mEntered)
            mRunning.insert(context);
    }
    ~ReentryGuard()
    {
        // An inner guard that did not enter must leave the mark alone, or the outer setter would
        // be open again while it is still running.
        if (mEntered)
            mRunning.remove(mContext);
    }
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;

    bool entered() const { return mEntered; }

private:
    QSet<const EditorContext*>& mRunning;
    const EditorContext* mContext;
    bool mEntered;
};

// There is one set for each guarded item, so a receiver of a parameter change can still set the
// snapshot, and the other way round.
QSet<const EditorContext*>& parameterSetters()
{
    static QSet<const EditorContext*> running;
    return running;
}

QSet<const EditorContext*>& snapshotSetters()
{
    static QSet<const EditorContext*> running;
    return running;
}

} // namespace

EditorContext::EditorContext(Mixer* mixer, EditorWidget* editorWidget)
    : QObject(editorWidget)
    , mEditorWidget(editorWidget)
    , mEditorView(editorWidget ? editorWidget->editorView() : nullptr)
    , mMixer(mixer)
    , mMixerStripFilter(new MixerStripFilter(this))
    , mPropertyFlipLogic(new MixerStripPropertyFlipLogic(mEditorView ? mEditorView->bulkEditModel() : nullptr, this))
{
    Q_UNUSED(sEditorContextType)
    Q_UNUSED(sEditorTypeType)
    connect(mMixerStripFilter, &MixerStripFilter::filterChanged, this, &EditorContext::filterChanged);
}

EditorContext::~EditorContext()
{
    // The event goes first, which gives back its instance use. The null signals that follow tell
    // panes to let go of the rest, and the mixer is released last.
    setEvent(nullptr);
    if (mUiMixerView) {
        mUiMixerView.reset();
        emit uiMixerViewChanged(nullptr);
        mMixerStripFilter->setUiMixerView(nullptr);
    }
    setParameterInView(nullptr);
    setSnapshotInView(nullptr);
    if (mSnapshotInDeck) {
        mSnapshotInDeck.reset();
        emit snapshotInDeckChanged(nullptr);
    }
    if (mGraphicsViewInView)
        disconnect(mGraphicsViewInView, nullptr, this, nullptr);
    mGraphicsViewInView = nullptr;
    emit graphicsViewInViewChanged(nullptr);
    mSnappedObject.reset();
    mMixer.reset();
}

// The static casts in these accessors hold because each pointer is filled only from a constructor
// or setter parameter of the type it is cast to.
Mixer* EditorContext::mixer() const
{
    return static_cast<Mixer*>(mMixer.data());
}

Event* EditorContext::event() const
{
    return static_cast<Event*>(mEvent.data());
}

UiMixerView* EditorContext::uiMixerView() const
{
    return static_cast<UiMixerView*>(mUiMixerView.data());
}

Parameter* EditorContext::parameterInView() const
{
    return static_cast<Parameter*>(mParameterInView.data());
}

Snapshot* EditorContext::snapshotInView() const
{
    return static_cast<Snapshot*>(mSnapshotInView.data());
}

Snapshot* EditorContext::snapshotInDeck() const
{
    return static_cast<Snapshot*>(mSnapshotInDeck.data());
}

void EditorContext::setEvent(Event* event)
{
    if (event == this->event())
        return;
    // mEvent still holds the former event here, so its twin can be reached to give back the use
    // taken when the event was shown.
    if (Event* previous = this->event()) {
        if (RuntimeEvent* twin = previous->runtimeEvent())
            twin->releaseEventInstance();
    }
    mEvent = event;
    emit eventChanged(event);
    if (!event)
        return;
    // The use count is read before this context takes its own use below; the other order would
    // hide that it is the first. An event without a twin is fitted each time it is set and takes
    // no use.
    RuntimeEvent* twin = event->runtimeEvent();
    // The first editor to show the event fits its timeline before the audition starts.
    if (!twin || twin->instanceUseCount() == 0) {
        if (Timeline* timeline = event->timeline())
            timeline->adjustLengthToFitContents();
    }
    if (twin)
        twin->acquireEventInstance();
}

void EditorContext::setUiMixerView(UiMixerView* view)
{
    if (view == uiMixerView())
        return;
    mUiMixerView = view;
    emit uiMixerViewChanged(view);
    mMixerStripFilter->setUiMixerView(view);
}

void EditorContext::setParameterInView(Parameter* parameter)
{
    const ReentryGuard guard(parameterSetters(), this);
    // A nested call is dropped, not deferred: the parameter of the outer call stands.
    if (!guard.entered() || parameter == parameterInView())
        return;
    mParameterInView = parameter;
    emit parameterInViewChanged(parameter);
}

void EditorContext::setSnapshotInView(Snapshot* snapshot)
{
    const ReentryGuard guard(snapshotSetters(), this);
    if (!guard.entered() || snapshot == snapshotInView())
        return;
    mSnapshotInView = snapshot;
    emit snapshotInViewChanged(snapshot);
    // Receivers of snapshotInViewChanged still see the former event, as it changes only here.
    // Taking a snapshot out of view clears the event too. The guard is still held, so receivers of
    // eventChanged cannot change the snapshot either.
    setEvent(snapshot);
}

void EditorContext::setSnapshotInDeck(Snapshot* snapshot)
{
    if (snapshot == snapshotInDeck())
        return;
    mSnapshotInDeck = snapshot;
    emit snapshotInDeckChanged(snapshot);
}

void EditorContext::setEditorTypeInView(EditorContext::EditorType type)
{
    // Emits even when the type is the same: EditorWidget turns its page on this signal, and a new
    // context already starts with MixingDeskEditor.
    mEditorTypeInView = type;
    emit editorTypeInViewChanged(type);
}

void EditorContext::setGraphicsViewInView(QGraphicsView* view)
{
    // Without this, the former view's destroyed signal would later clear whichever view had taken
    // its place.
    if (mGraphicsViewInView)
        disconnect(mGraphicsViewInView, nullptr, this, nullptr);
    mGraphicsViewInView = view;
    if (view)
        connect(view, &QObject::destroyed, this, &EditorContext::clearGraphicsViewInView);
    emit graphicsViewInViewChanged(view);
}

// Called when the view in view is destroyed, so that the plain pointer is dropped before anyone
// can use it again.
void EditorContext::clearGraphicsViewInView()
{
    setGraphicsViewInView(nullptr);
}

void EditorContext::setSnapped(ManagedObject* object, double position)
{
    mSnappedObject = object;
    mSnappedPosition = position;
    emit snappedChanged();
}

void EditorContext::clearSnapped()
{
    mSnappedObject.reset();
    // The 0.0 is no marker; only a null snappedObject() tells that nothing is snapped.
    mSnappedPosition = 0.0;
    emit snappedChanged();
}

bool EditorContext::isFilteredOut(MixerStrip* strip) const
{
    return mMixerStripFilter->isFilteredOut(strip);
}

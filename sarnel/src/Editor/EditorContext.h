#pragma once

#include "ManagedObjectPtr.h"

#include <QMetaType>
#include <QObject>
#include <QPointF>

class EditorView;
class EditorWidget;
class Event;
class ManagedObject;
class Mixer;
class MixerStrip;
class MixerStripFilter;
class MixerStripPropertyFlipLogic;
class Parameter;
class QGraphicsView;
class Snapshot;
class UiMixerView;

// What one editor of an editor widget shows: the event (or the snapshot, which is an event),
// the mixer view, the parameter in view, the snapshot in the deck, the page shown, the
// graphics view in view and the position an item snaps to. Panes follow the context through
// its change signals; it owns no view and only holds references (retaining the model objects)
// and relays changes. Every context that shows an event holds one use of the event's
// audition instance.
class EditorContext : public QObject
{
    Q_OBJECT
public:
    enum EditorType
    {
        MultiTrackEditor = 0,
        MixingDeskEditor = 1,
    };
    Q_ENUM(EditorType)

    EditorContext(Mixer* mixer, EditorWidget* editorWidget);
    ~EditorContext() override;

    EditorWidget* editorWidget() const { return mEditorWidget; }
    EditorView* editorView() const { return mEditorView; }
    Mixer* mixer() const;
    MixerStripFilter* mixerStripFilter() const { return mMixerStripFilter; }
    MixerStripPropertyFlipLogic* propertyFlipLogic() const { return mPropertyFlipLogic; }
    Event* event() const;
    // The profiler session the context's window shows; null for any other editor.
    ManagedObject* profilerSession() const { return mProfilerSession.data(); }
    void setProfilerSession(ManagedObject* session) { mProfilerSession = session; }
    UiMixerView* uiMixerView() const;
    Parameter* parameterInView() const;
    Snapshot* snapshotInView() const;
    Snapshot* snapshotInDeck() const;
    ManagedObject* snappedObject() const { return mSnappedObject.data(); }
    // Meaningful only while an object is snapped.
    double snappedPosition() const { return mSnappedPosition; }
    EditorType editorTypeInView() const { return mEditorTypeInView; }
    QGraphicsView* graphicsViewInView() const { return mGraphicsViewInView; }

    // An item dragged in an editor snaps to the position on the object's axis; views draw
    // the snap indicator there until it is cleared.
    void setSnapped(ManagedObject* object, double position);
    void clearSnapped();
    // The context's strip filter hides the strip.
    bool isFilteredOut(MixerStrip* strip) const;

public slots:
    void setEvent(Event* event);
    void setUiMixerView(UiMixerView* view);
    void setParameterInView(Parameter* parameter);
    void setSnapshotInView(Snapshot* snapshot);
    void setSnapshotInDeck(Snapshot* snapshot);
    void setEditorTypeInView(EditorContext::EditorType type);
    void setGraphicsViewInView(QGraphicsView* view);

signals:
    void eventChanged(Event* event);
    void uiMixerViewChanged(UiMixerView* view);
    void parameterInViewChanged(Parameter* parameter);
    void snapshotInViewChanged(Snapshot* snapshot);
    void snapshotInDeckChanged(Snapshot* snapshot);
    void editorTypeInViewChanged(EditorContext::EditorType type);
    void graphicsViewInViewChanged(QGraphicsView* view);
    void filterChanged();
    void snappedChanged();

private slots:
    void clearGraphicsViewInView();

private:
    EditorWidget* mEditorWidget;
    EditorView* mEditorView;
    ManagedObjectPtr mMixer;
    MixerStripFilter* mMixerStripFilter;
    MixerStripPropertyFlipLogic* mPropertyFlipLogic;
    ManagedObjectPtr mEvent;
    ManagedObjectPtr mProfilerSession;
    ManagedObjectPtr mUiMixerView;
    ManagedObjectPtr mParameterInView;
    ManagedObjectPtr mSnapshotInView;
    ManagedObjectPtr mSnapshotInDeck;
    ManagedObjectPtr mSnappedObject;
    double mSnappedPosition = 0.0;
    EditorType mEditorTypeInView = MixingDeskEditor;
    QGraphicsView* mGraphicsViewInView = nullptr;
};

Q_DECLARE_METATYPE(EditorContext*)

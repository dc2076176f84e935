#pragma once

#include "EditorView.h"
#include "ManagedObjectPtr.h"

#include <QMetaType>

class DeckStackWidget;
class EditorBirdsEyeWidget;
class EditorPaneLayout;
class EditorViewsTabWidget;
class EditorWidget;
class EffectsDeckTab;
class Event;
class ManagedObject;
class ProfilerBrowserController;
class PropertiesOverviewWidget;
class QGraphicsItem;

// One recorded instance of an event (instances are numbered per event from 0); -1 names the
// event without an instance. Holds its event.
class EventInstanceSelection
{
public:
    EventInstanceSelection() = default;
    EventInstanceSelection(ManagedObject* event, int instance);

    ManagedObject* event() const { return mEvent.data(); }
    int instance() const { return mInstance; }

    bool operator==(const EventInstanceSelection& other) const
    {
        return mEvent.data() == other.mEvent.data() && mInstance == other.mInstance;
    }
    bool operator!=(const EventInstanceSelection& other) const { return !(*this == other); }

private:
    ManagedObjectPtr mEvent;
    int mInstance = -1;
};
Q_DECLARE_METATYPE(EventInstanceSelection)

// The central view of the "Profiler" window: the sessions browser, the session editor with its
// overview strip, the properties overview (3D view, snapshot activity) and the deck. It owns the
// one selection the profiler's panes share, an event instance, and keeps it in step with the
// track selected in the session editor.
class ProfilerView : public EditorView
{
    Q_OBJECT
public:
    explicit ProfilerView(ManagedObjectDataSet* dataSet, QWidget* parent = nullptr);
    ~ProfilerView() override;

    EventInstanceSelection eventSelection() const { return mSelection; }

    EditorPaneLayout* paneLayout() const { return mPaneLayout; }
    ProfilerBrowserController* browserController() const { return mBrowserController; }
    EditorViewsTabWidget* editorTabWidget() const { return mEditorTabs; }
    EditorWidget* editorWidget() const;
    EditorBirdsEyeWidget* birdsEyeWidget() const { return mBirdsEye; }
    PropertiesOverviewWidget* propertiesOverview() const { return mOverview; }
    EffectsDeckTab* deckTab() const { return mDeckTab; }
    DeckStackWidget* deckStack() const { return mDeckStack; }

signals:
    void eventSelectionChanged(EventInstanceSelection selection);

public slots:
    void setEventSelection(EventInstanceSelection selection);
    // The selection follows the track made current in the editor.
    void updateEventSelection();
    // The editor makes the selected event's track current.
    void updateTrackSelection();

private:
    EventInstanceSelection mSelection;
    bool mUpdatingTrackSelection = false;
    EditorPaneLayout* mPaneLayout;
    ProfilerBrowserController* mBrowserController = nullptr;
    EditorViewsTabWidget* mEditorTabs;
    EditorBirdsEyeWidget* mBirdsEye;
    PropertiesOverviewWidget* mOverview;
    EffectsDeckTab* mDeckTab;
    DeckStackWidget* mDeckStack;
};

// The profiler view that hosts the widget or graphics item (through the first view of its
// scene): the central widget of its main window when that is a ProfilerView, else null.
ProfilerView* profilerViewFor(const QObject* object);

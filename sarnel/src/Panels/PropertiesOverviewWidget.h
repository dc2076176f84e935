#pragma once

#include "Controls/ControlContext.h"

#include <QFrame>

class EditorContext;
class Event3DAudition;
class EventPropertiesEditor;
class ProfilerSnapshotsWidget;
class ProfilerWorldRadar;

// The fixed-width side pane of the event editor (mode 0) and the profiler (mode 1): an
// "Overview" heading above collapsible sections that show while the context has an event.
// A section hides while its content is disabled.
class PropertiesOverviewWidget : public QFrame, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit PropertiesOverviewWidget(QWidget* parent = nullptr);
    PropertiesOverviewWidget(int mode, QWidget* parent);

    int mode() const { return mMode; }
    QWidget* container() const { return mContainer; }
    Event3DAudition* audition() const { return mAudition; }
    EventPropertiesEditor* propertiesEditor() const { return mProperties; }
    ProfilerWorldRadar* worldRadar() const { return mWorldRadar; }
    ProfilerSnapshotsWidget* snapshotActivity() const { return mSnapshots; }
    // The section titles in order.
    QStringList sectionTitles() const;

    void updateEvent(Event* event) override;
    void updateEditorContext(EditorContext* context) override;

public slots:
    void setEditorContext(EditorContext* context);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addSection(const QString& title, QWidget* content);
    void updateVisibility(Event* event);

    QWidget* mContainer;
    int mMode;
    Event3DAudition* mAudition = nullptr;
    EventPropertiesEditor* mProperties = nullptr;
    ProfilerWorldRadar* mWorldRadar = nullptr;
    ProfilerSnapshotsWidget* mSnapshots = nullptr;
};

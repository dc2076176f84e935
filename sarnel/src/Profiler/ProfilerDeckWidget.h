#pragma once

#include "AutomatablePropertyAccessor.h"
#include "Deck/DeckPanel.h"
#include "Deck/DeckUnitGraphicsWidget.h"
#include "Deck/DeckWidget.h"
#include "Deck/DialControl.h"
#include "Editor/ProfilerView.h"

class DialGridDeckPanel;
class Parameter;
class ProfilerRadar;
class ProfilerSession;
class ProfilerTrack;
class QGraphicsLinearLayout;
class QGraphicsProxyWidget;
class EditableSimpleLabelGraphicsItem;
class SimpleLabelGraphicsItem;

// A recorded value of one event instance at the session's record position: the instance's
// timeline position, or a parameter's value. Writing goes to the parameter's cursor.
class ProfilerParameterPropertyAccessor : public AutomatablePropertyAccessor
{
    Q_OBJECT
public:
    ProfilerParameterPropertyAccessor(Parameter* parameter, ProfilerSession* session,
        const EventInstanceSelection& selection, QObject* parent = nullptr);

    Parameter* parameter() const;
    ProfilerSession* session() const;
    int instance() const { return mInstance; }
    bool isScopable() const override { return true; }
    // A recorded value is always there to show, whatever snapshot is active.
    bool isScopedIn() const override { return true; }
    QVariant value() const override;

private:
    ManagedObjectPtr mSession;
    ManagedObjectPtr mEvent;
    int mInstance;
};

// A parameter's dial: its menu toggles the parameter's graph on the event's track.
class ProfilerParameterDeckDialControl : public DeckDialControl
{
    Q_OBJECT
public:
    using DeckDialControl::DeckDialControl;

    // The dial's menu (not run).
    QMenu* createContextMenu();

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
};

// The recorded time position of the selected instance: the caption's value in a grey band above,
// the value below, on a dark rounded panel.
class ProfilerPositionDisplay : public QGraphicsWidget
{
public:
    ProfilerPositionDisplay(PropertyAccessor* caption, PropertyAccessor* value, QGraphicsItem* parent = nullptr);

    QString nameText() const;
    QString valueText() const;
    EditableSimpleLabelGraphicsItem* captionLabel() const { return mCaption; }
    EditableSimpleLabelGraphicsItem* valueLabel() const { return mValue; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    EditableSimpleLabelGraphicsItem* mCaption;
    EditableSimpleLabelGraphicsItem* mValue;
};

// "Events": the radar of the track's recorded instances.
class ProfilerEventsDeckPanel : public DeckPanel
{
    Q_OBJECT
public:
    ProfilerEventsDeckPanel(ProfilerTrack* track, QGraphicsItem* parent = nullptr);
    ~ProfilerEventsDeckPanel() override;

    ProfilerRadar* radar() const { return mRadar; }
    QObject* targetObject() const override;

private:
    ProfilerTrack* mTrack;
    ProfilerRadar* mRadar;
    QGraphicsProxyWidget* mProxy;
};

// "Instance A": the recorded timeline position and parameter values of the selected instance.
class ProfilerParametersDeckPanel : public DeckPanel
{
    Q_OBJECT
public:
    ProfilerParametersDeckPanel(
        ProfilerSession* session, const EventInstanceSelection& selection, QGraphicsItem* parent = nullptr);

    QObject* targetObject() const override;
    ProfilerPositionDisplay* positionDisplay() const { return mPosition; }
    DialGridDeckPanel* dialRow() const { return mDials; }

public slots:
    void updateParameterDials();

private:
    ManagedObjectPtr mSession;
    EventInstanceSelection mSelection;
    ProfilerPositionDisplay* mPosition = nullptr;
    DialGridDeckPanel* mDials;
};

// The deck unit of a profiler track: its events panel and the selected instance's panel.
class ProfilerDeckUnitGraphicsWidget : public DeckUnitGraphicsWidget
{
    Q_OBJECT
public:
    explicit ProfilerDeckUnitGraphicsWidget(ProfilerTrack* track);

    ProfilerEventsDeckPanel* eventsPanel() const { return mEvents; }
    ProfilerParametersDeckPanel* instancePanel() const { return mInstance; }

public slots:
    void addPanelForEventInstanceSelection(EventInstanceSelection selection);

protected:
    void polishEvent() override;

private:
    ProfilerTrack* mTrack;
    ProfilerEventsDeckPanel* mEvents;
    ProfilerParametersDeckPanel* mInstance = nullptr;
};

// The profiler window's deck: the unit of the profiler track selected in the session editor.
class ProfilerDeckWidget : public DeckWidget
{
public:
    explicit ProfilerDeckWidget(QWidget* parent = nullptr);

    ProfilerTrack* track() const;
    ProfilerDeckUnitGraphicsWidget* unit() const { return mUnit; }
    QString title() const override;
    bool canShowObject(QObject* object) const override;
    void setObject(QObject* object) override;

private:
    ManagedObjectPtr mTrack;
    ProfilerDeckUnitGraphicsWidget* mUnit = nullptr;
};

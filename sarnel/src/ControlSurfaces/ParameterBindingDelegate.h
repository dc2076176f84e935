#pragma once

#include "ControlSurfaces/ControlSurfaceBinding.h"
#include "ManagedObjectPtr.h"

#include <QPointer>

class EditorContext;
class EditorContextLink;
class Event;
class ObjectLink;
class Parameter;

// The transport of the event whose parameter is linked: Play and Stop with their lights,
// the jog wheel over the parameter's cursor, the time display, and bringing a parameter into
// the editor's view.
class ParameterBindingDelegate : public ControlSurfaceBindingDelegate
{
    Q_OBJECT
public:
    enum ParameterBindingMode
    {
        Play = 0,
        Stop = 1,
        Scrub = 2,
        TimeText = 3,
        ParameterInView = 4
    };

    ParameterBindingDelegate(
        ObjectLink* link, EditorContextLink* editorContextLink, int mode, QObject* parent = nullptr);

    int mode() const { return mMode; }
    Event* event() const;
    Parameter* parameter() const;

    // Ten digits, hours (three), minutes, seconds and milliseconds, to the nearest millisecond.
    static QString timeText(double seconds);

public slots:
    void bind() override;
    void setValueFromControl(const QVariant& value) override;
    void setValueFromDeltaControl(const QVariant& value) override;
    void bindObject();
    void bindEditorContext();
    void applyValue();
    void toggleStopFlashing(bool on);

private:
    QPointer<ObjectLink> mLink;
    QPointer<EditorContextLink> mEditorContextLink;
    int mMode;
    ManagedObjectPtr mEvent;
    ManagedObjectPtr mParameter;
    QPointer<QObject> mTimeline;
    QPointer<EditorContext> mEditorContext;
};

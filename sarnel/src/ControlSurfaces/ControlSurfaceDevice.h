#pragma once

#include <QHash>
#include <QObject>

class ControlSurfaceAssignment;
class ControlSurfaceDefaultBindings;
class ControlSurfaceEditState;
class EditStateFlag;
class QWidget;

// The controls the built-in layout asks a device for: device-wide ones through assignment(),
// per-strip ones through stripAssignment().
namespace ControlSurfaceControlId {
enum Id {
    ChannelLeft = 0, ChannelRight, BankLeft, BankRight, Flip, MeteringMode, Track, Sends, Eq, Pan, Parameters,
    Effects, Navigation, ModifierControl, ModifierShift, Monitoring, CursorUp, CursorDown, CursorLeft, CursorRight,
    RudeSolo, Save, Redo, Undo, Scrub, Play, Stop, EventEditorWindow, MixerWindow, AudioBinWindow,
    EventBrowserWindow, MixerRoutingWindow, ProfilerWindow,
    Solo = 33, Mute, FadedOut, FaderTouch, Select, Current, FaderButton, PotButton, PotCenterLight, Signal,
    TitleText = 43, AssignmentText, TimecodeText,
    UpperPopupText = 46, LowerPopupText, UpperText, LowerText,
    MasterFader = 50, JogWheel,
    Fader = 52, FaderReference, Pot, PotReference, MeterEnable, MeterLevel, MeterSignal
};
}

// The base of every device kind: hands out its controls' assignments, created once on
// demand (a null assignment for a control the device lacks), and owns its edit state.
class ControlSurfaceDevice : public QObject
{
    Q_OBJECT
public:
    explicit ControlSurfaceDevice(QObject* parent = nullptr);
    ~ControlSurfaceDevice() override;

    ControlSurfaceEditState* editState() const { return mEditState; }

    virtual QWidget* createSettingsWidget() = 0;
    virtual bool isAvailable() const = 0;
    virtual void resendDisplays() = 0;
    virtual bool startsWithMeteringDisabled() const { return true; }

    // Never null.
    ControlSurfaceAssignment* assignment(int id);
    ControlSurfaceAssignment* stripAssignment(int id, int strip);
    // The per-strip assignment made so far, or null; creates nothing.
    ControlSurfaceAssignment* findStripAssignment(int id, int strip) const;

signals:
    void connectionEstablished();
    void connectionLost();
    void rebindRequired();

public slots:
    // Shows the device's displays again and has every live binding send its value.
    void reconnect();

protected:
    virtual ControlSurfaceAssignment* createStripAssignment(int id, int strip) = 0;
    virtual ControlSurfaceAssignment* createAssignment(int id) = 0;

private:
    ControlSurfaceAssignment* adopt(ControlSurfaceAssignment* made);

    ControlSurfaceEditState* mEditState;
    QHash<int, ControlSurfaceAssignment*> mAssignments;
    QHash<int, QHash<int, ControlSurfaceAssignment*>> mStripAssignments;
};

// Swaps the fader and pot bindings of every strip each time the flip flag is written.
class ControlSurfaceFlipEdit : public QObject
{
    Q_OBJECT
public:
    ControlSurfaceFlipEdit(EditStateFlag* flag, ControlSurfaceDefaultBindings* defaultBindings,
                           ControlSurfaceDevice* device, QObject* parent = nullptr);

public slots:
    void flipAssignments();

private:
    ControlSurfaceDefaultBindings* mDefaultBindings;
    ControlSurfaceDevice* mDevice;
};

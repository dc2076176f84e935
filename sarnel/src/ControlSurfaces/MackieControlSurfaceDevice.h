#pragma once

#include "ControlSurfaces/ControlSurfaceDevice.h"
#include "ControlSurfaces/MidiControlSurfaceAssignment.h"

#include <QList>
#include <QSet>
#include <QVector>

class MackieControlSurfaceDevice;
class MackieLcdString;
class MackieSegmentString;
class MackieStripData;
class MidiControlSurfaceProtocol;

enum class MackieAssignmentMode {
    Fader = 0, Pot, PotButton, PotCenterLight, PotReference, MeterEnable, MeterLevel, MeterSignal, FlashingLight,
    UpperText, LowerText, UpperPopupText, LowerPopupText, TitleText, AssignmentText, TimecodeText
};

// A Mackie-protocol control with a role beyond its MIDI message: the fader, the V-pot, a
// flashing light or one of the display fields of its strip.
class MackieMidiAssignment : public MidiControlSurfaceAssignment
{
    Q_OBJECT
public:
    MackieMidiAssignment(const QByteArray& message, MidiControlSurfaceProtocol* protocol, MackieAssignmentMode mode,
                         int stripIndex, MackieControlSurfaceDevice* device, QObject* parent = nullptr);

    MackieAssignmentMode mode() const { return mMode; }
    int stripIndex() const { return mStripIndex; }
    MackieStripData* strip() const { return mStrip; }
    bool matches(const ControlSurfaceAssignment* other) const override;
    void receiveValue(const QVariant& v) override;
    // A light given true blinks with the application's flashing timer; anything else
    // turns it off.
    void sendValue(const QVariant& v) override;
    void sendLight(bool on) { MidiControlSurfaceAssignment::sendValue(on); }

private:
    MackieAssignmentMode mMode;
    void sendDisplayValue(const QVariant& v);

    int mStripIndex;
    MackieControlSurfaceDevice* mDevice;
    MackieStripData* mStrip = nullptr;
};

// A device of one or more Mackie-protocol units, eight strips each; the first unit carries
// the device-wide controls. Opening either port of a unit re-sends the displays and rebinds.
class MackieControlSurfaceDevice : public ControlSurfaceDevice
{
    Q_OBJECT
public:
    MackieControlSurfaceDevice(QList<MidiControlSurfaceProtocol*> units, QObject* parent = nullptr);
    ~MackieControlSurfaceDevice() override;

    const QList<MidiControlSurfaceProtocol*>& units() const { return mUnits; }
    QWidget* createSettingsWidget() override;
    bool isAvailable() const override { return true; }
    // Sends every LCD made so far and the 7-segment display whole again.
    void resendDisplays() override;
    // The LCD row on which strips show values; -1 for none.
    virtual int valueRow() const { return 1; }

    // Made on first use, with those of every lower index.
    MackieStripData* stripData(int strip);
    // The unit's LCD, made on first use with those of the units before it; null for no unit.
    MackieLcdString* lcdString(int unit);
    MackieSegmentString* segmentString();
    // The unit a strip lies on (the last one for strips past it) and its position there.
    MidiControlSurfaceProtocol* unitOf(int strip, int* position) const;

    void setFlashing(MackieMidiAssignment* light, bool flashing);
    bool isFlashing(MackieMidiAssignment* light) const { return mFlashing.contains(light); }

public slots:
    void flashButtons(bool on);

protected:
    ControlSurfaceAssignment* createStripAssignment(int id, int strip) override;
    ControlSurfaceAssignment* createAssignment(int id) override;

private:
    QList<MidiControlSurfaceProtocol*> mUnits;
    QVector<MackieStripData*> mStrips;
    QVector<MackieLcdString*> mLcds;
    MackieSegmentString* mSegmentDisplay = nullptr;
    QSet<MackieMidiAssignment*> mFlashing;
};

// A main unit with one extender.
class MackieExtendedControlSurfaceDevice : public MackieControlSurfaceDevice
{
    Q_OBJECT
public:
    using MackieControlSurfaceDevice::MackieControlSurfaceDevice;
};

// Two layers emulating two units: finer encoder steps, metering on from the start, no
// metering-mode button, no second meter output and no value row.
class SslNucleusControlSurfaceDevice : public MackieExtendedControlSurfaceDevice
{
    Q_OBJECT
public:
    SslNucleusControlSurfaceDevice(QList<MidiControlSurfaceProtocol*> units, QObject* parent = nullptr);

    bool startsWithMeteringDisabled() const override { return false; }
    int valueRow() const override { return -1; }

protected:
    ControlSurfaceAssignment* createStripAssignment(int id, int strip) override;
    ControlSurfaceAssignment* createAssignment(int id) override;
};

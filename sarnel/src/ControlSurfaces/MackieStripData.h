#pragma once

#include "ControlSurfaces/DoubleBufferedString.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class MackieControlSurfaceDevice;
class MidiControlSurfaceProtocol;
class MidiOutput;
class TimerWithTimeElapsed;

// A unit's LCD: two rows of 56 characters, seven per strip; layer 0 holds the strips' texts,
// layer 1 the value popups. Characters outside printable ASCII are sent as "?", one byte each.
class MackieLcdString : public DoubleBufferedString
{
    Q_OBJECT
public:
    static constexpr int rowLength = 56;
    static constexpr int fieldLength = 7;

    // Sends the whole display once, blank.
    MackieLcdString(MidiControlSurfaceProtocol* unit, QObject* parent = nullptr);

    static QByteArray segmentMessage(int position, const QString& text);

protected:
    void writeSegment(int position, const QString& text) override;

private:
    MidiControlSurfaceProtocol* mUnit;
};

// The 7-segment display of the first unit: ten timecode digits counted from the right, then
// the assignment display's right and left digit.
class MackieSegmentString : public DoubleBufferedString
{
    Q_OBJECT
public:
    MackieSegmentString(MidiControlSurfaceProtocol* unit, QObject* parent = nullptr);

protected:
    void writeSegment(int position, const QString& text) override;

private:
    MidiControlSurfaceProtocol* mUnit;
};

// What one strip of a Mackie device shows besides its lights: the V-pot ring, the LCD meter,
// its scribble-strip texts with the value popup while the user moves its controls, and the
// brief suspension of the meter while a changed value row text is read.
class MackieStripData : public QObject
{
    Q_OBJECT
public:
    static constexpr int countdownInterval = 200;
    static constexpr int popupDuration = 500;

    MackieStripData(int stripIndex, MackieControlSurfaceDevice* device);

    int stripIndex() const { return mStripIndex; }
    int position() const { return mPosition; }
    MidiControlSurfaceProtocol* unit() const { return mUnit; }
    bool isPopupActive() const { return mPopupActive; }
    bool isOverrideActive() const { return mOverrideActive; }
    bool isMeterEnabled() const { return mMeterEnabled; }
    bool deviceUpdating = false;

    void setPot(const QVariant& v);
    void setPotCenter(const QVariant& v);
    void setPotReference(const QVariant& v);
    void setMeterEnabled(const QVariant& v);
    void setMeterLevel(const QVariant& v);
    // The signal light: on for any value but zero; sent only when it changes.
    void setMeterSignal(const QVariant& v, const std::function<void(bool)>& sendLight);
    // Row 0 for the upper texts, row 1 for the lower; a popup text shows only while the value
    // comes from this strip's own controls.
    void setText(int row, bool popup, const QVariant& v);

    // The text a strip field shows for a value, seven characters.
    static QString fieldText(const QVariant& v);
    // The process-wide countdown that ends popups and meter suspensions.
    static TimerWithTimeElapsed* countdownTimer();

public slots:
    void clearTextPopup();
    void clearTextOverride();

private:
    MidiOutput* output() const;
    MackieLcdString* lcd() const;
    bool hasField() const;
    void sendRing();
    void sendMeterMode(bool on);

    int mStripIndex;
    MackieControlSurfaceDevice* mDevice;
    MidiControlSurfaceProtocol* mUnit = nullptr;
    int mPosition = 0;
    bool mHasValue = false;
    float mPot = 0.0f;
    int mStyle = 0;
    bool mCentre = false;
    bool mMeterEnabled = false;
    bool mSignalOn = false;
    float mLevel = 0.0f;
    QString mSavedName;
    bool mPopupActive = false;
    int mPopupRemaining = 0;
    bool mOverrideActive = false;
    int mOverrideRemaining = 0;
};

#include "ControlSurfaces/MackieStripData.h"

#include "ControlSurfaces/MackieControlSurfaceDevice.h"
#include "ControlSurfaces/MidiControlSurfaceProtocol.h"
#include "ControlSurfaces/MidiPorts.h"
#include "Framework/TextUtilities.h"
#include "TimerWithTimeElapsed.h"

#include <cmath>

namespace {

const char sysexHeader[] = {char(0xF0), 0x00, 0x00, 0x66, 0x14};

QByteArray sysex(char command, const QByteArray& body)
{
    QByteArray message(sysexHeader, sizeof sysexHeader);
    message.append(command);
    message.append(body);
    message.append(char(0xF7));
    return message;
}

void queue(MidiControlSurfaceProtocol* unit, const QByteArray& message)
{
    if (unit && unit->output())
        unit->output()->queueMessage(message);
}

bool isFloat(const QVariant& v)
{
    return v.userType() == QMetaType::Float || v.userType() == QMetaType::Double;
}

} // namespace

MackieLcdString::MackieLcdString(MidiControlSurfaceProtocol* unit, QObject* parent)
    : DoubleBufferedString(2 * rowLength, 2, 200, parent)
    , mUnit(unit)
{
    sendAll();
}

QByteArray MackieLcdString::segmentMessage(int position, const QString& text)
{
    // The display takes one byte per character: anything it cannot show becomes "?", so the
    // message stays 7-bit and the following fields stay where they are.
    QByteArray body;
    body.append(char(position));
    for (const QChar c : text)
        body.append(c.unicode() >= 0x20 && c.unicode() <= 0x7E ? char(c.unicode()) : '?');
    return sysex(0x12, body);
}

void MackieLcdString::writeSegment(int position, const QString& text)
{
    queue(mUnit, segmentMessage(position, text));
}

MackieSegmentString::MackieSegmentString(MidiControlSurfaceProtocol* unit, QObject* parent)
    : DoubleBufferedString(12, 1, 30, parent)
    , mUnit(unit)
{
}

void MackieSegmentString::writeSegment(int position, const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        QByteArray message;
        message.append(char(0xB0));
        message.append(char(0x40 + position + i));
        message.append(char(text.at(i).toLatin1() & 0x3F));
        queue(mUnit, message);
    }
}

MackieStripData::MackieStripData(int stripIndex, MackieControlSurfaceDevice* device)
    : mStripIndex(stripIndex)
    , mDevice(device)
{
    if (mDevice)
        mUnit = mDevice->unitOf(stripIndex, &mPosition);
}

TimerWithTimeElapsed* MackieStripData::countdownTimer()
{
    static TimerWithTimeElapsed* timer = [] {
        auto* made = new TimerWithTimeElapsed;
        made->start(countdownInterval);
        return made;
    }();
    return timer;
}

MidiOutput* MackieStripData::output() const
{
    return mUnit ? mUnit->output() : nullptr;
}

MackieLcdString* MackieStripData::lcd() const
{
    return mDevice ? mDevice->lcdString(mDevice->units().indexOf(mUnit)) : nullptr;
}

bool MackieStripData::hasField() const
{
    // Strips past the last unit's eight (the master fader) have no LCD field.
    return mPosition >= 0 && mPosition < 8;
}

void MackieStripData::sendRing()
{
    int value = (mCentre ? 64 : 0) + 16 * mStyle;
    if (mHasValue)
        value += int(mPot * 10.5f + 1.0f);
    QByteArray message;
    message.append(char(0xB0));
    message.append(char(0x30 + mPosition));
    message.append(char(value & 0xFF));
    queue(mUnit, message);
}

void MackieStripData::sendMeterMode(bool on)
{
    QByteArray body;
    body.append(char(mPosition));
    body.append(char(on ? 0x03 : 0x00));
    queue(mUnit, sysex(0x20, body));
    const int row = mDevice ? mDevice->valueRow() : -1;
    if (!on && row > 0 && hasField()) {
        if (MackieLcdString* display = lcd())
            display->sendRange(row * MackieLcdString::rowLength + mPosition * MackieLcdString::fieldLength,
                               MackieLcdString::fieldLength);
    }
}

void MackieStripData::setPot(const QVariant& v)
{
    mHasValue = v.isValid();
    sendRing();
    mPot = v.toFloat();
    if (mHasValue)
        sendRing();
}

void MackieStripData::setPotCenter(const QVariant& v)
{
    mCentre = v.toBool();
    sendRing();
}

void MackieStripData::setPotReference(const QVariant& v)
{
    if (isFloat(v) && v.toFloat() == 0.0f)
        mStyle = 2;
    else if (isFloat(v) && qFuzzyCompare(v.toFloat(), 0.5f))
        mStyle = 1;
    else
        mStyle = 0;
    if (mHasValue)
        sendRing();
}

void MackieStripData::setMeterEnabled(const QVariant& v)
{
    mMeterEnabled = v.toBool();
    if (!mOverrideActive)
        sendMeterMode(mMeterEnabled);
}

void MackieStripData::setMeterLevel(const QVariant& v)
{
    const float x = v.toFloat();
    if (!mMeterEnabled || mOverrideActive || (x == mLevel && !std::isnan(x)))
        return;
    mLevel = x;
    QByteArray message;
    message.append(char(0xD0));
    message.append(char((mPosition * 16 + int(mLevel * 13.5f)) & 0xFF));
    queue(mUnit, message);
}

void MackieStripData::setMeterSignal(const QVariant& v, const std::function<void(bool)>& sendLight)
{
    const bool on = v.isValid() && v.toDouble() != 0.0;
    if (on == mSignalOn)
        return;
    mSignalOn = on;
    sendLight(on);
}

QString MackieStripData::fieldText(const QVariant& v)
{
    QString text;
    if (isFloat(v))
        text = formatFixedPoint(v.toDouble(), false, 2);
    else if (v.userType() == QMetaType::Bool)
        text = v.toBool() ? QStringLiteral("[ON]") : QStringLiteral("[OFF]");
    else if (v.isValid())
        text = v.toString();
    if (text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('>')))
        text = text.left(6);
    else
        text = abbreviateToLength(text, 6);
    return padText(padText(text, Qt::AlignJustify, 6), Qt::AlignLeft, 7);
}

void MackieStripData::setText(int row, bool popup, const QVariant& v)
{
    if (!hasField())
        return;
    MackieLcdString* display = lcd();
    if (!display)
        return;
    if (mDevice && row == mDevice->valueRow()) {
        mOverrideRemaining = popupDuration;
        if (!mOverrideActive) {
            connect(countdownTimer(), &TimerWithTimeElapsed::timeout, this, &MackieStripData::clearTextOverride);
            mOverrideActive = true;
            if (mMeterEnabled)
                sendMeterMode(false);
        }
    }
    const QString text = fieldText(v);
    const int field = mPosition * MackieLcdString::fieldLength;
    if (!popup) {
        if (mPopupActive) {
            mPopupRemaining = 0;
            clearTextPopup();
        }
        display->setText(row * MackieLcdString::rowLength + field, 0, text);
    } else if (row == 0) {
        mSavedName = text;
    } else if (deviceUpdating) {
        display->setText(MackieLcdString::rowLength + field, 1, text);
        display->setText(field, 1, mSavedName);
        mPopupRemaining = popupDuration;
        if (!mPopupActive) {
            connect(countdownTimer(), &TimerWithTimeElapsed::timeout, this, &MackieStripData::clearTextPopup);
            mPopupActive = true;
        }
    }
}

void MackieStripData::clearTextPopup()
{
    mPopupRemaining -= countdownTimer()->elapsed();
    if (mPopupRemaining > 0)
        return;
    disconnect(countdownTimer(), &TimerWithTimeElapsed::timeout, this, &MackieStripData::clearTextPopup);
    mPopupActive = false;
    if (MackieLcdString* display = lcd()) {
        const int field = mPosition * MackieLcdString::fieldLength;
        display->clearText(field, 1, MackieLcdString::fieldLength);
        display->clearText(MackieLcdString::rowLength + field, 1, MackieLcdString::fieldLength);
    }
}

void MackieStripData::clearTextOverride()
{
    mOverrideRemaining -= countdownTimer()->elapsed();
    if (mOverrideRemaining > 0)
        return;
    disconnect(countdownTimer(), &TimerWithTimeElapsed::timeout, this, &MackieStripData::clearTextOverride);
    mOverrideActive = false;
    if (mMeterEnabled)
        sendMeterMode(true);
}

/*
 * Works out which leading bytes of a MIDI message name a control and which carry its value.
 * midiKeyLength draws that line; the key, comparison and value functions build on it. All of them
 * work on the raw bytes and keep no state.
 */
#include "ControlSurfaces/MidiMessage.h"

namespace {

// QByteArray holds char, which may be signed; without the cast 0x90 could come out negative and
// break the comparisons.
int byteAt(const QByteArray& m, int i)
{
    return static_cast<unsigned char>(m.at(i));
}

} // namespace

// Drops the channel, so 0x93 gives 0x90. An empty message gives 0.
int midiStatusKind(const QByteArray& m)
{
    return m.isEmpty() ? 0 : byteAt(m, 0) & 0xF0;
}

int midiShortMessageLength(int status)
{
    switch (status) {
    case 0xF0:
        return 0;
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    default:
        break;
    }
    if (status >= 0xF4)
        return 1;
    // Program change and channel pressure carry one data byte, other channel messages two.
    if (status >= 0xC0 && status <= 0xDF)
        return 2;
    return 3;
}

int midiKeyLength(const QByteArray& m)
{
    if (m.isEmpty())
        return 0;
    const int status = byteAt(m, 0);
    if (!(status & 0x80))
        return 0;
    if (status == 0xF0)
        return m.size();
    if (status == 0xF1 || status == 0xF3)
        return 2;
    if (status >= 0xF1)
        return 1;
    // Channel pressure and pitch bend have no control number: everything after the status is
    // value.
    if (status >= 0xD0)
        return 1;
    return 2;
}

quint32 midiKey(const QByteArray& m)
{
    // A truncated message may be shorter than its key.
    const int length = qMin(midiKeyLength(m), m.size());
    quint32 key = 0;
    for (int i = 0; i < length; ++i)
        key = (key << 8) | quint32(byteAt(m, i));
    return key;
}

bool sameMidiControl(const QByteArray& a, const QByteArray& b)
{
    if ((!a.isEmpty() && byteAt(a, 0) == 0xF0) || (!b.isEmpty() && byteAt(b, 0) == 0xF0))
        return false;
    return midiKey(a) == midiKey(b);
}

float midiAbsoluteValue(const QByteArray& m)
{
    const int start = midiKeyLength(m);
    const int valueBytes = m.size() - start;
    if (valueBytes == 2) {
        const int v = (byteAt(m, start + 1) & 0x7F) * 128 + (byteAt(m, start) & 0x7F);
        // Both ends snap, so a fader that stops slightly short still reaches 0 or 1. In between,
        // E0 00 40 is 64 * 128 = 8192, about 0.5.
        if (v <= 15)
            return 0.0f;
        if (v >= 0x3FF0)
            return 1.0f;
        return float(v) / 16383.0f;
    }
    if (valueBytes == 1)
        return float(byteAt(m, start)) / 127.0f;
    return 0.0f;
}

float midiRelativeValue(const QByteArray& m)
{
    const int start = midiKeyLength(m);
    if (m.size() - start != 1)
        return 0.0f;
    // 0x03 gives 3 steps, 0x41 gives -1.
    const int b = byteAt(m, start);
    const float magnitude = float(b & 0x3F);
    return (b & 0x40) ? -magnitude : magnitude;
}

void setMidiAbsoluteValue(QByteArray& m, float x)
{
    const int start = midiKeyLength(m);
    const int valueBytes = m.size() - start;
    if (valueBytes == 2) {
        // Expects x in 0..1. The extra half keeps truncation from losing a step, while 1.0 still
        // gives 16383, bytes 7F 7F.
        const int c = int(x * 16383.5f);
        m[start] = char(c % 128);
        m[start + 1] = char(c / 128);
    } else if (valueBytes == 1) {
        m[start] = char(int(x * 127.5f));
    }
}

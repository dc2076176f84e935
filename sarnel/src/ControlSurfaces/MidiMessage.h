#pragma once

#include <QByteArray>

// A MIDI message is its raw bytes: a status byte and its data, or a whole system-exclusive
// message from F0 to F7.

int midiStatusKind(const QByteArray& m);
// Bytes of a short message with this status, the status included; 0 for F0, which starts a
// system-exclusive message of any length.
int midiShortMessageLength(int status);
// How many leading bytes name the control.
int midiKeyLength(const QByteArray& m);
// The key bytes as a big-endian number: a note-on of note 68 on channel 1 is 0x9068.
quint32 midiKey(const QByteArray& m);
// False for system-exclusive messages, which never stand for one control.
bool sameMidiControl(const QByteArray& a, const QByteArray& b);
// The position 0..1 in the value bytes: 14 bits (LSB first) or 7 bits.
float midiAbsoluteValue(const QByteArray& m);
// Signed steps of an endless encoder: magnitude in the low six bits, bit 6 for negative.
float midiRelativeValue(const QByteArray& m);
void setMidiAbsoluteValue(QByteArray& m, float x);

#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// One OSC 1.0 message of the surfaces: no bundles or time tags; int, float and string
// arguments. No argument is an invalid value, one argument its value, several a list.
QByteArray encodeOscMessage(const QString& path, const QVariant& value);

// Reads a datagram of `length` bytes. Refuses anything that does not start with "/" and any
// read past the end: an address or string without its NUL, a type tag list without its NUL,
// an argument or its alignment beyond the datagram. A message without a type tag string has
// no arguments.
bool parseOscMessage(const char* data, int length, QString* path, QVariant* value);

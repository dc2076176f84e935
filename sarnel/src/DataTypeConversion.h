#pragma once

#include <QVariant>

// Converts a value to the representation of a schema data type code (DataType::Type).
// An invalid value, and any code outside 0..12, gives the value back unchanged.
QVariant convertToDataType(int type, const QVariant& value);

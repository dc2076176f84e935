#include "DataTypeConversion.h"

#include "SchemaEnumerations.h"

#include <QColor>
#include <QStringList>
#include <QUuid>

#include <cmath>
#include <limits>

namespace {

// A text read as the nearest float: the largest float's nine digits ("3.40282347e+38") lie past it, which the
// text conversion would take as an overflow to infinity.
float toFloat(const QVariant& value)
{
    if (value.userType() != QMetaType::QString)
        return value.toFloat();
    bool ok = false;
    const double number = value.toString().toDouble(&ok);
    if (!ok || !std::isfinite(number) || std::fabs(number) <= double(std::numeric_limits<float>::max()))
        return ok ? float(number) : value.toFloat();
    // Past the largest float by less than half its last step it rounds to it, else to infinity.
    const double roundsToLargest = 3.4028235677973366e+38;
    return float(std::copysign(std::fabs(number) < roundsToLargest ? double(std::numeric_limits<float>::max())
                                                                   : std::numeric_limits<double>::infinity(),
        number));
}

} // namespace

QVariant convertToDataType(int type, const QVariant& value)
{
    if (!value.isValid() || type < DataType::Variant || type > DataType::ByteArray)
        return value;

    switch (static_cast<DataType::Type>(type)) {
    case DataType::Variant:
        return value;
    case DataType::String:
        return value.toString();
    case DataType::Float:
        return toFloat(value);
    case DataType::Double:
        return value.toDouble();
    case DataType::Bool:
        return value.toBool();
    case DataType::UInt:
        return value.toUInt();
    case DataType::Color: {
        if (value.userType() == QMetaType::QColor)
            return value;
        QVariant converted = value;
        if (!converted.convert(QMetaType::QColor))
            return QColor();
        return converted;
    }
    case DataType::Guid:
        return value.toUuid();
    case DataType::StringList:
        return value.toStringList();
    case DataType::ByteArray:
        return QByteArray::fromBase64(value.toByteArray());
    case DataType::Int:
    case DataType::Enum:
    case DataType::Flags:
        return value.toInt();
    case DataType::Invalid:
        break;
    }
    return value;
}

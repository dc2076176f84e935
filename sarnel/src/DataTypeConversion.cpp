#include "DataTypeConversion.h"

#include "SchemaEnumerations.h"

#include <QColor>
#include <QStringList>
#include <QUuid>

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
        return value.toFloat();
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

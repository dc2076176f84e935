/*
 * Shows a block of bytes as a readable size and refuses to read one back from text.
 */
#include "DataPropertyDescriptor.h"

DataPropertyDescriptor::DataPropertyDescriptor(const QString& displayName, QObject* parent)
    : PropertyDescriptor(displayName, QVariant(QByteArray()), parent)
{
}

QString DataPropertyDescriptor::valueToString(const QVariant& value, int, bool) const
{
    const qint64 length = value.toByteArray().size();
    const double kilo = static_cast<double>(length) / 1024.0;
    const double mega = static_cast<double>(length) / 1048576.0;
    if (length == 0)
        return QStringLiteral("No data");
    if (length < 1024)
        return QString::number(length) + QStringLiteral(" Bytes");
    // Each limit drops a decimal, so about three digits stay: 1536 bytes give 1.50 kB, 10240 bytes
    // give 10.0 kB and 102400 bytes give 100 kB.
    if (length <= 10239)
        return QString::number(kilo, 'f', 2) + QStringLiteral(" kB");
    if (length <= 102399)
        return QString::number(kilo, 'f', 1) + QStringLiteral(" kB");
    if (length <= 1048575)
        return QString::number(kilo, 'f', 0) + QStringLiteral(" kB");
    if (length <= 10485759)
        return QString::number(mega, 'f', 2) + QStringLiteral(" MB");
    if (length <= 104857599)
        return QString::number(mega, 'f', 1) + QStringLiteral(" MB");
    return QString::number(mega, 'f', 0) + QStringLiteral(" MB");
}

QVariant DataPropertyDescriptor::valueFromString(const QString&, bool* ok) const
{
    // The caller may pass no flag; the invalid variant then is the only sign of failure.
    if (ok)
        *ok = false;
    return QVariant();
}

#include "Bank.h"

#include <QCoreApplication>
#include <QRegularExpression>

bool Bank::isPlainFileName(const QString& name, QString* error)
{
    QString reason;
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (name.trimmed().isEmpty())
        reason = QCoreApplication::translate("Bank", "A bank name cannot be empty.");
    else if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        reason = QCoreApplication::translate("Bank", "The bank name \"%1\" cannot contain \"/\" or \"\\\".")
                     .arg(name);
    else if (name == QLatin1String(".") || name == QLatin1String(".."))
        reason = QCoreApplication::translate("Bank", "The bank name \"%1\" is not a file name.").arg(name);
    else if (drive.match(name).hasMatch())
        reason = QCoreApplication::translate("Bank", "The bank name \"%1\" cannot start with a drive letter.")
                     .arg(name);
    else if (name.contains(QChar(0)))
        reason = QCoreApplication::translate("Bank", "The bank name \"%1\" contains a null character.")
                     .arg(name);
    if (reason.isEmpty())
        return true;
    if (error)
        *error = reason;
    return false;
}

bool Bank::setBankName(const QString& name, QString* error)
{
    if (!isPlainFileName(name, error))
        return false;
    setName(name);
    return true;
}

QStringList Bank::builtFileNames() const
{
    return { name() + QStringLiteral(".bank") };
}

QString Bank::bankFilePath(const QDir& outputFolder, QString* error) const
{
    if (!isPlainFileName(name(), error))
        return QString();
    return outputFolder.filePath(name() + QStringLiteral(".bank"));
}

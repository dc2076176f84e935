/*
 * Looks up one e-mail setting, letting the deployment's INI file win over the style table. A key
 * that is present with an empty value still counts as set, so the table is not consulted.
 */
#include "EmailSettings.h"

#include "AppStyleProperties.h"
#include "UserDataPath.h"

#include <QSettings>
#include <QString>

QString emailSettingsFilePath()
{
    return userDataPath(QStringLiteral("Settings")) + QStringLiteral("/email.ini");
}

QString emailSetting(const QString& key)
{
    const QSettings deployment(emailSettingsFilePath(), QSettings::IniFormat);
    const QVariant value = deployment.value(key);
    if (value.isValid())
        return value.toString();
    // The secret never has a built-in value.
    if (key == QLatin1String("Email.Settings.Key"))
        return QString();
    return appStyleString(key);
}

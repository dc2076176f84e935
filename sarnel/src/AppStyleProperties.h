#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

class QSettings;

using AppStyleTable = QHash<QString, QVariant>;

// The embedded style property file.
inline const char* const AppStyleResourcePath = ":/AppStyle/AppStyle.ini";

// Makes the embedded style property file available (it lives in a static library).
void initAppStyleResource();
// Every key the settings list, with its value.
AppStyleTable loadAppStyleProperties(QSettings& settings);
// Replaces the process-wide table.
void setAppStyleProperties(const AppStyleTable& table);
// Inserts or replaces one entry; a null value removes it.
void setAppStyleProperty(const QString& key, const QVariant& value);
// The value as text; empty when the key is absent.
QString appStyleString(const QString& key);
// The value as text; the default when the key is absent.
QString appStyleStringOr(const QString& key, const QString& defaultText);

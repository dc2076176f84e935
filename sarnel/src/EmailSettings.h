#pragma once

class QString;

// The deployment's settings file for the crash and support e-mail: an INI file named
// "email.ini" in the per-user "Settings" folder, holding the "Email.*" keys of the style
// table that have no built-in value (recipients, host, account and its key).
QString emailSettingsFilePath();
// The deployment's value of an "Email.*" key, else the style table's. The account key
// ("Email.Settings.Key") comes only from the deployment file; never log or show it.
QString emailSetting(const QString& key);

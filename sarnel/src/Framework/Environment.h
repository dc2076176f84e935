#pragma once

class QString;

// Replaces %NAME%, then $NAME, then $(NAME) references by the variables' values (unset: empty).
QString expandEnvironmentVariables(const QString& text);
// QT_NO_NATIVE_DIALOGS is set; read once.
bool isNativeDialogsDisabled();
// SQUISH_TESTABLE is set, or native dialogs are disabled; read once.
bool isTestAutomationEnabled();

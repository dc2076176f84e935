#pragma once

#include <QStringList>

class QString;

// Replaces %NAME%, then $NAME, then $(NAME) references by the variables' values. A reference to a variable
// that is not set stays as written (a folder setting never loses its start to an empty value and lands at
// the root); `unset`, when given, receives the names of such variables, in order.
QString expandEnvironmentVariables(const QString& text, QStringList* unset = nullptr);
// The error of a folder setting ("build output folder", ...) that names variables that are not set, naming
// them; empty when every variable it names is set.
QString unsetVariablesProblem(const QString& what, const QString& setting);
// QT_NO_NATIVE_DIALOGS is set; read once.
bool isNativeDialogsDisabled();
// SQUISH_TESTABLE is set, or native dialogs are disabled; read once.
bool isTestAutomationEnabled();

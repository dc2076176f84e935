#pragma once

class QString;

// The command-line mode flag and the one way every layer prints to standard output in that mode.

// True when the process was entered through the command-line entry point.
bool isCommandLineMode();
// Set once by the command-line entry point, before the application object exists.
void setCommandLineMode(bool on);

// Writes the text and a line break to standard output, then logs it (category Command Line, level 1).
void printCommandLineMessage(const QString& text);
// The same on standard error: the errors and warnings of a run, and what a run refused as a usage error says (the
// error, then the usage text), so that a script that reads the output of a run does not take them for its work.
void printCommandLineErrorMessage(const QString& text);
void printCommandLineText(const QString& text);
// "Error: %1" and "Warning: %1" on standard error.
void printErrorToCommandLine(const QString& text);
void printWarningToCommandLine(const QString& text);
// "%1: %2" with the message and the additional text, on standard error.
void printCommandLineError(const QString& message, const QString& additional);

#pragma once

class QString;

// Ends the program on a broken invariant of the object model: the message goes to
// the log as a fatal message, which aborts.
[[noreturn]] void fatalError(const QString& message);

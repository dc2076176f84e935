#pragma once

class QString;

// "<operating system name>; <processor architecture>".
QString operatingSystemDescription();
// Whether the system is Windows Vista or later; false on every system this tool runs on.
bool isWindowsVistaOrLater();

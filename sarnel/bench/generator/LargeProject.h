#pragma once

#include <QString>

// Writes a generated project of `events` events into an empty folder, for measuring how the
// tool's steps grow with a project's size. Every part grows with the event count: per event an
// audio file of its own and a sound of it in a folder of 25 events; every fourth event has a
// parameter automating its volume, every eighth a multi sound over its file and the one before,
// every sixteenth is 3D, every tenth sends to a reverb; the events of each 50 are routed into a
// group bus of their own, and each 250 events make a bank. Needs the project model loaded.
// False with `error` set when something could not be made or written.
bool writeLargeProject(const QString& folder, int events, QString* error);

// The project file inside the folder.
QString largeProjectFile(const QString& folder);

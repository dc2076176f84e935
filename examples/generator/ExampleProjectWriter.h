#pragma once

#include <QString>

// Writes the bundled example project into an empty folder: a project made through the tool's
// model and saver, with its audio synthesised from a fixed seed, and its object ids then
// renumbered from that seed, so that every run writes the same bytes. Needs the project model
// loaded. False with `error` set when something could not be made or written.
bool writeExampleProject(const QString& folder, QString* error);

// The example project file inside the folder.
QString exampleProjectFile(const QString& folder);

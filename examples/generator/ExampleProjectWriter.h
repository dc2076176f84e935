#pragma once

#include <QString>

// Writes the bundled example project into an empty folder: a project made through the tool's
// model and saver, with its audio synthesised from a fixed seed, and its object ids then
// renumbered from that seed, so that every run writes the same bytes. Its plug-ins are loaded
// from the test plug-in library's builds in `pluginLibraries`, which the written project does not
// hold. Needs the project model loaded. False with `error` set when something could not be made
// or written.
bool writeExampleProject(const QString& folder, const QString& pluginLibraries, QString* error);

// Copies the plug-in libraries the example uses from `pluginLibraries` into the project folder's
// own "Plugins" folder, where the tool finds them to build its banks. False with `error` set when
// one is missing or cannot be copied.
bool placeExamplePlugins(const QString& folder, const QString& pluginLibraries, QString* error);

// The example project file inside the folder.
QString exampleProjectFile(const QString& folder);

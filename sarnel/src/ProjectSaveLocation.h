#pragma once

#include <QString>

class Workspace;

// Asks where a project that was never saved goes (a file dialog for "*.kavro" that starts from
// the project's name) and checks the answer with checkProjectSaveTarget. The project file path,
// or empty when the user cancelled or the place was refused.
QString promptProjectSaveLocation(Workspace* workspace);

// Completes a chosen project file path so that the project lives in a folder of its own that
// carries its name (parent/name/name.kavro), creating that folder. Refuses, after telling the
// user why, a name with a leading "." and a place that already holds a project: an existing
// project is never overwritten. Empty for an empty file name or a refusal.
QString checkProjectSaveTarget(const QString& path);

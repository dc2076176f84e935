#pragma once

#include <QString>

class ProjectBuilder;
class SoundSystem;
class Workspace;

// Fills a new project with the example's content, over its audio files (written before): a
// second platform and the encodings, the mixer's buses, effects, VCA and snapshot, the events in
// their folders (each showing one feature) and the banks that split them. The sound system has
// the test plug-in library's plug-ins loaded. False with `error` set when a part cannot be made.
bool buildExampleContent(Workspace* workspace, SoundSystem* sound, ProjectBuilder& builder, QString* error);

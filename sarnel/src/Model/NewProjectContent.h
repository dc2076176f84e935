#pragma once

class Workspace;

// The default content of a new project: the Desktop platform made active, the mixer with
// "Master Bus" and a "Reverb" return, the "Master" folders, the "Master Bank", the profiler
// sessions folder and the asset root.
void buildNewProjectContent(Workspace* workspace);

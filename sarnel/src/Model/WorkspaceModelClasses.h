#pragma once

// Registers the classes of the project tree (folders, banks, the mixer's buses) under their
// entity names; call once at start, before models are read.
void registerWorkspaceModelClasses();

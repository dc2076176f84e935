#pragma once

// Registers the project's model classes that take part in saving (the workspace, profiler
// sessions, audio files) under their entity names; call once at start, before models are read.
void registerProjectModelClasses();

#pragma once

// Registers the automation model classes (automation tracks, curves and points, game
// parameters) under their entity names; call once at start, before models are read.
void registerAutomationModelClasses();

#pragma once

// Registers the built-in effect classes under their entity names; call once at start, before
// models are read.
void registerEffectModelClasses();

#pragma once

// Registers the event, parameter, timeline, track, marker and instrument classes by their
// entity names; call before the model manager reads the schema.
void registerEventModelClasses();

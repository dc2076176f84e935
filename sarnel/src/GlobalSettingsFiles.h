#pragma once

class ModelManager;

// The user's preferences: every instance of the global entities of the manager's current
// model, kept in "Settings/<model name>.config" of the per-user data folder.

// Loads the settings file of the current model; without one, migrates the newest older
// settings file that names a known model and loads its result (once). A failed migration
// is logged and leaves the defaults.
void loadGlobalSettingsFile(ModelManager& manager);
// Replaces the settings file of the current model atomically; reports nothing on failure.
void writeGlobalSettingsFile(ModelManager& manager);

#pragma once

// Registers the generic migration policies and installs the migration step, the header
// stamp of migrated files and the global settings files into the model manager. Called
// once at start-up, before the model manager is first used.
void registerMigrationServices();
